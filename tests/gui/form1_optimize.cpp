// Функции → Подбор мышц: the muscle-timing search on a thread of its own, its result written as
// one undoable step, and Стоп or closing the dialog leaving the design as it was.

#include "form1_support.h"

#include "edit/DesignHistory.h"
#include "optimize/TimingRun.h"
#include "scene/SceneBuilders.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>

namespace {

// The small walker's design in the window's scene, as a load would put it there.
void InstallWalker(Harness& h) {
    h.scene().design = WalkerScene().design;
    h.form().Draw();
}

QDialog* OpenOptimize(Harness& h) {
    h.OpenMenu("Функции");
    h.action("mnuOptimize")->trigger();
    return h.window->findChild<QDialog*>("frmOptimize");
}

template <typename T> T* In(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromUtf8(name));
}

bool Idle(QDialog* dialog) {
    QPushButton* start = In<QPushButton>(dialog, "OptimizeStart");
    return start->isEnabled() && start->text() == "Начать";
}

} // namespace

class Form1OptimizeTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutMusclesTheItemExplains() {
        Harness h;
        QVERIFY(OpenOptimize(h) == nullptr);
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(h.messages.texts[0].contains("нет ни одной мышцы"));
    }

    void aShortSearchIsAppliedAsOneUndoableStep() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(h.messages.texts.isEmpty());
        In<QComboBox>(dialog, "OptimizeObjective")->setCurrentIndex(0);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(1);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(48);
        In<QCheckBox>(dialog, "OptimizeRateToo")->setChecked(true);
        QPushButton* apply = In<QPushButton>(dialog, "OptimizeApply");
        QVERIFY(!apply->isEnabled());

        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QCOMPARE(In<QPushButton>(dialog, "OptimizeStart")->text(), QString("Стоп"));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QCOMPARE(In<QProgressBar>(dialog, "OptimizeProgress")->value(), 48);
        // Three generations of 16: the first population and two more, the best never falling.
        const auto* best = qobject_cast<QLineSeries*>(
            In<QChartView>(dialog, "OptimizeChart")->chart()->series().at(0));
        QCOMPARE(best->count(), 3);
        for (int i = 1; i < best->count(); ++i)
            QVERIFY(best->at(i).y() >= best->at(i - 1).y());
        QVERIFY(In<QLabel>(dialog, "OptimizeResult")->text().startsWith("Готово:"));
        QVERIFY(SameDesign(h.scene().design, before)); // nothing written before Применить

        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!SameDesign(h.scene().design, before));
        QCOMPARE(MuscleLinks(h.scene().design), MuscleLinks(before));
        QVERIFY(h.action("Отменить")->isEnabled());

        // It plays at once, and one undo gives back the design exactly.
        h.ClickRed();
        QVERIFY(h.scene().Editing != kTrue);
        h.ClickRed();
        // The window is active again once the dialog has gone, as a window manager makes it.
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QTest::keyClick(h.pic(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(!h.action("Отменить")->isEnabled());
    }

    void stopAndCloseLeaveTheDesignAsItWas() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QPointer<QDialog> dialog = OpenOptimize(h);
        QVERIFY(dialog);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(60);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(1000000);
        QPushButton* start = In<QPushButton>(dialog, "OptimizeStart");
        auto* progress = In<QProgressBar>(dialog, "OptimizeProgress");

        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 20000);
        QTest::mouseClick(start, Qt::LeftButton); // Стоп
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QVERIFY(progress->value() < 1000000);
        QVERIFY(In<QLabel>(dialog, "OptimizeResult")->text().startsWith("Остановлено:"));
        QVERIFY(SameDesign(h.scene().design, before));

        // Closing during a search stops it and waits for it; the dialog goes, nothing changed.
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 20000);
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(!h.action("Отменить")->isEnabled());
        QVERIFY(h.messages.texts.isEmpty());
    }
};

FORM1_TEST_MAIN(Form1OptimizeTest)
#include "form1_optimize.moc"
