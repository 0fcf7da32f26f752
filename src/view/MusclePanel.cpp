/*
 * Draws the muscle panel in passes that read the scene and leave it unchanged. The editor picture
 * calls the first part, then the dots, then in link mode the marks, so that later shapes lie over
 * earlier ones. The pen width is state of the surface shared by the passes: each sets what it
 * needs, except that the selected link's ring takes the width left by the dots.
 */
#include "MusclePanel.h"

#include "EditorColors.h"
#include "sim/Trigonometry.h"

#include <cmath>

namespace {

bool IsLiveMuscle(const Scene& scene, int link) {
    // The index is checked first, since the selected or hovered link may name no live link.
    return IsLiveLink(scene.design, link) && scene.design.Links[link].IsMuscle == kTrue;
}

} // namespace

float MusclePanelWaveX(double y, float simTime, float scaleWidth) {
    return static_cast<float>(0.5 * Sine(y + simTime) + scaleWidth / 2.0);
}

void DrawMusclePanelGuides(Surface& grafik) {
    // An eighth of a cycle apart.
    for (int k = 1; k <= 19; ++k) {
        // The last line, k = 19, is at about 14.9, just above the bottom edge.
        const float y = static_cast<float>(k * 1.57 / 2);
        grafik.Line(0, y, 1, y, kGuideGrey);
    }
}

void DrawMusclePanelMidLine(Surface& grafik) {
    grafik.Line(0.5f, 0, 0.5f, 80, kGuideGrey);
}

void DrawMusclePanelFirstPart(const Scene& scene, Surface& grafik) {
    const float width = grafik.ScaleWidth();

    grafik.SetDrawWidth(2);
    // 61 segments of a quarter radian, down to 15.25, just past the bottom edge.
    for (int i = 0; i <= 60; ++i) {
        // Quarters are exact in binary, so each segment starts at the very height where the one
        // before ended.
        const double y = i / 4.0;
        grafik.Line(MusclePanelWaveX(y, scene.sim.SimTime, width), static_cast<float>(y),
                    MusclePanelWaveX(y + 0.25, scene.sim.SimTime, width),
                    static_cast<float>(y + 0.25), kBlack);
    }

    grafik.SetDrawWidth(1);
    const int lastLink = scene.design.LastLink();
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        // The bar needs only the link's own bias and phase, so its end points aren't checked here.
        if (link.IsMuscle == kTrue) {
            grafik.Line(link.MuscleBias, link.MusclePhase,
                        MusclePanelWaveX(link.MusclePhase, scene.sim.SimTime, width),
                        link.MusclePhase, kBlue);
        }
    }

    grafik.SetDrawWidth(1);
    DrawMusclePanelGuides(grafik);
    DrawMusclePanelMidLine(grafik);
}

void DrawMusclePanelDots(const Scene& scene, Surface& grafik) {
    grafik.SetDrawWidth(1);
    const int lastLink = scene.design.LastLink();
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if (link.IsMuscle == kTrue) {
            grafik.Circle(link.MuscleBias, link.MusclePhase, 0.05f, kBlack);
        }
    }
}

void DrawMusclePanelLinkMarks(const Scene& scene, Surface& grafik) {
    if (scene.editor.EditMode != kLinkMode) {
        return;
    }
    if (IsLiveMuscle(scene, scene.editor.SelectedLink)) {
        const SceneLink& link = scene.design.Links[scene.editor.SelectedLink];
        grafik.Circle(link.MuscleBias, link.MusclePhase, 0.1f, kRed);
    }
    // Set after the ring, which would otherwise be drawn thick. The width stays at 5 on return;
    // the next picture's first part sets its own before drawing.
    grafik.SetDrawWidth(5);
    if (IsLiveMuscle(scene, scene.editor.HotLink)) {
        const SceneLink& link = scene.design.Links[scene.editor.HotLink];
        grafik.Circle(link.MuscleBias, link.MusclePhase, 0.05f, kBlue);
    }
}
