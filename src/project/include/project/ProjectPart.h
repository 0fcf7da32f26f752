#pragma once

// A part of a design as the clipboard carries it: the .sv2 bytes of a design that holds just the
// part (muscle rate 0), under a MIME type of the program's own, and a readable listing as text.
// The part's records are the copied points and links (edit/Selection.h makes them), every record
// alive, link ends numbering the part's own points.

#include "base/Failure.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr char kPartMimeType[] = "application/x-brusvit-part";

// The file image of a design of these points and links with muscle rate 0.
std::vector<std::uint8_t> SerializePart(const IndexedArray<ScenePoint>& points,
                                        const IndexedArray<SceneLink>& links);

// A part read back; every value is checked as a project file's is.
struct PartResult : Outcome {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
};

// Reads a part from the clipboard's bytes. Damaged bytes are refused with a Russian reason
// ("Не удалось вставить из буфера обмена: ..."), and a part without points as well, for there
// would be nothing to paste.
PartResult ParsePart(std::span<const std::uint8_t> bytes);

// A readable listing, one line each: the counts, every point's position, every link's ends
// and, for a muscle, its phase and bias, then its stiffness. Numbers in their shortest form
// with a decimal comma.
std::string PartListing(const IndexedArray<ScenePoint>& points,
                        const IndexedArray<SceneLink>& links);
