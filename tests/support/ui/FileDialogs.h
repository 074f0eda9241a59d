#pragma once
// Chooses a file in Qt's own file dialog as the user does.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

namespace kv::test {

// selectFile moves to the file's folder but leaves the name box as it was while that box has the
// focus (the dialog may be the active window already); the name is then typed there, as the user
// would, so the dialog never accepts an older name or none.
inline void chooseInDialog(QFileDialog &dialog, const QString &path)
{
    dialog.selectFile(path);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name && name->hasFocus())
        name->setText(QFileInfo(path).isAbsolute() ? QFileInfo(path).fileName() : path);
}

} // namespace kv::test
