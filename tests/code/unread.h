#define CNF1_500K 0x00
#define CNF2_500K 0xF0
#define CNF3_500K 0x86
#define CNF1_250K CAN_BRP(2)
#define CNF2_250K 0xF1
#define CNF3_250K 0x85
