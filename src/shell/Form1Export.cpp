// Файл → Экспорт анимации: the current design played headless with the current bar settings
// on the window's track, as the runner plays a file, its frames written as one animated GIF.

#include "AnimationEnding.h"
#include "ExportDialog.h"
#include "Form1.h"
#include "app/Document.h"
#include "app/Player.h"
#include "widgets/ParameterPanel.h"

#include "encode/GifWriter.h"
#include "sim/FrameSchedule.h"
#include "sim/SimulationRun.h"
#include "view/AnimationFrame.h"

#include <QProgressDialog>

#include <utility>

void Form1::ExportAnimation() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    ExportDialog ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const std::optional<QString> chosen = fileChooser_.ChooseAnimationToSave(this);
    if (!chosen || chosen->isEmpty())
        return;
    const int ticks = ask.Seconds() * kTicksPerSecond;
    const FrameSchedule schedule(ticks, ask.TicksPerFrame());

    // A copy plays, so the design, the random sequence and everything the window shows stay as
    // they are.
    RandomSequence random = player_->random();
    RunSettings settings;
    settings.SubStepSetting = panel_->SubStepSetting();
    settings.StiffnessText = panel_->StiffnessText();
    settings.Threads = HardwareThreads();
    settings.Track = track_;
    SimulationRun run(scene(), random, settings);
    if (!run.Started()) {
        messages_.ShowWarning(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Анимацию нельзя записать: в проекте нечему "
                                             "двигаться."));
        return;
    }
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    GifWriter gif;
    GifWriteResult result = gif.Open(chosen->toStdString(), pic.PixelWidth(), pic.PixelHeight());

    QProgressDialog progress(QStringLiteral("Запись анимации..."), QStringLiteral("Отмена"), 0,
                             ticks, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QString::fromUtf8(kProgramCaption));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(loadProgressDelayMs_);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    // The frames the schedule shows, as the runner writes them, through a camera of their own
    // that follows the run on the long track as the runner's does; the progress every 16 ticks,
    // where a cancel ends the run.
    FrameView view{Camera{}, track_};
    bool canceled = false;
    TickObserver frames([&](int tick, const Scene& played) {
        if (!result)
            return false;
        if (schedule.Shows(tick)) {
            view = NextFrameView(view, played);
            DrawAnimationFrame(played, pic, grafik, polygonScreen, view);
            pic.Refresh();
            result = gif.AddFrame(pic.ScreenPixels(), schedule.GifDelay(tick));
        }
        if (tick > 0 && (tick % 16 == 0 || tick == ticks)) {
            progress.setValue(tick);
            canceled = progress.wasCanceled();
        }
        return result.ok() && !canceled;
    });
    run.Observe(frames);
    run.PlayTo(ticks);
    progress.close();
    if (const std::optional<QString> reason = EndAnimation(gif, std::move(result), canceled))
        messages_.ShowWarning(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Не удалось записать анимацию %1: %2.").arg(*chosen, *reason));
}
