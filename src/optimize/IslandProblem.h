#pragma once

// What an island's population and algorithm see of the search: the timing problem's bounds, and
// fitnesses that come from the islands' shared rendezvous (IslandRendezvous.h), one candidate
// at a time (IslandProblem, through the island's forecast when it has one: IslandForecast.h) or
// a batch at a time (IslandBatch).

#include "IslandForecast.h"
#include "IslandRendezvous.h"

#include <pagmo/problem.hpp>
#include <pagmo/threading.hpp>
#include <pagmo/types.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

class IslandProblem {
  public:
    IslandProblem() = default; // pagmo asks for one; it cannot play
    IslandProblem(std::shared_ptr<IslandRendezvous> rendezvous, int island,
                  std::pair<pagmo::vector_double, pagmo::vector_double> bounds,
                  pagmo::vector_double::size_type objectives = 1,
                  std::shared_ptr<IslandForecast> forecast = nullptr)
        : rendezvous_(std::move(rendezvous)), island_(island), bounds_(std::move(bounds)),
          objectives_(objectives), forecast_(std::move(forecast)) {}

    pagmo::vector_double fitness(const pagmo::vector_double& x) const {
        if (!rendezvous_) {
            throw std::logic_error("an island problem without its islands");
        }
        if (forecast_) {
            std::optional<pagmo::vector_double> answer = forecast_->Answer(x);
            if (answer) {
                if (!forecast_->Foreseeing()) {
                    rendezvous_->Count(island_, 1);
                }
                return std::move(*answer);
            }
        }
        return rendezvous_->Evaluate(island_, x);
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return bounds_.first.empty()
                   ? std::pair<pagmo::vector_double, pagmo::vector_double>{{0}, {1}}
                   : bounds_;
    }
    pagmo::vector_double::size_type get_nobj() const { return objectives_; }
    std::string get_name() const { return "muscle timing island"; }
    pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::basic; }

  private:
    std::shared_ptr<IslandRendezvous> rendezvous_;
    int island_ = 0;
    std::pair<pagmo::vector_double, pagmo::vector_double> bounds_;
    pagmo::vector_double::size_type objectives_ = 1;
    std::shared_ptr<IslandForecast> forecast_; // none: every request is played when asked
};

class IslandBatch {
  public:
    IslandBatch() = default;
    IslandBatch(std::shared_ptr<IslandRendezvous> rendezvous, int island)
        : rendezvous_(std::move(rendezvous)), island_(island) {}

    pagmo::vector_double operator()(const pagmo::problem&,
                                    const pagmo::vector_double& batch) const {
        if (!rendezvous_) {
            throw std::logic_error("an island batch without its islands");
        }
        return rendezvous_->Evaluate(island_, batch);
    }
    std::string get_name() const { return "muscle timing island batch"; }
    pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::basic; }

  private:
    std::shared_ptr<IslandRendezvous> rendezvous_;
    int island_ = 0;
};
