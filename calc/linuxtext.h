#pragma once
// Reading back what Linux runs and what it is told: the text of
// "ip -details link show" (one interface or several), its JSON form
// ("ip -details -json link show"), "ip link set ... type can ..." commands
// (alone, in a shell snippet or an ifupdown stanza) and a systemd-networkd
// .network file's [CAN] section. Each interface's timing is read as the
// kernel reports it (or as the command or file hands it to the kernel), then
// judged as this chip's registers at that clock: the bytes, the table's row,
// its fit for the bus and what differs from the recommended row.
// CheckLinuxText is the one entry point; LooksLikeLinuxText is the check the
// front ends make before reading register text. Standard library only.

#include "bus.h"
#include "decode.h"
#include "language.h"
#include "timing.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Whether a text looks like Linux's own output or configuration for a CAN
// interface rather than register text: "ip -details link show" text (a
// "link/can" line, or "bitrate N sample-point X" / "tq N prop-seg N"), its
// JSON (an array or object with "linkinfo" or "bittiming"), an
// "ip link set ... type can" command, or a [CAN] section. A text holding a
// "#define" is register text whatever its comments say.
// Example: LooksLikeLinuxText("ip link set can0 type can bitrate 125000") ==
// true; LooksLikeLinuxText("0x03, 0xBC, 0x01") == false.
bool LooksLikeLinuxText(std::string_view text);

// Where an interface's timing was read from.
enum class LinuxSource {
    IpDetails,      // ip -details link show: what the kernel runs
    IpDetailsJson,  // ip -details -json link show: the same as JSON
    IpLinkCommand,  // ip link set ... type can ...: what the kernel is told
    Networkd,       // a .network file's [CAN] section: what networkd tells the kernel
};

// Something a command or file holds that its consumer takes otherwise than
// written, found while reading.
enum class LinuxNoteKind {
    NetworkdIgnoredValue,       // networkd ignores the key's value (it logs a warning): {key, value}
    NetworkdUnknownKey,         // networkd ignores a key it does not know: {key}
    NetworkdBitRateWins,        // BitRate= is set: networkd sends it and drops the segments
    NetworkdSegmentsWithoutTq,  // segments without TimeQuantaNSec=: networkd sends none of them
    IpUnknownOption,            // ip refuses the command: {option}
    IpBadValue,                 // ip refuses the command: {option, value}
    KernelBitrateAndTq,         // the kernel refuses a bitrate and a tq together
    KernelSegmentsWithoutTq,    // segments without tq: the kernel refuses them
    SjwDefault,                 // no sjw given: the kernel chooses it
    NoTiming,                   // the interface has no bit timing set
    ReportMismatch,             // the report's figures disagree: {field, reported, computed}
};
struct LinuxNote {
    LinuxNoteKind Kind;
    std::vector<std::string> Args;
};

// One interface's timing as the text gives it: lengths in TQ, tq in ns,
// the sample point in tenths of a percent as the kernel keeps it; absent
// where the text has none (0 is kept as the text gives it).
struct LinuxTiming {
    std::string Interface;  // as the text names it; "" when it names none
    LinuxSource Source = LinuxSource::IpDetails;
    std::size_t Line = 1;                            // 1-based line of the text where the interface begins
    std::optional<long long> Bitrate{};              // bit/s
    std::optional<long long> SamplePointPermille{};  // 875 for 87.5 %
    std::optional<long long> TqNs{};
    std::optional<long long> PropSeg{};
    std::optional<long long> PhaseSeg1{};
    std::optional<long long> PhaseSeg2{};
    std::optional<long long> Sjw{};
    std::optional<long long> Brp{};      // reported by newer kernels
    std::optional<long long> ClockHz{};  // the kernel's clock for the chip: oscillator / 2
    std::optional<bool> ThreeSamples{};  // absent: the text leaves the mode as it is
    std::string State{};                 // the controller's state when reported ("ERROR-ACTIVE")
    std::vector<LinuxNote> Notes{};
};

// Why a text cannot be read as Linux's.
enum class LinuxTextProblem {
    NotJson,         // it begins as JSON but is not
    NoCanInterface,  // no interface of kind can, no command, no [CAN] section
};
struct LinuxTextError {
    LinuxTextProblem Problem;
    std::size_t Line = 0;  // where JSON reading stopped, 1-based, for NotJson
};

// Every interface the text holds, in its order. Interfaces of other kinds
// (lo, eth0) in ip's output are passed over.
// Example: the text "ip link set dev can0 type can tq 500 prop-seg 1
// phase-seg1 7 phase-seg2 7 sjw 1" gives one LinuxTiming, can0, IpLinkCommand,
// TqNs 500, PropSeg 1, PhaseSeg1 7, PhaseSeg2 7, Sjw 1, no clock.
std::expected<std::vector<LinuxTiming>, LinuxTextError> ReadLinuxText(std::string_view text);

// Where an interface is judged: the oscillator for texts without the
// kernel's clock (Hz, as ReadOscillatorHz gives it; a reported clock wins),
// its text for the table's parameters, an optional rate for the table (the
// interface's own bitrate otherwise) and the tolerance box.
struct LinuxCheckOptions {
    double OscillatorHz = 16e6;
    std::string OscillatorText = "16";
    std::optional<std::string> RateText;  // kbps, as the rate box reads it
    bool Tolerance = false;
};

// How a checked interface stands.
struct CheckedInterface {
    LinuxTiming Timing;
    double OscillatorHz = 0;                  // where it is judged
    std::string OscillatorText{};             // MHz, as the oscillator box would read it
    bool OscillatorFromClock = false;         // twice the reported clock
    std::optional<DecodedSetting> Decoded{};  // the registers; none while the split is the kernel's
    bool KernelRefuses = false;               // the kernel would refuse the timing given (or its rules break)
    std::string KernelReason{};               // why, in the language, when it does
    // The table the row is looked up in, its row and the recommended row.
    std::optional<TimingRequest> TableRequest{};
    std::string TableRateText{};
    bool ToleranceAdded = false;               // ticked only so that the row is listed
    std::optional<std::size_t> Row{};          // 0-based, in search order
    std::optional<std::size_t> Recommended{};  // 0-based
    std::optional<TimingResult> RecommendedResult{};
    bool Fails() const;  // rules broken, the kernel refuses, or the report disagrees with itself
};

// The one entry point: the text read and each interface judged at the
// options on the bus.
// Example: "ip link set can0 type can tq 500 prop-seg 5 phase-seg1 8
// phase-seg2 2 sjw 1" at 16 MHz: CNF 0x03 0xBC 0x01, row 19 of the 125 kbps
// table, the recommended one.
std::expected<std::vector<CheckedInterface>, LinuxTextError> CheckLinuxText(std::string_view text,
                                                                            const LinuxCheckOptions& options,
                                                                            const BusRequest& bus, Language language);

// The message for a text that cannot be read.
// Example: for NoCanInterface in English, "No CAN interface in this text: ...".
std::string LinuxTextErrorMessage(const LinuxTextError& error, Language language);

// The lines that say what an interface runs, in the language: what the kernel
// reports (or is told), the oscillator and registers that means, the notes,
// the decoded setting's lines (DecodedLines) and the table's row against the
// recommended one with what differs.
// Example: the first line for the command above, in English, is
// "can0 (ip link set): tq 500 ns, prop-seg 5, phase-seg1 8, phase-seg2 2, sjw 1".
std::vector<std::string> InterfaceLines(const CheckedInterface& checked, const BusRequest& bus, Language language);

// The interfaces as quillon-calc's --format table prints them: a block per
// interface, the decoded row's table line after its first two lines; blocks
// separated by a blank line. Every line ends in "\n".
std::string InterfacesAsTable(const std::vector<CheckedInterface>& interfaces, const BusRequest& bus,
                              Language language);

// The interfaces as JSON: an array with one object per interface: interface,
// source ("ip_details", "ip_details_json", "ip_link", "networkd"), line, the
// figures as read (bitrate, sample_point (fraction), tq_ns, prop_seg,
// phase_seg1, phase_seg2, sjw, brp, clock_hz, three_samples: null when the
// text has none), state, oscillator_mhz, oscillator_from_clock, cnf1 ... cnf3
// (null while the split is the kernel's), kernel_refuses, table_rate_kbps,
// row and recommended_row (1-based, or null), is_recommended, fit_for_bus,
// differences (field names), fails and lines (InterfaceLines). Indented by
// two, ending in "\n".
std::string InterfacesAsJson(const std::vector<CheckedInterface>& interfaces, const BusRequest& bus, Language language);

}  // namespace calc
