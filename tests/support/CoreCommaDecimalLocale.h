#pragma once
// Runs a test as the program runs on a desktop whose locale writes numbers with a decimal comma
// (de_DE.UTF-8: "1.234,5"; fr_FR.UTF-8: "1 234,5"). QApplication sets the C library's locale from
// the environment at start-up, so printf, strtod and their kin follow it; Qt's default locale
// follows it too. Both are set for the lifetime of the object and put back afterwards.
//
// A machine may have the locale's source but not the compiled locale; it is then compiled once
// with localedef into a folder of the temp folder that later runs reuse. Where neither can be had,
// active() is false and the test says it was skipped.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <string>
#include <unistd.h>

namespace kv::test {

class CommaDecimalLocale
{
public:
    // name: "de_DE.UTF-8" or "fr_FR.UTF-8"; qtLocale: the same locale as Qt names it.
    CommaDecimalLocale(const char *name, const QLocale &qtLocale)
        : m_hadLocPath(qEnvironmentVariableIsSet("LOCPATH")), m_oldLocPath(qgetenv("LOCPATH")),
          m_oldQtDefault(QLocale())
    {
        if (const char *current = std::setlocale(LC_ALL, nullptr))
            m_oldCLocale = current;
        m_active = std::setlocale(LC_ALL, name) != nullptr;
        if (!m_active && compiled(name)) {
            qputenv("LOCPATH", QFile::encodeName(compiledFolder()));
            m_active = std::setlocale(LC_ALL, name) != nullptr;
        }
        if (m_active)
            QLocale::setDefault(qtLocale);
    }
    ~CommaDecimalLocale()
    {
        if (m_hadLocPath)
            qputenv("LOCPATH", m_oldLocPath);
        else
            qunsetenv("LOCPATH");
        std::setlocale(LC_ALL, m_oldCLocale.empty() ? "C" : m_oldCLocale.c_str());
        QLocale::setDefault(m_oldQtDefault);
    }
    CommaDecimalLocale(const CommaDecimalLocale &) = delete;
    CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;

    bool active() const { return m_active; }

private:
    static QString compiledFolder()
    {
        return QDir::tempPath() + QStringLiteral("/kv-test-locales-") + QString::number(getuid());
    }

    // Compiles the locale into a private folder first and moves it into place whole, so two test
    // runs at once never read a half-written locale.
    static bool compiled(const char *name)
    {
        const QString folder = compiledFolder();
        const QString target = folder + QLatin1Char('/') + QString::fromLatin1(name);
        if (QFileInfo(target + QStringLiteral("/LC_NUMERIC")).exists())
            return true;
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !QDir().mkpath(folder))
            return false;
        QTemporaryDir work(folder + QStringLiteral("/building-XXXXXX"));
        if (!work.isValid())
            return false;
        const QString source = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
        const QString built = work.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QProcess run;
        run.start(localedef, {QStringLiteral("-i"), source, QStringLiteral("-f"), QStringLiteral("UTF-8"), built});
        if (!run.waitForFinished(120000) || !QFileInfo(built + QStringLiteral("/LC_NUMERIC")).exists())
            return false;
        QDir().rename(built, target);   // another run may have put it there first: that one is as good
        return QFileInfo(target + QStringLiteral("/LC_NUMERIC")).exists();
    }

    bool m_hadLocPath;
    QByteArray m_oldLocPath;
    QLocale m_oldQtDefault;
    std::string m_oldCLocale;
    bool m_active = false;
};

} // namespace kv::test
