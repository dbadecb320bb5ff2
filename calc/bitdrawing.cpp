#include "bitdrawing.h"

#include "explain.h"
#include "messages.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

std::string Ns(double ns) { return FormatTrimmed(ns, 2); }
std::string Tq(double tq) { return FormatTrimmed(tq, 1); }

constexpr Msg kShortNames[] = {Msg::DrawSyncShort, Msg::DrawPropShort, Msg::DrawPhase1Short, Msg::DrawPhase2Short};
constexpr Msg kLegendNames[] = {Msg::DrawSyncName, Msg::DrawPropName, Msg::DrawPhase1Name, Msg::DrawPhase2Name};

// The parts every drawing shares, from a request, a result and a bus; faults
// are added by the callers.
BitDrawing Describe(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                    Language language) {
    const SettingDetails details = DescribeSetting(request, result);
    const double tq = details.TimeQuantumNs;
    BitDrawing d{};
    d.Nbt = result.Nbt;
    d.TimeQuantumNs = tq;
    d.Title = Say(Msg::DrawTitle, language, {FormatInt(result.Nbt), FormatTrimmed(details.BitTimeUs, 3), Ns(tq)});

    const int lengths[] = {mcp2515::SyncSeg, result.PropSeg, result.PhaseSeg1, result.PhaseSeg2};
    int start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double ns = lengths[i] * tq;
        d.Bands.push_back(DrawnBand{
            .Kind = static_cast<Segment>(i),
            .StartTq = start,
            .LengthTq = lengths[i],
            .LengthNs = ns,
            .Short = std::string(Pattern(kShortNames[i], language)),
            .Legend = Say(Msg::DrawBand, language, {Pattern(kLegendNames[i], language), FormatInt(lengths[i]), Ns(ns)}),
            .Faults = {},
        });
        start += lengths[i];
    }

    d.SamplePointTq = mcp2515::SyncSeg + result.PropSeg + result.PhaseSeg1;
    const double sp = d.SamplePointTq;
    // Three samples: two more at half-TQ steps before the end of phase
    // segment 1, the bit's value taken by majority.
    d.SamplesTq = request.ThreeSamples ? std::vector<double>{sp - 1.0, sp - 0.5, sp} : std::vector<double>{sp};
    d.SampleLabel =
        Say(Msg::DrawSamplePoint, language, {FormatTrimmed(result.SamplePoint * 100.0, 2), FormatInt(d.SamplePointTq)});
    d.SampleShort = Say(Msg::DrawSamplePointShort, language, {FormatTrimmed(result.SamplePoint * 100.0, 2)});
    if (request.ThreeSamples) {
        d.SamplesLabel = Say(Msg::DrawThreeSamples, language, {Tq(sp - 1.0), Tq(sp - 0.5), Tq(sp)});
    }

    d.Sjw = request.Sjw;
    d.SjwLabel = Say(Msg::DrawSjw, language, {FormatInt(request.Sjw), Ns(request.Sjw * tq)});
    d.SjwShort = Say(Msg::DrawSjwShort, language, {FormatInt(request.Sjw)});

    const BusFigures figures = DescribeBus(request, bus, result);
    d.SjwFault = !figures.SjwWithinPhase1;
    d.RoundTripNs = RoundTripNs(bus);
    d.RoundTripTq = d.RoundTripNs / tq;
    d.RoundTripCovered = figures.CoversBus;
    const std::string roundTrip = Ns(d.RoundTripNs);
    const std::string prop = Ns(figures.PropagationNs);
    d.RoundTripLabel =
        Say(d.RoundTripCovered ? Msg::DrawRoundTrip : Msg::DrawRoundTripShort, language,
            {roundTrip, prop, FormatTrimmed(bus.LengthM, 6), FormatTrimmed(bus.LoopDelayNs, 6), LineDelayText()});
    d.RoundTripShort = Say(d.RoundTripCovered ? Msg::DrawRoundTripCompact : Msg::DrawRoundTripCompactShort, language,
                           {roundTrip, prop});
    d.BitTooShort = !mcp2515::Nbt.Contains(result.Nbt);
    return d;
}

DrawnBand& BandOf(BitDrawing& d, Segment kind) { return d.Bands[static_cast<std::size_t>(kind)]; }

// Code points of a UTF-8 text with their byte ranges; a byte that is not
// UTF-8 counts as one U+FFFD.
struct CodePoint {
    char32_t Value;
    std::size_t Begin;
    std::size_t End;
};

std::vector<CodePoint> CodePoints(const std::string& text) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Char c = text::DecodeUtf8(text, i);
        out.push_back({c.Value, i, i + c.Length});
        i += c.Length;
    }
    return out;
}

DrawRect Box(double x, double y, double w, double h, Ink fill) {
    DrawRect r{};
    r.X = x;
    r.Y = y;
    r.W = w;
    r.H = h;
    r.Fill = fill;
    r.Stroke = Ink::Muted;
    r.StrokeWidth = 1;
    r.Filled = true;
    return r;
}

// The width of a code point, in em.
double Ems(char32_t c) {
    if (text::IsWide(c)) return 1.0;
    if (c >= 'A' && c <= 'Z') return 0.72;
    if (c >= '0' && c <= '9') return 0.64;
    return 0.62;
}

double EmsToUnits(double ems, double size, bool bold) { return ems * size * (bold ? 1.1 : 1.0); }

// Breaks a text into lines no wider than width: at blanks, and between wide
// (CJK) characters, which need none. The line's width is kept as it grows.
std::vector<std::string> Wrap(const std::string& text, double size, double width, bool bold) {
    std::vector<std::string> lines;
    std::string line;
    double ems = 0;                             // of line
    std::size_t lastBreak = std::string::npos;  // in line: where a break may go
    double emsAtBreak = 0;                      // of line before lastBreak
    bool breakIsBlank = false;
    // A hair of slack on the safe side: the sum kept here may differ in the
    // last bit from EstimatedTextWidth's of the finished line.
    const double limit = width - 1e-9;
    for (const CodePoint& cp : CodePoints(text)) {
        if ((text::IsWide(cp.Value) && !line.empty()) || cp.Value == ' ') {
            lastBreak = line.size();
            emsAtBreak = ems;
            breakIsBlank = cp.Value == ' ';
        }
        const bool over = EmsToUnits(ems + Ems(cp.Value), size, bold) > limit;
        if (over && (lastBreak == std::string::npos || lastBreak == 0) && !line.empty()) {
            // A word wider than the line (a number of hundreds of digits)
            // is cut where it reaches the edge.
            lines.push_back(line);
            line.clear();
            ems = 0;
            lastBreak = std::string::npos;
        }
        line.append(text, cp.Begin, cp.End - cp.Begin);
        ems += Ems(cp.Value);
        if (over && lastBreak != std::string::npos && lastBreak > 0) {
            lines.push_back(line.substr(0, lastBreak));
            line.erase(0, lastBreak + (breakIsBlank ? 1 : 0));
            ems -= emsAtBreak + (breakIsBlank ? Ems(' ') : 0.0);
            lastBreak = std::string::npos;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

constexpr double kMargin = 8;
constexpr double kFont = 12;
constexpr double kSmallFont = 11;
constexpr double kCompactFont = 10;

class Layout {
public:
    Layout(BitPicture& picture, const BitDrawing& d, double width)
        : p_(picture), d_(d), left_(kMargin), unit_((width - 2 * kMargin) / d.Nbt) {}

    double X(double tq) const { return left_ + tq * unit_; }
    double Unit() const { return unit_; }

    // A label centred over x, kept inside the box.
    void LabelAt(double x, double baseline, const std::string& text, double size, Ink ink) {
        const double w = EstimatedTextWidth(text, size);
        Anchor align = Anchor::Middle;
        double at = x;
        if (x - w / 2 < kMargin) {
            align = Anchor::Start;
            at = kMargin;
        } else if (x + w / 2 > p_.Width - kMargin) {
            align = Anchor::End;
            at = p_.Width - kMargin;
        }
        p_.Texts.push_back({at, baseline, text, size, align, ink, false});
    }

    // Wrapped text from x; returns the y below it.
    double Paragraph(double x, double y, const std::string& text, double size, Ink ink, bool bold = false) {
        for (const std::string& line : Wrap(text, size, p_.Width - kMargin - x, bold)) {
            p_.Texts.push_back({x, y + size, line, size, Anchor::Start, ink, bold});
            y += size + 4;
        }
        return y;
    }

    double SampleMarks(double y) {
        for (double at : d_.SamplesTq) p_.Circles.push_back({X(at), y + 3, 3, Ink::Sample});
        return y + 8;
    }

    double Bar(double top, double height) {
        static constexpr Ink kFills[] = {Ink::Sync, Ink::Prop, Ink::Phase1, Ink::Phase2};
        static constexpr const char* kRoles[] = {"band sync", "band prop", "band phase1", "band phase2"};
        std::vector<DrawRect> labels;
        for (const DrawnBand& band : d_.Bands) {
            const auto i = static_cast<std::size_t>(band.Kind);
            const bool fault = !band.Faults.empty();
            DrawRect rect = Box(X(band.StartTq), top, band.LengthTq * unit_, height, kFills[i]);
            rect.Hatched = fault;
            rect.Stroke = fault ? Ink::Fault : Ink::Muted;
            rect.StrokeWidth = fault ? 2 : 1;
            rect.Role = kRoles[i];
            p_.Rects.push_back(rect);

            const std::string count = FormatInt(band.LengthTq);
            const std::string named = band.Short + " " + count;
            const double room = rect.W - 4;
            const double baseline = top + height / 2 + 4;
            const double middle = rect.X + rect.W / 2;
            const bool withName = EstimatedTextWidth(named, kSmallFont, true) <= room;
            const std::string& label = withName ? named : count;
            const double size = withName || EstimatedTextWidth(count, kSmallFont, true) <= room ? kSmallFont : 8;
            if (fault) {
                // The hatching would run through the label.
                const double w = std::min(EstimatedTextWidth(label, size, true) + 4, rect.W - 2);
                DrawRect under = Box(middle - w / 2, baseline - size, w, size + 3, Ink::Background);
                under.StrokeWidth = 0;
                under.Role = "label";
                labels.push_back(under);
            }
            p_.Texts.push_back({middle, baseline, label, size, Anchor::Middle, Ink::OnBand, true});
        }
        p_.Rects.insert(p_.Rects.end(), labels.begin(), labels.end());
        if (d_.BitTooShort) {
            DrawRect outline = Box(X(0) - 2, top - 2, d_.Nbt * unit_ + 4, height + 4, Ink::Background);
            outline.Filled = false;
            outline.Stroke = Ink::Fault;
            outline.StrokeWidth = 2;
            outline.Dashed = true;
            outline.Role = "fault";
            p_.Rects.push_back(outline);
        }
        const double bottom = top + height;
        for (int i = 0; i <= d_.Nbt; ++i) {
            p_.Lines.push_back({X(i), bottom, X(i), bottom + 4, Ink::Muted, 1, false});
        }
        const double sp = X(d_.SamplePointTq);
        p_.Lines.push_back({sp, top - 4, sp, bottom + 6, Ink::Sample, 2, false});
        return bottom + 6;
    }

    // The SJW window, a bracket either side of the sample point.
    double SjwWindow(double y) {
        const double from = X(std::max(0, d_.SamplePointTq - d_.Sjw));
        const double to = X(std::min(d_.Nbt, d_.SamplePointTq + d_.Sjw));
        const Ink ink = d_.SjwFault ? Ink::Fault : Ink::Sjw;
        p_.Lines.push_back({from, y + 4, to, y + 4, ink, 2, d_.SjwFault});
        p_.Lines.push_back({from, y, from, y + 8, ink, 2, false});
        p_.Lines.push_back({to, y, to, y + 8, ink, 2, false});
        return y + 10;
    }

    // The round trip from the start of the propagation segment: the part the
    // segment covers filled, the rest hatched and outlined, cut at the bit's end.
    double RoundTrip(double y, double height) {
        const double propTq = d_.Bands[1].LengthTq;
        const double start = mcp2515::SyncSeg;
        const double end = std::min<double>(d_.Nbt, start + d_.RoundTripTq);
        const double covered = std::min(end, start + propTq);
        DrawRect inside = Box(X(start), y, (covered - start) * unit_, height, Ink::RoundTrip);
        inside.StrokeWidth = 0;
        inside.Role = "roundtrip";
        p_.Rects.push_back(inside);
        if (!d_.RoundTripCovered && end > covered) {
            DrawRect beyond = Box(X(covered), y, (end - covered) * unit_, height, Ink::RoundTrip);
            beyond.Hatched = true;
            beyond.Stroke = Ink::Fault;
            beyond.StrokeWidth = 2;
            beyond.Role = "roundtrip fault";
            p_.Rects.push_back(beyond);
        }
        return y + height;
    }

private:
    BitPicture& p_;
    const BitDrawing& d_;
    double left_;
    double unit_;
};

}  // namespace

std::vector<std::string> BitDrawing::Lines() const {
    std::vector<std::string> lines{Title};
    for (const DrawnBand& band : Bands) {
        lines.push_back(band.Legend);
        lines.insert(lines.end(), band.Faults.begin(), band.Faults.end());
    }
    lines.push_back(SampleLabel);
    if (!SamplesLabel.empty()) lines.push_back(SamplesLabel);
    lines.push_back(SjwLabel);
    lines.push_back(RoundTripLabel);
    lines.insert(lines.end(), OtherFaults.begin(), OtherFaults.end());
    return lines;
}

BitDrawing DescribeBitDrawing(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                              Language language) {
    BitDrawing d = Describe(request, bus, result, language);
    if (d.SjwFault) {
        BandOf(d, Segment::Phase1)
            .Faults.push_back(
                Say(Msg::FaultSjwAbovePhase1, language, {FormatInt(request.Sjw), FormatInt(result.PhaseSeg1)}));
    }
    return d;
}

BitDrawing DescribeBitDrawing(const DecodedSetting& setting, const BusRequest& bus, Language language) {
    BitDrawing d = Describe(setting.Request, bus, setting.Result, language);
    for (BrokenRule rule : setting.Broken) {
        std::string text = BrokenRuleText(setting, rule, language);
        switch (rule) {
            case BrokenRule::Phase2TooShort:
            case BrokenRule::Phase2NotLongerThanSjw:
            case BrokenRule::Phase2BeyondFirstPart:
                BandOf(d, Segment::Phase2).Faults.push_back(std::move(text));
                break;
            case BrokenRule::SjwAbovePhase1:
                BandOf(d, Segment::Phase1).Faults.push_back(std::move(text));
                break;
            case BrokenRule::BitTimeTooShort:
            case BrokenRule::UnimplementedBitsSet:
                d.OtherFaults.push_back(std::move(text));
                break;
        }
    }
    return d;
}

std::string_view InkColour(Ink ink) {
    switch (ink) {
        case Ink::Text:
            return "#000000";
        case Ink::Muted:
            return "#6E6E6E";
        case Ink::Background:
            return "#FFFFFF";
        case Ink::OnBand:
            return "#000000";
        case Ink::Fault:
            return "#9A2617";
        case Ink::Sync:
            return "#BBBBBB";
        case Ink::Prop:
            return "#E69F00";
        case Ink::Phase1:
            return "#56B4E9";
        case Ink::Phase2:
            return "#009E73";
        case Ink::Sample:
            return "#000000";
        case Ink::Sjw:
            return "#0072B2";
        case Ink::RoundTrip:
            return "#CC79A7";
    }
    return "#000000";
}

double EstimatedTextWidth(const std::string& text, double size, bool bold) {
    double ems = 0;
    for (const CodePoint& cp : CodePoints(text)) ems += Ems(cp.Value);
    return EmsToUnits(ems, size, bold);
}

BitPicture LayOutBitDrawing(const BitDrawing& d, double width, bool compact) {
    BitPicture p{};
    p.Width = std::max(160.0, width);
    p.Title = d.Title;
    p.Described = d.Lines();
    Layout layout(p, d, p.Width);

    double y = compact ? 0 : layout.Paragraph(kMargin, 4, d.Title, kFont, Ink::Text, true) + 2;
    if (!compact) {
        const bool fits = EstimatedTextWidth(d.SampleLabel, kFont) <= p.Width - 2 * kMargin;
        layout.LabelAt(layout.X(d.SamplePointTq), y + kFont, fits ? d.SampleLabel : d.SampleShort, kFont, Ink::Text);
        y += kFont + 4;
    }
    y = layout.SampleMarks(y);
    y = layout.Bar(y + 4, compact ? 22 : 34);
    y = layout.SjwWindow(y);
    y = layout.RoundTrip(y + 2, compact ? 6 : 8) + 2;

    if (compact) {
        const std::string all = d.SampleShort + " · " + d.SjwShort + " · " + d.RoundTripShort;
        y = layout.Paragraph(kMargin, y, all, kCompactFont, d.RoundTripCovered && !d.SjwFault ? Ink::Text : Ink::Fault);
        p.Height = y;
        return p;
    }

    // The SJW and round trip lines, each after a key like its shape above.
    const double indent = kMargin + 18;
    const Ink sjwInk = d.SjwFault ? Ink::Fault : Ink::Sjw;
    p.Lines.push_back({kMargin, y + 8, kMargin + 12, y + 8, sjwInk, 2, d.SjwFault});
    p.Lines.push_back({kMargin, y + 4, kMargin, y + 12, sjwInk, 2, false});
    p.Lines.push_back({kMargin + 12, y + 4, kMargin + 12, y + 12, sjwInk, 2, false});
    y = layout.Paragraph(indent, y, d.SjwLabel, kSmallFont, d.SjwFault ? Ink::Fault : Ink::Text);
    DrawRect trip = Box(kMargin, y + 5, 12, 6, Ink::RoundTrip);
    trip.Hatched = !d.RoundTripCovered;
    trip.Stroke = Ink::Fault;
    trip.StrokeWidth = d.RoundTripCovered ? 0 : 2;
    trip.Role = "swatch";
    p.Rects.push_back(trip);
    y = layout.Paragraph(indent, y, d.RoundTripLabel, kSmallFont, d.RoundTripCovered ? Ink::Text : Ink::Fault);
    y += 6;

    static constexpr Ink kFills[] = {Ink::Sync, Ink::Prop, Ink::Phase1, Ink::Phase2};
    for (const DrawnBand& band : d.Bands) {
        const bool fault = !band.Faults.empty();
        DrawRect swatch = Box(kMargin, y + 2, 12, 12, kFills[static_cast<std::size_t>(band.Kind)]);
        swatch.Hatched = fault;
        swatch.Stroke = fault ? Ink::Fault : Ink::Muted;
        swatch.StrokeWidth = fault ? 2 : 1;
        swatch.Role = "swatch";
        p.Rects.push_back(swatch);
        y = layout.Paragraph(indent, y, band.Legend, kSmallFont, Ink::Text);
        for (const std::string& fault : band.Faults) {
            y = layout.Paragraph(indent, y, fault, kSmallFont, Ink::Fault);
        }
    }
    if (!d.SamplesLabel.empty()) {
        p.Circles.push_back({kMargin + 6, y + 8, 3, Ink::Sample});
        y = layout.Paragraph(indent, y, d.SamplesLabel, kSmallFont, Ink::Text);
    }
    for (const std::string& fault : d.OtherFaults) {
        y = layout.Paragraph(kMargin, y, fault, kSmallFont, Ink::Fault);
    }
    p.Height = y + kMargin;
    return p;
}

namespace {

// The SVG is written into one string, each piece appended in place: a
// drawing has a few hundred numbers and attributes.
class SvgWriter {
public:
    explicit SvgWriter(std::string& out) : out_(out) {}

    void Raw(std::string_view text) { out_ += text; }

    void Escaped(std::string_view text) {
        for (char c : text) {
            switch (c) {
                case '&':
                    out_ += "&amp;";
                    break;
                case '<':
                    out_ += "&lt;";
                    break;
                case '>':
                    out_ += "&gt;";
                    break;
                case '"':
                    out_ += "&quot;";
                    break;
                default:
                    out_ += c;
            }
        }
    }

    void Attr(std::string_view name, std::string_view value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        out_ += value;
        out_ += '"';
    }

    // A number to 0.01 unit, without trailing zeros.
    void Attr(std::string_view name, double value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        Number(value);
        out_ += '"';
    }

    void Number(double value) {
        long long hundredths = std::llround(value * 100.0);
        if (hundredths < 0) {
            out_ += '-';
            hundredths = -hundredths;
        }
        out_ += std::to_string(hundredths / 100);
        if (const long long fraction = hundredths % 100; fraction != 0) {
            out_ += '.';
            out_ += static_cast<char>('0' + fraction / 10);
            if (fraction % 10 != 0) out_ += static_cast<char>('0' + fraction % 10);
        }
    }

    void Box(const DrawRect& r) {
        Attr("x", r.X);
        Attr("y", r.Y);
        Attr("width", r.W);
        Attr("height", r.H);
    }

    void Stroke(Ink ink, double width, bool dashed) {
        Attr("stroke", InkColour(ink));
        Attr("stroke-width", width);
        if (dashed) Attr("stroke-dasharray", "4 2");
    }

    // The opening tag with the size, the title and description, the hatching
    // pattern (its id from idPrefix) and the background.
    void Head(const BitPicture& p, const std::string& idPrefix) {
        Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
        Number(p.Width);
        Raw(" ");
        Number(p.Height);
        Raw("\"");
        Attr("width", p.Width);
        Attr("height", p.Height);
        Attr("role", "img");
        Attr("aria-labelledby", idPrefix + "-title " + idPrefix + "-desc");
        Attr("font-family", "sans-serif");
        Raw(">\n<title");
        Attr("id", idPrefix + "-title");
        Raw(">");
        Escaped(p.Title);
        Raw("</title>\n<desc");
        Attr("id", idPrefix + "-desc");
        Raw(">");
        for (std::size_t i = 0; i < p.Described.size(); ++i) {
            if (i > 0) Raw("\n");
            Escaped(p.Described[i]);
        }
        Raw("</desc>\n<defs><pattern");
        Attr("id", idPrefix + "-hatch");
        Raw(" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\" patternTransform=\"rotate(45)\">"
            "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\"");
        Attr("stroke", InkColour(Ink::Fault));
        Raw(" stroke-width=\"2\"/></pattern></defs>\n<rect width=\"100%\" height=\"100%\"");
        Attr("fill", InkColour(Ink::Background));
        Raw("/>\n");
    }

    // hatch is the fill that refers to the hatching pattern.
    void Rect(const DrawRect& r, std::string_view hatch) {
        Raw("<rect");
        if (!r.Role.empty()) Attr("class", r.Role);
        Box(r);
        Attr("fill", r.Filled ? InkColour(r.Fill) : std::string_view("none"));
        if (r.Hatched) {
            // The fill, then the hatching over it with the outline.
            Raw(" stroke=\"none\"/>\n<rect");
            Box(r);
            Attr("fill", hatch);
        }
        if (r.StrokeWidth > 0) {
            Stroke(r.Stroke, r.StrokeWidth, r.Dashed);
        } else {
            Attr("stroke", "none");
        }
        Raw("/>\n");
    }

    void Line(const DrawLine& l) {
        Raw("<line");
        Attr("x1", l.X1);
        Attr("y1", l.Y1);
        Attr("x2", l.X2);
        Attr("y2", l.Y2);
        Stroke(l.Stroke, l.Width, l.Dashed);
        Raw("/>\n");
    }

    void Circle(const DrawCircle& c) {
        Raw("<circle");
        Attr("cx", c.X);
        Attr("cy", c.Y);
        Attr("r", c.R);
        Attr("fill", InkColour(c.Fill));
        Raw("/>\n");
    }

    void Text(const DrawText& t) {
        Raw("<text");
        Attr("x", t.X);
        Attr("y", t.Y);
        Attr("font-size", t.Size);
        Attr("text-anchor", t.Align == Anchor::Start ? "start" : t.Align == Anchor::Middle ? "middle" : "end");
        Attr("fill", InkColour(t.Colour));
        if (t.Bold) Attr("font-weight", "bold");
        Raw(">");
        Escaped(t.Text);
        Raw("</text>\n");
    }

private:
    std::string& out_;
};

}  // namespace

std::string BitDrawingDocument(const BitDrawing& drawing) {
    return BitDrawingSvg(LayOutBitDrawing(drawing, WindowDrawingWidth, false), "quillon-bit");
}

std::string BitDrawingFileName(const TimingResult& r) {
    // FormatHexByte gives "0x03"; the name keeps the digits.
    return "quillon-bit-" + FormatHexByte(r.Cnf1).substr(2) + "-" + FormatHexByte(r.Cnf2).substr(2) + "-" +
           FormatHexByte(r.Cnf3).substr(2) + ".svg";
}

std::string BitDrawingSvg(const BitPicture& p, const std::string& idPrefix) {
    std::string s;
    s.reserve(8192);
    SvgWriter w(s);
    const std::string hatch = "url(#" + idPrefix + "-hatch)";
    w.Head(p, idPrefix);
    for (const DrawRect& r : p.Rects) w.Rect(r, hatch);
    for (const DrawLine& l : p.Lines) w.Line(l);
    for (const DrawCircle& c : p.Circles) w.Circle(c);
    for (const DrawText& t : p.Texts) w.Text(t);
    w.Raw("</svg>\n");
    return s;
}

}  // namespace calc
