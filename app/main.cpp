#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "platform/Database.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

// The program folder: the executable's folder when it is writable (a build tree, a portable copy),
// otherwise the per-user data folder.
static QString programFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable())
        return exeDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("StockKeeper"));
    const QString path = QDir(programFolder()).filePath(QStringLiteral("storage.dat"));
    const QString password = kv::AccountSetPassword();
    QString text;
    try {
        if (QFileInfo::exists(path)) {
            kv::OpenOptions options;
            options.password = password;
            kv::Database::open(path, options);
            text = QStringLiteral("已打开帐套: %1").arg(QDir::toNativeSeparators(path));
        } else {
            kv::CreateAccountSet(path, password);
            text = QStringLiteral("已建立新帐套: %1").arg(QDir::toNativeSeparators(path));
        }
    } catch (const kv::DbError &e) {
        text = QStringLiteral("%1\n\n错误:[%2]").arg(e.message()).arg(e.number());
    }
    QMessageBox::information(nullptr, QStringLiteral("库存管理"), text);
    return 0;
}
