/*
 * Builds a fixed-size dialog in code, placing its controls by twip measures that tw converts to
 * pixels for the screen's resolution. The constructor reads the two link texts from the settings
 * into members and fills in the program's title and version. The links are plain labels, so their
 * clicks arrive through eventFilter, which calls the matching handler; that turns the stored text
 * into a URL and passes it to openUrl.
 */
#include "mainwin/frmAbout.h"

#include "core/RegistrySettings.h"
#include "core/WindowState.h"
#include "mainwin/Startup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace kv {

QString frmAbout::descriptionText()
{
    return QStringLiteral("    本软件适用于中小型厂矿企事业单位消耗物资、原材料及商品的采购、仓储、营销等的微机辅助管理。"
                          "因我们能力有限,不尽完善之处,敬请广大用户提出宝贵意见。");
}

frmAbout::frmAbout(QWidget *parent, RegistrySettings *settings)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(tw(5070), tw(3300));
    setWindowIcon(QApplication::windowIcon());

    Image1_0 = new QLabel(this);
    Image1_0->setObjectName(QStringLiteral("Image1_0"));
    Image1_0->setGeometry(tw(120), tw(120), tw(990), tw(900));
    Image1_0->setAlignment(Qt::AlignCenter);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    // The smaller side of the label bounds the icon: 990 by 900 twips is 66 by 60 pixels at 96
    // dpi, so a 60-pixel icon is asked for.
    Image1_0->setPixmap(icon.pixmap(qMin(Image1_0->width(), Image1_0->height())));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSizeF(10.5);
    lblTitle->setFont(titleFont);
    lblTitle->move(tw(1170), tw(240));

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->move(tw(1170), tw(660));

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setGeometry(tw(180), tw(1125), tw(4755), tw(930));

    // An etched separator: a grey line over a white one.
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
        Line1[i]->setFrameShape(QFrame::NoFrame);
        Line1[i]->setStyleSheet(i == 0 ? QStringLiteral("background-color: #ffffff;")
                                       : QStringLiteral("background-color: #808080;"));
    }
    // At 96 dpi the white line fills pixel rows 171 and 172 and the grey one row 170, both ending
    // at x 328. Raising the grey line keeps it visible if rounding at another resolution makes the
    // two overlap.
    Line1[0]->setGeometry(tw(120), tw(2565), tw(4920) - tw(120), 2);
    Line1[1]->setGeometry(tw(105), tw(2550), tw(4920) - tw(105), 1);
    Line1[1]->raise();

    QFont linkFont(QStringLiteral("宋体"));
    linkFont.setPointSizeF(9);
    linkFont.setUnderline(true);
    auto link = [&](const char *name, int left, int top) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(linkFont);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
        l->move(tw(left), tw(top));
        // QLabel has no clicked signal, so without this filter a click on the link would do
        // nothing.
        l->installEventFilter(this);
        return l;
    };
    lblHomePage = link("lblHomePage", 585, 2160);
    lblAuthor = link("lblAuthor", 4320, 2080);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(tw(3600), tw(2780), tw(1260), tw(345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    std::unique_ptr<RegistrySettings> own;
    // Without settings from the caller, a temporary object serves for the reading below. It is
    // declared outside this block because settings points to it until ReadAboutLinks has returned.
    if (!settings) {
        own = std::make_unique<RegistrySettings>();
        settings = own.get();
    }
    const AboutLinks links = ReadAboutLinks(*settings);
    m_homePage = links.homePage;
    m_contact = links.contact;
    lblHomePage->setText(QStringLiteral("访问我们的网站"));
    lblHomePage->setToolTip(m_homePage);
    lblAuthor->setText(QStringLiteral("联系我们"));
    lblAuthor->setToolTip(m_contact);
    // The labels were placed before they had text. They must take their final size here, since the
    // check of the right edge below depends on it.
    lblHomePage->adjustSize();
    lblAuthor->adjustSize();
    // The contact link stands at the right: keep it inside the window when the font is wider.
    if (lblAuthor->geometry().right() > width() - tw(120))
        lblAuthor->move(width() - tw(120) - lblAuthor->width(), lblAuthor->y());

    // frmAbout (Load)
    setWindowTitle(QStringLiteral("关于") + ProgramTitle());
    lblTitle->setText(ProgramTitle());
    lblTitle->adjustSize();
    lblVersion->setText(ProgramVersionText());
    lblVersion->adjustSize();
    lblDescription->setText(descriptionText());

    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

int frmAbout::tw(int twips) const
{
    // There are 1440 twips to the inch, so at 96 dpi 15 twips make one pixel and the 5070 by 3300
    // window becomes 338 by 220. The horizontal resolution is used for heights too.
    return twipsToPixels(twips, logicalDpiX());
}

void frmAbout::cmdOK_Click()
{
    // Hiding first and letting pending events run takes the window off the screen before done ends
    // the dialog with Accepted.
    hide();
    QApplication::processEvents();
    done(QDialog::Accepted);
}

void frmAbout::lblHomePage_Click()
{
    const QUrl url = AboutLinkUrl(m_homePage, false);
    // A stored text that gives no valid URL, or an empty openUrl, makes the click do nothing.
    if (url.isValid() && openUrl)
        openUrl(url);
}

void frmAbout::lblAuthor_Click()
{
    const QUrl url = AboutLinkUrl(m_contact, true);
    if (url.isValid() && openUrl)
        openUrl(url);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent holds only for mouse events. The
    // link opens on release of the left button; other buttons are ignored.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblHomePage)
            lblHomePage_Click();
        else if (watched == lblAuthor)
            lblAuthor_Click();
    }
    // The event is not consumed here, even after a link was opened: the base class decides whether
    // it goes on to the label.
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
