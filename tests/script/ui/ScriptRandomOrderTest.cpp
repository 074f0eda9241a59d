// The database host functions of document scripts in an order nobody planned: adding to a list,
// writing amounts, counts, dates and yes/no values, deleting and changing rows by statement, reading
// one value, a total and a period's count, and, for a share of the steps, the record picker clicked
// as a user does. After every step the list table must equal a model the test keeps itself: a
// refused call leaves no trace, what was written reads back the same, and every total and count is
// the hand-worked one. The steps come from a printed starting number, so a failure repeats.
#include "support/TempAccountSet.h"
#include "support/ui/DialogsDriver.h"

#include "core/frmTrack.h"
#include "script/ui/ScriptWidgets.h"

#include "platform/Database.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {
namespace {

// One row of the list table as the model keeps it.
struct ModelRow
{
    qint64 id = 0;
    QString name;
    std::optional<qint64> amount; // ten-thousandths
    std::optional<qint64> count;
    QString time; // as stored
    std::optional<int> flag;

    bool operator==(const ModelRow &) const = default;
};

std::ostream &operator<<(std::ostream &os, const ModelRow &r)
{
    os << r.id << '|' << r.name.toStdString() << '|' << (r.amount ? std::to_string(*r.amount) : "null") << '|'
       << (r.count ? std::to_string(*r.count) : "null") << '|' << r.time.toStdString() << '|'
       << (r.flag ? std::to_string(*r.flag) : "null");
    return os;
}

// A value a script may hand over, and what its field keeps of it (none: the field refuses it).
struct Offered
{
    const char *text;
    std::optional<qint64> kept;
};
struct OfferedTime
{
    const char *text;
    const char *kept; // nullptr: refused
};

// Names of the list: the field holds ten bytes, so six Chinese characters are too long; letters
// compare without regard to case.
const struct
{
    const char *text;
    bool fits;
} kNames[] = {{"甲", true}, {"乙", true}, {"丙", true}, {"O'Brien", true}, {"o'brien", true}, {"AB", true},
              {"ab", true}, {"长长长长长长", false}, {"五个汉字了", true}};

const Offered kAmounts[] = {{"1.23456", 12346},  {"-0.5", -5000},    {"1,000", 10000000}, {"１２", 120000},
                            {"0", 0},             {"abc", std::nullopt}, {"", std::nullopt}, {"99999.9999", 999999999}};
const Offered kCounts[] = {{"2.5", 2}, {"3.5", 4}, {"-7", -7}, {"abc", std::nullopt}, {"", std::nullopt},
                           {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483648", -2147483648LL}};
const OfferedTime kTimes[] = {{"2024-02-29", "2024-02-29 00:00:00"},
                              {"2023-02-29", nullptr},
                              {"2026-12-31 23:59:59", "2026-12-31 23:59:59"},
                              {"2027/1/1", "2027-01-01 00:00:00"},
                              {"12/31/2026", "2026-12-31 00:00:00"},
                              {"2026-03-01 00:00:00", "2026-03-01 00:00:00"},
                              {"2026-02-28 23:59:59", "2026-02-28 23:59:59"},
                              {"1899-12-30", "1899-12-30 00:00:00"},
                              {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
                              {"2026-13-01", nullptr},
                              {"明天", nullptr},
                              {"", nullptr}};
const Offered kFlags[] = {{"True", 1}, {"False", 0}, {"1", 1}, {"0", 0}, {"是", std::nullopt}};
// The moments the window's clock may show when a row is added.
const char *const kClock[] = {"2026-01-01 00:00:00", "2024-02-29 23:59:59", "2026-12-31 23:59:59",
                              "2026-03-01 00:00:00", "2026-02-28 12:00:00"};
// Periods asked for: a month, a leap February, one day, a year, and one whose start is after its end.
const struct
{
    const char *from, *to;
} kPeriods[] = {{"2026-02-01", "2026-02-28"}, {"2024-02-01", "2024-02-29"}, {"2026-12-31", "2026-12-31"},
                {"2026-01-01", "2026-12-31"}, {"2027-01-01", "2026-01-01"}, {"2026-03-01", "2026-03-01"}};

class ScriptRandomOrder : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        FieldDef name = FieldDef::text(QStringLiteral("名称"), 10);
        name.required = true;
        FieldDef time = FieldDef::of(QStringLiteral("时间"), FieldType::Date);
        time.required = true;
        db->createTable(QStringLiteral("清单表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), name,
                         FieldDef::of(QStringLiteral("金额"), FieldType::Currency),
                         FieldDef::of(QStringLiteral("次数"), FieldType::Long), time,
                         FieldDef::of(QStringLiteral("标志"), FieldType::Boolean)});
        engine = ProgramScriptHost([] { return QStringLiteral("系统管理员"); }).newActionScript();
        engine->useDatabaseFunctions(*db, ui);
        engine->useClock([this] { return QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")); });
    }

    QString run(const QStringList &lines)
    {
        engine->importScripts(QStringLiteral("T(R):=") + lines.join(QStringLiteral("\r\n")));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        return engine->parameterValue(QStringLiteral("R"));
    }

    QList<ModelRow> stored()
    {
        QList<ModelRow> rows;
        for (QSqlQuery q = db->exec(QStringLiteral("SELECT ID, 名称, 金额, 次数, 时间, 标志 FROM 清单表 ORDER BY ID"));
             q.next();) {
            ModelRow r;
            r.id = q.value(0).toLongLong();
            r.name = q.value(1).toString();
            if (!q.value(2).isNull())
                r.amount = std::llround(q.value(2).toDouble() * 10000);
            if (!q.value(3).isNull())
                r.count = q.value(3).toLongLong();
            r.time = q.value(4).toString();
            if (!q.value(5).isNull())
                r.flag = q.value(5).toInt();
            rows << r;
        }
        return rows;
    }

    // The script's literal of a name inside a condition.
    static QString literal(const QString &name) { return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\''; }
    static bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

    // Clicks the row of the picker whose cell under the header `column` reads `text`, then 确定.
    static void clickRow(frmTrack *d, const QString &column, const QString &text)
    {
        QTableView *view = d->dbgTrack;
        const QAbstractItemModel *m = view->model();
        int col = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == column)
                col = c;
        ASSERT_GE(col, 0);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex index = m->index(r, col);
            if (index.data().toString() != text)
                continue;
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
            return;
        }
        ADD_FAILURE() << "no row " << text.toStdString();
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    }

    std::unique_ptr<ActionScript> engine;
    QString now = QString::fromLatin1(kClock[0]);
};

TEST_F(ScriptRandomOrder, ListTableFollowsTheModelInAnyOrder)
{
    const unsigned startNumber = 20261218;
    std::printf("start %u\n", startNumber);
    RecordProperty("start", std::to_string(startNumber));
    std::mt19937 rng(startNumber);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    QList<ModelRow> model;
    qint64 highestId = 0;
    const auto matching = [&model](const QString &name) {
        QList<int> at;
        for (int i = 0; i < model.size(); ++i)
            if (sameName(model.at(i).name, name))
                at << i;
        return at;
    };

    for (int step = 0; step < 300; ++step) {
        ui.clear();
        const auto &n = kNames[pick(int(std::size(kNames)))];
        const QString name = QString::fromUtf8(n.text);
        QString did;
        bool refused = false;
        switch (pick(13)) {
        case 0:
        case 1: { // add to the list unless a row has the name
            now = QString::fromLatin1(kClock[pick(int(std::size(kClock)))]);
            did = QStringLiteral("UpdateList;清单表;名称;") + name;
            run({did});
            if (!n.fits) {
                refused = true;
            } else if (matching(name).isEmpty()) {
                ModelRow r;
                r.name = name;
                r.time = now;
                const QList<ModelRow> now = stored();
                ASSERT_FALSE(now.isEmpty()) << did.toStdString();
                r.id = now.last().id;
                EXPECT_GT(r.id, highestId) << "an ID was given again";
                highestId = r.id;
                model << r;
            }
            break;
        }
        case 2: { // an amount
            const Offered &a = kAmounts[pick(int(std::size(kAmounts)))];
            did = QStringLiteral("SetTBLValue;清单表;金额;名称=%1;%2").arg(literal(name), QString::fromUtf8(a.text));
            run({did});
            refused = !a.kept;
            if (a.kept)
                for (int i : matching(name))
                    model[i].amount = *a.kept;
            break;
        }
        case 3: { // a count
            const Offered &c = kCounts[pick(int(std::size(kCounts)))];
            did = QStringLiteral("SetTBLValue;清单表;次数;名称=%1;%2").arg(literal(name), QString::fromUtf8(c.text));
            run({did});
            refused = !c.kept;
            if (c.kept)
                for (int i : matching(name))
                    model[i].count = *c.kept;
            break;
        }
        case 4: { // a date
            const OfferedTime &t = kTimes[pick(int(std::size(kTimes)))];
            did = QStringLiteral("SetTBLValue;清单表;时间;名称=%1;%2").arg(literal(name), QString::fromUtf8(t.text));
            run({did});
            refused = !t.kept;
            if (t.kept)
                for (int i : matching(name))
                    model[i].time = QString::fromLatin1(t.kept);
            break;
        }
        case 5: { // a yes/no value
            const Offered &f = kFlags[pick(int(std::size(kFlags)))];
            did = QStringLiteral("SetTBLValue;清单表;标志;名称=%1;%2").arg(literal(name), QString::fromUtf8(f.text));
            run({did});
            refused = !f.kept;
            if (f.kept)
                for (int i : matching(name))
                    model[i].flag = int(*f.kept);
            break;
        }
        case 6: { // a statement: delete the name's rows, or count one up on them
            if (pick(2) == 0) {
                did = QStringLiteral("ExcuteSQL;DELETE FROM 清单表 WHERE 名称=%1").arg(literal(name));
                run({did});
                const QList<int> gone = matching(name);
                for (int k = int(gone.size()) - 1; k >= 0; --k)
                    model.removeAt(gone.at(k));
            } else {
                did = QStringLiteral("ExcuteSQL;UPDATE 清单表 SET 次数 = 次数 + 1 WHERE 名称=%1").arg(literal(name));
                run({did});
                for (int i : matching(name))
                    if (model[i].count)
                        ++*model[i].count;
            }
            break;
        }
        case 7: { // one value read back as the model holds it
            did = QStringLiteral("GetTBLValue;清单表;金额;名称=%1;R").arg(literal(name));
            const QString read = run({"SET;R;before", did});
            const QList<int> at = matching(name);
            if (at.isEmpty() || !model.at(at.first()).amount) {
                EXPECT_EQ(read, QString()) << did.toStdString();
                refused = true;
            } else {
                EXPECT_EQ(std::llround(read.toDouble() * 10000), *model.at(at.first()).amount)
                    << did.toStdString() << " read " << read.toStdString();
            }
            break;
        }
        case 8: { // the list's total, worked out by hand
            did = QStringLiteral("GetTBLValue;清单表;Sum(金额);1=1;R");
            const QString read = run({did});
            std::optional<qint64> sum;
            for (const ModelRow &r : model)
                if (r.amount)
                    sum = sum.value_or(0) + *r.amount;
            if (!sum) {
                EXPECT_EQ(read, QString());
                refused = true;
            } else {
                EXPECT_EQ(std::llround(read.toDouble() * 10000), *sum) << "read " << read.toStdString();
            }
            break;
        }
        case 9: { // the rows of a period, its first day up to midnight of its last, counted by hand
            const auto &p = kPeriods[pick(int(std::size(kPeriods)))];
            const QString from = QString::fromLatin1(p.from), to = QString::fromLatin1(p.to);
            const bool halfOpen = pick(2) == 0;
            did = halfOpen ? QStringLiteral("GetTBLValue;清单表;Count(*);时间 >= '%1' AND 时间 < '%2';R").arg(from, to)
                           : QStringLiteral("GetTBLValue;清单表;Count(*);时间 Between '%1' And '%2';R").arg(from, to);
            const QString read = run({did});
            // Between takes its bounds in either order; the half-open period is empty when its start
            // is after its end.
            int count = 0;
            for (const ModelRow &r : model) {
                QString start = from + QStringLiteral(" 00:00:00"), end = to + QStringLiteral(" 00:00:00");
                if (!halfOpen && start > end)
                    std::swap(start, end);
                if (r.time >= start && (halfOpen ? r.time < end : r.time <= end))
                    ++count;
            }
            EXPECT_EQ(read, QString::number(count)) << did.toStdString();
            break;
        }
        case 11: { // a row entered by a statement, its date and amount written as a user writes them
            const OfferedTime *t = &kTimes[pick(int(std::size(kTimes)))];
            while (!t->kept)
                t = &kTimes[pick(int(std::size(kTimes)))];
            const Offered *a = &kAmounts[pick(int(std::size(kAmounts)))];
            static const QRegularExpression plain(QStringLiteral("^-?[0-9.]+$"));
            while (!a->kept || !plain.match(QString::fromUtf8(a->text)).hasMatch())
                a = &kAmounts[pick(int(std::size(kAmounts)))];
            // A name the list does not hold yet.
            QString fresh;
            for (const auto &other : kNames)
                if (other.fits && matching(QString::fromUtf8(other.text)).isEmpty() && fresh.isEmpty())
                    fresh = QString::fromUtf8(other.text);
            if (fresh.isEmpty())
                break;
            did = QStringLiteral("ExcuteSQL;INSERT INTO 清单表 (名称, 时间, 金额) VALUES (%1, '%2', %3)")
                      .arg(literal(fresh), QString::fromUtf8(t->text), QString::fromUtf8(a->text));
            run({did});
            ModelRow r;
            r.name = fresh;
            r.time = QString::fromLatin1(t->kept);
            r.amount = *a->kept;
            const QList<ModelRow> rows = stored();
            ASSERT_FALSE(rows.isEmpty()) << did.toStdString();
            r.id = rows.last().id;
            EXPECT_GT(r.id, highestId) << "an ID was given again";
            highestId = r.id;
            model << r;
            break;
        }
        case 12: { // a month or a year later by a statement: the last day of a shorter month where the day is missing
            const bool year = pick(2) == 0;
            did = QStringLiteral("ExcuteSQL;UPDATE 清单表 SET 时间 = DateAdd('%1', 1, 时间) WHERE 名称=%2")
                      .arg(year ? QStringLiteral("yyyy") : QStringLiteral("m"), literal(name));
            const QList<int> at = matching(name);
            QList<QString> later;
            for (int i : at) {
                const QDateTime t = QDateTime::fromString(model.at(i).time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QDate day = year ? t.date().addYears(1) : t.date().addMonths(1);
                later << (day.year() > 9999 ? QString() : day.toString(QStringLiteral("yyyy-MM-dd")) + t.toString(QStringLiteral(" HH:mm:ss")));
            }
            run({did});
            // Beyond the year 9999 there is no date: the statement is refused as a whole.
            if (later.contains(QString())) {
                refused = true;
                break;
            }
            for (int k = 0; k < at.size(); ++k)
                model[at.at(k)].time = later.at(k);
            break;
        }
        case 10: { // a row's date read and written back, or picked in the record picker as a user does
            const QList<int> at = matching(name);
            if (pick(3) != 0) {
                did = QStringLiteral("DIM;String;V / GetTBLValue;清单表;时间;名称=%1;V / SetTBLValue;清单表;时间;名称=%1;#V")
                          .arg(literal(name));
                run({"DIM;String;V", QStringLiteral("GetTBLValue;清单表;时间;名称=%1;V").arg(literal(name)),
                     QStringLiteral("SetTBLValue;清单表;时间;名称=%1;#V").arg(literal(name))});
                // With no row the reading fails and the empty text is then no date either.
                refused = at.isEmpty();
                break;
            }
            did = QStringLiteral("GetFromList;清单表;名称;;ID picking ") + name;
            const bool takes = !at.isEmpty() && !name.isEmpty();
            const QString shownName = takes ? model.at(at.first()).name : QString();
            onModal<frmTrack>([takes, shownName](frmTrack *d) {
                if (takes)
                    clickRow(d, QStringLiteral("名称"), shownName);
                else
                    QTest::mouseClick(d->CancelButton, Qt::LeftButton);
            });
            const QString read = run({"DIM;Long;ID", "DIM;String;V", "GetFromList;清单表;名称;#V;ID", "SET;R;#V&\"/\"&#ID"});
            dropPendingModalAnswers();
            EXPECT_EQ(read, takes ? shownName + u'/' + QString::number(model.at(at.first()).id) : QStringLiteral("/0"))
                << did.toStdString();
            break;
        }
        }
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(did).toStdString());
        if (refused)
            EXPECT_FALSE(ui.messages.isEmpty()) << "refused without a word";
        else
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_EQ(stored(), model) << "start " << startNumber;
        ASSERT_EQ(db->transactionDepth(), 0);
    }
}

} // namespace
} // namespace kv::test
