#pragma once
// Register text as a front end takes it: read once into its sets, the
// registers' addresses told apart from settings, and every set decoded and
// judged against the bus. The window's paste and register check,
// quillon-calc's --decode and --decode-file and the page's register box all
// come through here. Standard library only.

#include "bus.h"
#include "language.h"
#include "registertext.h"
#include "setcheck.h"

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

namespace calc {

// How the sets of a text are judged.
struct RegisterTextOptions {
    // The oscillator (Hz), the user's rate (bit/s) and tolerance, as
    // CheckRegisterSets takes them.
    SetCheckOptions Check;
    // The user's rate judges a text of one setting only: a text of several
    // judges each set against the rate its name claims, or none (the page's
    // register box). False: against the user's rate where a set claims none
    // (quillon-calc's --rate).
    bool RateForOneSettingOnly = false;
};

// A register text read and judged.
struct CheckedRegisterText {
    // Every set the text holds, in the order they stand: settings, the
    // registers' addresses and sets whose values could not be read.
    std::vector<RegisterSet> Sets = {};
    // Sets judged at Options and Bus, one per set, in the same order.
    std::vector<CheckedSet> Checked = {};
    // How many sets hold a setting (RegisterSet::HoldsSetting), 1 ... Sets.size().
    std::size_t Settings = 0;
    // How many sets are not the registers' addresses: the settings and the
    // unread sets, 1 ... Sets.size().
    std::size_t Values = 0;
    // Some set's values could not be read.
    bool AnyUnread = false;
    // What Checked was judged at.
    RegisterTextOptions Options;
    BusRequest Bus;
    Language JudgedIn = Language::English;

    // The index of the first set that holds a setting, 0 ... Sets.size() - 1.
    // Example: 1 for "#define MCP_CNF1 0x2A" ... (the addresses, one set)
    // followed by "#define MCP_16MHz_500kBPS_CFG1 0x00" ...; 0 for "03 BC 01".
    std::size_t FirstSetting() const;
    // Whether the text holds exactly one set besides the addresses and that
    // set is a setting: a paste of it goes straight into the fields.
    // Example: true for "03 BC 01" and for a header of the addresses and one
    // set; false for two sets, or one set beside one that could not be read.
    bool OneSetting() const { return Values == 1 && Settings == 1; }
};

// Reads every set of a text (ReadRegisterSets) and judges each
// (CheckRegisterSets) at the options and the bus. Refused as ReadRegisterSets
// refuses, and with OnlyAddresses where no set holds a setting (the
// addresses alone, or beside sets that could not be read).
// Example: CheckRegisterText("#define MCP_20MHz_50kBPS_CFG1 0x18\n"
// "#define MCP_20MHz_50kBPS_CFG2 0xB6\n#define MCP_20MHz_50kBPS_CFG3 0x04", {},
// BusRequest{}, Language::English)->Checked.front() has OscillatorHz 20e6 and
// RateMissed (20 kbps, not 50).
std::expected<CheckedRegisterText, RegisterTextError> CheckRegisterText(std::string_view text,
                                                                        const RegisterTextOptions& options,
                                                                        const BusRequest& bus, Language language);

// Judges the sets again where the options or the bus differ from those they
// were judged at (the window's boxes changed); the sets are not read again.
// Returns whether Checked changed.
// Example: after the oscillator box goes from 16 to 8 MHz, JudgeRegisterText
// with Check.OscillatorHz 8e6 decodes a set that claims no oscillator at 8 MHz.
bool JudgeRegisterText(CheckedRegisterText& text, const RegisterTextOptions& options, const BusRequest& bus,
                       Language language);

}  // namespace calc
