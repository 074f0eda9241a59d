/*
 * Drives the file dialog, the shell copy and open helpers, and the animated form display through
 * their real dialogs, with a handler given to onModal() before each call playing the user. The
 * handler has to be set first because the call blocks in the modal loop until the dialog closes.
 * Files are written to a temporary folder and read back, so a check sees what is on disk, while
 * the scripted user service supplies answers and keeps the messages.
 */
#include "CoreSettingsFixture.h"
#include "support/ui/DialogsDriver.h"

#include "core/FileHelpers.h"
#include "core/ui/FormZoom.h"
#include "core/ui/ShellDialogs.h"
#include "platform/ScriptedUserService.h"
#include "support/ui/FileDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class CoreShellDialogs : public CoreSettingsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the tests pass its settings object to the dialogs.
        CoreSettingsFixture::SetUp();
        ASSERT_TRUE(files.isValid());
    }
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        // A file that cannot be opened reads as empty, so it still fails a comparison with the
        // non-empty contents expected here.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir files;
    ScriptedUserService ui;
};

TEST_F(CoreShellDialogs, FileDialogAddsTheExtensionAndRemembersTheFolder)
{
    QString startedIn, title;
    QStringList filters;
    onModal<QFileDialog>([&](QFileDialog *d) {
        startedIn = d->directory().absolutePath();
        title = d->windowTitle();
        filters = d->nameFilters();
        chooseInDialog(*d, files.filePath(QStringLiteral("report")));
        // QFileDialog narrows accept() to protected; through the QDialog base it is public, and
        // the virtual call still runs the file dialog's own version.
        static_cast<QDialog *>(d)->accept();
    });
    // Passed by reference and without its dot on purpose: the call hands it back as ".txt", and
    // the chosen "report" becomes "report.txt".
    QString ext = QStringLiteral("txt");
    const QString chosen = ShowFileDialog(ui, nullptr, QStringLiteral("导出"), true, QString(), ext,
                                          QStringLiteral("文本文件(*.txt);*.txt;所有文件(*.*);*.*"), QString(), true,
                                          settings.get());
    EXPECT_EQ(chosen, files.filePath(QStringLiteral("report.txt")));
    EXPECT_EQ(ext, QStringLiteral(".txt"));
    EXPECT_EQ(title, QStringLiteral("导出"));
    // With no folder given and none remembered yet, the dialog starts in the program folder.
    EXPECT_EQ(startedIn, QDir(ProgramFolder()).absolutePath());
    // The filter text has four pieces between semicolons, a caption and a pattern by turns, which
    // makes two filters.
    EXPECT_EQ(filters.size(), 2);
    // The folder is remembered with a slash at its end, without the file name.
    EXPECT_EQ(settings->setting(QStringLiteral("ExportPath")), files.path() + QLatin1Char('/'));

    // The next dialog without a folder of its own starts where the last one ended.
    onModal<QFileDialog>([&](QFileDialog *d) {
        startedIn = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(ShowFileDialog(ui, nullptr, QStringLiteral("打开"), false, QString(), ext, QStringLiteral("所有文件(*.*);*.*"),
                             QString(), false, settings.get()),
              QString());
    EXPECT_EQ(startedIn, files.path());
}

// The save dialog hands back an existing file without a question of its own: the command that
// saves asks (replace it, open it, choose another name), and a second question would come first.
TEST_F(CoreShellDialogs, SavingOverAnExistingFileAsksNothing)
{
    // The name picked below is "report", so it meets this file only once the extension has been
    // added.
    const QString existing = write(QStringLiteral("report.txt"), "old");
    int dialogs = 0;
    onModal<QFileDialog>([&](QFileDialog *d) {
        ++dialogs;
        chooseInDialog(*d, files.filePath(QStringLiteral("report")));
        static_cast<QDialog *>(d)->accept();
    });
    QString ext = QStringLiteral(".txt");
    EXPECT_EQ(ShowFileDialog(ui, nullptr, QStringLiteral("导出"), true, QString(), ext, QStringLiteral("文本(*.txt);*.txt"),
                             files.path(), false, settings.get()),
              existing);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // The dialog yields a path and leaves the file's content to its caller.
    EXPECT_EQ(read(existing), QByteArray("old"));
}

TEST_F(CoreShellDialogs, CopyAsksBeforeReplacingAndNeverReplacesTheOpenAccountSet)
{
    const QString from = write(QStringLiteral("from.dat"), "new");
    const QString to = write(QStringLiteral("to.dat"), "old");
    ui.answer(MsgAnswer::No);
    EXPECT_NE(ShellCopyFile(ui, nullptr, from, to, QStringLiteral("正在备份")), 0);
    EXPECT_EQ(read(to), QByteArray("old"));
    EXPECT_EQ(ui.messages.size(), 1);   // the question; declining says nothing more

    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(ShellCopyFile(ui, nullptr, from, to, QStringLiteral("正在备份")), 0);
    EXPECT_EQ(read(to), QByteArray("new"));

    const QString open = write(QStringLiteral("storage.dat"), "account set");
    // The earlier question is dropped so that the count below covers the refusal alone.
    ui.clear();
    // The last argument names the open account set. As the target is that same file, the copy ends
    // with a warning and a non-zero result.
    EXPECT_NE(ShellCopyFile(ui, nullptr, from, open, QStringLiteral("正在恢复"), open), 0);
    EXPECT_EQ(read(open), QByteArray("account set"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);

    ui.clear();
    // Neither "sub" nor "sub/dir" exists yet; the copy creates them, and with nothing to replace
    // it asks nothing.
    EXPECT_EQ(ShellCopyFile(ui, nullptr, from, files.filePath(QStringLiteral("sub/dir/copy.dat")),
                            QStringLiteral("正在备份")),
              0);
    EXPECT_EQ(read(files.filePath(QStringLiteral("sub/dir/copy.dat"))), QByteArray("new"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreShellDialogs, ShellOpenRefusesProgramsAndMissingFiles)
{
    EXPECT_FALSE(ShellOpen(ui, QStringLiteral("/bin/sh")));
    EXPECT_FALSE(ShellOpen(ui, files.filePath(QStringLiteral("missing.txt"))));
    // One message for each refusal, in call order, so the first belongs to the program.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
}

TEST(CoreFormZoom, ShowsTheDialogModallyAndReturnsItsResult)
{
    QDialog from;
    from.resize(400, 300);
    from.show();
    QDialog dialog;
    dialog.resize(200, 100);
    bool wasModal = false;
    onModal<QDialog>([&](QDialog *d) {
        // Comparing addresses shows that the very dialog passed in was run.
        wasModal = d == &dialog;
        d->accept();
    });
    EXPECT_EQ(FormZoomShow(&from, &dialog), QDialog::Accepted);
    EXPECT_TRUE(wasModal);
    FormZoomHide(&from, &dialog);
    FormZoomHide(nullptr, &dialog);   // no window to end in: nothing to draw
    onModal<QDialog>([](QDialog *d) { d->reject(); });
    // The dialog was accepted in its first run; Rejected here shows that the result comes from
    // this second one.
    EXPECT_EQ(ExplodeForm(&dialog, 1), QDialog::Rejected);
}

} // namespace
