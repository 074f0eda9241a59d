#include "reports/StandardBill.h"

#include "core/FileHelpers.h"
#include "core/SchemaHelpers.h"
#include "platform/Leftovers.h"
#include "platform/UserService.h"
#include "platform/print/PrintDevice.h"
#include "reports/ReportPrinter.h"
#include "reports/SpoolPlayer.h"
#include "script/PrintTemplate.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kv {

namespace {

const QString kSpoolPrefix = QStringLiteral("bill-");
constexpr int kSpoolUniqueLength = 6;   // the XXXXXX of the folder's name

// Removes the spool folders of bills that no program prints any more: a program killed or switched
// off while it printed leaves its folder, with the bill's lines in its spool, in the data folder
// for ever, one more after every such stop.
void removeAbandonedSpoolFolders(const QString &programFolder)
{
    removeLeftovers(programFolder, QDir::Dirs, [](const QString &name) {
        return name.startsWith(kSpoolPrefix) && name.size() == kSpoolPrefix.size() + kSpoolUniqueLength;
    });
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
    const InUseMark inUse(spoolFolder.path());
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
