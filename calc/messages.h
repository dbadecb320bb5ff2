#pragma once
// Every text calc shows to a person, once per language, in one catalogue:
// each message is a pattern with numbered placeholders {0} ... {9}. The
// functions that build sentences only choose messages and fill them in.
// Standard library only; texts are UTF-8.

#include "language.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class Msg {
    // Refused parameters.
    SjwOutOfRange,  // {0} mcp2515::Sjw.min, {1} mcp2515::Sjw.max
    RateOutOfRange,
    OscillatorOutOfRange,
    ZeroRateAndOscillator,
    CannotCalculate,

    // Units and punctuation.
    UnitKbps,  // " Kbps": the unit after a rate, with its blank
    QuoteOpen,
    QuoteClose,
    Ellipsis,
    SentenceBreak,  // what stands between two sentences
    ClauseBreak,    // what stands between the clauses of one sentence

    // Sample points usual for a rate class.
    RateClassAbove800,  // {0} the class's lower bound, kbps
    RateClassAbove500,  // the same
    RateClassUpTo500,   // {0} the upper bound, kbps

    // A setting's lines.
    LineTimeQuantum,  // {0} ns, {1} Brp
    LineBitTime,      // {0} us, {1} TQ
    LineSegments,     // {0} sync, {1} prop, {2} phase 1, {3} phase 2, {4} Nbt, {5} SJW
    LineSamplePoint,  // {0} percent, {1} Samples* text
    SamplesOne,
    SamplesThree,
    LineCnf1,       // {0} byte, {1} SJW field, {2} SJW, {3} BRP field, {4} Brp
    LineCnf2,       // {0} byte, {1} BTLMODE, {2} SAM, {3} PHSEG1, {4} PhaseSeg1, {5} PRSEG, {6} PropSeg
    LineCnf3,       // {0} byte, {1} SOF, {2} WAKFIL, {3} PHSEG2, {4} PhaseSeg2
    LineTolerance,  // {0} percent, {1} Limit* text
    LimitSjw,
    LimitPhaseSegments,

    // The recommendation's reason, one clause each.
    ReasonError,            // {0} signed error
    ReasonSampleAtOrBelow,  // {0} sample point, {1} usual point, {2} RateClass* text
    ReasonSampleNearest,    // the same, when no row lies at or below
    ReasonTolerance,        // {0} percent

    // Why a calculation found nothing.
    ZeroRate,  // {0} quoted text
    ZeroRateUnreadable,
    ZeroOscillator,
    ZeroOscillatorUnreadable,
    AboveHighest,           // {0} rate, {1} oscillator, {2} highest rate, {3} divisor, {4} AboveHighestSjw or ""
    AboveHighestSjw,        // {0} SJW, {1} shortest bit in TQ
    BelowLowest,            // {0} rate, {1} oscillator, {2} lowest rate, {3} divisor
    NoExactRate,            // {0} rate, {1} and {2} the nearest rates
    NoRateWithinTolerance,  // the same, with the tolerance on; {3} ToleranceFraction in percent
    NearestRate,            // {0} rate, {1} signed error, {2} JustOutsideTolerance or ""
    JustOutsideTolerance,   // {0} ToleranceFraction in percent
    ToleranceGivesOne,      // {0} count
    ToleranceGivesMany,     // {0} count
    ToleranceGivesNone,

    // Column headers, in column order (columns.h).
    HeaderNumber,
    HeaderCnf1,
    HeaderCnf2,
    HeaderCnf3,
    HeaderSegments,
    HeaderSamplePoint,
    HeaderActualRate,
    HeaderError,

    // Column tooltips, in column order.
    Column0,
    Column1,
    Column2,
    Column3,
    Column4,
    Column5,
    Column6,
    Column7,

    StaleResults,

    // Exports.
    ExportSamplesOne,
    ExportSamplesThree,
    ExportSummary,   // {0} rate, {1} oscillator, {2} SJW, {3} samples, {4} split, {5} sample point, {6} rate, {7} error
    CComment,        // {0} ExportSummary
    ShellComment,    // {0} ExportSummary, {1} KernelClock or ""
    KernelClock,     // {0} Hz
    LinuxNoCommand,  // {0} one of the Linux* reasons
    LinuxOscillatorNotWholeHz,
    LinuxClockOutOfRange,  // {0} KernelMinClockHz, {1} KernelMaxClockHz
    LinuxTqOutOfRange,     // {0} tq
    LinuxOtherBrp,         // {0} tq, {1} the kernel's prescaler, {2} the row's
    LinuxSjwAbovePhase1,   // {0} SJW, {1} phase-seg1
    LinuxOscillatorRange,  // {0} oscillator MHz, {1} and {2} KernelLimits' oscillators, MHz
    LinuxWhileDown,        // {0} interface

    // The bus.
    BusLengthOutOfRange,    // {0} MaxBusLengthM, {1} DefaultBusLengthText
    LoopDelayOutOfRange,    // {0} DefaultLoopDelayText
    SamplePointOutOfRange,  // {0} MinNetworkSamplePointPercent, {1} MaxNetworkSamplePointPercent
    AutoSamplePoint,
    BusLine,              // {0} propagation ns, {1} longest bus m, {2} loop delay ns
    BusLineNone,          // {0} propagation ns, {1} loop delay ns
    FaultBusNotCovered,   // {0} propagation ns, {1} round trip ns, {2} length m, {3} loop delay ns, {4} LineDelayNsPerM
    FaultSjwAbovePhase1,  // {0} SJW, {1} phase segment 1
    ReasonSampleNetwork,  // {0} sample point, {1} the network's
    ReasonBus,            // {0} propagation ns, {1} length m, {2} longest bus m
    ReasonRecommended,    // {0} the clause of the key that decided (Decided* or a Reason* clause)
    DecidedOnlyRow,
    DecidedError,      // {0} signed error
    DecidedTolerance,  // {0} tolerance percent
    DecidedBus,        // {0} the ReasonBus clause
    DecidedOrder,
    NoRowCoversBus,    // {0} length m, {1} loop delay ns, {2} LongestBusOfRows or NoRowCoversAnyBus
    LongestBusOfRows,  // {0} m
    NoRowCoversAnyBus,
    AllRowsBreakSjw,     // {0} SJW
    HighestRateFitsBus,  // {0} oscillator MHz, {1} rate
    NoRateFitsBus,       // {0} oscillator MHz
    OscillatorFitsBus,   // {0} oscillator MHz
    NoOscillatorFitsBus,

    // Reading register text.
    RegisterTextEmpty,
    RegisterTextUnexpected,  // {0} character position, {1} the quoted character
    RegisterTextTooLarge,    // {0} character position, {1} the value as written
    RegisterTextWrongCount,  // {0} bytes found
    RegisterTextMissing,     // {0} 1 ... 3
    RegisterTextRepeated,    // {0} line, {1} 1 ... 3
    RegisterTextBadValue,    // {0} line, {1} the define, {2} one of the Value* reasons

    // Register sets in C: reading them, what their names claim, their verdicts.
    RegisterTextMissingInSet,  // {0} 1 ... 3, {1} the set
    RegisterTextManySets,      // {0} sets
    ValueMissing,
    ValueExpression,
    ValueNotInteger,
    ValueBadDigit,
    ValueTooLarge,
    ValueUnknown,
    SetUnnamed,                 // {0} line
    SetBrokenRule,              // {0} the set, {1} the rule
    SetRateMissedClaimed,       // {0} kbps, {1} claimed kbps, {2} signed error
    SetRateMissedTarget,        // {0} kbps, {1} target kbps, {2} signed error
    RegisterTextOnlyAddresses,  // {0} ... {2} mcp2515::Cnf1Address ... Cnf3Address
    SetAddressesNote,           // {0} the set
    VerdictOk,
    VerdictRateMissed,  // {0} signed error, {1} claimed or target kbps
    VerdictBreaksOne,
    VerdictBreaksMany,  // {0} rules
    VerdictAddresses,
    SetHeaderName,
    SetHeaderOscillator,
    SetHeaderClaimedRate,
    SetHeaderBytes,
    SetHeaderRate,
    SetHeaderError,
    SetHeaderSamplePoint,
    SetHeaderVerdict,
    CliDecodeFile,
    CliCannotRead,    // {0} the path
    CliFileTooLarge,  // {0} the path, {1} the limit in MiB

    // The Linux driver's limits, for ip link.
    LinuxTseg1Range,      // {0} prop-seg + phase-seg1, {1} min, {2} max
    LinuxTseg2Range,      // {0} phase-seg2, {1} min, {2} max
    LinuxSjwMax,          // {0} SJW, {1} max
    LinuxSjwAbovePhase2,  // {0} SJW, {1} phase-seg2
    LinuxBrpRange,        // {0} prescaler, {1} min, {2} max

    // Decoded registers.
    RulePhase2TooShort,          // {0} mcp2515::PhaseSeg2.min, {1} its max
    RulePhase2NotLongerThanSjw,  // {0} PhaseSeg2, {1} SJW
    RulePhase2BeyondFirstPart,   // {0} PropSeg + PhaseSeg1, {1} PhaseSeg2
    RuleBitTimeTooShort,         // {0} Nbt, {1} mcp2515::Nbt.min, {2} its max
    RuleUnimplementedBits,       // {0} the three bits
    DecodedRate,                 // {0} kbps
    DecodedRateAndError,         // {0} kbps, {1} signed error, {2} target kbps
    InfoBtlMode0,                // {0} PhaseSeg2, {1} mcp2515::InformationProcessingTq
    InfoSof,
    InfoWakfil,

    // A bus box's refusal, naming what was typed, why, and the range.
    BusRefused,  // {0} the box, {1} the text typed, {2} why, {3} the range (BusLengthOutOfRange ...)
    BusBoxLength,
    BusBoxLoopDelay,
    BusBoxSamplePoint,
    BusWhyNotANumber,
    BusWhyNegative,
    BusWhyTooLarge,
    BusWhyOutsideRange,  // {0} MinNetworkSamplePointPercent, {1} MaxNetworkSamplePointPercent
    RateBox,             // the rate box, as a refusal names it
    RateWhyZero,         // a rate of 0: nothing can be calculated for it

    // quillon-calc's options.
    CliDescription,
    CliRate,
    CliOscillator,
    CliSjw,  // {0} mcp2515::Sjw.min, {1} mcp2515::Sjw.max
    CliSamples,
    CliTolerance,
    CliFormat,
    CliRecommended,
    CliRow,
    CliInterface,
    CliVersion,
    CliBusLength,    // {0} the default length, m, {1} MaxBusLengthM
    CliLoopDelay,    // {0} the default loop delay, ns
    CliSamplePoint,  // {0} MinNetworkSamplePointPercent, {1} MaxNetworkSamplePointPercent
    CliDecode,
    CliRowBeyondOne,   // {0} the row, {1} the count
    CliRowBeyondMany,  // the same

    // The window's own command line.
    AppDescription,
    AppUnexpectedArgument,  // {0} the argument

    // Reading notes: how a box's text was read when part of it was not.
    ReadAs,           // {0} the text as typed, {1} Read* value, {2} the clauses
    ReadClauseBreak,  // between two clauses of ReadAs
    ReadStopped,      // {0} the first character not read
    ReadCommaPoint,   // {0} the text with a point
    ReadRounded,      // {0} the SJW read, {1} the whole number
    ReadRoundedHalf,  // the same, for an exact half
    ReadRate,         // {0} number
    ReadOscillator,
    ReadSjw,
    ReadBusLength,
    ReadLoopDelay,
    ReadSamplePoint,
    RegisterTextWrongCountOne,  // RegisterTextWrongCount for one byte
    MarkRecommended,            // a terminal table's mark of the recommended row
    MarkBusNotCovered,          // ... of a row whose propagation segment is short of the bus
    MarkSjwAbovePhase1,         // ... of a row whose SJW exceeds phase segment 1

    // The network planner: several nodes on one bus.
    NodeBadName,              // {0} the node's text, {1} MaxNodeNameLength
    NodeBadOscillator,        // {0} the node's text
    NodeBadBytes,             // {0} the node's text, {1} RegisterTextErrorMessage
    NodeBadLoopDelay,         // {0} the node's text
    NodeFixedMark,            // after a fixed node's name
    NetworkTolerance,         // {0} percent, {1} receiver, {2} transmitter
    NetworkToleranceAlone,    // {0} percent, {1} the node
    NetworkSpread,            // {0} spread percent, {1} lowest, {2} highest
    NetworkLongestBus,        // {0} m
    NetworkNoRate,            // {0} node, {1} oscillator MHz, {2} ExplainNoResults
    NetworkFixedBreaks,       // {0} node, {1} bytes, {2} BrokenRuleText
    NetworkFixedRate,         // {0} node, {1} bytes, {2} rate kbps, {3} signed error, {4} NetworkRateBox*
    NetworkRateBoxExact,      // {0} target kbps
    NetworkRateBoxTolerance,  // {0} target kbps, {1} ToleranceFraction in percent
    NetworkNoBusCover,  // {0} node, {1} round trip ns, {2} length m, {3} own loop ns, {4} other loop ns, {5} NetworkLongest*, {6} LineDelayNsPerM
    NetworkLongestOfNode,  // {0} m
    NetworkNoBusAtAll,
    NetworkHelpNewBytes,   // {0} node, {1} percent
    NetworkHelpRate,       // {0} rate, {1} percent
    NetworkHelpNoRate,     // {0} rate
    NetworkHelpBus,        // {0} m
    NetworkHelpTolerance,  // {0} percent
    NetworkNodeComment,    // {0} node, {1} oscillator MHz
    PlanHeaderNode,
    PlanHeaderOscillator,
    PlanHeaderSjw,
    PlanHeaderSamplePoint,
    PlanHeaderError,
    PlanHeaderTolerance,
    PlanHeaderLongestBus,
    CliNode,           // quillon-calc's --node
    CliNodeLoopDelay,  // --node-loop-delay
    CliTooManyNodes,   // {0} the most
    CliNetworkFormat,  // {0} the format
    CliUnknownNode,    // {0} the option's text, {1} the name
    RateBelowLowest,   // a target rate above 0 but below 1 bit/s; {0} LowestTargetRateBps in kbps, {1} in bit/s
    // The nodes' clocks and names.
    NetworkListSeparator,    // between names in a list
    NetworkLikeIt,           // the transmitter when it is a node like the receiver
    NetworkFixedBreaksMany,  // {0} node, {1} bytes, {2} every BrokenRuleText
    NetworkFixedNoBusCover,  // {0} node, {1} bytes, {2} prop ns, {3} round trip ns, {4} length m, {5} own loop ns, {6} other loop ns, {7} NetworkLongest*, {8} LineDelayNsPerM
    NetworkTooManyChoices,   // {0} settings in all, {1} the largest node's count, {2} that node, {3} a crystal's ppm
    NetworkUnsound,  // {0} receiver, {1} transmitter, {2} receiver's error, {3} transmitter's, {4} receiver's clock ppm, {5} transmitter's, {6} needed %, {7} 2 x tol %, {8} short by %
    NetworkHelpClocks,        // {0} ppm
    NetworkHelpNewBytesMany,  // {0} nodes, {1} margin percent
    NetworkMargin,            // {0} margin percent, {1} receiver, {2} transmitter
    NetworkMarginSelf,        // {0} margin percent, {1} receiver
    PlanHeaderClock,
    NodeBadClock,      // {0} the node's text, {1} MaxClockTolerance in ppm, {2} in percent
    NodeNamesCollide,  // {0} one name, {1} the other, {2} the prefix they share
    CliNodeClock,      // --node-clock; {0} DefaultClockTolerance in ppm
    CliRepeatedNode,   // {0} the option, {1} the option's text, {2} the name
    CliUnknownNodeIn,  // {0} the option, {1} the option's text, {2} the name
    NodeReadAs,        // {0} node, {1} ReadingNote

    // The bit drawing.
    DrawTitle,      // {0} Nbt, {1} bit time us, {2} TQ ns
    DrawSyncShort,  // the bands' names on the bar
    DrawPropShort,
    DrawPhase1Short,
    DrawPhase2Short,
    DrawSyncName,  // the bands' names in the legend
    DrawPropName,
    DrawPhase1Name,
    DrawPhase2Name,
    DrawBand,              // {0} name, {1} TQ, {2} ns
    DrawSamplePoint,       // {0} percent, {1} TQ from the bit's start
    DrawSamplePointShort,  // {0} percent
    DrawThreeSamples,      // {0}, {1}, {2} TQ from the bit's start
    DrawSjw,               // {0} SJW TQ, {1} ns
    DrawSjwShort,          // {0} SJW TQ
    DrawRoundTrip,         // {0} round trip ns, {1} PropSeg ns, {2} length m, {3} loop delay ns, {4} LineDelayNsPerM
    DrawRoundTripShort,    // the same, not covered
    DrawRoundTripCompact,  // {0} round trip ns, {1} PropSeg ns
    DrawRoundTripCompactShort,
    CliSvgOneSet,  // {0} the sets in the text

    // What the window and the page both show: the form's labels, the
    // actions on a row or on bytes, and what Show in table reports.
    LabelSlogan,   // under the logo
    LabelProduct,  // the product group's caption
    LabelModule,
    LabelChip,
    LabelParameters,  // the parameters group's caption
    LabelRate,
    LabelKbps,  // the unit beside the rate box
    LabelOscillator,
    LabelSjw,
    LabelSamples,
    LabelTolerance,
    LabelToleranceHint,  // what an unticked tolerance means
    LabelResults,        // the results table's name
    LabelBus,            // the bus group's caption
    LabelBusLength,
    LabelLoopDelay,
    LabelNetworkSamplePoint,
    ActionCopy,
    ActionCopyC,
    ActionCopyBytes,
    ActionCopyIpLink,
    ActionCopySvg,
    ActionExportCsv,
    ActionExportSvg,
    ActionCheckRegisters,  // the register check's title
    ActionShowInTable,
    ActionPlanNetwork,  // the network planner's title
    PlannerName,        // the planner's node columns
    PlannerOscillator,
    PlannerLoopDelay,
    PlannerAllNodes,      // copy every node
    ShownInTable,         // {0} rate kbps, {1} SJW, {2} samples, {3} row number
    ShownToleranceAdded,  // {0} achieved rate kbps; follows ShownInTable
    ShownOtherBytes,      // {0} the row's bytes, {1} the bytes typed, {2} ShownDiffers* joined
    ShownDiffersBtlmode,
    ShownDiffersSofWakfil,
    ShownDiffersCnf3Unused,
    ShownDiffersBreak,      // between two ShownDiffers*
    ShownBreaksSearchRule,  // {0} Unchanged*
    ShownNotListed,         // {0} Unchanged*
    ShownOtherOscillator,   // the page's: a set read at the oscillator its name claims
    UnchangedMainWindow,    // the register check's: nothing was typed into the window
    UnchangedTable,         // the page's: the table stays as it was

    // quillon-calc's refusals and CLI11's texts, in the language chosen.
    BusWhyLongerThanCan,    // a bus length above MaxBusLengthM
    CliReadInPart,          // {0} option, {1} text, {2} value read, {3} why, {4} what to type
    CliFileError,           // {0} the path, {1} the system's reason
    CliWriteError,          // {0} the system's reason
    CliUnknownOption,       // {0} the option
    CliDidYouMean,          // {0} the nearest option; follows CliUnknownOption
    CliUnexpectedArgument,  // {0} the argument
    CliRunHelp,             // the line under a refused command line
    CliRequired,            // {0} the option
    CliExcludes,            // {0}, {1} the options
    CliRequires,            // {0} the option, {1} the option it needs
    CliBadValue,            // {0} CLI11's own text
    CliNotInRange,          // {0} the option, {1} the value, {2} ~ {3} the range
    CliNotOneOf,            // {0} the option, {1} the value, {2} the values offered
    CliCannotReadValue,     // {0} the option, {1} the value
    CliMissingValue,        // {0} the option
    CliUsageLabel,          // the help's labels
    CliOptionsLabel,
    CliOptionsGroup,
    CliRequiredLabel,
    CliNeedsLabel,
    CliExcludesLabel,
    CliHelpFlag,
    CliBadInterface,  // {0} the name as typed, {1} why (Interface*)
    InterfaceEmpty,
    InterfaceTooLong,  // {0} the bytes, {1} the most
    InterfaceDots,
    InterfaceCharacter,  // {0} the character
    SystemNoEntry,       // the system's reasons in Chinese (English: strerror)
    SystemAccess,
    SystemIsDirectory,
    SystemNotDirectory,
    SystemNoSpace,
    SystemIo,
    SystemBrokenPipe,
    SystemTooLarge,
    // Linux's files and output, written and read back (linuxfiles.h, linuxtext.h).
    LinuxFileNetworkdName,
    LinuxFileInterfacesName,
    LinuxFileOverlayName,
    LinuxNoFile,
    LinuxBadInterfaceName,
    LinuxNetworkdNamePattern,
    LinuxBadInterruptGpio,
    LinuxFileNetworkdWhere,
    LinuxFileInterfacesWhere,
    LinuxFileOverlayWhere,
    LinuxFileOverlayInterrupt,
    LinuxFileOverlayTiming,
    LinuxSourceNetworkd,
    LinuxChipField,
    LinuxNoteNetworkdIgnored,
    LinuxNoteNetworkdUnknownKey,
    LinuxNoteNetworkdBitRateWins,
    LinuxNoteNetworkdNoTq,
    LinuxNoteIpUnknown,
    LinuxNoteIpBadValue,
    LinuxNoteBitrateAndTq,
    LinuxNoteSegmentsWithoutTq,
    LinuxNoteSjwDefault,
    LinuxNoteNoTiming,
    LinuxNoteMismatch,
    LinuxTextNotJson,
    LinuxTextNoCan,
    LinuxUnnamed,
    LinuxReported,
    LinuxKernelRefuses,
    LinuxRegistersAtClock,
    LinuxRegistersAtOscillator,
    LinuxKernelChooses,
    LinuxTable,
    LinuxTableTolerance,
    LinuxRowIs,
    LinuxRowNotListed,
    LinuxNoneRecommended,
    LinuxIsRecommended,
    LinuxDiffers,
    LinuxDiffersBytesOnly,
    LinuxDiffersText,
    LinuxRecommendedDiffers,
    LinuxRecommendedIs,
    ActionCopyNetworkd,
    ActionCopyInterfaces,
    ActionCopyOverlay,
    CliInterrupt,
    CliLinuxCsv,  // --format csv given Linux's own text
    // Register text in code: what a value could not be, where a set's
    // oscillator came from, what a text with no set was searched for.
    ValueLoop,
    ValueChainTooLong,        // {0} MaxDefineChain
    ValueTooDeep,             // {0} MaxValueNesting
    RegisterTextNoSetInCode,  // {0} ... {2} mcp2515::Cnf1Address ... Cnf3Address
    SetUnread,                // {0} the set, {1} RegisterTextErrorMessage
    VerdictUnread,
    SetRedefined,             // {0} the set, {1} line, {2} 1 ... 3
    OscillatorFromName,       // {0} MHz
    OscillatorFromComment,    // {0} MHz, {1} line
    OscillatorFromKey,        // {0} MHz, {1} line
    OscillatorFromCaseLabel,  // {0} MHz, {1} line
    OscillatorFromCondition,  // {0} MHz, {1} line
    OscillatorFromFunction,   // {0} MHz, {1} line
    OscillatorFromRow,        // {0} MHz, {1} line
    OscillatorFromUser,       // {0} MHz
    OscillatorAssumed,        // {0} MHz
    VerdictBusNotCovered,
    SetBusNotCovered,  // {0} round trip ns, {1} PropSeg ns

    Count_
};

// The texts of the other controllers (controllers.h), in a catalogue of
// their own: the page's module, which shows only the MCP2515's, then carries
// none of them.
enum class CtlMsg {
    CliController,
    HeaderRegisters,
    HeaderBrp,
    HeaderTq,
    HeaderSegmentsJoined,
    HeaderSjw,
    HeaderTolerance,
    SjwOutOfRange,   // {0} controller, {1} min, {2} max
    NoThreeSamples,  // {0} controller
    NothingFound,    // {0} controller, {1} rate, {2} clock MHz, {3} CtlTryTolerance or ""
    TryTolerance,    // {0} ToleranceFraction in percent
    NoRowFitsBus,    // {0} round trip ns
    BadValues,       // {0} text, {1} controller, {2} CtlForm*
    FormWord16,      // {0} register names
    FormWord32,      // {0} register name
    FormBytes,       // {0} register names
    ClockOscillator,
    ClockApb,
    Summary,  // {0} rate, {1} clock, {2} Ctl Clock*, {3} SJW, {4} samples, {5} split, {6} sample point, {7} rate, {8} error
    Comment,       // {0} controller, {1} CtlSummary
    ShellComment,  // {0} controller, {1} CtlSummary, {2} KernelClock or ""
    WordComment,   // {0} controller
    IdfComment,
    NoLinuxDriver,  // {0} controller
    NominalOnly,
    LineRate,                      // {0} kbps, {1} signed error
    LineSegmentsJoined,            // {0} TSEG1, {1} TSEG2, {2} Nbt, {3} SJW
    LineTolerance,                 // {0} percent, {1} round trip TQ
    BrokenPhase2NotLongerThanSjw,  // {0} PS2, {1} SJW
    BrokenPhase2BeyondFirstPart,   // {0} PropSeg + PS1, {1} PS2
    BrokenSjwAbovePhase2,          // {0} SJW, {1} PS2
    BrokenBitTooShort,             // {0} Nbt, {1} min
    BrokenBitTooLong,              // {0} Nbt, {1} max
    BrokenConstant,                // {0} field, {1} value, {2} written value
    BrokenReserved,                // {0} the bits, hex
    CliNotWith,                    // {0} controller, {1} option
    // Nodes of other controllers in the network planner.
    NodeBadController,    // {0} the node's text, {1} the controllers' names
    NodeBadValues,        // {0} the node's text, {1} the controller, {2} its registers
    NodeBadKnown,         // {0} the node's text
    PlanRegisterHeader,   // {0} 1, 2, 3
    NetworkKnownNote,     // {0} node, {1} tolerance %, {2} NBT, {3} PS1, {4} SJW, {5} what is not known
    NetworkKnownNbt,      // what is not known: the TQ per bit
    NetworkKnownSjw,      // ... the SJW
    NetworkKnownSplit,    // ... the split of TSEG1
    NetworkNoFd,          // {0} the MCP251xFD nodes
    NetworkOtherBreaks,   // {0} node, {1} controller, {2} values, {3} rules
    NetworkKnownComment,  // {0} node, {1} rate kbps, {2} sample point %
    PlannerController,    // the node list's controller column
    PlannerControllerTip,
    NetworkNodeApbComment,         // {0} node, {1} APB MHz
    NetworkNodeOscillatorComment,  // {0} node, {1} oscillator MHz
    NetworkKnownRate,              // {0} node, {1} rate, {2} signed error, {3} NetworkRateBox*
    NetworkOtherRate,    // {0} node, {1} controller, {2} values, {3} rate, {4} signed error, {5} NetworkRateBox*
    NetworkOtherNoRate,  // {0} controller, {1} nearest rate, {2} signed error, {3} ~ {4} the rates it reaches
    NodeClockTooHigh,    // {0} node text, {1} controller, {2} MaxControllerClockHz in MHz

    Count_
};

// The pattern of a message in a language, placeholders unfilled.
// Example: Pattern(Msg::StaleResults, Language::English) ==
// "Parameters changed: press Calculate to update".
std::string_view Pattern(Msg id, Language language);

// A pattern with {0} ... {9} replaced by args in turn; a placeholder beyond
// args becomes empty. "{" not followed by a digit and "}" stay as they are.
// Example: Fill("--row {0} is beyond {1}", {"9", "7"}) == "--row 9 is beyond 7".
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// Fill(Pattern(id, language), args).
// Example: Say(Msg::LineTimeQuantum, Language::English, {"500.00", "4"}) ==
// "TQ = 500.00 ns (BRP 4)".
std::string Say(Msg id, Language language, std::initializer_list<std::string_view> args = {});

// The same for the other controllers' texts.
// Example: Say(CtlMsg::SjwOutOfRange, Language::English, {"SJA1000", "1", "4"})
// == "The SJA1000's SJW must be a whole number of 1 ~ 4."
std::string_view Pattern(CtlMsg id, Language language);
std::string Say(CtlMsg id, Language language, std::initializer_list<std::string_view> args = {});

// Lines as one text, separated by a message such as Msg::SentenceBreak or
// Msg::ClauseBreak in the language.
// Example: Join({"a", "b"}, Msg::ClauseBreak, Language::English) == "a, b".
std::string Join(const std::vector<std::string>& lines, Msg separator, Language language);

}  // namespace calc
