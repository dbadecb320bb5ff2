/* 16 MHz, 125 kbps, written with the chip's bit names. */
#define CAN_CNF1 ((1 << BRP1) | (1 << BRP0))
#define CAN_CNF2 (BTLMODE | PHSEG12 | PHSEG11 | PHSEG10 | PRSEG2)
#define CAN_CNF3 (PHSEG20)
