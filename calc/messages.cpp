#include "messages.h"

#include "text.h"

#include <array>
#include <cstddef>

namespace calc {
namespace {

struct Entry {
    Msg id;
    std::string_view chinese;
    std::string_view english;
};

// U+00A0 keeps "SJW - 1" and a number with its unit on one line when a
// message wraps.
constexpr Entry kCatalogue[] = {
    {Msg::SjwOutOfRange,
     "同步跳转宽度 SJW 须为 {0} ~ {1}：CNF1 的 SJW 字段只有 2 位，写入的是 SJW\u00a0\u2212\u00a01。",
     "SJW must be {0} ~ {1}: the SJW field of CNF1 has two bits and holds SJW\u00a0\u2212\u00a01."},
    {Msg::RateOutOfRange, "波特率值须为正数 (单位 Kbps，例如 125)。",
     "The bit rate must be a positive number of kbps, for example 125."},
    {Msg::OscillatorOutOfRange, "控制器晶振频率须为正数 (单位 MHz，例如 16)。",
     "The oscillator must be a positive number of MHz, for example 16."},
    {Msg::ZeroRateAndOscillator, "波特率值与控制器晶振频率不能同时为 0。",
     "The bit rate and the oscillator cannot both be 0."},
    {Msg::CannotCalculate, "参数无法计算。", "These parameters cannot be calculated."},

    {Msg::UnitKbps, " Kbps", " kbps"},
    // English quotes are ASCII: curly quotes and the ellipsis are drawn
    // full-width in the window's CJK font.
    {Msg::QuoteOpen, "“", "\""},
    {Msg::QuoteClose, "”", "\""},
    {Msg::Ellipsis, "…", "..."},
    {Msg::SentenceBreak, "", " "},
    {Msg::ClauseBreak, "，", ", "},

    {Msg::RateClassAbove800, "{0} Kbps 以上", "above {0} kbps"},
    {Msg::RateClassAbove500, "{0} Kbps 以上", "above {0} kbps"},
    {Msg::RateClassUpTo500, "{0} Kbps 及以下", "up to {0} kbps"},

    {Msg::LineTimeQuantum, "TQ = {0} ns (BRP {1})", "TQ = {0} ns (BRP {1})"},
    {Msg::LineBitTime, "位时间 {0} µs = {1} TQ", "Bit time {0} µs = {1} TQ"},
    {Msg::LineSegments, "同步 {0} + 传播 {1} + 相位1 {2} + 相位2 {3} = {4} TQ, SJW {5}",
     "Sync {0} + Prop {1} + Phase1 {2} + Phase2 {3} = {4} TQ, SJW {5}"},
    {Msg::LineSamplePoint, "采样点 {0} %, {1}", "Sample point {0} %, {1}"},
    {Msg::SamplesOne, "单次采样", "1 sample"},
    {Msg::SamplesThree, "三次采样", "3 samples"},
    {Msg::LineCnf1, "CNF1 {0}: SJW {1} ({2} TQ), BRP {3} ({4})", "CNF1 {0}: SJW {1} ({2} TQ), BRP {3} ({4})"},
    {Msg::LineCnf2, "CNF2 {0}: BTLMODE {1}, SAM {2}, PHSEG1 {3} ({4} TQ), PRSEG {5} ({6} TQ)",
     "CNF2 {0}: BTLMODE {1}, SAM {2}, PHSEG1 {3} ({4} TQ), PRSEG {5} ({6} TQ)"},
    {Msg::LineCnf3, "CNF3 {0}: SOF {1}, WAKFIL {2}, PHSEG2 {3} ({4} TQ)",
     "CNF3 {0}: SOF {1}, WAKFIL {2}, PHSEG2 {3} ({4} TQ)"},
    {Msg::LineTolerance, "振荡器容差 ±{0} % ({1})", "Oscillator tolerance ±{0} % ({1})"},
    {Msg::LimitSjw, "SJW 限制", "SJW limit"},
    {Msg::LimitPhaseSegments, "相位段限制", "phase segment limit"},

    {Msg::ReasonError, "误差 {0}", "error {0}"},
    {Msg::ReasonSampleAtOrBelow, "采样点 {0} 不高于且最接近 {2}的常用值 {1}",
     "sample point {0} nearest at or below the usual {1} {2}"},
    {Msg::ReasonSampleNearest, "采样点 {0} 最接近 {2}的常用值 {1} (没有不高于它的)",
     "sample point {0} nearest the usual {1} {2} (none at or below)"},
    {Msg::ReasonTolerance, "振荡器容差 ±{0}", "oscillator tolerance ±{0}"},

    {Msg::ZeroRate, "波特率值 {0} 为 0 Kbps：请输入目标波特率，例如 125。",
     "The bit rate {0} is 0 kbps: enter the target rate, for example 125."},
    {Msg::ZeroRateUnreadable, "波特率值 {0} 不以数字开头，读作 0 Kbps：请输入目标波特率，例如 125。",
     "The bit rate {0} does not begin with a number and reads as 0 kbps: enter the target rate, "
     "for example 125."},
    {Msg::ZeroOscillator, "控制器晶振频率 {0} 为 0 MHz：请输入晶振频率，例如 16。",
     "The oscillator {0} is 0 MHz: enter the oscillator frequency, for example 16."},
    {Msg::ZeroOscillatorUnreadable, "控制器晶振频率 {0} 不以数字开头，读作 0 MHz：请输入晶振频率，例如 16。",
     "The oscillator {0} does not begin with a number and reads as 0 MHz: enter the oscillator "
     "frequency, for example 16."},
    {Msg::AboveHighest, "{0} 高于 {1} 晶振可达的最高波特率 {2} (晶振 / {3}){4}。",
     "{0} is above the highest rate {1} gives, {2} (oscillator / {3}){4}."},
    {Msg::AboveHighestSjw, "：SJW {0} 时位时间至少 {1} TQ", ": with SJW {0} a bit needs at least {1} TQ"},
    {Msg::BelowLowest, "{0} 低于 {1} 晶振可达的最低波特率 {2} (晶振 / {3})。",
     "{0} is below the lowest rate {1} gives, {2} (oscillator / {3})."},
    {Msg::NoExactRate, "没有分频与位时间的组合能精确得到 {0}：最接近的是 {1} 和 {2}。",
     "No prescaler and bit time reach {0} exactly: the nearest rates are {1} and {2}."},
    {Msg::NoRateWithinTolerance, "没有分频与位时间的组合能使波特率落在 {0} 的 ±{3} % 之内：最接近的是 {1} 和 {2}。",
     "No prescaler and bit time come within ±{3} % of {0}: the nearest rates are {1} and {2}."},
    {Msg::NearestRate, "{0} ({1}{2})", "{0} ({1}{2})"},
    {Msg::JustOutsideTolerance, "，略超出 ±{0} %", ", just outside ±{0} %"},
    {Msg::ToleranceGivesOne, "勾选 -1%~1% 可得到 {0} 个结果。", "Ticking -1%~1% gives {0} result."},
    {Msg::ToleranceGivesMany, "勾选 -1%~1% 可得到 {0} 个结果。", "Ticking -1%~1% gives {0} results."},
    {Msg::ToleranceGivesNone, "勾选 -1%~1% 也没有结果。", "Ticking -1%~1% gives none either."},

    // The headers fit the same column widths in both languages.
    {Msg::HeaderNumber, "序号", "No."},
    {Msg::HeaderCnf1, "CNF1 (Hex)", "CNF1 (Hex)"},
    {Msg::HeaderCnf2, "CNF2 (Hex)", "CNF2 (Hex)"},
    {Msg::HeaderCnf3, "CNF3 (Hex)", "CNF3 (Hex)"},
    {Msg::HeaderSegments, "NBT:PS:PS1:PS2", "NBT:PS:PS1:PS2"},
    {Msg::HeaderSamplePoint, "采样点位置 Sampling`Points", "Sample point"},
    {Msg::HeaderActualRate, "实际波特率 Kbps", "Actual rate kbps"},
    {Msg::HeaderError, "误差", "Error"},

    {Msg::Column0, "序号：搜索顺序，依次按分频 BRP、传播段、相位段1、相位段2 递增",
     "Number in search order: BRP, then propagation, phase 1, phase 2 ascending"},
    {Msg::Column1, "CNF1 寄存器：SJW 字段 (位 7–6，SJW − 1) 与 BRP 字段 (位 5–0，分频 − 1)",
     "CNF1 register: SJW (bits 7–6, SJW − 1) and BRP (bits 5–0, prescaler − 1)"},
    {Msg::Column2,
     "CNF2 寄存器：BTLMODE (位 7，固定 1)、SAM (位 6，1 为三次采样)、"
     "PHSEG1 (位 5–3，相位段1 − 1)、PRSEG (位 2–0，传播段 − 1)",
     "CNF2 register: BTLMODE (bit 7, always 1), SAM (bit 6, 1 for three samples), "
     "PHSEG1 (bits 5–3, phase segment 1 − 1), PRSEG (bits 2–0, propagation segment − 1)"},
    {Msg::Column3, "CNF3 寄存器：SOF (位 7，0)、WAKFIL (位 6，0)、PHSEG2 (位 2–0，相位段2 − 1)",
     "CNF3 register: SOF (bit 7, 0), WAKFIL (bit 6, 0), PHSEG2 (bits 2–0, phase segment 2 − 1)"},
    {Msg::Column4,
     "位时间 : 传播段 : 相位段1 : 相位段2，单位 TQ；位时间 = 1 (同步段) + 传播段 + 相位段1 + "
     "相位段2",
     "Bit time : propagation segment : phase segment 1 : phase segment 2, in TQ; the bit time "
     "is 1 (sync segment) + propagation + phase 1 + phase 2"},
    {Msg::Column5, "采样点在位内的位置：(1 + 传播段 + 相位段1) / 位时间",
     "Where in the bit the bus is sampled: (1 + propagation + phase 1) / bit time"},
    {Msg::Column6, "实际波特率 = 晶振 / (2 × BRP × 位时间)，单位 Kbps",
     "Rate achieved: oscillator / (2 × BRP × bit time), in kbps"},
    {Msg::Column7, "实际波特率相对目标波特率的偏差", "Deviation of the achieved rate from the target rate"},

    {Msg::StaleResults, "参数已更改，按 计算 更新", "Parameters changed: press Calculate to update"},

    {Msg::ExportSamplesOne, "采样 1 次", "1 sample"},
    {Msg::ExportSamplesThree, "采样 3 次", "3 samples"},
    {Msg::ExportSummary, "波特率 {0} Kbps，晶振 {1} MHz，SJW {2}，{3}；{4}，采样点 {5}，实际波特率 {6} Kbps，误差 {7}",
     "{0} kbps, {1} MHz oscillator, SJW {2}, {3}; {4}, sample point {5}, {6} kbps, error {7}"},
    {Msg::CComment, "/* MCP2515：{0} */", "/* MCP2515: {0} */"},
    {Msg::ShellComment, "# MCP2515：{0}{1}", "# MCP2515: {0}{1}"},
    {Msg::KernelClock, "；内核时钟 {0} Hz", "; kernel clock {0} Hz"},
    {Msg::LinuxNoCommand, "# 此行无法写成精确的 ip link 命令：{0}", "# No exact ip link command for this row: {0}"},
    {Msg::LinuxOscillatorNotWholeHz, "Linux 的晶振频率只能是整数 Hz。",
     "Linux takes the oscillator as a whole number of Hz."},
    {Msg::LinuxClockOutOfRange, "内核时钟 (晶振 / 2) 须为 {0} ~ {1} Hz。",
     "the kernel clock (oscillator / 2) must be {0} ~ {1} Hz."},
    {Msg::LinuxTqOutOfRange, "tq 将为 {0} ns，超出内核的 32 位字段。",
     "tq would be {0} ns, beyond the kernel's 32-bit field."},
    {Msg::LinuxOtherBrp, "tq {0} ns 会使内核设置分频 {1} 而非 {2}。",
     "tq {0} ns would set prescaler {1} instead of {2}."},
    {Msg::LinuxSjwAbovePhase1, "内核不接受长于 phase-seg1 的 sjw ({0} > {1})，CAN 也不允许。",
     "the kernel refuses an sjw longer than phase-seg1 ({0} > {1}), as CAN does."},
    {Msg::LinuxOscillatorRange, "Linux 的 MCP2515 驱动只接受 {1} ~ {2} MHz 的晶振，而非 {0} MHz。",
     "Linux's MCP2515 driver takes only oscillators of {1} ~ {2} MHz, not {0} MHz."},
    {Msg::LinuxWhileDown, "# 位时序只能在接口关闭时设置：先 ip link set dev {0} down，设置后 ip link set dev {0} up",
     "# The timing can only be set while the interface is down: ip link set dev {0} down first, "
     "ip link set dev {0} up after"},

    {Msg::BusLengthOutOfRange, "总线长度须为 0 ~ {0} m (例如 40)；留空为 {1} m。",
     "The bus length must be 0 ~ {0} m, for example 40; empty means {1} m."},
    {Msg::LoopDelayOutOfRange, "节点环路延迟须为 0 或正数 (单位 ns，例如 150)；留空为 {0} ns。",
     "The node loop delay must be 0 or a positive number of ns, for example 150; empty means "
     "{0} ns."},
    {Msg::SamplePointOutOfRange, "网络采样点须为 {0} ~ {1} % 或 自动。",
     "The network's sample point must be {0} ~ {1} % or Auto."},
    {Msg::AutoSamplePoint, "自动", "Auto"},
    {Msg::BusLine, "传播段 {0} ns：总线最长 {1} m（环路延迟 {2} ns）",
     "Propagation segment {0} ns: bus up to {1} m (loop delay {2} ns)"},
    {Msg::BusLineNone, "传播段 {0} ns：短于环路延迟 {1} ns 的往返，不能覆盖任何总线",
     "Propagation segment {0} ns: shorter than the round trip of the {1} ns loop delay, covers "
     "no bus"},
    {Msg::FaultBusNotCovered, "传播段 {0} ns 短于往返时间 {1} ns (2 × ({2} m × {4} ns/m + {3} ns))",
     "Propagation segment {0} ns is shorter than the round trip {1} ns (2 × ({2} m × {4} ns/m + "
     "{3} ns))"},
    {Msg::FaultSjwAbovePhase1, "SJW {0} 长于相位段1 ({1} TQ)：CAN 要求 SJW ≤ 相位段1",
     "SJW {0} is longer than phase segment 1 ({1} TQ): CAN requires SJW ≤ phase segment 1"},
    {Msg::ReasonSampleNetwork, "采样点 {0} 最接近网络的 {1}", "sample point {0} nearest the network's {1}"},
    {Msg::ReasonBus, "传播段 {0} ns 覆盖 {1} m 总线 (最长 {2} m)",
     "propagation segment {0} ns covers the {1} m bus (up to {2} m)"},
    {Msg::ReasonRecommended, "推荐：{0}", "Recommended: {0}"},
    {Msg::DecidedOnlyRow, "唯一适合总线的一行", "the only row fit for the bus"},
    {Msg::DecidedError, "误差最小 ({0})", "smallest error {0}"},
    {Msg::DecidedTolerance, "振荡器容差最大 (±{0})", "largest oscillator tolerance ±{0}"},
    {Msg::DecidedBus, "总线最长：{0}", "the longest bus: {0}"},
    {Msg::DecidedOrder, "其余各项相同，搜索顺序在前", "first in the search order, equal on every other key"},
    {Msg::NoRowCoversBus, "没有一行的传播段能覆盖 {0} m 总线 (环路延迟 {1} ns)：{2}",
     "No row's propagation segment covers a {0} m bus (loop delay {1} ns): {2}"},
    {Msg::LongestBusOfRows, "这些行的总线最长 {0} m。", "the longest bus of these rows is {0} m."},
    {Msg::NoRowCoversAnyBus, "这些行都不能覆盖任何总线。", "none of these rows covers any bus."},
    {Msg::AllRowsBreakSjw, "每一行的相位段1 都短于 SJW {0}：CAN 要求 SJW ≤ 相位段1，请减小 SJW。",
     "Every row's phase segment 1 is shorter than SJW {0}: CAN requires SJW ≤ phase segment 1, so "
     "lower SJW."},
    {Msg::HighestRateFitsBus, "在 {0} 晶振下，列表中有适合该总线的行的最高波特率为 {1}。",
     "At {0} the highest listed rate with a row fit for this bus is {1}."},
    {Msg::NoRateFitsBus, "在 {0} 晶振下，列表中没有一个波特率有适合该总线的行。",
     "At {0} no listed rate has a row fit for this bus."},
    {Msg::OscillatorFitsBus, "改用 {0} 晶振，此波特率下有适合该总线的行。", "A {0} oscillator gives one at this rate."},
    {Msg::NoOscillatorFitsBus, "列表中也没有晶振能在此波特率下做到。",
     "No listed oscillator gives one at this rate either."},

    {Msg::RegisterTextEmpty,
     "请输入三个寄存器字节，例如 03 BC 01、0x03, 0xBC, 0x01，或 #define MCP2515_CNF1 0x03 这样的定义。",
     "Enter the three register bytes, for example 03 BC 01, 0x03, 0xBC, 0x01, or defines such "
     "as #define MCP2515_CNF1 0x03."},
    {Msg::RegisterTextUnexpected,
     "在第 {0} 个字符 {1} 处停止读取：应为十六进制字节 (如 03 或 0xBC)，以空格或逗号分隔。",
     "Reading stopped at character {0} ({1}): expected a byte in hexadecimal (03 or 0xBC), "
     "separated by blanks or commas."},
    {Msg::RegisterTextTooLarge, "在第 {0} 个字符处停止读取：{1} 超过一个字节 (最大 0xFF)。",
     "Reading stopped at character {0}: {1} is more than one byte (at most 0xFF)."},
    {Msg::RegisterTextWrongCount, "读到 {0} 个字节，应为三个：CNF1、CNF2、CNF3。",
     "Found {0} bytes; expected three: CNF1, CNF2, CNF3."},
    {Msg::RegisterTextMissing, "没有 CNF{0} 的定义：应有名字含 CNF1、CNF2、CNF3 (或 CFG1 ~ CFG3) 的 #define。",
     "CNF{0} is not defined: expected #define lines whose names hold CNF1, CNF2 and CNF3 (or "
     "CFG1 ~ CFG3)."},
    {Msg::RegisterTextRepeated, "第 {0} 行再次定义了 CNF{1}。", "Line {0} defines CNF{1} a second time."},
    {Msg::RegisterTextBadValue, "第 {0} 行：{1} 不是 0 ~ 255 的字节：{2}。",
     "Line {0}: {1} is not a byte 0 ~ 255: {2}."},

    // Register sets in C: reading them, what their names claim, their verdicts.
    {Msg::RegisterTextMissingInSet,
     "{1} 没有 CNF{0} 的定义：一组设置是名字含 CNF1、CNF2、CNF3 (或 CFG1 ~ CFG3) 且其余部分相同的三个 #define。",
     "CNF{0} of {1} is not defined: a set is three #define lines whose names hold CNF1, CNF2 and "
     "CNF3 (or CFG1 ~ CFG3) and are otherwise the same."},
    {Msg::RegisterTextManySets, "文本中有 {0} 组寄存器值，这里只能检查一组。",
     "The text holds {0} sets of register values; only one can be checked here."},
    {Msg::ValueMissing, "没有值", "it has no value"},
    {Msg::ValueExpression, "其值是表达式，其中不只有数、名字和运算符 | ^ & << >> + - * / % ~",
     "its value is an expression of more than numbers, names and the operators | ^ & << >> + - * / % ~"},
    {Msg::ValueNotInteger, "其值不是整数", "its value is not an integer"},
    {Msg::ValueBadDigit, "其值不是 C 的整数写法 (数字超出进制，或后缀未知)",
     "its value is not an integer as C writes one (a digit beyond its base, or an unknown suffix)"},
    {Msg::ValueTooLarge, "其值大于 255", "its value is more than 255"},
    {Msg::ValueUnknown, "其值引用的宏在文本中没有定义", "its value names a define the text does not hold"},
    {Msg::SetUnnamed, "第 {0} 行", "line {0}"},
    {Msg::SetBrokenRule, "{0}：{1}", "{0}: {1}"},
    {Msg::SetRateMissedClaimed, "实际波特率 {0} Kbps，不是名字所说的 {1} Kbps (误差 {2})",
     "Rate {0} kbps, not the {1} kbps its name claims (error {2})"},
    {Msg::SetRateMissedTarget, "实际波特率 {0} Kbps，不是目标 {1} Kbps (误差 {2})",
     "Rate {0} kbps, not the target {1} kbps (error {2})"},
    {Msg::RegisterTextOnlyAddresses, "文本中只有寄存器的地址 ({0}、{1}、{2})，没有寄存器值。",
     "The text holds only the addresses of the registers ({0}, {1}, {2}), not their values."},
    {Msg::SetAddressesNote, "{0}：寄存器的地址，不是寄存器值", "{0}: addresses of the registers, not values"},
    {Msg::VerdictOk, "正确", "ok"},
    {Msg::VerdictRateMissed, "波特率不符：{0} (应为 {1} Kbps)", "rate missed: {0} from {1} kbps"},
    {Msg::VerdictBreaksOne, "违反 1 条规则", "breaks 1 rule"},
    {Msg::VerdictBreaksMany, "违反 {0} 条规则", "breaks {0} rules"},
    {Msg::VerdictAddresses, "寄存器地址，不是值", "addresses of the registers, not values"},
    {Msg::SetHeaderName, "设置", "Set"},
    {Msg::SetHeaderOscillator, "晶振 MHz", "Oscillator MHz"},
    {Msg::SetHeaderClaimedRate, "应为 Kbps", "Claimed kbps"},
    {Msg::SetHeaderBytes, "CNF1, CNF2, CNF3", "CNF1, CNF2, CNF3"},
    {Msg::SetHeaderRate, "实际波特率 Kbps", "Rate kbps"},
    {Msg::SetHeaderError, "误差", "Error"},
    {Msg::SetHeaderSamplePoint, "采样点", "Sample point"},
    {Msg::SetHeaderVerdict, "结论", "Verdict"},
    {Msg::CliDecodeFile,
     "检查文件 (如驱动头文件) 中的每一组寄存器值 (- 读标准输入)；每组按其名字所说的晶振和波特率检查，"
     "名字未说明时用 --osc 和 --rate",
     "check every set of register values in a file, such as a driver header (- reads standard "
     "input); each set at the oscillator and against the rate its name claims, else --osc and --rate"},
    {Msg::CliCannotRead, "无法读取 {0}。", "Cannot read {0}."},
    {Msg::CliFileTooLarge, "{0} 大于 {1} MiB，不是可检查的头文件。",
     "{0} is larger than {1} MiB: not a header to check."},

    // The Linux driver's limits, for ip link.
    {Msg::LinuxTseg1Range, "prop-seg + phase-seg1 为 {0} TQ，内核只接受 {1} ~ {2}。",
     "prop-seg + phase-seg1 is {0} TQ, where the kernel takes {1} ~ {2}."},
    {Msg::LinuxTseg2Range, "phase-seg2 为 {0} TQ，内核只接受 {1} ~ {2}。",
     "phase-seg2 is {0} TQ, where the kernel takes {1} ~ {2}."},
    {Msg::LinuxSjwMax, "sjw {0} 超过内核的上限 {1}。", "sjw {0} is beyond the kernel's limit of {1}."},
    {Msg::LinuxSjwAbovePhase2, "内核不接受长于 phase-seg2 的 sjw ({0} > {1})。",
     "the kernel refuses an sjw longer than phase-seg2 ({0} > {1})."},
    {Msg::LinuxBrpRange, "分频 {0} 超出内核的 {1} ~ {2}。", "the prescaler {0} is beyond the kernel's {1} ~ {2}."},

    {Msg::RulePhase2TooShort, "PHSEG2 为 0：相位段2 只有 1 TQ，芯片要求 {0} ~ {1} TQ",
     "PHSEG2 is 0: phase segment 2 of 1 TQ, where the chip needs {0} ~ {1} TQ"},
    {Msg::RulePhase2NotLongerThanSjw, "相位段2 ({0} TQ) 不长于 SJW {1}：重同步可能把它缩短为零",
     "Phase segment 2 ({0} TQ) is not longer than SJW {1}: a resynchronisation could shorten it "
     "to nothing"},
    {Msg::RulePhase2BeyondFirstPart,
     "传播段 + 相位段1 ({0} TQ) 短于相位段2 ({1} TQ)：芯片要求 传播段 + 相位段1 ≥ 相位段2",
     "Propagation + phase segment 1 ({0} TQ) is shorter than phase segment 2 ({1} TQ): the chip "
     "needs PropSeg + PS1 ≥ PS2"},
    {Msg::RuleBitTimeTooShort, "位时间 {0} TQ 短于 {1} TQ：芯片要求 {1} ~ {2} TQ",
     "The bit time of {0} TQ is shorter than {1} TQ: the chip needs {1} ~ {2} TQ"},
    {Msg::RuleUnimplementedBits, "CNF3 的位 5–3 未实现，应为 0，这里是 {0}",
     "CNF3 bits 5–3 are not implemented and must be 0; here they are {0}"},
    {Msg::DecodedRate, "实际波特率 {0} Kbps", "Rate {0} kbps"},
    {Msg::DecodedRateAndError, "实际波特率 {0} Kbps，误差 {1} (目标 {2} Kbps)",
     "Rate {0} kbps, error {1} (target {2} kbps)"},
    {Msg::InfoBtlMode0, "BTLMODE 0：相位段2 取相位段1 与 {1} TQ 中较大者 = {0} TQ，PHSEG2 不起作用",
     "BTLMODE 0: phase segment 2 is the larger of phase segment 1 and {1} TQ = {0} TQ; PHSEG2 is "
     "not used"},
    {Msg::InfoSof, "SOF 1：CLKOUT 引脚输出帧起始信号 (CANCTRL 的 CLKEN 置位时)",
     "SOF 1: the CLKOUT pin gives the start-of-frame signal (when CLKEN is set in CANCTRL)"},
    {Msg::InfoWakfil, "WAKFIL 1：唤醒滤波器开启", "WAKFIL 1: the wake-up filter is on"},

    // A bus box's refusal.
    {Msg::BusRefused, "{0}“{1}”无法使用：{2}。{3}", "{0} \"{1}\" cannot be used: {2}. {3}"},
    {Msg::BusBoxLength, "总线长度", "The bus length"},
    {Msg::BusBoxLoopDelay, "环路延迟", "The loop delay"},
    {Msg::BusBoxSamplePoint, "网络采样点", "The network's sample point"},
    {Msg::BusWhyNotANumber, "不以数字开头", "it does not begin with a number"},
    {Msg::BusWhyNegative, "小于 0", "it is below 0"},
    {Msg::BusWhyTooLarge, "太大，无法计算", "it is too large to calculate with"},
    {Msg::BusWhyOutsideRange, "不在 {0} ~ {1} % 之内", "it is outside {0} ~ {1} %"},
    {Msg::RateBox, "波特率值", "The bit rate"},
    {Msg::RateWhyZero, "为 0", "it is 0"},

    {Msg::CliDescription, "MCP2515 CAN 位时序：列出满足波特率的每一种分频与段长组合。",
     "MCP2515 CAN bit timing: every prescaler and segment split that meets the bit rate."},
    {Msg::CliRate, "目标波特率 (Kbps)，与窗口的波特率框读法相同 (\"125\"、\"83.333\")",
     "target bit rate in kbps, read as the window's rate box reads it (\"125\", \"83.333\")"},
    {Msg::CliOscillator, "控制器晶振频率 (MHz)", "oscillator in MHz"},
    {Msg::CliSjw, "同步跳转宽度 SJW (TQ)，{0} ~ {1}", "synchronisation jump width in TQ, {0} ~ {1}"},
    {Msg::CliSamples, "每位采样次数", "samples per bit"},
    {Msg::CliTolerance, "允许 -1% ~ 1% 的波特率误差", "accept rates within -1% ~ 1% of the target"},
    {Msg::CliFormat,
     "输出格式：表格、CSV、JSON，或把一行写成 C 宏定义、寄存器字节、ip link 命令、SVG 位时序图、"
     "systemd-networkd 文件、ifupdown 配置或树莓派 config.txt 的 overlay 行",
     "output: the table, CSV, JSON, or one row as C defines, register bytes, an ip link command, "
     "its bit drawing as SVG, a systemd-networkd file, an ifupdown stanza or the Raspberry Pi "
     "config.txt overlay line"},
    {Msg::CliRecommended, "只输出推荐的一行 (未给 --row 时 c、bytes、iplink、svg 输出此行)",
     "only the recommended row (c, bytes, iplink and svg show it unless --row is given)"},
    {Msg::CliRow, "只输出此行，编号与表格相同 (1 = 最先找到的)",
     "only this row, numbered as in the table (1 = first found)"},
    {Msg::CliInterface, "ip link 命令和 networkd、ifupdown 文件中的 CAN 接口名",
     "CAN interface named in the ip link command and the networkd and ifupdown files"},
    {Msg::CliVersion, "显示版本并退出", "print the version and exit"},
    {Msg::CliBusLength, "总线长度 (m)，0 ~ {1}，用于检查传播段 (默认 {0})",
     "bus length in m, 0 ~ {1}, for the propagation segment (default {0})"},
    {Msg::CliLoopDelay, "节点经收发器与控制器的环路延迟 (ns，默认 {0})",
     "one node's loop delay through transceiver and controller in ns (default {0})"},
    {Msg::CliSamplePoint, "网络采样点 (%)，{0} ~ {1}，或 auto (默认：该波特率的常用值)",
     "the network's sample point in %, {0} ~ {1}, or auto (default: the usual point for the rate)"},
    {Msg::CliDecode,
     "检查已有的寄存器值而不搜索：\"03 BC 01\"、\"0x03, 0xBC, 0x01\" 或 C 宏定义；--osc 为其晶振，"
     "--rate 为可选的目标波特率",
     "check register bytes instead of searching: \"03 BC 01\", \"0x03, 0xBC, 0x01\" or C defines; "
     "--osc is their oscillator, --rate the optional target"},
    {Msg::CliRowBeyondOne, "--row {0} 超出结果数 {1}。", "--row {0} is beyond the {1} result."},
    {Msg::CliRowBeyondMany, "--row {0} 超出结果数 {1}。", "--row {0} is beyond the {1} results."},

    {Msg::AppDescription, "MCP2515 CAN 位时序：列出满足波特率的每一种分频与段长组合及其 CNF1、CNF2、CNF3 寄存器值。",
     "MCP2515 CAN bit timing: every prescaler and segment split that meets the bit rate, with its "
     "CNF1, CNF2 and CNF3 values."},
    {Msg::AppUnexpectedArgument, "多余的参数 '{0}'。", "Unexpected argument '{0}'."},

    // Reading notes.
    {Msg::ReadAs, "“{0}” 读作 {1}：{2}。", "{0} was read as {1}: {2}."},
    {Msg::ReadClauseBreak, "；", "; "},
    {Msg::ReadStopped, "从 “{0}” 起不是数字的一部分", "the text from '{0}' on is not a number here"},
    {Msg::ReadCommaPoint, "如要输入 {0}，请用小数点", "for {0} type a point"},
    {Msg::ReadRounded, "SJW 为整数个 TQ，{0} 取最接近的整数 {1}",
     "SJW is a whole number of TQ, so {0} is rounded to {1}"},
    {Msg::ReadRoundedHalf, "SJW 为整数个 TQ，{0} 恰在两数之间，取偶数 {1}",
     "SJW is a whole number of TQ, so {0}, halfway, is rounded to the even {1}"},
    {Msg::ReadRate, "{0} Kbps", "{0} kbps"},
    {Msg::ReadOscillator, "{0} MHz", "{0} MHz"},
    {Msg::ReadSjw, "SJW {0}", "SJW {0}"},
    {Msg::ReadBusLength, "{0} m", "{0} m"},
    {Msg::ReadLoopDelay, "{0} ns", "{0} ns"},
    {Msg::ReadSamplePoint, "{0} %", "{0} %"},
    {Msg::RegisterTextWrongCountOne, "读到 1 个字节，应为三个：CNF1、CNF2、CNF3。",
     "Found 1 byte; expected three: CNF1, CNF2, CNF3."},
    {Msg::MarkRecommended, "推荐", "recommended"},
    {Msg::MarkBusNotCovered, "传播段短于总线往返", "propagation segment short of the bus"},
    {Msg::MarkSjwAbovePhase1, "SJW 长于相位段1", "SJW longer than phase segment 1"},

    // The network planner.
    {Msg::NodeBadName, "节点 “{0}”：名称为 1 ~ {1} 个字母、数字、“_” 或 “-”，以字母或 “_” 开头，后接 “=”。",
     "Node \"{0}\": a name is 1 ~ {1} letters, digits, \"_\" or \"-\", beginning with a letter "
     "or \"_\", then \"=\"."},
    {Msg::NodeBadOscillator, "节点 “{0}”：晶振频率须为正数 (单位 MHz，例如 16)。",
     "Node \"{0}\": the oscillator must be a positive number of MHz, for example 16."},
    {Msg::NodeBadBytes, "节点 “{0}” 的寄存器值：{1}", "Node \"{0}\", its bytes: {1}"},
    {Msg::NodeBadLoopDelay, "节点 “{0}”：环路延迟须为 0 或正数 (单位 ns，例如 150)。",
     "Node \"{0}\": the loop delay must be 0 or a positive number of ns, for example 150."},
    {Msg::NodeFixedMark, " (固定)", " (fixed)"},
    {Msg::NetworkTolerance, "网络振荡器容差 ±{0} % (接收节点 {1}，发送节点 {2})",
     "Network tolerance ±{0} % (receiver {1}, transmitter {2})"},
    {Msg::NetworkToleranceAlone, "振荡器容差 ±{0} % (节点 {1})", "Oscillator tolerance ±{0} % (node {1})"},
    {Msg::NetworkSpread, "采样点差 {0} % ({1} % ~ {2} %)", "Sample point spread {0} % ({1} % ~ {2} %)"},
    {Msg::NetworkLongestBus, "总线最长 {0} m", "Longest bus {0} m"},
    {Msg::NetworkNoRate, "节点 {0} ({1} MHz) 达不到波特率框允许的波特率：{2}",
     "Node {0} ({1} MHz) reaches no rate the rate box allows: {2}"},
    {Msg::NetworkFixedBreaks, "节点 {0} 的固定寄存器值 {1} 违反规则：{2}。",
     "The fixed bytes {1} of node {0} break a rule: {2}."},
    {Msg::NetworkFixedRate, "节点 {0} 的固定寄存器值 {1} 得到 {2} (误差 {3})，{4}。",
     "The fixed bytes {1} of node {0} give {2} (error {3}), not {4}."},
    {Msg::NetworkRateBoxExact, "而波特率框要求恰好 {0}", "exactly {0}"},
    {Msg::NetworkRateBoxTolerance, "超出了 {0} 的 ±{1} %", "within ±{1} % of {0}"},
    {Msg::NetworkNoBusCover,
     "节点 {0} 没有一种 SJW ≤ 相位段1 的设置，其传播段能覆盖往返 {1} ns (2 × {2} m × {6} ns/m + {3} ns + "
     "{4} ns)；{5}。",
     "No setting of node {0} with SJW ≤ phase segment 1 has a propagation segment covering its "
     "round trip of {1} ns (2 × {2} m × {6} ns/m + {3} ns + {4} ns); {5}."},
    {Msg::NetworkLongestOfNode, "它最长只允许 {0} m 的总线", "it allows a bus of at most {0} m"},
    {Msg::NetworkNoBusAtAll, "连 0 m 的总线也不够", "it covers not even a 0 m bus"},
    {Msg::NetworkHelpNewBytes, "节点 {0} 换用新的寄存器值即可规划 (时钟余量 {1} %)。",
     "New bytes for node {0} would give a plan (clock margin {1} %)."},
    {Msg::NetworkHelpRate, "列表中低于目标的最高可规划波特率为 {0} (时钟余量 {1} %)。",
     "The highest listed rate below the target with a plan is {0} (clock margin {1} %)."},
    {Msg::NetworkHelpNoRate, "列表中低于 {0} 的波特率都无法规划。", "No listed rate below {0} gives a plan."},
    {Msg::NetworkHelpBus, "总线不超过 {0} m 时可以规划。", "A bus of at most {0} m allows a plan."},
    {Msg::NetworkHelpTolerance, "勾选 -1%~1% 即可规划 (时钟余量 {0} %)。",
     "Ticking -1%~1% gives a plan (clock margin {0} %)."},
    {Msg::NetworkNodeComment, "节点 {0}，晶振 {1} MHz", "Node {0}, {1} MHz oscillator"},
    {Msg::PlanHeaderNode, "节点", "Node"},
    {Msg::PlanHeaderOscillator, "晶振 MHz", "Osc MHz"},
    {Msg::PlanHeaderSjw, "SJW", "SJW"},
    {Msg::PlanHeaderSamplePoint, "采样点", "Sample point"},
    {Msg::PlanHeaderError, "误差", "Error"},
    {Msg::PlanHeaderTolerance, "容差", "Tolerance"},
    {Msg::PlanHeaderLongestBus, "总线最长 m", "Longest bus m"},
    {Msg::CliNode,
     "规划网络：一个节点 [名称=][控制器@]晶振[:寄存器值] (晶振单位 MHz，可附其必须保留的寄存器值，读法同 "
     "--decode；控制器为 mcp2515 (默认)、sja1000、twai、bxcan、mcp251xfd，如 pc=sja1000@16:001C)，"
     "或只知速率与采样点的固定节点 [名称=]fixed@kbps:采样点%[:NNtq][:sjwN] (如 car=fixed@500:80%)；"
     "每个节点给一次",
     "plan a network: one node [NAME=][CONTROLLER@]OSC[:BYTES] (oscillator in MHz, optionally the "
     "bytes it keeps, as --decode reads them; CONTROLLER is mcp2515 (the default), sja1000, twai, "
     "bxcan or mcp251xfd, e.g. pc=sja1000@16:001C), or a fixed node known by its rate and sample "
     "point, [NAME=]fixed@KBPS:POINT%[:NNtq][:sjwN] (e.g. car=fixed@500:80%); repeat for each node"},
    {Msg::CliNodeLoopDelay, "某个节点自己的环路延迟 (ns)，名称=数值 (其余节点用 --loop-delay)；每个节点给一次",
     "one node's own loop delay in ns, NAME=NS (the others keep --loop-delay); repeat for each"},
    {Msg::CliTooManyNodes, "一个网络最多 {0} 个节点。", "A network takes at most {0} nodes."},
    {Msg::CliNetworkFormat, "--format {0} 不能显示网络：请用 table、json、c、bytes 或 iplink。",
     "--format {0} does not show a network: use table, json, c, bytes or iplink."},
    {Msg::CliUnknownNode, "--node-loop-delay {0}：没有名为 {1} 的 --node。",
     "--node-loop-delay {0}: no --node is named {1}."},
    {Msg::RateBelowLowest, "波特率至少为 {0} Kbps ({1} bit/s)，例如 125。",
     "The bit rate must be at least {0} kbps ({1} bit/s), for example 125."},
    {Msg::NetworkListSeparator, "，", ", "},
    {Msg::NetworkLikeIt, "与其同型的节点", "a node like it"},
    {Msg::NetworkFixedBreaksMany, "节点 {0} 的固定寄存器值 {1} 违反多条规则：{2}。",
     "The fixed bytes {1} of node {0} break several rules: {2}."},
    {Msg::NetworkFixedNoBusCover,
     "节点 {0} 的固定寄存器值 {1} 的传播段为 {2} ns，不够覆盖往返 {3} ns (2 × {4} m × {8} ns/m + {5} ns + "
     "{6} ns)；{7}。",
     "The fixed bytes {1} of node {0} give a propagation segment of {2} ns, short of its round trip "
     "{3} ns (2 × {4} m × {8} ns/m + {5} ns + {6} ns); {7}."},
    {Msg::NetworkTooManyChoices,
     "这些节点的设置组合太多，规划无法在其计算量之内比较完毕 (共 {0} 种设置，节点 {2} 一个就有 {1} 种)。"
     "时钟容差更小 (例如晶振的 ±{3} ppm)、速率更高，或为某个节点指定固定寄存器值，需要比较的组合就更少。",
     "These nodes have too many settings for the planner to compare within its limit ({0} settings in all, "
     "{1} of them node {2}'s). Clocks of a smaller tolerance (a crystal's ±{3} ppm, say), a higher rate or "
     "fixed registers for a node leave fewer to compare."},
    {Msg::NetworkUnsound,
     "没有一种组合容得下各节点的时钟：最好时接收节点 {0} (误差 {2}，时钟 ±{4} ppm) 与发送节点 {1} (误差 {3}，"
     "时钟 ±{5} ppm) 需要 |e_a − e_b| + df_a + df_b = {6} %，比 2 × tol_b = {7} % 多 {8} %。",
     "No choice holds the nodes' clocks: at best receiver {0} (error {2}, clock ±{4} ppm) and "
     "transmitter {1} (error {3}, clock ±{5} ppm) need |e_a − e_b| + df_a + df_b = {6} %, "
     "{8} % more than 2 × tol_b = {7} %."},
    {Msg::NetworkHelpClocks, "每个节点的时钟都在 ±{0} ppm 以内即可规划。",
     "Clocks within ±{0} ppm on every node would give a plan."},
    {Msg::NetworkHelpNewBytesMany, "节点 {0} 都换用新的寄存器值即可规划 (时钟余量 {1} %)。",
     "New bytes for nodes {0} would give a plan (clock margin {1} %)."},
    {Msg::NetworkMargin, "时钟余量 {0} % (接收节点 {1}，发送节点 {2})",
     "Clock margin {0} % (receiver {1}, transmitter {2})"},
    {Msg::NetworkMarginSelf, "时钟余量 {0} % (接收节点 {1}，发送节点与其同型)",
     "Clock margin {0} % (receiver {1}, transmitter a node like it)"},
    {Msg::PlanHeaderClock, "时钟", "Clock"},
    {Msg::NodeBadClock,
     "节点 “{0}”：时钟容差须为 0 ~ {1} ppm 或 0 ~ {2} % (例如 100 或 100 ppm 表示晶振，0.5% 表示陶瓷谐振器)。",
     "Node \"{0}\": the clock tolerance must be 0 ~ {1} ppm or 0 ~ {2} % (for example 100 or "
     "100 ppm for a crystal, 0.5% for a ceramic resonator)."},
    {Msg::NodeNamesCollide, "节点名 {0} 与 {1} 会定义同样的宏 ({2}_MCP2515_CNF1)：请给每个节点一个自己的名称。",
     "The node names {0} and {1} define the same macros ({2}_MCP2515_CNF1): give each node a name of "
     "its own."},
    {Msg::CliNodeClock, "某个节点的时钟容差，名称=ppm 或 名称=百分数% (默认 ±{0} ppm，普通晶振)；每个节点给一次",
     "one node's clock tolerance, NAME=PPM or NAME=PERCENT% (default ±{0} ppm, a plain crystal); "
     "repeat for each"},
    {Msg::CliRepeatedNode, "{0} {1}：节点 {2} 已经给过。", "{0} {1}: node {2} is given more than once."},
    {Msg::CliUnknownNodeIn, "{0} {1}：没有名为 {2} 的 --node。", "{0} {1}: no --node is named {2}."},
    {Msg::NodeReadAs, "节点 {0}：{1}", "Node {0}: {1}"},

    // The bit drawing. The short names stand on bands as narrow as 1 TQ.
    {Msg::DrawTitle, "位时间 {1} µs = {0} TQ，TQ = {2} ns", "Bit time {1} µs = {0} TQ, TQ = {2} ns"},
    {Msg::DrawSyncShort, "同步", "Sync"},
    {Msg::DrawPropShort, "传播", "Prop"},
    {Msg::DrawPhase1Short, "相位1", "PS1"},
    {Msg::DrawPhase2Short, "相位2", "PS2"},
    {Msg::DrawSyncName, "同步段", "Sync segment"},
    {Msg::DrawPropName, "传播段", "Propagation segment"},
    {Msg::DrawPhase1Name, "相位段1", "Phase segment 1"},
    {Msg::DrawPhase2Name, "相位段2", "Phase segment 2"},
    {Msg::DrawBand, "{0} {1} TQ = {2} ns", "{0} {1} TQ = {2} ns"},
    {Msg::DrawSamplePoint, "采样点 {0} % (第 {1} TQ 末)", "Sample point {0} % (after {1} TQ)"},
    {Msg::DrawSamplePointShort, "采样点 {0} %", "Sample point {0} %"},
    {Msg::DrawThreeSamples, "三次采样：{0}、{1} 与 {2} TQ 处，取多数",
     "3 samples at {0}, {1} and {2} TQ, majority taken"},
    {Msg::DrawSjw, "SJW {0} TQ：重同步可将采样点前后移动至多 {1} ns",
     "SJW {0} TQ: a resynchronisation moves the sample point by up to ±{1} ns"},
    {Msg::DrawSjwShort, "SJW ±{0} TQ", "SJW ±{0} TQ"},
    {Msg::DrawRoundTrip, "往返 2 × ({2} m × {4} ns/m + {3} ns) = {0} ns ≤ 传播段 {1} ns",
     "Round trip 2 × ({2} m × {4} ns/m + {3} ns) = {0} ns ≤ PropSeg {1} ns"},
    {Msg::DrawRoundTripShort, "往返 2 × ({2} m × {4} ns/m + {3} ns) = {0} ns > 传播段 {1} ns：未覆盖",
     "Round trip 2 × ({2} m × {4} ns/m + {3} ns) = {0} ns > PropSeg {1} ns: not covered"},
    {Msg::DrawRoundTripCompact, "往返 {0} ns ≤ 传播段 {1} ns", "round trip {0} ns ≤ PropSeg {1} ns"},
    {Msg::DrawRoundTripCompactShort, "往返 {0} ns > 传播段 {1} ns", "round trip {0} ns > PropSeg {1} ns"},
    {Msg::CliSvgOneSet, "--format svg 一次画一组寄存器值，而这段文本含 {0} 组：请逐组检查。",
     "--format svg draws one set of register values; this text holds {0}: check them one at a time."},
    {Msg::LabelSlogan, "MCP2515 CAN 位时序计算", "MCP2515 CAN bit timing"},
    {Msg::LabelProduct, "产品选择", "Product"},
    {Msg::LabelModule, "TRIV-358 嵌入式CAN转串口UART模块", "TRIV-358 CAN-to-UART module"},
    {Msg::LabelChip, "MCP2515 芯片", "MCP2515 chip"},
    {Msg::LabelParameters, "参数设置", "Parameters"},
    {Msg::LabelRate, "波特率值", "Bit rate"},
    {Msg::LabelKbps, "Kbps", "kbps"},
    {Msg::LabelOscillator, "控制器晶振频率", "Oscillator"},
    {Msg::LabelSjw, "同步跳转宽度 SJW ", "Sync jump width SJW"},
    {Msg::LabelSamples, "采样次数", "Samples"},
    {Msg::LabelTolerance, "误差范围", "Tolerance"},
    {Msg::LabelToleranceHint, "未选中则按照误差为0计算", "Unchecked: only rates with an error of 0"},
    {Msg::LabelResults, "计算结果", "Results"},
    {Msg::LabelBus, "总线", "Bus"},
    {Msg::LabelBusLength, "长度 (m)", "Length (m)"},
    {Msg::LabelLoopDelay, "环路延迟 (ns)", "Loop delay (ns)"},
    {Msg::LabelNetworkSamplePoint, "网络采样点 (%)", "Network SP (%)"},
    {Msg::ActionCopy, "复制", "Copy"},
    {Msg::ActionCopyC, "复制为 C 代码", "Copy as C code"},
    {Msg::ActionCopyBytes, "复制为字节", "Copy as bytes"},
    {Msg::ActionCopyIpLink, "复制为 Linux 命令", "Copy as Linux command"},
    {Msg::ActionCopySvg, "复制为 SVG", "Copy as SVG"},
    {Msg::ActionExportCsv, "导出 CSV", "Export CSV"},
    {Msg::ActionExportSvg, "导出 SVG", "Export SVG"},
    {Msg::ActionCheckRegisters, "检查寄存器值", "Check register values"},
    {Msg::ActionShowInTable, "在表中显示", "Show in table"},
    {Msg::ActionPlanNetwork, "网络规划", "Plan a network"},
    {Msg::PlannerName, "名称", "Name"},
    {Msg::PlannerOscillator, "晶振 MHz", "Oscillator MHz"},
    {Msg::PlannerLoopDelay, "环路延迟 ns", "Loop delay ns"},
    {Msg::PlannerAllNodes, "全部节点", "All nodes"},
    {Msg::ShownInTable, "已按 {0} Kbps、SJW {1}、采样 {2} 次计算，并在表中选中第 {3} 行。",
     "Calculated for {0} kbps, SJW {1}, samples {2}; row {3} of the table is selected."},
    {Msg::ShownToleranceAdded, "实际波特率为 {0} Kbps，故勾选了 -1%~1%。",
     " The achieved rate is {0} kbps: -1%~1% ticked."},
    {Msg::ShownOtherBytes, "该行字节为 {0} (输入的是 {1})，时序相同：{2}。",
     " Its bytes are {0}, not {1}: the same timing; {2}."},
    {Msg::ShownDiffersBtlmode, "表中各行用 BTLMODE 1，由 CNF3 给出相位段 2",
     "the table's rows use BTLMODE 1 (PS2 in CNF3)"},
    {Msg::ShownDiffersSofWakfil, "表中各行不设 SOF 和 WAKFIL", "SOF and WAKFIL off"},
    {Msg::ShownDiffersCnf3Unused, "表中各行不设 CNF3 的未用位", "CNF3's unused bits clear"},
    {Msg::ShownDiffersBreak, "；", "; "},
    {Msg::ShownBreaksSearchRule, "表中没有这组值：它们违反了表中每一行都遵守的规则 (见上)。{0}",
     "No row of the table shows these bytes: they break a rule every row keeps (above). {0}"},
    {Msg::ShownNotListed, "波特率框中输入的任何值都不会在表中列出这一行。{0}",
     "No text in the rate box would list this row. {0}"},
    {Msg::ShownOtherOscillator, "这组值按设置名所说的晶振解码，与上面的晶振频率不同：请先选择该晶振。表格未改变。",
     "These bytes are read at the oscillator their set name claims, not the one above: choose that "
     "oscillator first. The table is unchanged."},
    {Msg::UnchangedMainWindow, "主窗口未改变。", "The main window is unchanged."},
    {Msg::UnchangedTable, "表格未改变。", "The table is unchanged."},

    {Msg::BusWhyLongerThanCan, "比任何 CAN 总线都长", "it is longer than any CAN bus"},
    {Msg::CliReadInPart, "{0} “{1}” 不予接受：它会读作 {2}：{3}。请输入 {0} {4}。",
     "{0} {1} is refused: it would be read as {2}: {3}. Type {0} {4}."},
    {Msg::CliFileError, "quillon-calc：{0}：{1}", "quillon-calc: {0}: {1}"},
    {Msg::CliWriteError, "quillon-calc：写入错误：{0}", "quillon-calc: write error: {0}"},
    {Msg::CliUnknownOption, "quillon-calc：未知选项 {0}。", "quillon-calc: unknown option {0}."},
    {Msg::CliDidYouMean, "是不是 {0}？", " Did you mean {0}?"},
    {Msg::CliUnexpectedArgument, "quillon-calc：多余的参数 {0}。", "quillon-calc: unexpected argument {0}."},
    {Msg::CliRunHelp, "运行 quillon-calc --help 查看更多信息。", "Run quillon-calc --help for more information."},
    {Msg::CliRequired, "quillon-calc：需要 {0}。", "quillon-calc: {0} is required."},
    {Msg::CliExcludes, "quillon-calc：{0} 不能与 {1} 同用。", "quillon-calc: {0} does not go with {1}."},
    {Msg::CliRequires, "quillon-calc：{0} 需要 {1}。", "quillon-calc: {0} needs {1}."},
    {Msg::CliBadValue, "quillon-calc：值无法使用：{0}。", "quillon-calc: {0}."},
    {Msg::CliNotInRange, "quillon-calc：{0} {1} 不在 {2} ~ {3} 之内。", "quillon-calc: {0} {1} is not in {2} ~ {3}."},
    {Msg::CliNotOneOf, "quillon-calc：{0} {1} 不是 {2} 之一。", "quillon-calc: {0} {1} is not one of {2}."},
    {Msg::CliCannotReadValue, "quillon-calc：无法读取 {0} {1}。", "quillon-calc: {0} {1} cannot be read."},
    {Msg::CliMissingValue, "quillon-calc：{0} 需要一个值。", "quillon-calc: {0} needs a value."},
    {Msg::CliUsageLabel, "用法", "Usage"},
    {Msg::CliOptionsLabel, "选项", "OPTIONS"},
    {Msg::CliOptionsGroup, "选项", "Options"},
    {Msg::CliRequiredLabel, "必需", "REQUIRED"},
    {Msg::CliNeedsLabel, "需要", "Needs"},
    {Msg::CliExcludesLabel, "不能与之同用", "Excludes"},
    {Msg::CliHelpFlag, "显示此帮助信息并退出", "Print this help message and exit"},
    {Msg::CliBadInterface, "quillon-calc：--interface “{0}”：Linux 不接受这个接口名：{1}。",
     "quillon-calc: --interface \"{0}\": Linux refuses this interface name: {1}."},
    {Msg::InterfaceEmpty, "接口名为空", "it is empty"},
    {Msg::InterfaceTooLong, "它有 {0} 个字节，最多 {1} 个", "it has {0} bytes, at most {1} are allowed"},
    {Msg::InterfaceDots, "“.” 和 “..” 不能作接口名", "\".\" and \"..\" are not names"},
    {Msg::InterfaceCharacter, "它含有 {0}，接口名中不能有 “/”、“:” 或空白",
     "it holds {0}, and a name holds no '/', ':' or blank"},
    {Msg::SystemNoEntry, "没有那个文件或目录", "No such file or directory"},
    {Msg::SystemAccess, "权限不够", "Permission denied"},
    {Msg::SystemIsDirectory, "是一个目录", "Is a directory"},
    {Msg::SystemNotDirectory, "不是目录", "Not a directory"},
    {Msg::SystemNoSpace, "设备上没有空间", "No space left on device"},
    {Msg::SystemIo, "输入/输出错误", "Input/output error"},
    {Msg::SystemBrokenPipe, "断开的管道", "Broken pipe"},
    {Msg::SystemTooLarge, "文件过大", "File too large"},
    {Msg::LinuxFileNetworkdName, "systemd-networkd 文件", "systemd-networkd file"},
    {Msg::LinuxFileInterfacesName, "ifupdown 配置", "ifupdown stanza"},
    {Msg::LinuxFileOverlayName, "config.txt 设备树覆盖", "config.txt overlay line"},
    {Msg::LinuxNoFile, "# 此行无法写成 {0}：{1}", "# No {0} for this row: {1}"},
    {Msg::LinuxBadInterfaceName, "内核只接受 1 ~ {1} 字节、不含 “/”、“:” 和空白的接口名，而非 “{0}”。",
     "the kernel takes an interface name of 1 ~ {1} bytes without \"/\", \":\" or blanks, not \"{0}\"."},
    {Msg::LinuxNetworkdNamePattern, "networkd 的 Name= 把 * ? [ 当作通配符：“{0}” 会匹配其他接口。",
     "networkd reads * ? [ in Name= as patterns: \"{0}\" would match other interfaces."},
    {Msg::LinuxBadInterruptGpio, "interrupt {0} 不是 40 针排座上的 GPIO ({1} ~ {2})。",
     "interrupt {0} is not a GPIO of the 40-pin header ({1} ~ {2})."},
    {Msg::LinuxFileNetworkdWhere,
     "# 保存为 /etc/systemd/network/80-{0}.network，然后 networkctl reload 并 networkctl reconfigure {0}；不写 BitRate=：有它时 networkd 丢弃各段，由内核自选分段",
     "# Save as /etc/systemd/network/80-{0}.network, then networkctl reload and networkctl reconfigure {0}; no BitRate=: with it networkd drops the segments and the kernel picks its own split"},
    {Msg::LinuxFileInterfacesWhere,
     "# 写入 /etc/network/interfaces (或 /etc/network/interfaces.d/{0})；ifup {0} 在接口关闭时设置此位时序",
     "# In /etc/network/interfaces (or /etc/network/interfaces.d/{0}); ifup {0} sets this timing while the interface is down"},
    {Msg::LinuxFileOverlayWhere,
     "# 写入 /boot/firmware/config.txt (旧系统为 /boot/config.txt) 后重启：芯片接 SPI0、片选 {0}，晶振 {1} MHz",
     "# In /boot/firmware/config.txt (/boot/config.txt on older systems), then reboot: the chip on SPI0, chip select {0}, with a {1} MHz oscillator"},
    {Msg::LinuxFileOverlayInterrupt, "# interrupt={0} 是芯片 INT 引脚所接的 GPIO (BCM 编号)：请按你的电路板核对",
     "# interrupt={0} is the GPIO (BCM number) the chip's INT pin is wired to: check it against your board"},
    {Msg::LinuxFileOverlayTiming,
     "# 覆盖不设位时序：再用 ip link 或 networkd 设置 (quillon-calc --format iplink 或 networkd)",
     "# The overlay sets no bit timing: set it with ip link or networkd (quillon-calc --format iplink or networkd)"},
    {Msg::LinuxSourceNetworkd, "systemd-networkd 的 [CAN] 段", "systemd-networkd [CAN] section"},
    {Msg::LinuxChipField, "MCP2515 放不下 {0} {1}：其字段为 {2} ~ {3}。",
     "the MCP2515 cannot hold {0} {1}: its field takes {2} ~ {3}."},
    {Msg::LinuxNoteNetworkdIgnored, "networkd 忽略 {0}={1} (值无法读取或超出范围)，并记下警告。",
     "networkd ignores {0}={1} (a value it cannot read or out of range) and logs a warning."},
    {Msg::LinuxNoteNetworkdUnknownKey, "networkd 不认识 [CAN] 中的 {0}=，忽略它。",
     "networkd does not know {0}= in [CAN] and ignores it."},
    {Msg::LinuxNoteNetworkdBitRateWins,
     "有 BitRate= 时 networkd 只发送波特率：各段和 TimeQuantaNSec= 被丢弃，由内核自选分段。",
     "With BitRate= networkd sends only the bitrate: the segments and TimeQuantaNSec= are dropped and the kernel picks its own split."},
    {Msg::LinuxNoteNetworkdNoTq, "没有 TimeQuantaNSec= 时 networkd 不发送各段：位时序不变。",
     "Without TimeQuantaNSec= networkd sends none of the segments: the timing stays as it was."},
    {Msg::LinuxNoteIpUnknown, "ip 拒绝此命令：未知选项 “{0}”。", "ip refuses this command: unknown option \"{0}\"."},
    {Msg::LinuxNoteIpBadValue, "ip 拒绝此命令：{0} 的值 “{1}” 无效。",
     "ip refuses this command: \"{1}\" is no value for {0}."},
    {Msg::LinuxNoteBitrateAndTq, "内核拒绝同时给出 bitrate 和 tq 的设置。",
     "The kernel refuses a bitrate and a tq given together."},
    {Msg::LinuxNoteSegmentsWithoutTq, "没有 bitrate 或 tq 时 ip 不发送各段：位时序不变。",
     "Without a bitrate or tq ip sends none of the segments: the timing stays as it was."},
    {Msg::LinuxNoteSjwDefault, "未给出 sjw：由内核选择 (此处按 1 计)。",
     "No sjw given: the kernel chooses it (taken as 1 here)."},
    {Msg::LinuxNoteNoTiming, "此接口未设置位时序。", "This interface has no bit timing set."},
    {Msg::LinuxNoteMismatch, "报告的 {0} 为 {1}，而各段给出 {2}：此文本不是内核的一致输出。",
     "The reported {0} is {1} where the split gives {2}: the text is not the kernel's own."},
    {Msg::LinuxTextNotJson, "文本像 JSON 开头，但不是 JSON (第 {0} 行)。",
     "The text begins as JSON but is not JSON (line {0})."},
    {Msg::LinuxTextNoCan,
     "文本中没有 CAN 接口：应为 ip -details link show (或 -json) 的输出、ip link set ... type can 命令或 .network 文件的 [CAN] 段。",
     "No CAN interface in this text: expected the output of ip -details link show (or with -json), an ip link set ... type can command or a .network file's [CAN] section."},
    {Msg::LinuxUnnamed, "(未命名接口)", "(unnamed interface)"},
    {Msg::LinuxReported, "{0} ({1})：{2}", "{0} ({1}): {2}"},
    {Msg::LinuxKernelRefuses, "内核不接受此位时序：{0}", "The kernel would not take this timing: {0}"},
    {Msg::LinuxRegistersAtClock, "MCP2515 晶振 {0} MHz (内核时钟 {1} Hz 的两倍)：CNF1 {2}，CNF2 {3}，CNF3 {4}",
     "MCP2515 at {0} MHz (twice the kernel clock of {1} Hz): CNF1 {2}, CNF2 {3}, CNF3 {4}"},
    {Msg::LinuxRegistersAtOscillator, "MCP2515 晶振 {0} MHz (文本未给出时钟，用所设晶振)：CNF1 {1}，CNF2 {2}，CNF3 {3}",
     "MCP2515 at {0} MHz (the oscillator set; the text gives no clock): CNF1 {1}, CNF2 {2}, CNF3 {3}"},
    {Msg::LinuxKernelChooses, "只给出波特率：分段由内核自选；ip -details link show {0} 显示它实际运行的设置。",
     "Only the bitrate is given: the kernel picks the split itself; ip -details link show {0} shows what it runs."},
    {Msg::LinuxTable, "{0} Kbps、SJW {1}、采样 {2} 次、晶振 {3} MHz{4}", "{0} kbps, SJW {1}, samples {2}, {3} MHz{4}"},
    {Msg::LinuxTableTolerance, "、-1%~1%", ", -1%~1%"},
    {Msg::LinuxRowIs, "即表中第 {0} 行 ({1})。", "It is row {0} of the table ({1})."},
    {Msg::LinuxRowNotListed, "表中 ({0}) 没有这一设置。", "No row of the table ({0}) shows this timing."},
    {Msg::LinuxNoneRecommended, "表中 ({0}) 没有适合总线的行：无推荐。",
     "No row of the table ({0}) is fit for the bus: nothing is recommended."},
    {Msg::LinuxIsRecommended, "这正是推荐的行。", "It is the recommended row."},
    {Msg::LinuxDiffers, "{0} 为 {1} 而非 {2}", "{0} {1}, not {2}"},
    {Msg::LinuxDiffersBytesOnly, "时序相同", "the same timing"},
    {Msg::LinuxDiffersText, "{0} {1} 而非 {2}", "{0} {1}, not {2}"},
    {Msg::LinuxRecommendedDiffers, "推荐的是第 {0} 行 ({1}，采样点 {2}，{3})，不同之处：{4}。",
     "The recommended row is row {0} ({1}, sample point {2}, {3}); this differs: {4}."},
    {Msg::LinuxRecommendedIs, "推荐的是第 {0} 行 ({1}，采样点 {2}，{3})。",
     "The recommended row is row {0} ({1}, sample point {2}, {3})."},
    {Msg::ActionCopyNetworkd, "复制为 networkd 文件", "Copy as networkd file"},
    {Msg::ActionCopyInterfaces, "复制为 ifupdown 配置", "Copy as ifupdown stanza"},
    {Msg::ActionCopyOverlay, "复制为树莓派 overlay", "Copy as Pi overlay"},
    {Msg::CliInterrupt, "--format overlay 中芯片 INT 引脚所接的树莓派 GPIO (BCM 编号)",
     "Raspberry Pi GPIO (BCM number) the chip's INT pin is wired to, for --format overlay"},
    {Msg::CliLinuxCsv, "Linux 的文本没有 CSV：请用 --format table 或 json，或把每个接口写成一行的格式。",
     "Linux's own text has no CSV: use --format table or json, or a one-row format for each interface."},
    {Msg::ValueLoop, "这些宏互相引用，成了一个环", "the defines refer to each other in a loop"},
    {Msg::ValueChainTooLong, "宏的引用链太长 (最多 {0} 个)", "the chain of defines is too long (at most {0})"},
    {Msg::ValueTooDeep, "括号嵌套太深 (最多 {0} 层)", "its parentheses are nested too deep (at most {0})"},
    {Msg::RegisterTextNoSetInCode,
     "文本中没有一组 CNF1、CNF2、CNF3：查找的是名字含 CNF1 ~ CNF3 (或 CFG1 ~ CFG3，任意大小写与写法) 的 "
     "#define、常量与赋值，按名字或地址 ({0}、{1}、{2}) 写寄存器的调用，从 CNF3 开始的连续写入，"
     "以及三个值的表项。",
     "The text holds no set of CNF1, CNF2 and CNF3: looked for #define lines, constants and assignments "
     "whose names hold CNF1 ~ CNF3 (or CFG1 ~ CFG3, in any case or style), register writes by name or "
     "address ({0}, {1}, {2}), writes of three bytes from CNF3 on, and table entries of three values."},
    {Msg::SetUnread, "{0} 未读取：{1}", "{0} is not read: {1}"},
    {Msg::VerdictUnread, "未读取：值不是可读的数", "not read: a value is not a number"},
    {Msg::SetRedefined, "{0}：CNF{2} 在第 {1} 行再次定义，与编译器一样采用后面的值",
     "{0}: CNF{2} is defined again on line {1}; the later value is used, as the compiler does"},
    {Msg::OscillatorFromName, "{0} MHz，来自其名字", "{0} MHz, from its name"},
    {Msg::OscillatorFromComment, "{0} MHz，来自第 {1} 行的注释", "{0} MHz, from the comment on line {1}"},
    {Msg::OscillatorFromKey, "{0} MHz，来自第 {1} 行的键", "{0} MHz, from the key on line {1}"},
    {Msg::OscillatorFromCaseLabel, "{0} MHz，来自第 {1} 行的 case 标签", "{0} MHz, from the case label on line {1}"},
    {Msg::OscillatorFromCondition, "{0} MHz，来自第 {1} 行的条件", "{0} MHz, from the condition on line {1}"},
    {Msg::OscillatorFromFunction, "{0} MHz，来自第 {1} 行的函数名", "{0} MHz, from the function name on line {1}"},
    {Msg::OscillatorFromRow, "{0} MHz，来自第 {1} 行的表行", "{0} MHz, from its table row on line {1}"},
    {Msg::OscillatorFromUser, "{0} MHz，按给定的晶振", "{0} MHz, as given"},
    {Msg::OscillatorAssumed, "{0} MHz，文本未说明晶振，按此假定", "{0} MHz, assumed: the text names no oscillator"},
    {Msg::VerdictBusNotCovered, "传播段不覆盖总线", "the propagation segment does not cover the bus"},
    {Msg::SetBusNotCovered, "往返延时 {0} ns 大于传播段 {1} ns", "round trip {0} ns > PropSeg {1} ns"},
};

constexpr bool InIdOrder() {
    if (std::size(kCatalogue) != static_cast<std::size_t>(Msg::Count_)) return false;
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        if (kCatalogue[i].id != static_cast<Msg>(i)) return false;
    }
    return true;
}
static_assert(InIdOrder(), "one catalogue entry per message, in the order of Msg");

struct CtlEntry {
    CtlMsg id;
    std::string_view chinese;
    std::string_view english;
};

constexpr CtlEntry kControllerCatalogue[] = {
    {CtlMsg::CliController,
     "计算或检查其寄存器的控制器 (默认 mcp2515)；--osc 为其时钟：晶振，twai 与 bxcan 为 APB 时钟",
     "the controller whose registers are computed or checked (default mcp2515); --osc is its clock: "
     "the oscillator, or the APB clock for twai and bxcan"},
    {CtlMsg::HeaderRegisters, "寄存器", "Registers"},
    {CtlMsg::HeaderBrp, "BRP", "BRP"},
    {CtlMsg::HeaderTq, "TQ ns", "TQ ns"},
    {CtlMsg::HeaderSegmentsJoined, "NBT:TSEG1:TSEG2", "NBT:TSEG1:TSEG2"},
    {CtlMsg::HeaderSjw, "SJW", "SJW"},
    {CtlMsg::HeaderTolerance, "振荡器容差", "Osc. tolerance"},
    {CtlMsg::SjwOutOfRange, "{0} 的 SJW 须为 {1} ~ {2} 的整数。", "The {0}'s SJW must be a whole number of {1} ~ {2}."},
    {CtlMsg::NoThreeSamples, "{0} 每位只采样一次：不能用 --samples 3。",
     "The {0} samples once per bit: --samples 3 is not available."},
    {CtlMsg::NothingFound, "{0} 在 {2} MHz 时钟下没有设置能得到 {1} kbps{3}。",
     "No {0} setting gives {1} kbps at a {2} MHz clock{3}."},
    {CtlMsg::TryTolerance, "；--tolerance 允许 ±{0} %", "; --tolerance allows ±{0} %"},
    {CtlMsg::NoRowFitsBus, "没有一行能在 TSEG1 中容纳总线往返 {0} ns 并留下 SJW：请缩短总线或降低波特率。",
     "No row's TSEG1 holds the bus's round trip of {0} ns and still leaves SJW: shorten the bus or "
     "lower the rate."},
    {CtlMsg::BadValues, "“{0}” 不是 {1} 的寄存器值：请给出{2}。", "“{0}” is not a {1} register value: give {2}."},
    {CtlMsg::FormWord16, " {0} 两个字节或一个 16 位字 (001C 或 \"00 1C\")",
     "the two bytes {0} or one 16-bit word (001C or \"00 1C\")"},
    {CtlMsg::FormWord32, " {0} 的一个 32 位字 (如 0x003C0003)", "one 32-bit word of {0} (such as 0x003C0003)"},
    {CtlMsg::FormBytes, "每个寄存器一个十六进制值：{0}", "one hexadecimal value per register: {0}"},
    {CtlMsg::ClockOscillator, "晶振", "oscillator"},
    {CtlMsg::ClockApb, "APB 时钟", "APB clock"},
    {CtlMsg::Summary, "波特率 {0} Kbps，{2} {1} MHz，SJW {3}，{4}；{5}，采样点 {6}，实际波特率 {7} Kbps，误差 {8}",
     "{0} kbps, {1} MHz {2}, SJW {3}, {4}; {5}, sample point {6}, {7} kbps, error {8}"},
    {CtlMsg::Comment, "/* {0}：{1} */", "/* {0}: {1} */"},
    {CtlMsg::ShellComment, "# {0}：{1}{2}", "# {0}: {1}{2}"},
    {CtlMsg::WordComment, "/* {0} 的寄存器作为一个字，即其工具所用的形式 */",
     "/* the {0}'s registers as one word, as its tools take them */"},
    {CtlMsg::IdfComment, "/* ESP-IDF：twai_timing_config_t t_config = ESP32_TWAI_TIMING_CONFIG; */",
     "/* ESP-IDF: twai_timing_config_t t_config = ESP32_TWAI_TIMING_CONFIG; */"},
    {CtlMsg::NoLinuxDriver, "# Linux 没有 {0} 的驱动：没有 ip link 命令。",
     "# Linux has no driver for the {0}: no ip link command."},
    {CtlMsg::NominalOnly, "MCP2518FD：只计算标称 (仲裁) 相位；总线上有经典 CAN 节点时不能发送 FD 帧。",
     "MCP2518FD: the nominal (arbitration) phase only; a bus with classic CAN nodes carries no FD frames."},
    {CtlMsg::LineRate, "实际波特率 {0} Kbps，误差 {1}", "Achieved rate {0} kbps, error {1}"},
    {CtlMsg::LineSegmentsJoined, "同步段 1 + TSEG1 {0} + TSEG2 {1} = {2} TQ，SJW {3}",
     "Sync 1 + TSEG1 {0} + TSEG2 {1} = {2} TQ, SJW {3}"},
    {CtlMsg::LineTolerance, "振荡器容差 ±{0} % (总线往返占 {1} TQ)",
     "Oscillator tolerance ±{0} % (the bus's round trip takes {1} TQ)"},
    {CtlMsg::BrokenPhase2NotLongerThanSjw, "相位段 2 ({0} TQ) 须长于 SJW ({1})",
     "phase segment 2 ({0} TQ) must be longer than SJW ({1})"},
    {CtlMsg::BrokenPhase2BeyondFirstPart, "PropSeg + PS1 ({0} TQ) 短于 PS2 ({1} TQ)",
     "PropSeg + PS1 ({0} TQ) is shorter than PS2 ({1} TQ)"},
    {CtlMsg::BrokenSjwAbovePhase2, "SJW {0} 长于相位段 2 ({1} TQ)：重同步不能缩短这么多",
     "SJW {0} is longer than phase segment 2 ({1} TQ): a resynchronisation cannot shorten it so far"},
    {CtlMsg::BrokenBitTooShort, "位时间 {0} TQ 少于 CAN 要求的 {1} TQ",
     "the bit of {0} TQ is shorter than the {1} TQ CAN requires"},
    {CtlMsg::BrokenBitTooLong, "位时间 {0} TQ 长于 {1} TQ", "the bit of {0} TQ is longer than {1} TQ"},
    {CtlMsg::BrokenConstant, "{0} 为 {1}，而非本程序写入的 {2}：这不属于位时序",
     "{0} is {1}, not the {2} this program writes: not part of the timing"},
    {CtlMsg::BrokenReserved, "保留位已置位 ({0})：应保持为 0", "reserved bits are set ({0}): they must stay 0"},
    {CtlMsg::CliNotWith, "--controller {0} 不能与 {1} 同用：{1} 只针对 MCP2515。",
     "--controller {0} cannot go with {1}: {1} is for the MCP2515 only."},
    {CtlMsg::NodeBadController, "节点 “{0}”：@ 之前须为控制器名称 ({1}) 或 fixed。",
     "Node {0}: before \"@\" comes a controller ({1}) or fixed."},
    {CtlMsg::NodeBadValues, "节点 “{0}”：{1} 的寄存器值须为十六进制数，一个字或每个寄存器一个 ({2})。",
     "Node {0}: the {1}'s register values are hexadecimal numbers, one word or one per register ({2})."},
    {CtlMsg::NodeBadKnown,
     "节点 “{0}”：固定节点写作 fixed@速率:采样点%[:NNtq][:sjwN] (速率单位 kbps，采样点 0 ~ 100 %，"
     "TQ 数 {1} ~ {2}，SJW {3} ~ {4}，且该位须能以整数 TQ 取得此采样点)。",
     "Node {0}: a fixed node is fixed@RATE:POINT%[:NNtq][:sjwN] (rate in kbps, sample point "
     "0 ~ 100 %, {1} ~ {2} TQ, SJW {3} ~ {4}, and a bit of whole TQ must hold that point)."},
    {CtlMsg::PlanRegisterHeader, "寄存器{0}", "Register {0}"},
    {CtlMsg::NetworkKnownNote,
     "节点 {0} 只知速率与采样点：其{5}未知，容差按最坏情况取 ±{1}% ({2} TQ，PS1 {3}，SJW {4})；"
     "其传播段是否覆盖总线无从得知",
     "Node {0} is known by its rate and sample point only: with its {5} unknown its tolerance is taken "
     "at its worst, ±{1}% ({2} TQ, PS1 {3}, SJW {4}); whether its propagation segment covers the bus "
     "cannot be known"},
    {CtlMsg::NetworkKnownNbt, "每位 TQ 数", "TQ per bit"},
    {CtlMsg::NetworkKnownSjw, "SJW", "SJW"},
    {CtlMsg::NetworkKnownSplit, "PropSeg 与 PS1 的划分", "split of PropSeg and PS1"},
    {CtlMsg::NetworkNoFd, "此总线上有经典 CAN 节点：{0} 只能收发经典帧 (仅标称相位)，不得发送 CAN FD 帧",
     "This bus holds classic CAN nodes: {0} may send and receive classic frames only (nominal phase), "
     "no CAN FD frames"},
    {CtlMsg::NetworkOtherBreaks, "节点 {0} 的 {1} 寄存器值 {2} 不可用：{3}",
     "Node {0}'s {1} values {2} cannot be used: {3}"},
    {CtlMsg::NetworkKnownComment, "节点 {0}，固定为 {1} kbps，采样点 {2}%：无寄存器可写",
     "Node {0}, fixed at {1} kbps, sample point {2}%: no registers to write"},
    {CtlMsg::PlannerController, "控制器", "Controller"},
    {CtlMsg::PlannerControllerTip,
     "这个节点的 CAN 控制器：mcp2515 (空)、sja1000、twai、bxcan、mcp251xfd；或 fixed：只知速率与采样点的"
     "节点，其晶振一栏填速率 (kbps)，寄存器值一栏填采样点，如 80% 或 80%:20tq:sjw2",
     "This node's CAN controller: mcp2515 (blank), sja1000, twai, bxcan, mcp251xfd; or fixed, a node "
     "known by its rate and sample point: its oscillator cell holds the rate in kbps, its register "
     "cell the sample point, e.g. 80% or 80%:20tq:sjw2"},
    {CtlMsg::NetworkNodeApbComment, "节点 {0}，APB 时钟 {1} MHz", "Node {0}, {1} MHz APB clock"},
    {CtlMsg::NetworkNodeOscillatorComment, "节点 {0}，晶振 {1} MHz", "Node {0}, {1} MHz oscillator"},
    {CtlMsg::NetworkKnownRate, "固定节点 {0} 的速率为 {1} (误差 {2})，{3}。",
     "The fixed node {0} runs at {1} (error {2}), not {3}."},
    {CtlMsg::NetworkOtherRate, "节点 {0} 的 {1} 固定寄存器值 {2} 得到 {3} (误差 {4})，{5}。",
     "The fixed {1} values {2} of node {0} give {3} (error {4}), not {5}."},
    {CtlMsg::NetworkOtherNoRate, "它的 {0} 最接近的波特率为 {1} (误差 {2})，能达到的波特率为 {3} ~ {4}。",
     "its {0} comes nearest at {1} (error {2}), and reaches {3} ~ {4}."},
    {CtlMsg::NodeClockTooHigh, "节点 “{0}”：{1} 的时钟至多为 {2} MHz。",
     "Node \"{0}\": the {1}'s clock is at most {2} MHz."},
};

constexpr bool ControllerInIdOrder() {
    if (std::size(kControllerCatalogue) != static_cast<std::size_t>(CtlMsg::Count_)) return false;
    for (std::size_t i = 0; i < std::size(kControllerCatalogue); ++i) {
        if (kControllerCatalogue[i].id != static_cast<CtlMsg>(i)) return false;
    }
    return true;
}
static_assert(ControllerInIdOrder(), "one catalogue entry per controller message, in the order of CtlMsg");

}  // namespace

std::string_view Pattern(Msg id, Language language) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= std::size(kCatalogue)) return {};
    const Entry& e = kCatalogue[index];
    return language == Language::English ? e.english : e.chinese;
}

std::string Say(Msg id, Language language, std::initializer_list<std::string_view> args) {
    return Fill(Pattern(id, language), args);
}

std::string_view Pattern(CtlMsg id, Language language) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= std::size(kControllerCatalogue)) return {};
    const CtlEntry& e = kControllerCatalogue[index];
    return language == Language::English ? e.english : e.chinese;
}

std::string Say(CtlMsg id, Language language, std::initializer_list<std::string_view> args) {
    return Fill(Pattern(id, language), args);
}

std::string Join(const std::vector<std::string>& lines, Msg separator, Language language) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += Pattern(separator, language);
        out += line;
    }
    return out;
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 2 < pattern.size() && text::IsDigit(pattern[i + 1]) && pattern[i + 2] == '}') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (n < args.size()) out += *(args.begin() + n);
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace calc
