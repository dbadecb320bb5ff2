#pragma once
// The checks behind the fuzz targets. Each takes the raw bytes of one input and
// returns what it found wrong; the fuzz targets stop on a non-empty list and the
// normal tests replay the saved inputs through the same functions.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

// What one input showed to be wrong, one sentence a problem; empty when every
// check held.
using Problems = std::vector<std::string>;
using Bytes = std::span<const std::uint8_t>;

// The calculation. Byte 0 holds the choices: bit 0 three samples, bit 1 the
// tolerance, bit 2 English texts. The rest is the rate, oscillator, SJW, bus
// length, loop delay and network sample point texts, separated by NULs (the
// last keeps any further NULs); missing texts are empty.
// Example: "\x02" "125\0" "16\0" "1" is 125 kbps at 16 MHz, SJW 1, +/-1 %,
// on the default bus; "\x00" "1000\0" "16\0" "1\0" "100" on a 100 m bus.
Problems CheckCalculation(Bytes data);

// The text formats of the results. Byte 0 holds the choices: bit 0 three
// samples, bit 1 the tolerance, bit 2 English texts, bit 3 rows of arbitrary
// texts. Without bit 3 the rest is the rate, oscillator and SJW texts and the
// interface name for ip link (up to the next NUL), each ended by a NUL, and
// every format is made of the rows found; with bit 3 the rest is split at
// every NUL into texts, eight to a row, for the row formats (TSV, CSV, the
// terminal table). Each format must read back to the texts it was made of.
// Example: "\x04" "125\0" "16\0" "1\0" "can0" checks the 44 default rows in
// English.
Problems CheckExport(Bytes data);

// quillon-calc's argument parsing. Bit 0 of byte 0 chooses English; the rest
// is the argument list, split at every NUL (no argument when there is no
// rest). It must end in 0, 1, 2 or 64, with a message for every exit but 0.
// Example: "\x01" "--rate\0" "125\0" "--format\0" "json".
Problems CheckCommandLine(Bytes data);

// Reading register text and decoding it. Bit 0 of byte 0 chooses English,
// bit 1 that the oscillator counts as given; the rest is the oscillator text
// (MHz), a NUL, the target rate text (kbps) and a NUL, then the register
// text, which may hold many sets (a whole header). Every set is judged by
// its definition and its ip link is a command exactly where the kernel's
// rules, derived here on their own, take it. A single set must read back in
// the program's own forms, decode to its register fields and, where the
// search would list it, to its own row.
// Example: "\x01" "16\0" "125\0" "0x03, 0xBC, 0x01".
Problems CheckDecode(Bytes data);

// The network planner. Byte 0 holds the choices: bit 0 three samples, bit 1
// the tolerance, bit 2 English texts. The rest is the rate, bus length, loop
// delay and network sample point texts, then up to four node texts as
// quillon-calc's --node reads them ([NAME=]OSC[:BYTES]; an empty one is no
// node), separated by NULs. A node read must keep the name rule; a plan must
// give every node a legal setting within the rate box that covers the bus,
// its bytes (or the ones it keeps), the network tolerance recomputed from the
// chosen settings, and no single node's other setting may raise it; no plan
// must say why.
// Example: "\x00" "250\0" "40\0" "\0" "\0" "old=16:01 B5 01\0" "8\0" "20".
Problems CheckNetwork(Bytes data);

// Linux's own text read back. Bit 0 of byte 0 chooses English; the rest is
// the oscillator text (MHz) for texts without the kernel's clock, a NUL, and
// the text (ip -details output or its JSON, ip link commands, a .network
// file). Every interface read says something; its registers hold the
// segments read; what the program writes for it as ip link, networkd or
// ifupdown reads back to the same bytes where it wrote a command or a file,
// and to nothing where it wrote none; the JSON is an object per interface.
// Example: "\x01" "16\0" "ip link set can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2 sjw 1".
Problems CheckLinux(Bytes data);

// One fuzz target: its name (the folder of its seeds and saved findings) and
// its check.
struct Target {
    std::string_view name;
    Problems (*check)(Bytes data);
};

inline constexpr std::array<Target, 6> Targets = {{
    {"calc", &CheckCalculation},
    {"export", &CheckExport},
    {"cli", &CheckCommandLine},
    {"decode", &CheckDecode},
    {"network", &CheckNetwork},
    {"linux", &CheckLinux},
}};

// Splits bytes at NUL into at most `most` parts, the last keeping the rest.
// Example: SplitAtNul("a\0b\0c", 2) == {"a", "b\0c"}.
std::vector<std::string_view> SplitAtNul(Bytes data, std::size_t most);

// Prints the problems to stderr and aborts when there are any, so that the
// fuzzer records the input.
void AbortOnProblems(const Problems& problems, Bytes data);

}  // namespace fuzzcheck
