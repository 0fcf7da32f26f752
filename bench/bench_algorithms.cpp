// The search's algorithms compared: every algorithm on the examples with muscles and on two
// designs made for the comparison, over several seeds and budgets, the median best score and
// its spread (the largest less the smallest) per design, then each algorithm's mean rank of
// its medians over the designs (1 is the best; ties share their ranks).
//
// Not a Google Benchmark: it measures what a search finds, not how fast. Options:
//   --budget N   a budget to compare at; may be given more than once (2000)
//   --seeds N    seeds 0 .. N-1 of each search (10)
//   --threads N  threads of each search; the result does not depend on them (4)
//   --islands K  islands of each search (1)
//   --algorithm A  only this algorithm; may be given more than once (all of them)
//   --design D     only this design; may be given more than once (all of them), so that
//                  single-threaded processes, one per design and algorithm, fill a machine
//                  better than one process whose unbatched algorithms play on one thread

#include "base/WorkerPool.h"
#include "optimize/TimingOptimizer.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NamedDesign {
    std::string name;
    Scene scene;
};

Scene Example(const std::string& file) {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    LoadResult loaded = LoadProjectFile(std::string(BRUSVIT_EXAMPLES_DIR) + "/" + file);
    if (loaded.ok()) {
        InstallDesign(scene, std::move(loaded.design));
    }
    return scene;
}

// A ladder of four rungs lying on the floor, its lower rail and its diagonals muscles: nine
// muscles to time, more than the builders' walker and fewer than the roller, and a gait that
// has to be found rather than tuned.
Scene LadderInchworm() {
    Scene scene = EmptyScene();
    for (int c = 0; c < 4; ++c) {
        AddPoint(scene, 20.5f + 10 * c, 90.5f);
        AddPoint(scene, 20.5f + 10 * c, 97.5f);
    }
    std::vector<int> muscles;
    for (int c = 0; c < 4; ++c) {
        AddLink(scene, 2 * c, 2 * c + 1); // a rung
        if (c == 3) {
            break;
        }
        AddLink(scene, 2 * c, 2 * c + 2);                        // the upper rail
        muscles.push_back(AddLink(scene, 2 * c + 1, 2 * c + 3)); // the lower rail
        muscles.push_back(AddLink(scene, 2 * c, 2 * c + 3));     // a diagonal
        muscles.push_back(AddLink(scene, 2 * c + 1, 2 * c + 2)); // the other
    }
    for (const int m : muscles) {
        SceneLink& link = scene.design.Links[m];
        link.IsMuscle = kTrue;
        link.MuscleBias = 0.5f;
    }
    scene.design.MuscleRate = 0.03f;
    return scene;
}

std::vector<NamedDesign> Designs() {
    std::vector<NamedDesign> designs;
    for (const char* name : {"walker", "crawler", "roller", "jumper"}) { // the bridge has none
        designs.push_back({name, Example(std::string(name) + ".sv2")});
    }
    designs.push_back({"small walker", WalkerScene()});
    designs.push_back({"inchworm", LadderInchworm()});
    return designs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_algorithms [--budget N]... [--seeds N] [--threads N] "
                         "[--islands K] [--algorithm A]... [--design D]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long long> budgets;
    int seeds = 10;
    int threads = std::min(4, HardwareThreads());
    int islands = 1;
    std::vector<TimingAlgorithm> chosen;
    std::vector<std::string> designNames;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (name == "--algorithm") {
            const std::optional<TimingAlgorithm> algorithm = TimingAlgorithmNamed(argv[++i]);
            if (!algorithm) {
                return Usage();
            }
            chosen.push_back(*algorithm);
            continue;
        }
        if (name == "--design") {
            designNames.push_back(argv[++i]);
            continue;
        }
        const long long value = std::atoll(argv[++i]);
        if (value < 1) {
            return Usage();
        }
        if (name == "--budget") {
            budgets.push_back(value);
        } else if (name == "--seeds") {
            seeds = static_cast<int>(value);
        } else if (name == "--threads") {
            threads = static_cast<int>(value);
        } else if (name == "--islands") {
            islands = static_cast<int>(value);
        } else {
            return Usage();
        }
    }
    if (budgets.empty()) {
        budgets.push_back(2000);
    }
    std::vector<NamedDesign> designs = Designs();
    if (!designNames.empty()) {
        std::erase_if(designs, [&](const NamedDesign& design) {
            return std::find(designNames.begin(), designNames.end(), design.name) ==
                   designNames.end();
        });
        if (designs.size() != designNames.size()) {
            return Usage();
        }
    }
    const std::vector<TimingAlgorithm> algorithms = chosen.empty() ? TimingAlgorithms() : chosen;
    std::printf("%d seeds, %d islands, %d threads\n", seeds, islands, threads);
    for (const long long budget : budgets) {
        std::printf("\nbudget %lld\n%-14s", budget, "design");
        for (const TimingAlgorithm algorithm : algorithms) {
            std::printf(" %18s", TimingAlgorithmName(algorithm));
        }
        std::printf("\n");
        std::map<TimingAlgorithm, double> rankSum;
        for (const NamedDesign& design : designs) {
            std::printf("%-14s", design.name.c_str());
            std::vector<std::pair<double, TimingAlgorithm>> medians;
            for (const TimingAlgorithm algorithm : algorithms) {
                std::vector<double> bests;
                for (int seed = 0; seed < seeds; ++seed) {
                    TimingSearchOptions options;
                    options.budget = budget;
                    options.seed = static_cast<std::uint32_t>(seed);
                    options.threads = threads;
                    options.islands = islands;
                    options.algorithm = algorithm;
                    const TimingSearchResult result = OptimizeTiming(design.scene, options);
                    bests.push_back(result.ok() ? result.bestScore : kWorstScore);
                }
                const auto [low, high] = std::minmax_element(bests.begin(), bests.end());
                const double median = Median(bests);
                medians.push_back({median, algorithm});
                std::printf(" %9.2f +- %5.2f", median, (*high - *low) / 2);
                std::fflush(stdout);
            }
            // Ranks by median, larger first; equal medians share the mean of their ranks.
            std::sort(medians.begin(), medians.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            for (std::size_t k = 0; k < medians.size();) {
                std::size_t end = k;
                while (end < medians.size() && medians[end].first == medians[k].first) {
                    ++end;
                }
                const double rank = (static_cast<double>(k + end) + 1) / 2;
                for (std::size_t j = k; j < end; ++j) {
                    rankSum[medians[j].second] += rank;
                }
                k = end;
            }
            std::printf("\n");
        }
        std::printf("%-14s", "mean rank");
        for (const TimingAlgorithm algorithm : algorithms) {
            std::printf(" %18.2f", rankSum[algorithm] / static_cast<double>(designs.size()));
        }
        std::printf("\n");
    }
    return 0;
}
