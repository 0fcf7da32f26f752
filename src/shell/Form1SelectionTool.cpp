#include "Form1.h"
#include "app/Document.h"
#include "widgets/SurfaceWidget.h"

#include "edit/Pointer.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>

#include <cmath>

namespace {

// The selection box is drawn in the chain band's colour, on the screen only.
constexpr Color kSelectionBoxColor = kRubberBandColor;

CellOffset CellsBetween(float fromX, float fromY, float toX, float toY) {
    return {static_cast<int>(std::lround(toX - fromX)), static_cast<int>(std::lround(toY - fromY))};
}

// Whether `widget` keeps keys for itself: typing, a caret or a slider.
bool WidgetTakesArrows(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QComboBox*>(widget);
}

} // namespace

void Form1::SelectionToolChosen() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    // Leaves polygon mode as choosing point mode does, then hands the pointer to the tool; an
    // open chain ends, since the tool adds no links to it.
    ChoosePointMode(scene(), marks_);
    scene().editor.EditMode = kSelectMode;
    scene().editor.Holding = kFalse;
    marks_.pointItemChecked = false;
    marks_.linkItemChecked = false;
    marks_.button5Pressed = false;
    marks_.button6Pressed = false;
    ApplyModeMarks();
    Draw();
}

bool Form1::SelectPressed(int button, int modifiers, float x, float y) {
    if (scene().Editing != kTrue || scene().editor.EditMode != kSelectMode)
        return false;
    if (button != kLeftButton || gesture_.kind != SelectionGesture::Kind::None)
        return true;
    PicMoved(x, y); // the press acts on the point under it, moved to or not
    Scene& s = scene();
    const int hot = s.editor.HotPoint;
    gesture_ = {};
    if (IsLivePoint(s.design, hot)) {
        const bool wasMarked = s.design.Points[hot].Selected == kTrue;
        if (modifiers & kCtrlModifier) {
            document_->Edit([&] { ToggleMark(s, hot); });
        } else {
            if (modifiers & kShiftModifier)
                document_->Edit([&] { AddMark(s, hot); });
            else if (!wasMarked)
                document_->Edit([&] { MarkOnly(s, hot); });
            gesture_.kind = SelectionGesture::Kind::Move;
            gesture_.fromX = s.editor.CursorX;
            gesture_.fromY = s.editor.CursorY;
            // A plain click on a marked point, released in place, marks only it.
            gesture_.pressedPoint = wasMarked && modifiers == 0 ? hot : -1;
            for (int point : MarkedPoints(s.design))
                gesture_.origins.push_back(
                    {point, s.design.Points[point].X, s.design.Points[point].Y});
        }
    } else {
        gesture_.kind = SelectionGesture::Kind::Box;
        gesture_.fromX = x;
        gesture_.fromY = y;
        gesture_.add = (modifiers & (kShiftModifier | kCtrlModifier)) != 0;
        if (!gesture_.add && AnyMarked(s.design))
            document_->Edit([&] { ClearMarks(s); });
    }
    Draw();
    UpdateSelectionItems();
    return true;
}

bool Form1::SelectMoved(float x, float y) {
    if (gesture_.kind == SelectionGesture::Kind::Box) {
        DrawSelectionBox(gesture_.fromX, gesture_.fromY, x, y);
        return true;
    }
    if (gesture_.kind != SelectionGesture::Kind::Move)
        return false;
    Scene& s = scene();
    const CellOffset wanted =
        CellsBetween(gesture_.fromX, gesture_.fromY, s.editor.CursorX, s.editor.CursorY);
    if (wanted != CellOffset{})
        gesture_.dragged = true;
    // Shown as it goes, outside the history, always moved from where the press found them: the
    // release records the whole drag as one step.
    RestoreDraggedPoints();
    const CellOffset limited = LimitMarkedMove(s.design, wanted);
    MoveMarked(s, limited);
    if (limited != gesture_.moved) {
        gesture_.moved = limited;
        Draw();
    }
    return true;
}

void Form1::RestoreDraggedPoints() {
    Design& design = scene().design;
    for (const SelectionGesture::Origin& origin : gesture_.origins) {
        design.Points[origin.point].X = origin.x;
        design.Points[origin.point].Y = origin.y;
    }
}

bool Form1::SelectReleased(float x, float y) {
    const SelectionGesture gesture = gesture_;
    RestoreDraggedPoints();
    gesture_ = {};
    Scene& s = scene();
    if (gesture.kind == SelectionGesture::Kind::Box) {
        document_->Edit([&] { MarkInBox(s, gesture.fromX, gesture.fromY, x, y, gesture.add); });
    } else if (gesture.kind == SelectionGesture::Kind::Move) {
        if (gesture.moved != CellOffset{}) {
            document_->Edit([&] { MoveMarked(s, gesture.moved); });
        } else if (!gesture.dragged && gesture.pressedPoint != -1) {
            document_->Edit([&] { MarkOnly(s, gesture.pressedPoint); });
        }
    } else {
        return false;
    }
    Draw();
    UpdateSelectionItems();
    return true;
}

void Form1::CancelMarkedDrag() {
    RestoreDraggedPoints();
    const bool active = gesture_.kind != SelectionGesture::Kind::None;
    gesture_ = {};
    if (active && scene().Editing == kTrue)
        Draw();
}

void Form1::DrawSelectionBox(float x0, float y0, float x1, float y1) {
    // On the screen only, as the chain's band: the next Refresh erases it.
    pic_.Refresh();
    pic_.SetPersistentDrawing(false);
    pic_.Line(x0, y0, x1, y0, kSelectionBoxColor);
    pic_.Line(x1, y0, x1, y1, kSelectionBoxColor);
    pic_.Line(x1, y1, x0, y1, kSelectionBoxColor);
    pic_.Line(x0, y1, x0, y0, kSelectionBoxColor);
    pic_.SetPersistentDrawing(true);
}

bool Form1::SelectionKeyPressed(QObject* watched, QEvent* event) {
    const bool shortcutOverride = event->type() == QEvent::ShortcutOverride;
    if (event->type() != QEvent::KeyPress && !shortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || scene().Editing != kTrue)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // While marks are dragged the design shows them moved outside the history, so no command
    // may act on it: every key waits for the release but Esc, which puts them back.
    if (gesture_.kind == SelectionGesture::Kind::Move) {
        if (shortcutOverride) {
            event->accept(); // delivered as a plain key press, which comes here
            return true;
        }
        if (key->key() == Qt::Key_Escape)
            CancelMarkedDrag();
        return true;
    }
    if (shortcutOverride) {
        // A text box has the focus from the start; with the pointer over the scene view the
        // keys of the tool and of the commands on the marks pass it by and reach the commands.
        if (!picWidget_->underMouse() || !WidgetTakesArrows(widget))
            return false;
        const QKeySequence pressed(key->keyCombination());
        for (QAction* command : {actSelectTool_, actCut_, actCopy_, actPaste_, actDuplicate_,
                                 actDelete_, actSelectAll_, actSelectNone_}) {
            if (command->isEnabled() && command->shortcut() == pressed)
                return true; // not accepted, so the shortcut runs
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape && gesture_.kind != SelectionGesture::Kind::None) {
        CancelMarkedDrag();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    int dx = 0;
    int dy = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return false;
    }
    // Over the scene view they move the marks; elsewhere a text box or a bar keeps them.
    // The menu bar's keyboard navigation keeps them always.
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenuBar*>(QApplication::focusWidget()))
        return false;
    const bool forTheFocus =
        WidgetTakesArrows(widget) || WidgetTakesArrows(QApplication::focusWidget());
    if ((forTheFocus && !picWidget_->underMouse()) ||
        gesture_.kind != SelectionGesture::Kind::None || !AnyMarked(scene().design))
        return false;
    const int cells = modifiers == Qt::ShiftModifier ? 5 : 1;
    RunOnMarks([&](Scene& s) { MoveMarked(s, {dx * cells, dy * cells}); });
    return true;
}
