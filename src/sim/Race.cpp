/*
 * Plays several scenes side by side and ranks them by how far they travelled. The constructor
 * gives each scene a lane holding its own random sequence, metrics and run, PlayTo advances the
 * lanes on a worker pool, and Standings turns their metrics into an ordered list with state
 * hashes. Lanes share no mutable state here, so a lane's piece needs no lock.
 */
#include "Race.h"

#include "StateHash.h"
#include "base/WorkerPool.h"
#include "scene/RandomSequence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

// The run keeps a pointer to metrics, so a lane must stay at one address; holding lanes by
// unique_ptr ensures that.
struct Race::Lane {
    Lane(Scene scene, const RunSettings& settings)
        : metrics(settings.Track), run(std::move(scene), random, settings) {
        run.Observe(metrics);
    }

    RandomSequence random; // before the run, which draws from it at Play
    MetricsObserver metrics;
    SimulationRun run;
};

Race::Race(std::vector<Scene> scenes, const RunSettings& settings) {
    const int threads = std::max(settings.Threads, 1);
    const int count = std::max(static_cast<int>(scenes.size()), 1);
    // Whole runs side by side keep every thread busy with no hand-over inside a tick; the
    // threads left over go to the runs' own ticks.
    RunSettings each = settings;
    // With 8 threads and 3 scenes, the pool gets 3 threads and each run 2; with 2 threads and 5
    // scenes, the pool gets 2 and each run 1.
    each.Threads = std::max(threads / count, 1);
    lanes_.reserve(scenes.size());
    for (Scene& scene : scenes) {
        lanes_.push_back(std::make_unique<Lane>(std::move(scene), each));
    }
    pool_ = std::make_unique<WorkerPool>(std::min(threads, count));
}

Race::~Race() = default;

int Race::FirstRefused() const {
    for (int i = 0; i < size(); ++i) {
        if (!lanes_[static_cast<std::size_t>(i)]->run.Started()) {
            return i;
        }
    }
    return -1;
}

void Race::PlayTo(int ticks) {
    // Runs only go forward: after PlayTo(100), PlayTo(150) plays 50 more ticks and PlayTo(80) does
    // nothing.
    if (ticks <= ticks_) {
        return;
    }
    auto count = [this](int) { return size(); };
    auto piece = [this, ticks](int, int lane) {
        lanes_[static_cast<std::size_t>(lane)]->run.PlayTo(ticks);
    };
    pool_->Run(pool_->size(), 1, count, piece);
    ticks_ = ticks;
}

const Scene& Race::scene(int entry) const {
    return lanes_[static_cast<std::size_t>(entry)]->run.scene();
}

std::vector<RaceStanding> Race::Standings() const {
    std::vector<LocomotionReport> reports;
    reports.reserve(lanes_.size());
    for (const std::unique_ptr<Lane>& lane : lanes_) {
        reports.push_back(lane->metrics.Report());
    }
    std::vector<RaceStanding> standings;
    for (int entry : RaceOrder(reports)) {
        const std::size_t at = static_cast<std::size_t>(entry);
        standings.push_back({entry, reports[at], StateHash(lanes_[at]->run.scene().sim)});
    }
    return standings;
}

std::vector<int> RaceOrder(const std::vector<LocomotionReport>& reports) {
    std::vector<int> order(reports.size());
    std::iota(order.begin(), order.end(), 0);
    // NaN would break the strict ordering the sort requires, so it counts as minus infinity.
    // Travels {3, NaN, 5, 3} give {2, 0, 3, 1}, ties keeping entry order.
    const auto key = [&](int i) {
        const double travel = reports[static_cast<std::size_t>(i)].travelX;
        return std::isnan(travel) ? -std::numeric_limits<double>::infinity() : travel;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) > key(b); });
    return order;
}
