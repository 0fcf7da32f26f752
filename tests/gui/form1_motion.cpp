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
        // One digit after the point; a value that rounds to zero shows no sign. Here the block
        // drifts back by a hair: its speed rounds to "-0.0", which must read "0.0".
        const auto shown = [](double value) {
            const QString text = QString::number(value, 'f', 1);
            return text == "-0.0" ? QString("0.0") : text;
        };
        const double speed = (report.endCentreX - centre16) * 64.0 / 16;
        QCOMPARE(QString::number(speed, 'f', 1), QString("-0.0"));
        const QString expected = QString("Пройдено: %1 ед.    Скорость: %2 ед./с")
                                     .arg(shown(report.travelX), shown(speed));
        QCOMPARE(status->text(), expected);

        h.ClickRed(); // back to the editor
        QVERIFY(status->text().isEmpty());
    }
};

FORM1_TEST_MAIN(Form1MotionTest)
#include "form1_motion.moc"
