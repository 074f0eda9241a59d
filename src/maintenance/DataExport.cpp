#include "maintenance/DataExport.h"

#include "core/FileHelpers.h"
#include "core/StatusLine.h"
#include "maintenance/ExportFormats.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

enum class TableResult { Written, Kept, Failed };

void idle(UserService &ui)
{
    ui.setWaitCursor(false);
    ShowStatus(ui, QString(), false);
}

// Chooses the target and opens it; nullptr when cancelled or refused (after saying why).
// replacing: the target is a file that exists and is to be replaced by the new one.
std::unique_ptr<ExportWriter> openTarget(ExportEnvironment &env, const ExportTarget &target, bool &opened, bool &replacing)
{
    UserService &ui = env.ui;
    opened = false;
    replacing = false;
    const QString title = target.format == ExportFormat::Sqlite
                              ? QStringLiteral("导出数据为Access文件")
                              : QStringLiteral("导出数据为") + target.connect + QStringLiteral("文件");
    for (;;) {
        ui.setWaitCursor(false);
        const QString path = env.chooseFile ? env.chooseFile(title, target) : QString();
        if (path.isEmpty())
            return nullptr;
        const QFileInfo info(path);
        if (!info.dir().exists() && !target.folder) {
            ui.message(QStringLiteral("无效的目录名称！"), MsgIcon::Warning);
            continue;
        }
        // The journal or log beside the set is the set too: replaced by an export, the set loses
        // what they hold.
        if (isAccountSetFile(path, env.protectedPath)) {
            ui.message(QStringLiteral("对不起!不能导出到当前打开的帐套文件!"), MsgIcon::Warning);
            continue;
        }
        bool replace = true;
        // A folder target writes one file per table beside the chosen name, which is never touched.
        if (!target.folder && info.exists()) {
            const MsgAnswer a = ui.message(QStringLiteral("文件已经存在.选'是'尝试打开,选'否'覆盖该文件."),
                                           MsgIcon::Information, MsgButtons::YesNoCancel, MsgAnswer::Yes);
            if (a == MsgAnswer::Cancel)
                return nullptr;
            replace = a == MsgAnswer::No;   // replaced only once the new file is complete
        }
        ui.setWaitCursor(true);
        ShowStatus(ui, QStringLiteral("正在打开数据库,"), true);
        try {
            auto writer = openExportWriter(target, target.folder ? info.absolutePath() : info.absoluteFilePath(), replace);
            idle(ui);
            opened = true;
            replacing = !target.folder && info.exists() && replace;
            return writer;
        } catch (const DbError &e) {
            idle(ui);
            ui.message(e.message(), MsgIcon::Warning);
            return nullptr;
        }
    }
}

TableResult exportTable(ExportEnvironment &env, ExportWriter &writer, const Recordset &rec, const QString &name)
{
    UserService &ui = env.ui;
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在导出数据,"), true);
    try {
        const QString existing = writer.existingTable(name);
        if (!existing.isEmpty()) {
            ui.setWaitCursor(false);
            if (ui.message(QStringLiteral("同名表已经存在,删除吗?(") + name + QLatin1Char(')'), MsgIcon::Question,
                           MsgButtons::YesNo)
                != MsgAnswer::Yes) {
                idle(ui);
                return TableResult::Kept;
            }
            ui.setWaitCursor(true);
            writer.dropTable(name);
        }
        writer.writeTable(name, exportRowsOf(rec));
        idle(ui);
        return TableResult::Written;
    } catch (const DbError &e) {
        idle(ui);
        if (e.number() == DbErr::TableExists)
            ui.message(e.message() + QStringLiteral("请手工删除该表后重试。"), MsgIcon::Information);
        else
            ui.message(e.message(), MsgIcon::Warning);
        return TableResult::Failed;
    }
}

} // namespace

ExportOutcome RunDataExport(ExportEnvironment &env, const QString &connect, int verCode, Recordset *rec,
                         const QString &title)
{
    Q_UNUSED(verCode)   // both Access commands write the same SQLite database
    UserService &ui = env.ui;
    const ExportTarget *target = exportTargetOf(connect);
    if (!target) {
        ui.message(QStringLiteral("对不起!不支持导出为 %1 格式.").arg(connect), MsgIcon::Warning);
        return ExportOutcome::NotOpened;
    }
    bool opened = false, replacing = false;
    std::unique_ptr<ExportWriter> writer = openTarget(env, *target, opened, replacing);
    if (!writer)
        return opened ? ExportOutcome::NotOpened : ExportOutcome::Cancelled;

    int tried = 0, failed = 0;
    const auto run = [&](const Recordset &source, const QString &name) {
        const TableResult r = exportTable(env, *writer, source, name);
        if (r == TableResult::Kept)
            return;
        ++tried;
        if (r == TableResult::Failed)
            ++failed;
    };
    if (!rec) {
        for (int side = 0; side < 2; ++side) {
            QString name;
            std::unique_ptr<Recordset> view = env.mainView ? env.mainView(side, name) : nullptr;
            if (!view)
                continue;
            if (env.viewFiltered && env.viewFiltered(side))
                name += QStringLiteral("_过滤");
            const bool yes = ui.message(QStringLiteral("导出'") + name + QStringLiteral("'吗?"), MsgIcon::Question,
                                        MsgButtons::YesNo, MsgAnswer::Yes)
                             == MsgAnswer::Yes;
            name += target->tableSuffix;
            if (yes)
                run(*view, name);
        }
    } else {
        QString name = title;
        if (name.isEmpty())
            name = ui.inputBox(QStringLiteral("请输入报表标题:"), QStringLiteral("导出数据报表"), QStringLiteral("数据报表"))
                       .value_or(QString())
                       .trimmed();
        if (!name.isEmpty())
            run(*rec, name);
    }

    // A target that received no table whole is let go without being completed: a file the user chose
    // to replace stays as it was, and no empty workbook is made. A new database is made all the
    // same, as it is made when the target is opened.
    if (tried > failed || (!replacing && target->format != ExportFormat::Xlsx)) {
        try {
            writer->close();
        } catch (const DbError &e) {
            idle(ui);
            ui.message(e.message(), MsgIcon::Warning);
            failed = tried;   // a workbook or database not completed holds none of its tables
        }
    }
    writer.reset();

    if (tried == 0) {
        ui.message(QStringLiteral("没有导出任何数据."), MsgIcon::Information);
        return ExportOutcome::NothingExported;
    }
    if (failed == 0) {
        ui.message(QStringLiteral("恭喜您!数据导出操作成功!"), MsgIcon::Information);
        return ExportOutcome::Done;
    }
    if (failed < tried) {
        ui.message(QStringLiteral("数据导出操作部分完成!"), MsgIcon::Information);
        return ExportOutcome::Partly;
    }
    ui.message(QStringLiteral("对不起!数据导出操作失败!"), MsgIcon::Information);
    return ExportOutcome::Failed;
}

} // namespace kv
