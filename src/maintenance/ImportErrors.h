#pragma once
// The import error log: the error list of an import run appended as a block of ruled lines to
// "ImportErrors.log" in the program's folder, in the Chinese code page, for the user to read later.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// The log's path in the program folder.
QString ImportErrorLogPath();

// Appends one block: the title with "数据导入错误日志", the date, the column heads, the items as they
// are and their count. Creates the file when missing. False with *error when it cannot be written.
bool AppendImportErrorLog(const QString &path, const QString &programTitle, const QStringList &errors,
                          const QDateTime &now, QString *error = nullptr);

} // namespace kv
