#define MCP_CLOCK 8000000

#if MCP_CLOCK == 8000000
static void set_speed(uint8_t speed)
{
    uint8_t cnf1, cnf2, cnf3;
    switch (speed) {
    case CAN_500KBPS:
        cnf1 = 0x00;
        cnf2 = 0x90;
        cnf3 = 0x02;
        break;
    case CAN_250KBPS:
        cnf1 = 0x00;
        cnf2 = 0xB1;
        cnf3 = 0x05;
        break;
    case CAN_1000KBPS:
        cnf1 = 0x00;
        cnf2 = 0x80;
        cnf3 = 0x00;
        break;
    }
    write(MCP_CNF1, cnf1);
    write(MCP_CNF2, cnf2);
    write(MCP_CNF3, cnf3);
}
#endif
