// Bitrate 500 kbps at 16 MHz: one burst from CNF3 down to CNF1.
static const uint8_t timing_burst[] = {MCP_WRITE, MCP_CNF3, 0x86, 0xF0, 0x00};

// 250 kbps at 16 MHz, one byte per transfer after the address.
void set_250k(void)
{
    cs_low();
    spi_xchg(0x02);
    spi_xchg(0x28);
    spi_xchg(0x85); // CNF3
    spi_xchg(0xF1); // CNF2
    spi_xchg(0x41); // CNF1
    cs_high();
}
