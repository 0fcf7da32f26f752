#pragma once

// The .sv2 project file: a headerless run of 8-byte slots, one little-endian value per slot.
//   slot 1 LastPoint, slot 2 LastLink, slot 3 MuscleRate (singles),
//   then X, Y of every point (two slots each),
//   then P1, P2, IsMuscle (16-bit) and MusclePhase, MuscleBias, Stiffness (singles) of every
//   link (six slots each).
// The reader validates the whole file into a separate design before anything is installed, so
// a damaged file never touches the live scene.

#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kSlotBytes = 8;
inline constexpr std::size_t kHeaderSlots = 3;
inline constexpr std::size_t kSlotsPerPoint = 2;
inline constexpr std::size_t kSlotsPerLink = 6;

// The most links a file may hold: 2^24, the largest count whose upper index a single holds
// exactly, and the most that connecting points within a radius makes. It bounds what a header
// can make the reader allocate or read (the reader checks the file's size first).
inline constexpr int kMaxProjectLinks = 1 << 24;

// Bytes a file with these upper indices occupies: 8 x (3 + 2 NP + 6 NL).
std::size_t ProjectFileBytes(int lastPoint, int lastLink);

// The part of a scene a project file holds. Every record is alive; other fields are zero.
struct ProjectDesign {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
    float MuscleRate = 0;
};

struct LoadResult {
    bool ok = false;
    std::string message; // Russian, names the file and the reason; empty on success
    ProjectDesign design;
};

struct SaveResult {
    bool ok = false;
    std::string message; // Russian, names the file and the reason; empty on success
};

// Reads a whole file image. `displayName` only goes into the message.
LoadResult ParseProject(std::span<const std::uint8_t> bytes, const std::string& displayName);

// The file image of the scene's design, every slot whole with zero padding.
std::vector<std::uint8_t> SerializeProject(const Scene& scene);

// Reads and parses a file, reading no more than its header promises.
LoadResult LoadProjectFile(const std::string& path);

// Writes a temporary file beside the target, flushes it to disk and renames it over the
// target, so a failed save leaves an earlier file of that name as it was.
SaveResult SaveProjectFile(const std::string& path, const Scene& scene);

// Replaces the scene's Points, Links and MuscleRate with the design's.
void InstallDesign(Scene& scene, ProjectDesign design);

// The file name without its folder, as the caption shows it.
std::string ProjectFileTitle(const std::string& path);

// The window caption for an open file: title + " - Брусвит".
std::string CaptionForFile(const std::string& title);
