/* A driver header in the style of hobby libraries: register addresses beside
 * value sets named MCP_<oscillator>_<rate>_CFG1 ... CFG3, then more C. */
#ifndef MCP_CFG_NAMES_H
#define MCP_CFG_NAMES_H

#include <stdint.h>

#define MCP_RXF0SIDH 0x00
#define MCP_CANSTAT 0x0E
#define MCP_CANCTRL 0x0F
#define MCP_CNF3 0x28
#define MCP_CNF2 0x29
#define MCP_CNF1 0x2A
#define MCP_CANINTE 0x2B

#define MCP_SELECT() \
    do {             \
        spi_cs(0);   \
    } while (0)

/* 16 MHz */
#define MCP_16MHz_1000kBPS_CFG1 (0x00)
#define MCP_16MHz_1000kBPS_CFG2 (0xD0)
#define MCP_16MHz_1000kBPS_CFG3 (0x82)

#define MCP_16MHz_500kBPS_CFG1 (0x00)
#define MCP_16MHz_500kBPS_CFG2 (0xF0)
#define MCP_16MHz_500kBPS_CFG3 (0x86)

#define MCP_16MHz_33k3BPS_CFG1 (0x4E)
#define MCP_16MHz_33k3BPS_CFG2 (0xF1)
#define MCP_16MHz_33k3BPS_CFG3 (0x85)

#define MCP_16MHz_5kBPS_CFG1 (0x3F)
#define MCP_16MHz_5kBPS_CFG2 (0xBF)
#define MCP_16MHz_5kBPS_CFG3 (0x07)

/* 8 MHz */
#define MCP_8MHz_1000kBPS_CFG1 (0x00)
#define MCP_8MHz_1000kBPS_CFG2 (0x80)
#define MCP_8MHz_1000kBPS_CFG3 (0x80)

#define MCP_8MHz_125kBPS_CFG1 (0x01)
#define MCP_8MHz_125kBPS_CFG2 (0xB1)
#define MCP_8MHz_125kBPS_CFG3 (0x85)

/* 20 MHz */
#define MCP_20MHz_50kBPS_CFG1 (0x18)
#define MCP_20MHz_50kBPS_CFG2 (0xB6)
#define MCP_20MHz_50kBPS_CFG3 (0x04)

typedef enum { MCP_8MHZ, MCP_16MHZ, MCP_20MHZ } mcp_clock_t;

enum { CAN_OK = 0, CAN_FAIL = 1, CAN_NOMSG = 2 };

uint8_t mcp_set_bitrate(mcp_clock_t clock, uint32_t rate);

#endif
