// The per-user settings store is a text file the user, another tool or a power cut may have left in
// any state. Whatever it holds, the program reads what can be read, and a setting the user changes
// is kept: the next start finds it.
#include "CoreSettingsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class CoreBrokenSettingsStore : public CoreSettingsFixture
{
protected:
    QString storeFile() const
    {
        return settingsDir.filePath(QCoreApplication::organizationName() + QStringLiteral("/Varnolt1.3.ini"));
    }
    void writeStore(const QByteArray &bytes)
    {
        settings.reset();
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        QFile f(storeFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(CoreBrokenSettingsStore, AChangedSettingIsKeptWhateverTheFileHeld)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString appMode;   // what can be read of it
    } cases[] = {
        {"cut off inside a value", QByteArray("[Settings]\nAppMode=1\nDataPath=/home/u/\xe5\xb8"), QStringLiteral("1")},
        {"cut off inside a section name", QByteArray("[Settings]\nAppMode=1\n[Sett"), QStringLiteral("1")},
        {"zero length", QByteArray(), QStringLiteral("")},
        {"a NUL byte", QByteArray("[Settings]\nAppMode=1\nFormMain=1\0" "000;1000\n", 40), QStringLiteral("1")},
        {"invalid UTF-8", QByteArray("[Settings]\nAppMode=1\nName=\xff\xfe\x80\n"), QStringLiteral("1")},
        {"GBK text", QByteArray("[Settings]\nAppMode=1\nName=\xd6\xd0\xce\xc4\n"), QStringLiteral("1")},
        {"a byte-order mark", QByteArray("\xef\xbb\xbf[Settings]\nAppMode=1\n"), QStringLiteral("1")},
        {"a line of a million characters", QByteArray("[Settings]\nAppMode=1\nLong=") + QByteArray(1000000, 'x') + "\n", QStringLiteral("1")},
        {"binary junk", QByteArray("\x01\x02[\x03]=\x04\n\x05=\n=[\n"), QStringLiteral("")},
        {"brackets and quotes", QByteArray("[Settings]\nAppMode=1\n\"Key=\"[x]\nA\\=B\n[Settings\n]"), QStringLiteral("1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(writeStore(c.bytes));
        settings = std::make_unique<RegistrySettings>();
        EXPECT_EQ(settings->setting(QStringLiteral("AppMode")), c.appMode);
        settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
        EXPECT_TRUE(settings->sync());
        const auto again = reopened();
        EXPECT_EQ(again->setting(QStringLiteral("ShowTip")), QStringLiteral("0"));
        EXPECT_EQ(again->setting(QStringLiteral("AppMode")), c.appMode);
        // On the disk, for the next start of the program.
        settings.reset();
        QFile f(storeFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("ShowTip=0"));
    }
}

// A store that cannot be written (a folder stands at its file's name): the program still starts
// with the defaults, and the one write it asks for is reported as not done.
TEST_F(CoreBrokenSettingsStore, AStoreThatCannotBeWrittenIsReportedSo)
{
    settings.reset();
    QFile::remove(storeFile());
    ASSERT_TRUE(QDir().mkpath(storeFile()));
    settings = std::make_unique<RegistrySettings>();
    EXPECT_EQ(settings->setting(QStringLiteral("AppMode"), QStringLiteral("0")), QStringLiteral("0"));
    settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    EXPECT_FALSE(settings->sync());
    EXPECT_TRUE(QFileInfo(storeFile()).isDir());
}

} // namespace

namespace {

// The store kept elsewhere and reached through a link (a folder of settings kept with the user's
// other files): a save writes where the link leads, and the link stays.
TEST_F(CoreBrokenSettingsStore, AStoreReachedThroughALinkIsWrittenWhereItLeads)
{
    settings.reset();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString real = elsewhere.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nAppMode=1\n");
    }
    QFile::remove(storeFile());
    ASSERT_TRUE(QFile::link(real, storeFile()));
    settings = std::make_unique<RegistrySettings>();
    EXPECT_EQ(settings->setting(QStringLiteral("AppMode")), QStringLiteral("1"));
    settings->setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    EXPECT_TRUE(settings->sync());
    settings.reset();
    EXPECT_TRUE(QFileInfo(storeFile()).isSymLink());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("ShowTip=0")) << text.constData();
    EXPECT_TRUE(text.contains("AppMode=1")) << text.constData();
}

} // namespace
