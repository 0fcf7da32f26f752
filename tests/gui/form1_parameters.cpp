// The parameter panel: each bar sets its parameter and its box at once, in both modes, the two
// double-click shortcuts, boxes that show their numbers whole, and the tooltips.

#include "form1_support.h"

#include "widgets/DesignedControls.h"

#include <QStyleOptionSlider>

// Drives the window's bars, boxes and labels the way a user would, then reads back the scene's
// settings and the widgets' texts, fonts and geometry. Qt Test runs the private slots in turn; a
// slot with a _data partner runs once per row of the table filled there, and QFETCH reads the
// columns by name, so names and types must agree in both. The class holds no fields: a test that
// needs the main window builds its own Harness, whose optional argument is the decimal separator
// that box texts are written and read with. Bar tests go from setValue to the scene and box,
// typed-friction tests from box text through a double click to the scene.
class Form1ParametersTest : public QObject {
    Q_OBJECT

  private slots:
    // Every read-only box of the window and of the connect dialog shows the window's colour in
    // its field, every editable one its own.
    void readOnlyBoxesLookReadOnly() {
        Harness h;
        // The action has to open the dialog without blocking, because the search below runs only
        // after trigger() returns.
        h.action("СоединитьТочкиВРадиусе")->trigger();
        QWidget* connect = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SoedTochk" && w->isVisible())
                connect = w;
        // Stops here if no visible dialog was found; the loop below would otherwise call
        // findChildren on a null pointer.
        QVERIFY(connect);
        QStringList readOnly;
        for (QWidget* window : {static_cast<QWidget*>(h.window.get()), connect})
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                const QPalette& p = box->palette();
                // Both colour groups are compared, so a box must keep its look when its window
                // loses the focus.
                const bool looksReadOnly = p.color(QPalette::Active, QPalette::Base) ==
                                               p.color(QPalette::Active, QPalette::Window) &&
                                           p.color(QPalette::Inactive, QPalette::Base) ==
                                               p.color(QPalette::Inactive, QPalette::Window);
                // The equality works both ways: a read-only box with its own field colour fails,
                // and so does an editable one that has the window's colour.
                QVERIFY2(looksReadOnly == box->isReadOnly(), qPrintable(box->objectName()));
                if (box->isReadOnly())
                    readOnly << window->objectName() + "." + box->objectName();
            }
        // Sorting makes the comparison independent of the order in which findChildren returns the
        // boxes. The list also fixes which boxes are read-only: Text2 is absent because friction
        // can be typed.
        readOnly.sort();
        QCOMPARE(readOnly, QStringList({"Form1.Text1", "Form1.Text3", "Form1.Text4", "Form1.Text5",
                                        "SoedTochk.Text1"}));
        connect->close();
    }

    void frictionBar_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("friction");
        QTest::addColumn<QString>("text");
        // Apart from 13, 99 and 100 the rows follow value * value / 400 + 0.6: 9 gives 0.2025 +
        // 0.6 = 0.8025, and 98 gives 24.01 + 0.6 = 24.61.
        QTest::newRow("top") << '.' << 9 << 0.8025f << "0.8025";
        QTest::newRow("designed") << '.' << 10 << 0.85f << "0.85";
        QTest::newRow("just below 1") << '.' << 12 << 0.96f << "0.96";
        // The curve would give 1.0225 at 13, but this position has to yield exactly 1, between
        // 0.96 at 12 and 1.09 at 14.
        QTest::newRow("frictionless") << '.' << 13 << 1.0f << "1";
        QTest::newRow("just above 1") << '.' << 14 << 1.09f << "1.09";
        QTest::newRow("98") << '.' << 98 << 24.61f << "24.61";
        QTest::newRow("sticky 99") << '.' << 99 << 999999.0f << "999999";
        QTest::newRow("sticky 100") << '.' << 100 << 999999.0f << "999999";
        QTest::newRow("comma") << ',' << 9 << 0.8025f << "0,8025";
        QTest::newRow("comma frictionless") << ',' << 13 << 1.0f << "1";
    }
    void frictionBar() {
        QFETCH(char, separator);
        QFETCH(int, value);
        QFETCH(float, friction);
        QFETCH(QString, text);
        Harness h(separator);
        // A bar's handler runs when its value changes; the designed 10 needs a move away first.
        h.bar("ScrollBar1")->setValue(value == 100 ? 99 : value + 1);
        h.bar("ScrollBar1")->setValue(value);
        // QCOMPARE compares floats with a small tolerance, so a friction just beside 1 would pass
        // here; that is why the row for 13 gets a second check with ==.
        QCOMPARE(h.scene().settings.Friction, friction);
        QCOMPARE(h.text("Text2")->text(), text);
        if (value == 13)
            QVERIFY(h.scene().settings.Friction == 1.0f); // exactly, not merely close
    }

    void arrowKeysMoveTheBars() {
        Harness h;
        QScrollBar* friction = h.bar("ScrollBar1");
        friction->setFocus();
        QTest::keyClick(friction, Qt::Key_Down);
        QTest::keyClick(friction, Qt::Key_Down);
        QTest::keyClick(friction, Qt::Key_Down);
        // The bar starts at 10, so three single steps reach 13, the frictionless position.
        QCOMPARE(friction->value(), 13);
        QCOMPARE(h.scene().settings.Friction, 1.0f);
        QCOMPARE(h.text("Text2")->text(), QString("1"));

        QScrollBar* speed = h.bar("ScrollBar4");
        speed->setFocus();
        QTest::keyClick(speed, Qt::Key_Right);
        // Either direction is accepted, as long as the key moves the bar by one step from its
        // starting value of 10.
        QCOMPARE(qAbs(speed->value() - 10), 1);
        QCOMPARE(h.text("Text1")->text(), QString::number(speed->value()));
    }

    void stiffnessBar_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("stiffness");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.2") << '.' << 1 << 0.2f << "0.2";
        QTest::newRow("0,2") << ',' << 1 << 0.2f << "0,2";
        QTest::newRow("none") << '.' << 0 << 0.0f << "0";
        // Stiffness is a fifth of the bar's value: 37 / 5 = 7.4, and the maximum 150 gives 30.
        QTest::newRow("7,4") << ',' << 37 << 7.4f << "7,4";
        QTest::newRow("max") << '.' << 150 << 30.0f << "30";
    }
    void stiffnessBar() {
        QFETCH(char, separator);
        QFETCH(int, value);
        QFETCH(float, stiffness);
        QFETCH(QString, text);
        Harness h(separator);
        h.bar("ScrollBar2")->setValue(value);
        QCOMPARE(h.text("Text3")->text(), text);
        QCOMPARE(h.scene().design.LinkStiffness, stiffness);
        // The links carry their own copy of the stiffness, so moving the bar must update each of
        // them as well as the design's setting, and to the identical float.
        for (const SceneLink& link : h.scene().design.Links)
            QVERIFY(link.Stiffness == h.scene().design.LinkStiffness);
    }

    void stiffnessChangesTheRunningSimulation() {
        Harness h;
        h.ClickRed();
        // The first click leaves editing, so the next bar move happens while the simulation runs
        // and must reach the links at once: 20 / 5 = 4.
        QCOMPARE(h.scene().Editing, kFalse);
        h.bar("ScrollBar2")->setValue(20);
        for (const SceneLink& link : h.scene().design.Links)
            QCOMPARE(link.Stiffness, 4.0f);
        // The next Play gives every link the current setting again.
        h.ClickRed();
        // This move comes between two clicks, so the check after the second one shows that
        // starting again works with the new setting, 10 / 5 = 2, and not with the 4 from the
        // earlier run.
        h.bar("ScrollBar2")->setValue(10);
        h.ClickRed();
        for (const SceneLink& link : h.scene().design.Links)
            QCOMPARE(link.Stiffness, 2.0f);
    }

    void muscleRateBar_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("text");
        // The bar runs downwards from positive to negative: the box shows 100 - value and the rate
        // is that number / 2000, so 150 gives -50 and -0.025.
        QTest::newRow("top") << 0 << 0.05f << "100";
        QTest::newRow("middle") << 100 << 0.0f << "0";
        QTest::newRow("150") << 150 << -0.025f << "-50";
        QTest::newRow("bottom") << 200 << -0.05f << "-100";
    }
    void muscleRateBar() {
        QFETCH(int, value);
        QFETCH(float, rate);
        QFETCH(QString, text);
        Harness h;
        // The middle row first moves to 99 so that setting 100 is a change and the handler runs.
        // In the other rows the second setValue repeats the first and emits nothing.
        h.bar("ScrollBar3")->setValue(value == 100 ? 99 : value);
        h.bar("ScrollBar3")->setValue(value);
        // For the middle row the tolerance of QCOMPARE shrinks to nothing, since it is relative to
        // the smaller operand: the rate must be exactly 0.
        QCOMPARE(h.scene().design.MuscleRate, rate);
        QCOMPARE(h.text("Text4")->text(), text);
    }

    void gravityAndSubStepBars() {
        Harness h;
        struct Case {
            int value;
            float gravity;
            const char* text;
        };
        // The box shows value - 50 and gravity is that number * 0.00004, so 60 gives 10 and
        // 0.0004. Neighbouring cases differ, so each later setValue is a real change.
        for (const Case& c : {Case{0, -0.002f, "-50"}, Case{100, 0.002f, "50"}, Case{50, 0.0f, "0"},
                              Case{60, 0.0004f, "10"}}) {
            h.bar("ScrollBar5")->setValue(c.value);
            QCOMPARE(h.scene().settings.Gravity, c.gravity);
            QCOMPARE(h.text("Text5")->text(), QString(c.text));
        }
        for (int value : {0, 37, 100}) {
            h.bar("ScrollBar4")->setValue(value);
            QCOMPARE(h.text("Text1")->text(), QString::number(value));
        }
    }

    void typedFriction_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("friction");
        QTest::addColumn<QString>("boxAfter");
        QTest::newRow("one and a half, comma") << ',' << "1,5" << 1.5f << "1,5";
        QTest::newRow("one and a half, point") << '.' << "1.5" << 1.5f << "1.5";
        QTest::newRow("leading number only") << '.' << "3.25 kg" << 3.25f << "3.25 kg";
        QTest::newRow("exactly the minimum") << ',' << "0,9" << 0.9f << "0,9";
        // A number below 0.9 is not raised to the minimum at once: friction becomes 2 while the
        // box is rewritten to 0.9. Text without a leading number ends the same way.
        QTest::newRow("one half") << ',' << "0,5" << 2.0f << "0,9";
        QTest::newRow("zero") << '.' << "0" << 2.0f << "0.9";
        QTest::newRow("no number") << '.' << "abc" << 2.0f << "0.9";
        QTest::newRow("empty") << ',' << "" << 2.0f << "0,9";
        QTest::newRow("negative") << '.' << "-5" << 2.0f << "0.9";
    }
    void typedFriction() {
        QFETCH(char, separator);
        QFETCH(QString, typed);
        QFETCH(float, friction);
        QFETCH(QString, boxAfter);
        Harness h(separator);
        QLineEdit* box = h.text("Text2");
        box->setFocus();
        box->selectAll();
        // Clearing by key leaves the box truly empty for the row that types nothing.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        // Typing alone must not alter the text; the value is read and the box rewritten only on
        // the double click.
        QCOMPARE(box->text(), typed);
        DoubleClick(box);
        QCOMPARE(h.scene().settings.Friction, friction);
        QCOMPARE(box->text(), boxAfter);
        // Unlike the tolerant QCOMPARE above, this is exact, so the row that types the minimum may
        // not end a rounding error below 0.9f.
        QVERIFY(h.scene().settings.Friction >= 0.9f);
    }

    void secondDoubleClickAppliesTheMinimum() {
        Harness h(',');
        h.text("Text2")->setText("0,5");
        DoubleClick(h.text("Text2"));
        QCOMPARE(h.scene().settings.Friction, 2.0f);
        // The first double click left 0,9 in the box, so this one reads a valid number and applies
        // it in place of the 2.
        DoubleClick(h.text("Text2"));
        QCOMPARE(h.scene().settings.Friction, 0.9f);
    }

    void hugeOrStrangeTypedFrictionNeverBreaks() {
        Harness h;
        // Covers overflow in both directions, underflow to zero, a second decimal point, leading
        // blanks, a sign and words for special values. Only the range of the result is fixed here,
        // not which value each text gives.
        for (const char* typed : {"1e999", "-1e999", "1e-999", "9999999999999999999999", "1.5.5",
                                  "  7", "+2", "∞", "NaN"}) {
            h.text("Text2")->setText(QString::fromUtf8(typed));
            DoubleClick(h.text("Text2"));
            // A NaN fails this comparison too, because any ordering test with NaN is false; the
            // next check adds infinity, which would pass this one.
            QVERIFY2(h.scene().settings.Friction >= 0.9f, typed);
            QVERIFY2(std::isfinite(h.scene().settings.Friction), typed);
        }
    }

    void speedLabelTogglesTheLinkWidth() {
        Harness h;
        QLabel* label = h.label("Label1");
        DoubleClick(label);
        QCOMPARE(h.scene().display.PicDrawWidth, 2);
        DoubleClick(label);
        QCOMPARE(h.scene().display.PicDrawWidth, 1);
        // A width that is neither 1 nor 2 falls back to 1: 5 becomes 1, not 2.
        h.scene().display.PicDrawWidth = 5;
        DoubleClick(label);
        QCOMPARE(h.scene().display.PicDrawWidth, 1);
    }

    // A box shows every number it is given whole, at its designed size: the text is written
    // smaller until it fits, and a short text after it is written at the designed size again.
    void numbersShowWholeInTheirBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* box, const char* text) {
            QTest::newRow(name) << QString(box) << QString(text);
        };
        row("friction at the top", "Text2", "0,8025");
        row("friction at the top, point", "Text2", "0.8025");
        row("sticky friction", "Text2", "999999");
        row("friction 0.9025", "Text2", "0.9025");
        row("typed friction", "Text2", "1E-05");
        row("stiffness", "Text3", "29,8");
        row("gravity", "Text5", "-50");
        row("rate at the bottom", "Text4", "-100");
        row("rate from a file", "Text4", "1E-05");
        row("speed", "Text1", "100");
    }
    void numbersShowWholeInTheirBoxes() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Harness h(',');
        QLineEdit* edit = h.text(qPrintable(box));
        const QRect geometry = edit->geometry();
        // Taken before any text is set, since setText may shrink the font; the last check needs
        // the designed size to compare with.
        const double designedPoints = edit->font().pointSizeF();
        edit->setText(text);
        // fontMetrics() is asked after setText, so the text is measured in the font the box has
        // now chosen for it. On failure the message gives that font's size.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(text) <= TextWidthInBox(edit),
                 qPrintable(QString::number(edit->font().pointSizeF())));
        QCOMPARE(edit->geometry(), geometry);
        edit->setText(QStringLiteral("1"));
        QCOMPARE(edit->font().pointSizeF(), designedPoints);
    }

    // A bar's number is read from its first digit, as before, and whole.
    void barNumberShowsFromItsFirstDigit() {
        Harness h(',');
        h.bar("ScrollBar1")->setValue(99);
        QLineEdit* box = h.text("Text2");
        QCOMPARE(box->text(), QStringLiteral("999999"));
        // QLineEdit puts the cursor at the end after setText and scrolls to keep it in view, so a
        // cursor at 0 is what keeps the first digit visible.
        QCOMPARE(box->cursorPosition(), 0);
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= TextWidthInBox(box));
    }

    // TextWidthInBox is the width the line edit really gives its text: a text that wide shows
    // whole, a wider one scrolls. The line edit scrolls when it paints; a text that fits lets the
    // cursor travel its whole width from the first letter to after the last.
    void textWidthInBoxIsWhereTheLineEditScrolls_data() {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QSize>("size");
        QTest::newRow("panel box") << true << QMargins() << QSize(33, 19);
        QTest::newRow("text margins") << true << QMargins(3, 0, 2, 0) << QSize(41, 19);
        QTest::newRow("frameless, as in a combo box") << false << QMargins() << QSize(20, 19);
    }
    void textWidthInBoxIsWhereTheLineEditScrolls() {
        QFETCH(bool, frame);
        QFETCH(QMargins, margins);
        QFETCH(QSize, size);
        QWidget window;
        // A plain QLineEdit keeps its font whatever the text, so longer texts really do overflow.
        // The window owns it and deletes it.
        auto* box = new QLineEdit(&window);
        box->setFrame(frame);
        box->setTextMargins(margins);
        box->setGeometry(QRect(QPoint(), size));
        window.show();
        // Moves the cursor, forces a paint through grab() so that the scroll offset is brought up
        // to date, and returns the cursor's x in the box.
        const auto cursorX = [box](int position) {
            box->setCursorPosition(position);
            box->grab();
            return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        };
        const QString digits = QStringLiteral("12345678901234567890");
        bool scrolled = false;
        for (int length = 1; !scrolled && length <= digits.size(); ++length) {
            const QString text = digits.left(length);
            box->setText(text);
            const int advance = box->fontMetrics().horizontalAdvance(text);
            const int end = cursorX(length);
            // Without scrolling, the two cursor positions lie exactly one text width apart. Once
            // the text scrolls, the end is held at the right edge and the distance falls short: a
            // text 40 wide in a room of 33 gives about 33.
            scrolled = end - cursorX(0) != advance;
            QCOMPARE(scrolled, advance > TextWidthInBox(box));
        }
        // Makes sure the loop reached a text too wide for the box; otherwise only the fitting side
        // of the limit would have been tested.
        QVERIFY(scrolled);
    }

    // Every bar and its box tell in a tooltip what they set, and the box's tooltip names the
    // numbers it shows at both ends of its bar.
    void barsAndBoxesHaveTooltips_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("box");
        const auto row = [](const char* name, const char* bar, const char* box) {
            QTest::newRow(name) << QString(bar) << QString(box);
        };
        row("friction", "ScrollBar1", "Text2");
        row("stiffness", "ScrollBar2", "Text3");
        row("gravity", "ScrollBar5", "Text5");
        row("muscle rate", "ScrollBar3", "Text4");
        row("speed", "ScrollBar4", "Text1");
    }
    void barsAndBoxesHaveTooltips() {
        QFETCH(QString, bar);
        QFETCH(QString, box);
        Harness h(',');
        QScrollBar* scrollBar = h.bar(qPrintable(bar));
        QLineEdit* edit = h.text(qPrintable(box));
        QVERIFY(!scrollBar->toolTip().isEmpty());
        QVERIFY(!edit->toolTip().isEmpty());
        for (int end : {scrollBar->minimum(), scrollBar->maximum()}) {
            // Moving the bar makes the box write the end value itself, so the tooltip is held to
            // the same wording and decimal comma that the box uses.
            scrollBar->setValue(end);
            QVERIFY2(edit->toolTip().contains(edit->text()), qPrintable(edit->text()));
        }
    }

    // Holding an arrow of the friction, stiffness and gravity bars steps every 10 ms after the
    // usual initial delay, far faster than a bar at the default rate (every 50 ms).
    void heldArrowRepeatsQuickly() {
        Harness h;
        QScrollBar* bar = h.bar("ScrollBar2");
        // The style needs the bar's full state to locate its arrows, and QScrollBar's own
        // initStyleOption is protected, so the option is filled by hand.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarAddLine, bar);
        // A style may draw no arrows; the press would then miss and the test would measure
        // something else.
        QVERIFY(!arrow.isEmpty());
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
        // The button stays down while the event loop runs, which lets the repeat timer fire: 500
        // ms of initial delay plus 400 ms of repeating.
        QTest::qWait(900);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
        // One step on the press, then about 40 in the 400 ms after the delay; a 50 ms
        // repeat could not pass 10.
        QVERIFY2(bar->value() - 5 > 15, qPrintable(QString::number(bar->value())));
        // The exact number of steps depends on timing, so the stiffness is checked against
        // wherever the bar stopped; 46 would give 9.2.
        QCOMPARE(h.scene().design.LinkStiffness, static_cast<float>(bar->value() / 5.0));
    }
};

// The moc include below must stay after the class, because the generated code for a Q_OBJECT class
// in a .cpp file needs its full definition.
FORM1_TEST_MAIN(Form1ParametersTest)
#include "form1_parameters.moc"
