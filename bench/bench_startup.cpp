// The program's start on a large account set (100,000 goods, 1,000,000 stock-in rows, either filler of
// LargeAccountSet.h): from Main() to a filled main window, that is the record view of a month with
// rows (about 50,000 rows of March 2004), the stock view and both totals panels written. Offscreen,
// the login answered by the benchmark as soon as its dialog shows.
//
// Args: realistic (the filler), cold: 1 drops the account set from the page cache before each start
// (fsync, then posix_fadvise DONTNEED), 0 starts on the file the previous start left in memory.
// Goals: cold at most 1 s, in memory at most 0.4 s. The iteration time runs to the filled window;
// counters: shown_ms (Main returned: the window up with both views), filled_ms (the totals written
// too), login_ms (the login dialog's OK: the account read and its password checked against the slow
// hash), without_login_ms (filled_ms less login_ms), peak_rss_mb (the highest resident size during a
// start, the hash's 64 MB included) and view_rows.
//
// KV_BENCH_FILE keeps the account sets in folders beside that name (one per filler) and reuses them.
#include "BenchMain.h"
#include "LargeAccountSet.h"
#include "ResidentMemory.h"
#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "mainwin/MainViews.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataSource.h"
#include "users/frmLogin.h"
#include "workspace/MainViewState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace kv;

namespace {

// The program folder of one filler, its "storage.dat" filled once.
struct ProgramFolder
{
    QTemporaryDir temporary;
    QString path;

    explicit ProgramFolder(bench::Filler filler)
    {
        const QString kept = qEnvironmentVariable("KV_BENCH_FILE");
        path = kept.isEmpty() ? temporary.path() : kept + u'.' + QString::fromLatin1(bench::fillerName(filler)) + QStringLiteral(".startup");
        QDir().mkpath(path);
        const QString file = dataFile();
        if (QFileInfo::exists(file))
            return;
        std::unique_ptr<Database> db = CreateAccountSet(file, AccountSetPassword());
        bench::FillLargeAccountSet(*db, filler);
    }
    QString dataFile() const { return QDir(path).filePath(QStringLiteral("storage.dat")); }
};

std::unique_ptr<ProgramFolder> folders[2];
QTemporaryDir settingsDir;

ProgramFolder &folderOf(int filler)
{
    if (!folders[filler])
        folders[filler] = std::make_unique<ProgramFolder>(bench::Filler(filler));
    return *folders[filler];
}

// The file's pages leave the page cache (written back first, so they can be dropped).
void dropFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The per-user settings of the program: the month with rows shown, no tip of the day.
void writeSettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    RegistrySettings store;
    store.setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    store.setSetting(ViewStateKey::TimeStep, QStringLiteral("1"));
    store.setSetting(ViewStateKey::GoodDir, QStringLiteral("0"));
    store.setSetting(ViewStateKey::StartDate, QStringLiteral("2004-03-01 00:00:00"));
    store.setSetting(ViewStateKey::EndDate, QStringLiteral("2004-04-01 00:00:00"));
    store.sync();
}

void BM_StartToFilledWindow(benchmark::State &state)
{
    const int filler = int(state.range(0));
    const bool cold = state.range(1) != 0;
    ProgramFolder &folder = folderOf(filler);
    writeSettings();
    ScriptedUserService ui;
    double shownSeconds = 0, filledSeconds = 0, loginSeconds = 0;
    long peakKb = 0;
    qint64 viewRows = 0;

    for (auto _ : state) {
        if (cold)
            dropFromPageCache(folder.dataFile());
        QApplication::processEvents();
        bench::resetPeakResident();

        auto workspace = std::make_unique<Workspace>(ui);
        auto program = std::make_unique<MainProgram>(*workspace, folder.path);
        // The login is answered as soon as its dialog is up.
        double login = 0;
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            answer.stop();
            d->txtPassword->setText(QStringLiteral("Qorup"));
            QElapsedTimer t;
            t.start();
            d->cmdOK->click();
            login = t.nsecsElapsed() / 1e9;
        });
        answer.start();

        QElapsedTimer t;
        t.start();
        const MainProgram::StartResult result = program->Main();
        const double shown = t.nsecsElapsed() / 1e9;
        if (result != MainProgram::StartResult::Shown) {
            state.SkipWithError(ui.lastMessage().toStdString().c_str());
            break;
        }
        frmMain *window = program->mainWindow();
        while (window->views().deferredTotals() != 0 || window->statusPanel(3)->text().isEmpty()
               || window->statusPanel(4)->text().isEmpty())
            QApplication::processEvents();
        const double filled = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(filled);

        peakKb = std::max(peakKb, bench::peakResidentKb());
        shownSeconds += shown;
        filledSeconds += filled;
        loginSeconds += login;
        viewRows = window->Data(0)->recordCount();

        ui.answer(MsgAnswer::Yes);
        window->close();
        program.reset();
        workspace.reset();
        QApplication::processEvents();
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["shown_ms"] = shownSeconds / n * 1e3;
    state.counters["filled_ms"] = filledSeconds / n * 1e3;
    state.counters["login_ms"] = loginSeconds / n * 1e3;
    state.counters["without_login_ms"] = (filledSeconds - loginSeconds) / n * 1e3;
    state.counters["peak_rss_mb"] = peakKb / 1024.0;
    state.counters["view_rows"] = double(viewRows);
    state.counters["goal_ms"] = cold ? 1000 : 400;
}
BENCHMARK(BM_StartToFilledWindow)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"realistic", "cold"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks<QApplication>(argc, argv, [] {
        for (auto &folder : folders)
            folder.reset();
    }, true);
}
