// The player without a window: Play and Stop, ticks that are the reference tick bit for bit,
// pause and the single tick, and the status line's cadence and text.

#include "app/Player.h"

#include "edit/DesignHistory.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/StateHash.h"
#include "sim/Tick.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Compares runs by the bits of points, links, time and sub-step, with no tolerance. A field of the
// state outside these four goes unnoticed.
std::uint64_t HashOf(const SimulationState& sim) {
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

// What Play reports before the first tick, with the point as decimal separator. The status line
// test sets a comma and so expects its own text.
const QString kStartText = QStringLiteral("Пройдено: 0.0 ед.    Скорость: 0.0 ед./с");

} // namespace

// Each test drives a Player over its own scene. The player changes that scene in place, so the
// tests read the results from `scene`, and the callback they pass supplies the speed setting.
class PlayerTest : public QObject {
    Q_OBJECT

  private slots:
    void aDesignWithoutLinksDoesNotPlay() {
        Scene scene = EmptyScene();
        // Two points are enough to play, so it is the missing link alone that makes Play refuse.
        AddPoint(scene, 10.5f, 10.5f);
        AddPoint(scene, 20.5f, 10.5f);
        Player player(scene, [] { return 0; });
        QSignalSpy state(&player, &Player::stateChanged);
        QSignalSpy motion(&player, &Player::motionChanged);
        QVERIFY(!player.Play(1));
        QVERIFY(!player.IsRunning());
        QCOMPARE(scene.Editing, kTrue);
        // Neither count can be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(state.count() + motion.count(), 0);
        player.TogglePause(); // nothing to pause in the editor
        QVERIFY(!player.IsPaused());
        QCOMPARE(state.count(), 0);
    }

    void playAndStopLeaveTheDesignAsItWas() {
        Scene scene = DefaultScene();
        // Copied before Play, because the player works on this very scene and the original would
        // be gone by the time of the comparison.
        const Design before = scene.design;
        Player player(scene, [] { return 0; });
        QSignalSpy state(&player, &Player::stateChanged);
        QSignalSpy motion(&player, &Player::motionChanged);
        QVERIFY(player.Play(1));
        QVERIFY(player.IsRunning());
        QVERIFY(!player.IsPaused());
        QCOMPARE(scene.Editing, kFalse);
        QCOMPARE(motion.last().at(0).toString(), kStartText);
        player.Tick();
        player.Stop();
        QVERIFY(!player.IsRunning());
        QCOMPARE(scene.Editing, kTrue);
        // Stop sends an empty text, which clears the status line.
        QCOMPARE(motion.last().at(0).toString(), QString());
        // One change for Play and one for Stop; the tick between them adds none.
        QCOMPARE(state.count(), 2);
        QVERIFY(SameDesign(scene.design, before));
    }

    // The window's ticks run on the player's engine; they must be the plain tick's bits.
    void ticksAreTheReferenceTick_data() {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("walker");
        QTest::addColumn<bool>("longTrack");
        // A setting of n runs n + 1 sub-steps, so 3 gives the four named here.
        QTest::newRow("block, one sub-step") << 0 << false << false;
        QTest::newRow("block, four sub-steps") << 3 << false << false;
        QTest::newRow("walker with muscles") << 2 << true << false;
        QTest::newRow("walker beyond the arena, long track") << 2 << true << true;
    }
    void ticksAreTheReferenceTick() {
        QFETCH(int, setting);
        QFETCH(bool, walker);
        QFETCH(bool, longTrack);
        Scene scene = walker ? WalkerScene() : DefaultScene();
        const TrackShape track = longTrack ? TrackShape::Long : TrackShape::Arena;
        if (longTrack) {
            // Where the arena's rounded end would throw it back.
            for (ScenePoint& p : scene.design.Points)
                p.X += 150;
        }
        Player player(scene, [&] { return setting; });
        // Set before Play, so the first tick already runs on the chosen track.
        player.SetTrack(track);
        QSignalSpy ticked(&player, &Player::ticked);
        QVERIFY(player.Play(1));
        // Both copies are taken after Play, because Play draws random numbers into the state.
        // Copies made earlier would start from other values and never match.
        SimulationState reference = scene.sim;
        SimulationState inTheArena = scene.sim;
        for (int tick = 0; tick < 40; ++tick) {
            player.Tick();
            // The input comes with the arena as its track, so the arena copy is ticked before
            // Track is overwritten for the other one. In the rows without the long track both
            // copies run alike.
            TickInput input = TickInputOf(scene, setting);
            RunTickReference(inTheArena, input);
            input.Track = track;
            RunTickReference(reference, input);
        }
        QCOMPARE(ticked.count(), 40);
        QCOMPARE(HashOf(scene.sim), HashOf(reference));
        // The arena result must match in the arena rows and differ in the long one. Without the
        // second half, the long row would pass even if the track had no effect on the shifted
        // walker.
        QCOMPARE(HashOf(scene.sim) == HashOf(inTheArena), !longTrack);
    }

    void everyPlayDrawsTheNextRandomNumbers() {
        Scene scene = DefaultScene();
        Player player(scene, [] { return 0; });
        // A copy of the sequence, as the animation export takes, foresees the next Play.
        Scene foreseen = scene;
        // Taken by value, so drawing from it leaves the player's own sequence where it was and
        // Play still gets the same numbers.
        RandomSequence random = player.random();
        QVERIFY(StartAnimation(foreseen, random, 1));
        QVERIFY(player.Play(1));
        QCOMPARE(HashOf(scene.sim), HashOf(foreseen.sim));
        player.Stop();
        QVERIFY(player.Play(1));
        // `foreseen` still holds the state of the first Play. The second one continues the
        // sequence instead of starting it again, so the states differ.
        QVERIFY(HashOf(scene.sim) != HashOf(foreseen.sim));
    }

    void theStatusLineShowsEverySixteenTicksAndEveryTickWhilePaused() {
        Scene scene = WalkerScene();
        Player player(scene, [] { return 0; });
        // Set before Play, since Play itself sends the first text.
        player.SetDecimalSeparator(',');
        QSignalSpy motion(&player, &Player::motionChanged);
        QVERIFY(player.Play(1));
        QCOMPARE(motion.count(), 1);
        QCOMPARE(motion.last().at(0).toString(),
                 QStringLiteral("Пройдено: 0,0 ед.    Скорость: 0,0 ед./с"));
        // Fifteen ticks stay silent and the sixteenth, below, sends the second text.
        for (int tick = 1; tick < 16; ++tick)
            player.Tick();
        QCOMPARE(motion.count(), 1);
        player.Tick();
        QCOMPARE(motion.count(), 2);
        const QString text = motion.last().at(0).toString();
        // Only the form is checked, since the walker may move either way: an optional minus, then
        // exactly one digit after the comma.
        const QRegularExpression shape(
            QStringLiteral("^Пройдено: -?\\d+,\\d ед\\.    Скорость: -?\\d+,\\d ед\\./с$"));
        QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));

        QSignalSpy state(&player, &Player::stateChanged);
        player.TogglePause();
        QVERIFY(player.IsPaused());
        QCOMPARE(state.count(), 1);
        // This is the seventeenth tick, which would be silent while running. Paused, it is
        // reported at once.
        player.Tick();
        QCOMPARE(motion.count(), 3);
    }

    void aSingleTickOnlyWhilePaused() {
        Scene scene = DefaultScene();
        Player player(scene, [] { return 0; });
        QSignalSpy ticked(&player, &Player::ticked);
        // Step does nothing outside a pause, neither in the editor nor while running, so it cannot
        // add a tick between those of the clock.
        player.Step(); // in the editor
        QCOMPARE(ticked.count(), 0);
        QVERIFY(player.Play(1));
        player.Step(); // running: the clock's own ticks come
        QCOMPARE(ticked.count(), 0);
        player.TogglePause();
        // One call gives one tick and leaves the pause in place, so it can be repeated.
        player.Step();
        QCOMPARE(ticked.count(), 1);
        QVERIFY(player.IsPaused());
        player.TogglePause();
        QVERIFY(!player.IsPaused());
    }

    void theClockTicksWhileRunningAndNotWhilePaused() {
        Scene scene = DefaultScene();
        Player player(scene, [] { return 0; });
        QSignalSpy ticked(&player, &Player::ticked);
        QVERIFY(player.Play(1));
        // Waits in the event loop for the clock and ends as soon as three ticks have come, so 2000
        // ms is only the limit for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(ticked.count() >= 3, 2000);
        player.TogglePause();
        // Read straight after the pause, with no event handled in between, so a later tick would
        // show as a difference.
        const int paused = ticked.count();
        QTest::qWait(100);
        QCOMPARE(ticked.count(), paused);
        // Stopping out of a pause must not set the clock going again; the count stays the same
        // through another wait.
        player.Stop();
        QTest::qWait(50);
        QCOMPARE(ticked.count(), paused);
    }

    void aTickInTheEditorDoesNothing() {
        Scene scene = DefaultScene();
        // Tick may be called without Play; the hash shows that the state stays bit for bit as it
        // was.
        const std::uint64_t before = HashOf(scene.sim);
        Player player(scene, [] { return 0; });
        QSignalSpy ticked(&player, &Player::ticked);
        player.Tick();
        QCOMPARE(ticked.count(), 0);
        QCOMPARE(HashOf(scene.sim), before);
    }
};

int main(int argc, char** argv) {
    // The clock test needs an event loop, but no test here opens a window.
    QCoreApplication app(argc, argv);
    PlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_player.moc"
