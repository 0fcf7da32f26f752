/*
 * Keeps the scene's EditMode and the menu and toolbar marks in step by writing both together
 * whenever the mode changes. Leaving polygon mode and deleting the polygon both go through
 * ChoosePointMode, so point mode is the common fallback. SelectLine stands apart: it derives the
 * links' selection from the points' flags.
 */
#include "EditModes.h"

namespace {

bool IsSelected(const Scene& scene, int point) {
    // The liveness test has to come first, because it guards the indexing after it.
    return IsLivePoint(scene.design, point) && scene.design.Points[point].Selected == kTrue;
}

} // namespace

ModeMarks InitialModeMarks() {
    return ModeMarks{};
}

void SelectLine(Scene& scene) {
    for (SceneLink& link : scene.design.Links) {
        link.Selected = ToBool16(IsSelected(scene, link.P1) && IsSelected(scene, link.P2));
    }
}

void ChoosePointMode(Scene& scene, ModeMarks& marks) {
    marks.pointItemChecked = true;
    marks.polygonItemChecked = false;
    marks.linkItemChecked = false;
    scene.editor.EditMode = kPointMode;
    marks.button5Pressed = true;
    marks.button6Pressed = false;
}

void ChooseLinkMode(Scene& scene, ModeMarks& marks) {
    marks.linkItemChecked = true;
    marks.polygonItemChecked = false;
    marks.pointItemChecked = false;
    scene.editor.EditMode = kLinkMode;
    marks.button6Pressed = true;
    marks.button5Pressed = false;
}

void TogglePolygonMode(Scene& scene, ModeMarks& marks) {
    if (marks.polygonItemChecked) {
        marks.polygonItemChecked = false;
        ChoosePointMode(scene, marks);
        return;
    }
    marks.polygonItemChecked = true;
    marks.pointItemChecked = false;
    marks.linkItemChecked = false;
    scene.editor.EditMode = kPolygonMode;
    marks.button5Pressed = false;
    marks.button6Pressed = false;
}

void DeletePolygon(Scene& scene, ModeMarks& marks) {
    ChoosePointMode(scene, marks);
    // One zero element each, which is not a corner: the state the arrays have after deletion.
    scene.design.PolygonVertices.assign(1, 0);
    scene.design.PolygonShown = kFalse;
    // PolygonCount, not the array's size, says how many corners there are, so the next corner
    // appended overwrites the zero element.
    scene.design.PolygonCount = 0;
    marks.polygonItemChecked = false;
}

void ChooseSelection(ModeMarks& marks) {
    marks.selectionItemChecked = true;
}

bool EditMenuItemsEnabled(const Scene& scene) {
    return scene.Editing == kTrue;
}
