// Exit ends the program at once, also during animation and with a dialog open. Its own
// program, since it asks the application to quit.

#include "form1_support.h"

#include <QSignalSpy>

class Form1ExitTest : public QObject {
    Q_OBJECT

  private slots:
    void exitDuringAnimationClosesEverything() {
        Harness h;
        h.ClickRed();
        h.action("Параметры")->trigger();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        int openDialogs = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            openDialogs += w->objectName() == "frmOptions" && w->isVisible();
        QCOMPARE(openDialogs, 1);

        QSignalSpy closed(&h.form(), &Form1::closed);
        h.action("Выход")->trigger();
        QVERIFY(!h.form().AnimationTimerActive());
        QCOMPARE(closed.count(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
};

FORM1_TEST_MAIN(Form1ExitTest)
#include "form1_exit.moc"
