/*
 * Turns points and links into bytes for the clipboard, turns such bytes back into arrays, and
 * describes the same arrays as Russian text. The bytes are a whole project image, so pasting goes
 * through the same header and record checks as opening a file.
 */
#include "ProjectPart.h"

#include "ProjectFileRecords.h"
#include "scene/NumberText.h"

#include <utility>

namespace {

std::string Text(float value) {
    return ShortestText(value, ',');
}

Failure PasteFailure(const std::string& why) {
    return {"Не удалось вставить из буфера обмена: " + why + "."};
}

} // namespace

std::vector<std::uint8_t> SerializePart(const IndexedArray<ScenePoint>& points,
                                        const IndexedArray<SceneLink>& links) {
    // A part has no muscle rate of its own; 0 fills the header slot, passes the header check as
    // bar position 100, and is dropped by ParsePart.
    return SerializeDesignImage(points, links, 0);
}

PartResult ParsePart(std::span<const std::uint8_t> bytes) {
    PartResult result;
    LoadResult loaded = ParseProjectImage(bytes);
    if (!loaded.ok()) {
        // The reason arrives as a bare clause, so the prefix and full stop are added just once, by
        // PasteFailure.
        result.failure = PasteFailure(loaded.failure->reason);
        return result;
    }
    // An image whose last point is -1 passes the header check, so emptiness has to be refused
    // here.
    if (loaded.design.Points.count() == 0) {
        result.failure = PasteFailure("в нём нет точек");
        return result;
    }
    result.Points = std::move(loaded.design.Points);
    result.Links = std::move(loaded.design.Links);
    return result;
}

std::string PartListing(const IndexedArray<ScenePoint>& points,
                        const IndexedArray<SceneLink>& links) {
    std::string text = "Точек: " + std::to_string(points.count()) +
                       ", связей: " + std::to_string(links.count()) + "\n";
    for (int i = 0; i < points.count(); ++i) {
        text += "точка " + std::to_string(i) + ": X = " + Text(points[i].X) +
                ", Y = " + Text(points[i].Y) + "\n";
    }
    for (int j = 0; j < links.count(); ++j) {
        const SceneLink& link = links[j];
        text += "связь " + std::to_string(j) + ": " + std::to_string(link.P1) + " - " +
                std::to_string(link.P2);
        if (link.IsMuscle != kFalse) {
            text +=
                ", мышца, фаза " + Text(link.MusclePhase) + ", смещение " + Text(link.MuscleBias);
        }
        text += ", жёсткость " + Text(link.Stiffness) + "\n";
    }
    return text;
}
