#pragma once
// The CAN controllers a bus may hold besides the MCP2515, each described as
// data: the clock its prescaler counts, the prescaler's range and step, the
// segment ranges (PropSeg, PS1 and PS2, or TSEG1 and TSEG2 where the chip
// joins PropSeg and PS1), the SJW range, whether it can sample three times,
// the segment rules it adds, its registers with their fields, how software
// writes them, and what the Linux driver for it accepts. The search and the
// decoding of register values for any of them work from the description
// alone; the MCP2515's own search (timing.h) stays the one the window uses.
// Standard library only.

#include "controller.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calc::controllers {

using mcp2515::Range;

enum class Kind { Mcp2515, Sja1000, Twai, Bxcan, Mcp251xfd };

// What the prescaler counts, from the frequency typed as the controller's
// clock (--osc): the oscillator itself, half of it, or the peripheral bus
// clock (APB) the chip's clock tree gives the controller.
enum class PrescalerClock {
    HalfOscillator,  // one prescaler step is two oscillator periods
    Oscillator,      // one step is one oscillator (system clock) period
    Apb,             // one step is one APB clock period; the typed clock is the APB's
};

// How software writes the registers, and so how the values are best given.
enum class Writing {
    Bytes,   // one byte per register, by name ("0x03, 0xB0, 0x06")
    Word16,  // the two bytes as one 16-bit word, first register high ("0x001C")
    Word32,  // one 32-bit register ("0x003C0003")
};

// What a register field holds.
enum class Quantity {
    Brp,           // the prescaler / its step - 1
    Sjw,           // SJW - 1
    PropSeg,       // PropSeg - 1
    PhaseSeg1,     // PS1 - 1
    Tseg1,         // TSEG1 (PropSeg + PS1) - 1
    PhaseSeg2,     // PS2 (TSEG2) - 1
    ThreeSamples,  // 1: three samples per bit
    Constant,      // not timing: the program writes Constant; another value is said
};

// A register: its name as the data sheet gives it and its width in bits.
struct Register {
    std::string_view name;
    int bits;  // 8, 16 or 32
};

// A field: its name as the data sheet gives it, the register it is in
// (index into the description's registers), its lowest bit and width.
struct Field {
    std::string_view name;
    int reg;
    int shift;
    int width;
    Quantity quantity;
    int constant = 0;  // the value written, for Quantity::Constant
    constexpr std::uint32_t Max() const { return (std::uint32_t{1} << width) - 1; }
    constexpr std::uint32_t Mask() const { return Max() << shift; }
};

// The Linux driver's bit-timing limits (drivers/net/can's bittiming
// constants), read as what the kernel accepts from ip link: tseg1 =
// prop-seg + phase-seg1 and tseg2 = phase-seg2 in TQ, the prescaler in
// steps of the kernel's clock. The kernel's clock is the typed clock
// divided by ClockDivisor.
struct DriverLimits {
    std::string_view driver;  // the kernel module's name
    Range tseg1;
    Range tseg2;
    int sjwMax;
    Range brp;
    int brpInc;
    int clockDivisor;
};

// The segment rules a controller adds to its ranges, beyond the CAN rules
// every description keeps (SJW <= PS2, a bit of at least 8 TQ).
struct SegmentRules {
    bool phase2LongerThanSjw;    // PS2 > SJW (not only >=)
    bool phase2WithinFirstPart;  // PropSeg + PS1 >= PS2
};

struct Description {
    Kind kind;
    std::string_view name;       // the --controller name: "sja1000"
    std::string_view title;      // the part as engineers name it: "SJA1000"
    std::string_view clockName;  // what the typed clock is: "oscillator", "APB"
    PrescalerClock clock;
    Range brp;         // in prescaler steps of the counted clock
    int brpStep;       // 1, or 2 where only even prescalers exist
    bool joinedTseg1;  // TSEG1 = PropSeg + PS1 in one field
    Range propSeg;     // when not joined
    Range phaseSeg1;   // when not joined
    Range tseg1;       // PropSeg + PS1
    Range phaseSeg2;   // PS2, TSEG2
    Range sjw;
    Range nbt;          // the whole bit, TQ
    bool threeSamples;  // it can sample three times
    SegmentRules rules;
    std::span<const Register> registers;
    std::span<const Field> fields;
    Writing writing;
    std::optional<DriverLimits> linuxDriver;  // none where Linux has no driver
    double defaultClockMhz;                   // the clock a board usually gives it
};

// Every description, in the order of Kind.
// Example: All().size() == 5, All()[1].name == "sja1000".
std::span<const Description> All();

// The description of a kind. Example: Of(Kind::Bxcan).brp.max == 1024.
const Description& Of(Kind kind);

// The description of a --controller name (lower case as listed), or
// nullptr. Example: Named("twai")->brpStep == 2, Named("SJA1000") == nullptr.
const Description* Named(std::string_view name);

// Oscillator (or APB) periods per prescaler step: 2 for HalfOscillator, else 1.
constexpr int ClocksPerStep(PrescalerClock clock) { return clock == PrescalerClock::HalfOscillator ? 2 : 1; }

// One timing in a controller's terms. For a joined controller propSeg and
// phaseSeg1 are 0 and only tseg1 is set; otherwise tseg1 = propSeg + phaseSeg1.
struct Timing {
    int brp;
    int propSeg;
    int phaseSeg1;
    int tseg1;
    int phaseSeg2;
    int sjw;
    bool threeSamples;
    constexpr int Nbt() const { return 1 + tseg1 + phaseSeg2; }
};

// The register values of a timing, one per register of the description,
// each within its width. Example: for the SJA1000, brp 1, tseg1 13, PS2 2,
// SJW 1 gives {0x00, 0x1C}.
std::vector<std::uint32_t> Encode(const Description& d, const Timing& t);

// The registers as one word where the controller writes them so
// (Word16: first register high), or the single register; for Bytes the
// registers side by side, first high.
// Example: Word(sja1000, {0x00, 0x1C}) == 0x001C.
std::uint64_t Word(const Description& d, std::span<const std::uint32_t> values);

// The word as its tools take it: "0x001C" (4 digits), "0x003C0003" (8), or
// for bytes each value: "0x00, 0x1C".
std::string WordText(const Description& d, std::span<const std::uint32_t> values);

// One searched or decoded timing with its figures.
struct Row {
    Timing timing;
    std::vector<std::uint32_t> registers;
    double actualRate;           // bit/s
    double samplePoint;          // fraction: (1 + tseg1) / Nbt
    double rateError;            // signed fraction against the target
    double tqNs;                 // the time quantum, ns
    double oscillatorTolerance;  // the df CAN's two conditions allow, +/-
};

// The bit rate of a bit of nbt TQ at prescaler brp: clockHz / (nbt x brp x
// clocks per step), the integer product formed first, so that the MCP2515's
// rates are the very doubles mcp2515::BitRate gives.
// Example: BitRate(Of(Kind::Sja1000), 16e6, 16, 1) == 500000.0.
double BitRate(const Description& d, double clockHz, int nbt, int brp);

// The oscillator tolerance CAN's two conditions allow for a timing, as a
// fraction: min(PS1, PS2) / (2 x (13 x Nbt - PS2)) and SJW / (20 x Nbt),
// the smaller. For a joined controller PS1 is what TSEG1 leaves after
// propTq, the TQ the bus's round trip takes (at least 1 TQ of PS1 remains
// counted when TSEG1 is shorter).
// Example: SJA1000 0x001C at 16 MHz with propTq 3: min(10, 2) / 412 and 1 / 320: 0.003125.
double OscillatorTolerance(const Timing& t, int propTq);

// A search request: the target rate, the controller's clock, SJW, samples
// and the rate band (RateBand of timing.h: lowFactor/highFactor 1 without tolerance).
struct Request {
    double targetRate;  // bit/s, > 0
    double clockHz;     // Hz, > 0
    int sjw;            // within the description's SJW range
    bool threeSamples;  // only where the controller has it
    float lowFactor;
    float highFactor;
    double roundTripNs = 300.0;  // the bus's round trip, ns (the default bus: 2 x 150 ns), for
                                 // a joined controller's PS1 in the oscillator tolerance
};

// Every timing the controller's registers hold that keeps its rules and
// the CAN rules and meets the rate band, in the order brp, PropSeg (or
// TSEG1), PS1, PS2, all ascending.
// Example: the SJA1000 at 16 MHz, 500 kbps, SJW 1, no tolerance gives 14
// rows (8 at brp 1, 6 at brp 2), 0x001C among them.
std::vector<Row> Search(const Description& d, const Request& request);

// Why a timing's values are not a setting the controller keeps.
enum class Broken {
    Phase2NotLongerThanSjw,
    Phase2BeyondFirstPart,
    SjwAbovePhase2,   // CAN: a resynchronisation cannot shorten PS2 below 0
    BitTimeTooShort,  // CAN: fewer than 8 TQ
    BitTimeTooLong,
    ConstantField,  // a non-timing field not as the program writes it
    ReservedBits,   // bits outside every field set
};

// Register values decoded: the timing and its figures, the rules broken,
// and the fields whose values differ from what the program writes.
struct Decoded {
    Row row;
    std::vector<Broken> broken;
    std::vector<const Field*> otherConstants;  // constant fields not as written
    std::uint64_t reservedBits;                // per register OR'ed: set bits outside fields
};

// Decodes one value per register (each within its width; nullopt when the
// count or a width is wrong) at the clock (Hz, > 0) against a target
// (bit/s; the achieved rate when none).
// Example: Decode(Of(Kind::Sja1000), {0x00, 0x1C}, 16e6, nullopt) has
// actualRate 500000 and samplePoint 0.875.
std::optional<Decoded> Decode(const Description& d, std::span<const std::uint32_t> values, double clockHz,
                              std::optional<double> targetRate, double roundTripNs);

// The TQ a round trip of roundTripNs takes at a time quantum of tqNs, rounded up.
// Example: PropTq(300, 125) == 3.
int PropTq(double roundTripNs, double tqNs);

// Reads register values from text: hexadecimal numbers ("0x" optional)
// separated by blanks, commas or semicolons. One number for a Word16 or
// Word32 controller is the word; as many numbers as registers are the
// registers; for a Word16 controller four hex digits without blanks are
// the word too ("001C"). nullopt for anything else.
// Example: ReadValues(sja1000, "00 1C") == {0x00, 0x1C}, ReadValues(sja1000,
// "001C") == {0x00, 0x1C}, ReadValues(bxcan, "0x003C0003") == {0x003C0003}.
std::optional<std::vector<std::uint32_t>> ReadValues(const Description& d, std::string_view text);

}  // namespace calc::controllers
