#include "Form1.h"
#include "KeysWindow.h"
#include "app/Document.h"
#include "widgets/Icons.h"

#include "project/FileCommands.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace {

// The clipboard's format for a copied part: the bytes a project file holds of it. Other
// programs get the readable listing as text.
const QString kPartMimeType = QStringLiteral("application/x-brusvit-part");

// A part's bytes are those of a project file holding only the part.
QByteArray PartBytes(const DesignPart& part) {
    Scene holder;
    holder.design.Points = part.Points;
    holder.design.Links = part.Links;
    const std::vector<std::uint8_t> bytes = SerializeProject(holder);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

struct ParsedPart : Outcome {
    DesignPart part;
};

ParsedPart ParsePartBytes(const QByteArray& raw) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(raw.constData());
    LoadResult loaded =
        ParseProject(std::span(begin, static_cast<std::size_t>(raw.size())), "буфер обмена");
    ParsedPart parsed;
    parsed.failure = loaded.failure;
    parsed.part.Points = std::move(loaded.design.Points);
    parsed.part.Links = std::move(loaded.design.Links);
    return parsed;
}

// The readable listing: one line per point with its position, one per link with its ends
// (numbered from 1 as listed) and its muscle settings.
QString PartListing(const DesignPart& part) {
    const auto number = [](float value) { return QString::number(value, 'g', 9); };
    QString text;
    for (int i = 0; i <= part.Points.upper(); ++i)
        text += QStringLiteral("точка %1: %2 %3\n")
                    .arg(i + 1)
                    .arg(number(part.Points[i].X), number(part.Points[i].Y));
    for (int i = 0; i <= part.Links.upper(); ++i) {
        const SceneLink& link = part.Links[i];
        text += QStringLiteral("связь %1-%2").arg(link.P1 + 1).arg(link.P2 + 1);
        if (link.IsMuscle == kTrue)
            text += QStringLiteral(", мышца: фаза %1, смещение %2")
                        .arg(number(link.MusclePhase), number(link.MuscleBias));
        text += QStringLiteral(", жёсткость %1\n").arg(number(link.Stiffness));
    }
    return text;
}

bool ClipboardHoldsPart() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(kPartMimeType);
}

} // namespace

void Form1::BuildSelectionItems() {
    const auto item = [this](const char* name, const char* caption, const QKeySequence& key,
                             const char* tip) {
        QAction* a = menuEdit_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(key);
        a->setToolTip(QString::fromUtf8(tip));
        return a;
    };
    menuEdit_->addSeparator();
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
        if (scene().Editing == kTrue && !document_->IsReading() &&
            gesture_.kind == SelectionGesture::Kind::None) {
            document_->Edit([this] { MarkAll(scene()); });
            Draw();
            UpdateSelectionItems();
        }
    });
    // Esc during a drag puts the points back instead.
    QObject::connect(actSelectNone_, &QAction::triggered, this, [this] {
        if (gesture_.kind != SelectionGesture::Kind::None)
            CancelMarkedDrag();
        else
            RunOnMarks([](Scene& s) { ClearMarks(s); });
    });
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
                     &Form1::UpdateSelectionItems);
    QObject::connect(document_.get(), &Document::historyChanged, this,
                     &Form1::UpdateSelectionItems);
}

bool Form1::SelectionCommandsAvailable() const {
    const Scene& s = document_->scene();
    return s.SceneReady == kTrue && s.Editing == kTrue && !document_->IsReading();
}

void Form1::UpdateSelectionItems() {
    if (actCut_ == nullptr)
        return;
    const bool editor = SelectionCommandsAvailable();
    const bool marked = editor && AnyMarked(document_->scene().design);
    for (QAction* command : {actCut_, actCopy_, actDuplicate_, actDelete_, actMirrorH_, actMirrorV_,
                             actRotateCw_, actRotateCcw_, actSelectNone_})
        command->setEnabled(marked);
    actPaste_->setEnabled(editor && ClipboardHoldsPart());
    actSelectAll_->setEnabled(editor && document_->scene().design.LastPoint() >= 0);
    actSelectTool_->setEnabled(editor);
}

void Form1::RunOnMarks(const std::function<void(Scene&)>& command) {
    if (!SelectionCommandsAvailable() || gesture_.kind != SelectionGesture::Kind::None)
        return;
    document_->Edit([&] { command(scene()); });
    Draw();
    UpdateSelectionItems();
}

void Form1::CopyMarks() {
    if (!SelectionCommandsAvailable() || !AnyMarked(scene().design))
        return;
    const DesignPart part = CopyMarked(scene().design);
    auto* data = new QMimeData;
    data->setData(kPartMimeType, PartBytes(part));
    data->setText(PartListing(part));
    QApplication::clipboard()->setMimeData(data);
    UpdateSelectionItems();
}

void Form1::CutMarks() {
    if (!SelectionCommandsAvailable() || !AnyMarked(scene().design))
        return;
    CopyMarks();
    RunOnMarks([](Scene& s) { DeleteMarked(s); });
}

void Form1::PasteMarks() {
    if (!SelectionCommandsAvailable() || gesture_.kind != SelectionGesture::Kind::None)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kPartMimeType))
        return;
    const ParsedPart parsed = ParsePartBytes(data->data(kPartMimeType));
    if (!parsed) {
        // The reader's reason names a file; the clipboard is none, so say what it is.
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Скопированные точки не вставлены: данные в буфере "
                                             "обмена повреждены. Проект не изменён."));
        return;
    }
    bool pasted = false;
    Scene& s = scene();
    document_->Edit(
        [&] { pasted = PastePart(s, parsed.part, s.editor.CursorX, s.editor.CursorY); });
    if (!pasted) {
        messages_.ShowMessage(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Скопированные точки не вставлены: они не помещаются на поле."));
        return;
    }
    Draw();
    UpdateSelectionItems();
}

void Form1::OpenKeysWindow() {
    (new KeysWindow(this))->show();
}
