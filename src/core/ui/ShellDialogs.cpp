/*
 * Runs the file dialog, the copy with progress and the desktop's open command, and words their
 * questions and warnings through UserService. The path rules and the copying itself are left to
 * helpers such as applyDefaultExtension, copyFileWithProgress and shellOpenTarget.
 * ChooseAccountSetFile is ShowFileDialog with fixed arguments. The calls block until the dialog or
 * copy is done, and the copy handles events meanwhile.
 */
#include "core/ui/ShellDialogs.h"

#include "core/FileHelpers.h"
#include "core/OpenAccountSet.h"
#include "core/RegistrySettings.h"
#include "platform/UserService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

namespace kv {

namespace {
constexpr int kCopyDeclined = 1223;   // the user chose not to copy

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("文件已经存在,要替换它吗?\n[%1]").arg(QDir::toNativeSeparators(path));
}
} // namespace

QString ShowFileDialog(UserService &ui, QWidget *hWndOwner, const QString &sTitle, bool bSave,
                       const QString &sFileName, QString &sDefExt, const QString &sFilter,
                       const QString &sInitDir, bool bRemember, RegistrySettings *settings)
{
    // Declared at function level because settings may point into it until the chosen folder is
    // stored at the end.
    std::unique_ptr<RegistrySettings> own;
    if (!settings) {
        own = std::make_unique<RegistrySettings>();
        settings = own.get();
    }
    ui.setWaitCursor(false);
    const QStringList filters = fileDialogFilters(sFilter);

    QFileDialog dialog(hWndOwner, sTitle, fileDialogInitialDir(sInitDir, *settings));
    dialog.setObjectName(QStringLiteral("dlgFile"));
    dialog.setNameFilters(filters);
    // first() requires that fileDialogFilters yields at least one entry.
    dialog.selectNameFilter(filters.first());
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Choosing an existing file to save over asks nothing here: each command that saves asks its own
    // question (replace it, open it, choose another name), after the default extension is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!sFileName.trimmed().isEmpty())
        dialog.selectFile(sFileName.trimmed());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();

    const QString chosen = TrimNullChar(dialog.selectedFiles().first().trimmed());
    if (chosen.isEmpty())
        return QString();
    const QString path = applyDefaultExtension(chosen, sDefExt);
    // Reached only after a choice, so a cancelled dialog leaves the remembered folder as it was.
    if (bRemember)
        settings->setSetting(QStringLiteral("ExportPath"), SplitPath(path, true, true));
    return path;
}

int ShellCopyFile(UserService &ui, QWidget *hWndOwner, const QString &sFrom, const QString &sTo,
                  const QString &sProgressTitle, const QString &protectedPath)
{
    bool replace = false;
    // Asks only about a target that exists, is not the source itself and is not the protected
    // file. In those other cases replace stays false and copyFileWithProgress, which also gets
    // protectedPath, decides the result.
    if (QFileInfo::exists(sTo) && !sameFile(sFrom, sTo)
        && !(protectedPath.size() && sameFile(sTo, protectedPath))) {
        if (!ui.askYesNo(replaceQuestion(sTo), true, MsgIcon::Question))
            return kCopyDeclined;
        replace = true;
    }
    QProgressDialog progress(sProgressTitle, QStringLiteral("取消"), 0, 1000, hWndOwner);
    progress.setObjectName(QStringLiteral("dlgCopyProgress"));
    progress.setWindowTitle(sProgressTitle);
    progress.setWindowModality(Qt::WindowModal);
    // A copy that is expected to finish within half a second shows no progress window.
    progress.setMinimumDuration(500);
    QString error;
    const int result = copyFileWithProgress(
        sFrom, sTo, replace, protectedPath,
        [&](qint64 done, qint64 total) {
            // Progress is in thousandths: 512 of 2048 bytes gives 250. Multiplying first keeps the
            // integer division from yielding 0 until the end, and a total of 0 counts as finished
            // instead of being divided by.
            progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
            // The copy runs in this thread, so a click on the cancel button arrives only if events
            // are handled here; the false returned next tells the copy to stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        &error);
    // Must be read before reset(), which clears the cancelled flag; otherwise a cancelled copy
    // would be reported as a failure below.
    const bool cancelled = progress.wasCanceled();
    progress.reset();
    if (result != 0 && !cancelled)
        ui.message(error, MsgIcon::Warning);
    return result;
}

QString ChooseAccountSetFile(UserService &ui, QWidget *owner)
{
    // A named variable is needed because ShowFileDialog takes the extension by non-const
    // reference.
    QString ext = QStringLiteral(".KVD");
    return ShowFileDialog(ui, owner, accountSetDialogTitle(), false, QString(), ext, accountSetFileFilter(), QString(),
                          true);
}

bool ShellOpen(UserService &ui, const QString &sTarget)
{
    const QUrl url = shellOpenTarget(sTarget);
    if (!url.isValid() || url.isEmpty()) {
        ui.message(QStringLiteral("无法打开指定的文件或地址!\n[%1]").arg(sTarget), MsgIcon::Warning);
        return false;
    }
    // True means only that the desktop accepted the request; the program it starts can still fail
    // to show the target.
    if (!QDesktopServices::openUrl(url)) {
        ui.message(QStringLiteral("没有可以打开它的程序!\n[%1]").arg(sTarget), MsgIcon::Warning);
        return false;
    }
    return true;
}

} // namespace kv
