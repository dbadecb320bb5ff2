#include "quillon_calc.h"

#include "bitdrawing.h"
#include "choices.h"
#include "decode.h"
#include "explain.h"
#include "export.h"
#include "messages.h"
#include "network.h"
#include "reading.h"
#include "timing.h"

#include <CLI/CLI.hpp>

#include "setcheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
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
    for (const calc::Format format : {calc::Format::Table, calc::Format::Csv, calc::Format::Json,
                                      calc::Format::C, calc::Format::Bytes, calc::Format::IpLink,
                                      calc::Format::Svg}) {
        named.emplace_back(calc::FormatName(format), format);
    }
    return named;
}

std::vector<calc::RowTexts> RowsOf(const std::vector<calc::TimingResult>& results,
                                   std::optional<std::size_t> only) {
    std::vector<calc::RowTexts> rows;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (only && *only != i) continue;
        rows.push_back(calc::FormatResultRow(static_cast<int>(i + 1), results[i]));
    }
    return rows;
}

// The marks of the rows RowsOf lists: recommended, or unfit for the bus.
std::vector<std::string> MarksOf(const calc::TimingRequest& request, const calc::BusRequest& bus,
                                 const std::vector<calc::TimingResult>& results,
                                 std::optional<std::size_t> recommended,
                                 std::optional<std::size_t> only, Language language) {
    std::vector<std::string> marks;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (only && *only != i) continue;
        marks.push_back(calc::RowMark(request, bus, results[i], recommended == i, language));
    }
    return marks;
}

// --decode and --decode-file: each set's row in the chosen format, or for a
// text with one set today's output for it; what is wrong on err.
int DecodeRegisters(const std::string& text, const std::string& rate, const std::string& osc,
                    bool oscGiven, bool tolerance, calc::Format format,
                    const std::string& interfaceName, const calc::BusRequest& bus, std::ostream& out,
                    std::ostream& err, Language language) {
    const auto at = calc::ReadDecodeAt(osc, rate);
    if (!at) {
        err << calc::RequestErrorMessage(at.error(), language) << '\n';
        return kExitUsage;
    }
    const auto sets = calc::ReadRegisterSets(text);
    if (!sets) {
        err << calc::RegisterTextErrorMessage(sets.error(), text, language) << '\n';
        return kExitUsage;
    }
    const calc::SetCheckOptions options{.OscillatorHz = at->OscillatorHz,
                                        .OscillatorGiven = oscGiven,
                                        .TargetRate = at->TargetRate,
                                        .Tolerance = tolerance};
    const std::vector<calc::CheckedSet> checked = calc::CheckRegisterSets(*sets, options, bus, language);
    const std::size_t settings = calc::SettingCount(checked);
    if (settings == 0) {
        err << calc::RegisterTextErrorMessage(
                   calc::RegisterTextError{.Problem = calc::RegisterTextProblem::OnlyAddresses}, text,
                   language)
            << '\n';
        return kExitUsage;
    }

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

// The text of a file, or of in for "-"; nullopt when it cannot be read,
// tooLarge set when it is larger than kMaxDecodeFileBytes.
std::optional<std::string> ReadTextFile(const std::string& path, std::istream& in, bool& tooLarge) {
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) return std::nullopt;
    }
    std::istream& source = path == "-" ? in : file;
    std::string text;
    char buffer[65536];
    while (source.read(buffer, sizeof buffer) || source.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(source.gcount()));
        if (text.size() > kMaxDecodeFileBytes) {
            tooLarge = true;
            return std::nullopt;
        }
    }
    if (source.bad()) return std::nullopt;
    return text;
}

// --node: the plan in the chosen format; why there is none on err.
int PlanNodes(const std::vector<std::string>& nodes, const std::vector<std::string>& loops,
              const std::string& rate, int samples, bool tolerance, calc::Format format,
              const std::string& interfaceName, const calc::BusRequest& bus, std::ostream& out,
              std::ostream& err, Language language) {
    if (format == calc::Format::Csv) {
        err << calc::Say(Msg::CliNetworkFormat, language, {calc::FormatName(format)}) << '\n';
        return kExitUsage;
    }
    if (nodes.size() > calc::MaxNetworkNodes) {
        err << calc::Say(Msg::CliTooManyNodes, language, {std::to_string(calc::MaxNetworkNodes)}) << '\n';
        return kExitUsage;
    }
    auto request = calc::MakeNetworkRequest(rate, samples == 3, tolerance);
    if (!request) {
        err << calc::RequestErrorMessage(request.error(), language) << '\n';
        return kExitRefused;
    }
    request->Bus = bus;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto node = calc::ReadNode(nodes[i], i);
        if (!node) {
            err << calc::NodeTextErrorMessage(node.error(), nodes[i], language) << '\n';
            return kExitUsage;
        }
        request->Nodes.push_back(*node);
    }
    for (const std::string& entry : loops) {
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        const auto node = std::find_if(request->Nodes.begin(), request->Nodes.end(),
                                       [&](const calc::NetworkNode& n) { return n.Name == name; });
        if (node == request->Nodes.end()) {
            err << calc::Say(Msg::CliUnknownNode, language, {entry, name}) << '\n';
            return kExitUsage;
        }
        const auto loop = calc::ReadNodeLoopDelay(
            equals == std::string::npos ? std::string_view() : std::string_view(entry).substr(equals + 1));
        if (!loop || !*loop) {
            const calc::NodeTextError error{calc::NodeTextProblem::BadLoopDelay};
            err << calc::NodeTextErrorMessage(error, entry, language) << '\n';
            return kExitUsage;
        }
        node->LoopDelayNs = *loop;
    }
    const auto plan = calc::PlanNetwork(*request);
    if (!plan) {
        for (const std::string& line : calc::ExplainNoPlanLines(*request, plan.error(), language)) {
            err << line << '\n';
        }
        // A script reading JSON still gets a document.
        if (format == calc::Format::Json) out << calc::NoPlanAsJson();
        return kExitNoResults;
    }
    out << calc::PlanAs(format, *request, *plan, language, interfaceName).value_or("");
    return 0;
}

}  // namespace

int RunQuillonCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   Language language) {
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
    std::string busLength;
    std::string loopDelay;
    std::string samplePoint;
    std::string decode;
    std::string decodeFile;
    std::vector<std::string> nodes;
    std::vector<std::string> nodeLoops;
    // Which of the options that choose what is done were given.
    bool oscGiven = false;
    bool decodeGiven = false;
    bool decodeFileGiven = false;
    bool nodesGiven = false;
};

// Reads args into options. Returns the exit code when the run ends here
// (help, version, or a refused command line, said on out or err).
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out,
                                std::ostream& err, Language language) {
    const auto t = [language](Msg id) { return std::string(calc::Pattern(id, language)); };

    CLI::App app{t(Msg::CliDescription), "quillon-calc"};
    // Required unless register bytes are decoded (checked after parsing).
    auto* rateOption = app.add_option("--rate", o.rate, t(Msg::CliRate));
    auto* oscOption = app.add_option("--osc", o.osc, t(Msg::CliOscillator))->capture_default_str();
    app.add_option("--sjw", o.sjw, t(Msg::CliSjw))->capture_default_str();
    app.add_option("--samples", o.samples, t(Msg::CliSamples))
        ->check(CLI::IsMember({1, 3}))
        ->capture_default_str();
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
    app.add_option("--row", o.row, t(Msg::CliRow))->check(CLI::Range(1LL, static_cast<long long>(calc::MaxResults)))->excludes(recommendedFlag);
    app.add_option("--interface", o.interfaceName, t(Msg::CliInterface))->capture_default_str();
    app.add_option("--bus-length", o.busLength,
                   calc::Say(Msg::CliBusLength, language, {calc::DefaultBusLengthText}));
    app.add_option("--loop-delay", o.loopDelay,
                   calc::Say(Msg::CliLoopDelay, language, {calc::DefaultLoopDelayText}));
    app.add_option("--sample-point", o.samplePoint, t(Msg::CliSamplePoint));
    auto* decodeOption = app.add_option("--decode", o.decode, t(Msg::CliDecode));
    decodeOption->excludes(recommendedFlag);
    auto* decodeFileOption =
        app.add_option("--decode-file", o.decodeFile, t(Msg::CliDecodeFile))->type_name("PATH");
    decodeFileOption->excludes(recommendedFlag)->excludes(decodeOption);
    auto* nodeOption = app.add_option("--node", o.nodes, t(Msg::CliNode))->take_all();
    // Each node has its own oscillator, and the planner chooses each SJW.
    nodeOption->excludes(decodeOption)->excludes(decodeFileOption)->excludes(recommendedFlag)->excludes("--row");
    nodeOption->excludes("--osc")->excludes("--sjw");
    app.add_option("--node-loop-delay", o.nodeLoops, t(Msg::CliNodeLoopDelay))->take_all()->needs(nodeOption);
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

// --decode-file: the file's text (or standard input's, for "-") decoded as --decode would.
int DecodeFile(const Options& o, std::istream& in, calc::Format format, const calc::BusRequest& bus,
               std::ostream& out, std::ostream& err, Language language) {
    bool tooLarge = false;
    const std::optional<std::string> text = ReadTextFile(o.decodeFile, in, tooLarge);
    if (!text) {
        err << (tooLarge ? calc::Say(Msg::CliFileTooLarge, language,
                                     {o.decodeFile, std::to_string(kMaxDecodeFileBytes >> 20)})
                         : calc::Say(Msg::CliCannotRead, language, {o.decodeFile}))
            << '\n';
        return kExitUsage;
    }
    return DecodeRegisters(*text, o.rate, o.osc, o.oscGiven, o.tolerance, format, o.interfaceName, bus,
                           out, err, language);
}

// The search: every row, or the one row asked for, in the format asked for.
int Search(const Options& o, calc::Format format, const calc::BusRequest& bus, std::ostream& out,
           std::ostream& err, Language language) {
    const auto request = calc::MakeTimingRequest(o.rate, o.osc, o.sjw, o.samples == 3, o.tolerance);
    if (!request) {
        err << calc::RequestErrorMessage(request.error(), language) << '\n';
        return kExitRefused;
    }
    const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
    if (results.empty()) {
        err << calc::ExplainNoResults(*request, o.rate, o.osc, language) << '\n';
        // A script reading JSON still gets a document: an empty list.
        if (format == calc::Format::Json) out << calc::ResultsAsJson(*request, bus, results);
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
        only = calc::RecommendedIndex(*request, bus, results);
        // No row is fit for the bus: say why rather than present another row
        // as recommended.
        if (!only) {
            err << calc::ExplainNoRowFitsBus(*request, bus, results, false, language) << '\n';
            return kExitNoResults;
        }
    }

    if (format == calc::Format::Table || format == calc::Format::Csv) {
        const std::optional<std::size_t> best = calc::RecommendedIndex(*request, bus, results);
        if (format == calc::Format::Table) {
            out << calc::RowsAsTable(RowsOf(results, only),
                                     MarksOf(*request, bus, results, best, only, language), language);
        } else {
            out << calc::RowsAsCsv(RowsOf(results, only), language);
        }
        // The rows are listed all the same; a reader of the terminal learns
        // that none of them will work on this bus, and what would.
        if (!best) {
            err << calc::ExplainNoRowFitsBus(*request, bus, results, false, language) << '\n';
        }
    } else if (format == calc::Format::Json) {
        out << calc::ResultsAsJson(*request, bus, results, only);
    } else if (format == calc::Format::Svg) {
        out << calc::BitDrawingDocument(
            calc::DescribeBitDrawing(*request, bus, results[*only], language));
    } else {
        out << calc::SettingAs(format, *request, results[*only], RowsOf(results, only).front(),
                               language, o.interfaceName)
                   .value_or("");
    }
    return 0;
}

}  // namespace

int RunQuillonCalc(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, Language language) {
    Options o;
    if (const std::optional<int> code = ParseOptions(args, o, out, err, language)) return *code;

    const calc::Format format = o.format;
    // How each value was read, when part of it was not: the run goes on as
    // the window's would.
    for (const std::string& note : calc::ReadingNotes(
             {.Rate = o.rate, .Oscillator = o.osc, .Sjw = o.sjw, .BusLength = o.busLength,
              .LoopDelay = o.loopDelay, .SamplePoint = o.samplePoint},
             language)) {
        err << note << '\n';
    }
    const auto bus = calc::MakeBusRequest(o.busLength, o.loopDelay, o.samplePoint);
    if (!bus) {
        err << calc::BusErrorMessage(bus.error(), language) << '\n';
        return kExitUsage;
    }
    if (o.nodesGiven) {
        return PlanNodes(o.nodes, o.nodeLoops, o.rate, o.samples, o.tolerance, format, o.interfaceName,
                         *bus, out, err, language);
    }
    if (o.decodeGiven) {
        return DecodeRegisters(o.decode, o.rate, o.osc, o.oscGiven, o.tolerance, format, o.interfaceName,
                               *bus, out, err, language);
    }
    if (o.decodeFileGiven) return DecodeFile(o, in, format, *bus, out, err, language);
    return Search(o, format, *bus, out, err, language);
}

}  // namespace cli
