#pragma once
// What the login and password dialogs share: the key picture beside their fields and the box a
// password is typed into.
#include <QFrame>
#include <QPixmap>

class QDialog;
class QLayout;
class QLineEdit;
class QWidget;

namespace kv {

QPixmap keyPicture(int size = 32);
// Lays out a dialog of that family: the key picture ("imgKey") beside the fields, the two separator
// lines, then the OK and Cancel buttons at the right. The dialog keeps the size of its contents.
void layOutKeyDialog(QDialog *dialog, QLayout *fields, QWidget *upperLine, QWidget *lowerLine, QWidget *ok,
                     QWidget *cancel);
// A horizontal separator line named name.
QFrame *separatorLine(const QString &name, QWidget *parent, QFrame::Shadow shadow = QFrame::Sunken);
// A text box named name that shows each typed character as "*".
QLineEdit *passwordBox(const QString &name, QWidget *parent);

} // namespace kv
