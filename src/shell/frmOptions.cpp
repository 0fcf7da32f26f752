/*
 * Lets the user edit three display settings and hands them back through a callback. The
 * constructor fills the lists first and then puts the current values into the controls. Edits stay
 * in the controls until Apply reads all three into settings_ and passes that copy on, so closing
 * by Cancel needs no undoing. The radius is written and parsed with the same decimal separator, so
 * that the text shown can be read back.
 */
#include "frmOptions.h"

#include "widgets/DesignedControls.h"
#include "widgets/DesignedDialog.h"
#include "widgets/Twips.h"

#include "view/Parameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <string>

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The decorative sketch beside the frame: a square, a blue right angle and a red letter A.
struct SketchLine {
    // End points are in twips of the dialog, while the width goes to the pen as it is,
    // unconverted.
    int x1, y1, x2, y2;
    int width;
    enum Ink { WindowText, Blue, Red } ink;
};
// Lines are painted in table order, so the red letter lies over the blue angle. The sides of the
// square cross at x = 2820 and 3960 and y = 600 and 1980, and each runs 60 twips past the corners.
constexpr SketchLine kSketch[] = {
    {2760, 600, 4020, 600, 2, SketchLine::WindowText},   // Line14(3)
    {4020, 1980, 2760, 1980, 2, SketchLine::WindowText}, // Line14(2)
    {2820, 540, 2820, 2040, 2, SketchLine::WindowText},  // Line14(0)
    {3960, 540, 3960, 2040, 2, SketchLine::WindowText},  // Line14(1)
    {3060, 1800, 3060, 1260, 4, SketchLine::Blue},       // Line1
    {3060, 1260, 3660, 1260, 4, SketchLine::Blue},       // Line2
    {3180, 1320, 3000, 1800, 4, SketchLine::Red},        // Line8
    {3180, 1320, 3360, 1800, 4, SketchLine::Red},        // Line12
    {3240, 1560, 3120, 1560, 4, SketchLine::Red},        // Line13
};

} // namespace

frmOptions::frmOptions(QWidget* mainWindow, const DisplaySettings& current,
                       std::function<void(const DisplaySettings&)> apply, char decimalSeparator)
    : QDialog(nullptr, kDesignedDialogFlags),
      lock_(this, mainWindow, MainWindowLock::Mode::DisableThenShow), settings_(current),
      apply_(std::move(apply)), decimalSeparator_(decimalSeparator) {
    SetUpDesignedDialog(this, QStringLiteral("frmOptions"), QStringLiteral("Пераметры"), 4290,
                        3000);

    auto* frame1 = new QGroupBox(QStringLiteral("Режим проигрывания"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(TwipsRect(300, 180, 2355, 1815));

    auto* label1 = new QLabel(QStringLiteral("Ширина линий:"), frame1);
    label1->setObjectName(QStringLiteral("Label1"));
    // Widgets inside the frame are placed relative to the frame's corner, not the dialog's. The
    // geometry comes before the font fitting, which is given the resulting width.
    label1->setGeometry(TwipsRect(120, 360, 1335, 195));
    FitFontToWidth(label1, label1->text(), label1->width());

    combo1_ = new QComboBox(frame1);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(TwipsRect(1560, 300, 615, 315));
    for (int width = 1; width <= 7; ++width)
        combo1_->addItem(QString::number(width));

    auto* label2 = new QLabel(QStringLiteral("Радиус кружков:"), frame1);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(TwipsRect(120, 720, 1335, 195));
    FitFontToWidth(label2, label2->text(), label2->width());

    combo2_ = new QComboBox(frame1);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setGeometry(TwipsRect(1560, 660, 615, 315));
    combo2_->setEditable(true);
    // Typed text is a value, not a new entry of the list.
    combo2_->setInsertPolicy(QComboBox::NoInsert);
    // Offers 0 to 0.7. Dividing a whole number each time keeps rounding errors from adding up as
    // repeated steps of 0.1 would. With 0 the animation frames show no circles, as
    // DrawLinksAndPoints starts drawing them at 0.1.
    for (int i = 0; i <= 7; ++i)
        combo2_->addItem(FromStd(DoubleText(i / 10.0, decimalSeparator_)));
    // The line edit exists only once the combo box has been made editable.
    FitFontToBox(combo2_->lineEdit());

    check1_ = new QCheckBox(QStringLiteral("Отображение соединений"), frame1);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(TwipsRect(120, 1020, 1995, 435));
    // The box stands to the right of its caption.
    check1_->setLayoutDirection(Qt::RightToLeft);
    // The indicator and its gap take part of the box's width, by an amount that depends on the
    // style; the caption is fitted to what remains.
    const int indicatorWidth =
        check1_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check1_) +
        check1_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check1_);
    FitFontToWidth(check1_, check1_->text(), check1_->width() - indicatorWidth);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(750, 2595, 1095, 375));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The settings are handed over before accept closes the dialog and releases the main
        // window.
        Apply();
        accept();
    });

    // Esc rejects the dialog as Cancel does.
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(1980, 2595, 1095, 375));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* cmdApply = new QPushButton(QStringLiteral("Применить"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setGeometry(TwipsRect(3180, 2595, 1095, 375));
    connect(cmdApply, &QPushButton::clicked, this, [this] { Apply(); });

    // The current settings.
    const int widthItem = combo1_->findText(QString::number(settings_.PicDrawWidth));
    // A width outside 1 to 7 has no entry; the list then stays on its first item, 1.
    if (widthItem >= 0)
        combo1_->setCurrentIndex(widthItem);
    // Setting the text instead of choosing an entry lets a radius missing from the list, such as
    // 0.25, appear unchanged.
    combo2_->setEditText(FromStd(SingleText(settings_.PicCircleRadius, decimalSeparator_)));
    // The narrow box shows the start of a long number rather than its end.
    combo2_->lineEdit()->setCursorPosition(0);
    check1_->setChecked(settings_.SoedinVisible != kFalse);

    // Without any screen the pointer is null and the position is left to the window system. Adding
    // left and top matters when the primary screen does not start at 0, 0: a dialog 300 wide on a
    // screen 1920 wide begins 810 from its left edge.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

void frmOptions::done(int result) {
    // As in frmAbout, the main window comes back before the base call hides this one.
    lock_.Release();
    QDialog::done(result);
}

void frmOptions::Apply() {
    // The list is not editable, so its text is one of 1 to 7 and the conversion cannot fail or
    // overflow.
    settings_.PicDrawWidth = static_cast<std::int16_t>(combo1_->currentText().toInt());
    // A text that is not one number in the user's notation leaves the radius as it was.
    float radius = 0;
    if (WholeTextNumber(combo2_->currentText().toStdString(), decimalSeparator_, radius))
        settings_.PicCircleRadius = radius;
    settings_.SoedinVisible = ToBool16(check1_->checkState() != Qt::Unchecked);
    // settings_ keeps what was applied, so after a later unreadable radius the last applied one
    // stays, not the one the dialog opened with. An empty apply_ would throw here.
    apply_(settings_);
}

void frmOptions::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (const SketchLine& line : kSketch) {
        // The palette is read at each paint, so the square follows the current colour theme.
        QColor colour = palette().color(QPalette::WindowText);
        if (line.ink == SketchLine::Blue)
            colour = QColor(0, 0, 192);
        else if (line.ink == SketchLine::Red)
            colour = QColor(255, 0, 0);
        // Round caps close the notch where two thick lines share an end, as the blue ones do at
        // 3060, 1260.
        painter.setPen(QPen(colour, line.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(TwipsLine(line.x1, line.y1, line.x2, line.y2));
    }
}
