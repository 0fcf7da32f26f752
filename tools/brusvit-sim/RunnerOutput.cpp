/*
 * Turns a scene's design, a simulation state and a run's metrics into text on a stream the caller
 * owns. The design and the state go out as CSV, one record per line, by plain loops over their
 * arrays. The metrics go through a small JSON writer that holds no text of its own: each call
 * writes its member at once, so the order of calls is the order of keys. No write result is looked
 * at here; a failed write shows only in the stream's error indicator, which the caller has to
 * check afterwards.
 */
#include "RunnerOutput.h"

#include "sim/StateHash.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

// Writes the members of one object, separated by commas.
class JsonObject {
  public:
    // The braces follow the object's lifetime, so whatever else is written to the stream before
    // the destructor runs lands inside the JSON object.
    explicit JsonObject(std::FILE* out) : out_(out) { std::fputc('{', out_); }
    ~JsonObject() { std::fputs("}\n", out_); }
    // A copy would write a second closing brace when destroyed.
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    void Number(const char* key, std::optional<double> value) {
        Key(key);
        // printf would write "nan" or "inf" here, which JSON has no number for.
        if (value && std::isfinite(*value)) {
            std::fprintf(out_, "%.9g", *value);
        } else {
            std::fputs("null", out_);
        }
    }
    void Whole(const char* key, std::optional<int> value) {
        Key(key);
        if (value) {
            std::fprintf(out_, "%d", *value);
        } else {
            std::fputs("null", out_);
        }
    }
    void Boolean(const char* key, bool value) {
        Key(key);
        std::fputs(value ? "true" : "false", out_);
    }
    // A text of letters and digits only, which needs no escaping.
    void Text(const char* key, const std::string& value) {
        Key(key);
        std::fprintf(out_, "\"%s\"", value.c_str());
    }
    // A record's value, index and tick under three keys, all null when it is absent.
    void Record(const char* valueKey, const char* indexKey, const char* tickKey,
                const std::optional<TickRecord>& record) {
        // The test comes before the read because an empty record has no value to take.
        Number(valueKey, record ? std::optional<double>(record->value) : std::nullopt);
        Whole(indexKey, record ? std::optional<int>(record->index) : std::nullopt);
        Whole(tickKey, record ? std::optional<int>(record->tick) : std::nullopt);
    }

  private:
    void Key(const char* key) {
        // The comma goes before every key but the first, so none trails: ticks 5 and points 4 give
        // {"ticks":5,"points":4. Keys are not escaped.
        std::fprintf(out_, "%s\"%s\":", first_ ? "" : ",", key);
        first_ = false;
    }

    std::FILE* out_;
    bool first_ = true;
};

} // namespace

void PrintDesign(std::FILE* out, const Scene& scene) {
    std::fprintf(out, "rate,%.9g\n", scene.design.MuscleRate);
    // This is the last index, not a count, hence the <= below; a negative one prints no point
    // lines.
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
    // Taken from the state's own array, since a run may have been handed the design's records.
    const int lastPoint = sim.Points.upper();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = sim.Points[i];
        std::fprintf(out, "state,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", tick, i, p.GoalX, p.GoalY,
                     p.PosX, p.PosY, p.VelX, p.VelY);
    }
}

void PrintMetrics(std::FILE* out, const LocomotionReport& report, std::uint64_t stateHash) {
    JsonObject json(out);
    json.Whole("ticks", report.ticks);
    json.Whole("points", report.points);
    json.Number("start_centre_x", report.startCentreX);
    json.Number("start_centre_y", report.startCentreY);
    json.Number("end_centre_x", report.endCentreX);
    json.Number("end_centre_y", report.endCentreY);
    json.Number("travel_x", report.travelX);
    json.Number("travel_y", report.travelY);
    json.Number("mean_speed_x", report.meanSpeedX);
    json.Number("muscle_cycles", report.muscleCycles);
    json.Number("travel_per_cycle", report.travelPerCycle);
    json.Record("peak_strain", "peak_strain_link", "peak_strain_tick", report.peakStrain);
    json.Record("highest_y", "highest_point", "highest_tick", report.highest);
    json.Record("lowest_y", "lowest_point", "lowest_tick", report.lowest);
    // Tests whether a tick is present, not its value: a first tick of 0 still gives false.
    json.Boolean("finite", !report.firstNonFiniteTick);
    json.Whole("first_non_finite_tick", report.firstNonFiniteTick);
    json.Record("wall_touch_x", "wall_touch_point", "wall_touch_tick", report.firstWallTouch);
    // Written as a string because many JSON readers hold numbers as doubles, exact only to 53
    // bits.
    json.Text("state_hash", StateHashText(stateHash));
}
