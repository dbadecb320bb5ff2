/* Bit timing for the CAN controller, written register by register. */
#include "mcp2515.h"

/* 16 MHz crystal */
void can_set_500k(void)
{
    mcp2515_write_register(CNF1, 0x00);
    mcp2515_write_register(CNF2, 0xF0);
    mcp2515_write_register(CNF3, 0x86);
}

void can_set_125k_8mhz(void)
{
    mcp2515_write_register(CNF1, 0x01);
    mcp2515_write_register(CNF2, 0xB1);
    mcp2515_write_register(CNF3, 0x05);
}
