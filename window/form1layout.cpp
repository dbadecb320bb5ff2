// The window's controls: where each stands, in twips, what it says, and
// the members and accessible names bound to them.

#include "form1.h"

#include "buildsettings.h"
#include "bus.h"
#include "choices.h"
#include "controls.h"
#include "logopixels.h"
#include "messages.h"
#include "resultsgrid.h"
#include "units.h"
#include "utf8.h"

#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <span>

namespace {

enum class Kind { Frame, Label, WrappingLabel, SloganLabel, Line, Picture, Combo, Option, Check, Button, Grid };
enum class Font { Regular, Bold, Title };

// A control's text: one the page shows too, from calc's catalogue; one only
// the window shows, translated by Qt; or one that reads the same in every
// language (a name, a unit, a default).
struct Caption {
    const char* text;
    calc::Msg shared;
    bool translated;
};
constexpr Caption Shared(calc::Msg id) { return {"", id, false}; }
constexpr Caption Own(const char* text) { return {text, calc::Msg::Count_, true}; }
constexpr Caption Fixed(const char* text) { return {text, calc::Msg::Count_, false}; }

// One control of the window: what it is, its object name, the object name of
// its container, its text and its box in twips relative to the container (a
// separator line gives its x, its top and its length).
struct ControlEntry {
    Kind kind;
    const char* name;
    const char* container;
    Caption text;
    int left, top, width, height;
    Font font;
};

// The window's controls, top of the window first. Containers come before
// what they hold.
constexpr ControlEntry kControls[] = {
    {Kind::Frame, "Frame2", "Form1", Fixed(""), 120, 0, 7455, 975, Font::Regular},
    {Kind::Label, "Label8", "Frame2", Fixed("Quillon"), 600, 360, 2800, 450, Font::Title},
    {Kind::Line, "Line4", "Frame2", Fixed(""), 3720, 240, 0, 600, Font::Regular},
    {Kind::Picture, "Image1", "Frame2", Fixed(""), 3840, 120, 3510, 540, Font::Regular},
    {Kind::SloganLabel, "Label7", "Frame2", Fixed(""), 4440, 720, 2415, 195, Font::Regular},
    {Kind::Frame, "Frame3", "Form1", Shared(calc::Msg::LabelProduct), 120, 1080, 7455, 615, Font::Bold},
    {Kind::Option, "Option3", "Frame3", Shared(calc::Msg::LabelModule), 360, 240, 3255, 255, Font::Regular},
    {Kind::Option, "Option5", "Frame3", Shared(calc::Msg::LabelChip), 3840, 240, 1935, 255, Font::Regular},
    {Kind::Frame, "Frame1", "Form1", Shared(calc::Msg::LabelParameters), 120, 1800, 7455, 1215, Font::Bold},
    {Kind::Label, "Label4", "Frame1", Shared(calc::Msg::LabelRate), 360, 360, 1215, 255, Font::Regular},
    {Kind::Combo, "Combo3", "Frame1", Fixed(calc::DefaultRateText.data()), 360, 720, 735, 300, Font::Regular},
    {Kind::Label, "Label5", "Frame1", Shared(calc::Msg::LabelKbps), 1200, 840, 375, 255, Font::Regular},
    {Kind::Line, "Line1", "Frame1", Fixed(""), 1680, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label2", "Frame1", Shared(calc::Msg::LabelOscillator), 1920, 360, 1575, 255, Font::Regular},
    {Kind::Combo, "Combo2", "Frame1", Fixed(calc::DefaultOscillatorText.data()), 1920, 720, 615, 300, Font::Regular},
    {Kind::Label, "Label3", "Frame1", Fixed("MHz"), 2640, 840, 495, 255, Font::Regular},
    {Kind::Line, "Line2", "Frame1", Fixed(""), 3360, 240, 0, 840, Font::Regular},
    // Two lines high, ending above the box as the one-line labels do.
    {Kind::WrappingLabel, "Label1", "Frame1", Shared(calc::Msg::LabelSjw), 3600, 270, 1095, 375, Font::Regular},
    {Kind::Combo, "Combo1", "Frame1", Fixed(calc::DefaultSjwText.data()), 3600, 720, 615, 300, Font::Regular},
    {Kind::Line, "Line3", "Frame1", Fixed(""), 4800, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label6", "Frame1", Shared(calc::Msg::LabelSamples), 5040, 360, 975, 255, Font::Regular},
    {Kind::Option, "Option1", "Frame1", Fixed("1"), 5040, 720, 495, 255, Font::Regular},
    {Kind::Option, "Option2", "Frame1", Fixed("3"), 5520, 720, 375, 255, Font::Regular},
    {Kind::Line, "Line5", "Frame1", Fixed(""), 6000, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label9", "Frame1", Shared(calc::Msg::LabelTolerance), 6240, 360, 855, 255, Font::Regular},
    {Kind::Check, "Check1", "Frame1", Fixed("-1%~1%"), 6240, 720, 975, 255, Font::Regular},
    {Kind::Button, "Command1", "Form1", Own(QT_TRANSLATE_NOOP("Form1", "关闭")), 7680, 1920, 1095, 375, Font::Bold},
    {Kind::Button, "Command2", "Form1", Own(QT_TRANSLATE_NOOP("Form1", "计算")), 7680, 2640, 1095, 375, Font::Bold},
    {Kind::Grid, "MSFlexGrid1", "Form1", Fixed(""), 120, 3120, 7455, 3975, Font::Regular},
    // The bus, right of the table under the buttons: each label two lines
    // high, so that the English texts may wrap, and clear of its box.
    {Kind::Frame, "Frame4", "Form1", Shared(calc::Msg::LabelBus), 7680, 3120, 1095, 2670, Font::Bold},
    {Kind::WrappingLabel, "Label10", "Frame4", Shared(calc::Msg::LabelBusLength), 90, 240, 930, 375, Font::Regular},
    {Kind::Combo, "Combo4", "Frame4", Fixed(calc::DefaultBusLengthText.data()), 90, 690, 915, 300, Font::Regular},
    {Kind::WrappingLabel, "Label11", "Frame4", Shared(calc::Msg::LabelLoopDelay), 90, 1050, 930, 375, Font::Regular},
    {Kind::Combo, "Combo5", "Frame4", Fixed(calc::DefaultLoopDelayText.data()), 90, 1500, 915, 300, Font::Regular},
    {Kind::WrappingLabel, "Label12", "Frame4", Shared(calc::Msg::LabelNetworkSamplePoint), 90, 1860, 930, 375,
     Font::Regular},
    {Kind::Combo, "Combo6", "Frame4", Fixed(""), 90, 2310, 915, 300, Font::Regular},
};

// The drop-down list of a combo box (after an optional first entry) and its
// start-up text.
struct ComboList {
    const char* name;
    std::string_view first;
    std::span<const std::string_view> items;
    std::string_view text;
};

QFrame* MakeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    line->setPalette(palette);
    return line;
}

QWidget* MakeControl(const ControlEntry& entry, const QString& text, QWidget* parent) {
    switch (entry.kind) {
        case Kind::Frame:
            return new CaptionFrame(text, parent);
        case Kind::Label:
            return new QLabel(text, parent);
        case Kind::WrappingLabel:
            return new TightLabel(text, parent);
        case Kind::SloganLabel:
            return new InkLabel(text, parent);
        case Kind::Line:
            return MakeLine(parent);
        case Kind::Picture: {
            auto* picture = new QLabel(parent);
            // Decoded when the program was built: no image to read at start-up.
            const QImage image(reinterpret_cast<const uchar*>(logopixels::kPixels), logopixels::kWidth,
                               logopixels::kHeight, logopixels::kWidth * 4,
                               logopixels::kAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            picture->setPixmap(QPixmap::fromImage(image));
            picture->setScaledContents(true);
            return picture;
        }
        case Kind::Combo: {
            auto* combo = new FitComboBox(parent);
            combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case Kind::Option:
            return new QRadioButton(text, parent);
        case Kind::Check:
            return new QCheckBox(text, parent);
        case Kind::Button:
            return new QPushButton(text, parent);
        case Kind::Grid:
            return new ResultsGrid(parent);
    }
    return nullptr;
}

}  // namespace

void Form1::CreateControls() {
    const QFont fonts[] = {units::SongTi(9), units::SongTi(9, true), units::TimesNewRoman(15, true)};
    auto* compact = new CompactIndicatorStyle;
    compact->setParent(this);

    QHash<QByteArray, QWidget*> containers{{"Form1", this}};
    for (const ControlEntry& entry : kControls) {
        QWidget* container = containers.value(entry.container);
        const QString text = entry.text.translated ? tr(entry.text.text)
                             : entry.text.shared != calc::Msg::Count_
                                 ? FromUtf8(calc::Pattern(entry.text.shared, language_))
                                 : QString::fromUtf8(entry.text.text);
        QWidget* control = MakeControl(entry, text, container);
        control->setObjectName(QLatin1String(entry.name));
        if (entry.kind == Kind::Line) {
            control->setGeometry(units::ToPixels(entry.left), units::ToPixels(entry.top), 1,
                                 units::ToPixels(entry.top + entry.height) - units::ToPixels(entry.top));
        } else {
            control->setGeometry(units::Rect(entry.left, entry.top, entry.width, entry.height));
        }
        // Set on every control, so one inside a bold frame stays regular.
        control->setFont(fonts[static_cast<int>(entry.font)]);
        if (entry.kind == Kind::Option || entry.kind == Kind::Check || entry.kind == Kind::Combo) {
            control->setStyle(compact);
        }
        if (entry.kind == Kind::Frame) containers.insert(entry.name, control);
        // Else a screen reader names a line after the frame around it.
        if (entry.kind == Kind::Line) control->setAccessibleName(tr("分隔线"));
    }

    // The sample point box offers the usual points first, in the window's language.
    const std::string_view autoSamplePoint = calc::AutoSamplePointText(language_);
    const ComboList lists[] = {
        {"Combo3", {}, calc::RateChoices, calc::DefaultRateText},
        {"Combo2", {}, calc::OscillatorChoices, calc::DefaultOscillatorText},
        {"Combo1", {}, calc::SjwChoices, calc::DefaultSjwText},
        {"Combo4", {}, calc::BusLengthChoices, calc::DefaultBusLengthText},
        {"Combo5", {}, calc::LoopDelayChoices, calc::DefaultLoopDelayText},
        {"Combo6", autoSamplePoint, calc::SamplePointChoices, autoSamplePoint},
    };
    for (const ComboList& list : lists) {
        auto* combo = findChild<QComboBox*>(QLatin1String(list.name));
        const QString text = FromUtf8(list.text);
        // All at once: the box and its list react to one insertion, not one
        // per entry.
        QStringList items;
        items.reserve(static_cast<qsizetype>(list.items.size()) + 1);
        if (!list.first.empty()) items << FromUtf8(list.first);
        for (std::string_view item : list.items) items << FromUtf8(item);
        combo->addItems(items);
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    }

    // A wheel turn must never move the focus: the wheel scrolls the results
    // table while it has the focus and changes no control under the pointer.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->focusPolicy() == Qt::WheelFocus) child->setFocusPolicy(Qt::StrongFocus);
    }
}

void Form1::BindControls() {
    const auto control = [this]<class Widget>(Widget*& member, const char* name) {
        member = findChild<Widget*>(QLatin1String(name));
        Q_ASSERT(member != nullptr);
    };
    control(banner, "Frame2");
    control(titleLabel, "Label8");
    control(logo, "Image1");
    control(sloganLabel, "Label7");
    control(productFrame, "Frame3");
    control(moduleOption, "Option3");
    control(chipOption, "Option5");
    control(parameterFrame, "Frame1");
    control(rateLabel, "Label4");
    control(rateBox, "Combo3");
    control(oscillatorLabel, "Label2");
    control(oscillatorBox, "Combo2");
    control(sjwLabel, "Label1");
    control(sjwBox, "Combo1");
    control(samplesLabel, "Label6");
    control(oneSampleOption, "Option1");
    control(threeSamplesOption, "Option2");
    control(toleranceLabel, "Label9");
    control(toleranceBox, "Check1");
    control(busFrame, "Frame4");
    control(busLengthLabel, "Label10");
    control(busLengthBox, "Combo4");
    control(loopDelayLabel, "Label11");
    control(loopDelayBox, "Combo5");
    control(samplePointLabel, "Label12");
    control(samplePointBox, "Combo6");
    control(closeButton, "Command1");
    control(calculateButton, "Command2");
    control(resultsGrid, "MSFlexGrid1");

    QPalette black = titleLabel->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(black);

    const QString slogan = QString::fromUtf8(buildsettings::kSlogan);
    sloganLabel->setText(slogan.isEmpty() ? FromUtf8(calc::Pattern(calc::Msg::LabelSlogan, language_)) : slogan);
    SetHomePage(QUrl(QString::fromUtf8(buildsettings::kHomeUrl), QUrl::StrictMode));
    logo->setAccessibleName(tr("标志"));
    toleranceLabel->setToolTip(FromUtf8(calc::Pattern(calc::Msg::LabelToleranceHint, language_)));

    // Names for screen readers, taken from the labels beside the controls.
    // Some platforms name an editable combo box by its text and announce the
    // label through the buddy relation instead.
    const std::pair<QLabel*, FitComboBox*> labelled[] = {
        {rateLabel, rateBox},           {oscillatorLabel, oscillatorBox}, {sjwLabel, sjwBox},
        {busLengthLabel, busLengthBox}, {loopDelayLabel, loopDelayBox},   {samplePointLabel, samplePointBox},
    };
    for (const auto& [label, box] : labelled) {
        label->setBuddy(box);
        box->setAccessibleName(label->text().trimmed());
    }
    oneSampleOption->setAccessibleName(samplesLabel->text() + " " + oneSampleOption->text());
    threeSamplesOption->setAccessibleName(samplesLabel->text() + " " + threeSamplesOption->text());
    moduleOption->setAccessibleName(productFrame->title() + " " + moduleOption->text());
    chipOption->setAccessibleName(productFrame->title() + " " + chipOption->text());
    toleranceBox->setAccessibleName(toleranceLabel->text() + " " + toleranceBox->text());
    toleranceBox->setAccessibleDescription(toleranceLabel->toolTip());

    // What each bus box means, on the box and its label, for the mouse and
    // for screen readers.
    const std::pair<QLabel*, FitComboBox*> bus[] = {
        {busLengthLabel, busLengthBox}, {loopDelayLabel, loopDelayBox}, {samplePointLabel, samplePointBox}};
    const QString busTexts[] = {
        tr("要覆盖的总线长度 (m)，0 ~ %1 m。\n传播段须不短于往返时间 2 × (%2 ns/m × 长度 + 环路延迟)。\n留空为 %3 m。")
            .arg(FromUtf8(calc::FormatTrimmed(calc::MaxBusLengthM, 6)), FromUtf8(calc::LineDelayText()),
                 FromUtf8(std::string(calc::DefaultBusLengthText))),
        tr("一个节点的环路延迟 (ns)：从 TXD 经收发器到总线再回到 RXD，\n加上控制器自身的延迟，典型值 %1 ns。\n"
           "按最坏情况设计时，请填收发器的最大值加控制器的延迟。")
            .arg(FromUtf8(std::string(calc::DefaultLoopDelayText))),
        tr("总线上其他节点 (网络) 使用的采样点，%1 ~ %2 %。\n自动：该波特率的常用采样点。\n"
           "推荐取采样点最接近它的一行；它不是表中的采样点列。")
            .arg(FromUtf8(calc::FormatTrimmed(calc::MinNetworkSamplePointPercent, 6)),
                 FromUtf8(calc::FormatTrimmed(calc::MaxNetworkSamplePointPercent, 6))),
    };
    for (std::size_t i = 0; i < std::size(bus); ++i) {
        bus[i].first->setToolTip(busTexts[i]);
        explanations_.insert(bus[i].second, busTexts[i]);
        ShowBoxTip(bus[i].second, {});
    }
    resultsGrid->setAccessibleName(FromUtf8(calc::Pattern(calc::Msg::LabelResults, language_)));
}

void Form1::SetTabOrder() {
    QWidget* const order[] = {resultsGrid,     calculateButton,    sjwBox,       oscillatorBox, rateBox,
                              oneSampleOption, threeSamplesOption, closeButton,  toleranceBox,  moduleOption,
                              chipOption,      busLengthBox,       loopDelayBox, samplePointBox};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}
