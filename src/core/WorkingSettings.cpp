/*
 * Turns the stored texts of an account set's settings into the typed fields of WorkingSettings.
 * LoadAccountSettings asks for one key after another: Loader fetches the text, with the key
 * table's default for an absent one, and a small converter returns either a value or an empty
 * optional. An empty optional leads to a message and to the table's default, so one bad text costs
 * only its own field. Fields derived from a setting are computed directly after it is read and
 * must stay behind it. Steps wrapped in guarded turn exceptions into messages; an exception from
 * any other step goes to the caller.
 */
#include "core/WorkingSettings.h"

#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "core/DocKind.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>
#include <optional>

namespace kv {

namespace {

// Not a key of the table in buildKeys, so each use passes its default itself.
const QString kCurrencized = QStringLiteral("Currencized");
const QString kStockCheckRefused = QStringLiteral("对不起!正在盘库!当前用户无盘库权限!请以其他身份登录!");
// The CheckMode value under which editing the stock view depends on the mayMaintainStockCheck
// hook.
constexpr int kStockCheckRunning = 6;

// The conversions of the old run time from a setting's text: whole numbers (a fraction rounds half
// to even, True/False count as -1/0), Booleans (True/False or a number, 0 false) and dates.
std::optional<double> number(const QString &text)
{
    const QString t = text.trimmed();
    // The two words are tested before the number parse, which would reject them. Empty text passes
    // neither test and ends as a failed conversion, not as 0.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1.0;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "2.5" gives 2, "3.5" gives 4 and "True" gives -1.
std::optional<int> toLong(const QString &text)
{
    const auto v = number(text);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v);   // the default rounding mode: half to even
    // The range is checked on the double, because casting a value outside int is undefined
    // behaviour. Checking after rounding lets 2147483647.4 through as 2147483647.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(r);
}

// Works on the unrounded number: "0.4" is true here, while toLong makes 0 of the same text.
std::optional<bool> toBoolean(const QString &text)
{
    const auto v = number(text);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

// A plain number is tried first and taken as a date serial, so "2024" is a day count and not a
// year. The default "0" of CheckDate takes this path too.
std::optional<QDateTime> toDate(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double serial = t.toDouble(&ok);
    if (ok && std::isfinite(serial))
        return fromDateSerial(serial);
    const QDateTime date = fromDbDate(t);
    if (date.isValid())
        return date;
    // Single M, d, H, m and s accept one or two digits. fromString must match the whole text, so a
    // date with a time is not cut short by a date-only pattern.
    for (const char *format : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d H:m",
                               "yyyy/M/d"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Clock texts such as the default "0:00" match directly. Anything else goes through toDate, of
// which only the time of day is kept.
std::optional<QTime> toTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"H:m", "H:m:s"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    if (const auto date = toDate(t))
        return date->time();
    return std::nullopt;
}

// Reads the settings one by one; a text that does not convert is reported and the key's default
// is used instead, so the loading always goes on.
class Loader
{
public:
    Loader(Database &db, UserService &ui) : m_db(db), m_ui(ui) {}

    QString text(const QString &key)
    {
        return GetSysValue(key, WorkingSettingDefault(key), m_db, m_ui);
    }

    // With "abc" stored under CheckMode, the convert call fails, the message shows the key and
    // text, and the default "0" is converted instead. If the default does not convert either,
    // target keeps the value it had before.
    template <typename T, typename Convert>
    void read(const QString &key, T &target, Convert convert)
    {
        const QString stored = text(key);
        if (const auto v = convert(stored)) {
            target = *v;
            return;
        }
        reportMismatch(key, stored);
        if (const auto d = convert(WorkingSettingDefault(key)))
            target = *d;
    }

    void reportMismatch(const QString &key, const QString &stored)
    {
        m_ui.message(QStringLiteral("类型不匹配") + QStringLiteral("\n\n[") + key + QStringLiteral("=")
                         + stored + QLatin1Char(']'),
                     MsgIcon::Warning);
        // Lets pending events run before the next key is read, so their handlers can meet settings
        // that are only partly loaded.
        QCoreApplication::processEvents();
    }

    void readLong(const QString &key, int &target) { read(key, target, toLong); }
    void readBool(const QString &key, bool &target) { read(key, target, toBoolean); }
    void readDate(const QString &key, QDateTime &target) { read(key, target, toDate); }
    void readTime(const QString &key, QTime &target) { read(key, target, toTime); }

private:
    // Held by reference: both objects must outlive the Loader.
    Database &m_db;
    UserService &m_ui;
};

// One step of the loading whose failure is shown and does not stop the loading.
template <typename Step>
void guarded(UserService &ui, Step step)
{
    // Whatever the step did before it threw stays done. DbError has its own handler so that its
    // message() is shown.
    try {
        step();
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        QCoreApplication::processEvents();
    }
}

QList<WorkingSettingKey> buildKeys()
{
    // Defaults are written as stored texts and pass through the same converters, so each must suit
    // the type its key is read as: "-1" is true for a Boolean but the number -1 for CheckID. The
    // ActionEX texts are used unconverted and may be empty.
    const char *const pairs[][2] = {
        {"CheckMode", "0"},     {"OperMode", "0"},      {"AutoBackup", "0"},   {"AutoCompress", "0"},
        {"AffirmNeeded", "0"},  {"CostMode", "0"},      {"ManTimeLimit", "30"}, {"OperTimeLimit", "10"},
        {"CheckID", "-1"},      {"CheckDate", "0"},     {"AutoIME", "-1"},     {"AutoJump", "-1"},
        {"AutoCapital", "-1"},  {"AutoFilt", "-1"},     {"AutoFeed", "-1"},    {"AutoFormat", "-1"},
        {"AutoSize", "-1"},     {"ShieldMode", "2"},    {"OperShield", "-1"},  {"CustShield", "-1"},
        {"TaxRate", "0"},       {"AutoUpdate0", "-1"},  {"AutoUpdate1", "-1"}, {"CancelStrict", "0"},
        {"AutoRoll", "-1"},     {"AlphaNo", "0"},       {"NoneSchedule", "False"}, {"Decimals", "2"},
        {"MDivider", "1"},      {"WDivider", "2"},      {"DDivider", "1"},     {"TDivider", "0:00"},
        {"ActionEX0", ""},      {"ActionEX1", ""},      {"ActionEX2", ""},     {"ActionEX3", ""},
    };
    QList<WorkingSettingKey> keys;
    for (const auto &p : pairs)
        keys.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
    return keys;
}

} // namespace

PeriodSettings PeriodSettingsOf(const WorkingSettings &settings)
{
    PeriodSettings p;
    p.MDivider = settings.MDivider;
    p.WDivider = settings.WDivider;
    p.DDivider = settings.DDivider;
    p.TDivider = settings.TDivider;
    return p;
}

// Gives callers outside this file the same conversion rules as the loading.
std::optional<QDateTime> SettingDateValue(const QString &text)
{
    return toDate(text);
}

std::optional<int> SettingLongValue(const QString &text)
{
    return toLong(text);
}

QString OperModeWordFor(int operMode)
{
    return operMode == 0 ? QStringLiteral("领料") : QStringLiteral("提货");
}

// 2 decimals give "0.00"; zero or a negative count gives an empty text.
QString QuantityFormatFor(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QString();
}

const QList<WorkingSettingKey> &WorkingSettingKeys()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<WorkingSettingKey> keys = buildKeys();
    return keys;
}

// A key missing from the table gives an empty text, which the number and Boolean converters
// reject.
QString WorkingSettingDefault(const QString &key)
{
    for (const WorkingSettingKey &k : WorkingSettingKeys())
        if (k.key.compare(key, Qt::CaseInsensitive) == 0)
            return k.defaultText;
    return {};
}

// Returns 1 when the running stock check is refused to the current user, otherwise 0. A refusal
// does not stop the loading: the remaining settings are still read.
int LoadAccountSettings(Database &db, UserService &ui, WorkingSettings &s, const AccountSettingsHooks &hooks)
{
    int result = 0;
    Loader load(db, ui);

    // One-time conversion of old floating-point columns; a failed one runs again at the next opening.
    guarded(ui, [&] {
        const QString stored = GetSysValue(kCurrencized, QStringLiteral("0"), db, ui);
        const auto done = toLong(stored);
        // An unreadable flag is reported and the conversion skipped, without falling back to "0",
        // which would start it.
        if (!done) {
            load.reportMismatch(kCurrencized, stored);
            return;
        }
        if (*done == 0 && CurrencizeFields(db, ui) >= 0)
            SetSysValue(kCurrencized, QStringLiteral("1"), db, ui);
    });

    load.readLong(QStringLiteral("CheckMode"), s.StockViewKind);
    if (s.StockViewKind == kStockCheckRunning) {
        // Without a current user nobody may edit the running check, whatever an earlier account
        // set allowed.
        s.StockEditMode = false;
        if (hooks.mayMaintainStockCheck) {
            guarded(ui, [&] {
                // If the hook throws, StockEditMode stays false from above and the result stays 0,
                // since only an answered refusal sets 1.
                s.StockEditMode = hooks.mayMaintainStockCheck();
                if (!s.StockEditMode) {
                    ui.message(kStockCheckRefused, MsgIcon::Information);
                    result = 1;
                }
            });
        }
    } else {
        s.StockEditMode = false;
    }

    load.readLong(QStringLiteral("OperMode"), s.OperMode);
    s.OperModeWord = OperModeWordFor(s.OperMode);

    load.readBool(QStringLiteral("AutoBackup"), s.AutoBackup);
    load.readBool(QStringLiteral("AutoCompress"), s.AutoCompress);
    load.readBool(QStringLiteral("AffirmNeeded"), s.AffirmNeeded);
    load.readLong(QStringLiteral("CostMode"), s.CostMode);
    load.readLong(QStringLiteral("ManTimeLimit"), s.ManTimeLimit);
    load.readLong(QStringLiteral("OperTimeLimit"), s.OperTimeLimit);
    load.readLong(QStringLiteral("CheckID"), s.CheckID);
    load.readDate(QStringLiteral("CheckDate"), s.CheckDate);
    load.readBool(QStringLiteral("AutoIME"), s.AutoIME);
    load.readBool(QStringLiteral("AutoJump"), s.AutoJump);
    load.readBool(QStringLiteral("AutoCapital"), s.AutoCapital);
    load.readBool(QStringLiteral("AutoFilt"), s.AutoFilt);
    load.readBool(QStringLiteral("AutoFeed"), s.AutoFeed);
    load.readBool(QStringLiteral("AutoFormat"), s.AutoFormat);
    load.readBool(QStringLiteral("AutoSize"), s.AutoSize);
    load.readLong(QStringLiteral("ShieldMode"), s.ShieldMode);
    load.readBool(QStringLiteral("OperShield"), s.OperShield);
    load.readBool(QStringLiteral("CustShield"), s.CustShield);
    load.readLong(QStringLiteral("TaxRate"), s.TaxRate);
    // Two separate keys fill the two elements of one array.
    load.readBool(QStringLiteral("AutoUpdate0"), s.AutoUpdate[0]);
    load.readBool(QStringLiteral("AutoUpdate1"), s.AutoUpdate[1]);
    load.readLong(QStringLiteral("CancelStrict"), s.CancelStrict);
    load.readBool(QStringLiteral("AutoRoll"), s.AutoRoll);
    load.readBool(QStringLiteral("AlphaNo"), s.AlphaNo);
    load.readBool(QStringLiteral("NoneSchedule"), s.NoneSchedule);
    // The report options are read like the others, so that saving the options dialog writes back
    // what is stored rather than the start values. Absent: off and a wrap width of 0, which is what
    // the report printer reads for a set that never stored one, so the dialog shows what prints.
    guarded(ui, [&] {
        // Both keys lack a table entry, so they bypass read: a text that does not convert becomes
        // false or 0 without a message. If the first fetch throws, WrapWidth keeps its earlier
        // value as well.
        s.AutoReport = toBoolean(GetSysValue(QStringLiteral("AutoReport"), QStringLiteral("False"), db, ui))
                           .value_or(false);
        s.WrapWidth = toLong(GetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("0"), db, ui)).value_or(0);
    });
    load.readLong(QStringLiteral("Decimals"), s.Decimals);
    s.QuantityFormat = QuantityFormatFor(s.Decimals);

    load.readLong(QStringLiteral("MDivider"), s.MDivider);
    load.readLong(QStringLiteral("WDivider"), s.WDivider);
    load.readLong(QStringLiteral("DDivider"), s.DDivider);
    load.readTime(QStringLiteral("TDivider"), s.TDivider);

    // Taken from the schema, not from a setting: true when the table has that column.
    s.MultiPos = FieldExists(&db, QStringLiteral("套件配置表"), QStringLiteral("Position"));

    // The hooks run once the settings above are in place, the login before the private control.
    // ActionEXDefs still holds its earlier content at this point.
    if (hooks.newUserLogin)
        guarded(ui, hooks.newUserLogin);
    if (hooks.privateControl)
        guarded(ui, hooks.privateControl);

    // The loop appends, so without clearing, a second loading into the same object would leave the
    // old texts in front. Entries follow the order of the kinds, starting with StockIn.
    s.ActionEXDefs.clear();
    for (int kind = DocKind::StockIn; kind <= DocKind::Processing; ++kind)
        s.ActionEXDefs.append(load.text(QStringLiteral("ActionEX") + QString::number(kind)));
    return result;
}

} // namespace kv
