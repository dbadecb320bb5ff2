package mcp2515

// Register values for a 16 MHz and an 8 MHz crystal.
const (
	mcp16mHz500kBpsCfg1 = 0x00
	mcp16mHz500kBpsCfg2 = 0xF0
	mcp16mHz500kBpsCfg3 = 0x86

	mcp8mHz250kBpsCfg1 = 0x00
	mcp8mHz250kBpsCfg2 = 0xB1
	mcp8mHz250kBpsCfg3 = 0x85
)
