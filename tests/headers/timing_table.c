/* Bit timings as a table of triples, and one array with a byte a line. */
#include <stdint.h>

typedef struct {
    long osc;
    long rate;
    uint8_t cnf[3];
} can_timing_t;

static const can_timing_t timings[] = {
    { (long)16E6, (long)500E3, { 0x00, 0xf0, 0x86 } },
    { (long)16E6, (long)250E3, { 0x41, 0xf1, 0x85 } },
    { (long)8E6, (long)1000E3, { 0x00, 0x80, 0x80 } },
    { 20000000, 500000, { 0x00, 0xFA, 0x87 } }, // 20 MHz 500 kbps
};

/* 20 MHz, 50 kbps */
static const uint8_t cfg_20mhz_50k[] = {
    0x04, // CNF3
    0xB6, // CNF2
    0x18, // CNF1
};

int find_timing(long osc, long rate)
{
    for (unsigned i = 0; i < sizeof timings / sizeof timings[0]; ++i) {
        if (timings[i].osc == osc && timings[i].rate == rate) return (int)i;
    }
    return -1;
}
