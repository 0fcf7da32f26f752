// The JSON form of a design: the writer's exact text, round trips bit for bit (and through .sv2
// byte for byte), the refusals with their places, the C notation under a Russian locale, the
// link form, the file reader's choice of form and the writer's by name.

#include "failure_reason.h"
#include "project/DesignFile.h"
#include "project/DesignJson.h"
#include "project/DesignLink.h"
#include "project/ProjectFile.h"
#include "project/ProjectFileRecords.h"
#include "project_test_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

JsonDesign DesignOf(const std::vector<std::pair<float, float>>& points,
                    const std::vector<SceneLink>& links, float rate = 0) {
    JsonDesign json;
    json.design.Points.rebuild(static_cast<int>(points.size()) - 1);
    for (int i = 0; i < json.design.Points.count(); ++i) {
        json.design.Points[i].X = points[static_cast<std::size_t>(i)].first;
        json.design.Points[i].Y = points[static_cast<std::size_t>(i)].second;
        json.design.Points[i].Alive = kTrue;
    }
    json.design.Links.rebuild(static_cast<int>(links.size()) - 1);
    for (int j = 0; j < json.design.Links.count(); ++j) {
        json.design.Links[j] = links[static_cast<std::size_t>(j)];
        json.design.Links[j].Alive = kTrue;
    }
    json.design.MuscleRate = rate;
    return json;
}

SceneLink LinkOf(int p1, int p2, Bool16 muscle, float phase, float bias, float stiffness) {
    SceneLink link;
    link.P1 = static_cast<std::int16_t>(p1);
    link.P2 = static_cast<std::int16_t>(p2);
    link.IsMuscle = muscle;
    link.MusclePhase = phase;
    link.MuscleBias = bias;
    link.Stiffness = stiffness;
    return link;
}

void ExpectSame(const JsonDesign& a, const JsonLoadResult& b) {
    ASSERT_TRUE(b.ok()) << ReasonOf(b.failure);
    ASSERT_EQ(a.design.Points.count(), b.design.Points.count());
    ASSERT_EQ(a.design.Links.count(), b.design.Links.count());
    EXPECT_EQ(Bits(a.design.MuscleRate), Bits(b.design.MuscleRate));
    for (int i = 0; i < a.design.Points.count(); ++i) {
        EXPECT_EQ(Bits(a.design.Points[i].X), Bits(b.design.Points[i].X)) << i;
        EXPECT_EQ(Bits(a.design.Points[i].Y), Bits(b.design.Points[i].Y)) << i;
        EXPECT_EQ(b.design.Points[i].Alive, kTrue);
    }
    for (int j = 0; j < a.design.Links.count(); ++j) {
        const SceneLink& x = a.design.Links[j];
        const SceneLink& y = b.design.Links[j];
        EXPECT_EQ(x.P1, y.P1) << j;
        EXPECT_EQ(x.P2, y.P2) << j;
        EXPECT_EQ(x.IsMuscle, y.IsMuscle) << j;
        EXPECT_EQ(Bits(x.MusclePhase), Bits(y.MusclePhase)) << j;
        EXPECT_EQ(Bits(x.MuscleBias), Bits(y.MuscleBias)) << j;
        EXPECT_EQ(Bits(x.Stiffness), Bits(y.Stiffness)) << j;
        EXPECT_EQ(y.Alive, kTrue);
    }
    EXPECT_EQ(a.Polygon, b.Polygon);
    EXPECT_EQ(a.settings, b.settings);
}

const char kSmallText[] = R"({
"version": 1,
"muscleRate": 0.0125,
"settings": {"friction": 2, "stiffness": 1.2, "gravity": 0.0004, "speed": 10},
"points": [
{"x": 10, "y": -0},
{"x": 15.5, "y": 1e-07}
],
"links": [
{"from": 0, "to": 1, "muscle": true, "phase": 3.1415927, "bias": 0.25, "stiffness": 1},
{"from": 1, "to": 0, "muscle": false, "phase": 0, "bias": 0, "stiffness": 0}
],
"polygon": [0, 1]
}
)";

JsonDesign SmallDesign() {
    JsonDesign json = DesignOf(
        {{10, -0.0f}, {15.5f, 1e-7f}},
        {LinkOf(0, 1, kTrue, 3.14159265f, 0.25f, 1), LinkOf(1, 0, kFalse, 0, 0, 0)}, 0.0125f);
    json.Polygon = {0, 1};
    json.settings = {2.0f, 1.2f, 0.0004f, 10};
    return json;
}

TEST(DesignJson, WritesItsFixedFormShortestNumbersAndReadsItBack) {
    const JsonText text = WriteDesignJson(SmallDesign());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.text, kSmallText);
    ExpectSame(SmallDesign(), ParseDesignJson(text.text, "small.json"));
    // The compact form is the same text without its line breaks and blanks after separators.
    const JsonText compact = WriteDesignJson(SmallDesign(), true);
    EXPECT_EQ(compact.text.find('\n'), std::string::npos);
    ExpectSame(SmallDesign(), ParseDesignJson(compact.text, "small.json"));
}

TEST(DesignJson, RoundTripsEveryValueBitForBit) {
    constexpr float kMin = std::numeric_limits<float>::denorm_min();
    constexpr float kSmallest = std::numeric_limits<float>::min();
    struct Case {
        const char* name;
        JsonDesign design;
    };
    JsonDesign odd = DesignOf({{0, 0}, {1, 1}}, {LinkOf(0, 1, 5, 0, 0, 0)});
    odd.settings.SubStepSetting = 0; // one setting alone
    JsonDesign polygonOnly = DesignOf({{1, 2}, {3, 4}, {5, 6}}, {});
    polygonOnly.Polygon = {2, 0, 2};
    const Case cases[] = {
        {"empty", DesignOf({}, {})},
        {"negative zeros and subnormals", DesignOf({{-0.0f, kMin}, {-kMin, kSmallest}},
                                                   {LinkOf(1, 0, kTrue, -0.0f, -kMin, 0)}, -0.0f)},
        {"the limits", DesignOf({{1e4f, -1e4f}, {9999.999f, -0.1f}},
                                {LinkOf(0, 1, kTrue, -1e4f, 1e3f, 1e3f),
                                 LinkOf(1, 1, -32768, 1e4f, -1e3f, 1e-30f)},
                                -0.05f)},
        {"digits every single needs",
         DesignOf({{0.1f, 1.0f / 3}, {16777215.0f / 4096, 1.17549435e-38f}},
                  {LinkOf(0, 1, kTrue, 2.71828183f, 0.333333343f, 29.8000011f)}, 0.0005f)},
        {"an odd muscle flag", odd},
        {"a polygon with a repeated corner", polygonOnly},
        {"every setting at its end",
         [] {
             JsonDesign j = DesignOf({}, {});
             j.settings = {3.4028235e38f, 1000.0f, -1.0f, 32767};
             return j;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonText text = WriteDesignJson(c.design);
        ASSERT_TRUE(text.ok()) << ReasonOf(text.failure);
        const JsonLoadResult read = ParseDesignJson(text.text, "t.json");
        ExpectSame(c.design, read);
        JsonDesign again{read.design, read.Polygon, read.settings};
        EXPECT_EQ(WriteDesignJson(again).text, text.text);
    }
}

TEST(DesignJson, Sv2FilesTurnIntoJsonAndBackIntoTheSameBytes) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {BRUSVIT_EXAMPLES_DIR, BRUSVIT_FUZZ_SEEDS_DIR}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".sv2") {
                files.push_back(entry.path());
            }
        }
    }
    int accepted = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const Bytes bytes = ReadBytes(file.string());
        LoadResult sv2 = ParseProject(bytes, file.filename().string());
        if (!sv2.ok()) {
            continue; // a seed the .sv2 reader refuses
        }
        // The seeds' padding may be dirty; what the writer makes of them is the reference.
        const auto written =
            SerializeDesignImage(sv2.design.Points, sv2.design.Links, sv2.design.MuscleRate);
        if (file.parent_path() == std::filesystem::path(BRUSVIT_EXAMPLES_DIR)) {
            EXPECT_EQ(written, bytes);
        }
        const JsonText text = WriteDesignJson({std::move(sv2.design), {}, {}});
        ASSERT_TRUE(text.ok());
        const JsonLoadResult json = ParseDesignJson(text.text, "t.json");
        ASSERT_TRUE(json.ok()) << ReasonOf(json.failure);
        EXPECT_EQ(
            SerializeDesignImage(json.design.Points, json.design.Links, json.design.MuscleRate),
            written);
        ++accepted;
    }
    EXPECT_GE(accepted, 5); // the examples at least
}

// A valid text with one field replaced.
std::string With(const std::string& from, const std::string& to) {
    std::string text = kSmallText;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(DesignJson, RefusesHostileTextSayingWhereAndWhy) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string nested = "{\"version\": 1, \"points\": [[[[[[[[[[]]]]]]]]]]}";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "текст пуст"},
        {"   ", "текст пуст"},
        {"[1, 2]", "строка 1, столбец 1: текст должен начинаться с объекта"},
        {deep, "текст должен начинаться с объекта"},
        {nested, "points[0]: ожидался объект"},
        {"\xEF\xBB\xBF{}", "строка 1, столбец 1: текст начинается с метки порядка байтов (BOM)"},
        {std::string("{\"version\": 1,\0 \"points\": []}", 29),
         "столбец 15: в тексте нулевой байт"},
        {std::string(kSmallText) + std::string(1, '\0'), "нулевой байт"},
        {std::string(kSmallText).substr(0, 200), "текст обрывается"},
        {std::string(kSmallText) + "{}", "после закрывающей «}» есть ещё текст"},
        {"{\"\xC3\x28\": 1}", "не в кодировке UTF-8"},
        {"{\"version\": 1, \"points\": [], \"links\": [], \"note\": 1}",
         "столбец 49, note: неизвестное поле «note»"},
        {"{\"note\": 1, \"version\": 1, \"points\": [], \"links\": []}",
         "строка 1, столбец 8, note: неизвестное поле «note»"},
        {"{\"version\": 2, \"points\": [], \"links\": []}", "версия 2 не поддерживается"},
        {"{\"points\": [], \"links\": []}", "нет поля «version»"},
        {"{\"version\": 1, \"links\": []}", "нет поля «points»"},
        {With("\"y\": -0}", "\"y\": -0, \"y\": 1}"),
         "строка 6, столбец 23, points[0].y: поле «y» повторяется"},
        {With("{\"x\": 15.5, \"y\": 1e-07}", "{\"x\": 15.5}"), "points[1]: нет поля «y»"},
        {With("\"x\": 10", "\"x\": \"10\""), "points[0].x: ожидалось число"},
        {With("\"x\": 10", "\"x\": 1e39"), "points[0].x: число 1e39 не помещается"},
        {With("\"x\": 10", "\"x\": 1e999999999999"), "число слишком велико"},
        {With("\"x\": 10", "\"x\": 10001"), "points[0].x: X = 10001 далеко за пределами поля"},
        {With("\"x\": 10", "\"x\": 1."), "строка 6, столбец 9: неверная запись числа"},
        {With("\"x\": 10", "\"x\": NaN"), "здесь ожидалось значение JSON"},
        {With("\"x\": 10", "\"x\": }"), "строка 6, столбец 7: здесь ожидалось значение JSON"},
        {With("\"to\": 1,", "\"to\": 2,"), "строка 10, столбец 20, links[0].to: связь 0 ссылается "
                                           "на точку 2, а точки есть только с 0 по 1"},
        {With("\"to\": 1,", "\"to\": 1.5,"), "links[0].to: 1.5 — не целое число от 0 до 32767"},
        {With("\"to\": 1,", "\"to\": 99999999999999999999999,"), "не целое число"},
        {With("\"muscle\": true", "\"muscle\": null"), "links[0].muscle: ожидалось true или false"},
        {With("\"muscle\": true", "\"muscle\": 40000"), "не целое число от -32768 до 32767"},
        {With("\"phase\": 3.1415927", "\"phase\": 10001"),
         "links[0].phase: фаза мышцы = 10001 далеко за пределами панели мышц"},
        {With("\"bias\": 0.25", "\"bias\": -1001"), "смещение мышцы = -1001 далеко"},
        {With("\"stiffness\": 0}", "\"stiffness\": -1e-30}"),
         "столбец 81, links[1].stiffness: жёсткость = -1e-30 меньше нуля"},
        {With("\"stiffness\": 1}", "\"stiffness\": 1001}"),
         "жёсткость = 1001 далеко за пределами ползунка"},
        {With("\"muscleRate\": 0.0125", "\"muscleRate\": 0.06"),
         "скорость мышц 0,06 не помещается на ползунок"},
        {With("\"friction\": 2", "\"friction\": 0.5"),
         "settings.friction: трение = 0,5 вне допустимого"},
        {With("\"speed\": 10", "\"speed\": 32768"),
         "settings.speed: 32768 — не целое число от 0 до 32767"},
        {With("\"polygon\": [0, 1]", "\"polygon\": [0, 7]"), "polygon[1]: угол полигона — точка 7"},
        {With("\"polygon\": [0, 1]", "\"polygon\": {}"), "polygon: ожидался массив"},
        {With("\"links\": [", "\"masses\": [], \"links\": ["),
         "поле «masses» — из другого формата"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        const JsonLoadResult read = ParseDesignJson(c.text, "hostile.json");
        ASSERT_FALSE(read.ok());
        const std::string reason = ReasonOf(read.failure);
        EXPECT_NE(reason.find("Не удалось открыть проект «hostile.json»: "), std::string::npos);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason << " / " << c.reason;
        EXPECT_EQ(read.design.Points.count() + read.design.Links.count(), 0);
    }
}

TEST(DesignJson, ReadsLinksBeforePointsAndChecksTheirEndsAtTheEnd) {
    const JsonLoadResult read = ParseDesignJson(
        R"({"links": [{"from": 0, "to": 3, "muscle": false, "phase": 0, "bias": 0,
        "stiffness": 1}], "points": [{"y": 1, "x": 2}], "version": 1})",
        "late.json");
    EXPECT_NE(ReasonOf(read.failure).find("links[0].to: связь 0 ссылается на точку 3"),
              std::string::npos)
        << ReasonOf(read.failure);
}

TEST(DesignJson, RefusesCountsBeyondTheLimitsWithoutHoldingThem) {
    std::string points = "{\"version\": 1, \"links\": [], \"points\": [";
    for (int i = 0; i <= kMaxPoints; ++i) {
        points += i == 0 ? "{\"x\":0,\"y\":0}" : ",{\"x\":0,\"y\":0}";
    }
    points += "]}";
    EXPECT_NE(ReasonOf(ParseDesignJson(points, "many.json").failure)
                  .find("points[32768]: точек больше 32768"),
              std::string::npos);
}

// Runs `body` with the C library's numbers in a Russian locale, which writes "0,5".
template <typename Body> void UnderRussianNumbers(Body body) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
        GTEST_SKIP() << "no ru_RU.UTF-8 locale (scripts/setup.sh makes one)";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
    body();
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DesignJson, KeepsTheCNotationUnderARussianLocale) {
    UnderRussianNumbers([] {
        const JsonText text = WriteDesignJson(SmallDesign());
        EXPECT_EQ(text.text, kSmallText);
        ExpectSame(SmallDesign(), ParseDesignJson(kSmallText, "small.json"));
        // "0,5" is no JSON number, whatever the locale.
        EXPECT_FALSE(ParseDesignJson(With("\"x\": 10", "\"x\": 0,5"), "c.json").ok());
    });
}

TEST(DesignJson, WriterRefusesWhatTheReaderWouldRefuse) {
    JsonDesign notANumber = SmallDesign();
    notANumber.design.Points[0].X = std::numeric_limits<float>::quiet_NaN();
    JsonDesign stiff = SmallDesign();
    stiff.settings.LinkStiffness = 1e6f;
    EXPECT_EQ(ReasonOf(WriteDesignJson(notANumber).failure),
              "в проекте есть значение, которое не число");
    EXPECT_EQ(ReasonOf(WriteDesignJson(stiff).failure),
              "настройки панели выходят за допустимые пределы");
}

TEST(DesignLink, RoundTripsAndRefusesBadText) {
    const JsonText link = DesignLinkText(SmallDesign());
    ASSERT_TRUE(link.ok());
    EXPECT_EQ(link.text.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    ExpectSame(SmallDesign(), ParseDesignLink(link.text));
    // Every length of the last group (none, two and three characters) decodes.
    for (const char* tail : {"", "A", "AB"}) {
        JsonDesign one = DesignOf({{1, 2}}, {});
        one.Polygon.assign(std::char_traits<char>::length(tail), 0);
        ExpectSame(one, ParseDesignLink(DesignLinkText(one).text));
    }
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "она пуста"},
        {link.text + "=", "недопустимый символ «=» на позиции"},
        {"ab+c", "недопустимый символ «+» на позиции 3"},
        {"ab\nc", "символ с кодом 10 на позиции 3"},
        {"A", "она обрывается"},
        {"AB", "её последний символ не может стоять в конце"},
        {link.text.substr(0, link.text.size() / 2 / 4 * 4), "текст обрывается"},
        {"e30", "нет поля «version»"}, // "{}"
        {std::string(kMaxDesignLinkChars + 1, 'A'), "она длиннее 8388608 символов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const JsonLoadResult read = ParseDesignLink(c.text);
        const std::string reason = ReasonOf(read.failure);
        EXPECT_EQ(reason.rfind("Не удалось открыть ссылку на проект: ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(DesignFile, ReadsByContentAndWritesByName) {
    ScratchFolder folder;
    Scene scene;
    const JsonDesign small = SmallDesign();
    scene.design.Points = small.design.Points;
    scene.design.Links = small.design.Links;
    scene.design.MuscleRate = small.design.MuscleRate;
    InstallPolygon(scene.design, small.Polygon);

    // ".json" in any case writes JSON with the polygon and the settings; any other name .sv2.
    ASSERT_TRUE(SaveDesignFile(folder.file("a.JSON"), scene, small.settings).ok());
    ASSERT_TRUE(SaveDesignFile(folder.file("a.sv2"), scene, small.settings).ok());
    ASSERT_TRUE(SaveDesignFile(folder.file("a.txt"), scene, small.settings).ok());
    EXPECT_EQ(ReadBytes(folder.file("a.sv2")), SerializeProject(scene));
    EXPECT_EQ(ReadBytes(folder.file("a.txt")), SerializeProject(scene));
    const Bytes json = ReadBytes(folder.file("a.JSON"));
    EXPECT_EQ(std::string(json.begin(), json.end()), kSmallText);

    // A JSON file renamed is still JSON; a .sv2 file named .json is still .sv2.
    std::filesystem::rename(folder.file("a.JSON"), folder.file("renamed.sv2"));
    std::filesystem::rename(folder.file("a.sv2"), folder.file("binary.json"));
    const JsonLoadResult fromJson = LoadDesignFile(folder.file("renamed.sv2"));
    EXPECT_TRUE(fromJson.json);
    ExpectSame(small, fromJson);
    const JsonLoadResult fromSv2 = LoadDesignFile(folder.file("binary.json"));
    ASSERT_TRUE(fromSv2.ok());
    EXPECT_FALSE(fromSv2.json);
    EXPECT_EQ(fromSv2.design.Links.count(), 2);
    EXPECT_TRUE(fromSv2.Polygon.empty());
    EXPECT_FALSE(fromSv2.settings.Any());

    // A refused .sv2 file keeps the .sv2 reader's message.
    WriteBytes(folder.file("short.sv2"), Bytes(5, 0));
    EXPECT_EQ(ReasonOf(LoadDesignFile(folder.file("short.sv2")).failure),
              ReasonOf(LoadProjectFile(folder.file("short.sv2")).failure));

    // A JSON file past the limit is refused by its size, before a byte of it is parsed.
    WriteBytes(folder.file("huge.json"), Bytes{'{'});
    ASSERT_EQ(
        ::truncate(folder.file("huge.json").c_str(), static_cast<off_t>(kMaxDesignJsonBytes + 1)),
        0);
    EXPECT_NE(ReasonOf(LoadDesignFile(folder.file("huge.json")).failure)
                  .find("текст длиннее 2415919104 байт"),
              std::string::npos);

    // Progress is reported as the text is read, and a stop cancels the load.
    int calls = 0;
    const JsonLoadResult stopped =
        LoadDesignFile(folder.file("renamed.sv2"), [&](std::uint64_t done, std::uint64_t total) {
            ++calls;
            EXPECT_LE(done, total);
            return false;
        });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stopped.design.Points.count(), 0);
}

} // namespace
