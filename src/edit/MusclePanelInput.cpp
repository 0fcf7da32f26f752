/*
 * Turns a press on the muscle panel into the chosen link's bias and phase, and tells the caller
 * whether the editor has to redraw.
 */
#include "MusclePanelInput.h"

bool MusclePanelPressed(Scene& scene, float x, float y) {
    if (scene.Editing != kTrue) {
        return false;
    }
    if (scene.editor.EditMode == kLinkMode && IsLiveLink(scene.design, scene.editor.SelectedLink)) {
        SceneLink& link = scene.design.Links[scene.editor.SelectedLink];
        link.MusclePhase = y;
        link.MuscleBias = x;
        link.IsMuscle = kTrue;
    }
    return true;
}

bool MusclePanelMoved(const Scene& scene) {
    return scene.Editing == kTrue;
}
