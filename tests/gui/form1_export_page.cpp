// Файл → Экспорт веб-страницы: the design in the browser player's page, one HTML file written
// through the atomic writer; a build without the player says so and writes nothing.

#include "form1_support.h"

#include "BuiltPlayerPage.h"
#include "project/DesignLink.h"
#include "project/PlayerPage.h"
#include "scene/Defaults.h"

#include <QDir>
#include <QFile>

class Form1ExportPageTest : public QObject {
    Q_OBJECT

  private slots:
    void writesThePageWithTheDesign() {
        QTemporaryDir dir;
        Harness h;
        const Harness::DesignCopy before = h.Design();
        h.files.pageAnswer = dir.filePath("block.html");
        h.action("mnuExportPage")->trigger();
        if (BuiltPlayerPage().empty()) {
            QCOMPARE(h.messages.texts.size(), 1);
            QVERIFY(h.messages.texts[0].contains("emscripten"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
            return;
        }
        QVERIFY(h.messages.texts.isEmpty());
        QFile page(dir.filePath("block.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray written = page.readAll();
        // The player's page with the design's link form, the panel's settings in it, in place of
        // the mark and nothing else changed.
        const PanelSettings settings{kDefaults.Friction, kDefaults.LinkStiffness, kDefaults.Gravity,
                                     kDefaults.SubStepSetting};
        QCOMPARE(written.toStdString(),
                 PlayerPageWithDesign(BuiltPlayerPage(), h.form().scene(), settings, "block.sv2"));
        const JsonText link = DesignLinkText(JsonDesignOf(h.form().scene(), settings));
        QVERIFY(link.ok());
        QVERIFY(written.contains(QByteArray::fromStdString(
            "data-form=\"link\" data-name=\"block.sv2\">" + link.text + "</script>")));
        QVERIFY(!written.contains(QByteArray(kPlayerPageDesignMark.data())));
        QCOMPARE(h.Design(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"block.html"}));

        h.files.pageAnswer = dir.filePath("no such folder/block.html");
        h.action("mnuExportPage")->trigger();
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(h.messages.texts[0].startsWith("Не удалось сохранить веб-страницу «" +
                                               dir.filePath("no such folder/block.html") + "»: "));
    }

    void onlyInTheEditor() {
        Harness h;
        QVERIFY(h.action("mnuExportPage")->isEnabled());
        h.ClickRed();
        QVERIFY(!h.action("mnuExportPage")->isEnabled());
    }
};

FORM1_TEST_MAIN(Form1ExportPageTest)
#include "form1_export_page.moc"
