#include "MusclePanelInput.h"

bool MusclePanelPressed(Scene& scene, float x, float y) {
    if (scene.Editing != kTrue) {
        return false;
    }
    if (scene.EditMode == kLinkMode && IsLiveLink(scene, scene.SelectedLink)) {
        SceneLink& link = scene.Links[scene.SelectedLink];
        link.MusclePhase = y;
        link.MuscleBias = x;
        link.IsMuscle = kTrue;
    }
    return true;
}

bool MusclePanelMoved(const Scene& scene) {
    return scene.Editing == kTrue;
}
