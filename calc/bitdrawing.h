#pragma once
// A setting drawn as a data sheet draws a bit: the bands of the sync,
// propagation and phase segments in time quanta, the sample point (three with
// SAM), how far SJW lets a resynchronisation move it, and the bus's round trip
// against the propagation segment. DescribeBitDrawing says what is drawn,
// LayOutBitDrawing places it, and BitDrawingSvg writes it, so the window, its
// SVG export and the page show one picture. Standard library only; UTF-8.

#include "bus.h"
#include "decode.h"
#include "language.h"
#include "timing.h"

#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class Segment { Sync, Prop, Phase1, Phase2 };

// One band of the bit.
struct DrawnBand {
    Segment Kind;
    int StartTq;         // TQ from the bit's start, 0 ... Nbt - 1
    int LengthTq;        // TQ, 1 ... 8
    double LengthNs;     // LengthTq x TQ
    std::string Short;   // on the bar: "Prop" / "传播"
    std::string Legend;  // beside it: "Propagation segment 5 TQ = 2500 ns"
    // The rules this band breaks, one sentence each; empty when it obeys them.
    std::vector<std::string> Faults;
};

// What the drawing of one setting shows.
struct BitDrawing {
    int Nbt;                       // TQ, the whole bit
    double TimeQuantumNs;          // ns
    std::string Title;             // "Bit time 8 µs = 16 TQ, TQ = 500 ns"
    std::vector<DrawnBand> Bands;  // Sync, Prop, Phase1, Phase2, in that order
    // Where the bit is sampled, TQ from its start: the sample point alone, or
    // with SAM the chip's three samples, half a TQ apart and the last at the
    // sample point (the end of phase segment 1).
    std::vector<double> SamplesTq;
    int SamplePointTq;         // Sync + PropSeg + PhaseSeg1
    std::string SampleLabel;   // "Sample point 87.5 % (after 14 TQ)"
    std::string SampleShort;   // "Sample point 87.5 %"
    std::string SamplesLabel;  // with SAM: where the three samples are; else ""
    // A resynchronisation lengthens phase segment 1 or shortens phase segment
    // 2 by up to SJW: the sample point may move SJW TQ either way.
    int Sjw;               // TQ
    std::string SjwLabel;  // "SJW 1 TQ: ... ±500 ns"
    std::string SjwShort;  // "SJW ±1 TQ"
    bool SjwFault;         // SJW > PhaseSeg1
    // The round trip the bus asks for, 2 x (5 ns/m x length + loop delay),
    // drawn from the start of the propagation segment.
    double RoundTripNs;
    double RoundTripTq;          // RoundTripNs / TimeQuantumNs
    bool RoundTripCovered;       // the propagation segment lasts at least as long
    std::string RoundTripLabel;  // with the formula, and "not covered" when not
    std::string RoundTripShort;  // without the formula
    bool BitTooShort;            // Nbt < 8: the whole bit is outlined
    // Faults no band stands for (a bit under 8 TQ, unimplemented CNF3 bits).
    std::vector<std::string> OtherFaults;

    // Everything the drawing shows, one line each, for a screen reader:
    // the title, the bands with their faults, the sample point(s), SJW, the
    // round trip and the other faults.
    std::vector<std::string> Lines() const;
};

// The drawing of a result found for a request, on a bus: the rows the search
// lists obey the chip's segment rules, so only SJW > PhaseSeg1 and an
// uncovered round trip can be drawn as faults.
// Example: 125 kbps at 16 MHz, Brp 4, 16:5:8:2, SJW 1, the default bus: TQ
// 500 ns, bands 0+1, 1+5, 6+8, 14+2 TQ, sample point after 14 TQ, round trip
// 300 ns = 0.6 TQ, covered.
BitDrawing DescribeBitDrawing(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                              Language language);

// The drawing of decoded register bytes: each broken rule stands beside the
// band it concerns (phase segment 2 for PHSEG2 of 1 TQ, PS2 <= SJW and
// PropSeg + PS1 < PS2; phase segment 1 for SJW > PS1); a bit under 8 TQ and
// unimplemented CNF3 bits are OtherFaults.
// Example: 0xC3 0x80 0x07 at 16 MHz (SJW 4, 11:1:1:8): phase segment 2 has
// the fault PropSeg + PS1 < PS2, phase segment 1 SJW > PS1.
BitDrawing DescribeBitDrawing(const DecodedSetting& setting, const BusRequest& bus, Language language);

// The colours of the drawing. The fills are the Okabe-Ito set, which stays
// distinct for the common colour-vision deficiencies; every band also carries
// its name and count, so nothing rests on colour alone. Text, Muted and
// Background are the front end's own (the window's palette).
enum class Ink { Text, Muted, Background, OnBand, Fault, Sync, Prop, Phase1, Phase2, Sample, Sjw, RoundTrip };

// The colour an ink has in the SVG, as "#RRGGBB".
// Example: InkColour(Ink::Prop) == "#E69F00".
std::string_view InkColour(Ink ink);

enum class Anchor { Start, Middle, End };

// Shapes in drawing units: one unit is one device-independent pixel at
// LayOutBitDrawing's width; y grows downwards.
struct DrawRect {
    double X, Y, W, H;
    Ink Fill;
    bool Hatched = false;  // diagonal lines over the fill, in Ink::Fault
    Ink Stroke = Ink::Muted;
    double StrokeWidth = 1;  // 0: none
    bool Dashed = false;
    bool Filled = true;  // false: the outline alone
    std::string Role;    // what it stands for, as an SVG class: "band prop", "roundtrip" ...
};
struct DrawLine {
    double X1, Y1, X2, Y2;
    Ink Stroke;
    double Width = 1;
    bool Dashed = false;
};
struct DrawCircle {
    double X, Y, R;
    Ink Fill;
};
struct DrawText {
    double X, Y;  // the baseline's start, middle or end, as Anchor says
    std::string Text;
    double Size;  // font size, units
    Anchor Align = Anchor::Start;
    Ink Colour = Ink::Text;
    bool Bold = false;
};

// A drawing placed in a box: painted in this order, rectangles, lines,
// circles, texts.
struct BitPicture {
    double Width;
    double Height;
    std::vector<DrawRect> Rects;
    std::vector<DrawLine> Lines;
    std::vector<DrawCircle> Circles;
    std::vector<DrawText> Texts;
    std::string Title;                   // BitDrawing::Title
    std::vector<std::string> Described;  // BitDrawing::Lines()
};

// The width a text needs at a font size, estimated on the generous side
// (CJK characters 1 em, Latin capitals 0.72 em, digits 0.64 em, others
// 0.62 em; bold 1.1 times as wide) so that a front end's own sans-serif font
// (DejaVu Sans is among the widest) fits it.
// Example: EstimatedTextWidth("PS1", 10) == 20.8.
double EstimatedTextWidth(const std::string& text, double size, bool bold = false);

// Places a drawing in a box width units wide (at least 160): the bar across
// it with each band's short name and count where they fit (the count alone
// where not), TQ ticks, the sample point above and its mark through the bar,
// the SJW window and the round trip beneath, then, unless compact, a legend
// line per band (its faults beside it) and the other faults, wrapped to the
// width. Compact leaves out the title, the legend and the faults, for a strip
// about 80 units high beside texts that already say them.
// Example: 16:5:8:2 at width 400: the bar is 384 units long, 24 per TQ.
BitPicture LayOutBitDrawing(const BitDrawing& drawing, double width, bool compact);

// The widths the front ends lay a drawing out at, units: the page's (it
// scales the SVG down to a phone's width), and the window's popup and export.
inline constexpr double PageDrawingWidth = 400;
inline constexpr double WindowDrawingWidth = 560;

// The SVG file of a drawing, as the window exports it and quillon-calc
// --format svg prints it: the full layout at WindowDrawingWidth.
// Example: BitDrawingDocument(d) == BitDrawingSvg(LayOutBitDrawing(d, 560,
// false), "quillon-bit").
std::string BitDrawingDocument(const BitDrawing& drawing);

// The name a drawing's SVG file is saved under, from the setting's bytes.
// Example: for CNF1 0x03, CNF2 0xBC, CNF3 0x01, "quillon-bit-03-BC-01.svg".
std::string BitDrawingFileName(const TimingResult& result);

// The picture as a standalone SVG document (UTF-8, with a <title> and a
// <desc>, a background, one <rect> per band and text labels). idPrefix names
// the hatch pattern, so several drawings can stand in one page.
// Example: BitDrawingSvg(LayOutBitDrawing(d, 400, false), "bit") starts
// "<svg xmlns=\"http://www.w3.org/2000/svg\"".
std::string BitDrawingSvg(const BitPicture& picture, const std::string& idPrefix);

}  // namespace calc
