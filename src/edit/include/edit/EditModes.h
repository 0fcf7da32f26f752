#pragma once

#include "scene/Scene.h"

// The check marks and pressed states that show the edit mode in the menus and on the toolbar.
// The window mirrors them onto its widgets after each call below.
struct ModeMarks {
    bool pointItemChecked = true;      // РежимРедактТочек
    bool linkItemChecked = false;      // РежимРедактСоединений
    bool polygonItemChecked = false;   // СозданиеПолигона
    bool button5Pressed = true;        // NowVidelenie0
    bool button6Pressed = false;       // NowVidelenie1
    bool selectionItemChecked = false; // Выделение
};

// The marks after start-up: point mode ticked and its toolbar button pressed.
ModeMarks InitialModeMarks();

// Recomputes every link's Selected: true exactly when both endpoints are selected (-1).
// A link naming an index outside the points is not selected.
void SelectLine(Scene& scene);

// Point mode and link mode. Either leaves polygon mode, so the polygon item's mark goes too; the
// corners, the chain, the hover state and the choice stay, and they do not redraw.
void ChoosePointMode(Scene& scene, ModeMarks& marks);
void ChooseLinkMode(Scene& scene, ModeMarks& marks);

// СозданиеПолигона: while unticked, ticks it and enters polygon mode with both mode items and
// both buttons off; while ticked, unticks it and chooses point mode. The corners are kept.
void TogglePolygonMode(Scene& scene, ModeMarks& marks);

// УдалениеПолигона (also run by New, Load and Save): point mode, the polygon item unticked,
// both polygon arrays recreated with one zero element, no corners, not shown. No redraw.
void DeletePolygon(Scene& scene, ModeMarks& marks);

// Выделение: sets its mark; nothing clears or reads it.
void ChooseSelection(ModeMarks& marks);

// Whether the two mode items are enabled when the Правка menu opens: only in the editor.
bool EditMenuItemsEnabled(const Scene& scene);
