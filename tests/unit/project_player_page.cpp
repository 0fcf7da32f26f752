// The design in the browser player's page: the mark replaced by the design in its link form (or
// the .sv2 image where it has none), the name escaped, and the file written whole or not at all.

#include "project/DesignLink.h"
#include "project/PlayerPage.h"
#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

const std::string kPage = "<p>before</p><!--BRUSVIT-DESIGN--><p>after</p>";
const PanelSettings kSettings{3, 2, 0.001f, 4};

Scene Block() {
    Scene scene;
    BuildDefaultBlock(scene.design, 1);
    return scene;
}

// The text between the element's opening tag and its end.
std::string ElementText(const std::string& page) {
    const std::size_t start = page.find('>', page.find("id=\"brusvit-design\"")) + 1;
    return page.substr(start, page.find("</script>", start) - start);
}

std::string Decode64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        value = (value << 6) | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace

TEST(PlayerPage, TheDesignTakesThePlaceOfTheMarkInItsLinkForm) {
    const Scene scene = Block();
    const std::string page = PlayerPageWithDesign(kPage, scene, kSettings, "a\"<b>&.sv2");
    EXPECT_EQ(page.find("<!--BRUSVIT-DESIGN-->"), std::string::npos);
    EXPECT_EQ(page.rfind("<p>before</p><script id=\"brusvit-design\"", 0), 0u);
    EXPECT_NE(page.find("data-form=\"link\" data-name=\"a&quot;&lt;b&gt;&amp;.sv2\">"),
              std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 21), "</script><p>after</p>");
    // The link reads back as the design with the settings.
    const JsonLoadResult read = ParseDesignLink(ElementText(page));
    ASSERT_TRUE(read.ok()) << read.failure->reason;
    EXPECT_EQ(read.settings, kSettings);
    Scene back;
    InstallDesign(back, JsonLoadResult(read).design);
    EXPECT_EQ(SerializeProject(back), SerializeProject(scene));

    EXPECT_EQ(PlayerPageWithDesign("<p>no mark</p>", scene, kSettings, "x.sv2"), "");
}

TEST(PlayerPage, ADesignWithoutALinkFormGoesInAsItsFileImage) {
    Scene scene = Block();
    scene.design.Points[3].X = std::nanf(""); // JSON holds no such number
    ASSERT_FALSE(DesignLinkText(JsonDesignOf(scene, kSettings)).ok());
    const std::string page = PlayerPageWithDesign(kPage, scene, kSettings, "x.sv2");
    EXPECT_NE(page.find("data-form=\"sv2\""), std::string::npos);
    const std::vector<std::uint8_t> bytes = SerializeProject(scene);
    EXPECT_EQ(Decode64(ElementText(page)), std::string(bytes.begin(), bytes.end()));
}

TEST(PlayerPage, SavingWritesThePageWholeOrSaysWhyNot) {
    const ScratchFolder folder;
    const Scene scene = Block();
    const std::string path = folder.file("block.html");
    ASSERT_TRUE(SavePlayerPage(path, kPage, scene, kSettings, "block.sv2").ok());
    const Bytes written = ReadBytes(path);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              PlayerPageWithDesign(kPage, scene, kSettings, "block.sv2"));

    // Without a player page, and into a missing folder: a reason naming the file, no file.
    const Outcome unbuilt = SavePlayerPage(folder.file("none.html"), "", scene, kSettings, "x");
    ASSERT_FALSE(unbuilt.ok());
    EXPECT_EQ(unbuilt.failure->reason,
              "Не удалось сохранить веб-страницу «" + folder.file("none.html") +
                  "»: программа собрана без веб-проигрывателя (нужен emscripten).");
    const std::string missing = folder.file("no such folder/x.html");
    const Outcome failed = SavePlayerPage(missing, kPage, scene, kSettings, "x");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(
        failed.failure->reason.rfind("Не удалось сохранить веб-страницу «" + missing + "»: ", 0),
        0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}
