#pragma once

// The optimiser's preview: a chosen timing's run played from Play exactly as the search scored
// it (CandidateRun), on a copy with surfaces of its own, in a picture at half the scene view's
// size with one line below it that says how far the run has gone. It ends by itself where the
// scorer ended the run, and the picture then holds its last frame. On the long track the
// picture follows the centre of mass from the arena's view, as the window's view does during play.
// Hidden until the first Start.

#include "optimize/TimingOptimizer.h"

#include <QWidget>

#include <memory>
#include <span>
#include <vector>

class AnimationClock;
class QLabel;

class OptimizePreview : public QWidget {
    Q_OBJECT

  public:
    explicit OptimizePreview(QWidget* parent = nullptr);
    ~OptimizePreview() override;

    // Shows the panel and plays `x` afresh from Play; false, and the line says why, when the
    // design has nothing to move.
    bool Start(const Scene& base, const TimingRunSettings& settings,
               const std::vector<int>& muscles, std::span<const double> x);
    // Stops the run where it is; the picture keeps its frame.
    void Stop();
    // Stops, and the line says so with how far the run went.
    void StopAndSay();
    bool Replaying() const;
    // The score of the run shown last, as the scorer has it so far; not a number before the
    // first Start.
    double Score() const;

  signals:
    // The run came to the end the scorer gave it.
    void ended();

  private:
    struct Replay;
    void Tick();
    void ShowFrame();

    std::unique_ptr<Replay> replay_;
    AnimationClock* clock_ = nullptr;
    QLabel* view_ = nullptr;
    QLabel* info_ = nullptr;
};
