/*
 * Shows one tip at a time from a text file with one tip per line, and lets the user step back,
 * forward or to a random one. The constructor builds the widgets, fills m_tips through LoadTips or
 * with the missing-file text, and then calls MoveTip for a random first tip. From then on the
 * first three buttons call MoveTip, which changes m_current and writes the label. The check box
 * works apart from this and stores its state at each change.
 */
#include "core/frmDayTip.h"

#include "core/FileHelpers.h"
#include "core/RegistrySettings.h"
#include "core/ui/FormZoom.h"
#include "platform/TextUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

// Becomes the single entry of m_tips when there is no file. It does not pass through the line
// splitting of LoadTips, so its blank line stays inside one tip.
QString frmDayTip::missingFileTip()
{
    return QStringLiteral("日积月累参考文件 ") + tipFileName() + QStringLiteral(" 没有被找到! ") + QStringLiteral("\n\n")
           + QStringLiteral("    请向软件供应商索取该文件，或者自己动手创建名为 ") + tipFileName()
           + QStringLiteral("的文本文件，使用记事本每行写一条提示。 ") + QStringLiteral("然后将它存放在应用程序所在的目录。 ");
}

frmDayTip::frmDayTip(QWidget *parent, const QString &tipFile, RegistrySettings *settings) : QDialog(parent)
{
    // A store created here is also kept in m_ownSettings, so the destructor can tell it from one
    // the caller passed in and still owns.
    if (!settings) {
        m_ownSettings = new RegistrySettings();
        settings = m_ownSettings;
    }
    m_settings = settings;

    setObjectName(QStringLiteral("frmDayTip"));
    setWindowTitle(QStringLiteral("日积月累"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    picDayTip = new QFrame(this);
    picDayTip->setObjectName(QStringLiteral("picDayTip"));
    picDayTip->setFrameShape(QFrame::StyledPanel);
    picDayTip->setAutoFillBackground(true);
    picDayTip->setBackgroundRole(QPalette::Window);
    auto *picture = new QLabel(picDayTip);
    picture->setObjectName(QStringLiteral("imgDayTip"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("您知道吗..."), picDayTip);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    lblTipText = new QLabel(picDayTip);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    // A tip is shown as written, even when it looks like markup ("数量<0 时...").
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setMinimumSize(300, 120);
    auto *panel = new QGridLayout(picDayTip);
    panel->addWidget(picture, 0, 0, Qt::AlignTop);
    panel->addWidget(Label1, 0, 1);
    panel->addWidget(lblTipText, 1, 1);
    panel->setColumnStretch(1, 1);
    panel->setRowStretch(1, 1);

    const QString captions[4] = {QStringLiteral("上一条提示(&L)"), QStringLiteral("下一条提示(&N)"),
                                 QStringLiteral("任一条提示(&R)"), QStringLiteral("关闭(&C)")};
    auto *buttons = new QVBoxLayout;
    // The index of a button is also the mode given to MoveTip: 0 previous, 1 next, 2 random.
    // Reordering the captions therefore means changing the switch there too. Button 3 is left out
    // and closes the dialog.
    for (int i = 0; i < 4; ++i) {
        cmdButton[i] = new QPushButton(captions[i], this);
        cmdButton[i]->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        cmdButton[i]->setAutoDefault(false);
        buttons->addWidget(cmdButton[i]);
        if (i < 3)
            connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { MoveTip(i); });
    }
    buttons->addStretch();
    // Enter goes to the next tip rather than closing the dialog.
    cmdButton[1]->setDefault(true);
    // Closing hides the window; the opener unloads it.
    connect(cmdButton[3], &QPushButton::clicked, this, &QDialog::reject);

    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("在启动时显示提示(&S)"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    // With nothing stored the box is ticked, and any text but "0" counts as on; " 0 " is off
    // because of the trimming. The state is set before the signal is connected, so opening the
    // dialog does not write the setting.
    chkLoadTipsAtStartup->setChecked(m_settings->setting(QStringLiteral("ShowTip"), QStringLiteral("1")).trimmed()
                                     != QLatin1String("0"));
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->setSetting(QStringLiteral("ShowTip"), on ? QStringLiteral("1") : QStringLiteral("0"));
        m_settings->sync();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(picDayTip, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chkLoadTipsAtStartup);
    setTabOrder(cmdButton[0], cmdButton[1]);
    setTabOrder(cmdButton[1], cmdButton[2]);
    setTabOrder(cmdButton[2], cmdButton[3]);
    setTabOrder(cmdButton[3], chkLoadTipsAtStartup);

    const QString path = tipFile.isEmpty() ? ResourcePath(tipFileName()) : tipFile;
    // False means that there is no such file. A file that exists but has no tips gives true, and
    // the label then stays empty.
    if (!LoadTips(path))
        m_tips = QStringList{missingFileTip()};
    // Has to come last: it needs the label and the finished list of tips.
    MoveTip(2);
}

// Deletes just the store made by the constructor, never one passed in.
frmDayTip::~frmDayTip() { delete m_ownSettings; }

// Appends to m_tips and does not clear it first. The result tells whether the path names a file,
// not whether tips were found; a folder of that name counts as missing.
bool frmDayTip::LoadTips(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;   // a reading failure leaves the tips read so far
    const QByteArray bytes = file.readAll();
    // The shipped file is in the Chinese code page. A file saved with a UTF-8 signature is read as
    // UTF-8, and so is one that is UTF-8 throughout without it, as the text editors here save a file
    // by default: read in the code page, every tip of such a file came out as garbled characters.
    // Chinese text in the code page is practically never valid UTF-8 as well.
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The three signature bytes are cut off, so they do not become part of the first tip.
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        // Stateless makes a character cut off at the end of the data an error; otherwise the
        // decoder would hold it back, waiting for more input.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens on the conversion to QString, so the type must be spelled out and
        // hasError asked afterwards. For example, 中 in the code page is D6 D0: D6 announces a
        // second byte of the form 10xxxxxx, D0 is not one, and the text goes to fromGbk. Plain
        // ASCII passes as UTF-8 and reads the same either way.
        const QString asUtf8 = utf8.decode(bytes);
        text = utf8.hasError() ? fromGbk(bytes) : asUtf8;
    }
    // The pair is tried first, so a Windows line end counts as one break. Empty lines are dropped,
    // but a line of blanks is kept as a tip.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.isEmpty())
            m_tips.append(line);
    }
    return true;
}

// m_current counts from 1 and wraps at both ends. With 3 tips, going back from 1 gives 0 and
// becomes 3, and going on from 3 gives 4 and becomes 1.
void frmDayTip::MoveTip(int mode)
{
    const int n = int(m_tips.size());
    switch (mode) {
    case 0:
        if (--m_current < 1)
            m_current = n;
        break;
    case 1:
        if (++m_current > n)
            m_current = 1;
        break;
    case 2:
        // bounded(n) gives 0 to n - 1, hence the 1 added. The same tip can come up twice running.
        if (n > 0)
            m_current = int(QRandomGenerator::global()->bounded(n)) + 1;
        break;
    default:
        break;
    }
    // Guards the index: with no tips the steps above leave m_current at a number that has no
    // entry, and the label keeps its text.
    if (n > 0 && m_current >= 1 && m_current <= n)
        lblTipText->setText(m_tips[m_current - 1]);
}

// Without a parent the active window is used. The dialog lives on the stack, so it is destroyed
// with its tips when this function returns.
void ShowDayTip(QWidget *parent)
{
    frmDayTip dialog(parent ? parent : QApplication::activeWindow());
    ShowCentredZoomed(&dialog);
}

} // namespace kv
