#pragma once
// What the Linux kernel's driver for this chip accepts when a timing is given
// to it as "ip link set ... type can tq ... prop-seg ... phase-seg1 ...
// phase-seg2 ... sjw ...": the driver's limits written out as data, the
// kernel's clock and its reading of tq back into a prescaler, and the first
// rule a timing breaks. Used for the search's rows and decoded bytes alike.
// Standard library only.

#include "controller.h"
#include "language.h"

#include <optional>
#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// The driver's bit-timing limits, as the kernel checks a timing given in
// segments: tseg1 = prop-seg + phase-seg1, tseg2 = phase-seg2, in TQ.
struct KernelBitTimingLimits {
    mcp2515::Range Tseg1;
    mcp2515::Range Tseg2;
    int SjwMax;
    mcp2515::Range Brp;
    double MinOscillatorHz;  // the driver binds to the chip only with these oscillators
    double MaxOscillatorHz;
};
// Example: KernelLimits.Tseg1.Contains(2) == false, KernelLimits.SjwMax == 4.
inline constexpr KernelBitTimingLimits KernelLimits{
    .Tseg1 = {3, 16},
    .Tseg2 = {2, 8},
    .SjwMax = 4,
    .Brp = {1, 64},
    .MinOscillatorHz = 1e6,
    .MaxOscillatorHz = 25e6,
};

// The clocks the kernel holds for a CAN device, Hz: a 32-bit field, and
// none at all below 1 Hz.
// Example: KernelMaxClockHz == 4294967295.
inline constexpr long long KernelMinClockHz = 1;
inline constexpr long long KernelMaxClockHz = 4294967295;

// Why the kernel refuses a clock, its range filled in.
// Example: KernelClockRangeText(Language::English) ==
// "the kernel clock (oscillator / 2) must be 1 ~ 4294967295 Hz."
std::string KernelClockRangeText(Language language);

// The oscillator as the Linux kernel holds it for this chip: a whole number of
// Hz in the device tree, halved in integers (an odd oscillator gives the
// lower half) for the kernel's clock, which is 32 bits wide. nullopt for an
// oscillator that is not a whole number of Hz (beyond the rounding of its
// decimal text), for 0 or 1 Hz, and for a clock above 2^32 - 1 Hz.
// Example: LinuxClockHz(16000000) == 8000000, LinuxClockHz(15999999) ==
// 7999999, LinuxClockHz(16000000.5) == nullopt.
std::optional<long long> LinuxClockHz(double oscillatorHz);

// The time quantum 2 x brp / oscillatorHz in whole nanoseconds (nearest, an
// exact half up, computed in integers from the whole-Hz oscillator), for
// Linux's "tq". Given only when the kernel, reading tq back with its clock
// (brp = (tq x clock + 499999999) / 10^9 in integers), gets brp again and tq
// fits the kernel's 32-bit field; nullopt otherwise and where LinuxClockHz has
// no value. brp 1 ... 64, oscillatorHz in Hz.
// Example: LinuxTimeQuantumNs(16000000, 4) == 500,
// LinuxTimeQuantumNs(24000000, 1) == 83, LinuxTimeQuantumNs(16000000.5, 4) == nullopt.
std::optional<long long> LinuxTimeQuantumNs(double oscillatorHz, int brp);

// The first reason the kernel would refuse a timing, or write another one.
enum class KernelRefusal {
    None,
    OscillatorNotWholeHz,  // no whole-Hz clock to compute tq with
    ClockOutOfRange,       // the clock does not fit the kernel's 32 bits
    TqOutOfRange,          // tq does not fit the kernel's 32 bits
    OtherBrp,              // the kernel reads tq back as another prescaler
    OscillatorRange,       // the driver does not bind with this oscillator
    Tseg1,                 // prop-seg + phase-seg1 outside KernelLimits.Tseg1
    Tseg2,                 // phase-seg2 outside KernelLimits.Tseg2
    SjwMax,                // sjw beyond KernelLimits.SjwMax
    SjwAbovePhase1,        // sjw > phase-seg1
    SjwAbovePhase2,        // sjw > phase-seg2
    BrpRange,              // the prescaler outside KernelLimits.Brp
};

// A timing as ip link gives it: lengths in TQ, the prescaler, the oscillator
// in Hz; what the kernel makes of it.
struct KernelTiming {
    double OscillatorHz;
    int Brp;
    int PropSeg;
    int PhaseSeg1;
    int PhaseSeg2;
    int Sjw;
};
struct KernelVerdict {
    KernelRefusal Refusal;
    std::optional<long long> ClockHz;  // where the kernel's clock is known
    long long TqNs;                    // where computed (0 otherwise)
    long long BrpBack;                 // the kernel's prescaler for TqNs, where computed
};

// The checks in the kernel's order of what a command meets first: tq and the
// clock, the oscillator the driver binds to, then tseg1, tseg2 and the SJW
// rules.
// Example: CheckForKernel({16e6, 4, 1, 7, 7, 1}).Refusal == KernelRefusal::None
// with TqNs 500; CheckForKernel({16e6, 1, 8, 8, 1, 4}).Refusal ==
// KernelRefusal::Tseg2.
KernelVerdict CheckForKernel(const KernelTiming& timing);

// The "#" line saying why there is no command, naming the rule, ending in "\n";
// "" for KernelRefusal::None. oscillatorText is the oscillator in MHz as the
// program writes it.
// Example: for Tseg2 with phase-seg2 1, in English, "# No exact ip link
// command for this row: phase-seg2 is 1 TQ, where the kernel takes 2 ~ 8.\n".
std::string KernelRefusalText(const KernelVerdict& verdict, const KernelTiming& timing,
                              const std::string& oscillatorText, Language language);

// The longest interface name Linux takes, bytes (IFNAMSIZ less its NUL).
inline constexpr std::size_t LinuxMaxInterfaceNameBytes = 15;

// Why Linux would refuse an interface name, as its own check of a device name
// does: empty, longer than LinuxMaxInterfaceNameBytes, "." or "..", or holding
// '/', ':', a NUL or a blank (space, tab, line feed, vertical tab, form feed,
// carriage return); none for a name it takes. The reason is a clause
// (InterfaceEmpty ...), the character named as the register notes name one.
// Example: InterfaceNameProblem("can0", Language::English) has no value;
// InterfaceNameProblem("", Language::English) == "it is empty".
std::optional<std::string> InterfaceNameProblem(std::string_view name, Language language);
// The rule alone, as KernelRefusalText names it after its "#" words; "" for
// KernelRefusal::None.
// Example: for Tseg2 with phase-seg2 1, in English, "phase-seg2 is 1 TQ,
// where the kernel takes 2 ~ 8."
std::string KernelRefusalReason(const KernelVerdict& verdict, const KernelTiming& timing,
                                const std::string& oscillatorText, Language language);

}  // namespace calc
