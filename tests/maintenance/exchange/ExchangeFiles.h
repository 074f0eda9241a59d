#pragma once
// Reading back what the export wrote and writing the files an import reads, as another program would.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kv::test {

// The system's Python, which has the xlwt package of the distribution.
inline QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// Runs a Python script with arguments; its standard output, or a failure text starting with "!".
inline QByteArray runPython(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(systemPython(), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "!" + p.readAllStandardError();
    return p.readAllStandardOutput();
}

// One member of a zip file (an .xlsx workbook), as text.
inline QString zipMember(const QString &zip, const QString &member)
{
    return QString::fromUtf8(runPython(QStringLiteral("import sys,zipfile\n"
                                                      "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                                       {zip, member}));
}

} // namespace kv::test
