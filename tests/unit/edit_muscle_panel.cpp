/*
 * Checks when a press on the muscle panel turns the chosen link into a muscle, and that it asks
 * for a redraw whenever the editor is active, even if no link changed.
 */
#include "edit/MusclePanelInput.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

namespace {

TEST(MusclePanelPressed, MakesTheChosenLinkAMuscle) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        Bool16 editing;
        int selectedLink;
        bool redraw;
        bool becomesMuscle;
    };
    // Links 0 and 1 exist, so choice 2 is past the end and must count as no choice.
    const Case cases[] = {
        {"link mode with a choice", kLinkMode, kTrue, 1, true, true},
        {"link mode without a choice", kLinkMode, kTrue, -1, true, false},
        {"stale choice", kLinkMode, kTrue, 2, true, false},
        {"point mode", kPointMode, kTrue, 1, true, false},
        {"polygon mode", kPolygonMode, kTrue, 1, true, false},
        {"animation", kLinkMode, kFalse, 1, false, false},
    };
    for (const Case& c : cases) {
        Scene scene = GridScene(3, 1, 2);
        AddLink(scene, 1, 0);
        AddLink(scene, 2, 1);
        scene.editor.EditMode = c.mode;
        scene.Editing = c.editing;
        scene.editor.SelectedLink = c.selectedLink;
        EXPECT_EQ(MusclePanelPressed(scene, 0.5f, 3.25f), c.redraw) << c.name;
        const SceneLink& link = scene.design.Links[1];
        EXPECT_EQ(link.IsMuscle, ToBool16(c.becomesMuscle)) << c.name;
        // Bias and phase are compared only where a muscle was made. Both numbers are exact in
        // binary, so plain equality works.
        if (c.becomesMuscle) {
            EXPECT_EQ(link.MuscleBias, 0.5f);
            EXPECT_EQ(link.MusclePhase, 3.25f);
        }
        // Link 0 is never the chosen one and must stay untouched.
        EXPECT_EQ(scene.design.Links[0].IsMuscle, kFalse) << c.name;
        EXPECT_EQ(MusclePanelMoved(scene), c.editing == kTrue) << c.name;
    }
}

} // namespace
