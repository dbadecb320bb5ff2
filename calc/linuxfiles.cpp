#include "linuxfiles.h"

#include "export.h"
#include "linuxcan.h"
#include "messages.h"
#include "text.h"

#include <cmath>
#include <string>

namespace calc {
namespace {

// The kernel keeps a name in 16 bytes with its terminating zero.
constexpr std::size_t kInterfaceNameMax = LinuxMaxInterfaceNameBytes;

// A name as one word for /bin/sh, which runs an ifupdown stanza's commands.
std::string ShellQuoted(std::string_view name) {
    bool plain = true;
    for (char c : name) {
        plain = plain && (text::IsAlnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == '+' || c == '%');
    }
    if (plain) return std::string(name);
    std::string out = "'";
    for (char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Msg FileName(LinuxFile file) {
    switch (file) {
        case LinuxFile::Networkd:
            return Msg::LinuxFileNetworkdName;
        case LinuxFile::Interfaces:
            return Msg::LinuxFileInterfacesName;
        case LinuxFile::Overlay:
            return Msg::LinuxFileOverlayName;
    }
    return Msg::LinuxFileNetworkdName;
}

// The first rule the file's consumer would not take it by, or "".
std::string FileRefusal(LinuxFile file, const TimingRequest& request, const TimingResult& result, Language language,
                        const LinuxFileTarget& target, KernelVerdict& kernel) {
    const KernelTiming timing{.OscillatorHz = request.OscillatorHz,
                              .Brp = result.Brp,
                              .PropSeg = result.PropSeg,
                              .PhaseSeg1 = result.PhaseSeg1,
                              .PhaseSeg2 = result.PhaseSeg2,
                              .Sjw = request.Sjw};
    kernel = CheckForKernel(timing);
    if (file == LinuxFile::Overlay) {
        // The overlay names only the oscillator: the clock and the driver's range.
        const bool oscillatorRule = kernel.Refusal == KernelRefusal::OscillatorNotWholeHz ||
                                    kernel.Refusal == KernelRefusal::ClockOutOfRange ||
                                    kernel.Refusal == KernelRefusal::OscillatorRange;
        if (oscillatorRule) return KernelRefusalReason(kernel, timing, OscillatorText(request), language);
        if (!(request.OscillatorHz >= KernelLimits.MinOscillatorHz &&
              request.OscillatorHz <= KernelLimits.MaxOscillatorHz)) {
            KernelVerdict range = kernel;
            range.Refusal = KernelRefusal::OscillatorRange;
            return KernelRefusalReason(range, timing, OscillatorText(request), language);
        }
        if (target.InterruptGpio < MinInterruptGpio || target.InterruptGpio > MaxInterruptGpio) {
            return Say(Msg::LinuxBadInterruptGpio, language,
                       {FormatInt(target.InterruptGpio), FormatInt(MinInterruptGpio), FormatInt(MaxInterruptGpio)});
        }
        return {};
    }
    if (!ValidInterfaceName(target.Interface)) {
        std::string shown(target.Interface);
        for (char& c : shown) c = c == '\n' || c == '\r' ? ' ' : c;
        return Say(Msg::LinuxBadInterfaceName, language, {shown, FormatInt(kInterfaceNameMax)});
    }
    // networkd's Name= is a list of shell-style patterns.
    if (file == LinuxFile::Networkd &&
        std::string_view(target.Interface).find_first_of("*?[") != std::string_view::npos) {
        return Say(Msg::LinuxNetworkdNamePattern, language, {std::string(target.Interface)});
    }
    if (kernel.Refusal != KernelRefusal::None) {
        return KernelRefusalReason(kernel, timing, OscillatorText(request), language);
    }
    return {};
}

}  // namespace

bool ValidInterfaceName(std::string_view name) { return !InterfaceNameProblem(name, Language::English); }

std::string LinuxFileText(LinuxFile file, const TimingRequest& request, const TimingResult& result,
                          std::string_view rateText, Language language, const LinuxFileTarget& target) {
    std::string out = ShellSummaryLine(request, result, rateText, language);
    KernelVerdict kernel{};
    const std::string refusal = FileRefusal(file, request, result, language, target, kernel);
    if (!refusal.empty()) {
        return out + Say(Msg::LinuxNoFile, language, {Pattern(FileName(file), language), refusal}) + "\n";
    }
    const std::string name(target.Interface);
    const std::string sjw = FormatInt(request.Sjw);
    switch (file) {
        case LinuxFile::Networkd:
            out += Say(Msg::LinuxFileNetworkdWhere, language, {name}) + "\n";
            out += "[Match]\nName=" + name + "\n\n[CAN]\n";
            out += "TimeQuantaNSec=" + FormatInt(kernel.TqNs) + "\n";
            out += "PropagationSegment=" + FormatInt(result.PropSeg) + "\n";
            out += "PhaseBufferSegment1=" + FormatInt(result.PhaseSeg1) + "\n";
            out += "PhaseBufferSegment2=" + FormatInt(result.PhaseSeg2) + "\n";
            out += "SyncJumpWidth=" + sjw + "\n";
            out += std::string("TripleSampling=") + (request.ThreeSamples ? "yes" : "no") + "\n";
            break;
        case LinuxFile::Interfaces: {
            const std::string word = ShellQuoted(name);
            out += Say(Msg::LinuxFileInterfacesWhere, language, {name}) + "\n";
            out += "auto " + name + "\niface " + name + " inet manual\n";
            out += "    pre-up /sbin/ip link set dev " + word + " type can tq " + FormatInt(kernel.TqNs) +
                   " prop-seg " + FormatInt(result.PropSeg) + " phase-seg1 " + FormatInt(result.PhaseSeg1) +
                   " phase-seg2 " + FormatInt(result.PhaseSeg2) + " sjw " + sjw +
                   (request.ThreeSamples ? " triple-sampling on" : " triple-sampling off") + "\n";
            out += "    up /sbin/ip link set dev " + word + " up\n";
            out += "    down /sbin/ip link set dev " + word + " down\n";
            break;
        }
        case LinuxFile::Overlay: {
            // The firmware's overlays for the chip on SPI0: chip select 0 for
            // can0, 1 for can1; the kernel names the interface.
            const bool second = target.Interface == "can1";
            // A whole number of Hz once the kernel has a clock for it.
            const std::string hz = FormatInt(std::llround(request.OscillatorHz));
            out += Say(Msg::LinuxFileOverlayWhere, language, {second ? "1" : "0", OscillatorText(request)}) + "\n";
            out += Say(Msg::LinuxFileOverlayInterrupt, language, {FormatInt(target.InterruptGpio)}) + "\n";
            out += Pattern(Msg::LinuxFileOverlayTiming, language);
            out += "\n";
            out += "dtparam=spi=on\n";
            out += std::string("dtoverlay=mcp2515-can") + (second ? "1" : "0") + ",oscillator=" + hz +
                   ",interrupt=" + FormatInt(target.InterruptGpio) + "\n";
            break;
        }
    }
    return out;
}

std::string SettingAsLinuxFile(LinuxFile file, const TimingRequest& request, const TimingResult& result,
                               Language language, const LinuxFileTarget& target) {
    return LinuxFileText(file, request, result, RateText(request), language, target);
}

std::string DecodedAsLinuxFile(LinuxFile file, const DecodedSetting& setting, Language language,
                               const LinuxFileTarget& target) {
    const std::string rate = setting.HasTarget ? RateText(setting.Request)
                                               : CellText(FormatResultRow(1, setting.Result), Column::ActualRate);
    return LinuxFileText(file, setting.Request, setting.Result, rate, language, target);
}

}  // namespace calc
