/*
 * Builds the panel's bars, boxes and captions and turns their events into parameter signals. A
 * moved bar calls its handler, which converts the position, emits the value and writes the box;
 * the speed bar only writes its box, which is read on request. Values from a file go the other
 * way, with the bars' signals blocked. The control pointers are null until the Create functions
 * have run, so those come before any reading or showing. The separator must be set before
 * CreateColumn, which already writes numbers with it.
 */
#include "ParameterPanel.h"
#include "DesignedControls.h"
#include "Twips.h"

#include "scene/Defaults.h"
#include "view/Parameters.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::string Utf8(const QLineEdit* box) {
    return box->text().toStdString();
}

// Where two bars start: at the stiffness bar's start StiffnessFromBar gives
// kDefaults.LinkStiffness, at the gravity bar's GravityFromBar gives kDefaults.Gravity.
constexpr int kStiffnessBarStart = 5;
constexpr int kGravityBarStart = 60;
// The middle position, 50, is zero gravity. ShowSettings counts 25000 units to a gravity of 1, so
// the start at 60 stands for 10 units, a gravity of 0.0004.
constexpr int kGravityBarMaximum = 100;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The boxes are narrow: show a number from its first digit, as a box that was never scrolled.
void Show(QLineEdit* box, const std::string& utf8) {
    box->setText(Text(utf8));
    box->setCursorPosition(0);
}

} // namespace

ParameterPanel::ParameterPanel(QObject* parent) : QObject(parent) {}

void ParameterPanel::CreateColumn(QWidget* clientArea) {
    // The only box of the panel that can be typed in (the last argument is readOnly); a typed
    // number takes effect on a double-click, not while typing.
    Text2 = MakeTextBox(clientArea, "Text2", Text(SingleText(kDefaults.Friction, separator_)),
                        TwipsRect(13560, 960, 495, 285), false);
    Text3 = MakeTextBox(clientArea, "Text3", Text(SingleText(kDefaults.LinkStiffness, separator_)),
                        TwipsRect(14040, 960, 495, 285), true);
    Text5 = MakeTextBox(clientArea, "Text5",
                        Text(GravityText(kGravityBarStart, kGravityBarMaximum, separator_)),
                        TwipsRect(14520, 960, 495, 285), true);
    for (QLineEdit* box : {Text2, Text3, Text5})
        FitFontToBox(box);

    // The numbers are the repeat interval in milliseconds, the minimum, the maximum and the start:
    // this bar runs from 9 to 100 and starts at 10.
    ScrollBar1 = MakeBar(clientArea, "ScrollBar1", Qt::Vertical, 10, 9, 100, 10,
                         TwipsRect(13740, 1260, 255, 2895));
    // One position is 0.2 of stiffness, so 150 positions reach 30 and the start at 5 is 1.
    ScrollBar2 = MakeBar(clientArea, "ScrollBar2", Qt::Vertical, 10, 0, 150, kStiffnessBarStart,
                         TwipsRect(14220, 1260, 255, 2895));
    ScrollBar5 = MakeBar(clientArea, "ScrollBar5", Qt::Vertical, 10, 0, kGravityBarMaximum,
                         kGravityBarStart, TwipsRect(14700, 1260, 255, 2895));

    const auto vertical = [clientArea](const char* name, const QString& text, QRect geometry) {
        auto* label = new VerticalLabel(text, clientArea);
        label->setObjectName(name);
        label->setGeometry(geometry);
        return label;
    };
    Label4 = vertical("Label4", QStringLiteral("трение"), TwipsRect(13590, 1500, 165, 2445));
    Label5 = vertical("Label5", QStringLiteral("жесткость"), TwipsRect(14070, 1500, 165, 2445));
    Label3 = vertical("Label3", QStringLiteral("гравитация"), TwipsRect(14550, 1500, 165, 2445));

    // What each bar does and which values it gives; its box tells the same of its number.
    const QString friction = QStringLiteral("Трение о пол и стены: от 0,8025 до 24,61, в двух "
                                            "нижних положениях 999999 — точки прилипают; "
                                            "1 — без трения.");
    ScrollBar1->setToolTip(friction);
    Text2->setToolTip(friction + QStringLiteral(" Двойной щелчок по полю применяет набранное "
                                                "значение (не меньше 0,9)."));
    const QString stiffness = QStringLiteral("Жесткость соединений: от 0 до 30 с шагом 0,2.");
    ScrollBar2->setToolTip(stiffness);
    Text3->setToolTip(stiffness);
    const QString gravity =
        QStringLiteral("Гравитация: от -50 (тянет вверх) до 50 (тянет вниз); 0 — невесомость.");
    ScrollBar5->setToolTip(gravity);
    Text5->setToolTip(gravity);

    // Connected only after the bars and boxes have their starting values, so building the column
    // reports no change.
    QObject::connect(ScrollBar1, &QScrollBar::valueChanged, this,
                     &ParameterPanel::FrictionBarMoved);
    QObject::connect(ScrollBar2, &QScrollBar::valueChanged, this,
                     &ParameterPanel::StiffnessBarMoved);
    // A box's change applies the number it then shows, whoever changed it.
    QObject::connect(Text3, &QLineEdit::textChanged, this,
                     [this] { emit stiffnessChanged(StiffnessText()); });
    QObject::connect(ScrollBar5, &QScrollBar::valueChanged, this, &ParameterPanel::GravityBarMoved);
    // QLineEdit has no signal for a double-click, so eventFilter watches for it.
    Text2->installEventFilter(this);
}

void ParameterPanel::CreateMuscleRate(QWidget* clientArea) {
    Text4 = MakeTextBox(clientArea, "Text4", QStringLiteral("0"), TwipsRect(13500, 4320, 375, 255),
                        true);
    // The smaller font must be set before FitFontToBox, which takes the box's present font as the
    // designed one and grows back to it.
    Text4->setFont(PointFont(Text4, 6.75, false));
    FitFontToBox(Text4);
    // Position 0, at the top, is a rate of 0.05, 100 is 0 and 200 is -0.05, so the start at 100
    // agrees with the "0" in the box. A repeat interval of 0 asks for no special repeating.
    ScrollBar3 = MakeBar(clientArea, "ScrollBar3", Qt::Vertical, 0, 0, 200, 100,
                         TwipsRect(13500, 4590, 255, 5745));
    ScrollBar3->setToolTip(QStringLiteral("Скорость работы мышц за подшаг: от 0,05 вверху до "
                                          "-0,05 внизу; 0 — мышцы замирают, меньше 0 — работают "
                                          "в обратную сторону."));
    Text4->setToolTip(QStringLiteral("Скорость работы мышц, умноженная на 2000: от -100 до 100."));
    QObject::connect(ScrollBar3, &QScrollBar::valueChanged, this,
                     &ParameterPanel::MuscleRateBarMoved);
}

void ParameterPanel::CreateSpeedRow(QWidget* clientArea) {
    Label1 = MakeLabel(clientArea, "Label1", QStringLiteral("Скорость просчёта:"),
                       TwipsRect(0, 10140, 1575, 195));
    // The speed bar overlaps the label's end; keep the caption clear of it.
    FitFontToWidth(Label1, Label1->text(), TwipsToPixels(1500));
    ScrollBar4 = MakeBar(clientArea, "ScrollBar4", Qt::Horizontal, 0, 0, 100,
                         kDefaults.SubStepSetting, TwipsRect(1500, 10140, 11115, 195));
    Text1 = MakeTextBox(clientArea, "Text1", Text(std::to_string(kDefaults.SubStepSetting)),
                        TwipsRect(12600, 10140, 375, 195), true);
    Text1->setFont(PointFont(Text1, 6.75, false));
    FitFontToBox(Text1);
    const QString speed = QStringLiteral(
        "Скорость просчёта: от 0 до 100; за такт делается столько подшагов и ещё один.");
    ScrollBar4->setToolTip(speed);
    Text1->setToolTip(speed);
    Label2 =
        MakeLabel(clientArea, "Label2", QStringLiteral("V -"), TwipsRect(13020, 10140, 435, 195));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // No signal of the panel reports the speed: the box holds the setting, and SubStepSetting()
    // reads it from there when asked.
    QObject::connect(ScrollBar4, &QScrollBar::valueChanged, this,
                     [this](int value) { Show(Text1, std::to_string(value)); });
    Label1->installEventFilter(this);
}

bool ParameterPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Text2) {
            FrictionTextDoubleClicked();
            return false; // the box still selects the word under the pointer
        }
        if (watched == Label1) {
            emit linkWidthToggled();
            // Unlike the box above, the caption has no use for the double-click, so the event ends
            // here.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

StartupParameters ParameterPanel::StartupValues() const {
    StartupParameters values;
    float number = 0;
    values.Friction = WholeTextNumber(Utf8(Text2), separator_, number) ? number : 0;
    number = 0;
    values.LinkStiffness = WholeTextNumber(Utf8(Text3), separator_, number) ? number : 0;
    // Read from the bar because the gravity box shows scaled units, 25000 times the gravity, and
    // its text would need converting back.
    values.Gravity = GravityFromBar(ScrollBar5->value(), ScrollBar5->maximum());
    return values;
}

float ParameterPanel::StiffnessText() const {
    // Takes the number the text begins with, where StartupValues insists that the whole text be
    // one number.
    return static_cast<float>(LeadingNumber(Utf8(Text3), separator_));
}

int ParameterPanel::SubStepSetting() const {
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments, and the call would not compile.
    return ::SubStepSetting(Utf8(Text1), separator_);
}

void ParameterPanel::ShowMuscleRate(float rate) {
    Show(Text4, MuscleRateText(rate, separator_));
    const QSignalBlocker quiet(ScrollBar3);
    ScrollBar3->setValue(MuscleRateBarValue(rate));
}

void ParameterPanel::ShowSettings(const PanelSettings& settings) {
    if (settings.Friction) {
        const float friction = *settings.Friction;
        int nearest = ScrollBar1->minimum();
        // Friction does not grow evenly along the bar, so every position is tried instead of
        // inverting a formula. The strict comparison keeps the first of equally near positions:
        // for 999999, which the two lowest places both give, the bar stops at 99 rather than 100.
        for (int value = ScrollBar1->minimum(); value <= ScrollBar1->maximum(); ++value) {
            if (std::fabs(FrictionFromBar(value, separator_).Friction - friction) <
                std::fabs(FrictionFromBar(nearest, separator_).Friction - friction))
                nearest = value;
        }
        const FrictionChange atBar = FrictionFromBar(nearest, separator_);
        const QSignalBlocker quiet(ScrollBar1);
        ScrollBar1->setValue(nearest);
        // When the bar can give exactly this friction, the box reads as if the bar had been moved
        // there; otherwise it shows the file's own number.
        Show(Text2, atBar.Friction == friction ? atBar.Text : ShortestText(friction, separator_));
        emit frictionChanged(friction);
    }
    if (settings.LinkStiffness) {
        const float stiffness = *settings.LinkStiffness;
        {
            const QSignalBlocker quiet(ScrollBar2);
            // Rounds to the nearest 0.2 and keeps within the bar: 2.5 gives 12.5 and so position
            // 13, while 40 gives 200 and stops at 150. The box still shows 2.5 or 40.
            ScrollBar2->setValue(std::clamp(static_cast<int>(std::lround(stiffness * 5.0)),
                                            ScrollBar2->minimum(), ScrollBar2->maximum()));
        }
        // Quietly: the box's change would give every link this stiffness, and the file's links
        // keep their own. The box's text reads back as exactly this stiffness.
        const QSignalBlocker quietBox(Text3);
        Show(Text3, ShortestText(stiffness, separator_));
    }
    if (settings.Gravity) {
        const float gravity = *settings.Gravity;
        const double units = static_cast<double>(gravity) * 25000; // the box's units
        const int middle = ScrollBar5->maximum() / 2;
        {
            const QSignalBlocker quiet(ScrollBar5);
            // A gravity of 0.0004 is 10 units, position 60; -0.0004 is position 40. Beyond 50
            // units either way the bar rests at its end, while the box and the signal keep the
            // file's value.
            ScrollBar5->setValue(std::clamp(static_cast<int>(std::lround(units)) + middle,
                                            ScrollBar5->minimum(), ScrollBar5->maximum()));
        }
        Show(Text5, NumberText(units, 7, separator_));
        emit gravityChanged(gravity);
    }
    if (settings.SubStepSetting) {
        const QSignalBlocker quiet(ScrollBar4);
        // The bar stops at its maximum but the box does not: a setting of 150 leaves the bar at
        // 100 and the box at 150.
        ScrollBar4->setValue(std::min(*settings.SubStepSetting, ScrollBar4->maximum()));
        Show(Text1, std::to_string(*settings.SubStepSetting));
    }
}

void ParameterPanel::FrictionBarMoved(int value) {
    const FrictionChange change = FrictionFromBar(value, separator_);
    emit frictionChanged(change.Friction);
    // No slot here listens to this box's text, so unlike stiffness a move of the friction bar is
    // reported once.
    Show(Text2, change.Text);
}

void ParameterPanel::FrictionTextDoubleClicked() {
    if (const std::optional<float> typed = TypedFriction(Utf8(Text2), separator_))
        emit frictionChanged(*typed);
    else
        Show(Text2, DoubleText(kMinTypedFriction, separator_));
}

void ParameterPanel::StiffnessBarMoved(int value) {
    const double stiffness = StiffnessFromBar(value);
    emit stiffnessChanged(static_cast<float>(stiffness));
    // Changing the box fires its textChanged, which emits stiffnessChanged again with the number
    // read back from the text. That later value is the one listeners end up with, so it must
    // follow the emit above.
    Show(Text3, DoubleText(stiffness, separator_));
}

void ParameterPanel::MuscleRateBarMoved(int value) {
    const float rate = MuscleRateFromBar(value);
    emit muscleRateChanged(rate);
    Show(Text4, MuscleRateText(rate, separator_));
}

void ParameterPanel::GravityBarMoved(int value) {
    // The bar's maximum goes along because the zero lies at its middle, not at position 0.
    emit gravityChanged(GravityFromBar(value, ScrollBar5->maximum()));
    Show(Text5, GravityText(value, ScrollBar5->maximum(), separator_));
}
