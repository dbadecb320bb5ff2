#pragma once
// What the main window's boxes hold at one moment, as the dialogs it opens
// read them: the texts as typed, the choices, and the bus they make. Form1
// takes one whenever a box or a choice changes and offers it to its dialogs
// (Form1::BoxesChanged), which never reach into its widgets.

#include "bus.h"

#include <QString>

#include <string>

struct FormBoxes {
    QString RateText;           // kbps, rateBox
    QString OscillatorBoxText;  // MHz, oscillatorBox as it stands (the module's while that is chosen)
    // The oscillator text a calculation reads, UTF-8: the module's fixed one,
    // or the chip's box (Form1::OscillatorText).
    std::string OscillatorText;
    QString SjwText;
    bool ModuleChosen = true;   // moduleOption: the TRIV-358 module, its oscillator fixed
    bool ChipChosen = false;    // chipOption
    bool ThreeSamples = false;  // threeSamplesOption
    bool Tolerance = false;     // toleranceBox ticked
    QString BusLengthText;      // m
    QString LoopDelayText;      // ns
    QString SamplePointText;    // %, or the automatic entry
    // The bus the bus boxes describe; the default bus while they hold a
    // value 计算 refuses (Form1::CurrentBus).
    calc::BusRequest Bus;
};
