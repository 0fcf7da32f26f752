// New, Load, Save and Save As from the menus and the toolbar, with a fake file chooser and
// real files in a temporary folder.

#include "form1_support.h"

#include "project/DesignFile.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Matched exactly by CountPixels, so a blended shade of it does not count.
constexpr Pixel kLinkGreyPixel = 0xFF606060u;

// Copies width times height pixels in one run, which relies on the rows following each other
// without padding. Being a copy, the image does not change when the surface is drawn again.
std::vector<Pixel> ScreenImage(const RasterSurface& surface) {
    const Pixel* pixels = surface.ScreenPixels();
    return std::vector<Pixel>(pixels, pixels + surface.PixelWidth() * surface.PixelHeight());
}

int CountPixels(const RasterSurface& surface, Pixel colour) {
    const std::vector<Pixel> image = ScreenImage(surface);
    return static_cast<int>(std::count(image.begin(), image.end(), colour));
}

// Calls `seen` with every widget of that name as it is shown.
qint64 FileSize(const QString& path) {
    // Builds a new QFileInfo each time, because one object may cache what it read before a save. A
    // missing file gives 0, which differs from the 24 bytes of an empty project.
    return QFileInfo(path).size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held; the bytes reach the disk when `file` is destroyed on return. A
// failed QVERIFY leaves only this helper, and the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A polygon on points 0, 6, 7, as the polygon tool leaves it.
void MakePolygon(Harness& h) {
    // The clicks land on points that already exist, so the polygon adds nothing to the points and
    // links and the file sizes checked by the callers stay as they are.
    h.action("СозданиеПолигона")->trigger();
    h.ClickOnScene(5.5f, 5.5f);
    h.ClickOnScene(10.5f, 5.5f);
    h.ClickOnScene(10.5f, 10.5f);
    QCOMPARE(h.scene().design.PolygonCount, 3);
}

// Expected after New and after Save As alike: the polygon is gone, and the editor is back in point
// mode with the menu item and toolbar button 5 agreeing.
void VerifyPolygonRemoved(Harness& h) {
    QCOMPARE(h.scene().design.PolygonCount, 0);
    QCOMPARE(h.scene().design.PolygonShown, kFalse);
    QCOMPARE(h.scene().editor.EditMode, kPointMode);
    QVERIFY(!h.action("СозданиеПолигона")->isChecked());
    QVERIFY(h.form().ToolbarButton(5)->isChecked());
}

} // namespace

class Form1FilesTest : public QObject {
    Q_OBJECT

  private slots:
    void newEmptiesTheSceneAndForgetsTheFile() {
        QTemporaryDir dir;
        Harness h;
        h.files.saveAnswer = dir.filePath("block.sv2");
        // Gives the window a current file, so that there is one for New to forget.
        h.action("СохранитьПроектКак2")->trigger();
        MakePolygon(h);
        h.ClickToolbar(5);
        h.ClickOnScene(60.5f, 60.5f); // a chain open at a new point
        QCOMPARE(h.scene().editor.Holding, kTrue);
        // Shows that links are drawn in this grey beforehand; otherwise the zero count after New
        // would prove nothing.
        QVERIFY(CountPixels(h.form().picSurface(), kLinkGreyPixel) > 0);
        h.action("Новый")->trigger();
        QCOMPARE(h.form().windowTitle(), QString("Новый.sv2 - Брусвит"));
        // LastPoint and LastLink are the highest indices in use, so -1 means that none is left.
        QCOMPARE(h.scene().design.LastPoint(), -1);
        QCOMPARE(h.scene().design.LastLink(), -1);
        QCOMPARE(CountPixels(h.form().picSurface(), kLinkGreyPixel), 0); // only the grid is left
        QCOMPARE(h.scene().editor.HotPoint, -1);
        QCOMPARE(h.scene().editor.Holding, kFalse);
        VerifyPolygonRemoved(h);

        // No current file: Save asks for one as Save As does; cancelled, it writes nothing.
        const qint64 before = FileSize(dir.filePath("block.sv2"));
        // An empty answer makes the fake chooser behave as a cancelled dialog.
        h.files.saveAnswer.reset();
        h.ClickToolbar(3);
        // `saves` counts the times the chooser was asked, cancelled or not: once for Save As at
        // the start and once here.
        QCOMPARE(h.files.saves, 2);
        QCOMPARE(FileSize(dir.filePath("block.sv2")), before);
        QVERIFY(h.messages.texts.isEmpty());
        h.files.saveAnswer = dir.filePath("empty.sv2");
        h.action("СохранитьПроект")->trigger();
        QCOMPARE(h.files.saves, 3);
        // Three header slots of 8 bytes, with no point or link after them.
        QCOMPARE(FileSize(dir.filePath("empty.sv2")), 24);
        QCOMPARE(h.form().windowTitle(), QString("empty.sv2 - Брусвит"));
    }

    void saveAsThenSaveThenLoad() {
        QTemporaryDir dir;
        const QString path = dir.filePath("block.sv2");
        Harness h;
        h.bar("ScrollBar3")->setValue(150); // a muscle rate of -0.025 goes into the file
        // Made before the save so that Save As has a polygon to remove.
        MakePolygon(h);
        h.files.saveAnswer = path;
        h.action("СохранитьПроектКак2")->trigger();
        // The start-up block has 18 points, each linked to every other: 18 * 17 / 2 = 153 links.
        // With 3 header slots, 2 per point and 6 per link that is 3 + 36 + 918 = 957.
        QCOMPARE(FileSize(path), 7656); // 957 slots of 8 bytes
        QCOMPARE(h.form().windowTitle(), QString("block.sv2 - Брусвит"));
        VerifyPolygonRemoved(h);

        // Save writes the file chosen in Save As, without asking.
        h.ClickToolbar(1); // New
        h.ClickOnScene(20.5f, 20.5f);
        h.ClickOnScene(30.5f, 20.5f);
        h.ClickOnScene(30.5f, 30.5f);
        QCOMPARE(h.form().windowTitle(), QString("Новый.sv2 - Брусвит"));
        h.files.saveAnswer = dir.filePath("chain.sv2");
        h.action("СохранитьПроектКак2")->trigger();
        h.ClickOnScene(40.5f, 40.5f); // a fourth point after the save
        h.ClickToolbar(3);
        // The fourth click continued the chain: 4 points and 3 links make 29 slots, or 232 bytes.
        // The Save As before it held 3 points and 2 links, 21 slots, so an unchanged file would
        // show up here.
        QCOMPARE(FileSize(dir.filePath("chain.sv2")), 8 * (3 + 2 * 4 + 6 * 3));
        QCOMPARE(h.files.saves, 2);

        // Load restores the design, the rate and the caption.
        Harness other;
        // Empties the window first. The file holds the same block as start-up, so without this a
        // load that did nothing could pass the comparison with `fresh`.
        other.ClickToolbar(1);
        other.files.openAnswer = path;
        other.ClickToolbar(2);
        QCOMPARE(other.form().windowTitle(), QString("block.sv2 - Брусвит"));
        Harness fresh;
        QCOMPARE(other.Design(), fresh.Design());
        QVERIFY2(ScreenImage(other.form().picSurface()) == ScreenImage(fresh.form().picSurface()),
                 "the loaded block is drawn as at start-up");
        QCOMPARE(other.scene().design.MuscleRate, -0.025f);
        // The bar stands at 100 for a rate of zero and one step is 0.0005, falling as the bar
        // rises: 100 - 150 = -50 steps, or -0.025.
        QCOMPARE(other.bar("ScrollBar3")->value(), 150);
        QCOMPARE(other.text("Text4")->text(), QString("-50"));
        QCOMPARE(other.scene().editor.HotPoint, -1);
        QCOMPARE(other.scene().editor.SelectedLink, -1);
        for (const ScenePoint& p : other.scene().design.Points)
            QCOMPARE(p.Alive, kTrue);

        other.files.openAnswer = dir.filePath("chain.sv2");
        other.action("Загрузить2")->trigger();
        // Four points and three links, with nothing left of the 18 points loaded before: a load
        // replaces the design and does not add to it.
        QCOMPARE(other.scene().design.LastPoint(), 3);
        QCOMPARE(other.scene().design.LastLink(), 2);
    }

    void loadedRateStaysAsStored() {
        QTemporaryDir dir;
        const QString path = dir.filePath("rate.sv2");
        Scene design;
        RunStartup(design, StartupParameters{});
        design.design.MuscleRate = 0.0123f; // 24.6 steps of the bar: not a whole step
        QVERIFY(SaveProjectFile(path.toStdString(), design).ok());
        for (int start : {100, 75}) { // the bar moves, or already stands where the rate rounds
            Harness h;
            h.bar("ScrollBar3")->setValue(start);
            h.files.openAnswer = path;
            h.ClickToolbar(2);
            QCOMPARE(h.scene().design.MuscleRate, 0.0123f);
            QCOMPARE(h.bar("ScrollBar3")->value(), 75);
            QCOMPARE(h.text("Text4")->text(), QString("24.6"));
        }
    }

    void cancelledDialogsChangeNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath("block.sv2");
        Harness h;
        h.files.saveAnswer = path;
        h.action("СохранитьПроектКак2")->trigger();
        const Harness::DesignCopy design = h.Design();

        h.files.openAnswer.reset();
        h.action("Загрузить2")->trigger();
        h.files.saveAnswer.reset();
        h.action("СохранитьПроектКак2")->trigger();
        // Both dialogs were really asked; the second save is the cancelled one.
        QCOMPARE(h.files.opens, 1);
        QCOMPARE(h.files.saves, 2);
        QCOMPARE(h.Design(), design);
        QCOMPARE(h.form().windowTitle(), QString("block.sv2 - Брусвит"));
        QVERIFY(h.messages.texts.isEmpty());

        // The current file is kept: Save still writes it.
        h.ClickOnScene(60.5f, 60.5f, Qt::RightButton); // nothing there, nothing deleted
        h.ClickOnScene(5.5f, 5.5f, Qt::RightButton);   // point 0 and its 17 links go
        h.ClickToolbar(3);
        // 17 points are left, and 153 - 17 = 136 links: 853 slots, or 6824 bytes.
        QCOMPARE(FileSize(path), 8 * (3 + 2 * 17 + 6 * 136));
    }

    void damagedFileIsRefusedWithAMessage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("too short for the header") << QByteArray(10, '\x7f');
        // 24 bytes make a complete header, so this row and the next get past a check of the
        // header's length and must be refused for what the header says.
        QByteArray promisesMore(24, '\0');
        const float lastPoint = 5, lastLink = 5;
        memcpy(promisesMore.data(), &lastPoint, 4);
        // Each count is a 4-byte float at the start of its 8-byte slot, hence offset 8 for the
        // second one.
        memcpy(promisesMore.data() + 8, &lastLink, 4);
        QTest::newRow("shorter than its header promises") << promisesMore;
        QByteArray notANumber(24, '\0');
        const float half = 2.5f;
        memcpy(notANumber.data(), &half, 4);
        QTest::newRow("a count that is not whole") << notANumber;
    }
    void damagedFileIsRefusedWithAMessage() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.sv2");
        WriteBytes(path, bytes);
        Harness h;
        // The bar and the polygon are moved away from their start-up state, so that a refused load
        // which reset them would be noticed.
        h.bar("ScrollBar3")->setValue(120);
        MakePolygon(h);
        const Harness::DesignCopy design = h.Design();
        h.files.openAnswer = path;
        h.action("Загрузить2")->trigger();
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(!h.messages.texts.first().isEmpty());
        QCOMPARE(h.Design(), design);
        QCOMPARE(h.form().windowTitle(), QString("Брусвит"));
        QCOMPARE(h.bar("ScrollBar3")->value(), 120);
        QCOMPARE(h.scene().design.PolygonCount, 3); // a refused file changes nothing at all
    }

    // What `brusvit FILE.sv2` does after start-up: the file opens as Load opens it, and a file
    // that cannot be loaded leaves the default scene with the same message.
    void fileNamedAtStartOpens() {
        QTemporaryDir dir;
        const QString good = dir.filePath("walker.sv2");
        QVERIFY(SaveProjectFile(good.toStdString(), WalkerScene()).ok());
        const QString bad = dir.filePath("bad.sv2");
        WriteBytes(bad, QByteArray(10, '\x7f'));

        Harness h;
        h.form().OpenFile(good);
        QCOMPARE(h.scene().design.LastPoint(), 4);
        QCOMPARE(h.form().windowTitle(), QString("walker.sv2 - Брусвит"));
        QVERIFY(h.messages.texts.isEmpty());

        Harness other;
        const Harness::DesignCopy defaultBlock = other.Design();
        other.form().OpenFile(bad);
        QCOMPARE(other.messages.texts.size(), 1);
        QVERIFY(other.messages.texts.first().contains("bad.sv2"));
        QCOMPARE(other.Design(), defaultBlock);
        QCOMPARE(other.form().windowTitle(), QString("Брусвит"));
    }

    // A load runs on a worker thread behind a progress dialog that can cancel it; cancelled,
    // nothing changes and nothing is said.
    void loadShowsProgressAndCanBeCancelled_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("completed") << false;
        QTest::newRow("cancelled") << true;
    }
    void loadShowsProgressAndCanBeCancelled() {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString path = dir.filePath("walker.sv2");
        QVERIFY(SaveProjectFile(path.toStdString(), WalkerScene()).ok());
        Harness h;
        h.form().SetLoadProgressDelay(0);
        const Harness::DesignCopy before = h.Design();
        int shown = 0;
        ShowWatcher watcher("LoadProgress", [&](QWidget* dialog) {
            ++shown;
            if (cancel)
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        h.files.openAnswer = path;
        h.action("Загрузить2")->trigger();
        QCOMPARE(shown, 1);
        QVERIFY(h.messages.texts.isEmpty());
        if (cancel) {
            QCOMPARE(h.Design(), before);
            QCOMPARE(h.form().windowTitle(), QString("Брусвит"));
            QVERIFY(!h.action("Отменить")->isEnabled());
        } else {
            QCOMPARE(h.scene().design.LastPoint(), 4);
            QCOMPARE(h.form().windowTitle(), QString("walker.sv2 - Брусвит"));
        }
    }

    // The folder does not exist, so the file cannot be created. The caption and the current file
    // must stay as they were, or a later Save would go to a path that never worked.
    void failedSaveShowsAMessage() {
        QTemporaryDir dir;
        Harness h;
        h.files.saveAnswer = dir.filePath("no such folder/block.sv2");
        h.action("СохранитьПроектКак2")->trigger();
        QCOMPARE(h.messages.texts.size(), 1);
        QCOMPARE(h.form().windowTitle(), QString("Брусвит"));
        QVERIFY(!h.form().currentFile().isSet());
    }

    void fileMenuRuleAndSaveDuringAnimation() {
        QTemporaryDir dir;
        const QString path = dir.filePath("block.sv2");
        Harness h;
        QCOMPARE(h.action("СохранитьПроект")->text(), QString("Сохранить Проект"));
        h.files.saveAnswer = path;
        h.action("СохранитьПроектКак2")->trigger();
        QFile::remove(path);

        h.ClickRed();
        for (int i = 0; i < 10; ++i)
            h.form().TimerTick();
        QVERIFY(!h.action("СохранитьПроект")->isEnabled());
        QVERIFY(!h.form().ToolbarButton(3)->isEnabled());
        h.OpenMenu("Файл");
        QVERIFY(h.action("СохранитьПроект")->isEnabled());
        QCOMPARE(h.action("СохранитьПроект")->text(), QString("СохранитьПроект"));
        QVERIFY(!h.action("Новый")->isEnabled());
        QVERIFY(!h.action("Загрузить2")->isEnabled());
        QVERIFY(!h.action("СохранитьПроектКак2")->isEnabled());
        QVERIFY(!h.form().ToolbarButton(3)->isEnabled());

        h.action("СохранитьПроект")->trigger();
        const LoadResult saved = LoadProjectFile(path.toStdString());
        QVERIFY(saved.ok());
        QCOMPARE(saved.design.Points.count(), 18);
        for (int i = 0; i <= 17; ++i) {
            QCOMPARE(saved.design.Points[i].X,
                     h.scene().design.Points[i].X); // the design, not the motion
            QCOMPARE(saved.design.Points[i].Y, h.scene().design.Points[i].Y);
        }

        // Back in the editor everything is enabled; the caption keeps the rule's spelling.
        h.ClickRed();
        for (const char* item : {"Новый", "Загрузить2", "СохранитьПроект", "СохранитьПроектКак2"})
            QVERIFY2(h.action(item)->isEnabled(), item);
        QCOMPARE(h.action("СохранитьПроект")->text(), QString("СохранитьПроект"));
    }

    // A JSON file sets the panel to its settings and brings its polygon; Save As to .json writes
    // the panel as it plays, so the same file comes back byte for byte; a .sv2 file leaves the
    // panel alone. With the decimal comma the boxes show.
    void jsonFileSetsThePanelAndSaveAsJsonWritesIt() {
        QTemporaryDir dir;
        Harness h(',');
        Scene source;
        RunStartup(source, StartupParameters{});
        InstallPolygon(source.design, {0, 6, 7});
        const PanelSettings settings{1.5f, 2.4f, 0.001f, 25};
        const QString json = dir.filePath("block.json");
        QVERIFY(SaveDesignFile(json.toStdString(), source, settings).ok());

        h.files.openAnswer = json;
        h.action("Загрузить2")->trigger();
        QVERIFY(h.messages.texts.isEmpty());
        QCOMPARE(h.form().windowTitle(), QString("block.json - Брусвит"));
        QCOMPARE(h.text("Text2")->text(), QString("1,5"));
        QCOMPARE(h.text("Text3")->text(), QString("2,4"));
        QCOMPARE(h.text("Text5")->text(), QString("25"));
        QCOMPARE(h.text("Text1")->text(), QString("25"));
        QCOMPARE(h.bar("ScrollBar2")->value(), 12);
        QCOMPARE(h.bar("ScrollBar5")->value(), 75);
        QCOMPARE(h.bar("ScrollBar4")->value(), 25);
        QCOMPARE(h.scene().settings.Friction, 1.5f);
        QCOMPARE(h.scene().settings.Gravity, 0.001f);
        QCOMPARE(h.scene().design.LinkStiffness, 2.4f);
        QCOMPARE(h.scene().design.Links[0].Stiffness, 1.0f); // the file's own
        QCOMPARE(h.scene().design.PolygonCount, 3);
        QCOMPARE(h.scene().design.PolygonShown, kTrue);
        QVERIFY(!h.form().HasUnsavedChanges());

        const QString copy = dir.filePath("copy.json");
        h.files.saveAnswer = copy;
        h.action("СохранитьПроектКак2")->trigger();
        QCOMPARE(ReadFile(copy), ReadFile(json));
        QCOMPARE(h.scene().design.PolygonCount, 3); // the file holds it, so it stays
        // Save to the current .json file writes JSON again, with the panel as it is now.
        h.text("Text1")->setText("30");
        h.action("СохранитьПроект")->trigger();
        QVERIFY(ReadFile(copy).contains(R"("speed": 30})"));
        QVERIFY(LoadDesignFile(copy.toStdString()).json);

        // A .sv2 file holds no settings: the panel keeps what the JSON file set.
        const QString sv2 = dir.filePath("block.sv2");
        QVERIFY(SaveProjectFile(sv2.toStdString(), source).ok());
        h.files.openAnswer = sv2;
        h.action("Загрузить2")->trigger();
        QCOMPARE(h.text("Text2")->text(), QString("1,5"));
        QCOMPARE(h.text("Text1")->text(), QString("30"));
        QCOMPARE(h.scene().design.PolygonCount, 0);

        // A foreign spring model loads with a word that its physics differ.
        const QString model = dir.filePath("model.json");
        WriteBytes(model, R"({"masses": [{"s": {"x": 0, "y": 0}}, {"s": {"x": 1, "y": 0}}],
            "springs": [{"m1": 0, "m2": 1, "restlength": 1, "amplitude": 0.5}]})");
        h.files.openAnswer = model;
        h.action("Загрузить2")->trigger();
        QCOMPARE(h.scene().design.Links.count(), 1);
        QCOMPARE(h.messages.texts, QStringList{QString::fromUtf8(kSpringModelNotice)});
    }
};

// The test class is declared in this source file, so its moc output has to be included below it;
// without that the Q_OBJECT members would have no definition.
FORM1_TEST_MAIN(Form1FilesTest)
#include "form1_files.moc"
