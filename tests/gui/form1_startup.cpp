// The main window as the user first sees it: the default scene in the editor, the designed
// controls, menus and toolbar.

#include "form1_support.h"

#include <QMenuBar>
#include <QToolBar>

// Pins down the state of a freshly opened main window: the default scene, the texts, ranges and
// places of the controls, the menus, the toolbar and the drawn picture. The checks that repeat for
// many controls are driven by tables, with a _data function filling the rows and its partner
// building a new Harness for each row. Nearly everything is found by object name, so renaming a
// control breaks these tests even when the window looks the same. The remaining tests change one
// thing, such as the decimal separator or the window size, and check what follows from it.
class Form1StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void sceneAfterStartup() {
        Harness h;
        const Scene& s = h.scene();
        // Last indices, not counts: there are 18 points and 153 links. The link count equals 18 *
        // 17 / 2, the number of pairs among 18 points.
        QCOMPARE(s.design.LastPoint(), 17);
        QCOMPARE(s.design.LastLink(), 152);
        QCOMPARE(s.settings.Friction, 2.0f);
        QCOMPARE(s.settings.Gravity, 0.0004f);
        QCOMPARE(s.design.LinkStiffness, 1.0f);
        QCOMPARE(s.display.PicDrawWidth, 1);
        QCOMPARE(s.display.PicCircleRadius, 0.3f);
        QCOMPARE(s.display.SoedinVisible, kTrue);
        QCOMPARE(s.Editing, kTrue);
        QCOMPARE(s.editor.EditMode, kPointMode);
        QCOMPARE(s.design.MuscleRate, 0.0f);
        // The window opens in the editor, so nothing may advance the scene before Play is pressed.
        QVERIFY(!h.form().AnimationTimerActive());
        // The links carry their own stiffness apart from design.LinkStiffness, so the two are
        // checked separately and must agree at 1.
        for (const SceneLink& link : s.design.Links)
            QCOMPARE(link.Stiffness, 1.0f);
    }

    void numberTextsFollowTheUsersLocale() {
        // The window is built here directly from the fakes. They are declared before it, so they
        // are destroyed after it and outlive its use of them.
        FakeFileChooser files;
        FakeMessageSink messages;
        FakeBeeper beeper;
        FakeRegistry registry;
        FakeLauncher launcher;
        Form1 window(files, messages, beeper, registry, launcher);
        // The separator is compared with the system locale instead of a fixed character, so the
        // test holds on machines with either a point or a comma.
        QCOMPARE(QString(QChar(window.DecimalSeparator())), QLocale::system().decimalPoint());
        // From here a comma is forced, which makes the expected text independent of the machine.
        window.SetDecimalSeparator(',');
        // One step of this bar is worth 0.2: its start value 5 goes with the text 1, so value 1
        // gives 0,2. The new value differs from the start value, because an unchanged one would
        // emit no signal.
        window.findChild<QScrollBar*>("ScrollBar2")->setValue(1);
        QCOMPARE(window.findChild<QLineEdit*>("Text3")->text(), QString("0,2"));
    }

    void windowAndControls() {
        Harness h;
        QCOMPARE(h.form().objectName(), QString("Form1"));
        QCOMPARE(h.form().windowTitle(), QString("Брусвит"));
        QVERIFY(!h.form().windowIcon().isNull());
        QCOMPARE(h.label("Label6")->text(), QString("Режим Редактора"));
        QVERIFY(h.label("Label6")->font().bold());
        // pointSizeF keeps the fraction of 9.75, which the integer pointSize would lose.
        QCOMPARE(h.label("Label6")->font().pointSizeF(), 9.75);
        QCOMPARE(h.button("Red")->text(), QString("Play"));
        QVERIFY(h.button("Red")->isVisible());
        QVERIFY(h.button("Red")->font().bold());
        // Start exists with its caption but is hidden in the editor, so a lookup by name finds it
        // although the user cannot see it.
        QVERIFY(!h.button("Start")->isVisible());
        QCOMPARE(h.button("Start")->text(), QString("Старте"));
        QVERIFY(h.pic()->isVisible());
        // contentsRect leaves out the frame, so this is the size of the picture alone. The layout
        // table holds the outer size, 4 pixels more each way.
        QCOMPARE(h.pic()->contentsRect().size(), QSize(893, 649));
        QCOMPARE(h.pic()->frameShadow(), QFrame::Sunken);
        QCOMPARE(h.grafik()->contentsRect().size(), QSize(85, 381));
        QCOMPARE(h.grafik()->cursor().shape(), Qt::CrossCursor);
        QCOMPARE(h.label("Label1")->text(), QString("Скорость просчёта:"));
        QCOMPARE(h.label("Label2")->text(), QString("V -"));
        // alignment() is a set of flags, so one bit is tested and a vertical alignment beside it
        // does no harm.
        QVERIFY(h.label("Label2")->alignment() & Qt::AlignRight);
        QCOMPARE(h.label("Label4")->text(), QString("трение"));
        QCOMPARE(h.label("Label5")->text(), QString("жесткость"));
        QCOMPARE(h.label("Label3")->text(), QString("гравитация"));
        QCOMPARE(h.text("Text4")->font().pointSizeF(), 6.75);
        QCOMPARE(h.text("Text1")->font().pointSizeF(), 6.75);
    }

    // Text2 is the one box the user can type into. The other four are read-only.
    void textBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("Text2") << "Text2"
                               << "2" << false;
        QTest::newRow("Text3") << "Text3"
                               << "1" << true;
        QTest::newRow("Text5") << "Text5"
                               << "10" << true;
        QTest::newRow("Text4") << "Text4"
                               << "0" << true;
        QTest::newRow("Text1") << "Text1"
                               << "10" << true;
    }
    void textBoxes() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        Harness h;
        // The temporary from toUtf8() lives until the end of this statement, so the pointer is
        // valid for the lookup but must not be stored.
        QLineEdit* box = h.text(name.toUtf8().constData());
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->isReadOnly(), readOnly);
    }

    void scrollBars_data() {
        QTest::addColumn<QString>("name");
        // The orientation travels as an int, so the column needs no enum type, and the test casts
        // the bar's own value the same way.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("ScrollBar1") << "ScrollBar1" << int(Qt::Vertical) << 9 << 100 << 10;
        // The value 5 belongs with the text 1 that the table above expects in Text3.
        QTest::newRow("ScrollBar2") << "ScrollBar2" << int(Qt::Vertical) << 0 << 150 << 5;
        QTest::newRow("ScrollBar5") << "ScrollBar5" << int(Qt::Vertical) << 0 << 100 << 60;
        QTest::newRow("ScrollBar3") << "ScrollBar3" << int(Qt::Vertical) << 0 << 200 << 100;
        QTest::newRow("ScrollBar4") << "ScrollBar4" << int(Qt::Horizontal) << 0 << 100 << 10;
    }
    void scrollBars() {
        QFETCH(QString, name);
        QFETCH(int, orientation);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        Harness h;
        QScrollBar* bar = h.bar(name.toUtf8().constData());
        QVERIFY(bar);
        QCOMPARE(int(bar->orientation()), orientation);
        QCOMPARE(bar->minimum(), minimum);
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->value(), value);
        QCOMPARE(bar->singleStep(), 1);
        // A QScrollBar has a page step of 10 unless told otherwise, so this catches a bar that was
        // left with Qt's default.
        QCOMPARE(bar->pageStep(), 1);
    }

    // Designed places in twips, 15 to a pixel, inside the client area under the menu bar.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        // Divided by 15, this row is x 904, y 24, width 97 and height 37. The top of 24 is just
        // below the toolbar, which is 24 pixels high.
        QTest::newRow("Label6") << "Label6" << QRect(13560, 360, 1455, 555);
        QTest::newRow("Text2") << "Text2" << QRect(13560, 960, 495, 285);
        QTest::newRow("Text3") << "Text3" << QRect(14040, 960, 495, 285);
        QTest::newRow("Text5") << "Text5" << QRect(14520, 960, 495, 285);
        QTest::newRow("ScrollBar1") << "ScrollBar1" << QRect(13740, 1260, 255, 2895);
        QTest::newRow("ScrollBar2") << "ScrollBar2" << QRect(14220, 1260, 255, 2895);
        QTest::newRow("ScrollBar5") << "ScrollBar5" << QRect(14700, 1260, 255, 2895);
        QTest::newRow("Label4") << "Label4" << QRect(13590, 1500, 165, 2445);
        QTest::newRow("Label5") << "Label5" << QRect(14070, 1500, 165, 2445);
        QTest::newRow("Label3") << "Label3" << QRect(14550, 1500, 165, 2445);
        QTest::newRow("Start") << "Start" << QRect(12960, 3360, 1215, 495);
        QTest::newRow("Red") << "Red" << QRect(13860, 4200, 1215, 375);
        QTest::newRow("Text4") << "Text4" << QRect(13500, 4320, 375, 255);
        QTest::newRow("ScrollBar3") << "ScrollBar3" << QRect(13500, 4590, 255, 5745);
        // The row gives 89 x 385 pixels. Taking 2 pixels of frame from each side leaves the 85 x
        // 381 that windowAndControls expects.
        QTest::newRow("Grafik") << "Grafik" << QRect(13740, 4560, 1335, 5775);
        QTest::newRow("Label1") << "Label1" << QRect(0, 10140, 1575, 195);
        QTest::newRow("ScrollBar4") << "ScrollBar4" << QRect(1500, 10140, 11115, 195);
        QTest::newRow("Text1") << "Text1" << QRect(12600, 10140, 375, 195);
        QTest::newRow("Label2") << "Label2" << QRect(13020, 10140, 435, 195);
        // The scene view's size follows its 893 x 649 picture inside a 2-pixel border.
        QTest::newRow("PIC") << "PIC" << QRect(0, 360, 13455, 9795);
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        Harness h;
        QWidget* widget = h.child<QWidget>(name.toUtf8().constData());
        QVERIFY(widget);
        // geometry() is relative to the parent, so the expected places make sense only if the
        // control sits directly in the central widget.
        QCOMPARE(widget->parentWidget(), h.form().centralWidget());
        // The table's values are all whole multiples of 15, so rounding changes nothing now. It
        // matters for a row that does not divide evenly, where the nearest pixel is taken.
        const auto px = [](int t) { return int(std::lround(t / 15.0)); };
        QCOMPARE(widget->geometry(),
                 QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
        // Every control shows whole inside the client area.
        QVERIFY(h.form().centralWidget()->rect().contains(widget->geometry()));
    }

    void menus() {
        Harness h;
        QStringList titles;
        // Name and caption are joined into one string, so a single list comparison covers the
        // order, the object names and the visible texts.
        for (QAction* top : h.form().menuBar()->actions())
            titles << top->menu()->objectName() + "=" + top->text();
        QCOMPARE(titles, QStringList({"Файл=Файл", "Правка=Правка", "Функции=Функции", "Вид=Вид",
                                      "Помощь=Помощь"}));

        // Separators become "-", so the grouping of a menu is compared along with its items. An
        // item that is added, moved or renamed has to be changed here as well.
        const auto items = [&h](const char* menu) {
            QStringList list;
            for (QAction* a : h.menu(menu)->actions())
                list << (a->isSeparator() ? QString("-") : a->objectName() + "=" + a->text());
            return list;
        };
        QCOMPARE(items("Файл"),
                 QStringList({"Новый=Новый", "-", "Загрузить2=Загрузить",
                              "СохранитьПроект=Сохранить Проект",
                              "СохранитьПроектКак2=Сохранить Проект Как...", "mnuExamples=Примеры",
                              "mnuExportAnimation=Экспорт анимации...",
                              "mnuExportPage=Экспорт веб-страницы...", "Выход=Выход"}));
        // Undo and redo stand above the mode items, behind a separator of their own; the
        // selection tool and the commands on the marks follow.
        QCOMPARE(items("Правка"),
                 QStringList({"Отменить=Отменить",
                              "Повторить=Повторить",
                              "-",
                              "РежимРедактТочек=Режим редакт. точек",
                              "РежимРедактСоединений=Режим редакт. соединений",
                              "-",
                              "Выделение=Выделение",
                              "-",
                              "ИнструментВыделения=Инструмент выделения",
                              "-",
                              "Вырезать=Вырезать",
                              "Копировать=Копировать",
                              "Вставить=Вставить",
                              "Дублировать=Дублировать",
                              "Удалить=Удалить",
                              "-",
                              "ОтразитьПоГоризонтали=Отразить по горизонтали",
                              "ОтразитьПоВертикали=Отразить по вертикали",
                              "ПовернутьПоЧасовой=Повернуть на 90° по часовой",
                              "ПовернутьПротивЧасовой=Повернуть на 90° против часовой",
                              "-",
                              "ВыделитьВсё=Выделить всё",
                              "СнятьВыделение=Снять выделение"}));
        QCOMPARE(items("Функции"),
                 QStringList({"СоединитьТочкиВРадиусе=Соединить точки в радиусе", "-",
                              "СозданиеПолигона=Создание полигона",
                              "УдалениеПолигона=Удаление полигона", "mnuOptimize=Подбор мышц...",
                              "mnuRace=Гонка..."}));
        QCOMPARE(items("Вид"),
                 QStringList({"Параметры=Параметры...", "-", "mnuZoomReset=Масштаб 100%",
                              "mnuTrackLong=Длинная дорожка"}));
        QCOMPARE(items("Помощь"), QStringList({"ОпрограммеБрусвит=О программе Брусвит...",
                                               "mnuKeys=Клавиши", "mnuGuide=Руководство"}));

        // Start-up has enabled the four file items; the mode items wait for the Правка rule.
        for (const char* name : {"Новый", "Загрузить2", "СохранитьПроект", "СохранитьПроектКак2"})
            QVERIFY2(h.action(name)->isEnabled(), name);
        // The mode items show the current mode even while disabled: point mode is checked here
        // although the item cannot be used until the menu has been opened.
        QVERIFY(h.action("РежимРедактТочек")->isCheckable());
        QVERIFY(h.action("РежимРедактТочек")->isChecked());
        QVERIFY(!h.action("РежимРедактТочек")->isEnabled());
        QVERIFY(h.action("РежимРедактСоединений")->isCheckable());
        QVERIFY(!h.action("РежимРедактСоединений")->isChecked());
        QVERIFY(!h.action("РежимРедактСоединений")->isEnabled());
        QVERIFY(h.action("Выделение")->isCheckable());
        QVERIFY(!h.action("Выделение")->isChecked());
        QVERIFY(h.action("СозданиеПолигона")->isCheckable());
        QVERIFY(!h.action("СозданиеПолигона")->isChecked());
        // УдалениеПолигона is usable from the start, unlike the two mode items above.
        QVERIFY(h.action("УдалениеПолигона")->isEnabled());
    }

    void toolbar() {
        Harness h;
        auto* bar = h.child<QToolBar>("Toolbar1");
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), h.form().centralWidget());
        // The bar spans the full width of the central widget, and its 24 pixels end where the
        // scene view begins, at 360 / 15 = 24.
        QCOMPARE(bar->geometry(), QRect(0, 0, h.form().centralWidget()->width(), 24));

        struct Expected {
            const char* key;
            bool toggle;
            const char* tooltip;
        };
        // An entry with a null key stands for a separator, here at positions 4, 7 and 9. The order
        // is that of the toolbar itself.
        const Expected expected[12] = {
            {"New", false, "Новый"},
            {"Open", false, "Загрузить"},
            {"Save", false, "Сохранить проект"},
            {nullptr, false, nullptr},
            {"NowVidelenie0", true, "Режим редактирования точек"},
            {"NowVidelenie1", true, "Режим редактирования линий"},
            {nullptr, false, nullptr},
            {"SoedinVseTochk", false, "Соединить все точки в диаметре"},
            {nullptr, false, nullptr},
            {"Pause", true, "Пауза: остановить и продолжить анимацию (Пробел)"},
            {"Step", false, "Шаг: один такт анимации во время паузы (точка)"},
            {"SelectTool", true,
             "Инструмент выделения: отметить точки щелчком или рамкой и перетащить "
             "отмеченные (S)"},
        };
        QList<QImage> icons;
        // Buttons are numbered from 1 and the array from 0, hence i - 1 below. With the separators
        // skipped, the enabled test leaves out just 10 and 11, Pause and Step.
        for (int i = 1; i <= 12; ++i) {
            QAction* button = h.form().ToolbarButton(i);
            QVERIFY(button);
            const Expected& e = expected[i - 1];
            if (!e.key) {
                QVERIFY(button->isSeparator());
                // A separator has no name, tooltip or picture to compare, and its null strings
                // must not reach the checks below.
                continue;
            }
            QCOMPARE(button->objectName(), QString(e.key));
            QCOMPARE(button->toolTip(), QString(e.tooltip));
            QCOMPARE(button->isCheckable(), e.toggle);
            // Pause and step only during animation.
            QCOMPARE(button->isEnabled(), i <= 8 || i == 12);
            QVERIFY(!button->icon().isNull());
            // The pictures are kept as images because QImage compares by content, which the check
            // for duplicates below relies on.
            icons << button->icon().pixmap(16, 16).toImage();
        }
        for (qsizetype i = 0; i < icons.size(); ++i) {
            // QIcon may return a smaller pixmap than asked for, so the size is checked before the
            // pictures are compared.
            QCOMPARE(icons[i].size(), QSize(16, 16));
            // With j below i each pair is compared once and no picture with itself: nine buttons
            // make 36 comparisons.
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(icons[i] != icons[j], "every button has its own picture");
        }
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        QVERIFY(!h.form().ToolbarButton(6)->isChecked());
        // Numbers outside 1 to 12 give a null pointer, so callers can test the result instead of
        // checking the range first.
        QVERIFY(!h.form().ToolbarButton(0));
        QVERIFY(!h.form().ToolbarButton(12)->isChecked());
        QVERIFY(!h.form().ToolbarButton(13));
    }

    void modeCaptionAndMusclePanelHaveTooltips() {
        Harness h;
        // Only a key word is looked for, so the rest of the tooltip can be reworded freely.
        QVERIFY(h.label("Label6")->toolTip().contains("Пробел"));
        QVERIFY(h.grafik()->toolTip().contains("фазу"));
    }

    void sizableWindowKeepsTheLayout() {
        Harness h;
        // The place of one control is taken before the resize and compared after it, to show that
        // the extra space does not move it.
        const QRect red = h.button("Red")->geometry();
        h.form().resize(h.form().width() + 200, h.form().height() + 100);
        // The toolbar may follow the new width only once the resize events have been handled, so
        // this waits instead of comparing at once.
        QTRY_COMPARE(h.child<QToolBar>("Toolbar1")->width(), h.form().centralWidget()->width());
        QCOMPARE(h.button("Red")->geometry(), red);
        h.form().resize(100, 100); // never smaller than the controls need
        // Red ends at 924 + 81 = 1005 pixels and Grafik at 916 + 89 = 1005, so a width of 1006
        // still shows the rightmost controls whole.
        QVERIFY(h.form().centralWidget()->width() >= 1006);
    }

    void sceneViewShowsTheDrawnPicture() {
        Harness h;
        RasterSurface& surface = h.form().picSurface();
        int dark = 0;
        // Each comparison yields 0 or 1, so the sum counts the opaque black pixels. The limit
        // below is a lower bound, which leaves room for a slightly different drawing but fails for
        // an empty or nearly empty picture.
        for (int y = 0; y < surface.PixelHeight(); ++y)
            for (int x = 0; x < surface.PixelWidth(); ++x)
                dark += surface.ScreenPixel(x, y) == 0xFF000000u;
        QVERIFY2(dark >= 13100, "the grid dots and the block's rings are drawn");

        // The widget paints the surface's screen image inside its border.
        const QImage shown = h.pic()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Surface pixel (0, 0) appears at the top left of the contents area, so the frame's offset
        // is added before reading the grabbed image.
        const QPoint origin = h.pic()->contentsRect().topLeft();
        // The first and last of these spots are opposite corners of the 893 x 649 picture, so a
        // picture that is shifted or cut off is likely to show there.
        for (const QPoint p : {QPoint(0, 0), QPoint(37, 37), QPoint(100, 200), QPoint(892, 648)})
            QCOMPARE(shown.pixel(origin + p), surface.ScreenPixel(p.x(), p.y()));
    }
};

FORM1_TEST_MAIN(Form1StartupTest)
#include "form1_startup.moc"
