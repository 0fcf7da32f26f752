#include "Form1.h"
#include "Form1Widgets.h"
#include "Icons.h"
#include "SurfaceWidget.h"
#include "Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

namespace {

QFont PointFont(const QWidget* widget, double points, bool bold) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void FitFontToWidth(QLabel* label, int width) {
    QFont font = label->font();
    while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(label->text()) > width)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, QRect geometry,
                       bool readOnly) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setReadOnly(readOnly);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QScrollBar* MakeBar(QWidget* parent, const char* name, Qt::Orientation orientation, int repeatMs,
                    int minimum, int maximum, int value, QRect geometry) {
    QScrollBar* bar = repeatMs > 0 ? new RepeatScrollBar(orientation, repeatMs, parent)
                                   : new QScrollBar(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    bar->setGeometry(geometry);
    return bar;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

void Form1::BuildControls(QWidget* central) {
    // The designed sizes suit a small 8-point face.
    QFont small = central->font();
    small.setPointSizeF(8);
    central->setFont(small);

    picWidget_ = new SurfaceWidget(pic_, ScenePixelToUser, central);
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

    Text2 =
        MakeTextBox(central, "Text2", QStringLiteral("2"), TwipsRect(13560, 960, 495, 285), false);
    Text3 =
        MakeTextBox(central, "Text3", QStringLiteral("1"), TwipsRect(14040, 960, 495, 285), true);
    Text5 =
        MakeTextBox(central, "Text5", QStringLiteral("10"), TwipsRect(14520, 960, 495, 285), true);

    ScrollBar1 = MakeBar(central, "ScrollBar1", Qt::Vertical, 10, 9, 100, 10,
                         TwipsRect(13740, 1260, 255, 2895));
    ScrollBar2 = MakeBar(central, "ScrollBar2", Qt::Vertical, 10, 0, 150, 5,
                         TwipsRect(14220, 1260, 255, 2895));
    ScrollBar5 = MakeBar(central, "ScrollBar5", Qt::Vertical, 10, 0, 100, 60,
                         TwipsRect(14700, 1260, 255, 2895));

    const auto vertical = [central](const char* name, const QString& text, QRect geometry) {
        auto* label = new VerticalLabel(text, central);
        label->setObjectName(name);
        label->setGeometry(geometry);
        return label;
    };
    Label4 = vertical("Label4", QStringLiteral("трение"), TwipsRect(13590, 1500, 165, 2445));
    Label5 = vertical("Label5", QStringLiteral("жесткость"), TwipsRect(14070, 1500, 165, 2445));
    Label3 = vertical("Label3", QStringLiteral("гравитация"), TwipsRect(14550, 1500, 165, 2445));

    Start = new QPushButton(QStringLiteral("Старте"), central);
    Start->setObjectName("Start");
    Start->setGeometry(TwipsRect(12960, 3360, 1215, 495));

    Red = new QPushButton(QString(), central);
    Red->setObjectName("Red");
    Red->setGeometry(TwipsRect(13860, 4200, 1215, 375));
    Red->setFont(PointFont(Red, Red->font().pointSizeF(), true));
    Red->hide();

    Text4 =
        MakeTextBox(central, "Text4", QStringLiteral("0"), TwipsRect(13500, 4320, 375, 255), true);
    Text4->setFont(PointFont(Text4, 6.75, false));
    ScrollBar3 = MakeBar(central, "ScrollBar3", Qt::Vertical, 0, 0, 200, 100,
                         TwipsRect(13500, 4590, 255, 5745));

    grafikWidget_ = new SurfaceWidget(grafik_, MusclePanelPixelToUser, central);
    grafikWidget_->setObjectName("Grafik");
    grafikWidget_->move(TwipsPoint(13740, 4560));
    grafikWidget_->setCursor(Qt::CrossCursor);

    Label1 = MakeLabel(central, "Label1", QStringLiteral("Скорость просчёта:"),
                       TwipsRect(0, 10140, 1575, 195));
    // The speed bar overlaps the label's end; keep the caption clear of it.
    FitFontToWidth(Label1, TwipsToPixels(1500));
    ScrollBar4 = MakeBar(central, "ScrollBar4", Qt::Horizontal, 0, 0, 100, 10,
                         TwipsRect(1500, 10140, 11115, 195));
    Text1 = MakeTextBox(central, "Text1", QStringLiteral("10"), TwipsRect(12600, 10140, 375, 195),
                        true);
    Text1->setFont(PointFont(Text1, 6.75, false));
    Label2 = MakeLabel(central, "Label2", QStringLiteral("V -"), TwipsRect(13020, 10140, 435, 195));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Every control inside, with the grafik panel's right edge the widest.
    central->setMinimumSize(TwipsToPixels(15090), TwipsToPixels(10140 + 195));
}

void Form1::BuildMenus() {
    QMenuBar* bar = menuBar();
    const auto menu = [bar](const char* name) {
        QMenu* m = bar->addMenu(QString::fromUtf8(name));
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };
    const auto item = [](QMenu* m, const char* name, const char* caption) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };

    menuFile_ = menu("Файл");
    actNew_ = item(menuFile_, "Новый", "Новый");
    actNew_->setEnabled(false);
    menuFile_->addSeparator();
    actLoad_ = item(menuFile_, "Загрузить2", "Загрузить");
    actSave_ = item(menuFile_, "СохранитьПроект", "Сохранить Проект");
    actSaveAs_ = item(menuFile_, "СохранитьПроектКак2", "Сохранить Проект Как...");
    QAction* exit = item(menuFile_, "Выход", "Выход");

    menuEdit_ = menu("Правка");
    actPointMode_ = item(menuEdit_, "РежимРедактТочек", "Режим редакт. точек");
    actPointMode_->setCheckable(true);
    actPointMode_->setChecked(true);
    actPointMode_->setEnabled(false);
    actLinkMode_ = item(menuEdit_, "РежимРедактСоединений", "Режим редакт. соединений");
    actLinkMode_->setCheckable(true);
    actLinkMode_->setEnabled(false);
    menuEdit_->addSeparator();
    actSelection_ = item(menuEdit_, "Выделение", "Выделение");
    actSelection_->setCheckable(true);

    QMenu* functions = menu("Функции");
    QAction* connect = item(functions, "СоединитьТочкиВРадиусе", "Соединить точки в радиусе");
    functions->addSeparator();
    actPolygonMode_ = item(functions, "СозданиеПолигона", "Создание полигона");
    actPolygonMode_->setCheckable(true);
    actPolygonDelete_ = item(functions, "УдалениеПолигона", "Удаление полигона");

    QMenu* view = menu("Вид");
    QAction* options = item(view, "Параметры", "Параметры...");

    QMenu* help = menu("Помощь");
    QAction* about = item(help, "ОпрограммеБрусвит", "О программе Брусвит...");

    QObject::connect(menuFile_, &QMenu::aboutToShow, this, &Form1::FileMenuOpened);
    QObject::connect(menuEdit_, &QMenu::aboutToShow, this, &Form1::EditMenuOpened);
    QObject::connect(actNew_, &QAction::triggered, this, &Form1::NewClicked);
    QObject::connect(actLoad_, &QAction::triggered, this, &Form1::LoadClicked);
    QObject::connect(actSave_, &QAction::triggered, this, &Form1::SaveClicked);
    QObject::connect(actSaveAs_, &QAction::triggered, this, &Form1::SaveAsClicked);
    QObject::connect(exit, &QAction::triggered, this, &Form1::ExitProgram);
    QObject::connect(actPointMode_, &QAction::triggered, this, &Form1::PointModeChosen);
    QObject::connect(actLinkMode_, &QAction::triggered, this, &Form1::LinkModeChosen);
    QObject::connect(actSelection_, &QAction::triggered, this, &Form1::SelectionChosen);
    QObject::connect(connect, &QAction::triggered, this, &Form1::OpenConnectDialog);
    QObject::connect(actPolygonMode_, &QAction::triggered, this, &Form1::PolygonModeToggled);
    QObject::connect(actPolygonDelete_, &QAction::triggered, this, &Form1::PolygonDeleted);
    QObject::connect(options, &QAction::triggered, this, &Form1::OpenOptionsDialog);
    QObject::connect(about, &QAction::triggered, this, &Form1::OpenAboutDialog);
}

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
    static const ButtonDesign kButtons[8] = {
        {"New", false, "Новый", "New"},
        {"Open", false, "Загрузить", "Open"},
        {"Save", false, "Сохранить проект", "Save"},
        {nullptr, false, nullptr, nullptr},
        {"NowVidelenie0", true, "Режим редактирования точек", "Macro"},
        {"NowVidelenie1", true, "Режим редактирования линий", "LINE"},
        {nullptr, false, nullptr, nullptr},
        {"SoedinVseTochk", false, "Соединить все точки в диаметре", "KEY06"},
    };
    for (int i = 0; i < 8; ++i) {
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
    QObject::connect(Toolbar1, &QToolBar::actionTriggered, this, &Form1::ToolbarClicked);
}

QAction* Form1::ToolbarButton(int index) const {
    return index >= 1 && index <= 8 ? toolbarButtons_[index - 1] : nullptr;
}
