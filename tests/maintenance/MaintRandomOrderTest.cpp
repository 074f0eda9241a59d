// The whole-set commands in orders nobody planned: postings dated back and forth across month and
// year ends, purges by day, backups, restores, compactions, merges and splits follow one another
// from a fixed starting number, some through the engine and some through the menus as a user gives them, the
// administrator and a user of few rights logging in by turns. After every step the set is read
// against a model the test keeps itself: the records of each kind, the stock at each position, the
// cost layers oldest first with the stock value worked out from them by hand, what a maintenance
// step must not touch, and which commands the user logged in is offered. A failure prints the starting number
// and the steps that led to it; the starting number can be given in KV_MAINT_START to run one sequence again,
// and KV_MAINT_TRACE prints the steps of a run that passed.
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "maintenance/AccountSplit.h"
#include "maintenance/Purge.h"
#include "core/NewAccountSet.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "support/PostLine.h"
#include "maintenance/ui/MergeWindows.h"
#include "mainwin/ProgramFixture.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "platform/Currency.h"
#include "posting/GoodInfLine.h"
#include "posting/PostingState.h"
#include "posting/Posters.h"
#include "support/GrantedRights.h"
#include "support/Rows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/WhenModal.h"
#include "support/RandomStart.h"

#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <iostream>
#include <map>
#include <random>

namespace kv::test {
namespace {

// Moments the postings are dated at: the last and first seconds of months and years, the leap
// day, and ordinary days between, so that documents arrive late and early against each other.
const char *const kMoments[] = {
    "2003-01-01 00:00:00", "2003-06-30 23:59:59", "2003-07-01 00:00:00", "2003-12-31 23:59:59",
    "2004-01-01 00:00:00", "2004-01-15 12:30:00", "2004-02-28 23:59:59", "2004-02-29 00:00:00",
    "2004-02-29 23:59:59", "2004-03-01 00:00:00", "2004-03-31 23:59:59", "2004-04-01 00:00:00",
    "2004-12-31 23:59:59", "2005-01-01 00:00:00", "2005-03-01 08:00:00",
};
// Days a purge is asked to go up to: before everything, at the ends above, after everything.
const QDate kPurgeDays[] = {QDate(2002, 12, 31), QDate(2003, 6, 30), QDate(2003, 12, 31), QDate(2004, 2, 28),
                            QDate(2004, 2, 29), QDate(2004, 3, 31), QDate(2004, 12, 31)};
const char *const kCategories[] = {"甲", "乙", "丙"};
const char *const kPositions[] = {"一号库", "二号库"};
const char *const kRecordTables[] = {"入库记录表", "出库记录表", "调拨记录表"};

struct Goods
{
    const char *code, *category, *name;
};
const Goods kGoods[] = {{"G1", "甲", "螺丝"}, {"G2", "乙", "螺母"}, {"G3", "丙", "垫圈"}, {"G4", "甲", "铆钉"}};

// One cost layer: what a stock-in left of its quantity, at its price, dated by its time.
struct Layer
{
    QString stamp;
    qint64 quantity;
    Currency price;
};

// What the set must hold, kept by the test alone.
struct Model
{
    std::map<std::pair<QString, QString>, qint64> stock;   // (code, position) → quantity
    std::multiset<QString> records[3];                     // per record table: "code|time|quantity"
    // Per goods, its layers in the order they were laid down; a stock-out takes the oldest by date
    // first, layers of the same second in the order they came.
    std::map<QString, std::vector<Layer>> layers;
    std::multiset<QString> checks;       // the dates of the stock checks
    std::multiset<QString> checkLines;   // "date|code" per line of a stock check

    void stockIn(const QString &code, const QString &position, const QString &moment, qint64 quantity, const Currency &price)
    {
        stock[{code, position}] += quantity;
        records[0].insert(QStringLiteral("%1|%2|%3").arg(code, moment).arg(quantity));
        layers[code].push_back({moment, quantity, price});
    }
    std::vector<Layer> byDate(const QString &code) const
    {
        const auto found = layers.find(code);
        std::vector<Layer> sorted = found == layers.end() ? std::vector<Layer>{} : found->second;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Layer &a, const Layer &b) { return a.stamp < b.stamp; });
        return sorted;
    }
    // Last in first out takes the newest by date first, of the same second the last laid down.
    void consume(const QString &code, qint64 quantity, bool lastInFirstOut)
    {
        std::vector<Layer> sorted = byDate(code);
        if (lastInFirstOut)
            std::reverse(sorted.begin(), sorted.end());
        for (Layer &l : sorted) {
            const qint64 taken = std::min(l.quantity, quantity);
            l.quantity -= taken;
            quantity -= taken;
        }
        if (lastInFirstOut)
            std::reverse(sorted.begin(), sorted.end());
        std::erase_if(sorted, [](const Layer &l) { return l.quantity == 0; });
        layers[code] = sorted;
    }
    Currency value(const QString &code) const
    {
        Currency all;
        for (const Layer &l : byDate(code))
            all = all + Currency::fromDouble(double(l.quantity)) * l.price;
        return all;
    }

    qint64 onHand(const QString &code) const
    {
        qint64 all = 0;
        for (const auto &[key, qty] : stock)
            if (key.first == code)
                all += qty;
        return all;
    }
    void purgeUpTo(const QDate &day)
    {
        const QString last = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        for (auto &table : records)
            std::erase_if(table, [&last](const QString &r) { return r.section(QLatin1Char('|'), 1, 1) <= last; });
        std::erase_if(checks, [&last](const QString &date) { return date <= last; });
        std::erase_if(checkLines, [&last](const QString &r) { return r.section(QLatin1Char('|'), 0, 0) <= last; });
    }
};

// Run with the layers taken first in first out (0) and last in first out (1).
class MaintRandomOrder : public WorkspaceProgramFixture, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        hideDayTip();
        lastInFirstOut = GetParam() == 1;
        {
            std::unique_ptr<Database> made = makeAccountSet();
            ASSERT_TRUE(SetSysValue(QStringLiteral("CostMode"), QString::number(GetParam()), *made, ui));
            // Zhao may purge by day, clear the usage log and make the internal backup, and nothing
            // else of the whole-set commands.
            const RightsDigits own{granted(0, {}), granted(1, {}), granted(2, {}), granted(3, {0, 3})};
            made->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Zhao', 'z9')"));
            made->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                       {made->lastInsertRowId(), packRights(own)});
            for (const Goods &g : kGoods)
                made->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 库存总额, Complex) "
                                          "VALUES (?, ?, ?, 'M1', '个', 0, 0)"),
                           {QString::fromUtf8(g.code), QString::fromUtf8(g.category), QString::fromUtf8(g.name)});
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerAccountFileWindows(ws);
            registerMergeWindows(ws);
        }));
        startNumber = randomStart("KV_MAINT_START", 20261218u);
        random = std::mt19937(startNumber);
    }
    Database &db() { return workspace->core.CurrentDB.get(); }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }
    void note(const QString &step) { history << QStringLiteral("%1: %2").arg(history.size() + 1).arg(step); }

    // Posts one line through the posting engine as the entry window does, in its own transaction;
    // the engine's result (0 posted).
    int post(int kind, const Goods &g, const QString &position, qint64 quantity, const QString &price,
             const QString &party, const QString &moment)
    {
        return postInto(db(), kind, g, position, quantity, price, party, moment);
    }
    int postInto(Database &set, int kind, const Goods &g, const QString &position, qint64 quantity, const QString &price,
                 const QString &party, const QString &moment)
    {
        PostingState state;
        state.EntryMode = kind;
        const QDateTime at = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        PostingContext ctx{set, workspace->settings, state, ui, [at] { return at; }};
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QString::fromUtf8(g.category), QString::fromUtf8(g.name), QStringLiteral("M1"), position,
                    QStringLiteral("个"), QStringLiteral("张三"), party, QString()};
        QString total;
        if (!price.isEmpty())
            total = (Currency::fromDouble(double(quantity)) * *Currency::parse(price)).toString();
        l.sValues = {QString::number(++documentNo), QString::number(quantity), price, total, QString()};
        return postLineAlone(set, ctx, kind, l);
    }

    QStringList rows(const QString &sql)
    {
        QSqlQuery q = db().exec(sql);
        return rowTexts(q, Amounts::AsCurrency);
    }
    // What no maintenance step may change: the positions, the layers and the goods' stock figures.
    QStringList stockFigures()
    {
        QStringList all = rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                              "WHERE s.数量 <> 0 ORDER BY 1, 2"));
        all << rows(QStringLiteral("SELECT g.货品编码, q.数量, q.单价, q.总额, q.时标 FROM 库存序列表 q JOIN 货品信息表 g ON g.ID = q.ID "
                                   "ORDER BY 1, 5, q.rowid"));
        all << rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 1"));
        return all;
    }
    // The whole of what the steps write: the stock figures and every record.
    QStringList contents()
    {
        QStringList all = stockFigures();
        for (const char *table : kRecordTables)
            all << rows(QStringLiteral("SELECT '%1', g.货品编码, r.时间, r.数量 FROM %1 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY 2, 3, 4")
                            .arg(QString::fromUtf8(table)));
        return all;
    }

    // The set against the model.
    void expectModel(Database &set, const Model &m, const QSet<QString> &codes, const char *which)
    {
        SCOPED_TRACE(which);
        QStringList expected, actual;
        for (const auto &[key, qty] : m.stock)
            if (qty != 0 && codes.contains(key.first))
                expected << QStringLiteral("%1|%2|%3").arg(key.first, key.second).arg(qty);
        {
            QSqlQuery q = set.exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                                  "WHERE s.数量 <> 0 ORDER BY 1, 2"));
            actual = rowTexts(q, Amounts::AsCurrency);
        }
        actual.sort();
        expected.sort();
        EXPECT_EQ(actual, expected) << "stock at the positions";
        for (int t = 0; t < 3; ++t) {
            QStringList want;
            for (const QString &r : m.records[t])
                if (codes.contains(r.section(QLatin1Char('|'), 0, 0)))
                    want << r;
            want.sort();
            QSqlQuery q = set.exec(QStringLiteral("SELECT g.货品编码, r.时间, r.数量 FROM %1 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY 1, 2, 3")
                                       .arg(QString::fromUtf8(kRecordTables[t])));
            QStringList have = rowTexts(q, Amounts::AsCurrency);
            have.sort();
            EXPECT_EQ(have, want) << kRecordTables[t];
            // Nothing the model holds is lost and nothing else is there; a record without its goods
            // would not be found by the join, so the rows are counted too.
            EXPECT_EQ(set.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(kRecordTables[t]))).toInt(),
                      want.size())
                << kRecordTables[t];
        }
        // The stock checks go by their own date with all their lines; a split keeps every check and
        // the lines of the goods it keeps.
        {
            QStringList want;
            for (const QString &l : m.checkLines)
                if (codes.contains(l.section(QLatin1Char('|'), 1, 1)))
                    want << l;
            want.sort();
            QSqlQuery q = set.exec(QStringLiteral("SELECT i.盘库日期, g.货品编码 FROM 盘库记录表 r JOIN 盘库索引表 i ON i.ID = r.Date_ID "
                                                  "JOIN 货品信息表 g ON g.ID = r.Goods_ID ORDER BY 1, 2"));
            QStringList have = rowTexts(q, Amounts::AsCurrency);
            have.sort();
            EXPECT_EQ(have, want) << "stock-check lines";
            EXPECT_EQ(set.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")).toInt(), want.size());
            QStringList dates(m.checks.begin(), m.checks.end());
            QSqlQuery d = set.exec(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 ORDER BY 1"));
            EXPECT_EQ(rowTexts(d, Amounts::AsCurrency), dates) << "stock checks";
        }
        // The layers of each goods add up to its stock on hand and to its stock value.
        for (const Goods &g : kGoods) {
            const QString code = QString::fromUtf8(g.code);
            if (!codes.contains(code))
                continue;
            QSqlQuery q = set.exec(QStringLiteral("SELECT q.数量, q.总额 FROM 库存序列表 q JOIN 货品信息表 g ON g.ID = q.ID WHERE g.货品编码 = ?"),
                                   {code});
            Currency quantity, value;
            while (q.next()) {
                quantity = quantity + Currency::fromDouble(q.value(0).toDouble());
                value = value + Currency::fromDouble(q.value(1).toDouble());
            }
            EXPECT_EQ(quantity.toString(), QString::number(m.onHand(code))) << code.toStdString() << " layers' quantity";
            const QVariant stored = set.scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = ?"), {code});
            EXPECT_EQ(Currency::fromDouble(stored.toDouble()).toString(), value.toString())
                << code.toStdString() << " stock value against its layers";
            // The layers themselves, oldest first, and the value worked out from them by hand.
            QStringList want;
            for (const Layer &l : m.byDate(code))
                want << QStringLiteral("%1|%2|%3").arg(l.quantity).arg(l.price.toString(), l.stamp);
            QSqlQuery layers = set.exec(QStringLiteral("SELECT q.数量, q.单价, q.时标 FROM 库存序列表 q JOIN 货品信息表 g ON g.ID = q.ID "
                                                       "WHERE g.货品编码 = ? ORDER BY q.时标, q.rowid"),
                                        {code});
            EXPECT_EQ(rowTexts(layers, Amounts::AsCurrency), want) << code.toStdString() << " layers";
            EXPECT_EQ(value.toString(), m.value(code).toString()) << code.toStdString() << " stock value by hand";
        }
    }
    QSet<QString> allCodes() const
    {
        QSet<QString> codes;
        for (const Goods &g : kGoods)
            codes.insert(QString::fromUtf8(g.code));
        return codes;
    }

    // A new set with the same goods and a few stock-ins of its own, posted by the engine; what it
    // brings is added to the model.
    QString otherSet(Model &m)
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
        QFile::remove(path);
        std::unique_ptr<Database> other = CreateAccountSet(path, AccountSetPassword());
        for (const Goods &g : kGoods)
            other->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 库存总额, Complex) "
                                       "VALUES (?, ?, ?, 'M1', '个', 0, 0)"),
                        {QString::fromUtf8(g.code), QString::fromUtf8(g.category), QString::fromUtf8(g.name)});
        for (int n = 1 + pick(3); n > 0; --n) {
            const Goods &g = kGoods[pick(std::size(kGoods))];
            const QString code = QString::fromUtf8(g.code);
            const QString position = QString::fromUtf8(kPositions[pick(2)]);
            const QString moment = QString::fromLatin1(kMoments[pick(std::size(kMoments))]);
            const qint64 qty = 1 + pick(9);
            const QString price = QString::number(pick(100)) + QLatin1Char('.') + QString::number(pick(10000)).rightJustified(4, QLatin1Char('0'));
            note(QStringLiteral("  the other set: stock-in %1 %2 x%3 at %4 on %5").arg(code, position).arg(qty).arg(price, moment));
            EXPECT_EQ(postInto(*other, 0, g, position, qty, price, QStringLiteral("别家"), moment), 0) << ui.lastMessage().toStdString();
            m.stockIn(code, position, moment, qty, *Currency::parse(price));
        }
        return path;
    }
    // Each goods' average price is its stock value over its quantity, to four decimals, ties to
    // even; 0 without stock.
    void expectAveragePrices(const Model &m)
    {
        for (const Goods &g : kGoods) {
            const QString code = QString::fromUtf8(g.code);
            const Currency value = Currency::fromDouble(
                db().scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toDouble());
            const qint64 qty = m.onHand(code);
            const QString average = qty == 0 ? QStringLiteral("0")
                                             : Currency::fromDouble(value.toDouble() / double(qty)).toString();
            EXPECT_EQ(Currency::fromDouble(db().scalar(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE 货品编码 = ?"), {code})
                                               .toDouble())
                          .toString(),
                      average)
                << code.toStdString();
        }
    }

    // The whole-set commands of the menus, and those Zhao may give.
    static inline const char *const kCommands[] = {"mnuClear_0", "mnuClear_1", "mnuClear_2", "mnuBackup_0",
                                                   "mnuBackup_1", "mnuRestore_0", "mnuRestore_1", "mnuCompact_0",
                                                   "mnuFileCombine"};
    static bool zhaoMay(const QString &command)
    {
        return command == u"mnuClear_0" || command == u"mnuClear_2" || command == u"mnuBackup_0";
    }
    // Each command is offered as the user logged in may give it.
    void expectRights()
    {
        for (const char *c : kCommands) {
            const QString command = QString::fromLatin1(c);
            EXPECT_EQ(action(command)->isEnabled(), !asZhao || zhaoMay(command)) << c << (asZhao ? " for Zhao" : " for the administrator");
        }
    }
    // False (and noted) when the user logged in may not give the command: the step is left out.
    bool mayGive(const char *command)
    {
        if (!asZhao || zhaoMay(QString::fromLatin1(command)))
            return true;
        note(QStringLiteral("  (%1 not offered to Zhao)").arg(QString::fromLatin1(command)));
        return false;
    }

    // Chooses path in the next file dialog.
    static void chooseFile(const QString &path)
    {
        whenModal<QFileDialog>([path](QFileDialog &d) {
            chooseInDialog(d, path);
            static_cast<QDialog &>(d).accept();
        });
    }

    // Types the day into the date dialog when it opens and presses OK (or 取消).
    void answerDate(const QDate &day, bool ok)
    {
        whenModal<frmSearch>([day, ok](frmSearch &d) {
            const QStringList texts{QString::number(day.year()), QString::number(day.month()), QString::number(day.day())};
            for (int box = 0; box < texts.size(); ++box) {
                d.txtSearch[box]->selectAll();
                QTest::keyClicks(d.txtSearch[box], texts.at(box));
            }
            QTest::mouseClick(ok ? d.cmdOK : d.cmdCancel, Qt::LeftButton);
        });
    }

    bool lastInFirstOut = false;
    bool asZhao = false;
    unsigned long startNumber = 0;
    std::mt19937 random;
    QStringList history;
    int documentNo = 0;
};

TEST_P(MaintRandomOrder, StepsInAnyOrderKeepTheSetTrueToItsModel)
{
    ASSERT_EQ(workspace->settings.CostMode, GetParam());
    Model model;
    std::optional<Model> backedUp[2];   // what the internal and the external backup hold
    QStringList backedUpContents[2];
    const QString volume = QDir(folder.path()).filePath(QStringLiteral("外部备份.KVB"));
    const QString splitTarget = QDir(folder.path()).filePath(QStringLiteral("part.dat"));
    const int steps = 150;
    for (int step = 0; step < steps && !HasFailure(); ++step) {
        const int op = pick(100);
        const Goods &g = kGoods[pick(std::size(kGoods))];
        const QString code = QString::fromUtf8(g.code);
        const QString position = QString::fromUtf8(kPositions[pick(2)]);
        const QString moment = QString::fromLatin1(kMoments[pick(std::size(kMoments))]);
        if (op < 2) {
            // Another user logs in through 更换当前用户: Zhao with few rights, or the administrator.
            note(asZhao ? QStringLiteral("log in as the administrator") : QStringLiteral("log in as Zhao"));
            ui.clear();
            if (asZhao)
                changeUser(QStringLiteral("系统管理员"), QStringLiteral("Qorup"));
            else
                changeUser(QStringLiteral("Zhao"), QStringLiteral("z9"));
            asZhao = !asZhao;
            ASSERT_EQ(workspace->currentUser()->Name, asZhao ? QStringLiteral("Zhao") : QStringLiteral("系统管理员"))
                << ui.lastMessage().toStdString();
        } else if (op < 4) {
            // A stock check taken on that day, as the check leaves its rows, with a line or two.
            note(QStringLiteral("stock check on %1").arg(moment));
            db().exec(QStringLiteral("INSERT INTO 盘库索引表 (盘库日期) VALUES (?)"), {moment});
            const QVariant check = db().lastInsertRowId();
            model.checks.insert(moment);
            for (int n = 1 + pick(2); n > 0; --n) {
                const Goods &counted = kGoods[pick(std::size(kGoods))];
                db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量) "
                                         "SELECT ?, ID, ?, 1, 1 FROM 货品信息表 WHERE 货品编码 = ?"),
                          {check, position, QString::fromUtf8(counted.code)});
                model.checkLines.insert(moment + QLatin1Char('|') + QString::fromUtf8(counted.code));
            }
        } else if (op < 32) {
            const qint64 qty = 1 + pick(9);
            const QString price = QString::number(1 + pick(99)) + QLatin1Char('.') + QString::number(pick(10000)).rightJustified(4, QLatin1Char('0'));
            note(QStringLiteral("stock-in %1 %2 x%3 at %4 on %5").arg(code, position).arg(qty).arg(price, moment));
            ASSERT_EQ(post(0, g, position, qty, price, QStringLiteral("五金厂"), moment), 0) << ui.lastMessage().toStdString();
            model.stockIn(code, position, moment, qty, *Currency::parse(price));
        } else if (op < 54) {
            // Now and then more than the position holds: refused, and nothing of it stays.
            const qint64 have = model.stock[{code, position}];
            const qint64 qty = 1 + pick(int(std::max<qint64>(have, 1)) + 2);
            note(QStringLiteral("stock-out %1 %2 x%3 (holds %4) on %5").arg(code, position).arg(qty).arg(have).arg(moment));
            const QStringList before = contents();
            const int r = post(1, g, position, qty, QStringLiteral("50"), QStringLiteral("车间"), moment);
            if (qty <= have) {
                ASSERT_EQ(r, 0) << ui.lastMessage().toStdString();
                model.stock[{code, position}] -= qty;
                model.consume(code, qty, lastInFirstOut);
                model.records[1].insert(QStringLiteral("%1|%2|%3").arg(code, moment).arg(qty));
            } else {
                EXPECT_NE(r, 0);
                EXPECT_EQ(contents(), before) << "a refused stock-out left a trace";
            }
        } else if (op < 66) {
            const QString to = position == QString::fromUtf8(kPositions[0]) ? QString::fromUtf8(kPositions[1])
                                                                            : QString::fromUtf8(kPositions[0]);
            const qint64 have = model.stock[{code, position}];
            const qint64 qty = 1 + pick(int(std::max<qint64>(have, 1)) + 1);
            note(QStringLiteral("transfer %1 %2→%3 x%4 (holds %5) on %6").arg(code, position, to).arg(qty).arg(have).arg(moment));
            const QStringList before = contents();
            const int r = post(2, g, position, qty, QString(), to, moment);
            if (qty <= have) {
                ASSERT_EQ(r, 0) << ui.lastMessage().toStdString();
                model.stock[{code, position}] -= qty;
                model.stock[{code, to}] += qty;
                model.records[2].insert(QStringLiteral("%1|%2|%3").arg(code, moment).arg(qty));
            } else {
                EXPECT_NE(r, 0);
                EXPECT_EQ(contents(), before) << "a refused transfer left a trace";
            }
        } else if (op < 76) {
            // The purge through the engine, as the creation of a set and the menu call it.
            const QDate day = kPurgeDays[pick(std::size(kPurgeDays))];
            note(QStringLiteral("purge up to %1 (engine)").arg(day.toString(Qt::ISODate)));
            const QStringList stock = stockFigures();
            PurgeContext purge{db(), ui, [day](const QDate &) { return std::optional<QDate>(day); }, day, 0};
            ASSERT_TRUE(ClearData(purge, 0, true)) << ui.lastMessage().toStdString();
            model.purgeUpTo(day);
            EXPECT_EQ(stockFigures(), stock) << "the purge changed the stock";
        } else if (op < 84) {
            // The purge from the menu: Yes and a day typed, No, or Yes and 取消 in the date dialog.
            const QDate day = kPurgeDays[pick(std::size(kPurgeDays))];
            const int way = pick(3);
            if (!mayGive("mnuClear_0"))
                continue;
            note(QStringLiteral("purge up to %1 (menu, %2)").arg(day.toString(Qt::ISODate), QStringList{"yes", "no", "cancel"}.at(way)));
            const QStringList before = contents();
            const QStringList stock = stockFigures();
            ui.clear();
            if (way != 1)
                answerDate(day, way == 0);
            ui.answer(way == 1 ? MsgAnswer::No : MsgAnswer::Yes);
            click(QStringLiteral("mnuClear_0"));
            ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();   // the question alone
            if (way == 0) {
                model.purgeUpTo(day);
                EXPECT_EQ(stockFigures(), stock) << "the purge changed the stock";
            } else {
                EXPECT_EQ(contents(), before) << "a purge given up changed the set";
            }
        } else if (op < 87) {
            // The internal backup beside the set, or an external one into a volume the file dialog
            // names.
            const int kind = pick(2);
            if (!mayGive(kind == 0 ? "mnuBackup_0" : "mnuBackup_1"))
                continue;
            note(kind == 0 ? QStringLiteral("internal backup (menu)") : QStringLiteral("external backup (menu)"));
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            if (kind == 1) {
                QFile::remove(volume);
                chooseFile(volume);
            }
            click(kind == 0 ? QStringLiteral("mnuBackup_0") : QStringLiteral("mnuBackup_1"));
            ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
            backedUp[kind] = model;
            backedUpContents[kind] = contents();
        } else if (op < 90) {
            const int kind = pick(2);
            if (!backedUp[kind] || !mayGive(kind == 0 ? "mnuRestore_0" : "mnuRestore_1"))
                continue;
            note(kind == 0 ? QStringLiteral("internal restore (menu)") : QStringLiteral("external restore (menu)"));
            ui.clear();
            if (kind == 1)
                chooseFile(volume);
            ui.answer(MsgAnswer::Yes);
            click(kind == 0 ? QStringLiteral("mnuRestore_0") : QStringLiteral("mnuRestore_1"));
            ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
            ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
            model = *backedUp[kind];
            EXPECT_EQ(contents(), backedUpContents[kind]) << "the restored set differs from the one backed up";
        } else if (op < 92) {
            if (!mayGive("mnuCompact_0")) {
                // Its key does nothing either.
                const QStringList before = contents();
                ui.clear();
                test::activate(program->mainWindow());
                QTest::keyClick(program->mainWindow(), Qt::Key_H, Qt::ControlModifier);
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                EXPECT_EQ(contents(), before);
                continue;
            }
            note(QStringLiteral("compaction (Ctrl+H)"));
            const QStringList before = contents();
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            test::activate(program->mainWindow());
            QTest::keyClick(program->mainWindow(), Qt::Key_H, Qt::ControlModifier);
            ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
            EXPECT_EQ(contents(), before) << "the compaction changed the set";
        } else if (op < 95) {
            if (!mayGive("mnuFileCombine"))
                continue;
            note(QStringLiteral("merge of another set (menu)"));
            const QString other = otherSet(model);
            ui.clear();
            chooseFile(other);
            click(QStringLiteral("mnuFileCombine"));
            ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
            expectAveragePrices(model);
        } else if (op < 97) {
            // The usage log cleared from the menu: the running program's session alone stays, and
            // nothing else of the set changes.
            if (!mayGive("mnuClear_2"))
                continue;
            note(QStringLiteral("usage log cleared (menu)"));
            const QStringList before = contents();
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            click(QStringLiteral("mnuClear_2"));
            ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();   // the question alone
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(ID) FROM 使用记录表")).toString(),
                      QString::number(workspace->currentUser()->LogID));
            EXPECT_EQ(contents(), before) << "clearing the usage log changed the set";
        } else {
            // A split to a new file: some categories, kept or left out, the goods kept or not.
            SplitChoice choice;
            for (const char *c : kCategories)
                if (chance(40))
                    choice.categories << QString::fromUtf8(c);
            choice.reverse = chance(50);
            const bool keepGoods = chance(30);
            note(QStringLiteral("split [%1]%2%3").arg(choice.categories.join(QLatin1Char(',')),
                                                       choice.reverse ? QStringLiteral(" reversed") : QString(),
                                                       keepGoods ? QStringLiteral(" keeping goods") : QString()));
            const QStringList before = contents();
            SplitAccountSet(db(), splitTarget, BuildSplitCondition(choice), keepGoods);
            EXPECT_EQ(contents(), before) << "the split changed the open set";
            QSet<QString> kept;
            for (const Goods &each : kGoods) {
                const bool named = choice.categories.contains(QString::fromUtf8(each.category));
                if (choice.categories.isEmpty() || named != choice.reverse)
                    kept.insert(QString::fromUtf8(each.code));
            }
            OpenOptions options;
            options.password = AccountSetPassword();
            options.readOnly = true;
            std::unique_ptr<Database> part = Database::open(splitTarget, options);
            ASSERT_TRUE(part);
            expectModel(*part, model, kept, "the split set");
            // Goods kept in the table but left out of the choice keep nothing of their stock.
            for (const Goods &each : kGoods) {
                const QString c = QString::fromUtf8(each.code);
                if (kept.contains(c) || !keepGoods)
                    continue;
                EXPECT_EQ(part->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM 当前库存表 s WHERE s.ID = g.ID) "
                                                      "+ (SELECT COUNT(*) FROM 库存序列表 q WHERE q.ID = g.ID) "
                                                      "+ (SELECT COUNT(*) FROM 入库记录表 r WHERE r.ID = g.ID) "
                                                      "+ (SELECT COUNT(*) FROM 出库记录表 r WHERE r.ID = g.ID) "
                                                      "+ (SELECT COUNT(*) FROM 调拨记录表 r WHERE r.ID = g.ID) "
                                                      "FROM 货品信息表 g WHERE g.货品编码 = ?"),
                                       {c})
                              .toInt(),
                          0)
                    << c.toStdString();
                EXPECT_EQ(part->scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = ?"), {c}).toDouble(), 0.0)
                    << c.toStdString();
            }
            QStringList codes;
            {
                QSqlQuery q = part->exec(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY 1"));
                while (q.next())
                    codes << q.value(0).toString();
            }
            QStringList want(keepGoods ? allCodes().values() : kept.values());
            want.sort();
            EXPECT_EQ(codes, want) << "the goods of the split set";
            part.reset();
            QFile::remove(splitTarget);
        }
        expectModel(db(), model, allCodes(), "the open set");
        expectRights();
    }
    if (HasFailure() || std::getenv("KV_MAINT_TRACE")) {
        std::cout << "KV_MAINT_START=" << startNumber << ", the steps up to the failure:\n";
        for (const QString &h : std::as_const(history))
            std::cout << "  " << h.toStdString() << '\n';
    }
}

INSTANTIATE_TEST_SUITE_P(CostModes, MaintRandomOrder, testing::Values(0, 1));

} // namespace
} // namespace kv::test
