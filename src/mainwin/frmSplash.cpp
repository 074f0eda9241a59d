/*
 * Builds the start-up window, choosing one of two layouts when it is constructed. With a picture
 * path, the picture fills the window and sets its size; without one, the program title stands in a
 * window of the design size. The version label lies over either. Positions are kept in twips and
 * go through tw(), so the layout follows the screen's resolution.
 */
#include "mainwin/frmSplash.h"

#include "core/WindowState.h"
#include "mainwin/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace kv {

namespace {
// Twips are 1/1440 inch: at 96 dpi 15 of them make one pixel, so the design size is 383 by 244
// pixels.
constexpr int kDesignWidth = 5745;
constexpr int kDesignHeight = 3660;
} // namespace

frmSplash::frmSplash(const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(ProgramTitle());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    setPalette(pal);
    setFixedSize(tw(kDesignWidth), tw(kDesignHeight));

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->hide();

    lblFace[0] = new QLabel(this);
    lblFace[0]->setObjectName(QStringLiteral("lblFace_0"));
    QFont titleFont(QStringLiteral("隶书"));
    titleFont.setPointSizeF(24);
    lblFace[0]->setFont(titleFont);
    lblFace[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFace[0]->hide();

    lblFace[1] = new QLabel(this);
    lblFace[1]->setObjectName(QStringLiteral("lblFace_1"));
    QFont versionFont(QStringLiteral("Arial"));
    versionFont.setPointSizeF(12);
    versionFont.setBold(true);
    lblFace[1]->setFont(versionFont);
    lblFace[1]->setAlignment(Qt::AlignCenter);
    for (QLabel *l : lblFace)
        l->setAttribute(Qt::WA_TranslucentBackground);

    const QString picturePath = SplashPicturePath(programFolder);
    if (!picturePath.isEmpty()) {
        const QPixmap pixmap(picturePath);
        // A picture that cannot be read ends the preparation here; the start goes on.
        if (pixmap.isNull())
            return;
        picture->setPixmap(pixmap);
        picture->setGeometry(0, 0, pixmap.width(), pixmap.height());
        picture->show();
        // Sibling widgets paint in stacking order, so the picture goes to the bottom and leaves
        // the version label visible over it.
        picture->lower();
        setFixedSize(pixmap.size());
    } else {
        lblFace[0]->setText(ProgramTitle());
        lblFace[0]->adjustSize();
        // Right-aligned and sized to its text: the right edge stays where the design put it.
        lblFace[0]->move(tw(5160) - lblFace[0]->width(), tw(840));
        lblFace[0]->show();
    }
    lblFace[1]->setText(ProgramVersionText());
    lblFace[1]->adjustSize();
    // Centred and sized to its text: it grows to both sides of the design's place.
    lblFace[1]->move(tw(3960) - lblFace[1]->width() / 2, tw(1950));
}

int frmSplash::tw(int twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

void frmSplash::centreOnScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The screen's own origin is added because a second screen rarely starts at 0: with left 1920,
    // width 1920 and a window of 383, x is 1920 + 768 = 2688.
    const QRect area = s->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void frmSplash::setTopMost(bool topMost)
{
    const bool shown = isVisible();
    // Changing a window flag hides a visible widget in Qt, which is why the visibility is read
    // before and restored after.
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (shown)
        show();
}

} // namespace kv
