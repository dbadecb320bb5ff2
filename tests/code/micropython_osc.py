from micropython import const

_CNF1 = const(0x2A)
_CNF2 = const(0x29)
_CNF3 = const(0x28)


class MCP2515:
    def set_bitrate(self, osc):
        if osc == 8_000_000:
            CNF1, CNF2, CNF3 = 0x00, 0x90, 0x02
        elif osc == 16_000_000:
            CNF1, CNF2, CNF3 = 0x00, 0xF0, 0x86
        self._write_reg(_CNF1, CNF1)
