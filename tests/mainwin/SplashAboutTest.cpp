// The splash window with and without "face.bmp", and the About window: texts, caption, keys and the
// two links, which open only web and mail addresses.
#include "mainwin/frmAbout.h"
#include "mainwin/frmSplash.h"

#include "core/RegistrySettings.h"
#include "core/WindowState.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the splash and About windows as real widgets, with files and settings in temporary
// places. A splash test first puts some kind of face.bmp, or none, into a folder, then constructs
// frmSplash on that folder and reads its size and its two labels; the outcome is already settled
// when the constructor returns. The About tests share a fixture that redirects the settings, and a
// test stores the link addresses there before it constructs frmAbout. Clicked links are recorded
// through a replaced openUrl callback and compared with the expected list.
TEST(MainwinSplash, WithoutPictureTheTitleInLargeType)
{
    QTemporaryDir folder;
    frmSplash splash(folder.path());
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
    const double dpi = splash.logicalDpiX();
    // The design size is in twips, 1440 to the inch, so the pixels depend on the screen: at 96 dpi
    // 5745 twips are 383 pixels and 3660 twips are 244.
    EXPECT_EQ(splash.size(), QSize(twipsToPixels(5745, dpi), twipsToPixels(3660, dpi)));
    // isHidden() reports an explicit hide and so works before the window is shown; isVisible()
    // would be false for each child here.
    EXPECT_FALSE(splash.lblFace[0]->isHidden());
    EXPECT_EQ(splash.lblFace[0]->text(), QStringLiteral("Varnolt"));
    EXPECT_EQ(splash.lblFace[0]->font().pointSizeF(), 24);
    EXPECT_EQ(splash.lblFace[1]->text(), QStringLiteral("Version 1.3.6 Beta"));
    EXPECT_TRUE(splash.lblFace[1]->font().bold());
    // Nothing of the texts lies outside the window.
    splash.show();
    // geometry() is in the parent's coordinates, so comparing it with the window's rect() holds
    // for labels that are direct children of the splash.
    for (QLabel *l : splash.lblFace)
        EXPECT_TRUE(splash.rect().contains(l->geometry())) << l->objectName().toStdString();
    EXPECT_TRUE(splash.picture->isHidden());
    QDir().mkpath(QStringLiteral("/tmp/kv"));
    splash.grab().save(QStringLiteral("/tmp/kv/splash.png"));
}

// The window takes the picture's pixels as they are, with no conversion from twips. The title
// gives way to the picture while the version text stays.
TEST(MainwinSplash, PictureSetsTheInnerSize)
{
    QTemporaryDir folder;
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("face.bmp")), "BMP"));
    frmSplash splash(folder.path());
    EXPECT_EQ(splash.size(), QSize(320, 200));
    EXPECT_TRUE(splash.lblFace[0]->isHidden());
    EXPECT_EQ(splash.lblFace[1]->text(), QStringLiteral("Version 1.3.6 Beta"));
}

// A file that exists but cannot be decoded is not treated like a missing one: the title is hidden
// as if there were a picture, yet the version label stays empty.
TEST(MainwinSplash, UnreadablePictureEndsThePreparation)
{
    QTemporaryDir folder;
    QFile f(folder.filePath(QStringLiteral("face.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closed before the splash is built, so that the bytes are in the file and not still in
    // QFile's buffer.
    f.close();
    frmSplash splash(folder.path());
    EXPECT_TRUE(splash.lblFace[0]->isHidden());
    EXPECT_TRUE(splash.lblFace[1]->text().isEmpty());   // the start goes on without it
}

class MainwinAbout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // Created after the redirect, because setPath does not affect QSettings objects that
        // already exist.
        settings = std::make_unique<RegistrySettings>();
    }
    // Declared before the settings and therefore destroyed after them, so the directory is still
    // there while the store goes away.
    QTemporaryDir settingsDir;
    std::unique_ptr<RegistrySettings> settings;
};

TEST_F(MainwinAbout, TextsAndCaption)
{
    frmAbout about(nullptr, settings.get());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Varnolt"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Varnolt"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 1.3.6 Beta"));
    EXPECT_EQ(about.lblDescription->text(),
              QStringLiteral("    本软件适用于中小型厂矿企事业单位消耗物资、原材料及商品的采购、仓储、营销等的微机辅助管理。"
                             "因我们能力有限,不尽完善之处,敬请广大用户提出宝贵意见。"));
    EXPECT_EQ(about.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(about.cmdOK->isDefault());
    about.show();
    for (QWidget *w : {static_cast<QWidget *>(about.lblHomePage), static_cast<QWidget *>(about.lblAuthor),
                       static_cast<QWidget *>(about.cmdOK), static_cast<QWidget *>(about.lblTitle)})
        EXPECT_TRUE(about.rect().contains(w->geometry())) << w->objectName().toStdString();
    QDir().mkpath(QStringLiteral("/tmp/kv"));
    about.grab().save(QStringLiteral("/tmp/kv/about.png"));
}

TEST_F(MainwinAbout, EnterAndEscapeCloseIt)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Each key needs a window of its own, since the key closes the one it is sent to.
        frmAbout about(nullptr, settings.get());
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        about.activateWindow();
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible()) << key;
    }
}

// Whether an address is accepted depends on the link's role: an https address opens from the home
// page label, but the third case puts one into the contact and it is refused.
TEST_F(MainwinAbout, LinksOpenOnlyWebAndMailAddresses)
{
    const struct { const char *home; const char *contact; const char *homeOpened; const char *contactOpened; } cases[] = {
        {"https://www.example.com/", "support@example.com", "https://www.example.com/", "mailto:support@example.com"},
        {"/usr/bin/xterm", "file:///etc/passwd", "", ""},
        {"ftp://example.com/", "https://example.com/", "", ""},
    };
    for (const auto &c : cases) {
        settings->setSetting(QStringLiteral("HomePageAddress"), QString::fromUtf8(c.home));
        settings->setSetting(QStringLiteral("ContactAddress"), QString::fromUtf8(c.contact));
        frmAbout about(nullptr, settings.get());
        QStringList opened;
        about.openUrl = [&](const QUrl &url) { opened << url.toString(); };
        about.show();
        QTest::mouseClick(about.lblHomePage, Qt::LeftButton);
        QTest::mouseClick(about.lblAuthor, Qt::LeftButton);
        QStringList expected;
        // An empty string in the table means a refused address and adds nothing, so the comparison
        // also fails when a click passes on an empty URL.
        if (*c.homeOpened)
            expected << QString::fromUtf8(c.homeOpened);
        if (*c.contactOpened)
            expected << QString::fromUtf8(c.contactOpened);
        EXPECT_EQ(opened, expected) << c.home;
        // Holds for the refused addresses too: the label keeps its link look even when a click
        // opens nothing.
        EXPECT_EQ(about.lblHomePage->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(about.lblHomePage->font().underline());
    }
}

} // namespace

// Pictures that are not what their name says, cut off, or claim a size no screen holds: none stops
// the start, and a picture too large to be read is treated as one that cannot be read.
TEST(MainwinSplash, BrokenAndCraftedPicturesNeverStopTheStart)
{
    // Builds only the 54 bytes that precede the pixels of a BMP, a file header of 14 and an info
    // header of 40. Fields not set here stay zero, and no pixel data follows whatever size is
    // claimed.
    const auto bmpHeader = [](qint32 width, qint32 height, quint16 bits, quint32 compression) {
        QByteArray b(54, '\0');
        // Lowest byte first, as BMP stores its numbers: 60000 is 0xEA60 and is written as 60 EA 00
        // 00.
        const auto put32 = [&b](int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff); };
        const auto put16 = [&b](int at, quint16 v) { b[at] = char(v & 0xff); b[at + 1] = char(v >> 8); };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        // The cast keeps the bit pattern, so -5 is stored as FB FF FF FF.
        put32(18, quint32(width));
        put32(22, quint32(height));
        put16(26, 1);
        put16(28, bits);
        put32(30, compression);
        return b;
    };
    // Used twice: whole, as the one case that must be shown, and cut to its first 54 bytes, as a
    // file that ends where the pixels should begin.
    QByteArray sound;
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&sound);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
    }
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool picture; // shown as the window's picture
    };
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"header only", sound.left(54), false},
        {"a zip", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'z'), false},
        {"60000 by 60000", bmpHeader(60000, 60000, 32, 0), false},
        {"negative size", bmpHeader(-5, -5, 24, 0), false},
        {"2^31 wide", bmpHeader(0x7fffffff, 1, 24, 0), false},
        {"sound", sound, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        QFile f(folder.filePath(QStringLiteral("face.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        frmSplash splash(folder.path());
        // The version text tells a loaded picture from an unreadable one. The title would not do,
        // as it is hidden in both cases.
        EXPECT_EQ(!splash.lblFace[1]->text().isEmpty(), c.picture);
        if (c.picture) {
            EXPECT_EQ(splash.size(), QSize(320, 200));
        }
        // Checked for each case, so that a size merely claimed in a header, such as 60000 by
        // 60000, never becomes the window's size.
        EXPECT_LE(splash.width(), 4000);
        EXPECT_LE(splash.height(), 4000);
    }
    // A folder of that name is no picture: the title stands in its place.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("face.bmp")));
    frmSplash splash(folder.path());
    // Handled as no picture at all; an unreadable file would have left the title hidden.
    EXPECT_FALSE(splash.lblFace[0]->isHidden());
    EXPECT_EQ(splash.lblFace[0]->text(), QStringLiteral("Varnolt"));
}
