#pragma once
// Runs a test as the program runs on a desktop set up for another language: the C library's locale
// (which Qt takes from LANG at start-up and which printf, strtod and streams follow) and Qt's default
// locale both become the named one for the lifetime of the object, and are put back afterwards.
//
// Many machines carry only the C locales. When the named one is not installed, it is compiled once
// per test run into a private folder with the system's localedef and found there through LOCPATH;
// where that cannot be done either, available() is false and the test says so by skipping.
#include <QByteArray>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <memory>
#include <string>

namespace kv::test {

class ScriptDesktopLocale
{
public:
    // name: a glibc locale such as "de_DE.UTF-8"; its language part names Qt's default locale too.
    explicit ScriptDesktopLocale(const char *name)
        : m_oldC(std::setlocale(LC_ALL, nullptr)), m_oldQt(QLocale())
    {
        m_available = std::setlocale(LC_ALL, name) != nullptr;
        if (!m_available && compiled(name)) {
            // LOCPATH only while the compiled locale is loaded: glibc looks nowhere else then, and
            // the locale the test began with must be found again when it is put back.
            const bool had = qEnvironmentVariableIsSet("LOCPATH");
            const QByteArray old = qgetenv("LOCPATH");
            qputenv("LOCPATH", QFile::encodeName(folder()->path()));
            m_available = std::setlocale(LC_ALL, name) != nullptr;
            if (had)
                qputenv("LOCPATH", old);
            else
                qunsetenv("LOCPATH");
        }
        if (m_available)
            QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    ~ScriptDesktopLocale()
    {
        std::setlocale(LC_ALL, m_oldC.c_str());
        QLocale::setDefault(m_oldQt);
    }
    ScriptDesktopLocale(const ScriptDesktopLocale &) = delete;
    ScriptDesktopLocale &operator=(const ScriptDesktopLocale &) = delete;

    bool available() const { return m_available; }

private:
    static std::unique_ptr<QTemporaryDir> &folder()
    {
        static std::unique_ptr<QTemporaryDir> compiledFolder;
        return compiledFolder;
    }

    static bool compiled(const char *name)
    {
        std::unique_ptr<QTemporaryDir> &folder = ScriptDesktopLocale::folder();
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty())
            return false;
        if (!folder) {
            folder = std::make_unique<QTemporaryDir>();
            if (!folder->isValid())
                return false;
        }
        const QString locale = QString::fromLatin1(name);
        if (QDir(folder->filePath(locale)).exists())
            return true;
        QProcess p;
        p.start(localedef, {QStringLiteral("-i"), locale.section(u'.', 0, 0), QStringLiteral("-f"),
                            locale.section(u'.', 1).isEmpty() ? QStringLiteral("UTF-8") : locale.section(u'.', 1),
                            folder->filePath(locale)});
        return p.waitForFinished(60000) && QDir(folder->filePath(locale)).exists();
    }

    std::string m_oldC;
    QLocale m_oldQt;
    bool m_available = false;
};

} // namespace kv::test
