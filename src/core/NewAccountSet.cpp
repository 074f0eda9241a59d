#include "core/NewAccountSet.h"

#include "core/Schema.h"
#include "core/SchemaSeed.h"
#include "core/SchemaViews.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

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
    CreateAccountSet(path, password);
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
