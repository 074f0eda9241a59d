#pragma once
// An account set another tool changed beneath the program: text appended to the definition the
// schema keeps of one object (an index, a view, a table), as a tool writing the schema directly
// would leave it. The set must be closed by the program while this runs.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kv::test {

inline void appendToStoredDefinition(const QString &path, const QString &object, const QString &tail)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(raw, "UPDATE sqlite_master SET sql = sql || ? WHERE name = ?", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        FAIL() << "the schema cannot be written";
    }
    const QByteArray tailText = tail.toUtf8();
    const QByteArray name = object.toUtf8();
    sqlite3_bind_text(stmt, 1, tailText.constData(), int(tailText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    EXPECT_EQ(sqlite3_changes(raw), 1) << "no object named " << object.toStdString();
    sqlite3_close_v2(raw);
}

} // namespace kv::test
