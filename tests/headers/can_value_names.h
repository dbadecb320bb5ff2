/* One board's CAN settings: CAN_CNF1_VALUE ... with the registers' addresses
 * under names of their own, C in between, and a conditional block. */
#ifndef BOARD_CAN_H
#define BOARD_CAN_H

#define REG_CNF1 0x2A
#define REG_CNF2 0x29
#define REG_CNF3 0x28

struct can_frame_buf {
    unsigned id;
    unsigned char data[8];
};

#if defined(BOARD_REV_B)
#define CAN_LED_PIN 7
#else
#define CAN_LED_PIN 5
#endif

#define CAN_CNF1_VALUE 0x03u
#define CAN_CNF2_VALUE 0xB0u  // BTLMODE 1, PS1 7 TQ, PropSeg 1 TQ
#define CAN_CNF3_VALUE 0x06u  /* PS2 7 TQ */

extern void can_init(void);
#endif
