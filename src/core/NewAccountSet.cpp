#include "core/NewAccountSet.h"

#include "core/Schema.h"
#include "core/SchemaSeed.h"
#include "core/SchemaViews.h"

#include "platform/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>

namespace kv {

std::unique_ptr<Database> CreateAccountSet(const QString &path, const QString &password,
                                           const OpenOptions &options)
{
    std::unique_ptr<Database> db = Database::create(path, password, options);
    try {
        // One transaction: a set that could not be made whole is not left behind half made.
        Transaction trans(*db);
        CreateBuiltInTables(*db);
        CreateSavedQueries(*db);
        SeedSystemRows(*db);
        trans.commit();
    } catch (...) {
        db.reset();
        QFile::remove(path);
        throw;
    }
    return db;
}

bool CreateAccountSetIfMissing(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        return false;
    // Two programs started at once: the second waits here for the first to finish, then finds the
    // set made. A lock left by a program that died is taken over.
    QLockFile lock(path + QStringLiteral(".making"));
    lock.setStaleLockTime(std::chrono::minutes(2));
    if (!lock.tryLock(std::chrono::minutes(2)))
        throw DbError(DbErr::InUse, QStringLiteral("不能使用 '%1';文件已在使用中。").arg(path));
    if (QFileInfo::exists(path))
        return false;
    // Made under another name and renamed into place whole, so nobody ever opens a half-made set.
    const QString temporary = path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    CreateAccountSet(temporary, password).reset();
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能打开文件 '%1'。").arg(path));
    }
    return true;
}

QStringList AccountSetSchemaStatements()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    QStringList statements;
    {
        const std::unique_ptr<Database> model =
            CreateAccountSet(folder.filePath(QStringLiteral("model.dat")), QStringLiteral("model"));
        QSqlQuery query = model->exec(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        while (query.next())
            statements << query.value(0).toString();
    }
    return statements;
}

} // namespace kv
