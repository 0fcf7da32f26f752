#include "RunnerOutput.h"

void PrintDesign(std::FILE* out, const Scene& scene) {
    std::fprintf(out, "rate,%.9g\n", scene.design.MuscleRate);
    const int lastPoint = scene.design.LastPoint();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = scene.design.Points[i];
        std::fprintf(out, "point,%d,%.9g,%.9g\n", i, p.X, p.Y);
    }
    const int lastLink = scene.design.LastLink();
    for (int j = 0; j <= lastLink; ++j) {
        const SceneLink& link = scene.design.Links[j];
        std::fprintf(out, "link,%d,%d,%d,%d,%.9g,%.9g,%.9g\n", j, link.P1, link.P2, link.IsMuscle,
                     link.MusclePhase, link.MuscleBias, link.Stiffness);
    }
}

void PrintState(std::FILE* out, const SimulationState& sim, int tick) {
    std::fprintf(out, "time,%d,%.9g\n", tick, sim.SimTime);
    const int lastPoint = sim.Points.upper();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = sim.Points[i];
        std::fprintf(out, "state,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", tick, i, p.GoalX, p.GoalY,
                     p.PosX, p.PosY, p.VelX, p.VelY);
    }
}
