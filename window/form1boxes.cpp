// What the boxes hold, read as calc reads it: the notes on how a text was
// read, the bus, the oscillator.

#include "form1.h"

#include "choices.h"
#include "controls.h"
#include "reading.h"
#include "utf8.h"

#include <QRadioButton>
#include <QTextDocument>

#include <algorithm>

std::array<FitComboBox*, 6> Form1::Boxes() const {
    return {rateBox, oscillatorBox, sjwBox, busLengthBox, loopDelayBox, samplePointBox};
}

// A box says in its tooltip how its text is read, as soon as it is typed.
void Form1::ShowReadingNote(FitComboBox* box) {
    static constexpr calc::Box kBoxes[] = {calc::Box::Rate,      calc::Box::Oscillator, calc::Box::Sjw,
                                           calc::Box::BusLength, calc::Box::LoopDelay,  calc::Box::SamplePoint};
    const auto boxes = Boxes();
    const auto at = std::find(boxes.begin(), boxes.end(), box);
    if (at == boxes.end()) return;
    const auto note = calc::ReadingNote(kBoxes[at - boxes.begin()], box->currentText().toStdString(), language_);
    ShowBoxTip(box, note ? FromUtf8(*note) : QString());
}

// A box's tooltip and description: how its text is read, when it needs
// saying, then what the box is for, when it says.
void Form1::ShowBoxTip(FitComboBox* box, const QString& note) {
    QStringList parts;
    if (!note.isEmpty()) parts << note;
    if (const QString own = explanations_.value(box); !own.isEmpty()) parts << own;
    const QString text = parts.join('\n');
    // The note quotes what was typed, markup and all: a tooltip that would
    // take it for markup gets it as text (and then wraps as rich text does).
    box->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
    box->setAccessibleDescription(text);
}

std::expected<calc::BusRequest, calc::BusError> Form1::ReadBus() const {
    return calc::MakeBusRequest(busLengthBox->currentText().toStdString(), loopDelayBox->currentText().toStdString(),
                                samplePointBox->currentText().toStdString());
}

QString Form1::BusRefusal(calc::BusError error) const {
    return FromUtf8(calc::BusRefusalMessage(error, busLengthBox->currentText().toStdString(),
                                            loopDelayBox->currentText().toStdString(),
                                            samplePointBox->currentText().toStdString(), language_));
}

calc::BusRequest Form1::CurrentBus() const {
    // A bus the boxes refuse is the default one here; 计算 says why it is
    // refused.
    return ReadBus().value_or(calc::BusRequest{});
}

std::string Form1::OscillatorText() const {
    return moduleOption->isChecked() ? std::string(calc::ModuleOscillatorText)
                                     : oscillatorBox->currentText().toStdString();
}

std::array<QComboBox*, 4> Form1::DecodeBoxes() const {
    return {oscillatorBox, busLengthBox, loopDelayBox, samplePointBox};
}
