/*
 * Builds a modal-style form with two bounded spin boxes and an OK and Cancel pair, then lets the
 * caller read the chosen numbers through the getters. The bounds hold while the user types, so the
 * getters need no checks of their own.
 */
#include "ExportDialog.h"

#include "widgets/DesignedDialog.h"

#include "scene/Defaults.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent, kDesignedDialogFlags) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Экспорт анимации"));
    auto* form = new QFormLayout(this);

    seconds_ = new QSpinBox(this);
    seconds_->setObjectName(QStringLiteral("ExportSeconds"));
    seconds_->setRange(1, kMostSeconds);
    seconds_->setValue(10);
    seconds_->setSuffix(QStringLiteral(" с"));
    seconds_->setToolTip(QStringLiteral("Сколько секунд анимации записать (%1 такта в секунду).")
                             .arg(kTicksPerSecond));
    form->addRow(QStringLiteral("Длительность:"), seconds_);

    step_ = new QSpinBox(this);
    step_->setObjectName(QStringLiteral("ExportStep"));
    step_->setRange(1, kTicksPerSecond); // at most a frame a second
    step_->setValue(4);
    // With 64 ticks a second, a step of 4 gives 64 / 4 = 16 frames a second, so the default 10
    // seconds span 640 ticks and about 160 frames.
    step_->setToolTip(QStringLiteral(
        "Кадр записывается каждые столько тактов: 1 — каждый такт, 4 — 16 кадров в секунду."));
    form->addRow(QStringLiteral("Кадр каждые, тактов:"), step_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    // The button box only emits signals; these connections close the dialog and set its result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the live spin box, which keeps its number after Cancel too, so the dialog's result must
// tell whether it counts.
int ExportDialog::Seconds() const {
    return seconds_->value();
}

int ExportDialog::TicksPerFrame() const {
    return step_->value();
}
