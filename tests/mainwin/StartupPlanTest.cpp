// The start-up decisions: settings key, which account set to open, the tip of the day, the version
// text, the splash picture and the About window's links.
#include "mainwin/Startup.h"

#include "core/RegistrySettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the start-up decisions as plain function calls, with no window shown and no account set
// opened. The fixture redirects the settings to a temporary directory and then creates the store;
// a test writes or removes keys there, calls a function and compares the plan, flag, path or URL
// it returns. Where files matter, only their presence does, so empty ones are enough.
class MainwinStartupPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        settings = std::make_unique<RegistrySettings>();
    }
    QTemporaryDir settingsDir;
    std::unique_ptr<RegistrySettings> settings;
};

TEST_F(MainwinStartupPlan, SettingsKeyAndVersion)
{
    EXPECT_EQ(StartupSettingsKey(), QStringLiteral("Varnolt1.3"));
    EXPECT_EQ(StartupSettingsKey(), kv::AppRegKey());
    // The two numbers are joined as whole numbers, so 2 and 10 give a key different from that of 2
    // and 1.
    EXPECT_EQ(StartupSettingsKey(QStringLiteral("Title"), 2, 10), QStringLiteral("Title2.10"));
    EXPECT_EQ(ProgramVersionText(), QStringLiteral("Version 1.3.6 Beta"));
    EXPECT_TRUE(ProgramVersionText().endsWith(QStringLiteral(" Beta")));
}

// DataPath counts only in AppMode 1. There a missing value and an empty one differ: missing gives
// the bare folder /opt/kc, empty gives /opt/kc/storage.dat. AppMode 2 picks the same file as 0 but
// is still returned as 2.
TEST_F(MainwinStartupPlan, WhichAccountSet)
{
    struct Case
    {
        const char *what;
        const char *appMode;   // nullptr: missing
        const char *dataPath;  // nullptr: missing
        const char *folder;
        const char *expected;
        int expectedMode;
    };
    const Case cases[] = {
        {"AppMode missing", nullptr, nullptr, "/opt/kc", "/opt/kc/storage.dat", 0},
        {"folder ends in a separator", nullptr, nullptr, "/opt/kc/", "/opt/kc/storage.dat", 0},
        {"AppMode 0 ignores DataPath", "0", "/net/a.dat", "/opt/kc", "/opt/kc/storage.dat", 0},
        {"AppMode 1 with DataPath", "1", "/net/share/b.KVD", "/opt/kc", "/net/share/b.KVD", 1},
        {"AppMode 1 without DataPath: the folder itself", "1", nullptr, "/opt/kc", "/opt/kc", 1},
        {"AppMode 1 with an empty DataPath", "1", "", "/opt/kc", "/opt/kc/storage.dat", 1},
        {"AppMode 2", "2", "/net/c.dat", "/opt/kc", "/opt/kc/storage.dat", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store. Without the removal, the case that lacks DataPath would find
        // /net/share/b.KVD left by the case before it.
        settings->remove(QStringLiteral("Settings"), QStringLiteral("AppMode"));
        settings->remove(QStringLiteral("Settings"), QStringLiteral("DataPath"));
        if (c.appMode)
            settings->setSetting(QStringLiteral("AppMode"), QString::fromUtf8(c.appMode));
        // A null pointer leaves the key missing, while "" stores an empty value; the two lead to
        // different paths.
        if (c.dataPath)
            settings->setSetting(QStringLiteral("DataPath"), QString::fromUtf8(c.dataPath));
        const StartupPlan plan = PlanStartup(*settings, QString::fromUtf8(c.folder));
        EXPECT_EQ(plan.accountSetPath, QString::fromUtf8(c.expected));
        EXPECT_EQ(plan.AppMode, c.expectedMode);
    }
}

// The value is not read as a boolean word: a missing key and "1" show the tip, while "0" and even
// "True" do not.
TEST_F(MainwinStartupPlan, TipOfTheDay)
{
    EXPECT_TRUE(StartupShowTip(*settings));   // missing: shown
    settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    EXPECT_FALSE(StartupShowTip(*settings));
    settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("1"));
    EXPECT_TRUE(StartupShowTip(*settings));
    settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("True"));
    EXPECT_FALSE(StartupShowTip(*settings));
}

// The path depends only on the file being there. An empty face.bmp already yields it; whether it
// can be decoded shows only when the splash loads it.
TEST_F(MainwinStartupPlan, SplashPicture)
{
    QTemporaryDir folder;
    EXPECT_TRUE(SplashPicturePath(folder.path()).isEmpty());
    QFile f(folder.filePath(QStringLiteral("face.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(SplashPicturePath(folder.path()), folder.filePath(QStringLiteral("face.bmp")));
}

// The second argument says which kind of link is wanted, and a valid address of the other kind is
// refused. A bare mail address gets the mailto: scheme, and one that already carries it, in
// whatever case, is not given a second.
TEST_F(MainwinStartupPlan, AboutLinksOpenOnlyWebAndMail)
{
    const struct { const char *address; bool mail; const char *expected; } cases[] = {
        {"https://www.example.com/", false, "https://www.example.com/"},
        {"http://example.org/a?b=1", false, "http://example.org/a?b=1"},
        {"support@example.com", true, "mailto:support@example.com"},
        {"Mailto:support@example.com", true, "mailto:support@example.com"},
        {"support@example.com", false, ""},            // the home page is no mail link
        {"https://www.example.com/", true, ""},        // nor the contact a web page
        {"ftp://example.com/file", false, ""},
        {"file:///etc/passwd", false, ""},
        {"/bin/sh", false, ""},
        {"javascript:alert(1)", false, ""},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        const QUrl url = AboutLinkUrl(QString::fromUtf8(c.address), c.mail);
        // An invalid URL is turned into an empty string, so that it matches the "" that marks a
        // refusal in the table.
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.expected)) << c.address;
    }
    // Nothing has been stored in this test, so these are the default addresses, and they must pass
    // the same filter.
    const AboutLinks links = ReadAboutLinks(*settings);
    EXPECT_TRUE(AboutLinkUrl(links.homePage, false).isValid());
    EXPECT_TRUE(AboutLinkUrl(links.contact, true).isValid());
}

} // namespace

// The third argument is a fallback folder: its storage.dat is chosen only while the data folder
// has none, and the plan still reports it as the default account set.
TEST_F(MainwinStartupPlan, AnAccountSetBesideAnOlderProgramIsStillOpened)
{
    QTemporaryDir data, old;
    const QString oldSet = old.filePath(QStringLiteral("storage.dat"));
    const QString newSet = data.filePath(QStringLiteral("storage.dat"));
    // Nothing anywhere: the data folder's set (made by the start).
    EXPECT_EQ(PlanStartup(*settings, data.path(), old.path()).accountSetPath, newSet);
    // Only the old one: it is opened where it is.
    QFile f(oldSet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const StartupPlan plan = PlanStartup(*settings, data.path(), old.path());
    EXPECT_EQ(plan.accountSetPath, oldSet);
    EXPECT_TRUE(plan.defaultAccountSet);
    // Once moved into the data folder, that one wins.
    ASSERT_TRUE(QFile::rename(oldSet, newSet));
    // The rename took the old file away, so it is made again: only with a set in both folders does
    // the result show which one has precedence.
    QFile again(oldSet);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    EXPECT_EQ(PlanStartup(*settings, data.path(), old.path()).accountSetPath, newSet);
}
