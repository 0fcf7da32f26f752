// The status line below the controls: how far the mechanism has gone and how fast, while it
// plays; empty in the editor; below every other control.

#include "form1_support.h"

#include "sim/LocomotionMetrics.h"

#include <cmath>

class Form1MotionTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTheTravelWhilePlayingAndNothingInTheEditor() {
        Harness h;
        QLabel* status = h.label("MotionStatus");
        QVERIFY(status->text().isEmpty());
        // Below the speed row, the lowest of the designed controls, inside the window.
        QVERIFY(status->geometry().top() >= h.label("Label1")->geometry().bottom());
        QVERIFY(h.form().centralWidget()->minimumHeight() >= status->geometry().bottom());

        // The window's own run, watched from outside, gives what the line must show.
        h.ClickRed();
        QCOMPARE(status->text(), QString("Пройдено: 0.0 ед.    Скорость: 0.0 ед./с"));
        LocomotionMetrics metrics(h.scene().sim);
        double centre16 = 0;
        for (int tick = 1; tick <= 32; ++tick) {
            h.form().TimerTick();
            metrics.AfterTick(h.scene().sim);
            if (tick == 16)
                centre16 = metrics.Report().endCentreX;
        }
        const LocomotionReport report = metrics.Report();
        QVERIFY(std::isfinite(report.travelX));
        const QString expected = QString("Пройдено: %1 ед.    Скорость: %2 ед./с")
                                     .arg(report.travelX, 0, 'f', 1)
                                     .arg((report.endCentreX - centre16) * 64.0 / 16, 0, 'f', 1);
        QCOMPARE(status->text(), expected);

        h.ClickRed(); // back to the editor
        QVERIFY(status->text().isEmpty());
    }
};

FORM1_TEST_MAIN(Form1MotionTest)
#include "form1_motion.moc"
