#include "maintenance/frmErrors.h"

#include "core/RegistrySettings.h"
#include "core/ui/FormState.h"
#include "maintenance/ImportErrors.h"
#include "platform/UserService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// Shows the log in the desktop's text viewer. A desktop that starts none gets the log's own advice:
// the file is there, to be opened by hand.
void showInViewer(UserService &ui, const QString &path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ui.message(QStringLiteral("对不起!未能成功启动文本编辑器(如:NotePad),请人工打开日志."), MsgIcon::Information);
}

} // namespace

frmErrors::frmErrors(UserService &ui, const QStringList &errors, QWidget *parent)
    : QDialog(parent), logPath(ImportErrorLogPath()), m_ui(ui), clcErrs(errors)
{
    setObjectName(QStringLiteral("frmErrors"));
    setWindowTitle(QStringLiteral("导入错误"));
    lvwErrs = new QTreeWidget(this);
    lvwErrs->setObjectName(QStringLiteral("lvwErrs"));
    lvwErrs->setRootIsDecorated(false);
    lvwErrs->setHeaderLabels({QStringLiteral("行号"), QStringLiteral("错误描述"), QStringLiteral("参考")});
    lvwErrs->setColumnWidth(0, 40);
    lvwErrs->setColumnWidth(1, 280);
    // An item splits at its tabs; a fourth part and beyond are not shown (the log keeps them).
    for (const QString &item : errors) {
        const QStringList parts = item.split(QLatin1Char('\t'));
        auto *row = new QTreeWidgetItem(lvwErrs);
        for (int c = 0; c < 3 && c < parts.size(); ++c)
            row->setText(c, parts[c]);
    }
    // The widths the user gave the columns last time; a column the stored value does not name gets
    // 2000 twips, and with nothing stored the widths above stay.
    int defaultWidth = 2000;
    ColumnWidths(lvwErrs, QStringLiteral("ErrGrid"), true, defaultWidth);
    auto *label = new QLabel(QStringLiteral("错误总计:"), this);
    label->setObjectName(QStringLiteral("lblInfo_0"));
    auto *count = new QLabel(QString::number(errors.size()), this);
    count->setObjectName(QStringLiteral("lblInfo_1"));
    auto *cmdOpen = new QPushButton(QStringLiteral("打开日志(&S)"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    auto *cmdSave = new QPushButton(QStringLiteral("保存到日志(&S)"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto *cmdClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(label);
    bottom->addWidget(count);
    bottom->addStretch(1);
    bottom->addWidget(cmdOpen);
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvwErrs);
    layout->addLayout(bottom);
    resize(520, 330);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
}

void frmErrors::done(int result)
{
    int defaultWidth = 2000;
    ColumnWidths(lvwErrs, QStringLiteral("ErrGrid"), false, defaultWidth);
    QDialog::done(result);
}

void frmErrors::keyPressEvent(QKeyEvent *event)
{
    // 打开日志 is this list's cancel button: Esc shows the log and the list stays open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cmdOpen_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmErrors::cmdSave_Click()
{
    QString error;
    const QString title = QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("库存管理")
                                                                            : QApplication::applicationDisplayName();
    // The moment of the save, not of the run: the list may stay open past midnight.
    const QDateTime stamp = now ? now() : QDateTime::currentDateTime();
    if (!AppendImportErrorLog(logPath, title, clcErrs, stamp, &error)) {
        m_ui.message(error, MsgIcon::Warning);
        return;
    }
    if (m_ui.askYesNo(QStringLiteral("错误列表被成功写入日志文件.查看其内容吗?\n") + QDir::toNativeSeparators(logPath), false))
        showInViewer(m_ui, logPath);
}

void frmErrors::cmdOpen_Click()
{
    if (!QFileInfo::exists(logPath)) {
        m_ui.message(QStringLiteral("对不起!无日志文件!"), MsgIcon::Information);
        return;
    }
    showInViewer(m_ui, logPath);
}

void ShowErrorList(UserService &ui, const QStringList &errors, QWidget *parent, const std::function<QDateTime()> &now)
{
    frmErrors window(ui, errors, parent);
    window.now = now;
    window.exec();
}

} // namespace kv
