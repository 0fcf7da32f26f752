/*
 * Ties the parameter bars and text boxes to the scene. Moving a bar converts its position to a
 * value, stores it where the scene keeps it and shows it as text; the sub-step count is the
 * exception and lives only in its box. Numbers are read and written with the shared separator_, so
 * text made here can be read back. ApplyMuscleRateControls works the other way and shows a rate
 * the design already holds.
 */
#include "Form1.h"
#include "SurfaceWidget.h"

#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "view/Parameters.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

std::string Utf8(const QLineEdit* box) {
    return box->text().toStdString();
}
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The boxes are narrow: show a number from its first digit, as a box that was never scrolled.
void Show(QLineEdit* box, const QString& text) {
    // Setting a different text emits textChanged, so for Text3 this line also runs
    // StiffnessTextChanged before it returns.
    box->setText(text);
    box->setCursorPosition(0);
}

} // namespace

void Form1::ConnectControls() {
    QObject::connect(ScrollBar1, &QScrollBar::valueChanged, this, &Form1::FrictionBarChanged);
    QObject::connect(ScrollBar2, &QScrollBar::valueChanged, this, &Form1::StiffnessBarChanged);
    // Of the boxes, only Text3 acts on each edit. Text2 is read on a double click and Text1 when
    // the setting is asked for.
    QObject::connect(Text3, &QLineEdit::textChanged, this, &Form1::StiffnessTextChanged);
    QObject::connect(ScrollBar3, &QScrollBar::valueChanged, this, &Form1::MuscleRateBarChanged);
    QObject::connect(ScrollBar4, &QScrollBar::valueChanged, this, &Form1::SubStepBarChanged);
    QObject::connect(ScrollBar5, &QScrollBar::valueChanged, this, &Form1::GravityBarChanged);
    // Line edits and labels have no double-click signal, so both are watched through eventFilter.
    Text2->installEventFilter(this);
    Label1->installEventFilter(this);

    QObject::connect(Start, &QPushButton::clicked, this, &Form1::StartupRoutine);
    QObject::connect(Red, &QPushButton::clicked, this, &Form1::RedClick);

    QObject::connect(picWidget_, &SurfaceWidget::pointerMoved, this, &Form1::PicMoved);
    QObject::connect(picWidget_, &SurfaceWidget::pointerPressed, this, &Form1::PicPressed);
    QObject::connect(picWidget_, &SurfaceWidget::pointerReleased, this, [this] { PicReleased(); });
    QObject::connect(picWidget_, &SurfaceWidget::pointerDoubleClicked, this,
                     [this] { PicDoubleClicked(); });
    QObject::connect(grafikWidget_, &SurfaceWidget::pointerPressed, this,
                     [this](int, int, float x, float y) { GrafikPressed(x, y); });
    QObject::connect(grafikWidget_, &SurfaceWidget::pointerMoved, this, [this] { GrafikMoved(); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == centralWidget())
        Toolbar1->resize(centralWidget()->width(), Toolbar1->height());
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Text2) {
            FrictionTextDoubleClicked();
            return false; // the box still selects the word under the pointer
        }
        if (watched == Label1) {
            SpeedLabelDoubleClicked();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::WholeTextNumberOf(const QLineEdit* box, float& out) const {
    return WholeTextNumber(Utf8(box), separator_, out);
}

float Form1::StiffnessTextNumber() const {
    return static_cast<float>(LeadingNumber(Utf8(Text3), separator_));
}

// Reads the box at the moment of the call, so a number typed by hand counts as much as one set by
// the bar.
int Form1::SubStepSettingNumber() const {
    return SubStepSetting(Utf8(Text1), separator_);
}

void Form1::FrictionBarChanged(int value) {
    const FrictionChange change = FrictionFromBar(value, separator_);
    // Value and text come from one conversion, so the box cannot disagree with the friction in
    // use.
    scene_.settings.Friction = change.Friction;
    Show(Text2, Text(change.Text));
}

void Form1::FrictionTextDoubleClicked() {
    if (const std::optional<float> typed = TypedFriction(Utf8(Text2), separator_))
        scene_.settings.Friction = *typed;
    else
        Show(Text2, Text(DoubleText(kMinTypedFriction, separator_)));
}

void Form1::StiffnessBarChanged(int value) {
    const double stiffness = StiffnessFromBar(value);
    // Needed although the box's handler sets the stiffness too: if the text stays the same,
    // textChanged is not emitted and the handler does not run.
    SetLinkStiffness(scene_, static_cast<float>(stiffness));
    // The box's change handler then applies the value it reads back.
    Show(Text3, Text(DoubleText(stiffness, separator_)));
}

void Form1::StiffnessTextChanged() {
    SetLinkStiffness(scene_, StiffnessTextNumber());
}

void Form1::MuscleRateBarChanged(int value) {
    scene_.design.MuscleRate = MuscleRateFromBar(value);
    Show(Text4, Text(MuscleRateText(scene_.design.MuscleRate, separator_)));
}

void Form1::SubStepBarChanged(int value) {
    Show(Text1, QString::number(value));
}

void Form1::GravityBarChanged(int value) {
    // Gravity depends on the bar's maximum as well as its position, so a new range changes what a
    // position means. The text below is given the same maximum.
    scene_.settings.Gravity = GravityFromBar(value, ScrollBar5->maximum());
    Show(Text5, Text(GravityText(value, ScrollBar5->maximum(), separator_)));
}

void Form1::SpeedLabelDoubleClicked() {
    scene_.display.PicDrawWidth = ToggledLinkWidth(scene_.display.PicDrawWidth);
}

// Call this after the design's rate has been set from elsewhere. The box is written from the rate
// itself, not from the bar, so it is not tied to the bar's steps.
void Form1::ApplyMuscleRateControls() {
    Show(Text4, Text(MuscleRateText(scene_.design.MuscleRate, separator_)));
    // The bar only shows the loaded rate: its handler would round a rate that is not a whole
    // multiple of 1/2000 to the bar's step, and then only when the bar happened to move.
    const QSignalBlocker quiet(ScrollBar3);
    // A rate of 0.3333 would be position 666.6, which the bar cannot take. With its signals
    // blocked until this method returns, the bar shows a whole position while the design keeps
    // 0.3333.
    ScrollBar3->setValue(MuscleRateBarValue(scene_.design.MuscleRate));
}
