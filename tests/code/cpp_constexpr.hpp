#pragma once
#include <cstdint>

namespace can {
//! 20 MHz crystal, 500 kbps
constexpr uint8_t BAUD_RATE_CNF1 = 0x00;  ///< SJW 1, BRP 1
constexpr uint8_t CNF2_VALUE = 0xBA;      ///< BTLMODE, PS1 8, PropSeg 3
constexpr uint8_t CNF3_VALUE = 0x07;      ///< PS2 8
}
