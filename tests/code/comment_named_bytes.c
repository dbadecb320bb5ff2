/* 20 MHz oscillator, 500 kbps: paste into the init table */
    0x04, // CNF3
    0xBA, // CNF2
    0x00, // CNF1
