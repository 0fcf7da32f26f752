#pragma once

// Shared pieces of the main window's GUI tests: fakes for the desktop services, a shown window
// built on them, and helpers that click the scene view at scene coordinates.

#include "project/FileCommands.h"
#include "shell/Form1.h"
#include "widgets/Platform.h"
#include "widgets/SurfaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

class FakeFileChooser : public FileChooser {
  public:
    std::optional<QString> openAnswer; // nothing: the user cancels
    std::optional<QString> saveAnswer;
    int opens = 0;
    int saves = 0;

    std::optional<QString> ChooseFileToOpen(QWidget*) override {
        ++opens;
        return openAnswer;
    }
    std::optional<QString> ChooseFileToSave(QWidget*) override {
        ++saves;
        return saveAnswer;
    }
    std::optional<QString> animationAnswer;
    std::optional<QString> pageAnswer;
    int animations = 0;
    std::optional<QString> ChooseAnimationToSave(QWidget*) override {
        ++animations;
        return animationAnswer;
    }
    std::optional<QString> ChoosePageToSave(QWidget*) override { return pageAnswer; }
};

class FakeMessageSink : public MessageSink {
  public:
    QStringList texts;    // every message and warning, in order
    QStringList warnings; // the warnings among them
    QStringList questions;
    bool answer = false; // what the user answers every question
    void ShowMessage(QWidget*, const QString&, const QString& text) override { texts << text; }
    void ShowWarning(QWidget*, const QString&, const QString& text) override {
        texts << text;
        warnings << text;
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        return answer;
    }
};

class FakeBeeper : public Beeper {
  public:
    int beeps = 0;
    void Beep() override { ++beeps; }
};

class FakeRegistry : public RegistryReader {
  public:
    std::optional<QString> ReadLocalMachineString(const QString&, const QString&) const override {
        return std::nullopt;
    }
};

class FakeLauncher : public ProcessLauncher {
  public:
    QStringList started;
    bool StartProgram(const QString& path) override {
        started << path;
        return false;
    }
};

// A main window on fakes, shown and exposed so that real mouse input reaches it.
struct Harness {
    FakeFileChooser files;
    FakeMessageSink messages;
    FakeBeeper beeper;
    FakeRegistry registry;
    FakeLauncher launcher;
    std::unique_ptr<Form1> window;

    explicit Harness(char separator = '.') {
        window = std::make_unique<Form1>(files, messages, beeper, registry, launcher);
        window->SetDecimalSeparator(separator);
        window->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window.get());
        // The pointer starts away from the window, so that the first move of a test is a move.
        QCursor::setPos(0, 0);
        QApplication::processEvents();
    }

    Form1& form() { return *window; }
    Scene& scene() { return window->scene(); }

    template <typename T> T* child(const char* name) const {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    QLineEdit* text(const char* name) const { return child<QLineEdit>(name); }
    QScrollBar* bar(const char* name) const { return child<QScrollBar>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QLabel* label(const char* name) const { return child<QLabel>(name); }
    QMenu* menu(const char* name) const { return child<QMenu>(name); }
    SurfaceWidget* pic() const { return window->picWidget(); }
    SurfaceWidget* grafik() const { return window->grafikWidget(); }

    // The widget position of the scene view's pixel that maps back into the cell of (x, y).
    QPoint SceneSpot(float x, float y) const {
        return pic()->PicturePixelToWidget(static_cast<int>(x * 6.87), static_cast<int>(y * 6.49));
    }
    // The widget position of the muscle panel's pixel nearest below (bias, phase).
    QPoint PanelPoint(float bias, float phase) const {
        return grafik()->PicturePixelToWidget(static_cast<int>(bias * 85),
                                              static_cast<int>(phase * 381 / 15));
    }

    void MoveOnScene(float x, float y) { QTest::mouseMove(pic(), SceneSpot(x, y)); }
    // A move to the cell, then a click there, as a user's hand does it.
    void ClickOnScene(float x, float y, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        MoveOnScene(x, y);
        QTest::mouseClick(pic(), button, modifiers, SceneSpot(x, y));
    }
    // A double-click as the hand makes it: press, release, then the double-click in place of
    // the second press, and its release.
    void DoubleClickOnScene(float x, float y) {
        MoveOnScene(x, y);
        QTest::mouseClick(pic(), Qt::LeftButton, Qt::NoModifier, SceneSpot(x, y));
        QTest::mouseDClick(pic(), Qt::LeftButton, Qt::NoModifier, SceneSpot(x, y));
        QTest::mouseRelease(pic(), Qt::LeftButton, Qt::NoModifier, SceneSpot(x, y));
    }
    void ClickOnPanel(float bias, float phase) {
        QTest::mouseMove(grafik(), PanelPoint(bias, phase));
        QTest::mouseClick(grafik(), Qt::LeftButton, Qt::NoModifier, PanelPoint(bias, phase));
    }

    // Opens a top-level menu as the user does, so that its opening rule runs, and closes it.
    void OpenMenu(const char* name) {
        QMenu* m = menu(name);
        emit m->aboutToShow();
    }

    // A real click on a toolbar button's widget; a disabled button ignores it.
    void ClickToolbar(int index) {
        auto* bar = child<QToolBar>("Toolbar1");
        QTest::mouseClick(bar->widgetForAction(window->ToolbarButton(index)), Qt::LeftButton);
    }

    void ClickRed() { QTest::mouseClick(button("Red"), Qt::LeftButton); }

    // The design as plain numbers, to compare before and after.
    struct DesignCopy {
        std::vector<float> points; // X, Y of each point
        std::vector<int> links;    // P1, P2, IsMuscle of each link
        bool operator==(const DesignCopy&) const = default;
    };
    DesignCopy Design() {
        DesignCopy copy;
        for (const ScenePoint& p : scene().design.Points) {
            copy.points.push_back(p.X);
            copy.points.push_back(p.Y);
        }
        for (const SceneLink& l : scene().design.Links) {
            copy.links.push_back(l.P1);
            copy.links.push_back(l.P2);
            copy.links.push_back(l.IsMuscle);
        }
        return copy;
    }
};

// A double-click on a widget as the hand makes it (see Harness::DoubleClickOnScene).
inline void DoubleClick(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// Every GUI test program runs offscreen unless told otherwise, also when started outside ctest,
// and keeps its state files (the recovery files) and its settings in a folder of its own.
// Calls `seen` with every widget named `name` as it is shown, a dialog included while its
// own event loop runs.
class ShowWatcher : public QObject {
  public:
    ShowWatcher(const char* name, std::function<void(QWidget*)> seen)
        : name_(name), seen_(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == name_)
            seen_(static_cast<QWidget*>(watched));
        return false;
    }

  private:
    QString name_;
    std::function<void(QWidget*)> seen_;
};

#define FORM1_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QTemporaryDir stateHome;                                                                   \
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());                                      \
        qputenv("XDG_CONFIG_HOME", (stateHome.path() + "/config").toUtf8());                       \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
