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

namespace {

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
    PicMoved(x, y); // the press acts on the point under it, moved to or not
    // The marks show at once; they, and what a drag shows, go into the history at the release.
    if (selectionTool_.Press(scene(), button, modifiers))
        Draw();
    return true;
}

bool Form1::SelectMoved(float, float) {
    if (!selectionTool_.Pressed())
        return false;
    const SelectionDragResult result = selectionTool_.Drag(scene());
    if (result.redraw)
        Draw();
    if (result.band.visible)
        DrawSelectionBox(result.band);
    return true;
}

bool Form1::SelectReleased(float, float) {
    if (!selectionTool_.Pressed())
        return false;
    const SelectionEdit edit = selectionTool_.End(scene());
    document_->Edit([&] { ApplySelectionEdit(scene(), edit); });
    Draw();
    UpdateSelectionItems();
    return true;
}

void Form1::CancelMarkedDrag() {
    if (selectionTool_.Cancel(scene()) && scene().Editing == kTrue)
        Draw();
}

void Form1::DrawSelectionBox(const SelectionBand& band) {
    // On the screen only, as the chain's band: the next Refresh erases it.
    pic_.Refresh();
    pic_.SetPersistentDrawing(false);
    pic_.Line(band.x0, band.y0, band.x1, band.y0, kSelectionBandColor);
    pic_.Line(band.x1, band.y0, band.x1, band.y1, kSelectionBandColor);
    pic_.Line(band.x1, band.y1, band.x0, band.y1, kSelectionBandColor);
    pic_.Line(band.x0, band.y1, band.x0, band.y0, kSelectionBandColor);
    pic_.SetPersistentDrawing(true);
}

bool Form1::SelectionDragKeyPressed(QObject* watched, QEvent* event) {
    if (!selectionTool_.Pressed())
        return false;
    const bool shortcutOverride = event->type() == QEvent::ShortcutOverride;
    if (event->type() != QEvent::KeyPress && !shortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    // What the press shows is in the design outside the history, so no command may act on
    // it, undo included: every key waits for the release but Esc, which takes it back.
    if (shortcutOverride) {
        event->accept(); // delivered as a plain key press, which comes here
        return true;
    }
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        CancelMarkedDrag();
    return true;
}

bool Form1::SelectionKeyPressed(QObject* watched, QEvent* event) {
    const bool shortcutOverride = event->type() == QEvent::ShortcutOverride;
    if (event->type() != QEvent::KeyPress && !shortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || scene().Editing != kTrue)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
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
    if ((forTheFocus && !picWidget_->underMouse()) || !AnyMarked(scene().design))
        return false;
    const int cells = modifiers == Qt::ShiftModifier ? 5 : 1;
    RunOnMarks([&](Scene& s) { MoveMarked(s, {dx * cells, dy * cells}); });
    return true;
}
