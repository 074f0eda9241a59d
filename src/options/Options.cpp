#include "options/Options.h"

#include "core/NewAccountSet.h"
#include "core/Periods.h"
#include "core/RegistrySettings.h"
#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/BillNoStyle.h"
#include "options/ColumnTitles.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"
#include "workspace/MainViewState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cmath>
#include <optional>

namespace kv {

namespace {

const QString kKitTable = QStringLiteral("套件配置表");
const QString kPosition = QStringLiteral("Position");
const QString kItemTable = QStringLiteral("项目信息表");

// A failure whose message has been shown already; the save only rolls back.
struct Shown {};

QString flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
QString word(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = halfWidthForms(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QTime> timeOf(const QString &text)
{
    const QString t = halfWidthForms(text).trimmed();
    for (const char *format : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// The folders a new account-set file needs that are not there yet, deepest first.
QStringList missingFolders(const QString &file)
{
    QStringList missing;
    QString folder = QFileInfo(file).absolutePath();
    while (!QFileInfo::exists(folder)) {
        missing << folder;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return missing;
}

// Takes away what a save made for the start account set: the file, then the folders made for it
// (each only while empty).
void removeMade(const QString &file, const QStringList &folders)
{
    if (!file.isEmpty())
        QFile::remove(file);
    for (const QString &folder : folders)
        QDir().rmdir(folder);
}

// A path typed relative to where the program runs now names a file there; the next start may run
// elsewhere, so the set is named by its full path. A closing separator (a folder, not a file) stays.
// A leading "~" is the user's home folder, as every shell and file dialog of the desktop reads it:
// taken as a folder named "~" it would make one beside wherever the program happened to start.
QString absoluteStartPath(const QString &typed)
{
    const bool home = typed == u"~" || typed.startsWith(QStringLiteral("~/"));
    if (typed.isEmpty() || (!home && !QFileInfo(typed).isRelative()))
        return typed;
    const bool folder = typed.endsWith(QLatin1Char('/'));
    const QString full = home ? QDir::cleanPath(QDir::homePath() + typed.mid(1))
                              : QDir::cleanPath(QDir::current().absoluteFilePath(typed));
    return folder ? full + QLatin1Char('/') : full;
}

// The text of a number as the settings store it: whole numbers without decimals.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

int WeekdayDivider(int listIndex) { return (listIndex + 1) % 7 + 1; }
int WeekdayListIndex(int divider) { return divider >= 1 && divider <= 7 ? (divider + 5) % 7 : -1; }

QString ShownDataPath(const QString &stored, const QString &openPath)
{
    QString path = stored.isEmpty() ? openPath : stored;
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path += QStringLiteral("storage.dat");
    return path;
}

OptionsForm LoadOptionsForm(const OptionsContext &ctx)
{
    const WorkingSettings &s = ctx.settings;
    OptionsForm f;
    // The costing method as the set reads it when it opens ("1.0" and " 1 " are 1); 0 for no number.
    f.costMode = SettingLongValue(GetSysValue(QStringLiteral("CostMode"), QStringLiteral("0"), ctx.db, ctx.ui)).value_or(0);
    f.operMode = s.OperMode;
    f.appMode = ctx.store.setting(QStringLiteral("AppMode"), QStringLiteral("0")).toInt();
    f.dataPath = ShownDataPath(ctx.store.setting(QStringLiteral("DataPath")), ctx.db.path());
    f.timeLimit[0] = GetSysValue(QStringLiteral("ManTimeLimit"), QStringLiteral("30"), ctx.db, ctx.ui);
    f.timeLimit[1] = GetSysValue(QStringLiteral("OperTimeLimit"), QStringLiteral("10"), ctx.db, ctx.ui);
    f.backUp = {s.AutoBackup, s.AutoCompress, s.AffirmNeeded};
    f.ime = {s.AutoIME, s.AutoCapital, s.AutoFilt, s.AutoFeed, s.AutoFormat, s.AutoSize};
    f.shieldMode = s.ShieldMode;
    f.shield = {s.OperShield, s.CustShield};
    f.check = {s.AutoUpdate[0], s.AutoUpdate[1]};
    f.cancelStrict = s.CancelStrict;
    for (int i = 0; i < 4; ++i)
        f.border[i] = GetSysValue(QStringLiteral("Border") + QString::number(i), QStringLiteral("15"), ctx.db, ctx.ui);
    f.autoRoll = s.AutoRoll;
    f.schedule = s.NoneSchedule;
    f.alphaNo = s.AlphaNo;
    f.autoReport = s.AutoReport;
    f.wrapWidth = QString::number(s.WrapWidth);
    // A value another tool stored outside what a list offers shows no entry; the save keeps it.
    const auto listed = [](int value, int first, int last) {
        return value >= first && value <= last ? value - first : -1;
    };
    f.decimals = listed(s.Decimals, 0, 4);
    f.monthIndex = listed(s.MDivider, 1, 12);
    f.weekdayIndex = WeekdayListIndex(s.WDivider);
    f.dayIndex = listed(s.DDivider, 1, 28);
    f.time = s.TDivider.toString(QStringLiteral("HH:mm"));
    f.multiPos = FieldExists(&ctx.db, kKitTable, kPosition);
    return f;
}

int SaveOptions(const OptionsContext &ctx, OptionsForm &form)
{
    Database &db = ctx.db;
    UserService &ui = ctx.ui;
    WorkingSettings &s = ctx.settings;

    // Every typed value is checked before anything is written, so a mistake changes nothing.
    form.refusedBox = -1;
    const auto refuse = [&](int box) {
        form.refusedBox = box;
        ui.message(kInvalidNumber, MsgIcon::Warning);
        return 1;
    };
    std::array<double, 2> limits{};
    for (int i = 0; i < 2; ++i) {
        form.timeLimit[i] = form.timeLimit[i].trimmed();
        const auto v = number(form.timeLimit[i]);
        if (!v || std::fabs(*v) > 2147483647.0)
            return refuse(i);
        limits[i] = *v;
    }
    for (int i = 0; i < 4; ++i) {
        QString &b = form.border[size_t(i)];
        // Stored in the digits the printer reads the margins in.
        b = halfWidthForms(b).trimmed();
        if (!number(b))
            return refuse(2 + i);
    }
    const auto divider = timeOf(form.time);
    if (!divider)
        return refuse(6);

    // A save that stops before its own transaction gives back what the conversion may have left: the
    // hourglass and the status line of the table it was converting.
    const auto stopped = [&ui] {
        ui.setWaitCursor(false);
        ui.setStatusText(QStringLiteral("待命.."));
        return 1;
    };

    if (!ConvertBillNoStyle(ctx, form.alphaNo)) {
        ui.setWaitCursor(false);
        ui.message(kConversionFailed, MsgIcon::Warning);
        return stopped();
    }

    // The account set named for the next start: made now when missing, stored only with the rest.
    const QString appMode = QString::number(form.appMode);
    QString dataPath;
    QString createdFile;
    QStringList createdFolders;
    if (appMode != QStringLiteral("0")) {
        dataPath = absoluteStartPath(form.dataPath.trimmed());
        if (!QFileInfo(dataPath).isFile()) {
            ui.setWaitCursor(false);
            if (ui.message(kAskCreate, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes) {
                form.refusedBox = 7;
                return stopped();
            }
            ui.setWaitCursor(true);
            try {
                // A link whose set is out of reach (a share not mounted now) is the user's way to that
                // set: a new file would take the link's place and be opened at the next start instead.
                if (dataPath.isEmpty() || QFileInfo::exists(dataPath) || QFileInfo(dataPath).isSymLink())
                    throw DbError(DbErr::CannotOpenFile, kCannotCreate);
                createdFolders = missingFolders(dataPath);
                QDir().mkpath(QFileInfo(dataPath).absolutePath());
                CreateAccountSetIfMissing(dataPath, db.options().password);
                createdFile = dataPath;
            } catch (const DbError &) {
                removeMade(QString(), createdFolders);
                ui.setWaitCursor(false);
                ui.message(kCannotCreate, MsgIcon::Warning);
                form.refusedBox = 7;
                return stopped();
            }
        }
    }

    const bool hasPositions = FieldExists(&db, kKitTable, kPosition);
    if (hasPositions && !form.multiPos) {
        ui.setWaitCursor(false);
        if (ui.message(kAskDropPositions, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            removeMade(createdFile, createdFolders);
            return stopped();
        }
    }

    ui.setWaitCursor(true);
    ui.setStatusText(QStringLiteral("请稍候...正在保存数据,"));
    const WorkingSettings before = s;
    const std::optional<QDateTime> startBefore =
        ctx.view ? std::optional<QDateTime>(ctx.view->ViewDates.start) : std::nullopt;
    const auto write = [&](const QString &key, const QString &value) {
        if (!SetSysValue(key, value, db, ui))
            throw Shown{};
    };

    try {
        std::optional<Transaction> begun;
        try {
            begun.emplace(db);
        } catch (const DbError &e) {
            // Another workstation is writing: the same answer as a lock row that cannot be taken.
            if (e.number() == 3260)
                throw DbError(DbErr::General, kCannotLock);
            throw;
        }
        Transaction &transaction = *begun;
        if (!LockSysRecord(db, ui, true))
            throw DbError(DbErr::General, kCannotLock);

        if (form.operMode != s.OperMode) {
            s.OperMode = form.operMode;
            s.OperModeWord = OperModeWordFor(s.OperMode);
            // The out-register is made again from its own definition with the new word, so user
            // columns and literals keep their text.
            RebuildRegisterQueries(1, db, s);
            // Only the columns of the views that show the stock-out party take the word: a column of
            // the same name in another kind's set is a user field of that kind, which keeps its name.
            for (const QString &title : OutPartyTitles())
                db.exec(QStringLiteral("UPDATE \"%1\" SET \"主题\"=? WHERE \"主题\"=? AND \"ID\" IN (SELECT \"ID\" FROM "
                                       "\"系统信息表\" WHERE \"Type\"='Item' AND \"Value\" IN ('OutItem','OTabItem','GainItem'))")
                            .arg(kItemTable),
                        {OutPartyTitle(title, s.OperModeWord), title});
            write(QStringLiteral("OperMode"), QString::number(s.OperMode));
        }

        s.CostMode = form.costMode;
        write(QStringLiteral("CostMode"), QString::number(s.CostMode));

        write(QStringLiteral("ManTimeLimit"), numberText(limits[0]));
        write(QStringLiteral("OperTimeLimit"), numberText(limits[1]));
        s.ManTimeLimit = int(std::nearbyint(limits[0]));
        s.OperTimeLimit = int(std::nearbyint(limits[1]));

        s.AutoBackup = form.backUp[0];
        s.AutoCompress = form.backUp[1];
        s.AffirmNeeded = form.backUp[2];
        write(QStringLiteral("AutoBackup"), flag(s.AutoBackup));
        write(QStringLiteral("AutoCompress"), flag(s.AutoCompress));
        write(QStringLiteral("AffirmNeeded"), flag(s.AffirmNeeded));

        s.AutoIME = form.ime[0];
        s.AutoCapital = form.ime[1];
        s.AutoFilt = form.ime[2];
        s.AutoFeed = form.ime[3];
        s.AutoFormat = form.ime[4];
        s.AutoSize = form.ime[5];
        write(QStringLiteral("AutoIME"), flag(s.AutoIME));
        write(QStringLiteral("AutoFeed"), flag(s.AutoFeed));
        write(QStringLiteral("AutoCapital"), flag(s.AutoCapital));
        write(QStringLiteral("AutoFilt"), flag(s.AutoFilt));
        write(QStringLiteral("AutoFormat"), flag(s.AutoFormat));
        write(QStringLiteral("AutoSize"), flag(s.AutoSize));

        s.ShieldMode = form.shieldMode;
        write(QStringLiteral("ShieldMode"), QString::number(s.ShieldMode));
        s.OperShield = form.shield[0];
        s.CustShield = form.shield[1];
        write(QStringLiteral("OperShield"), flag(s.OperShield));
        write(QStringLiteral("CustShield"), flag(s.CustShield));
        s.AutoUpdate = {form.check[0], form.check[1]};
        write(QStringLiteral("AutoUpdate0"), flag(s.AutoUpdate[0]));
        write(QStringLiteral("AutoUpdate1"), flag(s.AutoUpdate[1]));
        s.CancelStrict = form.cancelStrict == 0 ? 0 : 1;
        write(QStringLiteral("CancelStrict"), QString::number(s.CancelStrict));

        s.AutoRoll = form.autoRoll;
        write(QStringLiteral("AutoRoll"), word(s.AutoRoll));
        for (int i = 0; i < 4; ++i)
            write(QStringLiteral("Border") + QString::number(i), form.border[i]);
        s.NoneSchedule = form.schedule;
        write(QStringLiteral("NoneSchedule"), word(s.NoneSchedule));
        s.AutoReport = form.autoReport;
        write(QStringLiteral("AutoReport"), word(s.AutoReport));
        const auto wrap = number(form.wrapWidth);
        s.WrapWidth = std::max(10, wrap ? int(std::nearbyint(std::clamp(*wrap, -1e9, 1e9))) : 10);
        write(QStringLiteral("WrapWidth"), QString::number(s.WrapWidth));

        if (form.decimals >= 0 && form.decimals != s.Decimals) {
            s.Decimals = form.decimals;
            // The format the set opens with: none for whole quantities (the list's entry "0"), so
            // that a quantity typed and shown now is booked and shown alike after the set is
            // opened again.
            s.QuantityFormat = QuantityFormatFor(s.Decimals);
            // A column without a format holds none (Null), as the column titles store it.
            db.exec(QStringLiteral("UPDATE \"%1\" SET \"格式\"=? WHERE substr(\"主题\", -2)='数量'").arg(kItemTable),
                    {s.QuantityFormat.isEmpty() ? QVariant() : QVariant(s.QuantityFormat)});
            write(QStringLiteral("Decimals"), QString::number(s.Decimals));
        }

        // A list left without an entry keeps the divider the set has, which the periods go on using.
        if (form.monthIndex >= 0)
            s.MDivider = form.monthIndex + 1;
        if (form.weekdayIndex >= 0)
            s.WDivider = WeekdayDivider(form.weekdayIndex);
        if (form.dayIndex >= 0)
            s.DDivider = form.dayIndex + 1;
        write(QStringLiteral("MDivider"), QString::number(s.MDivider));
        write(QStringLiteral("WDivider"), QString::number(s.WDivider));
        write(QStringLiteral("DDivider"), QString::number(s.DDivider));
        s.TDivider = *divider;
        write(QStringLiteral("TDivider"), divider->toString(QStringLiteral("HH:mm")));
        if (ctx.view)
            PeriodStart(PeriodSettingsOf(s), ctx.view->TimeStep, ctx.view->ViewDates.start);

        if (hasPositions && !form.multiPos)
            db.dropField(kKitTable, kPosition);
        else if (!hasPositions && form.multiPos && !AddTableField(db, ui, kKitTable, kPosition, FieldType::Text, -1, 0, 10))
            throw Shown{};
        s.MultiPos = FieldExists(&db, kKitTable, kPosition);

        transaction.commit();
    } catch (...) {
        // Nothing of a failed save stays: the account set was rolled back with the transaction, the
        // working copies and the period go back, and an account-set file made for it goes again
        // with the folders made to hold it.
        s = before;
        if (ctx.view && startBefore)
            ctx.view->ViewDates.start = *startBefore;
        removeMade(createdFile, createdFolders);
        ui.setWaitCursor(false);
        try {
            throw;
        } catch (const Shown &) {
        } catch (const DbError &e) {
            ui.message(e.message(), MsgIcon::Warning);
        } catch (const std::exception &e) {
            ui.message(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
        } catch (...) {
            ui.message(QStringLiteral("未知错误"), MsgIcon::Warning);
        }
        ui.setStatusText(QStringLiteral("待命.."));
        return 1;
    }

    ctx.store.setSetting(QStringLiteral("AppMode"), appMode);
    if (!dataPath.isEmpty())
        ctx.store.setSetting(QStringLiteral("DataPath"), dataPath);
    const bool stored = ctx.store.sync();
    ui.setWaitCursor(false);
    ui.setStatusText(QStringLiteral("待命.."));
    if (!stored) {
        // The account set has its settings; the choice of the set to open at the next start did not
        // reach the settings store, and the dialog stays open to say so.
        ui.message(QStringLiteral("对不起!无法写入设置文件,下次启动时打开的帐套未能保存.\n%1")
                       .arg(QDir::toNativeSeparators(ctx.store.fileName())),
                   MsgIcon::Warning);
        return 1;
    }
    return 0;
}

} // namespace kv
