/*
 * Builds the edit menu's items for marked points and runs their commands, the clipboard ones
 * included. Most of the commands that change the design pass through RunOnMarks, which checks the
 * state, edits through the document, draws and refreshes the items; select-all and paste do these
 * steps themselves because they need no marks beforehand. Copying turns the marked points into
 * bytes on the system clipboard, and pasting parses such bytes back before it touches the design.
 * Which items are enabled is worked out in one place, again after each command and whenever the
 * clipboard or the history changes.
 */
#include "Form1.h"
#include "KeysWindow.h"
#include "app/Document.h"
#include "widgets/Icons.h"

#include "project/FileCommands.h"
#include "project/ProjectPart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include <span>
#include <vector>

namespace {

// Copy writes under this format name, and the paste item and paste itself look for it, so all
// three must use the same string.
const QString kPartMime = QString::fromLatin1(kPartMimeType);

// Looks at the offered formats only and does not parse the bytes, so a true result does not
// promise a paste: PasteMarks may still refuse the content.
bool ClipboardHoldsPart() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(kPartMime);
}

} // namespace

// Needs menuEdit_ and document_ to exist already. The items are created first and connected last,
// so no signal connected here can reach UpdateSelectionItems while some of the pointers are unset.
void Form1::BuildSelectionItems() {
    const auto item = [this](const char* name, const char* caption, const QKeySequence& key,
                             const char* tip) {
        QAction* a = menuEdit_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        // An empty sequence, as the mirror and rotate items pass, leaves the item without a
        // shortcut.
        a->setShortcut(key);
        a->setToolTip(QString::fromUtf8(tip));
        return a;
    };
    menuEdit_->addSeparator();
    // The shortcut is a bare letter, which a focused text box would take as typing;
    // SelectionKeyPressed lets it through to this item while the pointer is over the scene view.
    actSelectTool_ = item("ИнструментВыделения", "Инструмент выделения", QKeySequence(Qt::Key_S),
                          "Щелчок отмечает точку (Shift добавляет, Ctrl снимает и ставит "
                          "отметку), рамка по пустому месту отмечает точки внутри, "
                          "перетаскивание отмеченной точки двигает все отмеченные (S)");
    actSelectTool_->setCheckable(true);
    actSelectTool_->setEnabled(false);
    menuEdit_->addSeparator();
    actCut_ = item("Вырезать", "Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X),
                   "Скопировать отмеченные точки с их связями и удалить их (Ctrl+X)");
    actCopy_ = item("Копировать", "Копировать", QKeySequence(Qt::CTRL | Qt::Key_C),
                    "Скопировать отмеченные точки с их связями (Ctrl+C)");
    actPaste_ = item("Вставить", "Вставить", QKeySequence(Qt::CTRL | Qt::Key_V),
                     "Вставить скопированные точки у курсора (Ctrl+V)");
    actDuplicate_ = item("Дублировать", "Дублировать", QKeySequence(Qt::CTRL | Qt::Key_D),
                         "Копия отмеченных точек на клетку правее и ниже (Ctrl+D)");
    actDelete_ = item("Удалить", "Удалить", QKeySequence(Qt::Key_Delete),
                      "Удалить отмеченные точки и их связи (Delete)");
    menuEdit_->addSeparator();
    actMirrorH_ = item("ОтразитьПоГоризонтали", "Отразить по горизонтали", QKeySequence(),
                       "Отразить отмеченные точки слева направо");
    actMirrorV_ = item("ОтразитьПоВертикали", "Отразить по вертикали", QKeySequence(),
                       "Отразить отмеченные точки сверху вниз");
    actRotateCw_ = item("ПовернутьПоЧасовой", "Повернуть на 90° по часовой", QKeySequence(),
                        "Повернуть отмеченные точки на четверть оборота по часовой стрелке");
    actRotateCcw_ =
        item("ПовернутьПротивЧасовой", "Повернуть на 90° против часовой", QKeySequence(),
             "Повернуть отмеченные точки на четверть оборота против часовой стрелки");
    menuEdit_->addSeparator();
    actSelectAll_ = item("ВыделитьВсё", "Выделить всё", QKeySequence(Qt::CTRL | Qt::Key_A),
                         "Отметить все точки (Ctrl+A)");
    actSelectNone_ = item("СнятьВыделение", "Снять выделение", QKeySequence(Qt::Key_Escape),
                          "Снять все отметки; во время перетаскивания — вернуть точки (Esc)");
    // Qt menus do not show the tooltips of their actions by default, so without this the tips set
    // above would stay hidden in the menu.
    menuEdit_->setToolTipsVisible(true);

    QObject::connect(actSelectTool_, &QAction::triggered, this, &Form1::SelectionToolChosen);
    QObject::connect(actCut_, &QAction::triggered, this, &Form1::CutMarks);
    QObject::connect(actCopy_, &QAction::triggered, this, &Form1::CopyMarks);
    QObject::connect(actPaste_, &QAction::triggered, this, &Form1::PasteMarks);
    QObject::connect(actDuplicate_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { DuplicateMarked(s); }); });
    QObject::connect(actDelete_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { DeleteMarked(s); }); });
    QObject::connect(actMirrorH_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { MirrorMarkedHorizontally(s); }); });
    QObject::connect(actMirrorV_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { MirrorMarkedVertically(s); }); });
    QObject::connect(actRotateCw_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { RotateMarkedClockwise(s); }); });
    QObject::connect(actRotateCcw_, &QAction::triggered, this,
                     [this] { RunOnMarks([](Scene& s) { RotateMarkedCounterClockwise(s); }); });
    QObject::connect(actSelectAll_, &QAction::triggered, this, [this] {
        if (scene().Editing == kTrue && !document_->IsReading() && !selectionTool_.Pressed()) {
            document_->Edit([this] { MarkAll(scene()); });
            Draw();
            UpdateSelectionItems();
        }
    });
    // Esc during a drag puts the points back instead.
    QObject::connect(actSelectNone_, &QAction::triggered, this, [this] {
        if (selectionTool_.Pressed())
            CancelMarkedDrag();
        else
            RunOnMarks([](Scene& s) { ClearMarks(s); });
    });
    // Another program can replace the clipboard at any time, which changes whether there is a part
    // to paste.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
                     &Form1::UpdateSelectionItems);
    QObject::connect(document_.get(), &Document::historyChanged, this,
                     &Form1::UpdateSelectionItems);
}

// Does not cover a press of the selection tool in progress; commands that must wait for its
// release test selectionTool_.Pressed() as well.
bool Form1::SelectionCommandsAvailable() const {
    const Scene& s = document_->scene();
    return s.SceneReady == kTrue && s.Editing == kTrue && !document_->IsReading();
}

// Does nothing until BuildSelectionItems has run; actCut_ stands for the whole set, since the
// items are created together.
void Form1::UpdateSelectionItems() {
    if (actCut_ == nullptr)
        return;
    const bool editor = SelectionCommandsAvailable();
    const bool marked = editor && AnyMarked(document_->scene().design);
    // A disabled action ignores its shortcut too, so Ctrl+X without marks does nothing. With no
    // marks but a part on the clipboard, these nine are off while paste is on.
    for (QAction* command : {actCut_, actCopy_, actDuplicate_, actDelete_, actMirrorH_, actMirrorV_,
                             actRotateCw_, actRotateCcw_, actSelectNone_})
        command->setEnabled(marked);
    actPaste_->setEnabled(editor && ClipboardHoldsPart());
    // LastPoint() is an index: a design with a single point gives 0, which must still enable the
    // item.
    actSelectAll_->setEnabled(editor && document_->scene().design.LastPoint() >= 0);
    actSelectTool_->setEnabled(editor);
}

// Refuses while the selection tool is pressed, because the design then holds drag changes that are
// not in the history yet. It does not check that anything is marked, so the command must cope with
// no marks.
void Form1::RunOnMarks(const std::function<void(Scene&)>& command) {
    if (!SelectionCommandsAvailable() || selectionTool_.Pressed())
        return;
    document_->Edit([&] { command(scene()); });
    Draw();
    UpdateSelectionItems();
}

// Reads the design without changing it, so unlike the other commands it makes no document edit.
void Form1::CopyMarks() {
    if (!SelectionCommandsAvailable() || !AnyMarked(scene().design))
        return;
    // The part's bytes for the program, its listing for any other.
    const DesignPart part = CopyMarked(scene().design);
    const std::vector<std::uint8_t> bytes = SerializePart(part.Points, part.Links);
    // The clipboard takes ownership in setMimeData, so this must not be deleted here.
    auto* data = new QMimeData;
    // QByteArray copies the bytes, so the vector may go out of scope afterwards.
    data->setData(kPartMime, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
    data->setText(QString::fromStdString(PartListing(part.Points, part.Links)));
    QApplication::clipboard()->setMimeData(data);
    UpdateSelectionItems();
}

void Form1::CutMarks() {
    if (!SelectionCommandsAvailable() || !AnyMarked(scene().design))
        return;
    // The copy has to come first, since the deletion removes the very points it reads.
    CopyMarks();
    RunOnMarks([](Scene& s) { DeleteMarked(s); });
}

void Form1::PasteMarks() {
    if (!SelectionCommandsAvailable() || selectionTool_.Pressed())
        return;
    // Checked again although the item is disabled without a part: the clipboard may have changed
    // since the last update.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kPartMime))
        return;
    // Must outlive the ParsePart call, which gets a view into these bytes and not a copy.
    const QByteArray raw = data->data(kPartMime);
    const PartResult parsed =
        ParsePart(std::span(reinterpret_cast<const std::uint8_t*>(raw.constData()),
                            static_cast<std::size_t>(raw.size())));
    // Having the right format name does not make the bytes valid; a part that fails to parse is
    // reported before any edit begins.
    if (!parsed) {
        messages_.ShowWarning(this, QString::fromUtf8(kProgramCaption),
                              QString::fromStdString(parsed.failure->reason));
        return;
    }
    const DesignPart part{parsed.Points, parsed.Links};
    bool pasted = false;
    Scene& s = scene();
    // The result leaves the edit through the captured flag, so the warning is shown after the edit
    // has ended and not inside it.
    document_->Edit([&] { pasted = PastePart(s, part, s.editor.CursorX, s.editor.CursorY); });
    if (!pasted) {
        messages_.ShowWarning(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Не удалось вставить из буфера обмена: точки не помещаются на поле "
                           "или их слишком много."));
        return;
    }
    Draw();
    UpdateSelectionItems();
}

void Form1::OpenKeysWindow() {
    (new KeysWindow(this))->show();
}
