// What Linux runs and is told, read back: ip -details text and JSON, ip link
// commands and .network files, judged as this chip's registers; the files
// written for a row, checked against their consumers and read back to the
// same row.
#include "export.h"
#include "linuxfiles.h"
#include "linuxtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using calc::Language;

// Interfaces as ip -details link show prints them, written for these tests
// in the layout of iproute2's print code: its newer form (a tab and a blank
// before each timing line, brp printed) and its older one (a tab and two
// blanks, no brp).

// 500 kbps on a 16 MHz chip (kernel clock 8 MHz) set by "bitrate 500000":
// the split the kernel chose itself.
constexpr std::string_view kKernelChose =
    R"(4: can0: <NOARP,UP,LOWER_UP,ECHO> mtu 16 qdisc pfifo_fast state UP mode DEFAULT group default qlen 10
    link/can  promiscuity 0 allmulti 0 minmtu 0 maxmtu 0 
    can state ERROR-ACTIVE (berr-counter tx 0 rx 0) restart-ms 0 
	 bitrate 500000 sample-point 0.875
	 tq 125 prop-seg 6 phase-seg1 7 phase-seg2 2 sjw 1 brp 1
	 mcp251x: tseg1 3..16 tseg2 2..8 sjw 1..4 brp 1..64 brp_inc 1
	 clock 8000000 numtxqueues 1 numrxqueues 1 gso_max_size 65536 gso_max_segs 65535 
)";

// 125 kbps with three samples on a 12 MHz chip, older ip (no brp).
constexpr std::string_view kThreeSamplesOld =
    R"(3: can1: <NOARP,UP,LOWER_UP,ECHO> mtu 16 qdisc pfifo_fast state UNKNOWN mode DEFAULT group default qlen 10
    link/can  promiscuity 0 
    can <TRIPLE-SAMPLING> state ERROR-ACTIVE (berr-counter tx 0 rx 0) restart-ms 100 
	  bitrate 125000 sample-point 0.833 
	  tq 666 prop-seg 3 phase-seg1 6 phase-seg2 2 sjw 1
	  mcp251x: tseg1 3..16 tseg2 2..8 sjw 1..4 brp 1..64 brp-inc 1
	  clock 6000000
)";

// Two CAN interfaces and the loopback as JSON: can0 at 250 kbps off the
// recommended row, can1 at 125 kbps on an 8 MHz chip.
constexpr std::string_view kJsonTwo =
    R"([{"ifindex":1,"ifname":"lo","flags":["LOOPBACK","UP","LOWER_UP"],"mtu":65536,"link_type":"loopback"},
{"ifindex":4,"ifname":"can0","flags":["NOARP","UP","LOWER_UP","ECHO"],"mtu":16,"qdisc":"pfifo_fast","operstate":"UP","link_type":"can",
 "linkinfo":{"info_kind":"can","info_data":{"ctrlmode":[],"state":"ERROR-ACTIVE","berr_counter":{"tx":0,"rx":0},"restart_ms":0,
  "bittiming":{"bitrate":250000,"sample_point":"0.625","tq":250,"prop_seg":1,"phase_seg1":8,"phase_seg2":6,"sjw":1,"brp":2},
  "bittiming_const":{"name":"mcp251x","tseg1":{"min":3,"max":16},"tseg2":{"min":2,"max":8},"sjw":{"min":1,"max":4},"brp":{"min":1,"max":64},"brp_inc":1},
  "clock":8000000}}},
{"ifindex":5,"ifname":"can1","flags":["NOARP","UP","LOWER_UP","ECHO"],"mtu":16,"link_type":"can",
 "linkinfo":{"info_kind":"can","info_data":{"ctrlmode":["TRIPLE-SAMPLING"],"state":"ERROR-WARNING",
  "bittiming":{"bitrate":125000,"sample_point":0.812,"tq":500,"prop_seg":5,"phase_seg1":7,"phase_seg2":3,"sjw":2},
  "clock":4000000}}}]
)";

// The kernel's figures that do not belong together: a bitrate the split
// does not give.
constexpr std::string_view kMismatch =
    R"(4: can0: <NOARP,UP,LOWER_UP,ECHO> mtu 16 qdisc pfifo_fast state UP mode DEFAULT group default qlen 10
    link/can  promiscuity 0 
    can state ERROR-ACTIVE restart-ms 0 
	 bitrate 250000 sample-point 0.875
	 tq 125 prop-seg 6 phase-seg1 7 phase-seg2 2 sjw 1 brp 1
	 clock 8000000
)";

// A CAN interface brought up with no timing.
constexpr std::string_view kNoTiming =
    R"(6: can2: <NOARP,ECHO> mtu 16 qdisc noop state DOWN mode DEFAULT group default qlen 10
    link/can  promiscuity 0 
    can state STOPPED restart-ms 0 
	 mcp251x: tseg1 3..16 tseg2 2..8 sjw 1..4 brp 1..64 brp_inc 1
	 clock 8000000
)";

struct Expected {
    std::string name;
    std::optional<calc::mcp2515::Registers> bytes;  // none: no registers (the kernel's split, a refusal)
    double oscillatorMhz;
    bool three;
    std::optional<std::size_t> row;  // 1-based, where the table lists it
    bool recommended;
    bool fails;
};

struct ReadCase {
    std::string label;
    std::string_view text;
    std::vector<Expected> interfaces;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ReadsLinux : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsLinux, EachInterfaceAsTheChip) {
    const ReadCase& c = GetParam();
    const auto checked = calc::CheckLinuxText(c.text, {}, calc::BusRequest{}, Language::English);
    ASSERT_TRUE(checked.has_value());
    ASSERT_EQ(checked->size(), c.interfaces.size());
    EXPECT_TRUE(calc::LooksLikeLinuxText(c.text));
    for (std::size_t i = 0; i < c.interfaces.size(); ++i) {
        const Expected& want = c.interfaces[i];
        const calc::CheckedInterface& got = (*checked)[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.Timing.Interface, want.name);
        EXPECT_DOUBLE_EQ(got.OscillatorHz, want.oscillatorMhz * 1e6);
        ASSERT_EQ(got.Decoded.has_value(), want.bytes.has_value());
        if (want.bytes) {
            EXPECT_EQ(got.Decoded->Bytes.cnf1, want.bytes->cnf1);
            EXPECT_EQ(got.Decoded->Bytes.cnf2, want.bytes->cnf2);
            EXPECT_EQ(got.Decoded->Bytes.cnf3, want.bytes->cnf3);
            EXPECT_EQ(got.Decoded->Request.ThreeSamples, want.three);
        }
        EXPECT_EQ(got.Row ? std::optional<std::size_t>(*got.Row + 1) : std::nullopt, want.row);
        EXPECT_EQ(got.Row && got.Recommended && *got.Row == *got.Recommended, want.recommended);
        EXPECT_EQ(got.Fails(), want.fails);
        // Something is always said, first what the text gives.
        const std::vector<std::string> lines = calc::InterfaceLines(got, calc::BusRequest{}, Language::English);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind(want.name.empty() ? "(unnamed" : want.name, 0), 0u) << lines.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsLinux,
    testing::Values(
        ReadCase{"kernel chose, newer ip",
                 kKernelChose,
                 {{"can0", calc::mcp2515::Registers{0x00, 0xB5, 0x01}, 16, false, 26, false, false}}},
        ReadCase{"three samples, older ip",
                 kThreeSamplesOld,
                 {{"can1", calc::mcp2515::Registers{0x03, 0xEA, 0x01}, 12, true, 52, false, false}}},
        ReadCase{"JSON, two interfaces and lo",
                 kJsonTwo,
                 {{"can0", calc::mcp2515::Registers{0x01, 0xB8, 0x05}, 16, false, 2, false, false},
                  {"can1", calc::mcp2515::Registers{0x41, 0xF4, 0x02}, 8, true, 19, false, false}}},
        ReadCase{"figures that disagree",
                 kMismatch,
                 {{"can0", calc::mcp2515::Registers{0x00, 0xB5, 0x01}, 16, false, 26, false, true}}},
        ReadCase{"no timing set", kNoTiming, {{"can2", std::nullopt, 16, false, std::nullopt, false, true}}},
        ReadCase{"only the timing lines pasted",
                 "\t bitrate 125000 sample-point 0.875\n\t tq 500 prop-seg 6 phase-seg1 7 phase-seg2 2 sjw 1 brp 4\n",
                 {{"", calc::mcp2515::Registers{0x03, 0xB5, 0x01}, 16, false, 26, false, false}}},
        // What a person hands the kernel.
        ReadCase{"ip link, abbreviated as ip takes it",
                 "sudo ip link set can0 type can tq 500 prop 5 phase-seg 8 phase-seg2 2 sj 1 triple-sampling off\n",
                 {{"can0", calc::mcp2515::Registers{0x03, 0xBC, 0x01}, 16, false, 20, false, false}}},
        ReadCase{"ip link with bitrate and tq",
                 "ip link set can0 type can bitrate 125000 tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2\n",
                 {{"can0", std::nullopt, 16, false, std::nullopt, false, true}}},
        ReadCase{"ip link refusing an option",
                 "ip link set can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2 sjw x\n",
                 {{"can0", std::nullopt, 16, false, std::nullopt, false, true}}},
        ReadCase{"ip link beyond the kernel's tseg2",
                 "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 4 phase-seg2 10 sjw 1\n",
                 {{"can0", std::nullopt, 16, false, std::nullopt, false, true}}},
        ReadCase{"ip link with the bitrate only",
                 "ip link set can0 type can bitrate 500000 sample-point 0.875\n",
                 {{"can0", std::nullopt, 16, false, std::nullopt, false, false}}},
        ReadCase{"networkd file, explicit",
                 "[Match]\nName=can1\n\n[CAN]\nTimeQuantaNSec=500\nPropagationSegment=5\n"
                 "PhaseBufferSegment1=8\nPhaseBufferSegment2=2\nSyncJumpWidth=1\nTripleSampling=yes\n",
                 {{"can1", calc::mcp2515::Registers{0x03, 0xFC, 0x01}, 16, true, 20, false, false}}},
        // networkd sends the bitrate and drops the segments.
        ReadCase{
            "networkd file, BitRate= beside the segments",
            "[Match]\nName=can0\n[CAN]\nBitRate=125K\nSamplePoint=87.5%\nTimeQuantaNSec=500\nPropagationSegment=5\n",
            {{"can0", std::nullopt, 16, false, std::nullopt, false, false}}},
        // A key networkd does not know leaves the segments without a tq.
        ReadCase{"networkd file, a key networkd does not know",
                 "[Match]\nName=can0\n[CAN]\nTimeQuantumNSec=500\nPropagationSegment=5\nPhaseBufferSegment1=8\n"
                 "PhaseBufferSegment2=2\n",
                 {{"can0", std::nullopt, 16, false, std::nullopt, false, true}}}));

// The notes that say why a text does not do what it seems to.
TEST(ReadsLinux, NotesSayWhatTheConsumerDoes) {
    struct Case {
        std::string_view text;
        calc::LinuxNoteKind kind;
    };
    const Case cases[] = {
        {kMismatch, calc::LinuxNoteKind::ReportMismatch},
        {kNoTiming, calc::LinuxNoteKind::NoTiming},
        {"ip link set can0 type can bitrate 125000 tq 500\n", calc::LinuxNoteKind::KernelBitrateAndTq},
        {"ip link set can0 type can prop-seg 5 phase-seg1 8\n", calc::LinuxNoteKind::KernelSegmentsWithoutTq},
        {"ip link set can0 type can tq 500 prop-seg 5 phase-seg1 8 phase-seg2 2\n", calc::LinuxNoteKind::SjwDefault},
        {"ip link set can0 type can tq 500 bogus 1\n", calc::LinuxNoteKind::IpUnknownOption},
        {"ip link set can0 type can triple-sampling yes\n", calc::LinuxNoteKind::IpBadValue},
        {"[CAN]\nBitRate=125000\nPropagationSegment=5\n", calc::LinuxNoteKind::NetworkdBitRateWins},
        {"[CAN]\nBitRate=0\n", calc::LinuxNoteKind::NetworkdIgnoredValue},
        {"[CAN]\nSamplePoint=0.875\nBitRate=125000\n", calc::LinuxNoteKind::NetworkdIgnoredValue},
        {"[CAN]\nTimeQuantumNSec=500\n", calc::LinuxNoteKind::NetworkdUnknownKey},
        {"[CAN]\nPropagationSegment=5\n", calc::LinuxNoteKind::NetworkdSegmentsWithoutTq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto checked = calc::CheckLinuxText(c.text, {}, calc::BusRequest{}, Language::English);
        ASSERT_TRUE(checked.has_value());
        ASSERT_EQ(checked->size(), 1u);
        const auto& notes = checked->front().Timing.Notes;
        EXPECT_TRUE(
            std::any_of(notes.begin(), notes.end(), [&](const calc::LinuxNote& n) { return n.Kind == c.kind; }));
    }
}

// The values as their consumers read them.
TEST(ReadsLinux, ValuesAsTheirConsumersReadThem) {
    struct Case {
        std::string_view text;
        std::optional<long long> bitrate, samplePoint, tq;
    };
    const Case cases[] = {
        // ip: strtoul with base 0, the sample point scaled in single precision.
        {"ip link set can0 type can bitrate 0x1E848 sample-point 0.7\n", 125000, 700, std::nullopt},
        {"ip link set can0 type can tq 0764 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1\n", std::nullopt, std::nullopt,
         500},
        // networkd: sizes in base 1000, per mille or percent, times with units.
        {"[CAN]\nBitRate=12.5K\nSamplePoint=875\xE2\x80\xB0\n", 12500, 875, std::nullopt},
        {"[CAN]\nBitRate=1M\nSamplePoint=75%\n", 1000000, 750, std::nullopt},
        {"[CAN]\nTimeQuantaNSec=0.5us\nPropagationSegment=1\nPhaseBufferSegment1=7\nPhaseBufferSegment2=7\n",
         std::nullopt, std::nullopt, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto timings = calc::ReadLinuxText(c.text);
        ASSERT_TRUE(timings.has_value());
        ASSERT_EQ(timings->size(), 1u);
        EXPECT_EQ(timings->front().Bitrate, c.bitrate);
        EXPECT_EQ(timings->front().SamplePointPermille, c.samplePoint);
        EXPECT_EQ(timings->front().TqNs, c.tq);
    }
}

TEST(ReadsLinux, TellsLinuxTextFromRegisterText) {
    struct Case {
        std::string_view text;
        bool linux;
    };
    const Case cases[] = {
        {kKernelChose, true},
        {kJsonTwo, true},
        {"ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1", true},
        {"[Match]\nName=can0\n[CAN]\nBitRate=500K\n", true},
        {"\t bitrate 125000 sample-point 0.875\n", true},
        {"0x03, 0xBC, 0x01", false},
        {"03BC01", false},
        {"#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xBC\n#define MCP2515_CNF3 0x01\n", false},
        // A header whose comment shows a command is still a header.
        {"// ip link set can0 type can bitrate 125000\n#define CNF1 0x03\n", false},
        {"{0x00, 0xF0, 0x86}", false},
        {"# ip link set can0 type can bitrate 125000\n", false},
        {"ip link set can0 up\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(calc::LooksLikeLinuxText(c.text), c.linux);
    }
    EXPECT_EQ(calc::ReadLinuxText("0x03, 0xBC, 0x01").error().Problem, calc::LinuxTextProblem::NoCanInterface);
    // The note written where no exact command exists names a tq and the
    // kernel's clock: it is not a link's report.
    EXPECT_EQ(calc::ReadLinuxText("# MCP2515: 55625.00 kbps, 7120 MHz oscillator; kernel clock 3560000000 Hz\n"
                                  "# No exact ip link command for this row: tq 2 ns would set prescaler 7.\n")
                  .error()
                  .Problem,
              calc::LinuxTextProblem::NoCanInterface);
    EXPECT_EQ(calc::ReadLinuxText("[{\"ifname\": \"can0\",\n \"linkinfo\": ").error().Problem,
              calc::LinuxTextProblem::NotJson);
}

// The files for the fixtures' timings: each one read back gives the bytes
// the kernel runs.
TEST(WritesLinux, FixturesReadBackInEveryFormat) {
    for (std::string_view text : {kKernelChose, kThreeSamplesOld, kJsonTwo}) {
        const auto checked = calc::CheckLinuxText(text, {}, calc::BusRequest{}, Language::English);
        ASSERT_TRUE(checked.has_value());
        for (const calc::CheckedInterface& c : *checked) {
            ASSERT_TRUE(c.Decoded.has_value());
            for (calc::Format format : {calc::Format::IpLink, calc::Format::Networkd, calc::Format::Interfaces}) {
                const std::string written = *calc::DecodedAs(format, *c.Decoded, Language::English, c.Timing.Interface);
                SCOPED_TRACE(written);
                const calc::LinuxCheckOptions at{.OscillatorHz = c.OscillatorHz,
                                                 .OscillatorText = c.OscillatorText,
                                                 .RateText = std::nullopt,
                                                 .Tolerance = false};
                const auto back = calc::CheckLinuxText(written, at, calc::BusRequest{}, Language::English);
                ASSERT_TRUE(back.has_value());
                ASSERT_EQ(back->size(), 1u);
                EXPECT_EQ(back->front().Timing.Interface, c.Timing.Interface);
                ASSERT_TRUE(back->front().Decoded.has_value());
                EXPECT_EQ(back->front().Decoded->Bytes.cnf1, c.Decoded->Bytes.cnf1);
                EXPECT_EQ(back->front().Decoded->Bytes.cnf2, c.Decoded->Bytes.cnf2);
                EXPECT_EQ(back->front().Decoded->Bytes.cnf3, c.Decoded->Bytes.cnf3);
                EXPECT_FALSE(back->front().Fails());
            }
            const std::string overlay = *calc::DecodedAs(calc::Format::Overlay, *c.Decoded, Language::English, "can0");
            EXPECT_NE(overlay.find(",oscillator=" + std::to_string(std::llround(c.OscillatorHz)) + ",interrupt=25\n"),
                      std::string::npos)
                << overlay;
        }
    }
}

// Every row of a few requests, written as ip link, networkd and ifupdown and
// read back at the request's rate, is that row again; a row the kernel would
// not run is written as a comment that reads back as nothing to run.
TEST(WritesLinux, EverySearchRowRoundTrips) {
    struct Request {
        const char* rate;
        const char* osc;
        const char* sjw;
        bool three;
        bool tolerance;
    };
    const Request requests[] = {
        {"125", "16", "1", false, false},  {"500", "8", "2", true, false},          {"10.5", "16", "1", false, true},
        {"1000", "16", "1", false, false}, {"83.333", "11.0592", "3", false, true}, {"250", "30", "1", false, false},
    };
    std::size_t written = 0, refused = 0;
    for (const Request& r : requests) {
        const auto request = calc::MakeTimingRequest(r.rate, r.osc, r.sjw, r.three, r.tolerance);
        ASSERT_TRUE(request.has_value());
        const std::vector<calc::TimingResult> results = calc::FindTimings(*request);
        ASSERT_FALSE(results.empty());
        const calc::LinuxCheckOptions at{.OscillatorHz = request->OscillatorHz,
                                         .OscillatorText = r.osc,
                                         .RateText = r.rate,
                                         .Tolerance = r.tolerance};
        for (std::size_t i = 0; i < results.size(); ++i) {
            const calc::RowTexts row = calc::FormatResultRow(static_cast<int>(i + 1), results[i]);
            for (calc::Format format : {calc::Format::IpLink, calc::Format::Networkd, calc::Format::Interfaces}) {
                const std::string text = *calc::SettingAs(format, *request, results[i], row, Language::English, "can0");
                SCOPED_TRACE(text);
                const auto back = calc::CheckLinuxText(text, at, calc::BusRequest{}, Language::English);
                const bool kernelTakes =
                    calc::CheckForKernel({request->OscillatorHz, results[i].Brp, results[i].PropSeg,
                                          results[i].PhaseSeg1, results[i].PhaseSeg2, request->Sjw})
                        .Refusal == calc::KernelRefusal::None;
                if (!kernelTakes) {
                    ASSERT_FALSE(back.has_value());
                    ++refused;
                    continue;
                }
                ASSERT_TRUE(back.has_value());
                ASSERT_EQ(back->size(), 1u);
                const calc::CheckedInterface& c = back->front();
                ASSERT_TRUE(c.Decoded.has_value());
                EXPECT_EQ(c.Decoded->Bytes.cnf1, results[i].Cnf1);
                EXPECT_EQ(c.Decoded->Bytes.cnf2, results[i].Cnf2);
                EXPECT_EQ(c.Decoded->Bytes.cnf3, results[i].Cnf3);
                EXPECT_EQ(c.Row, i);
                EXPECT_FALSE(c.Fails());
                ++written;
            }
        }
    }
    EXPECT_GT(written, 0u);
    EXPECT_GT(refused, 0u);  // the 30 MHz oscillator, beyond the driver's range
}

// Each file is written only where its consumer takes it as written.
TEST(WritesLinux, ConsumersRulesNameTheRefusal) {
    const auto request = *calc::MakeTimingRequest("125", "16", "1", false, false);
    const calc::TimingResult first = calc::FindTimings(request).front();
    struct Case {
        calc::LinuxFile file;
        std::string_view interface;
        int gpio;
        const char* osc;
        std::string_view says;  // in the refusal; empty: written
    };
    const Case cases[] = {
        {calc::LinuxFile::Networkd, "can0", 25, "16", ""},
        {calc::LinuxFile::Networkd, "can*", 25, "16", "patterns"},
        {calc::LinuxFile::Networkd, "can 0", 25, "16", "interface name"},
        {calc::LinuxFile::Networkd, "averyveryverylongname", 25, "16", "interface name"},
        {calc::LinuxFile::Interfaces, "can/0", 25, "16", "interface name"},
        {calc::LinuxFile::Interfaces, "can0", 25, "30", "1 ~ 25 MHz"},
        {calc::LinuxFile::Overlay, "can0", 25, "30", "1 ~ 25 MHz"},
        {calc::LinuxFile::Overlay, "can0", 28, "16", "40-pin header"},
        {calc::LinuxFile::Overlay, "can0", 0, "16", ""},
        {calc::LinuxFile::Overlay, "can1", 24, "8", ""},
    };
    for (const Case& c : cases) {
        auto at = request;
        at.OscillatorHz = *calc::ReadOscillatorHz(c.osc);
        const std::string text = calc::SettingAsLinuxFile(c.file, at, first, Language::English,
                                                          {.Interface = c.interface, .InterruptGpio = c.gpio});
        SCOPED_TRACE(text);
        if (c.says.empty()) {
            EXPECT_EQ(text.find("# No "), std::string::npos);
        } else {
            EXPECT_NE(text.find("# No "), std::string::npos);
            EXPECT_NE(text.find(c.says), std::string::npos);
            EXPECT_EQ(text.find("\n[CAN]"), std::string::npos);
            EXPECT_EQ(text.find("dtoverlay="), std::string::npos);
            EXPECT_EQ(text.find("iface "), std::string::npos);
        }
    }
    const std::string second = calc::SettingAsLinuxFile(calc::LinuxFile::Overlay, request, first, Language::English,
                                                        {.Interface = "can1", .InterruptGpio = 24});
    EXPECT_NE(second.find("dtoverlay=mcp2515-can1,oscillator=16000000,interrupt=24\n"), std::string::npos);
}

}  // namespace
