#include "quillon_calc.h"

#include "decode.h"
#include "explain.h"
#include "export.h"
#include "messages.h"
#include "network.h"
#include "timing.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace cli {
namespace {

using calc::Language;

struct Texts {
    const char* description;
    const char* rate;
    const char* osc;
    const char* sjw;
    const char* samples;
    const char* tolerance;
    const char* format;
    const char* recommended;
    const char* row;
    const char* interfaceName;
    const char* version;
    const char* busLength;
    const char* loopDelay;
    const char* samplePoint;
    const char* decode;
    const char* rowBeyondOne;   // {0} the row, {1} the count
    const char* rowBeyondMany;
    const char* node;
    const char* tooManyNodes;   // {0} the most
    const char* networkFormat;  // {0} the format
    const char* nodeLoopDelay;
    const char* unknownNode;    // {0} the option's text, {1} the name
};

constexpr Texts kEnglish = {
    "MCP2515 CAN bit timing: every prescaler and segment split that meets the bit rate.",
    "target bit rate in kbps, read as the window's rate box reads it (\"125\", \"83.333\")",
    "oscillator in MHz",
    "synchronisation jump width in TQ, 1 ~ 4",
    "samples per bit",
    "accept rates within -1% ~ 1% of the target",
    "output: the table, CSV, JSON, or one row as C defines, register bytes or an ip link command",
    "only the recommended row (c, bytes and iplink show it unless --row is given)",
    "only this row, numbered as in the table (1 = first found)",
    "CAN interface named in the ip link command",
    "print the version and exit",
    "bus length in m, for the propagation segment (default 0)",
    "one node's loop delay through transceiver and controller in ns (default 150)",
    "the network's sample point in %, 50 ~ 100, or auto (default: the usual point for the rate)",
    "check register bytes instead of searching: \"03 BC 01\", \"0x03, 0xBC, 0x01\" or C defines; "
    "--osc is their oscillator, --rate the optional target",
    "--row {0} is beyond the {1} result.",
    "--row {0} is beyond the {1} results.",
    "plan a network: one node [NAME=]OSC[:BYTES] (oscillator in MHz, optionally the bytes it "
    "keeps, as --decode reads them); repeat for each node",
    "A network takes at most {0} nodes.",
    "--format {0} does not show a network: use table, json, c, bytes or iplink.",
    "one node's own loop delay in ns, NAME=NS (the others keep --loop-delay); repeat for each",
    "--node-loop-delay {0}: no --node is named {1}.",
};

constexpr Texts kChinese = {
    "MCP2515 CAN 位时序：列出满足波特率的每一种分频与段长组合。",
    "目标波特率 (Kbps)，与窗口的波特率框读法相同 (\"125\"、\"83.333\")",
    "控制器晶振频率 (MHz)",
    "同步跳转宽度 SJW (TQ)，1 ~ 4",
    "每位采样次数",
    "允许 -1% ~ 1% 的波特率误差",
    "输出格式：表格、CSV、JSON，或把一行写成 C 宏定义、寄存器字节、ip link 命令",
    "只输出推荐的一行 (未给 --row 时 c、bytes、iplink 输出此行)",
    "只输出此行，编号与表格相同 (1 = 最先找到的)",
    "ip link 命令中的 CAN 接口名",
    "显示版本并退出",
    "总线长度 (m)，用于检查传播段 (默认 0)",
    "节点经收发器与控制器的环路延迟 (ns，默认 150)",
    "网络采样点 (%)，50 ~ 100，或 auto (默认：该波特率的常用值)",
    "检查已有的寄存器值而不搜索：\"03 BC 01\"、\"0x03, 0xBC, 0x01\" 或 C 宏定义；--osc 为其晶振，"
    "--rate 为可选的目标波特率",
    "--row {0} 超出结果数 {1}。",
    "--row {0} 超出结果数 {1}。",
    "规划网络：一个节点 [名称=]晶振[:寄存器值] (晶振单位 MHz，可附其必须保留的寄存器值，读法同 "
    "--decode)；每个节点给一次",
    "一个网络最多 {0} 个节点。",
    "--format {0} 不能显示网络：请用 table、json、c、bytes 或 iplink。",
    "某个节点自己的环路延迟 (ns)，名称=数值 (其余节点用 --loop-delay)；每个节点给一次",
    "--node-loop-delay {0}：没有名为 {1} 的 --node。",
};

std::string RowOutOfRange(const Texts& t, long long row, std::size_t count) {
    return calc::Fill(count == 1 ? t.rowBeyondOne : t.rowBeyondMany,
                      {std::to_string(row), std::to_string(count)});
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

// --decode: the bytes' row in the chosen format; the rules they break on err.
int DecodeRegisters(const std::string& text, const std::string& rate, const std::string& osc,
                    const std::string& format, const std::string& interfaceName,
                    const calc::BusRequest& bus, std::ostream& out, std::ostream& err,
                    Language language) {
    const auto at = calc::ReadDecodeAt(osc, rate);
    if (!at) {
        err << calc::RequestErrorMessage(at.error(), language) << '\n';
        return kExitUsage;
    }
    const auto bytes = calc::ReadRegisterText(text);
    if (!bytes) {
        err << calc::RegisterTextErrorMessage(bytes.error(), text, language) << '\n';
        return kExitUsage;
    }
    const calc::DecodedSetting setting = calc::Decode(*bytes, at->OscillatorHz, at->TargetRate, bus);
    const std::vector<calc::RowTexts> rows = {calc::FormatResultRow(1, setting.Result)};
    if (format == "table") {
        out << calc::RowsAsTable(rows, language) << '\n';
        for (const std::string& line : calc::DecodedLines(setting, bus, language)) out << line << '\n';
    } else if (format == "csv") {
        out << calc::RowsAsCsv(rows, language);
    } else if (format == "json") {
        out << calc::DecodedAsJson(setting, bus, language);
    } else {
        out << calc::SettingAs(format, setting.Request, setting.Result, rows.front(), language,
                               interfaceName)
                   .value_or("");
    }
    for (calc::BrokenRule rule : setting.Broken) {
        err << calc::BrokenRuleText(setting, rule, language) << '\n';
    }
    return setting.Broken.empty() ? 0 : kExitNoResults;
}

// --node: the plan in the chosen format; why there is none on err.
int PlanNodes(const Texts& t, const std::vector<std::string>& nodes,
              const std::vector<std::string>& loops, const std::string& rate,
              int samples, bool tolerance, const std::string& format,
              const std::string& interfaceName, const calc::BusRequest& bus, std::ostream& out,
              std::ostream& err, Language language) {
    if (format == "csv") {
        err << calc::Fill(t.networkFormat, {format}) << '\n';
        return kExitUsage;
    }
    if (nodes.size() > calc::MaxNetworkNodes) {
        err << calc::Fill(t.tooManyNodes, {std::to_string(calc::MaxNetworkNodes)}) << '\n';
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
            err << calc::Fill(t.unknownNode, {entry, name}) << '\n';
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
        if (format == "json") out << calc::NoPlanAsJson();
        return kExitNoResults;
    }
    out << calc::PlanAs(format, *request, *plan, language, interfaceName).value_or("");
    return 0;
}

}  // namespace

int RunQuillonCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   Language language) {
    const Texts& t = language == Language::English ? kEnglish : kChinese;

    CLI::App app{t.description, "quillon-calc"};
    std::string rate;
    std::string osc = "16";
    std::string sjw = "1";
    int samples = 1;
    bool tolerance = false;
    std::string format = "table";
    bool recommended = false;
    long long row = 0;
    std::string interfaceName = "can0";
    std::string busLength;
    std::string loopDelay;
    std::string samplePoint;

    // Required unless register bytes are decoded (checked after parsing).
    auto* rateOption = app.add_option("--rate", rate, t.rate);
    app.add_option("--osc", osc, t.osc)->capture_default_str();
    app.add_option("--sjw", sjw, t.sjw)->capture_default_str();
    app.add_option("--samples", samples, t.samples)
        ->check(CLI::IsMember({1, 3}))
        ->capture_default_str();
    app.add_flag("--tolerance", tolerance, t.tolerance);
    app.add_option("--format", format, t.format)
        ->check(CLI::IsMember({"table", "csv", "json", "c", "bytes", "iplink"}))
        ->capture_default_str();
    auto* recommendedFlag = app.add_flag("--recommended", recommended, t.recommended);
    app.add_option("--row", row, t.row)->check(CLI::Range(1LL, static_cast<long long>(calc::MaxResults)))->excludes(recommendedFlag);
    app.add_option("--interface", interfaceName, t.interfaceName)->capture_default_str();
    app.add_option("--bus-length", busLength, t.busLength);
    app.add_option("--loop-delay", loopDelay, t.loopDelay);
    app.add_option("--sample-point", samplePoint, t.samplePoint);
    std::string decode;
    auto* decodeOption = app.add_option("--decode", decode, t.decode);
    decodeOption->excludes(recommendedFlag);
    std::vector<std::string> nodes;
    auto* nodeOption = app.add_option("--node", nodes, t.node)->take_all();
    // Each node has its own oscillator, and the planner chooses each SJW.
    nodeOption->excludes(decodeOption)->excludes(recommendedFlag)->excludes("--row");
    nodeOption->excludes("--osc")->excludes("--sjw");
    std::vector<std::string> nodeLoops;
    app.add_option("--node-loop-delay", nodeLoops, t.nodeLoopDelay)->take_all()->needs(nodeOption);
    app.set_version_flag("--version", std::string("quillon-calc ") + QUILLON_VERSION, t.version);

    try {
        // CLI11 takes a vector with the last argument first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (nodeOption->count() > 0 && rateOption->count() == 0) {
            throw CLI::RequiredError(rateOption->get_name());
        }
        if (rateOption->count() == 0 && decodeOption->count() == 0) {
            throw CLI::RequiredError(rateOption->get_name());
        }
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err) == 0 ? 0 : kExitUsage;
    }

    const auto bus = calc::MakeBusRequest(busLength, loopDelay, samplePoint);
    if (!bus) {
        err << calc::BusErrorMessage(bus.error(), language) << '\n';
        return kExitUsage;
    }
    if (nodeOption->count() > 0) {
        return PlanNodes(t, nodes, nodeLoops, rate, samples, tolerance, format, interfaceName, *bus, out, err,
                         language);
    }
    if (decodeOption->count() > 0) {
        return DecodeRegisters(decode, rate, osc, format, interfaceName, *bus, out, err, language);
    }
    const auto request = calc::MakeTimingRequest(rate, osc, sjw, samples == 3, tolerance);
    if (!request) {
        err << calc::RequestErrorMessage(request.error(), language) << '\n';
        return kExitRefused;
    }
    const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
    if (results.empty()) {
        err << calc::ExplainNoResults(*request, rate, osc, language) << '\n';
        // A script reading JSON still gets a document: an empty list.
        if (format == "json") out << calc::ResultsAsJson(*request, *bus, results);
        return kExitNoResults;
    }

    const bool oneRowFormat = format == "c" || format == "bytes" || format == "iplink";
    std::optional<std::size_t> only;
    if (row > 0) {
        if (static_cast<unsigned long long>(row) > results.size()) {
            err << RowOutOfRange(t, row, results.size()) << '\n';
            return kExitUsage;
        }
        only = static_cast<std::size_t>(row - 1);
    } else if (recommended || oneRowFormat) {
        only = calc::RecommendedIndex(*request, *bus, results);
        // No row is fit for the bus: say why rather than present another row
        // as recommended.
        if (!only) {
            err << calc::ExplainNoQualifyingRow(*request, *bus, results, false, language) << '\n';
            return kExitNoResults;
        }
    }

    if (format == "table") {
        out << calc::RowsAsTable(RowsOf(results, only), language);
    } else if (format == "csv") {
        out << calc::RowsAsCsv(RowsOf(results, only), language);
    } else if (format == "json") {
        out << calc::ResultsAsJson(*request, *bus, results, only);
    } else {
        out << calc::SettingAs(format, *request, results[*only], RowsOf(results, only).front(),
                               language, interfaceName)
                   .value_or("");
    }
    return 0;
}

}  // namespace cli
