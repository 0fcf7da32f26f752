// The race's picture, lanes with their names and places, and its export as an animated GIF.

#include "AnimationEnding.h"
#include "RaceDialog.h"

#include "widgets/Platform.h"

#include "encode/GifWriter.h"
#include "project/FileCommands.h"
#include "sim/FrameSchedule.h"
#include "sim/Race.h"
#include "view/RaceLanes.h"

#include <QComboBox>
#include <QFont>
#include <QPainter>
#include <QProgressDialog>
#include <QSpinBox>

#include <cstdint>
#include <optional>
#include <utility>

QImage RaceDialog::LanesPicture(const Race& race, const std::vector<QString>& names,
                                RaceLanes& lanes, FrameView& view, bool halfSize) const {
    std::vector<const Scene*> scenes;
    for (int i = 0; i < race.size(); ++i)
        scenes.push_back(&race.scene(i));
    // The strips are left blank and written here, in the window's face, which has Cyrillic.
    view = NextRaceView(view, scenes);
    lanes.Draw(scenes, {}, view);
    QImage picture(reinterpret_cast<const uchar*>(lanes.Pixels()), lanes.Width(), lanes.Height(),
                   QImage::Format_RGB32);
    picture = halfSize ? picture.scaled(lanes.Width() / 2, lanes.Height() / 2,
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       : picture.copy();

    std::vector<int> places(names.size(), 0);
    const std::vector<RaceStanding> standings = race.Standings();
    for (std::size_t place = 0; place < standings.size(); ++place)
        places[static_cast<std::size_t>(standings[place].entry)] = static_cast<int>(place) + 1;
    QPainter painter(&picture);
    QFont face = font();
    // At full size the name fits its strip; at half size, where the strip is too thin to read,
    // it runs on over the top of the lane's view, which a design seldom reaches.
    face.setPixelSize(halfSize ? 12 : kRaceLabelHeight - 2);
    // Without smoothing the text adds no colours, which keeps the animation's palette exact.
    face.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(face);
    painter.setPen(Qt::black);
    const int laneHeight = halfSize ? lanes.LaneHeight() / 2 : lanes.LaneHeight();
    const int textHeight = halfSize ? 16 : kRaceLabelHeight - 1;
    for (std::size_t lane = 0; lane < names.size(); ++lane) {
        const QRect strip(3, static_cast<int>(lane) * laneHeight + 1, picture.width() - 6,
                          textHeight);
        painter.drawText(
            strip, Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1. %2 — место %3").arg(lane + 1).arg(names[lane]).arg(places[lane]));
    }
    return picture;
}

void RaceDialog::ExportRace() {
    std::vector<const RaceEntry*> chosen;
    if (!ChooseDesigns(chosen))
        return;
    // A race of its own from Play, so the one shown goes on where it stands; a design that
    // cannot start is said before a file is asked for.
    const std::unique_ptr<Race> race = NewRace(chosen);
    if (!race)
        return;
    const std::optional<QString> path = files_.ChooseAnimationToSave(this);
    if (!path || path->isEmpty())
        return;
    std::vector<QString> names;
    for (const RaceEntry* entry : chosen)
        names.push_back(entry->name);
    RaceLanes lanes(race->size());
    FrameView view{Camera{}, static_cast<TrackShape>(track_->currentIndex())};
    const int ticks = Ticks();
    const FrameSchedule schedule(ticks, step_->value());

    GifWriter gif;
    GifWriteResult result = gif.Open(path->toStdString(), lanes.Width(), lanes.Height());
    QProgressDialog progress(QStringLiteral("Запись гонки..."), QStringLiteral("Отмена"), 0, ticks,
                             this);
    progress.setObjectName(QStringLiteral("RaceExportProgress"));
    progress.setWindowTitle(QString::fromUtf8(kProgramCaption));
    progress.setWindowModality(Qt::WindowModal);
    // Drawing and writing several lanes a frame takes a while: the bar shows from the start.
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    bool canceled = false;
    for (int tick = 0; result && !canceled; tick += std::min(step_->value(), ticks - tick)) {
        race->PlayTo(tick);
        const QImage picture = LanesPicture(*race, names, lanes, view, false);
        result = gif.AddFrame(reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                              schedule.GifDelay(tick));
        progress.setValue(tick);
        canceled = progress.wasCanceled();
        if (tick == ticks)
            break;
    }
    progress.close();
    if (const std::optional<QString> reason = EndAnimation(gif, std::move(result), canceled))
        messages_.ShowWarning(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Не удалось записать гонку %1: %2.").arg(*path, *reason));
}
