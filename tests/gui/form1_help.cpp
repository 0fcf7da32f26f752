// Помощь: the guide on F1 from the file installed with the program, a warning when that file is
// missing, and every key of the window listed both in Помощь → Клавиши and in the guide.

#include "form1_support.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTextBrowser>

namespace {

QList<QWidget*> Shown(const char* name) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            found << w;
    return found;
}

// A key of a shortcut as the lists write it: Qt's portable text, but Delete in full.
QString Listed(const QKeySequence& key) {
    QString text = key.toString(QKeySequence::PortableText);
    return text == QStringLiteral("Del") ? QStringLiteral("Delete") : text;
}

} // namespace

class Form1HelpTest : public QObject {
    Q_OBJECT

  private slots:
    void f1OpensTheGuide() {
        Harness h;
        QStringList items;
        for (QAction* a : h.menu("Помощь")->actions())
            items << a->objectName() + "=" + a->text();
        QCOMPARE(items, QStringList({"ОпрограммеБрусвит=О программе Брусвит...", "mnuKeys=Клавиши",
                                     "mnuGuide=Руководство"}));
        QVERIFY(!h.form().GuideFile().isEmpty());

        QTest::keyClick(h.window.get(), Qt::Key_F1);
        QCOMPARE(Shown("frmGuide").size(), 1);
        QWidget* guide = Shown("frmGuide").front();
        const QString text = guide->findChild<QTextBrowser*>("GuideText")->toPlainText();
        for (const char* part : {"Режим точек", "Режим связей", "Инструмент выделения", "Полигон",
                                 "Клавиши", "Меню", "Примеры", "brusvit-sim"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The window lets the main window work on, and a second F1 shows the same guide.
        QVERIFY(h.form().isEnabled());
        QTest::keyClick(h.window.get(), Qt::Key_F1);
        QCOMPARE(Shown("frmGuide").size(), 1);
        guide->close();
        QTRY_COMPARE(Shown("frmGuide").size(), 0);
        QVERIFY(h.messages.texts.isEmpty());
    }

    void aMissingGuideIsAWarning() {
        QTemporaryDir empty;
        Harness h;
        h.form().SetGuideFile(empty.filePath("guide.html"));
        h.action("mnuGuide")->trigger();
        QCOMPARE(h.messages.warnings.size(), 1);
        QVERIFY(h.messages.warnings.front().contains("guide.html"));
        QCOMPARE(Shown("frmGuide").size(), 0);
    }

    void everyShortcutIsListedInTheKeysAndTheGuide() {
        Harness h;
        h.action("mnuKeys")->trigger();
        QCOMPARE(Shown("frmKeys").size(), 1);
        auto* table = Shown("frmKeys").front()->findChild<QTableWidget*>("KeysTable");
        QStringList keys;
        for (int row = 0; row < table->rowCount(); ++row)
            keys << table->item(row, 0)->text().split(", ");
        h.action("mnuGuide")->trigger();
        QCOMPARE(Shown("frmGuide").size(), 1);
        const QString guide =
            Shown("frmGuide").front()->findChild<QTextBrowser*>("GuideText")->toPlainText();

        int shortcuts = 0;
        for (QAction* a : h.window->findChildren<QAction*>())
            for (const QKeySequence& key : a->shortcuts()) {
                ++shortcuts;
                QVERIFY2(keys.contains(Listed(key)), qPrintable(Listed(key)));
                QVERIFY2(guide.contains(Listed(key)), qPrintable(Listed(key)));
            }
        QVERIFY(shortcuts > 0);
        for (const char* name : {"frmKeys", "frmGuide"})
            Shown(name).front()->close();
    }

    // The guide's Меню section names every item of every menu as the menu writes it.
    void theGuideNamesEveryMenuItem() {
        Harness h;
        h.action("mnuGuide")->trigger();
        QCOMPARE(Shown("frmGuide").size(), 1);
        const QString guide =
            Shown("frmGuide").front()->findChild<QTextBrowser*>("GuideText")->toPlainText();
        const qsizetype from = guide.indexOf("\nМеню\n");
        QVERIFY(from >= 0);
        const QString menus = guide.mid(from, guide.indexOf("\nПодбор мышц\n", from) - from);
        for (QMenu* menu : h.window->menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(menus.contains(menu->title()), qPrintable(menu->title()));
            for (QAction* a : menu->actions()) {
                const QString text = a->text().remove("...");
                if (!a->isSeparator())
                    QVERIFY2(menus.contains(text), qPrintable(menu->title() + " → " + text));
            }
        }
        Shown("frmGuide").front()->close();
    }
};

FORM1_TEST_MAIN(Form1HelpTest)
#include "form1_help.moc"
