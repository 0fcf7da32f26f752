/*
 * Lays out the main window's client area, menus and toolbar, then ties their signals to the form,
 * the document and the player. Positions are in twips and turned to pixels as each control is
 * placed. ConnectControls comes after BuildControls, since it connects the widgets made there, and
 * needs document_, player_ and panel_ to exist. Menu actions are connected where they are built,
 * while the toolbar sends its clicks to one handler. Keys, camera events and the resizing of the
 * toolbar go through eventFilter.
 */
#include "Form1.h"
#include "app/Document.h"
#include "app/Player.h"
#include "widgets/DesignedControls.h"
#include "widgets/Icons.h"
#include "widgets/ParameterPanel.h"
#include "widgets/SurfaceWidget.h"
#include "widgets/Twips.h"

#include "edit/Pointer.h"
#include "scene/PlaySwitch.h"
#include "view/Parameters.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

// Children are created in a deliberate sequence: by Qt's rules a later sibling lies above an
// earlier one, and the Tab key follows the order of creation. The panel's three Create calls stand
// among the other controls for that reason to be kept in mind when moving them.
void Form1::BuildControls(QWidget* central) {
    // The designed sizes suit a small 8-point face.
    QFont small = central->font();
    // Set on the parent before any child is made, so the controls inherit it; only those given a
    // font of their own, such as Label6 at 9.75 points, differ.
    small.setPointSizeF(8);
    central->setFont(small);

    // The lambda reads camera_ at each call instead of copying it, so pointer positions follow the
    // camera as it moves.
    picWidget_ = new SurfaceWidget(
        pic_, [this](int px, int py) { return CameraScenePosition(camera_, px, py); }, central);
    picWidget_->setObjectName("PIC");
    picWidget_->move(TwipsPoint(0, 360));
    picWidget_->setCursor(Qt::CrossCursor);
    picWidget_->hide();

    Label6 = MakeLabel(central, "Label6", QStringLiteral("Режим Редактора"),
                       TwipsRect(13560, 360, 1455, 555));
    Label6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setWordWrap(true);
    Label6->setFont(PointFont(Label6, 9.75, true));
    Label6->setToolTip(QStringLiteral(
        "Режим: редактор, анимация или пауза. Play и «Редактор» (F5) переключают редактор и "
        "анимацию, Пробел ставит анимацию на паузу и снимает с неё."));

    panel_->CreateColumn(central);

    Start = new QPushButton(QStringLiteral("Старте"), central);
    Start->setObjectName("Start");
    Start->setGeometry(TwipsRect(12960, 3360, 1215, 495));

    Red = new QPushButton(QString(), central);
    Red->setObjectName("Red");
    Red->setGeometry(TwipsRect(13860, 4200, 1215, 375));
    // The size is read back from Red itself, which already has the inherited face as a child of
    // central, so the 8 points are not repeated here.
    Red->setFont(PointFont(Red, Red->font().pointSizeF(), true));
    Red->hide();

    panel_->CreateMuscleRate(central);

    grafikWidget_ = new SurfaceWidget(grafik_, MusclePanelPixelToUser, central);
    grafikWidget_->setObjectName("Grafik");
    // Red ends at 4200 + 375 = 4575 twips, 15 below this top edge of 4560, and the two share a
    // span of width. The panel is created later, so it lies on top in that strip when Red is
    // shown.
    grafikWidget_->move(TwipsPoint(13740, 4560));
    grafikWidget_->setCursor(Qt::CrossCursor);
    grafikWidget_->setToolTip(QStringLiteral(
        "Панель мышц: в режиме связей выберите связь и щёлкните здесь. Высота щелчка задаёт "
        "фазу мышцы (от 0 до 15), положение по горизонтали — её смещение (от 0 до 1). Волна "
        "показывает общий такт всех мышц."));

    panel_->CreateSpeedRow(central);

    // Below the speed row, so the window grows by its height and no control moves.
    motionStatus_ = new QLabel(central);
    motionStatus_->setObjectName("MotionStatus");
    // The label starts at 10140 + 195 + 30 = 10365 twips and ends at 10605. The minimum height set
    // below is 10635, which leaves 30 twips under it, so a taller label needs a larger minimum
    // too.
    motionStatus_->setGeometry(TwipsRect(60, 10140 + 195 + 30, 15000, 240));
    motionStatus_->setToolTip(QStringLiteral(
        "Во время анимации: путь центра масс по горизонтали с начала анимации (вправо — "
        "положительный) и его текущая скорость в единицах сетки в секунду."));

    // Every control inside, with the grafik panel's right edge the widest.
    central->setMinimumSize(TwipsToPixels(15090), TwipsToPixels(10140 + 195 + 300));
}

void Form1::BuildMenus() {
    QMenuBar* bar = menuBar();
    // A menu's caption serves as its object name as well, so rewording the caption also changes
    // the name that findChild or a style sheet would look up.
    const auto menu = [bar](const char* name) {
        QMenu* m = bar->addMenu(QString::fromUtf8(name));
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };
    // Here the object name and the visible caption are separate, so a caption can change while the
    // name stays.
    const auto item = [](QMenu* m, const char* name, const char* caption) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };

    menuFile_ = menu("Файл");
    actNew_ = item(menuFile_, "Новый", "Новый");
    // A disabled action ignores its shortcut too, so Ctrl+N does nothing until this item is
    // enabled.
    actNew_->setEnabled(false);
    menuFile_->addSeparator();
    actLoad_ = item(menuFile_, "Загрузить2", "Загрузить");
    actSave_ = item(menuFile_, "СохранитьПроект", "Сохранить Проект");
    actSaveAs_ = item(menuFile_, "СохранитьПроектКак2", "Сохранить Проект Как...");
    actNew_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actLoad_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actExport_ = item(menuFile_, "mnuExportAnimation", "Экспорт анимации...");
    actExportPage_ = item(menuFile_, "mnuExportPage", "Экспорт веб-страницы...");
    QAction* exit = item(menuFile_, "Выход", "Выход");
    ShowExamples(); // Примеры, above Экспорт анимации

    menuEdit_ = menu("Правка");
    actUndo_ = item(menuEdit_, "Отменить", "Отменить");
    actUndo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRedo_ = item(menuEdit_, "Повторить", "Повторить");
    // Both key combinations trigger the same action; setShortcuts replaces the whole list, so a
    // further key must be added inside it.
    actRedo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both start disabled, as does their shortcut, until historyChanged reaches UpdateUndoItems,
    // which asks the document what can be undone or redone.
    actUndo_->setEnabled(false);
    actRedo_->setEnabled(false);
    menuEdit_->addSeparator();
    actPointMode_ = item(menuEdit_, "РежимРедактТочек", "Режим редакт. точек");
    actPointMode_->setCheckable(true);
    // The point mode is shown as the chosen one from the start, though neither mode can be picked
    // yet. No QActionGroup ties the two here, so checking one does not uncheck the other by
    // itself.
    actPointMode_->setChecked(true);
    actPointMode_->setEnabled(false);
    actLinkMode_ = item(menuEdit_, "РежимРедактСоединений", "Режим редакт. соединений");
    actLinkMode_->setCheckable(true);
    actLinkMode_->setEnabled(false);
    menuEdit_->addSeparator();
    actSelection_ = item(menuEdit_, "Выделение", "Выделение");
    actSelection_->setCheckable(true);
    BuildSelectionItems();

    QMenu* functions = menu("Функции");
    QAction* connect = item(functions, "СоединитьТочкиВРадиусе", "Соединить точки в радиусе");
    functions->addSeparator();
    actPolygonMode_ = item(functions, "СозданиеПолигона", "Создание полигона");
    actPolygonMode_->setCheckable(true);
    actPolygonDelete_ = item(functions, "УдалениеПолигона", "Удаление полигона");
    actOptimize_ = item(functions, "mnuOptimize", "Подбор мышц...");
    actRace_ = item(functions, "mnuRace", "Гонка...");

    QMenu* view = menu("Вид");
    QAction* options = item(view, "Параметры", "Параметры...");
    BuildCameraItems(view);

    QMenu* help = menu("Помощь");
    QAction* about = item(help, "ОпрограммеБрусвит", "О программе Брусвит...");
    QAction* keys = item(help, "mnuKeys", "Клавиши");
    keys->setToolTip(QStringLiteral("Все клавиши программы"));
    QAction* guide = item(help, "mnuGuide", "Руководство");
    guide->setShortcut(QKeySequence(Qt::Key_F1));

    QObject::connect(menuFile_, &QMenu::aboutToShow, this, &Form1::FileMenuOpened);
    QObject::connect(menuEdit_, &QMenu::aboutToShow, this, &Form1::EditMenuOpened);
    QObject::connect(actNew_, &QAction::triggered, this, &Form1::NewClicked);
    QObject::connect(actLoad_, &QAction::triggered, this, &Form1::LoadClicked);
    QObject::connect(actSave_, &QAction::triggered, this, &Form1::SaveClicked);
    QObject::connect(actSaveAs_, &QAction::triggered, this, &Form1::SaveAsClicked);
    QObject::connect(actExport_, &QAction::triggered, this, &Form1::ExportAnimation);
    QObject::connect(actExportPage_, &QAction::triggered, this, &Form1::ExportPage);
    QObject::connect(exit, &QAction::triggered, this, &Form1::ExitProgram);
    // The checkable items use triggered, not toggled: Qt does not emit triggered for setChecked,
    // so code that only updates a check mark does not run the handler again.
    QObject::connect(actPointMode_, &QAction::triggered, this, &Form1::PointModeChosen);
    QObject::connect(actLinkMode_, &QAction::triggered, this, &Form1::LinkModeChosen);
    QObject::connect(actSelection_, &QAction::triggered, this, &Form1::SelectionChosen);
    QObject::connect(connect, &QAction::triggered, this, &Form1::OpenConnectDialog);
    QObject::connect(actPolygonMode_, &QAction::triggered, this, &Form1::PolygonModeToggled);
    // PolygonDeleted opens no step here by itself, so it is wrapped in Edit to make the deletion
    // one undoable step.
    QObject::connect(actPolygonDelete_, &QAction::triggered, this,
                     [this] { document_->Edit([this] { PolygonDeleted(); }); });
    // The search times the design as the editor holds it.
    QObject::connect(functions, &QMenu::aboutToShow, this, [this] {
        // Evaluated each time the menu opens. These two items get no shortcut here, so their state
        // matters only while the menu is on show; giving them one would call for an update at
        // other times as well.
        actOptimize_->setEnabled(scene().Editing == kTrue && !document_->IsReading());
        actRace_->setEnabled(scene().Editing == kTrue && !document_->IsReading());
    });
    QObject::connect(actOptimize_, &QAction::triggered, this, &Form1::OpenOptimizeDialog);
    QObject::connect(actRace_, &QAction::triggered, this, &Form1::OpenRaceDialog);
    QObject::connect(actUndo_, &QAction::triggered, this, [this] { document_->Undo(); });
    QObject::connect(actRedo_, &QAction::triggered, this, [this] { document_->Redo(); });
    QObject::connect(options, &QAction::triggered, this, &Form1::OpenOptionsDialog);
    QObject::connect(about, &QAction::triggered, this, &Form1::OpenAboutDialog);
    QObject::connect(keys, &QAction::triggered, this, &Form1::OpenKeysWindow);
    QObject::connect(guide, &QAction::triggered, this, &Form1::OpenGuide);
}

// Toolbar1 is created before the event filter is installed, because eventFilter resizes it through
// that member. The width taken here is only the starting one.
void Form1::BuildToolbar(QWidget* central) {
    // A plain child of the client area, as the designed window has it, not a dock toolbar.
    Toolbar1 = new QToolBar(central);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setGeometry(0, 0, central->width(), TwipsToPixels(360));
    // Docked to the top edge: it follows the width of a resized window.
    central->installEventFilter(this);

    struct ButtonDesign {
        const char* key;
        bool toggle;
        const char* tooltip;
        const char* icon;
    };
    // Row i fills toolbarButtons_[i], and a row with a null key makes a separator that still takes
    // its slot. Inserting or removing a row therefore shifts the number of every later button, and
    // the array size and the loop bound of 11 must change with it.
    static const ButtonDesign kButtons[11] = {
        {"New", false, "Новый", "New"},
        {"Open", false, "Загрузить", "Open"},
        {"Save", false, "Сохранить проект", "Save"},
        {nullptr, false, nullptr, nullptr},
        {"NowVidelenie0", true, "Режим редактирования точек", "Macro"},
        {"NowVidelenie1", true, "Режим редактирования линий", "LINE"},
        {nullptr, false, nullptr, nullptr},
        {"SoedinVseTochk", false, "Соединить все точки в диаметре", "KEY06"},
        {nullptr, false, nullptr, nullptr},
        {"Pause", true, "Пауза: остановить и продолжить анимацию (Пробел)", "Pause"},
        {"Step", false, "Шаг: один такт анимации во время паузы (точка)", "Step"},
    };
    for (int i = 0; i < 11; ++i) {
        const ButtonDesign& design = kButtons[i];
        if (design.key == nullptr) {
            toolbarButtons_[i] = Toolbar1->addSeparator();
            continue;
        }
        QAction* button = Toolbar1->addAction(ToolbarIcon(design.icon), QString());
        button->setObjectName(design.key);
        button->setToolTip(QString::fromUtf8(design.tooltip));
        button->setCheckable(design.toggle);
        toolbarButtons_[i] = button;
    }
    // The selection tool is added after the table, in slot 11, so the numbers of the buttons
    // before it stay as they are; ToolbarButton(12) returns it.
    QAction* selectTool = Toolbar1->addAction(ToolbarIcon("Select"), QString());
    selectTool->setObjectName("SelectTool");
    selectTool->setToolTip(QStringLiteral("Инструмент выделения: отметить точки щелчком или "
                                          "рамкой и перетащить отмеченные (S)"));
    selectTool->setCheckable(true);
    toolbarButtons_[11] = selectTool;
    // Pause and the single tick only during animation, where the file commands are off.
    for (int index : {10, 11})
        ToolbarButton(index)->setEnabled(false);
    // One connection serves the whole toolbar: Qt passes the triggered action, and ToolbarClicked
    // has to tell the buttons apart.
    QObject::connect(Toolbar1, &QToolBar::actionTriggered, this, &Form1::ToolbarClicked);
}

// Numbers count from 1 and include separators: 10 gives slot 9, Pause, and 11 gives slot 10, Step.
// A number outside 1 to 12 gives nullptr, while 4, 7 and 9 give a separator's action, not null.
QAction* Form1::ToolbarButton(int index) const {
    return index >= 1 && index <= 12 ? toolbarButtons_[index - 1] : nullptr;
}

// Called once per window: a second call would connect everything again, and each signal would then
// run its handlers twice.
void Form1::ConnectControls() {
    QObject::connect(document_.get(), &Document::captionChanged, this, &Form1::setWindowTitle);
    QObject::connect(document_.get(), &Document::historyChanged, this, &Form1::UpdateUndoItems);
    QObject::connect(document_.get(), &Document::restored, this, &Form1::ShowRestored);
    QObject::connect(player_.get(), &Player::ticked, this, &Form1::Redraw);
    QObject::connect(player_.get(), &Player::stateChanged, this, &Form1::ShowPlayState);
    QObject::connect(player_.get(), &Player::motionChanged, motionStatus_, &QLabel::setText);

    // While paused nothing else redraws the frame, so every change shows at once.
    const auto changed = [this](auto apply) {
        // The value is applied before the redraw, so the frame shows the new setting. The
        // parameter pack lets one wrapper serve signals that carry a value and linkWidthToggled,
        // whose handler takes none.
        return [this, apply](auto... value) {
            apply(value...);
            if (AnimationPaused())
                Redraw();
        };
    };
    QObject::connect(panel_, &ParameterPanel::frictionChanged, this,
                     changed([this](float friction) { scene().settings.Friction = friction; }));
    // The rate and the stiffness are stored with the design but belong to their bars: no undo
    // step, but unsaved all the same.
    QObject::connect(panel_, &ParameterPanel::stiffnessChanged, this,
                     changed([this](float stiffness) {
                         // The stiffness goes through SetLinkStiffness and not a plain assignment,
                         // unlike the rate below. ChangedOutsideHistory follows the change, so the
                         // document is told once the scene holds the new value.
                         SetLinkStiffness(scene(), stiffness);
                         document_->ChangedOutsideHistory();
                     }));
    QObject::connect(panel_, &ParameterPanel::muscleRateChanged, this, changed([this](float rate) {
                         scene().design.MuscleRate = rate;
                         document_->ChangedOutsideHistory();
                     }));
    // Like friction, gravity is written to the scene's settings and not its design, and the
    // document is not told of a change.
    QObject::connect(panel_, &ParameterPanel::gravityChanged, this,
                     changed([this](float gravity) { scene().settings.Gravity = gravity; }));
    QObject::connect(panel_, &ParameterPanel::linkWidthToggled, this, changed([this] {
                         scene().display.PicDrawWidth =
                             ToggledLinkWidth(scene().display.PicDrawWidth);
                     }));

    QObject::connect(Start, &QPushButton::clicked, this, &Form1::StartupRoutine);
    QObject::connect(Red, &QPushButton::clicked, this, &Form1::RedClick);
    QObject::connect(picWidget_, &SurfaceWidget::pointerMoved, this, &Form1::PicMoved);
    QObject::connect(picWidget_, &SurfaceWidget::pointerPressed, this,
                     [this](int button, int modifiers, float x, float y) {
                         // The selection tool is asked first; only a press it does not take, shown
                         // by false, reaches PicPressed, so one press never starts both gestures.
                         if (!SelectPressed(button, modifiers, x, y))
                             PicPressed(button, modifiers);
                     });
    // For a button other than the left, the test stops before SelectReleased and PointerReleased
    // runs at once. A left release goes to PointerReleased only when SelectReleased returns false.
    QObject::connect(picWidget_, &SurfaceWidget::pointerReleased, this,
                     [this](int button, int, float x, float y) {
                         // The selection tool's gestures are the left button's.
                         if (button != kLeftButton || !SelectReleased(x, y))
                             PointerReleased(scene());
                     });
    QObject::connect(picWidget_, &SurfaceWidget::pointerDoubleClicked, this,
                     [this] { PointerDoubleClicked(scene()); });
    QObject::connect(grafikWidget_, &SurfaceWidget::pointerPressed, this,
                     [this](int, int, float x, float y) { GrafikPressed(x, y); });
    QObject::connect(grafikWidget_, &SurfaceWidget::pointerMoved, this, [this] { GrafikMoved(); });
}

// The handlers are tried in turn and the first to return true consumes the event, so their order
// is the priority of the keys: a key the selection drag takes never reaches the play keys. A
// resize is not consumed here; after the toolbar is fitted it goes on to the base class. Only the
// width changes, and the height keeps the value BuildToolbar gave it.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (CameraEvent(watched, event) || SelectionDragKeyPressed(watched, event) ||
        PlayKeyPressed(watched, event) || SelectionKeyPressed(watched, event))
        return true;
    // The toolbar is docked to the top edge of the client area and follows its width.
    if (event->type() == QEvent::Resize && watched == centralWidget())
        Toolbar1->resize(centralWidget()->width(), Toolbar1->height());
    return QMainWindow::eventFilter(watched, event);
}
