// Speed of the calculation, of filling the results grid and of header sorts.
// Run: build/bench/quillon_bench (see README).

#include "api.h"
#include "bitdrawing.h"
#include "controllers.h"
#include "controls.h"
#include "form1.h"
#include "headersort.h"
#include "resultsgrid.h"
#include "sortorder.h"
#include "explain.h"
#include "registertext.h"
#include "setcheck.h"
#include "network.h"
#include "nodetext.h"
#include "planfromtexts.h"
#include "registerpaste.h"
#include "timing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

namespace {

calc::TimingRequest MakeRequest(const char* rate, const char* osc, const char* sjw, bool tolerance) {
    return *calc::MakeTimingRequest(rate, osc, sjw, false, tolerance);
}

const calc::TimingRequest& DefaultRequest() {
    static const auto request = MakeRequest("125", "16", "1", false);
    return request;
}

// A few hundred rows: 10.5 kbps at 16 MHz, tolerance on, SJW 1.
const calc::TimingRequest& HeavyRequest() {
    static const auto request = MakeRequest("10.5", "16", "1", true);
    return request;
}

const calc::TimingRequest& RequestFor(const benchmark::State& state) {
    return state.range(0) == 0 ? DefaultRequest() : HeavyRequest();
}

// The floor the search is measured against: a bare loop over the same 28672
// combinations with the same tests, dividing for each, only counting.
std::size_t CountAccepted(const calc::TimingRequest& request) {
    namespace chip = calc::mcp2515;
    const double low = request.TargetRate * static_cast<double>(request.LowFactor);
    const double high = request.TargetRate * static_cast<double>(request.HighFactor);
    const int sjw = request.Sjw;
    std::size_t count = 0;
    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        for (int propSeg = chip::PropSeg.min; propSeg <= chip::PropSeg.max; ++propSeg) {
            for (int phaseSeg1 = chip::PhaseSeg1.min; phaseSeg1 <= chip::PhaseSeg1.max; ++phaseSeg1) {
                for (int phaseSeg2 = chip::PhaseSeg2.min; phaseSeg2 <= chip::PhaseSeg2.max; ++phaseSeg2) {
                    const chip::Split split{propSeg, phaseSeg1, phaseSeg2};
                    if (!chip::ObeysSegmentRules(split, sjw)) continue;
                    const double actual =
                        request.OscillatorHz / static_cast<double>(split.Nbt() * (brp * chip::ClocksPerTqPerBrp));
                    count += (low <= actual && high >= actual) ? 1 : 0;
                }
            }
        }
    }
    return count;
}

void BM_Floor(benchmark::State& state) {
    const auto& request = RequestFor(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountAccepted(request));
    }
    state.counters["rows"] = static_cast<double>(CountAccepted(request));
}

void BM_Search(benchmark::State& state) {
    const auto& request = RequestFor(state);
    for (auto _ : state) {
        auto results = calc::FindTimings(request);
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["rows"] = static_cast<double>(calc::FindTimings(request).size());
}

void BM_SearchAndRowTexts(benchmark::State& state) {
    const auto& request = RequestFor(state);
    for (auto _ : state) {
        int n = 1;
        for (const auto& result : calc::FindTimings(request)) {
            auto row = calc::FormatResultRow(n++, result);
            benchmark::DoNotOptimize(row.data());
        }
    }
}

Form1& Window() {
    static Form1* form = new Form1;
    return *form;
}

void SetParameters(Form1& form, const char* rate, const char* sjw, bool tolerance) {
    form.rateBox->setEditText(rate);
    form.oscillatorBox->setEditText("16");
    form.sjwBox->setEditText(sjw);
    form.toleranceBox->setChecked(tolerance);
}

void BM_FillResults(benchmark::State& state) {
    Form1& form = Window();
    if (state.range(0) == 0) {
        SetParameters(form, "125", "1", false);
    } else {
        SetParameters(form, "10.5", "1", true);
    }
    for (auto _ : state) form.FillResults();
    state.counters["rows"] = form.resultsGrid->Rows() - 1;
}

// 计算 and then every cell read once, as a CSV export or a paint of every
// row reads them: the model formats a row's texts when first asked for, so
// BM_FillResults alone leaves that to the first paint.
void BM_FillResultsAndReadTexts(benchmark::State& state) {
    Form1& form = Window();
    if (state.range(0) == 0) {
        SetParameters(form, "125", "1", false);
    } else {
        SetParameters(form, "10.5", "1", true);
    }
    ResultsGrid& grid = *form.resultsGrid;
    for (auto _ : state) {
        form.FillResults();
        for (int row = 1; row < grid.Rows(); ++row) {
            for (int col = 0; col < grid.Cols(); ++col) {
                benchmark::DoNotOptimize(grid.TextMatrix(row, col).data());
            }
        }
    }
    state.counters["rows"] = grid.Rows() - 1;
}

// Rows of the heavy request repeated with varied values up to 2560 rows.
void FillSynthetic(ResultsGrid& grid, int rows) {
    const auto results = calc::FindTimings(HeavyRequest());
    grid.SetRows(rows + 1);
    grid.SetCols(8);
    std::uint32_t seed = 12345;
    for (int row = 1; row <= rows; ++row) {
        calc::TimingResult r = results[static_cast<std::size_t>(row) % results.size()];
        seed = seed * 1664525u + 1013904223u;
        r.Brp = 1 + static_cast<int>(seed >> 26);
        r.Cnf1 = calc::mcp2515::Encode({.sjw = static_cast<int>((seed >> 8) % 4), .brp = r.Brp - 1}).cnf1;
        r.RateError = (static_cast<double>(seed % 20001) - 10000.0) / 1000000.0;
        r.ActualRate = 1000.0 + static_cast<double>(seed % 999000);
        auto texts = calc::FormatResultRow(row, r);
        grid.SetRowTexts(row, texts);
    }
}

ResultsGrid& SortGrid(int rows) {
    static ResultsGrid* grid = nullptr;
    static int filled = -1;
    if (grid == nullptr) {
        grid = new ResultsGrid;
        ApplyStartupLayout(*grid);
    }
    if (filled != rows) {
        FillSynthetic(*grid, rows);
        filled = rows;
    }
    return *grid;
}

int HeavyRows() { return static_cast<int>(calc::FindTimings(HeavyRequest()).size()); }

// A header press on column state.range(1); each press flips the direction, so
// every iteration sorts.
void BM_HeaderSort(benchmark::State& state) {
    const int rows = state.range(0) == 0 ? HeavyRows() : calc::MaxResults;
    ResultsGrid& grid = SortGrid(rows);
    const int col = static_cast<int>(state.range(1));
    int x = 7;
    for (int c = 0; c < col; ++c) x += grid.ColWidth(c);
    for (auto _ : state) headersort::HeaderMouseDown(grid, x, 7);
    state.counters["rows"] = grid.Rows() - 1;
}

// The least a sort of the same rows can cost: std::stable_sort of row indexes
// on keys parsed in advance. Like the header presses, each iteration sorts
// the previous result the other way round.
void BM_StableSortOfParsedKeys(benchmark::State& state) {
    const int rows = state.range(0) == 0 ? HeavyRows() : calc::MaxResults;
    ResultsGrid& grid = SortGrid(rows);
    const int col = static_cast<int>(state.range(1));
    const auto reading = col == 4 ? calc::CellReading::Text : calc::CellReading::Decimal;
    std::vector<calc::SortKey> keys;
    for (int row = 1; row < grid.Rows(); ++row) {
        keys.push_back(calc::ReadKey(grid.TextMatrix(row, col), reading));
    }
    std::vector<int> order(keys.size());
    bool descending = false;
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        if (descending) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return calc::KeyLess(keys[b], keys[a]); });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return calc::KeyLess(keys[a], keys[b]); });
        }
        descending = !descending;
        std::vector<calc::SortKey> sorted;
        sorted.reserve(keys.size());
        for (int index : order) sorted.push_back(keys[static_cast<std::size_t>(index)]);
        keys.swap(sorted);
        benchmark::DoNotOptimize(order.data());
    }
}

}  // namespace

// Argument 0: the default request (125 kbps); 1: the heavy one (10.5 kbps).
BENCHMARK(BM_Floor)->Arg(0)->Arg(1);
BENCHMARK(BM_Search)->Arg(0)->Arg(1);
BENCHMARK(BM_SearchAndRowTexts)->Arg(0)->Arg(1);
BENCHMARK(BM_FillResults)->Arg(0)->Arg(1);
BENCHMARK(BM_FillResultsAndReadTexts)->Arg(0)->Arg(1);
// Arguments: 0 heavy table, 1 synthetic 2560 rows; column 7 (error, numeric)
// or 4 (segment split, text).
BENCHMARK(BM_HeaderSort)->Args({0, 7})->Args({0, 4})->Args({1, 7})->Args({1, 4});
BENCHMARK(BM_StableSortOfParsedKeys)->Args({0, 7})->Args({0, 4})->Args({1, 7})->Args({1, 4});

// ------------------------------------------------------------------------
// What the table adds to a calculation: the details of every row, the
// recommended row and, for an empty search, why it is empty. Measured against
// BM_Search/1, the search of the same heavy request.

namespace {

// Argument 0: all three together; 1: DescribeSetting for every row; 2:
// RecommendedIndex; 3: ExplainNoResults for 666 kbps at 16 MHz, which finds
// nothing.
void BM_Explanations(benchmark::State& state) {
    const auto& request = HeavyRequest();
    const auto results = calc::FindTimings(request);
    const auto empty = MakeRequest("666", "16", "1", false);
    const auto part = state.range(0);
    for (auto _ : state) {
        if (part == 0 || part == 1) {
            for (const auto& result : results) {
                auto details = calc::DescribeSetting(request, result);
                benchmark::DoNotOptimize(details);
            }
        }
        if (part == 0 || part == 2) {
            auto index = calc::RecommendedIndex(request, calc::BusRequest{}, results);
            benchmark::DoNotOptimize(index);
        }
        if (part == 0 || part == 3) {
            auto text = calc::ExplainNoResults(empty, "666", "16", calc::Language::Chinese);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.counters["rows"] = static_cast<double>(results.size());
}

// One tooltip, made when it is shown: the lines of the recommended row and
// the reason it is recommended.
void BM_RowTooltip(benchmark::State& state) {
    const auto& request = HeavyRequest();
    const auto results = calc::FindTimings(request);
    const calc::BusRequest bus;
    const auto pick = *calc::Recommend(request, bus, results);
    const auto& result = results[pick.Index];
    for (auto _ : state) {
        auto lines = calc::SettingLines(request, result, calc::Language::Chinese);
        auto reason = calc::RecommendationReason(request, bus, result, pick.DecidedBy, calc::Language::Chinese);
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(reason.data());
    }
}

// One row's drawing, made when a row's details or the popup show it: what it
// shows, its layout and its SVG (argument 0), and the page's whole "details"
// answer that carries it (argument 1), for the recommended row.
void BM_RowDrawing(benchmark::State& state) {
    const auto& request = HeavyRequest();
    const auto results = calc::FindTimings(request);
    const calc::BusRequest bus;
    const auto& result = results[calc::Recommend(request, bus, results)->Index];
    const std::string details =
        R"({"action":"details","language":"zh","row":1,"parameters":)"
        R"({"rate":"10.5","oscillator":"16","sjw":"1","three_samples":false,"tolerance":true}})";
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const calc::BitDrawing drawing = calc::DescribeBitDrawing(request, bus, result, calc::Language::Chinese);
            std::string svg =
                calc::BitDrawingSvg(calc::LayOutBitDrawing(drawing, calc::PageDrawingWidth, false), "bit");
            benchmark::DoNotOptimize(svg.data());
        } else {
            std::string answer = web::Answer(details);
            benchmark::DoNotOptimize(answer.data());
        }
    }
}

// The page's calculation as its module answers it, here built natively: the
// search, the row texts, the recommendation and the JSON answer the page
// reads. scripts/web --bench measures the same requests in Chromium.
void BM_PageAnswer(benchmark::State& state) {
    const std::string parameters =
        state.range(0) == 0 ? R"({"rate":"125","oscillator":"16","sjw":"1","three_samples":false,"tolerance":false})"
                            : R"({"rate":"10.5","oscillator":"16","sjw":"1","three_samples":false,"tolerance":true})";
    const std::string request = R"({"action":"calculate","language":"en","parameters":)" + parameters + "}";
    for (auto _ : state) {
        std::string answer = web::Answer(request);
        benchmark::DoNotOptimize(answer.data());
    }
}

// What fitting the rows to the bus adds to a calculation: the bus figures of
// every row of the heavy request and the recommendation among the fit rows,
// on the default bus (argument 0) and on a 40 m bus with the network's 80 %
// (argument 1). Measured against BM_Search/1.
void BM_BusFit(benchmark::State& state) {
    const auto& request = HeavyRequest();
    const auto results = calc::FindTimings(request);
    const calc::BusRequest bus = state.range(0) == 0 ? calc::BusRequest{} : *calc::MakeBusRequest("40", "150", "80");
    for (auto _ : state) {
        int fit = 0;
        for (const auto& result : results) {
            fit += calc::DescribeBus(request, bus, result).FitsBus() ? 1 : 0;
        }
        auto pick = calc::Recommend(request, bus, results);
        benchmark::DoNotOptimize(fit);
        benchmark::DoNotOptimize(pick);
    }
    state.counters["rows"] = static_cast<double>(results.size());
}

}  // namespace

BENCHMARK(BM_Explanations)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_RowTooltip);
BENCHMARK(BM_PageAnswer)->Arg(0)->Arg(1);
BENCHMARK(BM_RowDrawing)->Arg(0)->Arg(1);
BENCHMARK(BM_BusFit)->Arg(0)->Arg(1);

namespace {

// A driver header as libraries have them: the registers' addresses, other
// defines and C, and state.range(0) sets named for their oscillator and rate.
std::string Header(int sets) {
    std::string text =
        "#ifndef CAN_H\n#define CAN_H\n#define MCP_CNF3 0x28\n#define MCP_CNF2 0x29\n"
        "#define MCP_CNF1 0x2A\n#define MCP_CANCTRL 0x0F\n"
        "typedef enum { MCP_8MHZ, MCP_16MHZ } clock_t;\n";
    for (int i = 0; i < sets; ++i) {
        const std::string name =
            "MCP_" + std::to_string(8 + i % 3 * 4) + "MHz_" + std::to_string(5 * (i + 1)) + "kBPS_CFG";
        text += "/* set " + std::to_string(i) + " */\n#define " + name + "1 (0x" + std::to_string(10 + i % 60) +
                ")\n#define " + name + "2 (0xB1)\n#define " + name + "3 (0x85)\n";
    }
    return text + "uint8_t mcp_begin(uint32_t rate);\n#endif\n";
}

// A pasted header read and every set judged, as the page does on each pause
// in typing (goal: well under its 60 ms pause; 51 sets are the most a common
// library has).
void BM_CheckHeader(benchmark::State& state) {
    const std::string text = Header(static_cast<int>(state.range(0)));
    const calc::RegisterTextOptions options{};
    for (auto _ : state) {
        auto checked = calc::CheckRegisterText(text, options, calc::BusRequest{}, calc::Language::English);
        benchmark::DoNotOptimize(checked);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_CheckHeader)->Arg(1)->Arg(51)->Arg(500);

namespace {

// Brackets nested state.range(0) deep around a value, in code and in a
// define, as a fuzzer or a generated file has them: the time per bracket
// stays the same at any depth.
void BM_DeepBrackets(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const std::string nested = std::string(depth, '(') + "3" + std::string(depth, ')');
    const std::string text = "x = " + nested + "\nf(" + nested + ", {" + std::string(depth, '{') +
                             std::string(depth, '}') + "})\n#define CNF1 " + nested +
                             "\n#define CNF2 0xBC\n#define CNF3 1\n";
    for (auto _ : state) {
        auto sets = calc::ReadRegisterSets(text);
        benchmark::DoNotOptimize(sets);
    }
    state.counters["per_bracket_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(depth) * 4,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_DeepBrackets)->Arg(1000)->Arg(10000)->Arg(100000);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// ------------------------------------------------------------------------
// The network planner on a heavy network: eight nodes with as many crystals,
// the tolerance ticked, 20 kbps (hundreds of settings per node and SJW).
// Goal: at most 200 x BM_Search/1.

namespace {

void BM_PlanNetwork(benchmark::State& state) {
    auto request = *calc::MakeNetworkRequest("20", false, true);
    const char* nodes[] = {"16", "8", "20", "11.0592", "12", "24", "10", "18.432"};
    for (std::size_t i = 0; i < std::size(nodes); ++i) request.Nodes.push_back(*calc::ReadNode(nodes[i], i));
    for (auto _ : state) {
        auto plan = calc::PlanNetwork(request);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["tolerance_percent"] = calc::PlanNetwork(request)->ToleranceFraction * 100.0;
}

}  // namespace

BENCHMARK(BM_PlanNetwork)->Unit(benchmark::kMillisecond);

namespace {

// The same network from its texts, as the window's planner, quillon-calc
// --node and the page plan it: read, then planned.
void BM_PlanNodeTexts(benchmark::State& state) {
    calc::NetworkTexts texts{.Rate = "20", .Tolerance = true};
    for (const char* oscillator : {"16", "8", "20", "11.0592", "12", "24", "10", "18.432"}) {
        texts.Nodes.push_back(calc::NodeTexts{.Oscillator = oscillator});
    }
    for (auto _ : state) {
        auto answer = calc::PlanNetworkTexts(texts, calc::Language::English);
        benchmark::DoNotOptimize(answer);
    }
}

}  // namespace

BENCHMARK(BM_PlanNodeTexts)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------
// An 8-node plan of every controller at 50 kbps (the TWAI at 80 MHz reaches
// no 20 kbps) with the tolerance ticked,
// the MCP2518FD's thousands of rows among them, and a fixed node: within 200
// times one MCP2515 search (BM_Search/1).

namespace {

void BM_PlanMixedNetwork(benchmark::State& state) {
    auto request = *calc::MakeNetworkRequest("50", false, true);
    // Argument 1: two of the eight are MCP2518FDs; 0: MCP2515s at 20 MHz instead.
    const bool fd = state.range(0) == 1;
    const char* nodes[] = {"mcp=16",
                           "pc=sja1000@16",
                           "stm=bxcan@36",
                           "esp=twai@80",
                           fd ? "fd=mcp251xfd@40" : "fd=20",
                           "slow=8",
                           fd ? "fd20=mcp251xfd@20" : "fd20=20",
                           "car=fixed@50:87.5%"};
    for (std::size_t i = 0; i < std::size(nodes); ++i) request.Nodes.push_back(*calc::ReadNode(nodes[i], i));
    for (auto _ : state) {
        auto plan = calc::PlanNetwork(request);
        benchmark::DoNotOptimize(plan);
    }
    const auto plan = calc::PlanNetwork(request);
    state.counters["tolerance_percent"] = plan ? plan->ToleranceFraction * 100.0 : -1.0;
}

}  // namespace

BENCHMARK(BM_PlanMixedNetwork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------
// Eight nodes of many settings each: seven MCP2518FDs at clocks up to
// 200 MHz and a bxCAN, 10 kbps with the tolerance ticked (tens of thousands
// of settings, most of them off the least error any plan can have).

namespace {

void BM_PlanManySettingsNetwork(benchmark::State& state) {
    auto request = *calc::MakeNetworkRequest("10", false, true);
    const char* nodes[] = {"a=mcp251xfd@200", "b=mcp251xfd@160", "c=bxcan@200",    "d=mcp251xfd@199",
                           "e=mcp251xfd@77",  "f=mcp251xfd@40",  "g=mcp251xfd@20", "h=mcp251xfd@33"};
    for (std::size_t i = 0; i < std::size(nodes); ++i) request.Nodes.push_back(*calc::ReadNode(nodes[i], i));
    for (auto _ : state) {
        auto plan = calc::PlanNetwork(request);
        benchmark::DoNotOptimize(plan);
    }
    const auto plan = calc::PlanNetwork(request);
    state.counters["tolerance_percent"] = plan ? plan->ToleranceFraction * 100.0 : -1.0;
}

}  // namespace

BENCHMARK(BM_PlanManySettingsNetwork)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------
// Another controller's search at its usual clock, 20 kbps with the tolerance
// ticked (every prescaler has bit lengths to try), argument the
// controllers::Kind. Compared with BM_Search/1; the MCP2515's own search is
// not this one.

namespace {

void BM_ControllerSearch(benchmark::State& state) {
    const auto& d = calc::controllers::Of(static_cast<calc::controllers::Kind>(state.range(0)));
    const calc::controllers::Request request{.targetRate = 20000,
                                             .clockHz = d.defaultClockMhz * 1e6,
                                             .sjw = 1,
                                             .threeSamples = false,
                                             .lowFactor = 1.0f - calc::ToleranceFraction,
                                             .highFactor = 1.0f + calc::ToleranceFraction};
    for (auto _ : state) {
        auto rows = calc::controllers::Search(d, request);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(std::string(d.name));
    state.counters["rows"] = static_cast<double>(calc::controllers::Search(d, request).size());
}

}  // namespace

BENCHMARK(BM_ControllerSearch)->DenseRange(0, 4);
