// 16 MHz, 125 kbps.
pub const CNF1: u8 = 0x03;
pub const CNF2: u8 = 0xB8 | 0x04;
pub const CNF3: u8 = 0x01_u8;
