// Файл → Экспорт анимации: the current design played headless with the current bar settings,
// as the runner plays a file, its frames written as one animated GIF.

#include "Document.h"
#include "ExportDialog.h"
#include "Form1.h"
#include "ParameterPanel.h"
#include "Player.h"

#include "base/SystemErrors.h"
#include "encode/GifWriter.h"
#include "scene/PlaySwitch.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"

#include <QProgressDialog>

#include <algorithm>

void Form1::ExportAnimation() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    ExportDialog ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const std::optional<QString> chosen = fileChooser_.ChooseAnimationToSave(this);
    if (!chosen || chosen->isEmpty())
        return;
    const int ticks = ask.Seconds() * 64;
    const int every = ask.TicksPerFrame();

    // A copy plays, so the design, the random sequence and everything the window shows stay as
    // they are.
    Scene run = scene();
    RandomSequence random = player_->random();
    if (!StartAnimation(run, random, panel_->StiffnessText())) {
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Анимацию нельзя записать: в проекте нечему "
                                             "двигаться."));
        return;
    }
    const int setting = panel_->SubStepSetting();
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

    // The frames of tick 0, of every `every`-th tick and of the last, each shown until the
    // next one, the last for a whole step: as the runner writes them.
    auto frame = [&](int tick) {
        DrawAnimationFrame(run, pic, grafik, polygonScreen);
        pic.Refresh();
        const int step = tick == ticks ? every : std::min(ticks - tick, every - tick % every);
        return gif.AddFrame(pic.ScreenPixels(), GifDelayForTicks(step));
    };
    if (result)
        result = frame(0);
    for (int tick = 1; tick <= ticks && result; ++tick) {
        RunTick(run.sim, TickInputOf(run, setting));
        if (tick % every == 0 || tick == ticks)
            result = frame(tick);
        if (tick % 16 == 0 || tick == ticks) {
            progress.setValue(tick);
            if (progress.wasCanceled()) {
                gif.Abandon(); // nothing of the animation is left
                return;
            }
        }
    }
    if (result)
        result = gif.Finish();
    progress.close();
    if (!result) {
        gif.Abandon();
        const int error = result.failure->error;
        const std::string reason =
            error != 0 ? SystemErrorText(error, true) : std::string("ошибка записи GIF");
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Не удалось записать анимацию %1: %2.")
                                  .arg(*chosen, QString::fromStdString(reason)));
    }
}
