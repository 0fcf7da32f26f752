#pragma once

// The parameter panel: the friction, stiffness and gravity bars with their boxes and captions,
// the muscle-rate bar and box, and the speed bar with its box and captions. It turns the
// controls' events into the parameters' values and reports each change; the window applies
// them to the scene. The controls are children of the window's client area at their designed
// places (the panel's parts lie apart, beside and below the scene view), so the panel is an
// object that owns their behaviour rather than a widget that frames them. Every bar and box tells
// in its tooltip what it sets, and every box shows its number whole (FitFontToBox).

#include "project/DesignJson.h"
#include "scene/Startup.h"

#include <QObject>

class QLabel;
class QLineEdit;
class QScrollBar;
class QWidget;

class ParameterPanel : public QObject {
    Q_OBJECT

  public:
    // Creates the controls on `clientArea`, each named as its objectName: the right-hand
    // column (Text2, Text3, Text5, ScrollBar1, ScrollBar2, ScrollBar5 and the captions Label4,
    // Label5, Label3) with CreateColumn, the muscle-rate pair (Text4, ScrollBar3) with
    // CreateMuscleRate, and the speed row (Label1, ScrollBar4, Text1, Label2) with
    // CreateSpeedRow, so that the window interleaves them with its own controls in the designed
    // order.
    explicit ParameterPanel(QObject* parent);
    void CreateColumn(QWidget* clientArea);
    void CreateMuscleRate(QWidget* clientArea);
    void CreateSpeedRow(QWidget* clientArea);

    // Numbers are written and read with this separator.
    void SetDecimalSeparator(char separator) { separator_ = separator; }

    // What start-up reads: the friction and stiffness boxes when each holds exactly one number
    // (else 0), and the gravity bar.
    StartupParameters StartupValues() const;
    // The leading number of the stiffness box, which Play gives the links next time.
    float StiffnessText() const;
    // The sub-step setting from the speed box.
    int SubStepSetting() const;

    // Shows a rate that came from elsewhere (a loaded file): the box gets its text, and the bar
    // moves to it without reporting a change, which would round the rate to the bar's step.
    void ShowMuscleRate(float rate);
    // Shows the settings a file holds, each one present: a box gets the exact number and its bar
    // the nearest position, moved without reporting it (the bar's step would round the value).
    // Friction and gravity are reported once with the exact value; the stiffness box changes
    // quietly, so that the links keep the stiffness the file gives each of them (Play reads the
    // box), and the caller sets the design's LinkStiffness.
    void ShowSettings(const PanelSettings& settings);

  signals:
    void frictionChanged(float friction);
    // Twice for a move of the bar: the bar's value, then the number its box shows.
    void stiffnessChanged(float stiffness);
    void muscleRateChanged(float rate);
    void gravityChanged(float gravity);
    // The double-click on the speed caption.
    void linkWidthToggled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FrictionBarMoved(int value);
    void FrictionTextDoubleClicked();
    void StiffnessBarMoved(int value);
    void MuscleRateBarMoved(int value);
    void GravityBarMoved(int value);

    char separator_ = '.';
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QScrollBar* ScrollBar3 = nullptr;
    QScrollBar* ScrollBar4 = nullptr;
    QScrollBar* ScrollBar5 = nullptr;
};
