#include "maintenance/ImportErrors.h"

#include "core/FileHelpers.h"
#include "core/RuledLines.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace kv {

QString ImportErrorLogPath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("ImportErrors.log"));
}

bool AppendImportErrorLog(const QString &path, const QString &programTitle, const QStringList &errors,
                          const QDateTime &now, QString *error)
{
    // Unbuffered: a line the disk refuses is noticed as it is written, with the reason, rather than
    // when the file closes.
    QFile file(path);
    const bool existed = file.exists();
    // A log that cannot be opened is named: the system's text names neither it nor its folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("无法打开文件 ") + QDir::toNativeSeparators(path);
        return false;
    }
    // Where the block begins: a block the disk refuses part-way is taken back, so the log never
    // holds half a block and saving again adds the block once.
    const qint64 start = file.size();
    const QString lead = QStringLiteral(";");
    int ok = WriteRuledLine(programTitle + QStringLiteral("数据导入错误日志"), file, QStringLiteral("#"), lead);
    ok &= WriteRuledLine(QStringLiteral("Date:\t") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), file,
                         QStringLiteral("-"), lead);
    ok &= WriteRuledLine(QStringLiteral("行号\t错误描述\t参考"), file, QString(), lead);
    QStringEncoder encoder("GB18030");
    for (const QString &item : errors) {
        const QByteArray bytes = encoder.encode(item + QStringLiteral("\r\n"));
        ok &= writeWhole(file, bytes) ? 1 : 0;
    }
    ok &= WriteRuledLine(QStringLiteral("Record:\t") + QString::number(errors.size()), file, QStringLiteral("-"), lead);
    ok &= WriteRuledLine(QStringLiteral("END OF THE LOG"), file, QStringLiteral("#"), lead);
    // Closing a file that took its last write clears the error of an earlier refused one.
    const QString refused = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    file.close();
    if (!ok || !refused.isEmpty() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = refused.isEmpty() ? file.errorString() : refused;
        if (existed)
            QFile::resize(path, start);
        else
            QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace kv
