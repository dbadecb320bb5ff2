#pragma once

namespace vectorstate {

// Marks the upper halves of the processor's vector registers as clean
// (VZEROUPPER), where the processor has them; does nothing elsewhere.
// Qt and the C library run AVX code that can leave them dirty, and then
// every scalar SSE instruction of ours (the search's divisions, the row
// texts' arithmetic) waits on the register it writes to: a calculation right
// after the window's own work took three times as long as on its own.
void ClearUpperHalves();

}  // namespace vectorstate
