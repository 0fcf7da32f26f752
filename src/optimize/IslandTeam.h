#pragma once

// The islands of a search evolving on threads of their own, each going on to its next generation
// as soon as its own runs are played, up to the generation the caller permits: between two
// migrations no island waits for another, and the runs of one island's next generation fill the
// threads while another's longest runs still play. After every generation an island leaves a
// copy of its population and the runs it has taken, from which the caller reports the
// generations in their order, as if the islands had kept in step.
//
// An island's generation depends only on its own population and algorithm, so how far the
// islands are apart changes nothing they find. The caller changes the populations (a migration)
// only at a generation it permitted last and has had returned by Next: then every island waits.

#include <pagmo/population.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class IslandTeam {
  public:
    // step(i) evolves islands[i] by one generation on island i's thread and returns the runs
    // island i has taken in all. `islands` outlives the team.
    IslandTeam(std::vector<pagmo::population>& islands, std::function<std::int64_t(int)> step);
    // Stops the islands after the generations they are playing.
    ~IslandTeam();
    IslandTeam(const IslandTeam&) = delete;
    IslandTeam& operator=(const IslandTeam&) = delete;

    // Lets every island evolve up to and including `generation` (counted from 1).
    void Permit(int generation);

    struct After {
        std::vector<pagmo::population> islands; // island by island
        std::int64_t taken = 0;                 // the runs all islands have taken
    };
    // Waits until every island has finished the generation after the last one returned (the
    // first at first) and returns them as they were after it. Rethrows the failure of the
    // lowest island that failed in it.
    After Next();

  private:
    struct Finished {
        pagmo::population population;
        std::int64_t taken = 0;
    };
    struct Lane {
        std::deque<Finished> finished; // generations not awaited yet, oldest first
        std::exception_ptr failure;    // in the generation after the last one finished
    };

    void IslandLoop(int island);

    std::vector<pagmo::population>& islands_;
    std::function<std::int64_t(int)> step_;
    std::mutex lock_;
    std::condition_variable toIslands_;
    std::condition_variable toCaller_;
    std::vector<Lane> lanes_;
    int permitted_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
