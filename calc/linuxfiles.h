#pragma once
// What Linux is told for one row, beside the ip link command: a
// systemd-networkd .network file, an ifupdown stanza for
// /etc/network/interfaces and the Raspberry Pi config.txt lines that bring
// the chip up. Each is written only where its consumer takes it as written:
// the kernel's rules for the timing (CheckForKernel, as for ip link), the
// kernel's rules for an interface name, and networkd's own ranges; otherwise
// a "#" line names the rule instead. Standard library only.

#include "decode.h"
#include "language.h"
#include "timing.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The Raspberry Pi GPIO the chip's INT pin is wired to on most boards: the
// interrupt= value the overlay line has unless told another.
inline constexpr int DefaultInterruptGpio = 25;
// The GPIOs of the Raspberry Pi's 40-pin header, BCM numbering.
inline constexpr int MinInterruptGpio = 0;
inline constexpr int MaxInterruptGpio = 27;

// Whether the kernel takes a text as a network interface's name: 1 ... 15
// bytes, not "." or "..", no "/", ":" or blank (space, tab, line break,
// vertical tab, form feed).
// Example: ValidInterfaceName("can0") == true, ValidInterfaceName("can 0") == false.
bool ValidInterfaceName(std::string_view name);

// The formats of this header, and where each goes.
enum class LinuxFile {
    Networkd,    // /etc/systemd/network/80-can0.network
    Interfaces,  // /etc/network/interfaces
    Overlay,     // config.txt
};

struct LinuxFileTarget {
    std::string_view Interface = "can0";
    int InterruptGpio = DefaultInterruptGpio;  // MinInterruptGpio ... MaxInterruptGpio
};

// One row as a file for its consumer, after the row's "# MCP2515: ..." line
// (the request, the row and the kernel clock) and a "#" line saying where
// the file goes. rateText is the rate the comment names (kbps).
//  Networkd: "[Match]\nName=can0\n\n[CAN]\nTimeQuantaNSec=500\n
//    PropagationSegment=1\nPhaseBufferSegment1=7\nPhaseBufferSegment2=7\n
//    SyncJumpWidth=1\nTripleSampling=no\n": the explicit timing, never
//    BitRate= (with it networkd drops the segments and the kernel picks its
//    own split), TripleSampling= always so an earlier mode does not stay.
//  Interfaces: "auto can0\niface can0 inet manual\n    pre-up /sbin/ip link
//    set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n
//    up /sbin/ip link set dev can0 up\n    down /sbin/ip link set dev can0 down\n".
//  Overlay: a "#" line to check the interrupt GPIO, "dtparam=spi=on\n" and
//    "dtoverlay=mcp2515-can0,oscillator=16000000,interrupt=25\n" (the
//    mcp2515-can1 overlay for can1); the oscillator in whole Hz. The timing
//    itself is then set with ip link or networkd.
// Every line ends in "\n".
std::string LinuxFileText(LinuxFile file, const TimingRequest& request, const TimingResult& result,
                          std::string_view rateText, Language language, const LinuxFileTarget& target);

// LinuxFileText for a search's row, the comment naming the request's rate.
// Example: SettingAsLinuxFile(LinuxFile::Overlay, defaultRequest, firstResult,
// Language::English, {}) ends with
// "dtoverlay=mcp2515-can0,oscillator=16000000,interrupt=25\n".
std::string SettingAsLinuxFile(LinuxFile file, const TimingRequest& request, const TimingResult& result,
                               Language language, const LinuxFileTarget& target);

// LinuxFileText for decoded bytes, as DecodedAs writes ip link: the target
// given or the achieved rate in the comment.
std::string DecodedAsLinuxFile(LinuxFile file, const DecodedSetting& setting, Language language,
                               const LinuxFileTarget& target);

}  // namespace calc
