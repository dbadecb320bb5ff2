#include "quillon_calc.h"

#include "bitdrawing.h"
#include "choices.h"
#include "controllerexport.h"
#include "decode.h"
#include "explain.h"
#include "export.h"
#include "messages.h"
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"
#include "planfromtexts.h"
#include "reading.h"
#include "table.h"
#include "text.h"
#include "timing.h"

#include <CLI/CLI.hpp>

#include "linuxcan.h"
#include "registerpaste.h"
#include "setcheck.h"
#include "systemerror.h"
#include "linuxfiles.h"
#include "linuxtext.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace cli {
namespace {

using calc::Language;

using calc::Msg;

std::string RowOutOfRange(long long row, std::size_t count, Language language) {
    return calc::Say(count == 1 ? Msg::CliRowBeyondOne : Msg::CliRowBeyondMany, language,
                     {std::to_string(row), std::to_string(count)});
}

// The --format values by name, in the order the help lists them.
std::vector<std::pair<std::string, calc::Format>> OfferedFormats() {
    std::vector<std::pair<std::string, calc::Format>> named;
    for (const calc::Format format : {calc::Format::Table, calc::Format::Csv, calc::Format::Json, calc::Format::C,
                                      calc::Format::Bytes, calc::Format::IpLink, calc::Format::Svg,
                                      calc::Format::Networkd, calc::Format::Interfaces, calc::Format::Overlay}) {
        named.emplace_back(calc::FormatName(format), format);
    }
    return named;
}

// --decode and --decode-file: each set's row in the chosen format, or for a
// text with one set today's output for it; what is wrong on err.
int DecodeRegisters(const std::string& text, const std::string& rate, const std::string& osc, bool oscGiven,
                    bool tolerance, calc::Format format, const std::string& interfaceName, const calc::BusRequest& bus,
                    std::ostream& out, std::ostream& err, Language language) {
    const auto at = calc::ReadDecodeAt(osc, rate);
    if (!at) {
        err << calc::RequestErrorMessage(at.error(), language) << '\n';
        return kExitRefused;
    }
    const calc::RegisterTextOptions options{.Check = {.OscillatorHz = at->OscillatorHz,
                                                      .OscillatorGiven = oscGiven,
                                                      .TargetRate = at->TargetRate,
                                                      .Tolerance = tolerance}};
    const auto read = calc::CheckRegisterText(text, options, bus, language);
    if (!read) {
        err << calc::RegisterTextErrorMessage(read.error(), text, language) << '\n';
        return kExitUsage;
    }
    const std::vector<calc::CheckedSet>& checked = read->Checked;
    const std::size_t settings = read->Settings;

    // One drawing is one file: a text of several sets is drawn one set at a time.
    if (format == calc::Format::Svg && settings > 1) {
        err << calc::Say(Msg::CliSvgOneSet, language, {std::to_string(settings)}) << '\n';
        return kExitUsage;
    }
    bool fails = false;
    if (settings == 1) {
        const calc::CheckedSet* one = nullptr;
        for (const calc::CheckedSet& set : checked) {
            if (set.Set.HoldsSetting()) {
                one = &set;
            } else {
                // Addresses, and sets whose values could not be read, each said once.
                for (const std::string& line : calc::SetProblemLines(set, language)) err << line << '\n';
                fails = fails || set.Fails();
            }
            for (const std::string& line : calc::SetNoteLines(set, language)) err << line << '\n';
        }
        const calc::DecodedSetting& setting = one->Decoded;
        const std::vector<calc::RowTexts> rows = {calc::FormatResultRow(1, setting.Result)};
        if (format == calc::Format::Table) {
            out << calc::RowsAsTable(rows, language) << '\n';
            for (const std::string& line : calc::DecodedLines(setting, bus, language)) out << line << '\n';
        } else if (format == calc::Format::Csv) {
            out << calc::RowsAsCsv(rows, language);
        } else if (format == calc::Format::Json) {
            // The schema of a text of many sets: every set the text holds.
            out << calc::SetsAsJson(checked, bus, language);
        } else if (format == calc::Format::Svg) {
            out << calc::BitDrawingDocument(calc::DescribeBitDrawing(setting, bus, language));
        } else {
            out << calc::DecodedAs(format, setting, language, interfaceName).value_or("");
        }
        // Where the oscillator came from, when the text claims it away from the set's name.
        if (one->OscillatorOrigin == calc::CheckedSet::OscillatorFrom::Claim &&
            one->Set.OscillatorSource != calc::ClaimSource::Name) {
            err << calc::OscillatorSourceText(*one, language) << '\n';
        }
        if (one->RateMissed) err << calc::RateMissedText(*one, language) << '\n';
        for (calc::BrokenRule rule : setting.Broken) {
            err << calc::BrokenRuleText(setting, rule, language) << '\n';
        }
        // A bus not covered is the first of the lines above, said once.
        return one->Fails() || fails ? kExitNoResults : 0;
    }

    if (format == calc::Format::Table) {
        out << calc::SetsAsTable(checked, language);
    } else if (format == calc::Format::Csv) {
        out << calc::SetsAsCsv(checked, language);
    } else if (format == calc::Format::Json) {
        out << calc::SetsAsJson(checked, bus, language);
    } else {
        out << calc::SetsAs(format, checked, language, interfaceName).value_or("");
    }
    for (const calc::CheckedSet& set : checked) {
        for (const std::string& line : calc::SetNoteLines(set, language)) err << line << '\n';
        if (!set.Fails()) continue;
        fails = true;
        for (const std::string& line : calc::SetProblemLines(set, language)) err << line << '\n';
    }
    return fails ? kExitNoResults : 0;
}

// The text of a file, or of in for "-"; nullopt when it cannot be read, with
// the errno of the failure in errorNumber (0 for standard input's), or
// tooLarge set when it is larger than kMaxDecodeFileBytes.
std::optional<std::string> ReadTextFile(const std::string& path, std::istream& in, bool& tooLarge, int& errorNumber) {
    std::string text;
    char buffer[65536];
    if (path == "-") {
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (text.size() > kMaxDecodeFileBytes) {
                tooLarge = true;
                return std::nullopt;
            }
        }
        if (in.bad()) return std::nullopt;
        return text;
    }
    // C's stdio keeps errno, which says why: no such file, permission, a
    // directory (which opens, and fails on the first read).
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        errorNumber = errno;
        return std::nullopt;
    }
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, n);
        if (text.size() > kMaxDecodeFileBytes) {
            tooLarge = true;
            return std::nullopt;
        }
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        errorNumber = errno;
        return std::nullopt;
    }
    return text;
}

// --node: the plan in the chosen format; why there is none on err.
int PlanNodes(const std::vector<std::string>& nodes, const std::vector<std::string>& loops,
              const std::vector<std::string>& clocks, const std::string& rate, int samples, bool tolerance,
              calc::Format format, const std::string& interfaceName, const std::array<std::string, 3>& busTexts,
              std::ostream& out, std::ostream& err, Language language) {
    if (format == calc::Format::Csv || calc::LinuxFileOf(format)) {
        err << calc::Say(Msg::CliNetworkFormat, language, {calc::FormatName(format)}) << '\n';
        return kExitUsage;
    }
    if (nodes.size() > calc::MaxNetworkNodes) {
        err << calc::Say(Msg::CliTooManyNodes, language, {std::to_string(calc::MaxNetworkNodes)}) << '\n';
        return kExitUsage;
    }
    calc::NetworkTexts texts{.Rate = rate,
                             .ThreeSamples = samples == 3,
                             .Tolerance = tolerance,
                             .BusLength = busTexts[0],
                             .LoopDelay = busTexts[1],
                             .SamplePoint = busTexts[2],
                             .Nodes = {},
                             .RefusePartReadings = true};
    for (const std::string& node : nodes) texts.Nodes.push_back(calc::NodeTexts{.Whole = node});
    const calc::NetworkTextAnswer answer =
        calc::PlanNetworkTexts(texts, {.LoopDelays = loops, .Clocks = clocks}, language);
    const auto& request = answer.Reading.Request;
    if (!request) {
        const calc::NetworkTextRefusal& refusal = request.error();
        for (const std::string& line : refusal.Lines) err << line << '\n';
        // A value that cannot be used, or one read only in part, is refused as the other options' are.
        const bool refused = refusal.Problem == calc::NetworkTextProblem::Rate ||
                             refusal.Problem == calc::NetworkTextProblem::Bus ||
                             refusal.Problem == calc::NetworkTextProblem::NodeReading ||
                             refusal.Problem == calc::NetworkTextProblem::NamedValueReading;
        return refused ? kExitRefused : kExitUsage;
    }
    const auto& plan = answer.Planned->Plan;
    if (!plan) {
        for (const std::string& line : answer.Planned->Why) err << line << '\n';
        // A script reading JSON still gets a document.
        if (format == calc::Format::Json) out << calc::NoPlanAsJson();
        return kExitNoResults;
    }
    out << calc::PlanAs(format, *request, *plan, language, interfaceName).value_or("");
    return 0;
}

}  // namespace

int RunQuillonCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Language language) {
    return RunQuillonCalc(args, std::cin, out, err, language);
}

namespace {

// Every option's value as given, or its default.
struct Options {
    std::string rate;
    std::string osc{calc::DefaultOscillatorText};
    std::string sjw{calc::DefaultSjwText};
    int samples = 1;
    bool tolerance = false;
    calc::Format format = calc::Format::Table;
    bool recommended = false;
    long long row = 0;
    std::string interfaceName{calc::DefaultInterfaceName};
    int interruptGpio = calc::DefaultInterruptGpio;
    std::string busLength;
    std::string loopDelay;
    std::string samplePoint;
    std::string decode;
    std::string decodeFile;
    std::vector<std::string> nodes;
    std::vector<std::string> nodeLoops;
    std::string controller{"mcp2515"};
    std::vector<std::string> nodeClocks;
    // Which of the options that choose what is done were given.
    bool oscGiven = false;
    bool decodeGiven = false;
    bool decodeFileGiven = false;
    bool nodesGiven = false;
};

// The edits that turn one text into another (Levenshtein distance).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known option nearest an unknown one, when it is near enough to be what
// was meant: a few letters wrong, or the start of one option only.
std::optional<std::string> NearestOption(const CLI::App& app, std::string_view unknown) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    std::vector<std::string> starting;
    for (const std::string& name : names) {
        if (unknown.size() > 2 && name.starts_with(unknown)) starting.push_back(name);
    }
    if (starting.size() == 1) return starting.front();
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(unknown, name);
        if (!best || distance < bestDistance) best = name, bestDistance = distance;
    }
    const std::size_t near = std::max<std::size_t>(2, unknown.size() / 3);
    if (!best || bestDistance > near) return std::nullopt;
    return best;
}

// What is wrong with a refused command line, in the language: an unknown
// option with the nearest known one, or CLI11's refusal in our words.
std::string RefusalText(const CLI::App& app, const CLI::Error& error, const std::vector<std::string>& args,
                        Language language) {
    const std::string what = error.what();
    const auto between = [&](std::string_view word) -> std::optional<std::pair<std::string, std::string>> {
        const std::size_t at = what.find(word);
        if (at == std::string::npos) return std::nullopt;
        return std::pair{what.substr(0, at), what.substr(at + word.size())};
    };
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        // The arguments CLI11 did not take, found in the order given.
        std::vector<std::string> left = app.remaining();
        const auto taken = [&](const std::string& arg) {
            const auto it = std::find(left.begin(), left.end(), arg);
            if (it == left.end()) return false;
            left.erase(it);
            return true;
        };
        std::optional<std::string> stray;
        for (const std::string& arg : args) {
            const std::string name = arg.substr(0, arg.find('='));
            const bool leftOver = taken(arg) || (name != arg && taken(name));
            if (!leftOver) continue;
            if (arg.size() > 1 && arg[0] == '-' && !calc::text::IsDigit(arg[1]) && arg[1] != '.') {
                std::string text = calc::Say(Msg::CliUnknownOption, language, {name});
                if (const auto nearest = NearestOption(app, name)) {
                    text += calc::Say(Msg::CliDidYouMean, language, {*nearest});
                }
                return text;
            }
            if (!stray) stray = arg;
        }
        return calc::Say(Msg::CliUnexpectedArgument, language, {stray.value_or(what)});
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (const auto parts = between(" is required")) {
            return calc::Say(Msg::CliRequired, language, {parts->first});
        }
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
        if (const auto parts = between(" excludes ")) {
            return calc::Say(Msg::CliExcludes, language, {parts->first, parts->second});
        }
    }
    if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
        if (const auto parts = between(" requires ")) {
            return calc::Say(Msg::CliRequires, language, {parts->first, parts->second});
        }
    }
    // "--row: Value 0 not in range 1 to 2560", "--samples: 2 not in {1,3}",
    // "--samples: x", "--rate: 1 required TEXT missing": CLI11's shapes.
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos && what.starts_with("--")) {
        const std::string option = what.substr(0, colon);
        const std::string rest = what.substr(colon + 2);
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
            return calc::Say(Msg::CliMissingValue, language, {option});
        }
        const std::size_t range = rest.find(" not in range ");
        const std::size_t to = rest.find(" to ", range == std::string::npos ? 0 : range);
        if (rest.starts_with("Value ") && range != std::string::npos && to != std::string::npos) {
            return calc::Say(
                Msg::CliNotInRange, language,
                {option, rest.substr(6, range - 6), rest.substr(range + 14, to - range - 14), rest.substr(to + 4)});
        }
        const std::size_t in = rest.find(" not in {");
        if (in != std::string::npos) {
            return calc::Say(Msg::CliNotOneOf, language, {option, rest.substr(0, in), rest.substr(in + 8)});
        }
        if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr ||
            dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
            return calc::Say(Msg::CliCannotReadValue, language, {option, rest});
        }
    }
    return calc::Say(Msg::CliBadValue, language, {what});
}

// Reads args into options. Returns the exit code when the run ends here
// (help, version, or a refused command line, said on out or err).
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err,
                                Language language) {
    const auto t = [language](Msg id) { return std::string(calc::Pattern(id, language)); };

    CLI::App app{t(Msg::CliDescription), "quillon-calc"};
    // The help and the refusals in the language, as everything else is.
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->label("Usage", t(Msg::CliUsageLabel));
    formatter->label("OPTIONS", t(Msg::CliOptionsLabel));
    formatter->label("REQUIRED", t(Msg::CliRequiredLabel));
    formatter->label("Needs", t(Msg::CliNeedsLabel));
    formatter->label("Excludes", t(Msg::CliExcludesLabel));
    app.formatter(formatter);
    app.option_defaults()->group(t(Msg::CliOptionsGroup));
    app.set_help_flag("-h,--help", t(Msg::CliHelpFlag));
    app.failure_message([&args, language](const CLI::App* failed, const CLI::Error& error) {
        return RefusalText(*failed, error, args, language) + "\n" + calc::Say(Msg::CliRunHelp, language) + "\n";
    });
    // Required unless register bytes are decoded (checked after parsing).
    auto* rateOption = app.add_option("--rate", o.rate, t(Msg::CliRate));
    auto* oscOption = app.add_option("--osc", o.osc, t(Msg::CliOscillator))->capture_default_str();
    app.add_option("--sjw", o.sjw,
                   calc::Say(Msg::CliSjw, language,
                             {calc::FormatInt(calc::mcp2515::Sjw.min), calc::FormatInt(calc::mcp2515::Sjw.max)}))
        ->capture_default_str();
    app.add_option("--samples", o.samples, t(Msg::CliSamples))->check(CLI::IsMember({1, 3}))->capture_default_str();
    app.add_flag("--tolerance", o.tolerance, t(Msg::CliTolerance));
    // The name is checked against the offered ones (the help lists them, a
    // refusal names them), then turned into its format. A transform runs
    // before those added earlier, so the check is added last; the mapping
    // lists nothing in the help. Only a name passes: the enum's number ("2")
    // is refused as any other text.
    const auto formats = OfferedFormats();
    app.add_option("--format", o.format, t(Msg::CliFormat))
        ->transform(CLI::Transformer(formats).description(""))
        ->transform(CLI::IsMember(formats))
        ->type_name("TEXT")
        ->default_str(std::string(calc::FormatName(o.format)));
    auto* recommendedFlag = app.add_flag("--recommended", o.recommended, t(Msg::CliRecommended));
    app.add_option("--row", o.row, t(Msg::CliRow))
        ->check(CLI::Range(1LL, static_cast<long long>(calc::MaxResults)))
        ->excludes(recommendedFlag);
    app.add_option("--interface", o.interfaceName, t(Msg::CliInterface))->capture_default_str();
    app.add_option("--interrupt", o.interruptGpio, t(Msg::CliInterrupt))
        ->check(CLI::Range(calc::MinInterruptGpio, calc::MaxInterruptGpio))
        ->capture_default_str();
    app.add_option("--bus-length", o.busLength,
                   calc::Say(Msg::CliBusLength, language,
                             {calc::DefaultBusLengthText, calc::FormatTrimmed(calc::MaxBusLengthM, 6)}));
    app.add_option("--loop-delay", o.loopDelay, calc::Say(Msg::CliLoopDelay, language, {calc::DefaultLoopDelayText}));
    app.add_option("--sample-point", o.samplePoint,
                   calc::Say(Msg::CliSamplePoint, language,
                             {calc::FormatTrimmed(calc::MinNetworkSamplePointPercent, 6),
                              calc::FormatTrimmed(calc::MaxNetworkSamplePointPercent, 6)}));
    auto* decodeOption = app.add_option("--decode", o.decode, t(Msg::CliDecode));
    decodeOption->excludes(recommendedFlag);
    auto* decodeFileOption = app.add_option("--decode-file", o.decodeFile, t(Msg::CliDecodeFile))->type_name("PATH");
    decodeFileOption->excludes(recommendedFlag)->excludes(decodeOption);
    auto* nodeOption = app.add_option("--node", o.nodes, t(Msg::CliNode))->take_all();
    // Each node has its own oscillator, and the planner chooses each SJW.
    nodeOption->excludes(decodeOption)->excludes(decodeFileOption)->excludes(recommendedFlag)->excludes("--row");
    nodeOption->excludes("--osc")->excludes("--sjw");
    app.add_option("--node-loop-delay", o.nodeLoops, t(Msg::CliNodeLoopDelay))->take_all()->needs(nodeOption);
    std::vector<std::string> controllerNames;
    for (const auto& d : calc::controllers::All()) controllerNames.emplace_back(d.name);
    app.add_option("--controller", o.controller, std::string(calc::Pattern(calc::CtlMsg::CliController, language)))
        ->check(CLI::IsMember(controllerNames))
        ->capture_default_str();
    app.add_option("--node-clock", o.nodeClocks,
                   calc::Say(Msg::CliNodeClock, language, {calc::FormatTrimmed(calc::DefaultClockTolerance * 1e6, 6)}))
        ->take_all()
        ->needs(nodeOption);
    app.set_version_flag("--version", std::string("quillon-calc ") + QUILLON_VERSION, t(Msg::CliVersion));

    try {
        // CLI11 takes a vector with the last argument first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (nodeOption->count() > 0 && rateOption->count() == 0) {
            throw CLI::RequiredError(rateOption->get_name());
        }
        if (rateOption->count() == 0 && decodeOption->count() == 0 && decodeFileOption->count() == 0) {
            throw CLI::RequiredError(rateOption->get_name());
        }
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err) == 0 ? 0 : kExitUsage;
    }
    o.oscGiven = oscOption->count() > 0;
    o.decodeGiven = decodeOption->count() > 0;
    o.decodeFileGiven = decodeFileOption->count() > 0;
    o.nodesGiven = nodeOption->count() > 0;
    return std::nullopt;
}

// --decode-file with Linux's own text: each interface as the kernel runs it
// (or is told it), the registers it means, its row and what differs from the
// recommended one; one-row formats write each interface's row again, a text
// of one interface without a title, so what a format wrote reads back to it.
int DecodeLinuxText(const std::string& text, const Options& o, calc::Format format, const calc::BusRequest& bus,
                    std::ostream& out, std::ostream& err, Language language) {
    const auto at = calc::ReadDecodeAt(o.osc, o.rate);
    if (!at) {
        err << calc::RequestErrorMessage(at.error(), language) << '\n';
        return kExitUsage;
    }
    const calc::LinuxCheckOptions options{
        .OscillatorHz = at->OscillatorHz,
        .OscillatorText = o.osc,
        .RateText = o.rate.empty() ? std::nullopt : std::optional<std::string>(o.rate),
        .Tolerance = o.tolerance,
    };
    const auto checked = calc::CheckLinuxText(text, options, bus, language);
    if (!checked) {
        err << calc::LinuxTextErrorMessage(checked.error(), language) << '\n';
        return kExitUsage;
    }
    const bool fails =
        std::any_of(checked->begin(), checked->end(), [](const calc::CheckedInterface& c) { return c.Fails(); });
    if (format == calc::Format::Table) {
        out << calc::InterfacesAsTable(*checked, bus, language);
    } else if (format == calc::Format::Json) {
        out << calc::InterfacesAsJson(*checked, bus, language);
    } else if (format == calc::Format::Csv) {
        err << calc::Say(Msg::CliLinuxCsv, language) << '\n';
        return kExitUsage;
    } else if (format == calc::Format::Svg) {
        // One drawing is one file: one interface with its registers.
        const bool one = checked->size() == 1 && checked->front().Decoded;
        if (!one) {
            err << calc::Say(Msg::CliSvgOneSet, language, {std::to_string(checked->size())}) << '\n';
            return kExitUsage;
        }
        out << calc::BitDrawingDocument(calc::DescribeBitDrawing(*checked->front().Decoded, bus, language));
    } else {
        for (std::size_t i = 0; i < checked->size(); ++i) {
            const calc::CheckedInterface& c = (*checked)[i];
            const std::string name = c.Timing.Interface.empty() ? o.interfaceName : c.Timing.Interface;
            if (checked->size() > 1) {
                if (i > 0) out << '\n';
                out << (format == calc::Format::C ? "/* " + name + " */\n" : "# " + name + "\n");
            }
            if (!c.Decoded) {
                for (const std::string& line : calc::InterfaceLines(c, bus, language)) {
                    out << (format == calc::Format::C ? "/* " + line + " */\n" : "# " + line + "\n");
                }
                continue;
            }
            if (const auto file = calc::LinuxFileOf(format)) {
                out << calc::DecodedAsLinuxFile(*file, *c.Decoded, language,
                                                {.Interface = name, .InterruptGpio = o.interruptGpio});
            } else {
                out << calc::DecodedAs(format, *c.Decoded, language, name).value_or("");
            }
        }
    }
    if (format != calc::Format::Table && format != calc::Format::Json) {
        for (const calc::CheckedInterface& c : *checked) {
            if (!c.Fails()) continue;
            for (const std::string& line : calc::InterfaceLines(c, bus, language)) err << line << '\n';
        }
    }
    return fails ? kExitNoResults : 0;
}

// --decode-file: the file's text (or standard input's, for "-") decoded as --decode would.
int DecodeFile(const Options& o, std::istream& in, calc::Format format, const calc::BusRequest& bus, std::ostream& out,
               std::ostream& err, Language language) {
    bool tooLarge = false;
    int errorNumber = 0;
    const std::optional<std::string> text = ReadTextFile(o.decodeFile, in, tooLarge, errorNumber);
    if (!text) {
        if (tooLarge) {
            err << calc::Say(Msg::CliFileTooLarge, language, {o.decodeFile, std::to_string(kMaxDecodeFileBytes >> 20)})
                << '\n';
            return kExitUsage;
        }
        err << (errorNumber != 0 ? calc::Say(Msg::CliFileError, language,
                                             {o.decodeFile, calc::SystemErrorText(errorNumber, language)})
                                 : calc::Say(Msg::CliCannotRead, language, {o.decodeFile}))
            << '\n';
        return kExitNoInput;
    }
    if (calc::LooksLikeLinuxText(*text)) return DecodeLinuxText(*text, o, format, bus, out, err, language);
    return DecodeRegisters(*text, o.rate, o.osc, o.oscGiven, o.tolerance, format, o.interfaceName, bus, out, err,
                           language);
}

// The search: every row, or the one row asked for, in the format asked for.
int Search(const Options& o, calc::Format format, std::ostream& out, std::ostream& err, Language language) {
    const calc::TableCalculation calculation = calc::CalculateTable({.Rate = o.rate,
                                                                     .Oscillator = o.osc,
                                                                     .Sjw = o.sjw,
                                                                     .ThreeSamples = o.samples == 3,
                                                                     .Tolerance = o.tolerance,
                                                                     .BusLength = o.busLength,
                                                                     .LoopDelay = o.loopDelay,
                                                                     .SamplePoint = o.samplePoint},
                                                                    calc::RefusalWording::Short, language);
    if (!calculation.Result) {
        err << calculation.Result.error().Message << '\n';
        return kExitRefused;
    }
    const calc::Table& table = *calculation.Result;
    const calc::TimingRequest& request = table.Request();
    const calc::BusRequest& bus = table.Bus();
    const std::vector<calc::TimingResult>& results = table.Results();
    // Why nothing was found, or why no row is fit for the bus and what would be.
    const auto whyNothingFits = [&] {
        return calc::Join(table.WhyNothingFits(language), Msg::SentenceBreak, language);
    };
    if (table.Empty()) {
        err << whyNothingFits() << '\n';
        // A script reading JSON still gets a document, an empty list; one
        // reading CSV its header line.
        if (format == calc::Format::Json) out << calc::ResultsAsJson(request, bus, results);
        if (format == calc::Format::Csv) out << calc::RowsAsCsv({}, language);
        return kExitNoResults;
    }

    const bool oneRowFormat = calc::IsOneRowFormat(format);
    std::optional<std::size_t> only;
    if (o.row > 0) {
        if (static_cast<unsigned long long>(o.row) > results.size()) {
            err << RowOutOfRange(o.row, results.size(), language) << '\n';
            return kExitUsage;
        }
        only = static_cast<std::size_t>(o.row - 1);
    } else if (o.recommended || oneRowFormat) {
        only = table.RecommendedIndex();
        // No row is fit for the bus: say why rather than present another row
        // as recommended.
        if (!only) {
            err << whyNothingFits() << '\n';
            return kExitNoResults;
        }
    }

    if (format == calc::Format::Table || format == calc::Format::Csv) {
        if (format == calc::Format::Table) {
            std::vector<std::string> marks;
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (!only || *only == i) marks.push_back(table.Mark(i, language));
            }
            out << calc::RowsAsTable(table.Rows(only), marks, language);
        } else {
            out << calc::RowsAsCsv(table.Rows(only), language);
        }
        // The rows are listed all the same; a reader of the terminal learns
        // that none of them will work on this bus, and what would.
        if (!table.Recommended()) err << whyNothingFits() << '\n';
    } else if (format == calc::Format::Json) {
        out << calc::ResultsAsJson(request, bus, results, only);
    } else if (format == calc::Format::Svg) {
        out << calc::BitDrawingDocument(calc::DescribeBitDrawing(request, bus, results[*only], language));
    } else if (const auto file = calc::LinuxFileOf(format)) {
        out << calc::SettingAsLinuxFile(*file, request, results[*only], language,
                                        {.Interface = o.interfaceName, .InterruptGpio = o.interruptGpio});
    } else {
        out << calc::SettingAs(format, request, results[*only], table.Texts(*only), language, o.interfaceName)
                   .value_or("");
    }
    return 0;
}

// --controller other than the MCP2515: its search or its decode, from calc.
int RunOtherController(const Options& o, const calc::BusRequest& bus, std::ostream& out, std::ostream& err,
                       Language language) {
    const calc::controllers::Description* d = calc::controllers::Named(o.controller);
    const char* other = o.nodesGiven ? "--node" : o.decodeFileGiven ? "--decode-file" : nullptr;
    if (d == nullptr || other != nullptr) {
        err << calc::Say(calc::CtlMsg::CliNotWith, language, {o.controller, other ? other : ""}) << '\n';
        return kExitUsage;
    }
    const calc::controllers::RunTexts texts{.rate = o.rate,
                                            .clock = o.osc,
                                            .sjw = o.sjw,
                                            .threeSamples = o.samples == 3,
                                            .tolerance = o.tolerance,
                                            .format = o.format,
                                            .row = o.row,
                                            .recommended = o.recommended,
                                            .interfaceName = o.interfaceName};
    const calc::controllers::RunResult run = o.decodeGiven
                                                 ? calc::controllers::RunDecode(*d, o.decode, texts, bus, language)
                                                 : calc::controllers::RunSearch(*d, texts, bus, language);
    out << run.out;
    err << run.err;
    switch (run.outcome) {
        case calc::controllers::Outcome::Ok:
            return 0;
        case calc::controllers::Outcome::NoResults:
            return kExitNoResults;
        case calc::controllers::Outcome::Refused:
            return kExitRefused;
        case calc::controllers::Outcome::Usage:
            return kExitUsage;
    }
    return kExitUsage;
}

}  // namespace

int RunQuillonCalc(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                   Language language) {
    Options o;
    if (const std::optional<int> code = ParseOptions(args, o, out, err, language)) return *code;

    const calc::Format format = o.format;
    // Linux names no interface so; the command would fail where it is pasted.
    if (const auto problem = calc::InterfaceNameProblem(o.interfaceName, language)) {
        err << calc::Say(Msg::CliBadInterface, language, {o.interfaceName, *problem}) << '\n';
        return kExitUsage;
    }
    // A value read only in part is refused: a script cannot see the note the
    // window shows, and would go on with another value than it gave.
    bool refused = false;
    for (const auto& [box, option, text] : {
             std::tuple{calc::Box::Rate, "--rate", std::string_view(o.rate)},
             std::tuple{calc::Box::Oscillator, "--osc", std::string_view(o.osc)},
             std::tuple{calc::Box::Sjw, "--sjw", std::string_view(o.sjw)},
             std::tuple{calc::Box::BusLength, "--bus-length", std::string_view(o.busLength)},
             std::tuple{calc::Box::LoopDelay, "--loop-delay", std::string_view(o.loopDelay)},
             std::tuple{calc::Box::SamplePoint, "--sample-point", std::string_view(o.samplePoint)},
         }) {
        if (const auto refusal = calc::ReadInPartRefusal(box, option, text, language)) {
            err << *refusal << '\n';
            refused = true;
        }
    }
    if (refused) return kExitRefused;
    // A rate or oscillator of 0 cannot be calculated with, in any mode; with
    // --decode or --decode-file the rate is optional and an empty one is none.
    const bool decoding = o.decodeGiven || o.decodeFileGiven;
    const bool rateUsed = !o.nodesGiven && !decoding ? true : !o.rate.empty();
    if (const auto zero =
            calc::ZeroValueRefusal(rateUsed ? std::optional<std::string_view>(o.rate) : std::nullopt,
                                   o.nodesGiven ? std::nullopt : std::optional<std::string_view>(o.osc), language)) {
        err << *zero << '\n';
        return kExitRefused;
    }
    const auto bus = calc::MakeBusRequest(o.busLength, o.loopDelay, o.samplePoint);
    if (!bus) {
        err << calc::BusErrorMessage(bus.error(), language) << '\n';
        return kExitRefused;
    }
    if (o.controller != "mcp2515") return RunOtherController(o, *bus, out, err, language);
    if (o.nodesGiven) {
        return PlanNodes(o.nodes, o.nodeLoops, o.nodeClocks, o.rate, o.samples, o.tolerance, format, o.interfaceName,
                         {o.busLength, o.loopDelay, o.samplePoint}, out, err, language);
    }
    if (o.decodeGiven) {
        return DecodeRegisters(o.decode, o.rate, o.osc, o.oscGiven, o.tolerance, format, o.interfaceName, *bus, out,
                               err, language);
    }
    if (o.decodeFileGiven) return DecodeFile(o, in, format, *bus, out, err, language);
    return Search(o, format, out, err, language);
}

}  // namespace cli
