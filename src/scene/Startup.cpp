/*
 * Puts a scene into its opening state: panel parameters, cleared editor selection and the default
 * block, ready for editing. RunStartup stores the link stiffness first and passes the stored value
 * to BuildDefaultBlock. There the points are placed before the links are measured, since rest
 * lengths come from design positions.
 */
#include "Startup.h"

#include "PlaySwitch.h"

float GravityFromBar(int value, int maximum) {
    // Dividing by 2.0 keeps the half of an odd maximum: 101 centres at 50.5.
    return static_cast<float>((value - maximum / 2.0) / 25000.0);
}

void BuildDefaultBlock(Design& design, float linkStiffness) {
    // Points run down each column first: n = 6 (i - 1) + (j - 1).
    design.Points.rebuild(17);
    int n = 0;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 6; ++j) {
            ScenePoint& p = design.Points[n++];
            p.X = static_cast<float>(5 * i + 0.5);
            p.Y = static_cast<float>(5 * j + 0.5);
        }
    }
    for (ScenePoint& p : design.Points) {
        p.PosX = p.GoalX = p.X;
        p.PosY = p.GoalY = p.Y;
        p.Alive = kTrue;
    }

    // Every unordered pair once, in the order (1,0), (2,0), (2,1), (3,0), ...
    const int lastPoint = design.LastPoint();
    // The argument is the highest index: for lastPoint 17 it is 17 * 18 / 2 - 1 = 152, which makes
    // 153 links.
    design.Links.rebuild(lastPoint * (lastPoint + 1) / 2 - 1);
    n = 0;
    for (int i = 0; i <= lastPoint; ++i) {
        for (int j = 0; j < i; ++j) {
            SceneLink& link = design.Links[n++];
            // i is always above j, so the pair (i, j) lands at index i * (i - 1) / 2 + j; (3, 1)
            // is link 4.
            link.P1 = static_cast<std::int16_t>(i);
            link.P2 = static_cast<std::int16_t>(j);
        }
    }
    for (SceneLink& link : design.Links) {
        link.RestLength = DesignLength(design, link);
        link.Stiffness = linkStiffness;
        link.Alive = kTrue;
    }
}

void RunStartup(Scene& scene, const StartupParameters& parameters) {
    scene.settings.Friction = parameters.Friction;
    scene.settings.Gravity = parameters.Gravity;
    scene.design.LinkStiffness = parameters.LinkStiffness;
    scene.editor.EditMode = kPointMode;
    scene.editor.SelectedLink = -1;
    scene.editor.HotPoint = -1;
    scene.editor.HotLink = -1;
    BuildDefaultBlock(scene.design, scene.design.LinkStiffness);
    scene.SceneReady = kTrue;
    scene.sim.SimTime = 0;
    scene.Editing = kTrue;
    scene.editor.Holding = kFalse;
    scene.sim.Holding = kFalse;
}
