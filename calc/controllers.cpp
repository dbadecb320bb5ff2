#include "controllers.h"

#include "text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calc::controllers {
namespace {

// ---------------------------------------------------------------------------
// MCP2515 (Microchip MCP2515 data sheet, section 5 "Bit Timing").
// 5.2 / Register 5-1: TQ = 2 x (BRP + 1) / FOSC, BRP<5:0> 0 ... 63.
// 5.1: SyncSeg 1 TQ, PropSeg 1 ... 8, PS1 1 ... 8, PS2 2 ... 8 TQ; a bit of
// 8 ... 25 TQ.
// 5.3 "Programming Time Segments": PropSeg + PS1 >= PS2, PS2 > SJW.
// 5.5 / Registers 5-1 ... 5-3: CNF1 SJW<1:0> (7:6), BRP<5:0> (5:0); CNF2
// BTLMODE (7, 1: PS2 from PHSEG2), SAM (6), PHSEG1<2:0> (5:3), PRSEG<2:0>
// (2:0); CNF3 SOF (7), WAKFIL (6), bits 5:3 unimplemented, PHSEG2<2:0> (2:0).
// Written byte by byte over SPI.
// Linux: drivers/net/can/spi/mcp251x.c's bittiming constants: tseg1 3 ... 16,
// tseg2 2 ... 8, sjw_max 4, brp 1 ... 64, brp_inc 1; the driver's clock is
// half the oscillator.
constexpr Register kMcp2515Registers[] = {{"CNF1", 8}, {"CNF2", 8}, {"CNF3", 8}};
constexpr Field kMcp2515Fields[] = {
    {"SJW", 0, 6, 2, Quantity::Sjw},
    {"BRP", 0, 0, 6, Quantity::Brp},
    {"BTLMODE", 1, 7, 1, Quantity::Constant, 1},
    {"SAM", 1, 6, 1, Quantity::ThreeSamples},
    {"PHSEG1", 1, 3, 3, Quantity::PhaseSeg1},
    {"PRSEG", 1, 0, 3, Quantity::PropSeg},
    {"SOF", 2, 7, 1, Quantity::Constant, 0},
    {"WAKFIL", 2, 6, 1, Quantity::Constant, 0},
    {"PHSEG2", 2, 0, 3, Quantity::PhaseSeg2},
};

// ---------------------------------------------------------------------------
// SJA1000 (NXP SJA1000 stand-alone CAN controller data sheet, section 6.5.1
// "Bus timing register 0" and 6.5.2 "Bus timing register 1").
// BTR0: SJW.1 ... SJW.0 (7:6), tSJW = tscl x (SJW + 1); BRP.5 ... BRP.0
// (5:0), tscl = 2 x tCLK x (BRP + 1), tCLK the XTAL period.
// BTR1: SAM (7, 1: the bus is sampled three times), TSEG2.2 ... TSEG2.0
// (6:4), tTSEG2 = tscl x (TSEG2 + 1); TSEG1.3 ... TSEG1.0 (3:0), tTSEG1 =
// tscl x (TSEG1 + 1); the bit is tSYNCSEG (1 tscl) + tTSEG1 + tTSEG2.
// Written as two byte registers; PC adapters' tools take the pair as one
// 16-bit word, BTR0 in the high byte (0x001C: 500 kbit/s at 16 MHz).
// Linux: drivers/net/can/sja1000/sja1000.c's bittiming constants: tseg1
// 1 ... 16, tseg2 1 ... 8, sjw_max 4, brp 1 ... 64, brp_inc 1; the
// platform glue gives the kernel half the external oscillator as its clock.
constexpr Register kSja1000Registers[] = {{"BTR0", 8}, {"BTR1", 8}};
constexpr Field kSja1000Fields[] = {
    {"SJW", 0, 6, 2, Quantity::Sjw},          {"BRP", 0, 0, 6, Quantity::Brp},
    {"SAM", 1, 7, 1, Quantity::ThreeSamples}, {"TSEG2", 1, 4, 3, Quantity::PhaseSeg2},
    {"TSEG1", 1, 0, 4, Quantity::Tseg1},
};

// ---------------------------------------------------------------------------
// ESP32 TWAI (ESP32 Technical Reference Manual, chapter "Two-wire Automotive
// Interface (TWAI)": its bit timing section and TWAI_BUS_TIMING_0_REG /
// TWAI_BUS_TIMING_1_REG). The controller is SJA1000-like, clocked from the
// APB clock (80 MHz): tq = 2 x tAPB x (TWAI_BAUD_PRESC + 1), so the
// prescaler in APB periods is even, 2 ... 128 (ESP-IDF's twai_timing_config_t
// brp: "any even number from 2 to 128 for ESP32"; later chips have a wider
// field). BUS_TIMING_0: TWAI_BAUD_PRESC (5:0), TWAI_SYNC_JUMP_WIDTH (7:6);
// BUS_TIMING_1: TWAI_TIME_SEG1 (3:0), TWAI_TIME_SEG2 (6:4), TWAI_TIME_SAMP
// (7, 1: three samples). Two 32-bit registers, of which these bits are the
// timing. The prescalers above 128 that later ESP32 revisions reach through
// a divider bit elsewhere are not offered. No Linux driver.
constexpr Register kTwaiRegisters[] = {{"TWAI_BUS_TIMING_0_REG", 32}, {"TWAI_BUS_TIMING_1_REG", 32}};
constexpr Field kTwaiFields[] = {
    {"TWAI_SYNC_JUMP_WIDTH", 0, 6, 2, Quantity::Sjw},    {"TWAI_BAUD_PRESC", 0, 0, 6, Quantity::Brp},
    {"TWAI_TIME_SAMP", 1, 7, 1, Quantity::ThreeSamples}, {"TWAI_TIME_SEG2", 1, 4, 3, Quantity::PhaseSeg2},
    {"TWAI_TIME_SEG1", 1, 0, 4, Quantity::Tseg1},
};

// ---------------------------------------------------------------------------
// STM32 bxCAN (ST RM0008, section 24.7.7 "Bit timing" and 24.9.2 "CAN bit
// timing register (CAN_BTR)", offset 0x1C). tq = (BRP[9:0] + 1) x tPCLK, the
// APB1 clock; tBS1 = tq x (TS1[3:0] + 1), tBS2 = tq x (TS2[2:0] + 1), the SJW
// tq x (SJW[1:0] + 1); the bit is 1 tq + tBS1 + tBS2. CAN_BTR: SILM (31),
// LBKM (30), SJW[1:0] (25:24), TS2[2:0] (22:20), TS1[3:0] (19:16), BRP[9:0]
// (9:0); the other bits are reserved and kept at reset value. One sample per
// bit. Written as one 32-bit word.
// Linux: drivers/net/can/bxcan.c's bittiming constants: tseg1 1 ... 16, tseg2
// 1 ... 8, sjw_max 4, brp 1 ... 1024, brp_inc 1; its clock is the peripheral
// clock.
constexpr Register kBxcanRegisters[] = {{"CAN_BTR", 32}};
constexpr Field kBxcanFields[] = {
    {"SILM", 0, 31, 1, Quantity::Constant, 0}, {"LBKM", 0, 30, 1, Quantity::Constant, 0},
    {"SJW", 0, 24, 2, Quantity::Sjw},          {"TS2", 0, 20, 3, Quantity::PhaseSeg2},
    {"TS1", 0, 16, 4, Quantity::Tseg1},        {"BRP", 0, 0, 10, Quantity::Brp},
};

// ---------------------------------------------------------------------------
// MCP2518FD / MCP251863 (Microchip MCP2518FD data sheet, Register 4-2
// CiNBTCFG, "Nominal Bit Time Configuration Register", reset 0x003E0F0F): BRP[7:0] (31:24), TQ =
// (BRP + 1) / FSYS; TSEG1[7:0] (23:16), (TSEG1 + 1) TQ, PropSeg + PS1;
// TSEG2[6:0] (14:8), (TSEG2 + 1) TQ; SJW[6:0] (6:0), (SJW + 1) TQ. Bit 15
// and 7 are unimplemented. The nominal (arbitration) phase only: a bus with
// classic CAN nodes carries no FD frames. One sample per bit. One 32-bit
// word over SPI.
// Linux: drivers/net/can/spi/mcp251xfd's nominal bittiming constants: tseg1
// 2 ... 256, tseg2 1 ... 128, sjw_max 128, brp 1 ... 256, brp_inc 1; its
// clock is the system clock (the oscillator, 40 or 20 MHz).
constexpr Register kMcp251xfdRegisters[] = {{"CiNBTCFG", 32}};
constexpr Field kMcp251xfdFields[] = {
    {"BRP", 0, 24, 8, Quantity::Brp},
    {"TSEG1", 0, 16, 8, Quantity::Tseg1},
    {"TSEG2", 0, 8, 7, Quantity::PhaseSeg2},
    {"SJW", 0, 0, 7, Quantity::Sjw},
};

// The CAN protocol's bit of at least 8 TQ holds for every description; the
// longest is what the registers hold.
constexpr std::array<Description, 5> kDescriptions{{
    {
        .kind = Kind::Mcp2515,
        .name = "mcp2515",
        .title = "MCP2515",
        .clockName = "oscillator",
        .clock = PrescalerClock::HalfOscillator,
        .brp = mcp2515::Brp,
        .brpStep = 1,
        .joinedTseg1 = false,
        .propSeg = mcp2515::PropSeg,
        .phaseSeg1 = mcp2515::PhaseSeg1,
        .tseg1 = {2, 16},
        .phaseSeg2 = mcp2515::PhaseSeg2,
        .sjw = mcp2515::Sjw,
        .nbt = mcp2515::Nbt,
        .threeSamples = true,
        .rules = {.phase2LongerThanSjw = true, .phase2WithinFirstPart = true},
        .registers = kMcp2515Registers,
        .fields = kMcp2515Fields,
        .writing = Writing::Bytes,
        .linuxDriver = DriverLimits{"mcp251x", {3, 16}, {2, 8}, 4, {1, 64}, 1, 2},
        .defaultClockMhz = 16,
    },
    {
        .kind = Kind::Sja1000,
        .name = "sja1000",
        .title = "SJA1000",
        .clockName = "oscillator",
        .clock = PrescalerClock::HalfOscillator,
        .brp = {1, 64},
        .brpStep = 1,
        .joinedTseg1 = true,
        .propSeg = {0, 0},
        .phaseSeg1 = {0, 0},
        .tseg1 = {1, 16},
        .phaseSeg2 = {1, 8},
        .sjw = {1, 4},
        .nbt = {8, 25},
        .threeSamples = true,
        .rules = {},
        .registers = kSja1000Registers,
        .fields = kSja1000Fields,
        .writing = Writing::Word16,
        .linuxDriver = DriverLimits{"sja1000", {1, 16}, {1, 8}, 4, {1, 64}, 1, 2},
        .defaultClockMhz = 16,
    },
    {
        .kind = Kind::Twai,
        .name = "twai",
        .title = "ESP32 TWAI",
        .clockName = "APB",
        .clock = PrescalerClock::Apb,
        .brp = {2, 128},
        .brpStep = 2,
        .joinedTseg1 = true,
        .propSeg = {0, 0},
        .phaseSeg1 = {0, 0},
        .tseg1 = {1, 16},
        .phaseSeg2 = {1, 8},
        .sjw = {1, 4},
        .nbt = {8, 25},
        .threeSamples = true,
        .rules = {},
        .registers = kTwaiRegisters,
        .fields = kTwaiFields,
        .writing = Writing::Bytes,
        .linuxDriver = std::nullopt,
        .defaultClockMhz = 80,
    },
    {
        .kind = Kind::Bxcan,
        .name = "bxcan",
        .title = "STM32 bxCAN",
        .clockName = "APB",
        .clock = PrescalerClock::Apb,
        .brp = {1, 1024},
        .brpStep = 1,
        .joinedTseg1 = true,
        .propSeg = {0, 0},
        .phaseSeg1 = {0, 0},
        .tseg1 = {1, 16},
        .phaseSeg2 = {1, 8},
        .sjw = {1, 4},
        .nbt = {8, 25},
        .threeSamples = false,
        .rules = {},
        .registers = kBxcanRegisters,
        .fields = kBxcanFields,
        .writing = Writing::Word32,
        .linuxDriver = DriverLimits{"bxcan", {1, 16}, {1, 8}, 4, {1, 1024}, 1, 1},
        .defaultClockMhz = 36,
    },
    {
        .kind = Kind::Mcp251xfd,
        .name = "mcp251xfd",
        .title = "MCP2518FD",
        .clockName = "oscillator",
        .clock = PrescalerClock::Oscillator,
        .brp = {1, 256},
        .brpStep = 1,
        .joinedTseg1 = true,
        .propSeg = {0, 0},
        .phaseSeg1 = {0, 0},
        .tseg1 = {1, 256},
        .phaseSeg2 = {1, 128},
        .sjw = {1, 128},
        .nbt = {8, 385},
        .threeSamples = false,
        .rules = {},
        .registers = kMcp251xfdRegisters,
        .fields = kMcp251xfdFields,
        .writing = Writing::Word32,
        .linuxDriver = DriverLimits{"mcp251xfd", {2, 256}, {1, 128}, 128, {1, 256}, 1, 1},
        .defaultClockMhz = 40,
    },
}};

static_assert(kDescriptions[0].nbt.max ==
              1 + kDescriptions[0].propSeg.max + kDescriptions[0].phaseSeg1.max + kDescriptions[0].phaseSeg2.max);

constexpr bool InKindOrder() {
    for (std::size_t i = 0; i < kDescriptions.size(); ++i) {
        if (kDescriptions[i].kind != static_cast<Kind>(i)) return false;
        // The prescaler's field holds brp / step - 1.
        if (kDescriptions[i].brp.min != kDescriptions[i].brpStep) return false;
        if (kDescriptions[i].brp.max % kDescriptions[i].brpStep != 0) return false;
    }
    return true;
}
static_assert(InKindOrder());

// The value a field holds for a timing.
std::uint32_t FieldValue(const Description& d, const Field& f, const Timing& t) {
    switch (f.quantity) {
        case Quantity::Brp:
            return static_cast<std::uint32_t>(t.brp / d.brpStep - 1);
        case Quantity::Sjw:
            return static_cast<std::uint32_t>(t.sjw - 1);
        case Quantity::PropSeg:
            return static_cast<std::uint32_t>(t.propSeg - 1);
        case Quantity::PhaseSeg1:
            return static_cast<std::uint32_t>(t.phaseSeg1 - 1);
        case Quantity::Tseg1:
            return static_cast<std::uint32_t>(t.tseg1 - 1);
        case Quantity::PhaseSeg2:
            return static_cast<std::uint32_t>(t.phaseSeg2 - 1);
        case Quantity::ThreeSamples:
            return t.threeSamples ? 1U : 0U;
        case Quantity::Constant:
            return static_cast<std::uint32_t>(f.constant);
    }
    return 0;
}

// The rules every listed row keeps, as Decode names them when broken.
void CheckRules(const Description& d, const Timing& t, std::vector<Broken>& broken) {
    if (d.rules.phase2LongerThanSjw && !(t.phaseSeg2 > t.sjw)) broken.push_back(Broken::Phase2NotLongerThanSjw);
    if (d.rules.phase2WithinFirstPart && t.tseg1 < t.phaseSeg2) broken.push_back(Broken::Phase2BeyondFirstPart);
    if (t.sjw > t.phaseSeg2) broken.push_back(Broken::SjwAbovePhase2);
    if (t.Nbt() < d.nbt.min) broken.push_back(Broken::BitTimeTooShort);
    if (t.Nbt() > d.nbt.max) broken.push_back(Broken::BitTimeTooLong);
}

bool KeepsRules(const Description& d, const Timing& t) {
    if (d.rules.phase2LongerThanSjw && !(t.phaseSeg2 > t.sjw)) return false;
    if (d.rules.phase2WithinFirstPart && t.tseg1 < t.phaseSeg2) return false;
    return t.sjw <= t.phaseSeg2 && d.nbt.Contains(t.Nbt());
}

double TqNs(const Description& d, double clockHz, int brp) {
    return 1e9 * static_cast<double>(brp * ClocksPerStep(d.clock)) / clockHz;
}

Row MakeRow(const Description& d, const Timing& t, double clockHz, double actual, double target, double roundTripNs) {
    const double tq = TqNs(d, clockHz, t.brp);
    return Row{
        .timing = t,
        .registers = Encode(d, t),
        .actualRate = actual,
        .samplePoint = static_cast<double>(1 + t.tseg1) / t.Nbt(),
        .rateError = (actual - target) / target,
        .tqNs = tq,
        .oscillatorTolerance = OscillatorTolerance(t, d.joinedTseg1 ? PropTq(roundTripNs, tq) : 0),
    };
}

}  // namespace

std::span<const Description> All() { return kDescriptions; }

const Description& Of(Kind kind) { return kDescriptions[static_cast<std::size_t>(kind)]; }

const Description* Named(std::string_view name) {
    for (const Description& d : kDescriptions) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

std::vector<std::uint32_t> Encode(const Description& d, const Timing& t) {
    std::vector<std::uint32_t> values(d.registers.size(), 0);
    for (const Field& f : d.fields) {
        values[static_cast<std::size_t>(f.reg)] |= (FieldValue(d, f, t) & f.Max()) << f.shift;
    }
    return values;
}

std::uint64_t Word(const Description& d, std::span<const std::uint32_t> values) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int bits = d.writing == Writing::Bytes ? 8 : d.registers[i].bits;
        word = (word << bits) | values[i];
    }
    return word;
}

namespace {

// "0x" and the value's upper-case hexadecimal digits, at least digits of them.
std::string Hex(std::uint64_t value, int digits) {
    std::string text;
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return "0x" + text;
}

}  // namespace

std::string WordText(const Description& d, std::span<const std::uint32_t> values) {
    if (d.writing == Writing::Word16) return Hex(Word(d, values), 4);
    if (d.writing == Writing::Word32) return Hex(Word(d, values), 8);
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += Hex(values[i], values[i] > 0xFF ? 8 : 2);
    }
    return text;
}

double BitRate(const Description& d, double clockHz, int nbt, int brp) {
    return clockHz / static_cast<double>(nbt * (brp * ClocksPerStep(d.clock)));
}

int PropTq(double roundTripNs, double tqNs) {
    if (!(roundTripNs > 0.0) || !(tqNs > 0.0)) return 0;
    const double tq = std::ceil(roundTripNs / tqNs);
    return tq > 1e6 ? 1000000 : static_cast<int>(tq);
}

double OscillatorTolerance(const Timing& t, int propTq) {
    const int phaseSeg1 = t.propSeg > 0 ? t.phaseSeg1 : std::max(1, t.tseg1 - propTq);
    const long long nbt = t.Nbt();
    const double phase =
        static_cast<double>(std::min(phaseSeg1, t.phaseSeg2)) / static_cast<double>(2LL * (13LL * nbt - t.phaseSeg2));
    const double sjw = static_cast<double>(t.sjw) / static_cast<double>(20LL * nbt);
    return std::min(phase, sjw);
}

std::vector<Row> Search(const Description& d, const Request& request) {
    std::vector<Row> rows;
    const double low = request.targetRate * static_cast<double>(request.lowFactor);
    const double high = request.targetRate * static_cast<double>(request.highFactor);
    if (!d.sjw.Contains(request.sjw) || (request.threeSamples && !d.threeSamples)) return rows;
    std::vector<double> actual(static_cast<std::size_t>(d.nbt.max) + 1, 0.0);
    std::vector<int> passing;
    for (int brp = d.brp.min; brp <= d.brp.max; brp += d.brpStep) {
        passing.clear();
        for (int nbt = d.nbt.min; nbt <= d.nbt.max; ++nbt) {
            const double rate = BitRate(d, request.clockHz, nbt, brp);
            actual[static_cast<std::size_t>(nbt)] = rate;
            if (low <= rate && high >= rate) passing.push_back(nbt);
        }
        if (passing.empty()) continue;
        const auto add = [&](const Timing& t) {
            if (!KeepsRules(d, t)) return;
            rows.push_back(MakeRow(d, t, request.clockHz, actual[static_cast<std::size_t>(t.Nbt())], request.targetRate,
                                   request.roundTripNs));
        };
        if (d.joinedTseg1) {
            for (int tseg1 = d.tseg1.min; tseg1 <= d.tseg1.max; ++tseg1) {
                for (int nbt : passing) {
                    const int phaseSeg2 = nbt - 1 - tseg1;
                    if (!d.phaseSeg2.Contains(phaseSeg2)) continue;
                    add({brp, 0, 0, tseg1, phaseSeg2, request.sjw, request.threeSamples});
                }
            }
        } else {
            for (int prop = d.propSeg.min; prop <= d.propSeg.max; ++prop) {
                for (int ps1 = d.phaseSeg1.min; ps1 <= d.phaseSeg1.max; ++ps1) {
                    for (int nbt : passing) {
                        const int phaseSeg2 = nbt - 1 - prop - ps1;
                        if (!d.phaseSeg2.Contains(phaseSeg2)) continue;
                        add({brp, prop, ps1, prop + ps1, phaseSeg2, request.sjw, request.threeSamples});
                    }
                }
            }
        }
    }
    return rows;
}

std::optional<Decoded> Decode(const Description& d, std::span<const std::uint32_t> values, double clockHz,
                              std::optional<double> targetRate, double roundTripNs) {
    if (values.size() != d.registers.size()) return std::nullopt;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int bits = d.registers[i].bits;
        if (bits < 32 && values[i] >> bits != 0) return std::nullopt;
    }
    Timing t{.brp = 0, .propSeg = 0, .phaseSeg1 = 0, .tseg1 = 0, .phaseSeg2 = 0, .sjw = 0, .threeSamples = false};
    Decoded decoded{};
    std::vector<std::uint32_t> covered(values.size(), 0);
    for (const Field& f : d.fields) {
        const std::uint32_t v = (values[static_cast<std::size_t>(f.reg)] >> f.shift) & f.Max();
        covered[static_cast<std::size_t>(f.reg)] |= f.Mask();
        const int length = static_cast<int>(v) + 1;
        switch (f.quantity) {
            case Quantity::Brp:
                t.brp = length * d.brpStep;
                break;
            case Quantity::Sjw:
                t.sjw = length;
                break;
            case Quantity::PropSeg:
                t.propSeg = length;
                break;
            case Quantity::PhaseSeg1:
                t.phaseSeg1 = length;
                break;
            case Quantity::Tseg1:
                t.tseg1 = length;
                break;
            case Quantity::PhaseSeg2:
                t.phaseSeg2 = length;
                break;
            case Quantity::ThreeSamples:
                t.threeSamples = v != 0;
                break;
            case Quantity::Constant:
                if (v != static_cast<std::uint32_t>(f.constant)) decoded.otherConstants.push_back(&f);
                break;
        }
    }
    if (!d.joinedTseg1) t.tseg1 = t.propSeg + t.phaseSeg1;
    for (std::size_t i = 0; i < values.size(); ++i) decoded.reservedBits |= values[i] & ~covered[i];

    CheckRules(d, t, decoded.broken);
    if (!decoded.otherConstants.empty()) decoded.broken.push_back(Broken::ConstantField);
    if (decoded.reservedBits != 0) decoded.broken.push_back(Broken::ReservedBits);
    const double actual = BitRate(d, clockHz, t.Nbt(), t.brp);
    decoded.row = MakeRow(d, t, clockHz, actual, targetRate.value_or(actual), roundTripNs);
    // The values as given: fields the program writes otherwise stay as they are.
    decoded.row.registers.assign(values.begin(), values.end());
    return decoded;
}

std::optional<std::vector<std::uint32_t>> ReadValues(const Description& d, std::string_view text) {
    std::vector<std::uint64_t> numbers;
    std::size_t i = 0;
    const auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ';';
    };
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (i < text.size() && !separator(text[i])) {
            const char c = text[i];
            const int digit = text::HexValue(c);
            if (digit < 0 || digits >= 8) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            ++digits;
            ++i;
        }
        if (digits == 0) return std::nullopt;
        numbers.push_back(value);
    }
    std::vector<std::uint32_t> values;
    if (numbers.size() == 1 && d.writing == Writing::Word16 && d.registers.size() == 2) {
        if (numbers[0] > 0xFFFF) return std::nullopt;
        values = {static_cast<std::uint32_t>(numbers[0] >> 8), static_cast<std::uint32_t>(numbers[0] & 0xFF)};
        return values;
    }
    if (numbers.size() != d.registers.size()) return std::nullopt;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const int bits = d.registers[k].bits;
        if (bits < 32 && numbers[k] >> bits != 0) return std::nullopt;
        values.push_back(static_cast<std::uint32_t>(numbers[k]));
    }
    return values;
}

}  // namespace calc::controllers
