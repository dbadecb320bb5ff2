// The page's JSON entry: the texts it hands the page are calc's and
// quillon-calc's, refusals and bad requests answer instead of ending the
// module.

#include "api.h"
#include "bitdrawing.h"
#include "bus.h"
#include "columns.h"
#include "explain.h"
#include "export.h"
#include "network.h"
#include "quillon_calc.h"
#include "reading.h"
#include "timing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;

Json Ask(const Json& request) { return Json::parse(web::Answer(request.dump())); }

struct Parameters {
    std::string rate = "125";
    std::string oscillator = "16";
    std::string sjw = "1";
    bool threeSamples = false;
    bool tolerance = false;
    std::string busLength{};  // empty: the box left empty
    std::string loopDelay{};
    std::string samplePoint{};
};

Json Request(const char* action, const Parameters& p, const char* language = "en") {
    return {{"action", action},
            {"language", language},
            {"parameters",
             {{"rate", p.rate},
              {"oscillator", p.oscillator},
              {"sjw", p.sjw},
              {"three_samples", p.threeSamples},
              {"tolerance", p.tolerance},
              {"bus", {{"length", p.busLength}, {"loop_delay", p.loopDelay}, {"sample_point", p.samplePoint}}}}}};
}

// What quillon-calc prints for the same parameters and options.
std::string QuillonCalc(const Parameters& p, std::vector<std::string> options, calc::Language language) {
    std::vector<std::string> args = {"--rate", p.rate, "--osc",     p.oscillator,
                                     "--sjw",  p.sjw,  "--samples", p.threeSamples ? "3" : "1"};
    if (p.tolerance) args.push_back("--tolerance");
    for (const auto& [option, text] : {std::pair{"--bus-length", p.busLength}, std::pair{"--loop-delay", p.loopDelay},
                                       std::pair{"--sample-point", p.samplePoint}}) {
        if (!text.empty()) args.insert(args.end(), {option, text});
    }
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out;
    std::ostringstream err;
    cli::RunQuillonCalc(args, out, err, language);
    return out.str();
}

TEST(WebApi, StartChoosesTheLanguageAsTheWindowDoes) {
    const struct {
        std::vector<std::string> languages;
        const char* expected;
    } cases[] = {
        {{"en-US", "zh-CN"}, "en"}, {{"en"}, "en"},    {{"zh-CN", "en-US"}, "zh"},
        {{"de-DE", "en"}, "en"},    {{}, "en"},        {{"zh-TW"}, "zh"},
        {{"de-DE", "zh-CN"}, "zh"}, {{"ja-JP"}, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json(c.languages).dump());
        const Json answer = Ask({{"action", "start"}, {"languages", c.languages}});
        EXPECT_EQ(answer["language"], c.expected);
        EXPECT_EQ(answer["rate_choices"][7], "125");
        EXPECT_EQ(answer["defaults"]["module_oscillator"], "16");
        EXPECT_EQ(answer["bus_defaults"]["sample_point"]["en"], calc::AutoSamplePointText(calc::Language::English));
        EXPECT_EQ(answer["bus_defaults"]["sample_point"]["zh"], calc::AutoSamplePointText(calc::Language::Chinese));
        // The start texts read as the defaults.
        const auto bus = calc::MakeBusRequest(answer["bus_defaults"]["length"].get<std::string>(),
                                              answer["bus_defaults"]["loop_delay"].get<std::string>(),
                                              answer["bus_defaults"]["sample_point"]["zh"].get<std::string>());
        ASSERT_TRUE(bus);
        EXPECT_EQ(bus->LengthM, calc::DefaultBusLengthM);
        EXPECT_EQ(bus->LoopDelayNs, calc::DefaultLoopDelayNs);
        EXPECT_FALSE(bus->NetworkSamplePointPercent);
    }
}

TEST(WebApi, DefaultTableIsTheCalculation) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const calc::Language lang = std::string(language) == "en" ? calc::Language::English : calc::Language::Chinese;
        const Json answer = Ask(Request("calculate", {}, language));
        ASSERT_TRUE(answer["ok"]);
        const auto request = *calc::MakeTimingRequest("125", "16", "1", false, false);
        const auto results = calc::FindTimings(request);
        ASSERT_EQ(answer["rows"].size(), results.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(answer["rows"][i]["row"], i + 1);
            const auto cells = calc::FormatResultRow(static_cast<std::int16_t>(i + 1), results[i]);
            EXPECT_EQ(answer["rows"][i]["cells"], Json(cells));
        }
        for (int column = 0; column < 8; ++column) {
            EXPECT_EQ(answer["headers"][column]["text"], calc::ResultHeadersIn(lang)[column]);
            EXPECT_EQ(answer["headers"][column]["description"], calc::ColumnDescription(column, lang));
            EXPECT_EQ(answer["headers"][column]["mark"], "");
        }
        const calc::BusRequest bus;
        const calc::Recommendation recommended = *calc::Recommend(request, bus, results);
        const calc::TimingResult& pick = results[recommended.Index];
        EXPECT_EQ(answer["recommended"]["row"], recommended.Index + 1);
        EXPECT_EQ(answer["recommended"]["reason"],
                  calc::RecommendationReason(request, bus, pick, recommended.DecidedBy, lang));
        EXPECT_EQ(answer["empty_reason"], "");
        EXPECT_TRUE(answer["rows"][0]["fits_bus"]);

        // The details in the window's order: the setting, then its bus.
        Json details = Request("details", {}, language);
        details["row"] = recommended.Index + 1;
        const Json described = Ask(details);
        auto lines = calc::SettingLines(request, pick, lang);
        lines.push_back(calc::BusLine(request, bus, pick, lang));
        EXPECT_EQ(described["lines"], Json(lines));
        EXPECT_EQ(described["reason"],
                  Json(calc::RecommendationReasonLines(request, bus, pick, recommended.DecidedBy, lang)));
        EXPECT_TRUE(described["faults"].empty());
        details["row"] = 1;
        EXPECT_TRUE(Ask(details)["reason"].empty());
    }
}

TEST(WebApi, NothingFoundSaysWhy) {
    Parameters p;
    p.rate = "666";
    const Json answer = Ask(Request("calculate", p));
    ASSERT_TRUE(answer["ok"]);
    EXPECT_TRUE(answer["rows"].empty());
    EXPECT_TRUE(answer["recommended"].is_null());
    const auto request = *calc::MakeTimingRequest("666", "16", "1", false, false);
    EXPECT_EQ(answer["empty_reason"], calc::ExplainNoResults(request, "666", "16", calc::Language::English));
}

// The explanation holds the details' lines in the order the page shows
// them, each with its part: faults, the reason, the setting, its bus.
TEST(WebApi, DetailsGiveTheExplanationInOrder) {
    Parameters unfit{.rate = "1000", .busLength = "100"};
    for (const Parameters& p : {Parameters{}, unfit}) {
        const Json answer = Ask(Request("calculate", p));
        for (const int row : {1, 2, answer["recommended"].is_null() ? 3 : answer["recommended"]["row"].get<int>()}) {
            SCOPED_TRACE(testing::Message() << p.rate << " row " << row);
            Json details = Request("details", p);
            details["row"] = row;
            const Json described = Ask(details);
            Json expected = Json::array();
            for (const auto& [field, part] : {std::pair{"faults", "fault"}, std::pair{"reason", "reason"}}) {
                for (const Json& line : described[field]) expected.push_back({{"part", part}, {"text", line}});
            }
            const Json& lines = described["lines"];
            ASSERT_FALSE(lines.empty());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                expected.push_back({{"part", i + 1 == lines.size() ? "bus" : "setting"}, {"text", lines[i]}});
            }
            EXPECT_EQ(described["explanation"], expected);
            EXPECT_EQ(described["explanation"].front()["part"], !described["faults"].empty()   ? "fault"
                                                                : !described["reason"].empty() ? "reason"
                                                                                               : "setting");
        }
    }
}

std::string Message(calc::RequestError error) {
    return std::string(calc::RequestErrorMessage(error, calc::Language::Chinese));
}
std::string Message(calc::BusError error) { return std::string(calc::BusErrorMessage(error, calc::Language::Chinese)); }

TEST(WebApi, NoRowFitForTheBusSaysWhyAndMarksTheRows) {
    Parameters p{.rate = "1000", .busLength = "100"};
    const auto request = *calc::MakeTimingRequest("1000", "16", "1", false, false);
    const auto bus = *calc::MakeBusRequest("100", "", "");
    const auto results = calc::FindTimings(request);
    for (bool fixed : {false, true}) {
        Json ask = Request("calculate", p);
        ask["parameters"]["oscillator_fixed"] = fixed;
        const Json answer = Ask(ask);
        ASSERT_EQ(answer["rows"].size(), results.size());
        EXPECT_TRUE(answer["recommended"].is_null());
        EXPECT_EQ(answer["empty_reason"],
                  calc::ExplainNoRowFitsBus(request, bus, results, fixed, calc::Language::English));
        for (const Json& row : answer["rows"]) EXPECT_FALSE(row["fits_bus"]);
    }
    Json details = Request("details", p);
    details["row"] = 1;
    EXPECT_EQ(Ask(details)["faults"], Json(calc::BusFaultLines(request, bus, results[0], calc::Language::English)));
    EXPECT_FALSE(Ask(details)["faults"].empty());
}

TEST(WebApi, RefusalsAreTheWindowsMessages) {
    const struct {
        Parameters parameters;
        const char* refusal;
        std::string message;
    } cases[] = {
        {{.sjw = "5"}, "sjw", Message(calc::RequestError::SjwOutOfRange)},
        {{.sjw = "x"}, "sjw", Message(calc::RequestError::SjwOutOfRange)},
        {{.rate = "-1"}, "rate", Message(calc::RequestError::RateOutOfRange)},
        {{.oscillator = "1e400"}, "oscillator", Message(calc::RequestError::OscillatorOutOfRange)},
        {{.rate = "0", .oscillator = "0"},
         "zero_rate_and_oscillator",
         Message(calc::RequestError::ZeroRateAndOscillator)},
        {{.busLength = "-1"}, "bus_length", Message(calc::BusError::LengthOutOfRange)},
        {{.loopDelay = "ns"}, "loop_delay", Message(calc::BusError::LoopDelayOutOfRange)},
        {{.samplePoint = "40"}, "sample_point", Message(calc::BusError::SamplePointOutOfRange)},
        // The timing boxes are read first.
        {{.sjw = "0", .busLength = "-1"}, "sjw", Message(calc::RequestError::SjwOutOfRange)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        for (const char* action : {"calculate", "details", "export"}) {
            Json request = Request(action, c.parameters, "zh");
            request["row"] = 1;
            request["format"] = "csv";
            const Json answer = Ask(request);
            EXPECT_FALSE(answer["ok"]);
            EXPECT_EQ(answer["refusal"], c.refusal);
            EXPECT_EQ(answer["message"], c.message);
        }
        EXPECT_EQ(Ask(Request("calculate", c.parameters))["headers"].size(), 8u);
    }
}

// Every copy and the CSV file are quillon-calc's texts, byte for byte.
// How each box was read, under its name, whether or not the parameters are
// refused; "" for the boxes read cleanly.
TEST(WebApi, CalculateSaysHowEachBoxWasRead) {
    const auto note = [](calc::Box box, const std::string& text, calc::Language language) {
        return calc::ReadingNote(box, text, language).value_or("");
    };
    for (const char* code : {"en", "zh"}) {
        SCOPED_TRACE(code);
        const calc::Language language = std::string(code) == "en" ? calc::Language::English : calc::Language::Chinese;
        Parameters p;
        p.rate = "83,333";
        p.tolerance = true;
        p.sjw = "1.5";
        p.busLength = "0x7D";
        p.loopDelay = "150 ns";
        p.samplePoint = "87,5";
        Json answer = Ask(Request("calculate", p, code));
        ASSERT_TRUE(answer["ok"].get<bool>());
        // The table is the one of the values read.
        Parameters plain = p;
        plain.rate = "83";
        plain.sjw = "2";
        plain.busLength = "0";
        plain.samplePoint = "87";
        EXPECT_EQ(answer["rows"], Ask(Request("calculate", plain, code))["rows"]);
        EXPECT_EQ(answer["notes"], (Json{{"rate", note(calc::Box::Rate, p.rate, language)},
                                         {"oscillator", ""},
                                         {"sjw", note(calc::Box::Sjw, p.sjw, language)},
                                         {"length", note(calc::Box::BusLength, p.busLength, language)},
                                         {"loop_delay", ""},
                                         {"sample_point", note(calc::Box::SamplePoint, p.samplePoint, language)}}));
        EXPECT_NE(answer["notes"]["rate"], "");

        p.sjw = "5x";
        answer = Ask(Request("calculate", p, code));
        EXPECT_FALSE(answer["ok"].get<bool>());
        EXPECT_EQ(answer["refusal"], "sjw");
        EXPECT_EQ(answer["notes"]["sjw"], note(calc::Box::Sjw, "5x", language));
        EXPECT_NE(answer["notes"]["sjw"], "");
    }
    const Json clean = Ask(Request("calculate", Parameters{}));
    for (const auto& [name, text] : clean["notes"].items()) EXPECT_EQ(text, "") << name;
    EXPECT_EQ(clean["notes"].size(), 6u);
}

TEST(WebApi, ExportsAreQuillonCalcsOutput) {
    const Parameters requests[] = {
        {},
        {.rate = "500", .oscillator = "8", .sjw = "2", .threeSamples = true},
        {.rate = "10.5", .oscillator = "20", .tolerance = true},
        {.rate = "83.333", .oscillator = "16", .sjw = "4", .tolerance = true},
        {.rate = "1000", .busLength = "12", .loopDelay = "120", .samplePoint = "80"},
        {.rate = "250", .sjw = "3", .busLength = "40", .samplePoint = "auto"},
    };
    for (const Parameters& p : requests) {
        for (const auto& [code, language] :
             {std::pair{"en", calc::Language::English}, std::pair{"zh", calc::Language::Chinese}}) {
            SCOPED_TRACE(p.rate + " kbps, " + code);
            Json request = Request("export", p, code);
            for (const calc::Format format :
                 {calc::Format::Csv, calc::Format::Json, calc::Format::C, calc::Format::Bytes, calc::Format::IpLink,
                  calc::Format::Networkd, calc::Format::Interfaces, calc::Format::Overlay}) {
                const std::string name(calc::FormatName(format));
                SCOPED_TRACE(name);
                request["format"] = name;
                request.erase("row");
                EXPECT_EQ(Ask(request)["text"], QuillonCalc(p, {"--format", name}, language));
                if (!calc::IsOneRowFormat(format)) continue;
                request["row"] = 2;
                EXPECT_EQ(Ask(request)["text"], QuillonCalc(p, {"--format", name, "--row", "2"}, language));
            }
            request["format"] = "iplink";
            request["interface"] = "can1";
            request["row"] = 1;
            EXPECT_EQ(Ask(request)["text"],
                      QuillonCalc(p, {"--format", "iplink", "--row", "1", "--interface", "can1"}, language));
        }
    }
}

// A header with several sets: each listed with quillon-calc's verdict, the
// first set of values shown unless another is chosen, addresses passed over.
TEST(WebApi, RegisterCheckListsTheSetsOfAHeader) {
    const std::string header =
        "#define MCP_CNF3 0x28\n#define MCP_CNF2 0x29\n#define MCP_CNF1 0x2A\n"
        "#define MCP_16MHz_500kBPS_CFG1 0x00\n#define MCP_16MHz_500kBPS_CFG2 0xF0\n"
        "#define MCP_16MHz_500kBPS_CFG3 0x86\n"
        "#define MCP_20MHz_50kBPS_CFG1 0x18\n#define MCP_20MHz_50kBPS_CFG2 0xB6\n"
        "#define MCP_20MHz_50kBPS_CFG3 0x04\n";
    Json request = Request("decode", {}, "en");
    request["registers"] = header;
    const Json first = Ask(request);
    ASSERT_TRUE(first["ok"]) << first.dump();
    ASSERT_EQ(first["sets"].size(), 3u);
    EXPECT_EQ(first["sets"][0]["verdict"], "addresses of the registers, not values");
    EXPECT_EQ(first["sets"][1]["name"], "MCP_16MHz_500kBPS");
    EXPECT_EQ(first["sets"][1]["verdict"], "ok");
    EXPECT_EQ(first["sets"][2]["verdict"], "rate missed: -60.0000 % from 50 kbps");
    EXPECT_EQ(first["sets"][2]["fails"], true);
    EXPECT_EQ(first["set"], 1);
    EXPECT_EQ(first["cells"][2], "F0");

    request["set"] = 2;
    const Json missed = Ask(request);
    EXPECT_EQ(missed["cells"][1], "18");
    EXPECT_EQ(missed["rate_missed"], "Rate 20.00 kbps, not the 50 kbps its name claims (error -60.0000 %)");
    EXPECT_EQ(missed["exports"]["bytes"], "0x18, 0xB6, 0x04\n");
    // Read at the 20 MHz its name claims: no table at the box's 16 MHz lists it.
    EXPECT_EQ(missed["table"]["problem"], "other_oscillator");
    EXPECT_EQ(missed["table"]["status"], calc::Pattern(calc::Msg::ShownOtherOscillator, calc::Language::English));
    request["set"] = 0;
    EXPECT_FALSE(Ask(request)["ok"]);
}

// Show in table: the boxes the decoded bytes give (calc::TableEntryFor:
// the rate as the table shows it, their SJW and samples, the tolerance when
// the row needs it) calculate a table whose row "row" has the bytes' timing;
// bytes no table lists say why.
TEST(WebApi, DecodedBytesNameTheBoxesThatListTheirRow) {
    const struct {
        const char* registers;
        const char* oscillator;
        bool toleranceOn;
        Json table;
    } cases[] = {
        {"03 BC 01",
         "16",
         false,
         {{"rate", "125"}, {"sjw", "1"}, {"three_samples", false}, {"tolerance", false}, {"tolerance_added", false}}},
        {"41 F1 05",
         "8",
         false,
         {{"rate", "125"}, {"sjw", "2"}, {"three_samples", true}, {"tolerance", false}, {"tolerance_added", false}}},
        {"02 BC 01",
         "16",
         false,
         {{"rate", "166.67"}, {"sjw", "1"}, {"three_samples", false}, {"tolerance", true}, {"tolerance_added", true}}},
        {"02 BC 01",
         "16",
         true,
         {{"rate", "166.67"}, {"sjw", "1"}, {"three_samples", false}, {"tolerance", true}, {"tolerance_added", false}}},
        // BTLMODE 0 and WAKFIL: the row's bytes differ, the timing does not.
        {"03 3C 45", "16", false, {{"sjw", "1"}, {"differs", {"btlmode", "sof_wakfil"}}}},
        {"C3 80 07",
         "16",
         false,
         {{"ok", false},
          {"problem", "breaks_search_rule"},
          {"status",
           "No row of the table shows these bytes: they break a rule every row keeps (above). "
           "The table is unchanged."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registers) + " at " + c.oscillator + " MHz");
        Parameters p{.rate = "500", .oscillator = c.oscillator, .tolerance = c.toleranceOn};
        Json request = Request("decode", p);
        request["registers"] = c.registers;
        const Json decoded = Ask(request);
        ASSERT_TRUE(decoded["ok"]) << decoded.dump();
        const Json& table = decoded["table"];
        for (const auto& [field, value] : c.table.items()) EXPECT_EQ(table[field], value) << field;
        if (!table["ok"]) continue;

        p.rate = table["rate"];
        p.sjw = table["sjw"];
        p.threeSamples = table["three_samples"];
        p.tolerance = table["tolerance"];
        const Json answer = Ask(Request("calculate", p));
        const auto& rows = answer["rows"];
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const Json& r) { return r["row"] == table["row"]; });
        ASSERT_NE(row, rows.end());
        // The same prescaler and segments: the same split and achieved rate.
        EXPECT_EQ((*row)["cells"][4], decoded["cells"][4]);
        EXPECT_EQ((*row)["cells"][6], decoded["cells"][6]);
        // The status names the row the page selects, and its other bytes.
        const std::string status = table["status"];
        EXPECT_TRUE(status.starts_with("Calculated for " + std::string(table["rate"]) + " kbps")) << status;
        EXPECT_NE(status.find("row " + table["row"].dump() + " of the table"), std::string::npos) << status;
        const auto bytes = [](const Json& cells) {
            const auto two = [](const Json& cell) {
                return std::string(cell).size() == 1 ? "0" + std::string(cell) : std::string(cell);
            };
            return two(cells[1]) + " " + two(cells[2]) + " " + two(cells[3]);
        };
        EXPECT_EQ(status.find("Its bytes are " + bytes((*row)["cells"])) != std::string::npos,
                  bytes((*row)["cells"]) != bytes(decoded["cells"]))
            << status;
    }
}

// The texts the page is built with: the same names in both languages, each
// a text of its own (a name mapped to another's message would show twice).
TEST(WebApi, TextsNameEachSharedTextOnceInBothLanguages) {
    const Json answer = Ask({{"action", "texts"}});
    ASSERT_TRUE(answer["ok"]) << answer.dump();
    const Json& texts = answer["texts"];
    ASSERT_EQ(texts.size(), 2u);
    std::vector<std::string> names;
    for (const auto& [name, text] : texts["en"].items()) names.push_back(name);
    EXPECT_GT(names.size(), 20u);
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const Json& in = texts[language];
        std::set<std::string> seen;
        ASSERT_EQ(in.size(), names.size());
        for (const std::string& name : names) {
            ASSERT_TRUE(in.contains(name)) << name;
            const std::string text = in[name];
            EXPECT_FALSE(text.empty()) << name;
            EXPECT_TRUE(seen.insert(text).second) << name << ": " << text;
        }
    }
    EXPECT_EQ(texts["zh"]["rate"], "波特率值");
    EXPECT_EQ(texts["en"]["decodeTitle"], "Check register values");
}

// The planner's node limit and default clock reach the page with its texts:
// without them its Add button would never stop, and its hint would name no
// default. They are the plan's own: a node beyond the limit is refused.
TEST(WebApi, TextsCarryThePlannersLimits) {
    const Json answer = Ask({{"action", "texts"}});
    ASSERT_TRUE(answer["ok"]) << answer.dump();
    const Json& limits = answer["limits"];
    ASSERT_TRUE(limits["maxNodes"].is_number_integer()) << answer.dump();
    EXPECT_EQ(limits["maxNodes"], 16);
    EXPECT_EQ(limits["defaultClockPpm"], "100");
    Json nodes = Json::array();
    for (int i = 0; i <= limits["maxNodes"].get<int>(); ++i)
        nodes.push_back({{"name", "n" + std::to_string(i)}, {"oscillator", "16"}});
    Json request = Request("plan", Parameters{});
    request["nodes"] = nodes;
    const Json refused = Ask(request);
    EXPECT_FALSE(refused["ok"]) << refused.dump();
    EXPECT_NE(refused.dump().find("1 ~ 16 nodes"), std::string::npos) << refused.dump();
    nodes.erase(nodes.end() - 1);
    request["nodes"] = nodes;
    EXPECT_NE(Ask(request).dump().find("\"plan\""), std::string::npos);
}

// The register check reads bytes as quillon-calc --decode does and says the
// same: the row, its lines, the rules broken, every export.
TEST(WebApi, RegisterCheckIsQuillonCalcsDecode) {
    const struct {
        const char* registers;
        Parameters parameters;
    } cases[] = {
        {"03 BC 01", {}},
        {"0x03 0x80 0x00", {.rate = ""}},
        {"#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n#define MCP2515_CNF3 0x01",
         {.rate = "250", .oscillator = "8", .busLength = "300"}},
        {"{0x00, 0x90, 0x02}", {.rate = "1000", .busLength = "40", .samplePoint = "80"}},
    };
    for (const auto& c : cases) {
        for (const auto& [code, language] :
             {std::pair{"en", calc::Language::English}, std::pair{"zh", calc::Language::Chinese}}) {
            SCOPED_TRACE(std::string(c.registers) + ", " + code);
            std::vector<std::string> args = {"--decode", c.registers, "--osc", c.parameters.oscillator};
            if (!c.parameters.rate.empty()) args.insert(args.end(), {"--rate", c.parameters.rate});
            const Parameters& p = c.parameters;
            for (const auto& [option, text] :
                 {std::pair{"--bus-length", p.busLength}, std::pair{"--sample-point", p.samplePoint}}) {
                if (!text.empty()) args.insert(args.end(), {option, text});
            }
            Json request = Request("decode", p, code);
            request["registers"] = c.registers;
            const Json answer = Ask(request);
            ASSERT_TRUE(answer["ok"]) << answer.dump();

            std::ostringstream out, err;
            cli::RunQuillonCalc(args, out, err, language);
            std::string broken;
            if (answer["rate_missed"] != "") broken = answer["rate_missed"].get<std::string>() + "\n";
            for (const auto& line : answer["broken"]) broken += line.get<std::string>() + "\n";
            EXPECT_EQ(broken, err.str());
            // The warnings the page marks: the rules broken, then a bus not covered.
            const Json decoded = Json::parse(answer["exports"]["json"].get<std::string>());
            const bool covers = decoded.is_array() ? decoded[0]["covers_bus"] : decoded["covers_bus"];
            EXPECT_EQ(answer["warnings"], answer["broken"].size() + (covers ? 0 : 1));
            std::string lines;
            for (const auto& line : answer["lines"]) lines += line.get<std::string>() + "\n";
            EXPECT_TRUE(out.str().ends_with("\n" + lines)) << out.str();
            const calc::RowTexts cells = answer["cells"].get<calc::RowTexts>();
            EXPECT_TRUE(out.str().starts_with(calc::RowsAsTable(std::vector{cells}, language)));
            for (const char* format : {"c", "bytes", "iplink", "networkd", "interfaces", "overlay", "json"}) {
                std::vector<std::string> withFormat = args;
                withFormat.insert(withFormat.end(), {"--format", format});
                std::ostringstream formatted, ignored;
                cli::RunQuillonCalc(withFormat, formatted, ignored, language);
                EXPECT_EQ(answer["exports"][format], formatted.str()) << format;
            }
        }
    }
}

// Linux's own text in the register box: each interface as quillon-calc
// --decode-file reads it, its lines and every copy; a text that runs nothing
// is refused with what it holds.
TEST(WebApi, LinuxTextIsQuillonCalcsDecodeFile) {
    const struct {
        const char* text;
        Parameters parameters;
    } cases[] = {
        {"ip link set dev can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2 sjw 1\n", {}},
        {"[Match]\nName=can1\n[CAN]\nTimeQuantaNSec=250\nPropagationSegment=2\nPhaseBufferSegment1=3\n"
         "PhaseBufferSegment2=2\nSyncJumpWidth=1\nTripleSampling=yes\n",
         {.rate = "", .oscillator = "8", .busLength = "20"}},
        {"3: can0: <NOARP,UP,LOWER_UP,ECHO> mtu 16 qdisc pfifo_fast state UP\n    link/can  promiscuity 0\n"
         "    can state ERROR-ACTIVE restart-ms 0\n\t bitrate 250000 sample-point 0.750\n"
         "\t tq 500 prop-seg 2 phase-seg1 3 phase-seg2 2 sjw 1 brp 6\n\t clock 12000000\n",
         {.rate = ""}},
    };
    for (const auto& c : cases) {
        for (const auto& [code, language] :
             {std::pair{"en", calc::Language::English}, std::pair{"zh", calc::Language::Chinese}}) {
            SCOPED_TRACE(std::string(c.text) + ", " + code);
            Json request = Request("decode", c.parameters, code);
            request["registers"] = c.text;
            const Json answer = Ask(request);
            ASSERT_TRUE(answer["ok"]) << answer.dump();
            EXPECT_TRUE(answer["linux"]);
            std::vector<std::string> args = {"--decode-file", "-", "--osc", c.parameters.oscillator};
            if (!c.parameters.rate.empty()) args.insert(args.end(), {"--rate", c.parameters.rate});
            if (!c.parameters.busLength.empty()) args.insert(args.end(), {"--bus-length", c.parameters.busLength});
            std::istringstream in(c.text);
            std::ostringstream out, err;
            cli::RunQuillonCalc(args, in, out, err, language);
            std::string lines;
            for (const auto& line : answer["lines"]) lines += line.get<std::string>() + "\n";
            EXPECT_EQ(lines, out.str());
            for (const char* format : {"c", "bytes", "iplink", "networkd", "interfaces", "overlay", "json"}) {
                std::vector<std::string> withFormat = args;
                withFormat.insert(withFormat.end(), {"--format", format});
                std::istringstream again(c.text);
                std::ostringstream formatted, ignored;
                cli::RunQuillonCalc(withFormat, again, formatted, ignored, language);
                EXPECT_EQ(answer["exports"][format], formatted.str()) << format;
            }
        }
    }
    Json nothing = Request("decode", {}, "en");
    nothing["registers"] = "ip link set can0 type can bitrate 125000 tq 500\n";
    const Json refused = Ask(nothing);
    EXPECT_FALSE(refused["ok"]);
    EXPECT_EQ(refused["refusal"], "linux_text");
    EXPECT_NE(refused["message"].get<std::string>().find("bitrate and a tq"), std::string::npos) << refused.dump();
}

TEST(WebApi, RegisterTextsThatAreNotBytesAreRefused) {
    for (const char* text : {"", "03 BG 01", "03 BC", "03 1BC 01", "#define CNF1 3\n#define CNF2 0xBC"}) {
        SCOPED_TRACE(text);
        Json request = Request("decode", {});
        request["registers"] = text;
        const Json answer = Ask(request);
        EXPECT_FALSE(answer["ok"]);
        EXPECT_EQ(answer["refusal"], "registers");
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunQuillonCalc({"--decode", text}, out, err, calc::Language::English), cli::kExitUsage);
        EXPECT_EQ(answer["message"].get<std::string>() + "\n", err.str());
    }
    // The oscillator and rate boxes are read first, as quillon-calc reads them.
    Json request = Request("decode", {.rate = "-5"});
    request["registers"] = "03 BC 01";
    EXPECT_EQ(Ask(request)["refusal"], "rate");
    request = Request("decode", {.oscillator = "0"});
    request["registers"] = "03 BC 01";
    EXPECT_EQ(Ask(request)["refusal"], "oscillator");
}

TEST(WebApi, CopiedRowsAreTheRowsAsShown) {
    Json request = Request("export", {});
    request["format"] = "tsv";
    request["rows"] = {20, 1};
    const std::string tsv = Ask(request)["text"];
    EXPECT_EQ(tsv,
              "No.\tCNF1 (Hex)\tCNF2 (Hex)\tCNF3 (Hex)\tNBT:PS:PS1:PS2\tSample point\t"
              "Actual rate kbps\tError\n"
              "20\t3\tBC\t1\t16:5:8:2\t87.50%\t125.00\t0.0000%\n"
              "1\t3\tB0\t6\t16:1:7:7\t56.25%\t125.00\t0.0000%\n");

    // Without a list, every row in the order shown, as in the CSV file.
    request = Request("export", {});
    request["format"] = "csv";
    request["sort"] = {{{"column", 5}, {"descending", true}}};
    Json calculate = Request("calculate", {});
    calculate["sort"] = request["sort"];
    const Json sorted = Ask(calculate);
    const std::string csv = Ask(request)["text"];
    const std::string firstRow = sorted["rows"][0]["cells"][0];
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2, firstRow.size() + 1), firstRow + ",");
    EXPECT_EQ(Ask(request)["file_name"], "quillon-125kbps-16MHz.csv");
}

TEST(WebApi, RequestsThePageNeverSendsAreAnsweredWithAnError) {
    Json noRow = Request("details", {});
    Json farRow = Request("details", {});
    farRow["row"] = 45;
    Json badFormat = Request("export", {});
    badFormat["format"] = "xml";
    Json badSort = Request("calculate", {});
    badSort["sort"] = {{{"column", 8}, {"descending", false}}};
    Json badRows = Request("export", {});
    badRows["format"] = "tsv";
    badRows["rows"] = {"1"};
    Json numberRate = Request("calculate", {});
    numberRate["parameters"]["rate"] = 125;
    Json noLanguage = Request("calculate", {});
    noLanguage.erase("language");
    const std::string cases[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"action": 1})",
        R"({"action": "draw"})",
        R"({"action": "start"})",
        noRow.dump(),
        farRow.dump(),
        badFormat.dump(),
        badSort.dump(),
        badRows.dump(),
        numberRate.dump(),
        noLanguage.dump(),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const Json answer = Json::parse(web::Answer(text));
        EXPECT_FALSE(answer["ok"]);
        EXPECT_TRUE(answer["error"].is_string());
    }
}

TEST(WebApi, TypedTextThatIsNotUtf8StillGivesJson) {
    // The page sends UTF-8; a broken sequence quoted back is replaced.
    const std::string request = R"({"action":"calculate","language":"en","parameters":)"
                                R"({"rate":"0)"
                                "\xC3"
                                R"(","oscillator":"16","sjw":"1",)"
                                R"("three_samples":false,"tolerance":false}})";
    const std::string answer = web::Answer(request);
    EXPECT_FALSE(Json::parse(answer, nullptr, false).is_discarded()) << answer;
}

// The network planner: the table format is quillon-calc's --node table, the
// copies its other formats; a node that cannot be read is refused with its
// place; malformed requests are errors, not crashes.
TEST(WebApi, PlanIsQuillonCalcs) {
    Parameters p;
    p.rate = "250";
    p.busLength = "40";
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const calc::Language l = std::string(language) == "en" ? calc::Language::English : calc::Language::Chinese;
        Json request = Request("plan", p, language);
        request["nodes"] = Json::array({{{"name", "old"}, {"oscillator", "16"}, {"bytes", "01 B5 01"}},
                                        {{"name", "new8"}, {"oscillator", "8"}, {"bytes", ""}},
                                        {{"name", ""}, {"oscillator", "20"}}});
        const Json answer = Ask(request);
        ASSERT_TRUE(answer["ok"]) << answer.dump();
        const std::vector<std::string> nodes = {"--node", "old=16:01 B5 01", "--node", "new8=8", "--node", "20"};
        for (const char* format : {"table", "c", "bytes", "iplink", "json"}) {
            std::vector<std::string> args = {"--rate", "250", "--bus-length", "40", "--format", format};
            args.insert(args.end(), nodes.begin(), nodes.end());
            std::ostringstream out, err;
            ASSERT_EQ(cli::RunQuillonCalc(args, out, err, l), 0) << err.str();
            EXPECT_EQ(answer["plan"]["exports"][format], out.str()) << format;
        }
        EXPECT_EQ(answer["plan"]["rows"].size(), 3u);
        EXPECT_EQ(answer["plan"]["rows"][2][0], "node3");
        EXPECT_EQ(answer["plan"]["node_exports"][1]["bytes"], "new8: 0x00, 0xB5, 0x01\n");
    }

    // A node's own loop delay, as --node-loop-delay gives it.
    Json slow = Request("plan", p);
    slow["nodes"] = Json::array(
        {{{"name", "a"}, {"oscillator", "16"}}, {{"name", "b"}, {"oscillator", "8"}, {"loop_delay", "250"}}});
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunQuillonCalc({"--rate", "250", "--bus-length", "40", "--node", "a=16", "--node", "b=8",
                                   "--node-loop-delay", "b=250", "--format", "json"},
                                  out, err, calc::Language::English),
              0);
    EXPECT_EQ(Ask(slow)["plan"]["exports"]["json"], out.str());

    // Each node's clock, as --node-clock gives it; a cell read only in part
    // is noted, the plan made at what was read; names whose defines collide
    // are refused, the second one's place given; a clock that is no number
    // is refused as the node's.
    struct ClockCase {
        Json nodes;
        std::vector<std::string> args;  // quillon-calc's nodes; empty: refused
        std::vector<std::string> notes;
        const char* refusal = "";
        int node = 0;
    };
    const ClockCase clockCases[] = {
        {Json::array({{{"name", "a"}, {"oscillator", "16"}, {"clock", "30"}},
                      {{"name", "b"}, {"oscillator", "8"}, {"clock", "0.5%"}}}),
         {"--node", "a=16", "--node", "b=8", "--node-clock", "a=30", "--node-clock", "b=0.5%"},
         {}},
        {Json::array({{{"name", "a"}, {"oscillator", "16"}}, {{"name", "b"}, {"oscillator", "11,0592"}}}),
         {"--node", "a=16", "--node", "b=11"},
         {"Node b: 11,0592 was read as 11 MHz: the text from ',' on is not a number here; for 11.0592 type "
          "a point."}},
        {Json::array(
             {{{"name", "a"}, {"oscillator", "16"}, {"loop_delay", "150x"}}, {{"name", "b"}, {"oscillator", "8"}}}),
         {"--node", "a=16", "--node", "b=8", "--node-loop-delay", "a=150"},
         {"Node a: 150x was read as 150 ns: the text from 'x' on is not a number here."}},
        {Json::array({{{"name", "x-1"}, {"oscillator", "16"}}, {{"name", "X_1"}, {"oscillator", "8"}}}),
         {},
         {},
         "node_names",
         1},
        {Json::array(
             {{{"name", "a"}, {"oscillator", "16"}}, {{"oscillator", "8"}}, {{"name", "node2"}, {"oscillator", "8"}}}),
         {},
         {},
         "node_names",
         2},
        {Json::array({{{"name", "a"}, {"oscillator", "16"}, {"clock", "fast"}}}), {}, {}, "node", 0},
    };
    for (const ClockCase& c : clockCases) {
        SCOPED_TRACE(c.nodes.dump());
        Json request = Request("plan", p);
        request["nodes"] = c.nodes;
        const Json answer = Ask(request);
        if (c.args.empty()) {
            EXPECT_FALSE(answer["ok"]);
            EXPECT_EQ(answer["refusal"], c.refusal);
            EXPECT_EQ(answer["node"], c.node);
            continue;
        }
        ASSERT_TRUE(answer["ok"]) << answer.dump();
        EXPECT_EQ(answer["notes"], Json(c.notes));
        std::vector<std::string> args = {"--rate", "250", "--bus-length", "40", "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::ostringstream json, errors;
        ASSERT_EQ(cli::RunQuillonCalc(args, json, errors, calc::Language::English), 0) << errors.str();
        EXPECT_EQ(answer["plan"]["exports"]["json"], json.str());
    }

    Json none = Request("plan", p);
    none["nodes"] = Json::array({{{"name", "a"}, {"oscillator", "16"}, {"bytes", "03 BC 01"}}});
    const Json why = Ask(none);
    ASSERT_TRUE(why["ok"]);
    EXPECT_TRUE(why["plan"].is_null());
    EXPECT_FALSE(why["why"].empty());

    Json bad = Request("plan", p);
    bad["nodes"] = Json::array({{{"name", "a"}, {"oscillator", "16"}}, {{"name", "<b>x</b>"}, {"oscillator", "16"}}});
    const Json refused = Ask(bad);
    EXPECT_FALSE(refused["ok"]);
    EXPECT_EQ(refused["refusal"], "node");
    EXPECT_EQ(refused["node"], 1);

    for (const Json& nodes : {Json(), Json::array(), Json::array({1}), Json::array({{{"oscillator", 16}}})}) {
        Json malformed = Request("plan", p);
        if (!nodes.is_null()) malformed["nodes"] = nodes;
        const Json answer = Ask(malformed);
        EXPECT_FALSE(answer["ok"]);
        EXPECT_TRUE(answer["error"].is_string()) << nodes.dump();
    }
}

}  // namespace

// The page's drawings are calc's SVG, byte for byte, for a row and for bytes.
TEST(WebApi, DrawingsAreCalcsSvg) {
    for (const auto& [code, language] :
         {std::pair{"en", calc::Language::English}, std::pair{"zh", calc::Language::Chinese}}) {
        SCOPED_TRACE(code);
        const Parameters p{.rate = "1000", .busLength = "40"};
        const auto request = *calc::MakeTimingRequest("1000", "16", "1", false, false);
        const auto bus = *calc::MakeBusRequest("40", "", "");
        const auto results = calc::FindTimings(request);
        Json details = Request("details", p, code);
        details["row"] = 3;
        const Json row = Ask(details)["drawing"];
        EXPECT_EQ(row["svg"], calc::BitDrawingSvg(
                                  calc::LayOutBitDrawing(calc::DescribeBitDrawing(request, bus, results[2], language),
                                                         calc::PageDrawingWidth, false),
                                  "row-bit"));
        EXPECT_EQ(row["file_name"], calc::BitDrawingFileName(results[2]));
        // The file is quillon-calc's --format svg, and the export's "svg".
        EXPECT_EQ(row["document"], QuillonCalc(p, {"--format", "svg", "--row", "3"}, language));
        Json exported = Request("export", p, code);
        exported["format"] = "svg";
        exported["row"] = 3;
        EXPECT_EQ(Ask(exported)["text"], row["document"]);

        Json decode = Request("decode", p, code);
        decode["registers"] = "C3 80 07";
        const auto setting = calc::Decode({0xC3, 0x80, 0x07}, 16e6, 1e6, bus);
        EXPECT_EQ(Ask(decode)["drawing"]["svg"],
                  calc::BitDrawingSvg(calc::LayOutBitDrawing(calc::DescribeBitDrawing(setting, bus, language),
                                                             calc::PageDrawingWidth, false),
                                      "check-bit"));
    }
}

// Driver code in the register check: the page lists the sets quillon-calc
// --decode-file finds in the same file, with the same verdicts at the same
// oscillator and bus.
TEST(WebApi, RegisterCheckListsDriverCodesSetsAsQuillonCalc) {
    const struct {
        const char* file;
        const char* bus;
        const char* rate = "";  // the page's rate box: sets that claim no rate are not judged by it
    } cases[] = {
        {"write_calls.c", ""},
        {"burst.c", ""},
        {"switch_case.c", "40"},
        {"python_dict.py", ""},
        {"python_dict.py", "40"},
        {"go_consts.go", ""},
        {"csharp_switch.cs", ""},
        {"value_lists.h", ""},
        {"unread.h", ""},
        {"micropython_osc.py", ""},
        {"micropython_osc.py", "", "125"},
    };
    for (const auto& c : cases) {
        for (const auto& [code, language] :
             {std::pair{"en", calc::Language::English}, std::pair{"zh", calc::Language::Chinese}}) {
            SCOPED_TRACE(std::string(c.file) + " at " + c.bus + " m, " + code);
            const std::string path = std::string(QUILLON_TEST_CODE) + "/" + c.file;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            Json request = Request("decode", {.rate = c.rate, .busLength = c.bus}, code);
            request["registers"] = text.str();
            const Json answer = Ask(request);
            ASSERT_TRUE(answer["ok"]) << answer.dump();

            std::vector<std::string> args = {"--decode-file", path, "--format", "json", "--osc", "16"};
            if (*c.bus != '\0') args.insert(args.end(), {"--bus-length", c.bus});
            std::ostringstream out, err;
            cli::RunQuillonCalc(args, out, err, language);
            const Json sets = Json::parse(out.str());
            ASSERT_EQ(answer["sets"].size(), sets.size());
            for (std::size_t i = 0; i < sets.size(); ++i) {
                EXPECT_EQ(answer["sets"][i]["name"], sets[i]["set"]);
                EXPECT_EQ(answer["sets"][i]["verdict"], sets[i]["verdict_text"]);
            }
        }
    }
}

// The page takes the planner's node limit and the table's column indexes
// from the start answer: they are calc's, and a plan holds exactly that many
// nodes.
TEST(WebApi, StartGivesCalcsNodeLimitAndColumnIndexes) {
    const Json start = Ask({{"action", "start"}, {"languages", Json::array()}});
    EXPECT_EQ(start["limits"]["nodes"], calc::MaxNetworkNodes);
    ASSERT_EQ(start["columns"].size(), static_cast<std::size_t>(calc::ColumnCount));
    std::set<int> indexes;
    for (const auto& [name, index] : start["columns"].items()) indexes.insert(index.get<int>());
    EXPECT_EQ(indexes.size(), static_cast<std::size_t>(calc::ColumnCount)) << start["columns"].dump();
    EXPECT_EQ(start["columns"]["segments"], calc::ColumnIndex(calc::Column::Segments));
    EXPECT_EQ(start["columns"]["error"], calc::ColumnIndex(calc::Column::Error));

    Parameters p;
    p.rate = "250";
    for (const std::size_t count : {calc::MaxNetworkNodes, calc::MaxNetworkNodes + 1}) {
        SCOPED_TRACE(count);
        Json request = Request("plan", p);
        request["nodes"] = Json::array();
        for (std::size_t i = 0; i < count; ++i) {
            request["nodes"].push_back({{"name", "n" + std::to_string(i + 1)}, {"oscillator", "16"}});
        }
        const Json answer = Ask(request);
        if (count <= calc::MaxNetworkNodes) {
            EXPECT_TRUE(answer["ok"]) << answer.dump();
        } else {
            EXPECT_EQ(answer["error"], "\"nodes\" must hold 1 ~ 16 nodes") << answer.dump();
        }
    }
}
