/*
 * Gives a dialog its names, fixed size and 8-point font, with the size converted from twips.
 */
#include "DesignedDialog.h"

#include "Twips.h"

void SetUpDesignedDialog(QDialog* dialog, const QString& name, const QString& title, int widthTwips,
                         int heightTwips) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // The dialog must be allocated with new, since closing it deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setFixedSize(TwipsRect(0, 0, widthTwips, heightTwips).size());
    QFont small = dialog->font();
    small.setPointSizeF(8);
    dialog->setFont(small);
}
