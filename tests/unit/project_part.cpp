/*
 * Checks the byte form in which part of a design travels through the clipboard. A part is copied
 * from marked points, serialized, parsed and serialized again, and its bytes must match those of a
 * project file holding only that part. Damaged bytes must give a reason and no points, and the
 * readable listing is compared as a whole text.
 */
#include "edit/Selection.h"
#include "project/ProjectFile.h"
#include "project/ProjectPart.h"
#include "project_test_files.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The start that each refusal shares; the case-specific reason is looked for separately.
const std::string kRefused = "Не удалось вставить из буфера обмена: ";

// Three points, the marked ones 0 and 2 joined by a muscle; point 1 and its links stay behind.
DesignPart CopiedPart() {
    // Copying renumbers the points: 0 stays 0 and 2 becomes 1, so the muscle from 2 to 0 arrives
    // as a link from 1 to 0. The link from 0 to 1 is dropped because one end is unmarked.
    Scene scene = EmptyScene();
    AddPoint(scene, 5.5f, 6.5f);
    AddPoint(scene, 9.5f, 9.5f);
    AddPoint(scene, 7.5f, 8.5f);
    AddLink(scene, 0, 1);
    SceneLink& muscle = scene.design.Links[AddLink(scene, 2, 0)];
    muscle.IsMuscle = kTrue;
    muscle.MusclePhase = 2.5f;
    muscle.MuscleBias = 0.75f;
    muscle.Stiffness = 3;
    // A rate other than zero in the source design; SerializePart receives only points and links,
    // so it cannot reach the bytes.
    scene.design.MuscleRate = 0.05f;
    AddMark(scene, 0);
    AddMark(scene, 2);
    return CopyMarked(scene.design);
}

TEST(ProjectPart, BytesAreThoseOfADesignHoldingJustThePartAndReadBack) {
    const DesignPart part = CopiedPart();
    Scene alone = EmptyScene();
    alone.design.Points = part.Points;
    alone.design.Links = part.Links;
    const Bytes bytes = SerializePart(part.Points, part.Links);
    EXPECT_EQ(bytes, SerializeProject(alone));
    // Last indexes 1 and 0 mean two points and one link: 24 + 32 + 48 = 104 bytes.
    EXPECT_EQ(bytes.size(), ProjectFileBytes(1, 0));

    const PartResult read = ParsePart(bytes);
    ASSERT_TRUE(read.ok()) << read.failure->reason;
    ASSERT_EQ(read.Points.count(), 2);
    EXPECT_EQ(read.Points[1].X, 7.5f);
    EXPECT_EQ(read.Points[1].Y, 8.5f);
    ASSERT_EQ(read.Links.count(), 1);
    EXPECT_EQ(read.Links[0].P1, 1);
    EXPECT_EQ(read.Links[0].IsMuscle, kTrue);
    EXPECT_EQ(read.Links[0].MusclePhase, 2.5f);
    EXPECT_EQ(read.Links[0].MuscleBias, 0.75f);
    EXPECT_EQ(read.Links[0].Stiffness, 3);
    EXPECT_EQ(SerializePart(read.Points, read.Links), bytes);
}

TEST(ProjectPart, DamagedBytesAreRefusedWithTheReason) {
    const Bytes good = SerializePart(CopiedPart().Points, CopiedPart().Links);
    struct Case {
        const char* name;
        Bytes bytes;
        std::string reason;
    };
    // Cutting 8 bytes removes exactly the last slot. The header with -1 twice loads as an empty
    // project, but as a part it is refused, since there would be nothing to paste.
    const Case cases[] = {
        {"nothing", {}, "файл слишком короткий"},
        {"cut short", Bytes(good.begin(), good.end() - 8), "файл обрывается"},
        {"no points", FileOf({F(-1), F(-1), F(0)}), "в нём нет точек"},
        {"a link to a point it lacks",
         FileOf({F(0), F(0), F(0), F(1.5f), F(1.5f), I(0), I(4), I(0), F(0), F(0), F(0)}),
         "ссылается на точку 4"},
        {"a position that is no number", FileOf({F(0), F(-1), F(0), F(std::nanf("")), F(1.5f)}),
         "не число"},
    };
    for (const Case& c : cases) {
        const PartResult read = ParsePart(c.bytes);
        // Must stop the test here, because the next line reads through `failure`, which is set
        // only on a refusal.
        ASSERT_FALSE(read.ok()) << c.name;
        const std::string& reason = read.failure->reason;
        EXPECT_EQ(reason.rfind(kRefused, 0), 0u) << c.name << ": " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(read.Points.count(), 0) << c.name;
    }
}

TEST(ProjectPart, ListingNamesEveryPointAndLink) {
    DesignPart part = CopiedPart();
    // append returns the index of the new record. The link is left without a muscle flag, so its
    // line must omit the word for muscle, the phase and the bias.
    SceneLink& plain = part.Links[part.Links.append()];
    plain.P1 = 0;
    plain.P2 = 1;
    plain.Stiffness = 0.25f;
    plain.Alive = kTrue;
    EXPECT_EQ(PartListing(part.Points, part.Links),
              "Точек: 2, связей: 2\n"
              "точка 0: X = 5,5, Y = 6,5\n"
              "точка 1: X = 7,5, Y = 8,5\n"
              "связь 0: 1 - 0, мышца, фаза 2,5, смещение 0,75, жёсткость 3\n"
              "связь 1: 0 - 1, жёсткость 0,25\n");
}

} // namespace
