/*
 * Fills a two-column table from a constant list of key names and meanings, with a note and a Close
 * button below it. The list is only text: no shortcut is bound here, so a changed key has to be
 * changed in this list as well. The window keeps no state of its own, and the table takes its row
 * count from the list.
 */
#include "KeysWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Both pointers refer to string literals, which live as long as the program, so the list can be
// constexpr and nothing has to be freed.
struct KeyRow {
    const char* keys;
    const char* meaning;
};

// Rows appear in this order. A new entry needs no other change, since the constructor sizes the
// table with std::size. The text has to be UTF-8, because it is decoded with fromUtf8.
constexpr KeyRow kKeys[] = {
    {"F1", "Руководство"},
    {"Ctrl+N", "Новый проект"},
    {"Ctrl+O", "Загрузить проект"},
    {"Ctrl+S", "Сохранить проект"},
    {"Ctrl+Shift+S", "Сохранить проект как"},
    {"Ctrl+Z", "Отменить"},
    {"Ctrl+Y, Ctrl+Shift+Z", "Повторить"},
    {"F5", "Play / Редактор: запустить анимацию или вернуться в редактор"},
    {"Пробел, Pause", "Пауза анимации и продолжение"},
    {"Точка", "Один такт анимации во время паузы"},
    {"S", "Инструмент выделения"},
    {"Щелчок", "Инструмент выделения: отметить только эту точку; по пустому месту — снять "
               "отметки"},
    {"Shift+щелчок", "Инструмент выделения: добавить точку к отмеченным"},
    {"Ctrl+щелчок", "Инструмент выделения: поставить или снять отметку точки"},
    {"Рамка мышью", "Инструмент выделения: отметить точки внутри (с Shift — добавить)"},
    {"Перетаскивание", "Инструмент выделения: сдвинуть отмеченные точки по клеткам"},
    {"Esc", "Снять выделение; во время перетаскивания — вернуть точки на место"},
    {"Ctrl+X", "Вырезать отмеченные точки"},
    {"Ctrl+C", "Копировать отмеченные точки"},
    {"Ctrl+V", "Вставить у курсора"},
    {"Ctrl+D", "Дублировать отмеченные точки"},
    {"Delete", "Удалить отмеченные точки и их связи"},
    {"Ctrl+A", "Выделить всё"},
    {"Стрелки", "Сдвинуть отмеченные точки на клетку (в редакторе)"},
    {"Shift+стрелки", "Сдвинуть отмеченные точки на пять клеток"},
    {"Ctrl+колесо", "Увеличить или уменьшить вид у указателя, от 1× до 8×"},
    {"Средняя кнопка", "Сдвинуть вид перетаскиванием"},
    {"Пробел+мышь", "Сдвинуть вид перетаскиванием"},
    {"Ctrl+0", "Масштаб 100%: вся арена"},
    {"Стрелки влево и вправо, PageUp и PageDown",
     "В окне «Соединение точек в радиусе»: радиус на 1, на 10"},
};

} // namespace

KeysWindow::KeysWindow(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("frmKeys"));
    setWindowTitle(QStringLiteral("Клавиши"));
    // The window deletes itself when closed, and its table, note and buttons go with it as its
    // children.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* table = new QTableWidget(static_cast<int>(std::size(kKeys)), 2, this);
    table->setObjectName(QStringLiteral("KeysTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Клавиша"), QStringLiteral("Действие")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Row numbers of the table and indexes of kKeys are the same, so the loop cannot run past the
    // list. The table takes ownership of the items.
    for (int row = 0; row < table->rowCount(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(kKeys[row].keys)));
        table->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(kKeys[row].meaning)));
    }
    // The columns are measured only now, when the cells hold their text; before the loop only the
    // headers would count. The last column then stretches over whatever width is left.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    // A text box has the focus from the start and keeps its own keys.
    auto* note = new QLabel(
        QStringLiteral(
            "Клавиши выделения действуют, когда указатель над полем или фокус не в текстовом поле; "
            "стрелки в текстовом поле двигают курсор."),
        this);
    note->setObjectName(QStringLiteral("KeysNote"));
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("KeysClose"));
    // A Close button has the reject role, so its click arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(620, 560);
}
