#pragma once
// Runs part of a test as the program runs on a desktop set up for another language: the C library's
// locale (which the application object takes from LANG at start-up, and which printf, strtod and
// streams follow) and Qt's default locale both become the named one for the lifetime of the object,
// and both are put back afterwards.
//
// Many machines carry only the C locales. When the named one is not installed, it is made once per
// test run from the system's locale sources with localedef, into a private folder found through
// LOCPATH; where that cannot be done either, available() is false and the test says so by skipping.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <map>
#include <memory>
#include <string>

namespace kv::test {

class DesktopLocale
{
public:
    // name: a C library locale such as "de_DE.UTF-8"; its language part names Qt's default locale.
    explicit DesktopLocale(const char *name)
        : DesktopLocale(name, QLocale(QString::fromLatin1(name).section(u'.', 0, 0)))
    {
    }
    // qt: Qt's default locale for the while; QLocale() keeps the current one.
    DesktopLocale(const char *name, const QLocale &qt)
        : m_oldC(currentCLocale()), m_oldQt(QLocale())
    {
        m_available = std::setlocale(LC_ALL, name) != nullptr;
        if (!m_available) {
            const QString folder = madeFolder(QString::fromLatin1(name));
            if (!folder.isEmpty())
                m_available = setLocaleFrom(folder, name);
        }
        if (m_available)
            QLocale::setDefault(qt);
        else
            std::setlocale(LC_ALL, m_oldC.c_str());
    }
    ~DesktopLocale()
    {
        std::setlocale(LC_ALL, m_oldC.c_str());
        QLocale::setDefault(m_oldQt);
    }
    DesktopLocale(const DesktopLocale &) = delete;
    DesktopLocale &operator=(const DesktopLocale &) = delete;

    bool available() const { return m_available; }

private:
    static std::string currentCLocale()
    {
        const char *current = std::setlocale(LC_ALL, nullptr);
        return current ? current : "C";
    }

    // LOCPATH only while the made locale is loaded: the C library looks nowhere else then, and the
    // locale the test began with must be found again when it is put back.
    static bool setLocaleFrom(const QString &folder, const char *name)
    {
        const bool had = qEnvironmentVariableIsSet("LOCPATH");
        const QByteArray old = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(folder));
        const bool set = std::setlocale(LC_ALL, name) != nullptr;
        if (had)
            qputenv("LOCPATH", old);
        else
            qunsetenv("LOCPATH");
        return set;
    }

    // The folder holding the locale made for this run, or "" when it cannot be made here. Each locale
    // has a folder of its own, made before the C library is ever sent to look in it: it remembers a
    // locale it did not find in a folder and would not look there again.
    static QString madeFolder(const QString &name)
    {
        static std::map<QString, std::unique_ptr<QTemporaryDir>> folders;
        if (const auto found = folders.find(name); found != folders.end())
            return found->second ? found->second->path() : QString();
        std::unique_ptr<QTemporaryDir> &folder = folders[name];
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        auto made = std::make_unique<QTemporaryDir>();
        if (localedef.isEmpty() || !made->isValid())
            return {};
        const QString charset = name.section(u'.', 1);
        QProcess process;
        process.start(localedef, {QStringLiteral("-i"), name.section(u'.', 0, 0), QStringLiteral("-f"),
                                  charset.isEmpty() ? QStringLiteral("UTF-8") : charset, made->filePath(name)});
        if (!process.waitForFinished(60000) || !QDir(made->filePath(name)).exists())
            return {};
        folder = std::move(made);
        return folder->path();
    }

    std::string m_oldC;
    QLocale m_oldQt;
    bool m_available = false;
};

} // namespace kv::test
