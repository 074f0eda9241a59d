#include "reports/StandardBill.h"

#include "core/FileHelpers.h"
#include "core/SchemaHelpers.h"
#include "platform/UserService.h"
#include "platform/print/PrintDevice.h"
#include "reports/ReportPrinter.h"
#include "reports/SpoolPlayer.h"
#include "script/PrintTemplate.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

namespace {

const QString kSpoolPrefix = QStringLiteral("bill-");
constexpr int kSpoolUniqueLength = 6;   // the XXXXXX of the folder's name

// Holds a lock on a spool folder for as long as its bill prints, so that another program can tell
// a folder in use from one left behind.
class SpoolFolderLock
{
public:
    explicit SpoolFolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~SpoolFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SpoolFolderLock(const SpoolFolderLock &) = delete;
    SpoolFolderLock &operator=(const SpoolFolderLock &) = delete;

private:
    int m_fd;
};

// Removes the spool folders of bills that no program prints any more: a program killed or switched
// off while it printed leaves its folder, with the bill's lines in its spool, in the data folder
// for ever, one more after every such stop. A folder that can be locked is nobody's; one changed in
// the last minute is left all the same, in case its program has made it and not locked it yet.
void removeAbandonedSpoolFolders(const QString &programFolder)
{
    const QDateTime lately = QDateTime::currentDateTime().addSecs(-60);
    const QDir folder(programFolder);
    for (const QFileInfo &spool : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString name = spool.fileName();
        if (!name.startsWith(kSpoolPrefix) || name.size() != kSpoolPrefix.size() + kSpoolUniqueLength
            || spool.isSymLink() || spool.lastModified() > lately)
            continue;
        const int fd = ::open(QFile::encodeName(spool.filePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(spool.filePath()).removeRecursively();
        ::close(fd);
    }
}

} // namespace

void RunStandardBill(Workspace &ws, int kind, const QString &billNumber)
{
    UserService &ui = ws.ui();
    const QString name = billTemplateName(kind);
    if (name.isEmpty() || !ws.core.CurrentDB.isOpen())
        return;
    ui.setWaitCursor(true);
    const QString path = ResourcePath(name);
    if (!QFile::exists(path)) {
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("对不起,软件部分组件损坏或未曾安装!请联系软件销售商!"), MsgIcon::Information);
        return;
    }
    Database &db = ws.core.CurrentDB.get();
    TemplateRunContext context;
    context.db = &db;
    context.ui = &ui;
    // Each run spools into a folder of its own in the data folder, so that two programs printing
    // at the same time never read each other's spool.
    removeAbandonedSpoolFolders(ProgramFolder());
    QTemporaryDir spoolFolder(QDir(ProgramFolder()).filePath(kSpoolPrefix + QString(kSpoolUniqueLength, QLatin1Char('X'))));
    if (!spoolFolder.isValid()) {
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("路径/文件访问错误: ") + ProgramFolder(), MsgIcon::Warning);
        return;
    }
    const SpoolFolderLock inUse(spoolFolder.path());
    context.spoolFolder = spoolFolder.path();
    const clsPrivate *user = ws.currentUser();
    context.userName = user ? user->Name : QString();
    context.quantityFormat = ws.settings.QuantityFormat;
    context.noneSchedule = ws.settings.NoneSchedule;
    context.bill.alphaNo = ws.settings.AlphaNo;
    context.bill.number = billNumber;
    context.bill.supportBatch = FieldExists(&db, billRecordTable(kind), QStringLiteral("BID"));
    context.play = [&](const QString &spool) {
        // The printer is opened only for a template that ran to its end.
        std::unique_ptr<PrintDevice> device = OpenCurrentPrinter(ws, name);
        if (!device)
            return;
        QString spoolPath = spool;
        PlayPrintFile(spoolPath, *device, ui);
    };
    try {
        RunPrintTemplate(path, billNumber, context);
    } catch (const std::exception &e) {
        ui.message(QString::fromStdString(e.what()), MsgIcon::Warning);
    }
    ui.setWaitCursor(false);
}

} // namespace kv
