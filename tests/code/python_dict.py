# CNF1, CNF2, CNF3 for each crystal and bit rate, in Hz and bit/s.
_TIMINGS = {
    16000000: {
        500000: (0x00, 0xF0, 0x86),
        250000: (0x41, 0xF1, 0x85),
    },
    8_000_000: {
        500000: (0x00, 0x90, 0x02),
    },
}

_BY_PAIR = {
    (8_000_000, 125_000): (0x01, 0xB1, 0x05),
}
