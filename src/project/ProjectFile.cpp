#include "ProjectFile.h"

#include "ProjectHeader.h"
#include "ProjectSlots.h"
#include "scene/NumberText.h"

#include <cassert>
#include <cmath>
#include <utility>

std::size_t ProjectFileBytes(int lastPoint, int lastLink) {
    const std::size_t points = static_cast<std::size_t>(lastPoint + 1);
    const std::size_t links = static_cast<std::size_t>(lastLink + 1);
    return kSlotBytes * (kHeaderSlots + kSlotsPerPoint * points + kSlotsPerLink * links);
}

namespace {

const char* const kPointFields[] = {"X", "Y"};
const char* const kLinkSingleFields[] = {"фаза мышцы", "смещение мышцы", "жёсткость"};

std::string NotANumber(std::string what, float value) {
    return what + " — не число (" + ShortestText(value, ',') + ")";
}

// Reads the points and links after a valid header into `design`; the reason when it fails.
bool ReadRecords(SlotReader& reader, const ProjectHeader& header, ProjectDesign& design,
                 std::string& reason) {
    design.Points.rebuild(header.lastPoint);
    design.Links.rebuild(header.lastLink);
    std::size_t slot = kHeaderSlots + 1;
    for (int i = 0; i <= header.lastPoint; ++i) {
        ScenePoint& point = design.Points[i];
        float* const fields[] = {&point.X, &point.Y};
        for (int k = 0; k < 2; ++k) {
            *fields[k] = reader.single(slot++);
            if (!std::isfinite(*fields[k])) {
                reason = NotANumber(std::string("координата ") + kPointFields[k] + " точки " +
                                        std::to_string(i),
                                    *fields[k]);
                return false;
            }
        }
        point.Alive = kTrue;
    }
    for (int j = 0; j <= header.lastLink; ++j) {
        SceneLink& link = design.Links[j];
        const std::int16_t ends[] = {reader.int16(slot), reader.int16(slot + 1)};
        link.P1 = ends[0];
        link.P2 = ends[1];
        link.IsMuscle = reader.int16(slot + 2);
        slot += 3;
        for (std::int16_t end : ends) {
            if (end < 0 || end > header.lastPoint) {
                reason = "связь " + std::to_string(j) + " ссылается на точку " +
                         std::to_string(end) +
                         (header.lastPoint < 0
                              ? ", а точек в файле нет"
                              : ", а точки есть только с 0 по " + std::to_string(header.lastPoint));
                return false;
            }
        }
        float* const singles[] = {&link.MusclePhase, &link.MuscleBias, &link.Stiffness};
        for (int k = 0; k < 3; ++k) {
            *singles[k] = reader.single(slot++);
            if (!std::isfinite(*singles[k])) {
                reason = NotANumber(
                    std::string(kLinkSingleFields[k]) + " связи " + std::to_string(j), *singles[k]);
                return false;
            }
        }
        link.Alive = kTrue;
    }
    // The length was checked against the header before any record was read.
    return !reader.failed();
}

} // namespace

LoadResult ParseProject(std::span<const std::uint8_t> bytes, const std::string& displayName) {
    LoadResult result;
    SlotReader reader(bytes);
    HeaderCheck check = CheckProjectHeader(reader);
    if (!check.ok) {
        result.message = LoadFailureMessage(displayName, check.reason);
        return result;
    }
    const ProjectHeader& header = check.header;
    // Checked before the arrays are allocated, so their size is bounded by the file's.
    const std::size_t needed = ProjectFileBytes(header.lastPoint, header.lastLink);
    if (bytes.size() < needed) {
        result.message = LoadFailureMessage(
            displayName, "файл обрывается: в нём " + std::to_string(bytes.size()) +
                             " байт, а по заголовку нужно " + std::to_string(needed));
        return result;
    }
    std::string reason;
    ProjectDesign design;
    design.MuscleRate = header.muscleRate;
    if (!ReadRecords(reader, header, design, reason)) {
        result.message = LoadFailureMessage(displayName, reason);
        return result;
    }
    result.ok = true;
    result.design = std::move(design);
    return result;
}

std::vector<std::uint8_t> SerializeProject(const Scene& scene) {
    std::vector<std::uint8_t> bytes(
        ProjectFileBytes(scene.design.LastPoint(), scene.design.LastLink()), 0);
    SlotWriter writer(bytes);
    writer.single(static_cast<float>(scene.design.LastPoint()));
    writer.single(static_cast<float>(scene.design.LastLink()));
    writer.single(scene.design.MuscleRate);
    for (const ScenePoint& point : scene.design.Points) {
        writer.single(point.X);
        writer.single(point.Y);
    }
    for (const SceneLink& link : scene.design.Links) {
        writer.int16(link.P1);
        writer.int16(link.P2);
        writer.int16(link.IsMuscle);
        writer.single(link.MusclePhase);
        writer.single(link.MuscleBias);
        writer.single(link.Stiffness);
    }
    assert(writer.slots() * kSlotBytes == bytes.size());
    return bytes;
}

void InstallDesign(Scene& scene, ProjectDesign design) {
    scene.design.Points = std::move(design.Points);
    scene.design.Links = std::move(design.Links);
    scene.design.MuscleRate = design.MuscleRate;
}

std::string ProjectFileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CaptionForFile(const std::string& title) {
    return title + " - Брусвит";
}
