// The selection tool and the commands on the marked points, through the toolbar, the menu items,
// the keys and real mouse input on the scene view.

#include "form1_support.h"

#include "edit/DesignHistory.h"
#include "edit/Selection.h"
#include "project/ProjectFile.h"

#include <QClipboard>
#include <QMimeData>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace {

// Drives the main window with synthetic mouse and key events on a small hand-built design, then
// checks the design, the saved project bytes and the state of the menu and toolbar actions. A test
// creates its own Harness, installs the leg, sends a gesture or command, and reads the outcome
// back through the Harness's scene. Marks live in the design, so they carry over from one gesture
// to the next within a test. The clipboard outlives a Harness, which is why it is emptied before
// each test.
const QString kPartMime = QStringLiteral("application/x-brusvit-part");

// Four points: a muscle from 0 to 1, a link from 1 to 2 and one from 2 to the far point 3.
void InstallLeg(Harness& h) {
    // rebuild takes the last index, not a count: rebuild(3) makes room for points 0 to 3, and
    // LastPoint() then reads 3. The links follow the same rule, with rebuild(2) for three of them.
    Design& design = h.scene().design;
    design.Points.rebuild(3);
    // Halves are exact in binary, so whole-cell moves such as 10.5 + 3 = 13.5 can be compared
    // without a tolerance. Point 3 lies well apart, so a box around the leg leaves it out.
    const float xy[4][2] = {{10.5f, 10.5f}, {12.5f, 10.5f}, {12.5f, 13.5f}, {30.5f, 30.5f}};
    for (int i = 0; i < 4; ++i) {
        design.Points[i].X = xy[i][0];
        design.Points[i].Y = xy[i][1];
        design.Points[i].Alive = kTrue;
    }
    design.Links.rebuild(2);
    const int ends[3][2] = {{0, 1}, {1, 2}, {2, 3}};
    for (int i = 0; i < 3; ++i) {
        SceneLink& link = design.Links[i];
        link.P1 = static_cast<std::int16_t>(ends[i][0]);
        link.P2 = static_cast<std::int16_t>(ends[i][1]);
        // The stiffnesses 2.5, 3.5 and 4.5 differ, so a pasted link can be traced back to the one
        // it was copied from.
        link.Stiffness = 2.5f + static_cast<float>(i);
        link.Alive = kTrue;
    }
    // Link 0 alone is a muscle, with a phase and a bias that the paste test looks for in its copy.
    design.Links[0].IsMuscle = kTrue;
    design.Links[0].MusclePhase = 7;
    design.Links[0].MuscleBias = 0.25f;
    // The points and links were written straight into the design, not through a command, so the
    // redraw has to be asked for here.
    h.form().Draw();
}

// The indices come in index order, not in the order of marking: adding point 0 while point 3 is
// marked reads as {0, 3}.
std::vector<int> Marked(Harness& h) {
    return MarkedPoints(h.scene().design);
}

// The whole project as bytes, so one comparison covers whatever a save would write.
std::vector<std::uint8_t> SavedBytes(Harness& h) {
    return SerializeProject(h.scene());
}

// Toolbar buttons are counted from 1 with the separators included.
void ChooseTool(Harness& h) {
    h.ClickToolbar(12);
}

// A press at one spot, moves through the others with the button held, and (unless `release`
// is false) the release at the last.
void Drag(Harness& h, std::vector<QPointF> path, bool release = true,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The path needs at least one spot, since front() and back() of an empty vector are undefined.
    h.MoveOnScene(path.front().x(), path.front().y());
    QTest::mousePress(h.pic(), Qt::LeftButton, modifiers,
                      h.SceneSpot(path.front().x(), path.front().y()));
    for (const QPointF& p : path)
        QTest::mouseMove(h.pic(), h.SceneSpot(p.x(), p.y()));
    // With release false the button stays down, so the caller can look at the design in mid-drag
    // and must send the release itself.
    if (release)
        QTest::mouseRelease(h.pic(), Qt::LeftButton, modifiers,
                            h.SceneSpot(path.back().x(), path.back().y()));
}

// The event goes to the scene view widget itself, whichever widget has the focus.
void Key(Harness& h, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(h.pic(), key, modifiers);
}

void Trigger(Harness& h, const char* name) {
    // Some items of this menu stay disabled until it has been opened, and Qt ignores trigger() on
    // a disabled action.
    h.OpenMenu("Правка");
    QAction* item = h.action(name);
    // A failure here returns from this helper alone. The test is recorded as failed, but its
    // function runs on.
    QVERIFY2(item && item->isEnabled(), name);
    item->trigger();
}

// The first corner has to lie on empty space, because a press on a marked point drags the marks
// instead of starting a box.
void MarkWithBox(Harness& h, QPointF from, QPointF to) {
    Drag(h, {from, to});
}

} // namespace

class Form1SelectionTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() before each test function and each data row. A part left by an earlier
    // test would enable Вставить where a test expects it disabled.
    void init() { QApplication::clipboard()->clear(); }

    // The mode is switched through the toolbar, the S key and the menu actions in turn. The button
    // and the menu item show the same mode, so both are checked for going on and off together.
    void theToolIsAModeBesideTheOthers() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        QCOMPARE(h.scene().editor.EditMode, kSelectMode);
        QVERIFY(h.form().ToolbarButton(12)->isChecked());
        QVERIFY(h.action("ИнструментВыделения")->isChecked());
        QVERIFY(!h.form().ToolbarButton(5)->isChecked());
        QVERIFY(!h.action("РежимРедактТочек")->isChecked());

        // A click on empty space places no point there.
        h.ClickOnScene(50.5f, 50.5f);
        QCOMPARE(h.scene().design.LastPoint(), 3);

        h.ClickToolbar(6);
        QCOMPARE(h.scene().editor.EditMode, kLinkMode);
        QVERIFY(!h.form().ToolbarButton(12)->isChecked());
        QVERIFY(!h.action("ИнструментВыделения")->isChecked());
        Key(h, Qt::Key_S);
        QCOMPARE(h.scene().editor.EditMode, kSelectMode);
        h.action("СозданиеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPolygonMode);
        QVERIFY(!h.form().ToolbarButton(12)->isChecked());
        h.action("ИнструментВыделения")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kSelectMode);
        QVERIFY(!h.action("СозданиеПолигона")->isChecked());
        // The point mode item is disabled at start-up, so the menu is opened before the trigger.
        // The polygon and tool items above work without that.
        h.OpenMenu("Правка");
        h.action("РежимРедактТочек")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPointMode);
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        QVERIFY(!h.action("ИнструментВыделения")->isChecked());
    }

    void clicksAndTheBoxMarkExactlyWhatTheyShould() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        // The box takes the points inside it and no other: point 2 lies below its edge.
        MarkWithBox(h, {7.2f, 7.2f}, {13.8f, 12.8f});
        QCOMPARE(Marked(h), std::vector<int>({0, 1}));
        // A link counts as selected when both its ends are marked. Link 0 joins points 0 and 1,
        // while link 1 has just point 1 in the box.
        QCOMPARE(h.scene().design.Links[0].Selected, kTrue);
        QCOMPARE(h.scene().design.Links[1].Selected, kFalse);
        // With Shift it adds, from the other corner.
        Drag(h, {{40.2f, 40.2f}, {29.2f, 29.2f}}, true, Qt::ShiftModifier);
        QCOMPARE(Marked(h), std::vector<int>({0, 1, 3}));
        // Without, only what is inside.
        MarkWithBox(h, {14.8f, 15.8f}, {12.2f, 13.2f});
        // Dragged from its lower right corner, the box spans x 12.2 to 14.8 and y 13.2 to 15.8.
        // That holds point 2 at (12.5, 13.5) but not point 1 at y 10.5.
        QCOMPARE(Marked(h), std::vector<int>({2}));

        h.ClickOnScene(10.5f, 10.5f);
        QCOMPARE(Marked(h), std::vector<int>({0}));
        h.ClickOnScene(30.5f, 30.5f, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(Marked(h), std::vector<int>({0, 3}));
        // Ctrl toggles one mark and leaves the others: the first click takes point 0 out of {0,
        // 3}, the second puts it back.
        h.ClickOnScene(10.5f, 10.5f, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(Marked(h), std::vector<int>({3}));
        h.ClickOnScene(10.5f, 10.5f, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(Marked(h), std::vector<int>({0, 3}));
        h.ClickOnScene(30.5f, 30.5f); // a plain click on a marked point marks only it
        QCOMPARE(Marked(h), std::vector<int>({3}));
        h.ClickOnScene(60.5f, 60.5f);
        // A plain click on empty space clears the marks, and the unchanged last point shows that
        // it adds no point either.
        QVERIFY(Marked(h).empty());
        QCOMPARE(h.scene().design.LastPoint(), 3);
    }

    void aDragMovesTheMarksByWholeCellsAndEscPutsThemBack() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        MarkWithBox(h, {7.2f, 7.2f}, {13.8f, 13.8f});
        // Both forms are kept because they catch different things: the bytes show what a save
        // would hold, and the Design copy also lets SameDesign compare the marks.
        const std::vector<std::uint8_t> marked = SavedBytes(h);
        const Design before = h.scene().design;

        // While the button is held the points show where they go.
        Drag(h, {{12.5f, 10.5f}, {14.5f, 11.5f}, {15.5f, 12.5f}}, false);
        // The drag runs from (12.5, 10.5) to (15.5, 12.5), a shift of 3 cells right and 2 down.
        // Point 0 goes from x 10.5 to 13.5 and point 2 from y 13.5 to 15.5, while unmarked point 3
        // stays.
        QCOMPARE(h.scene().design.Points[0].X, 13.5f);
        QCOMPARE(h.scene().design.Points[2].Y, 15.5f);
        QCOMPARE(h.scene().design.Points[3].X, 30.5f);
        // No command acts on the design while it shows a drag.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_D, Qt::ControlModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier},
              std::pair{Qt::Key_Z, Qt::ControlModifier}, std::pair{Qt::Key_Right, Qt::NoModifier}})
            Key(h, key, modifiers);
        // A duplicate or a delete would change the last index, and an arrow step would put point 0
        // at 14.5.
        QCOMPARE(h.scene().design.LastPoint(), 3);
        QCOMPARE(h.scene().design.Points[0].X, 13.5f);
        Key(h, Qt::Key_Escape);
        QVERIFY(SameDesign(h.scene().design, before));
        // Esc has already ended the drag while the button was still down, so this late release
        // must not apply the move after all.
        QTest::mouseRelease(h.pic(), Qt::LeftButton, {}, h.SceneSpot(15.5f, 12.5f));
        QVERIFY(SameDesign(h.scene().design, before));

        Drag(h, {{12.5f, 10.5f}, {14.5f, 11.5f}, {15.5f, 12.5f}});
        const float moved[3][2] = {{13.5f, 12.5f}, {15.5f, 12.5f}, {15.5f, 15.5f}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(h.scene().design.Points[i].X, moved[i][0]);
            QCOMPARE(h.scene().design.Points[i].Y, moved[i][1]);
        }
        QCOMPARE(Marked(h), std::vector<int>({0, 1, 2}));
        // The whole drag is one step.
        h.action("Отменить")->trigger();
        // One undo has to reach the state before the press. If each mouse move were recorded, it
        // would go back just part of the way.
        QCOMPARE(SavedBytes(h), marked);
        QVERIFY(SameDesign(h.scene().design, before));

        // Dragged past the left edge, the marks stop at it, keeping their shape.
        Drag(h, {{10.5f, 10.5f}, {5.5f, 10.5f}, {0.2f, 10.5f}}, false);
        QTest::mouseRelease(h.pic(), Qt::LeftButton, {}, h.SceneSpot(0.2f, 10.5f));
        // The shift is limited for the group as a whole, so points 0 and 1 stay 2 cells apart, as
        // they were at 10.5 and 12.5.
        QCOMPARE(h.scene().design.Points[0].X, kFirstCell);
        QCOMPARE(h.scene().design.Points[1].X, kFirstCell + 2);
    }

    void copyAndPasteKeepTheLinksAmongTheCopiedPoints() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        MarkWithBox(h, {7.2f, 7.2f}, {13.8f, 13.8f});
        Key(h, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(kPartMime));
        QVERIFY(data->text().contains(QStringLiteral("мышца")));
        QCOMPARE(h.scene().design.LastPoint(), 3); // copying changes nothing

        h.MoveOnScene(50.5f, 60.5f);
        Key(h, Qt::Key_V, Qt::ControlModifier);
        const Design& d = h.scene().design;
        // Three points are added as 4 to 6, and two links as 3 and 4. Link 2 is left behind
        // because its far end, point 3, was not marked.
        QCOMPARE(d.LastPoint(), 6);
        QCOMPARE(d.LastLink(), 4);
        // The part's top-left cell lands on the cursor's; only the pasted points are marked.
        QCOMPARE(d.Points[4].X, 50.5f);
        QCOMPARE(d.Points[4].Y, 60.5f);
        // The part moves from (10.5, 10.5) to (50.5, 60.5), a shift of 40 and 50, so point 2 at
        // (12.5, 13.5) becomes point 6 at (52.5, 63.5).
        QCOMPARE(d.Points[6].X, 52.5f);
        QCOMPARE(d.Points[6].Y, 63.5f);
        QCOMPARE(Marked(h), std::vector<int>({4, 5, 6}));
        // Link ends are renumbered to the pasted points: 0 and 1 become 4 and 5. Keeping the old
        // numbers would tie the copy to the original.
        QCOMPARE(d.Links[3].P1, 4);
        QCOMPARE(d.Links[3].P2, 5);
        QCOMPARE(d.Links[3].IsMuscle, kTrue);
        QCOMPARE(d.Links[3].MusclePhase, 7.0f);
        QCOMPARE(d.Links[3].MuscleBias, 0.25f);
        QCOMPARE(d.Links[3].Stiffness, 2.5f);
        QCOMPARE(d.Links[4].P1, 5);
        QCOMPARE(d.Links[4].P2, 6);
        QCOMPARE(d.Links[4].IsMuscle, kFalse);
        QCOMPARE(d.Links[4].Stiffness, 3.5f);

        // Cut takes them away and keeps them for the next paste.
        Key(h, Qt::Key_X, Qt::ControlModifier);
        // The paste left its own points marked, so the cut removes 4 to 6 and the original four
        // remain.
        QCOMPARE(h.scene().design.LastPoint(), 3);
        QVERIFY(h.action("Вставить")->isEnabled());
    }

    void aDamagedPartIsRefusedWithAMessage() {
        Harness h;
        InstallLeg(h);
        // The clipboard takes ownership of this object in setMimeData, so the test must not delete
        // it.
        auto* data = new QMimeData;
        data->setData(kPartMime, QByteArray("\x01\x02\x03", 3));
        QApplication::clipboard()->setMimeData(data);
        const std::vector<std::uint8_t> before = SavedBytes(h);
        const bool couldUndo = h.action("Отменить")->isEnabled();
        Key(h, Qt::Key_V, Qt::ControlModifier);
        // The fake sink collects the messages, so a second one for the same refusal would fail
        // here too.
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(
            h.messages.texts[0].startsWith(QStringLiteral("Не удалось вставить из буфера обмена")));
        QCOMPARE(SavedBytes(h), before);
        // A refused paste must not leave an empty undo step behind.
        QCOMPARE(h.action("Отменить")->isEnabled(), couldUndo);
    }

    void mirrorsAndTurnsRepeatedGiveBackTheDesign_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("mirror left-right twice")
            << QStringList({"ОтразитьПоГоризонтали", "ОтразитьПоГоризонтали"});
        QTest::newRow("mirror top-bottom twice")
            << QStringList({"ОтразитьПоВертикали", "ОтразитьПоВертикали"});
        // This QStringList constructor repeats one string, here four turns of 90 degrees for a
        // full circle.
        QTest::newRow("four clockwise turns") << QStringList(4, "ПовернутьПоЧасовой");
        QTest::newRow("four counter-clockwise turns") << QStringList(4, "ПовернутьПротивЧасовой");
        QTest::newRow("a turn and back")
            << QStringList({"ПовернутьПоЧасовой", "ПовернутьПротивЧасовой"});
    }
    void mirrorsAndTurnsRepeatedGiveBackTheDesign() {
        QFETCH(QStringList, commands);
        Harness h;
        InstallLeg(h);
        Key(h, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Marked(h), std::vector<int>({0, 1, 2, 3}));
        const std::vector<std::uint8_t> before = SavedBytes(h);
        // Without this flag, commands that do nothing would pass, since the design would trivially
        // equal itself at the end.
        bool changedOnTheWay = false;
        for (const QString& command : commands) {
            Trigger(h, command.toUtf8().constData());
            changedOnTheWay |= SavedBytes(h) != before;
        }
        QVERIFY(changedOnTheWay);
        QCOMPARE(SavedBytes(h), before);
    }

    void deleteRemovesTheMarkedPointsAndTheirLinks() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        h.ClickOnScene(12.5f, 13.5f); // point 2, on links 1 and 2
        Key(h, Qt::Key_Delete);
        const Design& d = h.scene().design;
        // Points 0, 1 and 3 remain and the array closes up, so old point 3 at x 30.5 is now point
        // 2. Links 1 and 2 both touched the deleted point, which leaves link 0.
        QCOMPARE(d.LastPoint(), 2);
        QCOMPARE(d.LastLink(), 0);
        QCOMPARE(d.Links[0].IsMuscle, kTrue);
        QCOMPARE(d.Points[2].X, 30.5f);
        QVERIFY(Marked(h).empty());
        QVERIFY(!h.action("Удалить")->isEnabled());
    }

    void everyCommandIsOneUndoStep_data() {
        QTest::addColumn<QString>("command");
        // The last two names are keys, not actions, and the test sends them as key presses.
        // Копировать is missing because it leaves the design alone and so has no step to undo.
        for (const char* name :
             {"Вырезать", "Вставить", "Дублировать", "Удалить", "ОтразитьПоГоризонтали",
              "ОтразитьПоВертикали", "ПовернутьПоЧасовой", "ПовернутьПротивЧасовой", "ВыделитьВсё",
              "СнятьВыделение", "Right", "Shift+Down"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void everyCommandIsOneUndoStep() {
        QFETCH(QString, command);
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        MarkWithBox(h, {7.2f, 7.2f}, {13.8f, 13.8f});
        // The copy gives the Вставить row something to paste, since init() has emptied the
        // clipboard. Both snapshots are taken after it.
        Key(h, Qt::Key_C, Qt::ControlModifier);
        h.MoveOnScene(70.5f, 20.5f);
        const std::vector<std::uint8_t> bytes = SavedBytes(h);
        const Design before = h.scene().design;

        if (command == "Right")
            Key(h, Qt::Key_Right);
        else if (command == "Shift+Down")
            Key(h, Qt::Key_Down, Qt::ShiftModifier);
        else
            Trigger(h, command.toUtf8().constData());
        // SameDesign is used here because some rows change nothing but marks: ВыделитьВсё adds
        // point 3 to them and СнятьВыделение clears them.
        QVERIFY(!SameDesign(h.scene().design, before));
        h.action("Отменить")->trigger();
        QCOMPARE(SavedBytes(h), bytes);
        QVERIFY(SameDesign(h.scene().design, before)); // the marks too
        h.action("Повторить")->trigger();
        QVERIFY(!SameDesign(h.scene().design, before));
    }

    void arrowsMoveTheMarksByOneCellOrFive() {
        Harness h;
        InstallLeg(h);
        ChooseTool(h);
        h.ClickOnScene(30.5f, 30.5f);
        Key(h, Qt::Key_Right);
        Key(h, Qt::Key_Up);
        Key(h, Qt::Key_Left, Qt::ShiftModifier);
        // From 30.5, Right gives 31.5 and Shift+Left takes off 5, leaving 26.5. Up lowers Y to
        // 29.5, as Y grows downwards.
        QCOMPARE(h.scene().design.Points[3].X, 26.5f);
        QCOMPARE(h.scene().design.Points[3].Y, 29.5f);
        // Away from the scene view a text box keeps its arrows.
        QLineEdit* box = h.text("Text2");
        QVERIFY(box);
        box->setFocus();
        QTest::mouseMove(box);
        // The pointer's leaving is noticed through events, so the test waits for it. Until then
        // the arrow could still count as pressed over the scene view.
        QTRY_VERIFY(!h.pic()->underMouse());
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(h.scene().design.Points[3].X, 26.5f);
    }

    void theCommandsWaitForMarksAndTheEditor() {
        Harness h;
        InstallLeg(h);
        h.OpenMenu("Правка");
        for (const char* name : {"Вырезать", "Копировать", "Вставить", "Дублировать", "Удалить",
                                 "ОтразитьПоГоризонтали", "ПовернутьПоЧасовой", "СнятьВыделение"})
            QVERIFY2(!h.action(name)->isEnabled(), name);
        // Selecting everything needs points but no marks, so it is enabled when the commands above
        // are not.
        QVERIFY(h.action("ВыделитьВсё")->isEnabled());
        for (const char* name : {"Вырезать", "Копировать", "Вставить", "Дублировать", "Удалить",
                                 "ВыделитьВсё", "СнятьВыделение", "ИнструментВыделения"}) {
            // A QAction without a tooltip of its own reports its text, so a tooltip that differs
            // from the text must have been set.
            QVERIFY2(!h.action(name)->shortcut().isEmpty(), name);
            QVERIFY2(h.action(name)->toolTip() != h.action(name)->text(), name);
        }
        Key(h, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(h.action("Копировать")->isEnabled());
        Key(h, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(h.action("Вставить")->isEnabled());

        h.ClickRed(); // animation
        h.OpenMenu("Правка");
        for (const char* name : {"Вырезать", "Копировать", "Вставить", "Удалить", "ВыделитьВсё"})
            QVERIFY2(!h.action(name)->isEnabled(), name);
        QVERIFY(!h.form().ToolbarButton(12)->isEnabled());
        // The marks set by Ctrl+A are still there, so the arrow would move points if it were let
        // through during animation.
        const std::vector<std::uint8_t> before = SavedBytes(h);
        Key(h, Qt::Key_Right);
        QCOMPARE(SavedBytes(h), before);
        h.ClickRed();
        // Копировать needs marks, so this also shows that they survived the animation.
        QVERIFY(h.action("Копировать")->isEnabled());
    }

    void overTheSceneViewTheKeysPassAFocusedTextBox() {
        Harness h;
        InstallLeg(h);
        QLineEdit* box = h.text("Text2");
        box->setFocus();
        const QString text = box->text();
        // Away from the view the box keeps the keys, as it always did.
        QTest::mouseMove(box);
        // Where the pointer is decides who gets the keys, so the test must not type before the
        // view has lost it.
        QTRY_VERIFY(!h.pic()->underMouse());
        QTest::keyClick(box, Qt::Key_S);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(h.scene().editor.EditMode, kPointMode);
        QVERIFY(Marked(h).empty());
        // The S was typed as a letter and Ctrl+A stayed in the box, so neither the mode nor the
        // marks changed.
        QCOMPARE(box->text(), text + "s");
        box->setText(text);

        h.MoveOnScene(50.5f, 50.5f);
        // The keys below are still sent to the focused box. With the pointer over the view they
        // act on the scene instead.
        QTRY_VERIFY(h.pic()->underMouse());
        QTest::keyClick(box, Qt::Key_S);
        QCOMPARE(h.scene().editor.EditMode, kSelectMode);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Marked(h), std::vector<int>({0, 1, 2, 3}));
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(kPartMime));
        QTest::keyClick(box, Qt::Key_Delete);
        // A last index of -1 means no points are left. The paste that follows brings back four, so
        // the last index is 3 again.
        QCOMPARE(h.scene().design.LastPoint(), -1);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.scene().design.LastPoint(), 3);
        // None of the keys reached the box: no letter was added, and neither Delete nor the paste
        // altered the text.
        QCOMPARE(box->text(), text);
    }

    void theKeysWindowListsTheKeys() {
        Harness h;
        h.action("mnuKeys")->trigger();
        QWidget* window = nullptr;
        // The keys window is a top-level widget of its own, so it is searched for among those of
        // the application, by name and visibility.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmKeys" && w->isVisible())
                window = w;
        QVERIFY(window);
        auto* table = window->findChild<QTableWidget*>("KeysTable");
        QStringList keys;
        for (int row = 0; row < table->rowCount(); ++row)
            keys << table->item(row, 0)->text();
        // Rows beyond these do not fail the test, but removing or rewording one of them does.
        for (const char* key : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "F5",
                                "Пробел, Pause", "Точка", "S", "Ctrl+X", "Ctrl+C", "Ctrl+V",
                                "Ctrl+D", "Delete", "Ctrl+A", "Esc", "Стрелки"})
            QVERIFY2(keys.contains(QString::fromUtf8(key)), key);
        window->close();
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after the
// class.
FORM1_TEST_MAIN(Form1SelectionTest)
#include "form1_selection.moc"
