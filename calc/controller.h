#pragma once
// What the program knows of the MCP2515's bit timing, in one place: the
// limits of each length, the rules a segment split must obey, and where each
// field sits in CNF1, CNF2 and CNF3. The search, the explanations, the
// exports and quillon-calc take every limit, rule and bit position from here.
// Standard library only.

#include <array>
#include <cstdint>

namespace calc::mcp2515 {

// An inclusive range of a length in time quanta (TQ) or of the prescaler.
struct Range {
    int min;
    int max;
    constexpr bool Contains(int value) const { return value >= min && value <= max; }
    constexpr int Count() const { return max - min + 1; }
};

// The lengths the registers can hold. One TQ is 2 x Brp oscillator periods;
// a bit is SyncSeg + PropSeg + PhaseSeg1 + PhaseSeg2 TQ.
// Example: Brp.Contains(64) == true, PhaseSeg2.min == 2.
inline constexpr Range Brp{1, 64};       // prescaler, CNF1 BRP field + 1
inline constexpr Range PropSeg{1, 8};    // TQ, CNF2 PRSEG field + 1
inline constexpr Range PhaseSeg1{1, 8};  // TQ, CNF2 PHSEG1 field + 1
inline constexpr Range PhaseSeg2{2, 8};  // TQ, CNF3 PHSEG2 field + 1 (1 TQ is refused)
inline constexpr Range Sjw{1, 4};        // TQ, CNF1 SJW field + 1
inline constexpr Range Nbt{8, 25};       // TQ, the whole bit
inline constexpr int SyncSeg = 1;        // TQ, fixed
// The shortest phase segment 2 the chip uses with BTLMODE 0: the information
// processing time.
inline constexpr int InformationProcessingTq = 2;
// Oscillator periods per TQ for each prescaler step.
inline constexpr int ClocksPerTqPerBrp = 2;
// A time quantum in ns for each prescaler step, per Hz of the oscillator:
// TQ = NsPerTqPerBrpHz x Brp / OscillatorHz.
// Example: NsPerTqPerBrpHz * 4 / 16e6 == 500.0 (ns).
inline constexpr double NsPerTqPerBrpHz = 1e9 * ClocksPerTqPerBrp;

// The bit rate of a bit of nbt TQ at prescaler brp, bit/s: oscillatorHz /
// (nbt x (brp x 2)), the integer product formed first, so that the search,
// the explanations and decoded bytes all get the same double.
// Example: BitRate(16e6, 16, 4) == 125000.0.
constexpr double BitRate(double oscillatorHz, int nbt, int brp) {
    return oscillatorHz / static_cast<double>(nbt * (brp * ClocksPerTqPerBrp));
}

// The longest bit the loop ranges allow is the longest the chip takes.
static_assert(SyncSeg + PropSeg.max + PhaseSeg1.max + PhaseSeg2.max == Nbt.max);
// PropSeg + PhaseSeg1 of at least 1 TQ holds for every split the ranges allow.
static_assert(PropSeg.min + PhaseSeg1.min >= 1);

// The number of search steps: every prescaler and split the registers hold.
// Example: Combinations == 28672.
inline constexpr int Combinations = Brp.Count() * PropSeg.Count() * PhaseSeg1.Count() * PhaseSeg2.Count();

// A bit's segment lengths in TQ.
struct Split {
    int propSeg;
    int phaseSeg1;
    int phaseSeg2;
    // Example: Split{1, 7, 7}.Nbt() == 16.
    constexpr int Nbt() const { return SyncSeg + propSeg + phaseSeg1 + phaseSeg2; }
    // TQ before the sample point: sync, propagation and phase segment 1.
    constexpr int BeforeSample() const { return SyncSeg + propSeg + phaseSeg1; }
};

// The rules a split obeys for the search to list it, in the order it tests
// them. Each is a named predicate with its reason.

// A resynchronisation may shorten phase segment 2 by up to SJW; it must still
// leave some of it. Example: Phase2LongerThanSjw({1, 7, 2}, 1) == true, with SJW 2 false.
constexpr bool Phase2LongerThanSjw(const Split& s, int sjw) { return s.phaseSeg2 > sjw; }

// The chip needs PropSeg + PhaseSeg1 >= PhaseSeg2: the sample point cannot lie
// before the middle of the bit's segments. Example: Phase2WithinFirstPart({1, 1, 3}) == false.
constexpr bool Phase2WithinFirstPart(const Split& s) { return s.propSeg + s.phaseSeg1 >= s.phaseSeg2; }

// The chip needs a bit of at least 8 TQ (and the registers hold at most 25).
// Example: BitTimeInRange({1, 2, 2}) == false (6 TQ).
constexpr bool BitTimeInRange(const Split& s) { return Nbt.Contains(s.Nbt()); }

// All three, as the search applies them.
// Example: ObeysSegmentRules({1, 7, 7}, 1) == true.
constexpr bool ObeysSegmentRules(const Split& s, int sjw) {
    return Phase2LongerThanSjw(s, sjw) && Phase2WithinFirstPart(s) && BitTimeInRange(s);
}

// How many splits of each bit length obey the segment rules for an SJW,
// indexed by Nbt (0 ... Nbt.max).
// Example: SplitsPerNbt(1)[17] == 40, SplitsPerNbt(1)[7] == 0.
constexpr std::array<int, Nbt.max + 1> SplitsPerNbt(int sjw) {
    std::array<int, Nbt.max + 1> splits{};
    for (int propSeg = PropSeg.min; propSeg <= PropSeg.max; ++propSeg) {
        for (int phaseSeg1 = PhaseSeg1.min; phaseSeg1 <= PhaseSeg1.max; ++phaseSeg1) {
            for (int phaseSeg2 = PhaseSeg2.min; phaseSeg2 <= PhaseSeg2.max; ++phaseSeg2) {
                const Split split{propSeg, phaseSeg1, phaseSeg2};
                if (ObeysSegmentRules(split, sjw)) ++splits[static_cast<std::size_t>(split.Nbt())];
            }
        }
    }
    return splits;
}
static_assert(SplitsPerNbt(1)[17] == 40);

// The CAN protocol lets a resynchronisation lengthen phase segment 1 by at
// most its own length: SJW <= PhaseSeg1 (and Linux refuses more). Not a search
// rule; the rows that break it are marked.
// Example: SjwWithinPhase1({7, 1, 7}, 2) == false.
constexpr bool SjwWithinPhase1(const Split& s, int sjw) { return sjw <= s.phaseSeg1; }

// A field of a configuration register: register 1 ... 3 (CNF1 ... CNF3), the
// position of its lowest bit and its width in bits.
struct Field {
    int reg;
    int shift;
    int width;
    constexpr int Mask() const { return ((1 << width) - 1) << shift; }
    constexpr int Max() const { return (1 << width) - 1; }
    // The field's value in a register byte. Example: Cnf2Sam.Get(0xF0) == 1.
    constexpr int Get(int byte) const { return (byte >> shift) & Max(); }
    // value (0 ... Max()) placed in the field. Example: Cnf1Sjw.Put(3) == 0xC0.
    constexpr int Put(int value) const { return value << shift; }
};

inline constexpr Field Cnf1Sjw{1, 6, 2};      // SJW - 1
inline constexpr Field Cnf1Brp{1, 0, 6};      // Brp - 1
inline constexpr Field Cnf2BtlMode{2, 7, 1};  // 1: phase segment 2 from PHSEG2
inline constexpr Field Cnf2Sam{2, 6, 1};      // 1: three samples per bit
inline constexpr Field Cnf2Phseg1{2, 3, 3};   // PhaseSeg1 - 1
inline constexpr Field Cnf2Prseg{2, 0, 3};    // PropSeg - 1
inline constexpr Field Cnf3Sof{3, 7, 1};      // 1: CLKOUT pin gives the start-of-frame signal
inline constexpr Field Cnf3Wakfil{3, 6, 1};   // 1: wake-up filter on
inline constexpr Field Cnf3Phseg2{3, 0, 3};   // PhaseSeg2 - 1
// CNF3 bits 5 ... 3 are not implemented and read as 0.
inline constexpr int Cnf3Unimplemented = 0x38;

// The values of every field, as written in the registers (lengths minus 1).
struct RegisterFields {
    int sjw = 0;                // 0 ... 3
    int brp = 0;                // 0 ... 63
    int btlMode = 0;            // 0 or 1
    int sam = 0;                // 0 or 1
    int phseg1 = 0;             // 0 ... 7
    int prseg = 0;              // 0 ... 7
    int sof = 0;                // 0 or 1
    int wakfil = 0;             // 0 or 1
    int phseg2 = 0;             // 0 ... 7
    int cnf3Unimplemented = 0;  // bits 5 ... 3 of CNF3 as they stand, 0 ... 7
};

// The three register bytes.
struct Registers {
    int cnf1;
    int cnf2;
    int cnf3;
};

// The chip's SPI addresses of CNF1, CNF2 and CNF3: what a driver passes to
// its register write, and what a text holding only these three holds instead
// of settings.
// Example: RegisterAddresses.cnf1 == 0x2A.
inline constexpr int Cnf1Address = 0x2A;
inline constexpr int Cnf2Address = 0x29;
inline constexpr int Cnf3Address = 0x28;
inline constexpr Registers RegisterAddresses{Cnf1Address, Cnf2Address, Cnf3Address};

// The bytes for a set of field values, each 0 ... its field's Max().
// Example: Encode({.sjw = 0, .brp = 3, .btlMode = 1, .phseg1 = 6, .phseg2 = 6})
// == {0x03, 0xB0, 0x06}.
constexpr Registers Encode(const RegisterFields& f) {
    return {
        Cnf1Sjw.Put(f.sjw) | Cnf1Brp.Put(f.brp),
        Cnf2BtlMode.Put(f.btlMode) | Cnf2Sam.Put(f.sam) | Cnf2Phseg1.Put(f.phseg1) | Cnf2Prseg.Put(f.prseg),
        Cnf3Sof.Put(f.sof) | Cnf3Wakfil.Put(f.wakfil) | (f.cnf3Unimplemented << 3) | Cnf3Phseg2.Put(f.phseg2),
    };
}

// The field values of three register bytes (each 0x00 ... 0xFF).
// Example: Decode({0x03, 0xB0, 0x06}).phseg1 == 6.
constexpr RegisterFields Decode(const Registers& r) {
    return {
        .sjw = Cnf1Sjw.Get(r.cnf1),
        .brp = Cnf1Brp.Get(r.cnf1),
        .btlMode = Cnf2BtlMode.Get(r.cnf2),
        .sam = Cnf2Sam.Get(r.cnf2),
        .phseg1 = Cnf2Phseg1.Get(r.cnf2),
        .prseg = Cnf2Prseg.Get(r.cnf2),
        .sof = Cnf3Sof.Get(r.cnf3),
        .wakfil = Cnf3Wakfil.Get(r.cnf3),
        .phseg2 = Cnf3Phseg2.Get(r.cnf3),
        .cnf3Unimplemented = (r.cnf3 & Cnf3Unimplemented) >> 3,
    };
}

// The bytes the program writes for a setting: BTLMODE 1 (phase segment 2 as
// programmed), SOF and WAKFIL 0. Lengths in TQ within their ranges.
// Example: EncodeSetting(4, {1, 7, 7}, 1, false) == {0x03, 0xB0, 0x06}.
constexpr Registers EncodeSetting(int brp, const Split& s, int sjw, bool threeSamples) {
    return Encode({
        .sjw = sjw - 1,
        .brp = brp - 1,
        .btlMode = 1,
        .sam = threeSamples ? 1 : 0,
        .phseg1 = s.phaseSeg1 - 1,
        .prseg = s.propSeg - 1,
        .sof = 0,
        .wakfil = 0,
        .phseg2 = s.phaseSeg2 - 1,
    });
}

static_assert(EncodeSetting(4, {1, 7, 7}, 1, false).cnf1 == 0x03);
static_assert(EncodeSetting(4, {1, 7, 7}, 1, true).cnf2 == 0xF0);
static_assert(Decode(Encode(Decode({0xFF, 0xFF, 0xFF}))).cnf3Unimplemented == 7);

}  // namespace calc::mcp2515
