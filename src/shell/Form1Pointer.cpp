#include "Form1.h"
#include "app/Document.h"
#include "widgets/Icons.h"
#include "widgets/SurfaceWidget.h"

#include "edit/MusclePanelInput.h"
#include "edit/Pointer.h"

void Form1::SetPicPointer(PointerShape shape) {
    // A shape that is neither of these leaves the current cursor in place.
    if (shape == PointerShape::Crosshair)
        picWidget_->setCursor(Qt::CrossCursor);
    else if (shape == PointerShape::Custom)
        picWidget_->setCursor(customPointer_);
}

void Form1::PicMoved(float x, float y) {
    const PointerMoveResult result = PointerMoved(scene(), x, y);
    SetPicPointer(result.shape);
    if (result.redraw)
        Draw();
    if (result.band.visible)
        DrawRubberBand(result.band.fromX, result.band.fromY, result.band.toX, result.band.toY);
    // A press of the selection tool held down follows the pointer.
    SelectMoved(x, y);
}

void Form1::DrawRubberBand(float fromX, float fromY, float toX, float toY) {
    // On the screen only: the next Refresh, by the next move or redraw, erases it.
    pic_.Refresh();
    pic_.SetPersistentDrawing(false);
    pic_.Circle(toX, toY, kRubberBandRadius, kRubberBandColor);
    pic_.Line(fromX, fromY, toX, toY, kRubberBandColor);
    pic_.SetPersistentDrawing(true);
}

void Form1::PicPressed(int button, int modifiers) {
    PressResult result;
    document_->Edit([&] { result = PointerPressed(scene(), button, modifiers); });
    if (result.beep)
        beeper_.Beep();
    if (result.redraw)
        Draw();
    else if (AnimationPaused())
        Redraw(); // a grab while paused: the pull applies on the next tick
}

void Form1::GrafikPressed(float x, float y) {
    bool redraw = false;
    document_->Edit([&] { redraw = MusclePanelPressed(scene(), x, y); });
    if (redraw)
        Draw();
}

void Form1::GrafikMoved() {
    if (MusclePanelMoved(scene()))
        Draw();
}
