// libFuzzer target for the project-file reader. Besides not crashing, an accepted file must
// survive a write and a second read unchanged: the writer reproduces the input with its
// padding zeroed and anything past the last slot dropped. It must also play: Play is pressed as
// the runner presses it, and every simulated position, goal and velocity stays finite.

#include "project/ProjectSlots.h"

#include "project/ProjectFile.h"
#include "scene/PlaySwitch.h"
#include "scene/RandomSequence.h"
#include "scene/Startup.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// 300 ticks of 11 sub-steps, the runner's default speed: about five seconds of the window.
constexpr int kPlayedTicks = 300;
constexpr int kSpeed = 10;

bool AllFinite(const SimulationState& sim) {
    for (const ScenePoint& p : sim.Points) {
        for (const float v : {p.GoalX, p.GoalY, p.PosX, p.PosY, p.VelX, p.VelY}) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

// Start-up with the runner's defaults, the design installed, Play, then the ticks.
void PlayAndCheck(const ProjectDesign& design) {
    Scene scene;
    const StartupParameters parameters;
    RunStartup(scene, parameters);
    InstallDesign(scene, design);
    RandomSequence random;
    if (!StartAnimation(scene, random, parameters.LinkStiffness)) {
        return; // fewer than two points or no link: Play is refused
    }
    TickEngine engine(HardwareThreads());
    for (int tick = 0; tick < kPlayedTicks; ++tick) {
        engine.Run(scene.sim, TickInputOf(scene, kSpeed));
        if (!AllFinite(scene.sim)) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadResult loaded = ParseProject({data, size}, "fuzz.sv2");
    if (!loaded.ok()) {
        if (loaded.failure->reason.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    PlayAndCheck(loaded.design);
    Scene scene;
    InstallDesign(scene, std::move(loaded.design));
    const std::vector<std::uint8_t> written = SerializeProject(scene);
    if (written.size() != ProjectFileBytes(scene.design.LastPoint(), scene.design.LastLink()) ||
        written.size() > size) {
        __builtin_trap();
    }
    // Every slot's value bytes come from the input; single slots hold 4, 16-bit ones 2. The
    // two counts are compared as numbers, since a stored -0 is written back as 0.
    const std::size_t pointSlotsEnd = 3 + 2 * static_cast<std::size_t>(scene.design.Points.count());
    for (std::size_t slot = 2; slot < written.size() / 8; ++slot) {
        const bool int16Slot = slot >= pointSlotsEnd && (slot - pointSlotsEnd) % 6 < 3;
        const std::size_t width = int16Slot ? 2 : 4;
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint8_t expected = i < width ? data[slot * 8 + i] : 0;
            if (written[slot * 8 + i] != expected) {
                __builtin_trap();
            }
        }
    }
    SlotReader input({data, size});
    if (input.single(1) != static_cast<float>(scene.design.LastPoint()) ||
        input.single(2) != static_cast<float>(scene.design.LastLink())) {
        __builtin_trap();
    }
    const LoadResult again = ParseProject(written, "fuzz.sv2");
    if (!again.ok()) {
        __builtin_trap();
    }
    return 0;
}
