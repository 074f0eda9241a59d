#include "core/NewAccountSet.h"

#include "core/Schema.h"
#include "core/SchemaSeed.h"
#include "core/SchemaViews.h"

#include "platform/DbError.h"
#include "platform/FileLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <cstdio>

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
    if (!lock.tryLock(std::chrono::minutes(2))) {
        // Only a lock another program holds means the set is in use. A lock that cannot be made at
        // all is a folder that cannot take the set (missing, or nobody may write in it): told it was
        // in use, the user looked for another program that was not there.
        if (lock.error() == QLockFile::LockFailedError)
            throw DbError(DbErr::InUse, QStringLiteral("不能使用 '%1';文件已在使用中。").arg(path));
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能打开文件 '%1'。").arg(path));
    }
    if (QFileInfo::exists(path))
        return false;
    CreateAccountSetInPlace(path, password);
    return true;
}

void CreateAccountSetInPlace(const QString &chosen, const QString &password)
{
    // The set takes the place of the file a link leads to (a set on a shared drive), so the link
    // still leads to it; replacing the link would leave the old set there for every other program.
    const QString path = fileBehindLinks(chosen);
    const QString temporary = path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);   // left by a run of this number that ended before it was renamed
    CreateAccountSet(temporary, password).reset();
    // What the last writer of a file that stands there left beside it (a log not yet written back)
    // belongs to that file: beside the new set, SQLite would read it into the new set. It goes
    // before the new set takes the name, so that a program that dies in between never leaves the
    // new set beside it; one that cannot be taken away keeps the old set, whole with its log.
    bool sideFilesGone = true;
    for (const char *side : {"-wal", "-shm", "-journal"}) {
        const QString sideFile = path + QLatin1String(side);
        QFile::remove(sideFile);
        if (QFileInfo::exists(sideFile))
            sideFilesGone = false;
    }
    if (!sideFilesGone
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能打开文件 '%1'。").arg(path));
    }
}

namespace {

QStringList schemaStatementsMadeIn(const QString &folderTemplate)
{
    const auto folder = folderTemplate.isEmpty() ? std::make_unique<QTemporaryDir>()
                                                  : std::make_unique<QTemporaryDir>(folderTemplate);
    if (!folder->isValid())
        return {};
    QStringList statements;
    try {
        const std::unique_ptr<Database> model =
            CreateAccountSet(folder->filePath(QStringLiteral("model.dat")), QStringLiteral("model"));
        QSqlQuery query = model->exec(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        while (query.next())
            statements << query.value(0).toString();
    } catch (const DbError &) {
        return {};   // a folder that takes the folder but not the file (full)
    }
    return statements;
}

} // namespace

QStringList AccountSetSchemaStatements(const QString &workFolder)
{
    // Without the model a repair of lost schema rows put back only what could still be read: with
    // the temp folder unwritable the repaired set lacked the tables whose definitions were lost.
    QStringList statements = schemaStatementsMadeIn(QString());
    if (statements.isEmpty() && !workFolder.isEmpty())
        statements = schemaStatementsMadeIn(QDir(workFolder).filePath(QStringLiteral(".kvmodel-XXXXXX")));
    return statements;
}

} // namespace kv
