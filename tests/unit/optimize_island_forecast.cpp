// An island's forecast of what its algorithm asks for in a generation: for every algorithm that
// asks one fitness at a time, every request is foreseen, and the search it answers goes exactly
// as the one that plays each request when asked.

#include "optimize/IslandForecast.h"
#include "optimize/TimingAlgorithms.h"

#include <gtest/gtest.h>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A bumpy landscape over [0, 1]^5, cheap to evaluate; with a forecast it answers from it where
// it can and counts the requests it had to evaluate itself.
struct ForecastProbe {
    std::shared_ptr<IslandForecast> forecast;
    std::shared_ptr<int> evaluated = std::make_shared<int>(0);

    static pagmo::vector_double Bumps(const pagmo::vector_double& x) {
        double f = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            f += std::sin(7.0 * x[i] + static_cast<double>(i)) + (x[i] - 0.3) * (x[i] - 0.3);
        }
        return {f};
    }
    pagmo::vector_double fitness(const pagmo::vector_double& x) const {
        if (forecast) {
            if (auto answer = forecast->Answer(x)) {
                return *answer;
            }
        }
        ++*evaluated;
        return Bumps(x);
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return {pagmo::vector_double(5, 0.0), pagmo::vector_double(5, 1.0)};
    }
};

std::vector<std::uint64_t> Bits(const pagmo::population& population) {
    std::vector<std::uint64_t> bits;
    for (std::size_t k = 0; k < population.size(); ++k) {
        for (const double v : population.get_x()[k]) {
            bits.push_back(std::bit_cast<std::uint64_t>(v));
        }
        bits.push_back(std::bit_cast<std::uint64_t>(population.get_f()[k][0]));
    }
    return bits;
}

TEST(IslandForecast, ForeseesEveryRequestAndChangesNothingFound) {
    constexpr int kPopulation = 12;
    constexpr int kGenerations = 6;
    for (const TimingAlgorithm algorithm : TimingAlgorithms()) {
        if (!AsksOneAtATime(algorithm)) {
            continue;
        }
        const std::string label = TimingAlgorithmName(algorithm);
        const pagmo::bfe unused;
        ForecastProbe asked;
        pagmo::population played(pagmo::problem(asked), kPopulation, 5u);
        pagmo::algorithm playing = MakeTimingAlgorithm(algorithm, kPopulation, 9u, unused);

        ForecastProbe answered;
        answered.forecast = std::make_shared<IslandForecast>(5, 1);
        pagmo::population foreseen(pagmo::problem(answered), 0u, 5u);
        for (std::size_t k = 0; k < played.size(); ++k) {
            foreseen.push_back(played.get_x()[k], played.get_f()[k]);
        }
        pagmo::algorithm foreseeing = playing;

        for (int generation = 0; generation < kGenerations; ++generation) {
            played = playing.evolve(played);

            const pagmo::vector_double batch = answered.forecast->Foresee(foreseeing, foreseen);
            ASSERT_EQ(batch.size() % 5, 0u) << label;
            pagmo::vector_double fitness;
            for (std::size_t at = 0; at < batch.size(); at += 5) {
                fitness.push_back(ForecastProbe::Bumps(
                    pagmo::vector_double(batch.begin() + at, batch.begin() + at + 5))[0]);
            }
            answered.forecast->Know(fitness);
            foreseen = foreseeing.evolve(foreseen);
            EXPECT_EQ(Bits(foreseen), Bits(played)) << label << ", generation " << generation;
        }
        // Only the first population was evaluated by the problem itself: every later request
        // had its answer waiting.
        EXPECT_EQ(*answered.evaluated, 0) << label;
        EXPECT_EQ(answered.forecast->Answered(), *asked.evaluated - kPopulation) << label;
    }
}

// A request that was not foreseen, or not bit for bit, is left to be played.
TEST(IslandForecast, AnswersOnlyTheNextVectorForeseen) {
    IslandForecast forecast(2, 1);
    struct Asker {
        IslandForecast* forecast;
        std::vector<pagmo::vector_double> requests;
        pagmo::population evolve(pagmo::population population) const {
            for (const auto& x : requests) {
                EXPECT_TRUE(std::isinf(forecast->Answer(x).value().at(0)));
            }
            return population;
        }
    };
    pagmo::algorithm asker(Asker{&forecast, {{0.25, 0.5}, {0.75, 1.0}}});
    pagmo::population none;
    EXPECT_EQ(forecast.Foresee(asker, none), (pagmo::vector_double{0.25, 0.5, 0.75, 1.0}));
    forecast.Know({10.0, 20.0});
    EXPECT_FALSE(forecast.Answer({0.75, 1.0})); // not the next one
    EXPECT_FALSE(forecast.Answer({0.25, std::nextafter(0.5, 1.0)}));
    EXPECT_EQ(forecast.Answer({0.25, 0.5}), (pagmo::vector_double{10.0}));
    EXPECT_EQ(forecast.Answer({0.75, 1.0}), (pagmo::vector_double{20.0}));
    EXPECT_FALSE(forecast.Answer({0.75, 1.0})); // each is answered once
    EXPECT_EQ(forecast.Answered(), 2);
}

} // namespace
