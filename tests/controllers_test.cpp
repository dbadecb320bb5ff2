// The controllers' descriptions: the search and the decode of each, against
// the worked values their makers publish, and the MCP2515's description
// against the MCP2515's own search.
#include "controllerexport.h"
#include "controllers.h"
#include "messages.h"
#include "timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>

#include <string>
#include <vector>

namespace {

namespace ctl = calc::controllers;

// Values their makers publish, each with the timing it stands for.
struct Published {
    const char* where;
    ctl::Kind kind;
    double clockMhz;
    std::vector<std::uint32_t> registers;
    int brp;
    int tseg1;
    int phaseSeg2;
    int sjw;
    double rateBps;
    double samplePoint;
};

class PublishedValues : public ::testing::TestWithParam<Published> {};

TEST_P(PublishedValues, DecodeToTheirTimingAndSearchListsThem) {
    const Published& p = GetParam();
    const ctl::Description& d = ctl::Of(p.kind);
    const auto decoded = ctl::Decode(d, p.registers, p.clockMhz * 1e6, std::nullopt, 300);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->broken.empty());
    const ctl::Timing& t = decoded->row.timing;
    EXPECT_EQ(t.brp, p.brp);
    EXPECT_EQ(t.tseg1, p.tseg1);
    EXPECT_EQ(t.phaseSeg2, p.phaseSeg2);
    EXPECT_EQ(t.sjw, p.sjw);
    EXPECT_DOUBLE_EQ(decoded->row.actualRate, p.rateBps);
    EXPECT_DOUBLE_EQ(decoded->row.samplePoint, p.samplePoint);

    // The values back from the timing, and the search lists that very row.
    EXPECT_EQ(ctl::Encode(d, t), p.registers);
    const auto rows = ctl::Search(d, {.targetRate = p.rateBps,
                                      .clockHz = p.clockMhz * 1e6,
                                      .sjw = p.sjw,
                                      .threeSamples = false,
                                      .lowFactor = 1,
                                      .highFactor = 1});
    bool listed = false;
    for (const ctl::Row& row : rows) listed = listed || row.registers == p.registers;
    EXPECT_TRUE(listed);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, PublishedValues,
    ::testing::Values(
        // MCP2515 data sheet 5.3: 125 kHz at 20 MHz, BRP 04h (TQ 500 ns),
        // PropSeg 2, PS1 7, PS2 6, SJW 1.
        Published{"MCP2515 5.3", ctl::Kind::Mcp2515, 20, {0x04, 0xB1, 0x05}, 5, 9, 6, 1, 125000, 0.625},
        // The SJA1000 word PC adapters' tools take for 500 kbit/s at 16 MHz.
        Published{"SJA1000 0x001C", ctl::Kind::Sja1000, 16, {0x00, 0x1C}, 1, 13, 2, 1, 500000, 0.875},
        // The SJA1000 example of 250 kbit/s at 16 MHz: BRP 4, 5 TQ before
        // the sample point, 3 after, SJW 2: BTR0 0x43, BTR1 0x23.
        Published{"SJA1000 250k", ctl::Kind::Sja1000, 16, {0x43, 0x23}, 4, 4, 3, 2, 250000, 0.625},
        // The word PC adapters' tools take for 1 Mbit/s from their 8 MHz CAN
        // clock (a 16 MHz oscillator), TSEG1 5, TSEG2 2: BTR0 0x00, BTR1 0x14.
        Published{"SJA1000 1M", ctl::Kind::Sja1000, 16, {0x00, 0x14}, 1, 5, 2, 1, 1000000, 0.75},
        // ESP-IDF's TWAI_TIMING_CONFIG_* at the 80 MHz APB: brp 8 (500k),
        // 4 (1M), 32 (125k), tseg_1 15, tseg_2 4, sjw 3.
        Published{"TWAI 500k", ctl::Kind::Twai, 80, {0x83, 0x3E}, 8, 15, 4, 3, 500000, 0.8},
        Published{"TWAI 1M", ctl::Kind::Twai, 80, {0x81, 0x3E}, 4, 15, 4, 3, 1000000, 0.8},
        Published{"TWAI 125k", ctl::Kind::Twai, 80, {0x8F, 0x3E}, 32, 15, 4, 3, 125000, 0.8},
        // ESP-IDF's 800 kbit/s: brp 4, tseg_1 16, tseg_2 8, sjw 3.
        Published{"TWAI 800k", ctl::Kind::Twai, 80, {0x81, 0x7F}, 4, 16, 8, 3, 800000, 0.68},
        // bxCAN at a 36 MHz APB1: CAN_BTR 0x003C0003 is BRP 3, TS1 12, TS2 3.
        Published{"bxCAN 500k", ctl::Kind::Bxcan, 36, {0x003C0003}, 4, 13, 4, 1, 500000, 14.0 / 18.0},
        // CiNBTCFG's reset value 0x003E0F0F at a 40 MHz system clock:
        // BRP 0, TSEG1 62, TSEG2 15, SJW 15.
        Published{"MCP2518FD reset", ctl::Kind::Mcp251xfd, 40, {0x003E0F0F}, 1, 63, 16, 16, 500000, 0.8}),
    [](const ::testing::TestParamInfo<Published>& info) {
        std::string name = info.param.where;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// The MCP2515's description searches to exactly the MCP2515's own rows.
TEST(Mcp2515Description, GivesTheSearchsRows) {
    for (const char* rate : {"125", "500", "1000", "83.333", "20", "250"}) {
        for (const char* osc : {"16", "8", "20", "11.0592"}) {
            for (const char* sjw : {"1", "2", "4"}) {
                for (bool tolerance : {false, true}) {
                    SCOPED_TRACE(std::string(rate) + " kbps " + osc + " MHz SJW " + sjw +
                                 (tolerance ? " tolerance" : ""));
                    const auto request = calc::MakeTimingRequest(rate, osc, sjw, true, tolerance);
                    ASSERT_TRUE(request.has_value());
                    const auto expected = calc::FindTimings(*request);
                    const auto rows = ctl::Search(ctl::Of(ctl::Kind::Mcp2515), {.targetRate = request->TargetRate,
                                                                                .clockHz = request->OscillatorHz,
                                                                                .sjw = request->Sjw,
                                                                                .threeSamples = true,
                                                                                .lowFactor = request->LowFactor,
                                                                                .highFactor = request->HighFactor});
                    ASSERT_EQ(rows.size(), expected.size());
                    for (std::size_t i = 0; i < rows.size(); ++i) {
                        const std::vector<std::uint32_t> bytes{static_cast<std::uint32_t>(expected[i].Cnf1),
                                                               static_cast<std::uint32_t>(expected[i].Cnf2),
                                                               static_cast<std::uint32_t>(expected[i].Cnf3)};
                        EXPECT_EQ(rows[i].registers, bytes) << "row " << i;
                        EXPECT_EQ(rows[i].actualRate, expected[i].ActualRate);
                        EXPECT_EQ(rows[i].samplePoint, expected[i].SamplePoint);
                        EXPECT_EQ(rows[i].rateError, expected[i].RateError);
                    }
                }
            }
        }
    }
}

// Every listed row of every controller keeps the rules, decodes back to
// itself, and no timing that keeps them is left out (counted by brute force
// over the registers' ranges).
TEST(EveryController, RowsAreExactlyTheLegalSettings) {
    for (const ctl::Description& d : ctl::All()) {
        for (double rate : {125000.0, 250000.0, 500000.0, 1000000.0}) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(rate));
            const double clock = d.defaultClockMhz * 1e6;
            const ctl::Request request{
                .targetRate = rate, .clockHz = clock, .sjw = 1, .threeSamples = false, .lowFactor = 1, .highFactor = 1};
            const auto rows = ctl::Search(d, request);
            for (const ctl::Row& row : rows) {
                const auto back = ctl::Decode(d, row.registers, clock, rate, 300);
                ASSERT_TRUE(back.has_value());
                EXPECT_TRUE(back->broken.empty());
                EXPECT_EQ(back->row.actualRate, row.actualRate);
                EXPECT_EQ(back->row.registers, row.registers);
                EXPECT_EQ(row.actualRate, rate);
            }
            // Brute force: every prescaler and split whose bit gives the rate exactly.
            std::size_t legal = 0;
            for (int brp = d.brp.min; brp <= d.brp.max; brp += d.brpStep) {
                const double perBit = clock / (rate * brp * ctl::ClocksPerStep(d.clock));
                if (perBit != std::floor(perBit) || perBit < d.nbt.min || perBit > d.nbt.max) continue;
                const int nbt = static_cast<int>(perBit);
                for (int ps2 = d.phaseSeg2.min; ps2 <= d.phaseSeg2.max; ++ps2) {
                    const int tseg1 = nbt - 1 - ps2;
                    if (ps2 < 1) continue;
                    if (d.joinedTseg1) {
                        if (d.tseg1.Contains(tseg1)) ++legal;
                        continue;
                    }
                    for (int prop = d.propSeg.min; prop <= d.propSeg.max; ++prop) {
                        const int ps1 = tseg1 - prop;
                        if (!d.phaseSeg1.Contains(ps1)) continue;
                        if (ps2 > 1 && tseg1 >= ps2) ++legal;  // PS2 > SJW 1; PropSeg + PS1 >= PS2
                    }
                }
            }
            EXPECT_EQ(rows.size(), legal);
        }
    }
}

// The done-when case: every legal SJA1000 setting for 500 kbit/s at 16 MHz.
TEST(Sja1000, FiveHundredAtSixteen) {
    const auto rows = ctl::Search(
        ctl::Of(ctl::Kind::Sja1000),
        {.targetRate = 500000, .clockHz = 16e6, .sjw = 1, .threeSamples = false, .lowFactor = 1, .highFactor = 1});
    ASSERT_EQ(rows.size(), 14U);
    std::vector<std::string> words;
    for (const ctl::Row& row : rows) words.push_back(ctl::WordText(ctl::Of(ctl::Kind::Sja1000), row.registers));
    EXPECT_EQ(words.front(), "0x0076");  // brp 1, TSEG1 7, TSEG2 8
    EXPECT_NE(std::find(words.begin(), words.end(), "0x001C"), words.end());
    EXPECT_EQ(words.back(), "0x0105");  // brp 2, TSEG1 6, TSEG2 1
}

struct Broken {
    const char* what;
    ctl::Kind kind;
    std::vector<std::uint32_t> registers;
    std::vector<ctl::Broken> broken;
};

class BrokenValues : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenValues, NameTheRule) {
    const Broken& b = GetParam();
    const ctl::Description& d = ctl::Of(b.kind);
    const auto decoded = ctl::Decode(d, b.registers, d.defaultClockMhz * 1e6, std::nullopt, 300);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->broken, b.broken);
}

INSTANTIATE_TEST_SUITE_P(Rules, BrokenValues,
                         ::testing::Values(
                             // SJW 4 with TSEG2 1: a resynchronisation cannot shorten PS2 so far.
                             Broken{"sja1000 sjw", ctl::Kind::Sja1000, {0xC0, 0x0C}, {ctl::Broken::SjwAbovePhase2}},
                             // A bit of 1 + 1 + 1 TQ.
                             Broken{"sja1000 short", ctl::Kind::Sja1000, {0x00, 0x00}, {ctl::Broken::BitTimeTooShort}},
                             // bxCAN in silent mode (SILM), and a reserved bit.
                             Broken{"bxcan silm", ctl::Kind::Bxcan, {0x803C0003}, {ctl::Broken::ConstantField}},
                             Broken{"bxcan reserved", ctl::Kind::Bxcan, {0x003C8003}, {ctl::Broken::ReservedBits}},
                             // MCP2515 bytes with BTLMODE 0 and PS2 > PropSeg + PS1.
                             Broken{"mcp2515",
                                    ctl::Kind::Mcp2515,
                                    {0x00, 0x00, 0x07},
                                    {ctl::Broken::Phase2BeyondFirstPart, ctl::Broken::ConstantField}},
                             // MCP2518FD: bit 15 is unimplemented.
                             Broken{
                                 "mcp251xfd bit 15", ctl::Kind::Mcp251xfd, {0x003E8F0F}, {ctl::Broken::ReservedBits}}),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(ReadValues, TheFormsTheToolsWrite) {
    const ctl::Description& sja = ctl::Of(ctl::Kind::Sja1000);
    const ctl::Description& bx = ctl::Of(ctl::Kind::Bxcan);
    const ctl::Description& fd = ctl::Of(ctl::Kind::Mcp251xfd);
    struct Case {
        const ctl::Description* d;
        const char* text;
        std::optional<std::vector<std::uint32_t>> values;
    };
    const Case cases[] = {
        {&sja, "001C", std::vector<std::uint32_t>{0x00, 0x1C}},
        {&sja, "0x001C", std::vector<std::uint32_t>{0x00, 0x1C}},
        {&sja, "00 1C", std::vector<std::uint32_t>{0x00, 0x1C}},
        {&sja, "0x00, 0x1c", std::vector<std::uint32_t>{0x00, 0x1C}},
        {&sja, "0x1001C", std::nullopt},   // beyond the 16-bit word
        {&sja, "100 1C", std::nullopt},    // beyond a byte
        {&sja, "00 1C 00", std::nullopt},  // three values for two registers
        {&sja, "0x", std::nullopt},
        {&sja, "1G", std::nullopt},
        {&sja, "", std::nullopt},
        {&bx, "0x003C0003", std::vector<std::uint32_t>{0x003C0003}},
        {&bx, "3C0003", std::vector<std::uint32_t>{0x003C0003}},
        {&bx, "0x123456789", std::nullopt},  // beyond 32 bits
        {&fd, "003E0F0F", std::vector<std::uint32_t>{0x003E0F0F}},
        {&fd, "00 3E", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.d->name) + " '" + c.text + "'");
        EXPECT_EQ(ctl::ReadValues(*c.d, c.text), c.values);
    }
}

TEST(WordText, AsEachControllersToolsTakeIt) {
    EXPECT_EQ(ctl::WordText(ctl::Of(ctl::Kind::Sja1000), std::vector<std::uint32_t>{0x00, 0x1C}), "0x001C");
    EXPECT_EQ(ctl::WordText(ctl::Of(ctl::Kind::Bxcan), std::vector<std::uint32_t>{3932163}), "0x003C0003");
    EXPECT_EQ(ctl::WordText(ctl::Of(ctl::Kind::Twai), std::vector<std::uint32_t>{0x83, 0x3E}), "0x83, 0x3E");
    EXPECT_EQ(ctl::WordText(ctl::Of(ctl::Kind::Mcp2515), std::vector<std::uint32_t>{0x03, 0xB0, 0x06}),
              "0x03, 0xB0, 0x06");
}

TEST(OscillatorTolerance, JoinedTseg1LeavesTheRoundTripToPropSeg) {
    // 0x001C at 16 MHz: TQ 125 ns, a round trip of 300 ns takes 3 TQ, so PS1
    // is 10 of TSEG1's 13; min(10, 2) / (2 x (13 x 16 - 2)) = 1/206 is more
    // than SJW 1 / (20 x 16) = 1/320.
    EXPECT_DOUBLE_EQ(ctl::OscillatorTolerance({1, 0, 0, 13, 2, 1, false}, 3), 1.0 / 320);
    // SJW 4 with PS2 2 and PS1 2: the phase condition, 2 / 412.
    EXPECT_DOUBLE_EQ(ctl::OscillatorTolerance({1, 0, 0, 13, 2, 4, false}, 11), 2.0 / 412);
    EXPECT_EQ(ctl::PropTq(300, 125), 3);
    EXPECT_EQ(ctl::PropTq(300, 100), 3);
    EXPECT_EQ(ctl::PropTq(301, 100), 4);
}

}  // namespace

namespace {

std::set<char> Placeholders(std::string_view pattern) {
    std::set<char> found;
    for (std::size_t i = 0; i + 2 < pattern.size(); ++i) {
        if (pattern[i] == '{' && pattern[i + 2] == '}') found.insert(pattern[i + 1]);
    }
    return found;
}

// The controllers' own catalogue: both languages, the same placeholders.
TEST(ControllerMessages, BothLanguagesFillTheSamePlaceholders) {
    for (int id = 0; id < static_cast<int>(calc::CtlMsg::Count_); ++id) {
        SCOPED_TRACE("message " + std::to_string(id));
        const auto msg = static_cast<calc::CtlMsg>(id);
        const std::string_view chinese = calc::Pattern(msg, calc::Language::Chinese);
        const std::string_view english = calc::Pattern(msg, calc::Language::English);
        EXPECT_EQ(Placeholders(chinese), Placeholders(english));
        EXPECT_FALSE(chinese.empty());
        EXPECT_FALSE(english.empty());
    }
}

}  // namespace

namespace {

// The cells a front end shows for a row, and a refusal read from the texts.
TEST(ControllerTable, CellsAndRefusals) {
    const ctl::Description& sja = ctl::Of(ctl::Kind::Sja1000);
    const ctl::RunTexts texts{.rate = "500",
                              .clock = "16",
                              .sjw = "1",
                              .threeSamples = false,
                              .tolerance = false,
                              .format = calc::Format::Table,
                              .row = 0,
                              .recommended = false,
                              .interfaceName = "can0"};
    const auto request = ctl::ReadRequest(sja, texts, calc::BusRequest{}, calc::Language::English);
    ASSERT_TRUE(request.has_value());
    const auto rows = ctl::Search(sja, *request);
    const auto best = ctl::Recommended(*request, calc::BusRequest{}, sja, rows);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(ctl::TableCells(sja, rows[*best], *best + 1),
              (std::vector<std::string>{"7", "0x001C", "1", "125", "16:13:2", "1", "87.50%", "500.00", "0.0000%",
                                        "±0.3125%"}));
    EXPECT_EQ(ctl::TableHeaders(sja, calc::Language::English).size(), 10U);

    ctl::RunTexts wide = texts;
    wide.sjw = "5";
    const auto refused = ctl::ReadRequest(sja, wide, calc::BusRequest{}, calc::Language::English);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().err, "The SJA1000's SJW must be a whole number of 1 ~ 4.\n");
    EXPECT_EQ(refused.error().outcome, ctl::Outcome::Refused);
}

// On a 40 m bus the round trip is 700 ns: at 125 ns a TQ, PropSeg takes 6 of
// TSEG1, so 0x001C still fits; at 1000 kbps no SJA1000 row does.
TEST(ControllerTable, TheBusDecidesWhatFits) {
    const ctl::Description& sja = ctl::Of(ctl::Kind::Sja1000);
    calc::BusRequest bus;
    bus.LengthM = 40;
    const auto decoded = ctl::Decode(sja, std::vector<std::uint32_t>{0x00, 0x1C}, 16e6, std::nullopt, 700);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(ctl::FitsBus(sja, decoded->row, bus));
    EXPECT_EQ(ctl::SplitOf(decoded->row.timing, 6).propSeg, 6);
    const ctl::Request fast{.targetRate = 1e6,
                            .clockHz = 16e6,
                            .sjw = 1,
                            .threeSamples = false,
                            .lowFactor = 1,
                            .highFactor = 1,
                            .roundTripNs = 700};
    const auto rows = ctl::Search(sja, fast);
    ASSERT_FALSE(rows.empty());
    bus.LengthM = 100;  // 1300 ns: more than the whole 1000 ns bit
    EXPECT_FALSE(ctl::Recommended(fast, bus, sja, rows).has_value());
}

}  // namespace
