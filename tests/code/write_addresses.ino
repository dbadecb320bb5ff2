// Arduino sketch: the controller runs from an 8 MHz crystal.
#include <SPI.h>

void setBitrate250k() {
  writeRegister(0x2A, B00000000);  // CNF1
  writeRegister(0x29, B10110001);  // CNF2
  writeRegister(0x28, B00000101);  // CNF3
}
