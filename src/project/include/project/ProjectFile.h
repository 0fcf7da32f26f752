#pragma once

// The .sv2 project file: a headerless run of 8-byte slots, one little-endian value per slot.
//   slot 1 LastPoint, slot 2 LastLink, slot 3 MuscleRate (singles),
//   then X, Y of every point (two slots each),
//   then P1, P2, IsMuscle (16-bit) and MusclePhase, MuscleBias, Stiffness (singles) of every
//   link (six slots each).
// The reader validates the whole file into a separate design before anything is installed, so
// a damaged file never touches the live scene. It reads the records in chunks straight into the
// design's arrays, so a load needs little more memory than the design it makes.

#include "base/Failure.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The values a file may hold beyond being numbers. Each reaches orders of magnitude past what the
// program can set, so that every design it writes loads, older ones included: the editor places
// points on the 130 x 100 arena (a pointer dragged off the window stays within a few thousand
// units of it), the muscle panel sets a bias of 0 to 1 and a phase of 0 to 15, the stiffness bar
// gives 0 to 30. Values beyond them no design of the program holds, and they are refused.
//
// Within them a played file stays finite, with any friction of at least 1. A resolved position
// lies in the arena's rectangle or between it and the point's own prediction, which moves at
// most 2 units a sub-step, so only a link's proposal B + (A - B) L / H could overflow, with the
// blend length H = (d + L S) / (S + 1). When H is not 0, the double sum d + L S is at least
// 2^-54 d (where it cancels it is the exact difference of the double d and a single near it, a
// whole number of d's last places), so |(A - B) L / H| <= 2^54 (S + 1) |L|. A target length is at
// most (2 + |bias|) times a rest length, and a rest length at most 2 sqrt(2) x 10^4: |L| <= 2.9e7
// and, with a played stiffness S <= 1000 (the bar gives 30, the runner takes 1000), each proposal
// is below 5.2e26. A point takes at most 2^25 proposals (2^24 links, a link to itself twice), two
// roundings each, and their sum stays below 1e36, short of the largest single (3.4e38) by a factor
// of 300; the arena turns any finite goal into a finite position. The phase only enters a sine.
// Play gives every link the panel's stiffness; a stored one is held to the runner's bound, so that
// it would play as safely.
inline constexpr float kMaxProjectCoordinate = 1e4f; // |X|, |Y| of a point
inline constexpr float kMaxMuscleBias = 1e3f;        // |MuscleBias|
inline constexpr float kMaxMusclePhase = 1e4f;       // |MusclePhase|
inline constexpr float kMaxLinkStiffness = 1e3f;     // Stiffness, from 0

// Bytes a file with these upper indices occupies: 8 x (3 + 2 NP + 6 NL).
std::size_t ProjectFileBytes(int lastPoint, int lastLink);

// The part of a scene a project file holds. Every record is alive; other fields are zero.
struct ProjectDesign {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
    float MuscleRate = 0;
};

// A refused load's failure reason is Russian and names the file; the system error is there when
// reading failed.
struct LoadResult : Outcome {
    ProjectDesign design;
    bool cancelled = false; // the progress callback stopped the load
};

// Called as a load goes on with the bytes read so far and the bytes the file's header promises;
// returning false stops the load.
using LoadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// A failed save's reason is Russian and names the file, as for a load.
using SaveResult = Outcome;

// Reads a whole file image. `displayName` only goes into the message.
LoadResult ParseProject(std::span<const std::uint8_t> bytes, const std::string& displayName);

// The file image of the scene's design, every slot whole with zero padding.
std::vector<std::uint8_t> SerializeProject(const Scene& scene);

// Reads and parses a file, reading no more than its header promises. Anything but a regular
// file is refused before it is read, so neither a named pipe nor a device can make it wait.
LoadResult LoadProjectFile(const std::string& path);

// The same, reporting progress after the header and after every chunk of records. A load that
// `progress` stops is not ok, says "загрузка отменена" and leaves its design empty. Touches no
// state but its own, so it can run on a thread of its own.
LoadResult LoadProjectFile(const std::string& path, const LoadProgress& progress);

// Writes a temporary file beside the target, flushes it to disk and renames it over the
// target, so a failed save leaves an earlier file of that name as it was.
SaveResult SaveProjectFile(const std::string& path, const Scene& scene);
// The same, the file the user's alone (mode 0600) whatever the umask or the folder: for the
// recovery file, which holds unsaved work in a folder that may be readable by others.
SaveResult SavePrivateProjectFile(const std::string& path, const Scene& scene);

// Replaces the scene's Points, Links and MuscleRate with the design's.
void InstallDesign(Scene& scene, ProjectDesign design);

// The file name without its folder, as the caption shows it.
std::string ProjectFileTitle(const std::string& path);

// The window caption for an open file: title + " - Брусвит".
std::string CaptionForFile(const std::string& title);
