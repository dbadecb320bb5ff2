// Linux's own text read back: whatever it holds, each interface read says
// something, its registers hold the segments read, and what the program
// writes for them (ip link, networkd, ifupdown) reads back to the same bytes
// wherever it wrote a command or a file, and to nothing where it wrote none.
#include "checks.h"
#include "support.h"

#include "export.h"
#include "linuxtext.h"

#include <nlohmann/json.hpp>

namespace fuzzcheck {

Problems CheckLinux(Bytes data) {
    Report report;
    const ChoicesAndTexts input = SplitInput(data, 2);
    const calc::Language language = (input.choices & 1) != 0 ? calc::Language::English : calc::Language::Chinese;
    const std::string_view oscillator = input.texts[0];
    const std::string_view text = input.texts[1];
    const auto at = calc::ReadDecodeAt(oscillator, {});
    if (!at) return report.Take();  // the front ends refuse the oscillator first
    const calc::LinuxCheckOptions options{.OscillatorHz = at->OscillatorHz,
                                          .OscillatorText = std::string(oscillator),
                                          .RateText = std::nullopt,
                                          .Tolerance = false};
    const calc::BusRequest bus{};
    const auto checked = calc::CheckLinuxText(text, options, bus, language);
    const auto read = calc::ReadLinuxText(text);
    if (checked.has_value() != read.has_value()) report.Add("CheckLinuxText and ReadLinuxText disagree on reading");
    if (!checked) {
        report.CheckText("the refusal", calc::LinuxTextErrorMessage(checked.error(), language));
        return report.Take();
    }
    if (checked->empty()) report.Add("a text read with no interface");
    const bool utf8 = IsValidUtf8(text);
    for (const calc::CheckedInterface& c : *checked) {
        const std::vector<std::string> lines = calc::InterfaceLines(c, bus, language);
        if (lines.empty()) report.Add("an interface with nothing said");
        // The words the text gave stand in the lines as given.
        std::vector<std::string> names = {c.Timing.Interface, c.Timing.State};
        for (const calc::LinuxNote& note : c.Timing.Notes)
            names.insert(names.end(), note.Args.begin(), note.Args.end());
        if (utf8) {
            for (const std::string& line : lines) report.CheckText("an interface's line", line, names);
        }
        if (!c.Decoded) continue;
        const calc::TimingResult& r = c.Decoded->Result;
        if (!c.Timing.PropSeg || r.PropSeg != *c.Timing.PropSeg || !c.Timing.PhaseSeg1 ||
            r.PhaseSeg1 != *c.Timing.PhaseSeg1 || !c.Timing.PhaseSeg2 || r.PhaseSeg2 != *c.Timing.PhaseSeg2) {
            report.Add("registers that do not hold the segments read: ", r.PropSeg, ":", r.PhaseSeg1, ":", r.PhaseSeg2);
        }
        if (c.Timing.Brp && r.Brp != *c.Timing.Brp) report.Add("a prescaler other than the one read: ", r.Brp);
        for (const calc::Format format : {calc::Format::IpLink, calc::Format::Networkd, calc::Format::Interfaces}) {
            const std::string written = *calc::DecodedAs(format, *c.Decoded, language, "can0");
            const bool wrote = written.find("ip link set dev can0 type can") != std::string::npos ||
                               written.find("\n[CAN]\n") != std::string::npos;
            const calc::LinuxCheckOptions again{.OscillatorHz = c.OscillatorHz,
                                                .OscillatorText = c.OscillatorText,
                                                .RateText = std::nullopt,
                                                .Tolerance = false};
            const auto back = calc::CheckLinuxText(written, again, bus, language);
            if (!wrote) {
                if (back) report.Add(calc::FormatName(format), " without a command read back as an interface");
                continue;
            }
            if (!back || back->size() != 1 || !back->front().Decoded) {
                report.Add(calc::FormatName(format), " written does not read back: ", written);
                continue;
            }
            const calc::mcp2515::Registers& b = back->front().Decoded->Bytes;
            const calc::mcp2515::Registers& want = c.Decoded->Bytes;
            if (b.cnf1 != want.cnf1 || b.cnf2 != want.cnf2 || b.cnf3 != want.cnf3) {
                report.Add(calc::FormatName(format), " reads back as other bytes: ", written);
            }
        }
    }
    const std::string json = calc::InterfacesAsJson(*checked, bus, language);
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != checked->size()) {
        report.Add("the interfaces' JSON is not an array of one object each");
    }
    return report.Take();
}

}  // namespace fuzzcheck
