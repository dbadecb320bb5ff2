// Settings named CNF1_<rate> ..., with the literals in every form C allows.
#pragma once

#define CAN_OSC_HZ 16000000UL

// 125 kbps: octal, binary, a cast inside parentheses
#define CNF1_125K 03
#define CNF2_125K 0b11110000
#define CNF3_125K ((uint8_t)0x86u)

// 250 kbps: a suffix, a blank after "#", a continued line, octal
#define CNF1_250K 0x41UL
#define CNF2_250K 0xF1
#define CNF3_250K 0205 /* PS2 6 TQ */

// 33.3 kbps: 0116 is octal (0x4E), not a hundred and sixteen
#define CNF1_33K3 0116
#define CNF2_33K3 0XF1ull
#define CNF3_33K3 (unsigned char)(0x85)

static inline int can_ready(void) { return 1; }
