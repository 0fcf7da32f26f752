#pragma once

// Plays the scene's mechanism: Play and Stop, the animation clock with its pause and single
// tick, the tick engine that runs the simulation, and the motion since Play behind the status
// line. No widgets: the window draws a frame on `ticked` and shows the texts it is given.

#include "scene/RandomSequence.h"
#include "scene/Scene.h"
#include "sim/Arena.h"
#include "sim/LocomotionMetrics.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnimationClock;
class TickEngine;

class Player : public QObject {
    Q_OBJECT

  public:
    // Plays `scene`, which must outlive the player; every tick reads the sub-step setting from
    // `subStepSetting` (the speed box).
    Player(Scene& scene, std::function<int()> subStepSetting, QObject* parent = nullptr);
    ~Player() override;

    // Enters animation from the design with the links' stiffness `stiffnessText` and starts
    // the clock; false, changing nothing, when the design cannot play.
    bool Play(float stiffnessText);
    // Back to the editor: the clock stops and the status line empties.
    void Stop();
    // Stops the clock only, for start-up and exit.
    void StopClock();

    // While playing: pauses or resumes. Nothing in the editor.
    void TogglePause();
    // While paused: exactly one tick at once.
    void Step();
    bool IsRunning() const;
    bool IsPaused() const;

    // One tick: the sub-steps, then the motion. Does nothing in the editor.
    void Tick();

    // The track the next Play plays on; the arena by default. On the long track the status line
    // also tells where the centre of mass is along it, as the floor's marks count.
    void SetTrack(TrackShape track) { track_ = track; }
    TrackShape track() const { return track_; }

    // The decimal separator of the status line's numbers.
    void SetDecimalSeparator(char separator) { separator_ = separator; }

    // The window's random sequence, never reseeded: every Play draws the next numbers.
    const RandomSequence& random() const { return random_; }

  signals:
    // A tick has run: the frame is due.
    void ticked();
    // Play, Stop, pause or resume.
    void stateChanged();
    // The status line's text: how far the mechanism has gone since Play and how fast it goes
    // now; empty in the editor.
    void motionChanged(const QString& text);

  private:
    // The status line now; the speed is taken over the ticks since it was last shown.
    QString MotionText();

    Scene& scene_;
    std::function<int()> subStepSetting_;
    RandomSequence random_;
    AnimationClock* clock_;
    std::unique_ptr<TickEngine> engine_;
    char separator_ = '.';
    TrackShape track_ = TrackShape::Arena;
    TrackShape playedTrack_ = TrackShape::Arena; // the track of the run since Play
    // The run since Play, and the centre and tick the status line last showed.
    std::optional<LocomotionMetrics> motion_;
    double shownCentreX_ = 0;
    int shownTick_ = 0;
};
