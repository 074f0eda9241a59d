#pragma once
// Runs a test with the C library set up as on a German or French desktop, where the decimal mark is a
// comma: QApplication takes the desktop's locale into the C library (setlocale(LC_ALL, "")), so
// printf and strtod then write and read numbers with that comma. Where no such locale is installed,
// one is built with localedef into a private folder named by LOCPATH. Everything is put back when
// the object goes; available() is false when no comma locale could be had.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <memory>
#include <string>

namespace kv::test {

class CommaDecimalDesktop
{
public:
    CommaDecimalDesktop()
        : m_old(std::setlocale(LC_ALL, nullptr)), m_hadLocPath(qEnvironmentVariableIsSet("LOCPATH")),
          m_oldLocPath(qgetenv("LOCPATH"))
    {
        for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"})
            if (take(name))
                return;
        const QString folder = builtLocales();
        if (folder.isEmpty())
            return;
        qputenv("LOCPATH", QFile::encodeName(folder));
        take("de_DE.UTF-8");
    }
    ~CommaDecimalDesktop()
    {
        std::setlocale(LC_ALL, m_old.c_str());
        if (m_hadLocPath)
            qputenv("LOCPATH", m_oldLocPath);
        else
            qunsetenv("LOCPATH");
    }
    CommaDecimalDesktop(const CommaDecimalDesktop &) = delete;
    CommaDecimalDesktop &operator=(const CommaDecimalDesktop &) = delete;

    bool available() const { return m_available; }

private:
    // The folder with a German locale built once for the whole test run; empty when it cannot be built.
    static QString builtLocales()
    {
        static const std::unique_ptr<QTemporaryDir> folder = [] {
            auto dir = std::make_unique<QTemporaryDir>();
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (!dir->isValid() || localedef.isEmpty())
                return std::unique_ptr<QTemporaryDir>();
            QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                          QStringLiteral("UTF-8"), QDir(dir->path()).filePath(QStringLiteral("de_DE.UTF-8"))});
            return dir;
        }();
        return folder ? folder->path() : QString();
    }

    bool take(const char *name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        if (std::localeconv()->decimal_point[0] != ',') {
            std::setlocale(LC_ALL, m_old.c_str());
            return false;
        }
        m_available = true;
        return true;
    }

    std::string m_old;
    bool m_hadLocPath;
    QByteArray m_oldLocPath;
    bool m_available = false;
};

} // namespace kv::test
