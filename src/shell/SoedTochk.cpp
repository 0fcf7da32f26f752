#include "SoedTochk.h"

#include "widgets/DesignedControls.h"
#include "widgets/DesignedDialog.h"
#include "widgets/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <utility>

namespace {

constexpr int kInitialRadius = 3;

} // namespace

SoedTochk::SoedTochk(QWidget* mainWindow, std::function<void(float radius)> onOk)
    : QDialog(nullptr, kDesignedDialogFlags),
      lock_(this, mainWindow, MainWindowLock::Mode::Disable), onOk_(std::move(onOk)) {
    SetUpDesignedDialog(this, QStringLiteral("SoedTochk"),
                        QStringLiteral("Соединение точек в радиусе"), 8205, 1050);

    auto* label1 = new QLabel(QStringLiteral("Радиус:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(TwipsRect(120, 120, 615, 255));
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FitFontToWidth(label1, label1->text(), label1->width());

    text1_ = new QLineEdit(QString::number(kInitialRadius), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(TwipsRect(840, 120, 615, 285));
    MakeReadOnly(text1_);
    FitFontToBox(text1_);

    scrollBar1_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar1_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar1_->setGeometry(TwipsRect(1560, 120, 5295, 255));
    scrollBar1_->setRange(1, 120);
    scrollBar1_->setSingleStep(1);
    scrollBar1_->setPageStep(1);
    // Tab reaches the bar after the box, and its arrow keys and Page Up / Page Down then move it.
    scrollBar1_->setFocusPolicy(Qt::StrongFocus);
    scrollBar1_->installEventFilter(this);
    scrollBar1_->setValue(kInitialRadius);
    connect(scrollBar1_, &QScrollBar::valueChanged, text1_,
            [this](int value) { text1_->setText(QString::number(value)); });

    auto* label2 = new QLabel(
        QStringLiteral("Предупреждение: все ваши соединения удалятся после нажатия OK"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(TwipsRect(120, 480, 6735, 495));
    label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label2->setWordWrap(true);
    QFont warningFont = label2->font();
    warningFont.setPointSizeF(9.75);
    warningFont.setBold(true);
    label2->setFont(warningFont);
    QPalette warningPalette = label2->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    label2->setPalette(warningPalette);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setGeometry(TwipsRect(6960, 120, 1215, 375));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setGeometry(TwipsRect(6960, 600, 1215, 375));
    // Enter confirms the radius; it would otherwise press Cancel, the first button made.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] {
        // The bar's whole value becomes the radius, a single.
        const float radius = static_cast<float>(scrollBar1_->value());
        if (onOk_)
            onOk_(radius);
        accept();
    });
}

void SoedTochk::done(int result) {
    lock_.Release();
    QDialog::done(result);
}

bool SoedTochk::eventFilter(QObject* watched, QEvent* event) {
    // A scroll bar reads Up, Down, Page Up and Page Down towards its start and its end, and so
    // also Left and Right, which on this horizontal bar would move the handle against the key.
    // Right moves it right, to a larger radius, and Left to a smaller one. Page Up and Page Down
    // move by 10 of the 120; a click on the track keeps its step of 1.
    if (watched == scrollBar1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            scrollBar1_->triggerAction(key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                            : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            scrollBar1_->setValue(scrollBar1_->value() + (key == Qt::Key_PageDown ? 10 : -10));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
