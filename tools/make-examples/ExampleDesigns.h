#pragma once

// The example mechanisms that come with the program, built point by point and link by link as
// the editor would make them: points on cell centres, muscles with a phase and a bias the muscle
// panel can set, a muscle rate the rate bar can set. tools/make-examples writes them to
// examples/; the window lists that folder under Файл → Примеры.

#include "scene/Scene.h"

#include <string>
#include <vector>

struct ExampleDesign {
    std::string fileName; // the file in examples/, e.g. "walker.sv2"
    Scene scene;
};

// Every example, in the order the window lists them.
std::vector<ExampleDesign> BuildExampleDesigns();

// A box on four legs that swing together and walks to the right.
Scene WalkerDesign();
// A low ladder whose lower edge contracts in a wave running tail to head: a caterpillar that
// humps its way to the right along the floor.
Scene CrawlerDesign();
// A wheel whose spokes contract one after another around the hub, so that the hub leans ahead
// of the contact point and the wheel rolls to the right.
Scene RollerDesign();
// A ball whose rim and spokes all swell and shrink together: it bounces on the spot.
Scene JumperDesign();
// A truss deck on two braced piers, no muscles: it stands under gravity and keeps its shape.
Scene BridgeDesign();
