// Stock documents, cancels, stock checks, their gains and losses, merges of goods and deletions of
// checks in an order nobody planned, from a fixed starting number. The test keeps its own model of the stock
// per goods item and location, of the checks and of the record rows; after every step the account
// set must agree with it, the stock rows with the cost layers and the goods' totals, every check line
// marked done with exactly the processing row posted for it, and a refused step must leave no trace.
// Most steps go through the engine the windows call; merges and deletions of checks go through the
// check records window for a share of them, clicked as a user does. The clock runs across a month
// end, a year end and 29 February, with steps at the same second.
#include "StockcheckFixture.h"

#include "masterdata/GoodsPicker.h"
#include "platform/Recordset.h"
#include "posting/CancelRecord.h"
#include "posting/GoodInfLine.h"
#include "posting/Posters.h"
#include "posting/PostingState.h"
#include "stockcheck/CheckRecords.h"
#include "stockcheck/MergeItems.h"
#include "stockcheck/RecordCorrections.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/StockVerification.h"
#include "stockcheck/frmCheckMan.h"
#include "support/PostLine.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/RowClicks.h"
#include "support/RandomStart.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <map>
#include <random>
#include <set>

namespace kv::test {
namespace {

using StockKey = std::pair<QString, QString>;   // goods code, location

struct CheckModel
{
    QString date;
    std::map<StockKey, Currency> booked;   // one line per stock row when the check was made
};

class CheckRandomSteps : public StockcheckFixture
{
public:
    void SetUp() override
    {
        StockcheckFixture::SetUp();
        clock = QDateTime(QDate(2003, 12, 31), QTime(22, 0));
        ws->now = [this] { return clock; };
        for (const QString &code : {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4")}) {
            goods(code);
            alive << code;
        }
    }

    // --- the engine, as the windows call it ---

    static GoodInfLine docLine(const QString &code, const QString &position, Currency quantity, const QString &price,
                               const QString &total, const QString &party, int number)
    {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("类"), QStringLiteral("名") + code, QStringLiteral("型"), position, QString(),
                    QStringLiteral("张三"), party, QString()};
        l.sValues = {QString::number(number), quantity.toString(), price, total, code};
        return l;
    }
    int post(int kind, GoodInfLine l)
    {
        PostingContext ctx = ws->postingContext();
        ctx.state.EntryMode = kind;
        return postLineAlone(db(), ctx, kind, l);
    }
    // Cancels the row of a register view that the criterion finds first.
    int cancel(int kind, const QString &criterion)
    {
        static const QStringList views{QStringLiteral("入库登记表"), QStringLiteral("出库登记表"),
                                       QStringLiteral("调拨登记表"), QStringLiteral("处理登记表")};
        PostingContext ctx = ws->postingContext();
        Recordset view(db(), QStringLiteral("SELECT * FROM ") + views.at(kind));
        if (!view.findFirst(criterion))
            return -100;
        ctx.state.EntryMode = kind;
        ctx.state.UndoInProgress = true;
        GoodInfLine empty = GoodInfLine::empty(kind);
        Transaction t(db());
        const int r = CancelRecord(ctx, view, kind, empty.sTexts, empty.sValues);
        ctx.state.UndoInProgress = false;
        if (r == 0)
            t.commit();
        else
            t.rollback();
        return r;
    }

    // --- the check records window, clicked as a user does ---

    std::unique_ptr<frmCheckMan> openWindow(long action)
    {
        auto w = std::make_unique<frmCheckMan>(*ws);
        w->lAction = action;
        w->LoadDefault();
        activate(w.get());
        return w;
    }
    static void clickItem(frmCheckMan *w, int row)
    {
        QListWidgetItem *item = w->lstChecks->item(row);
        w->lstChecks->scrollToItem(item);
        const QRect r = w->lstChecks->visualItemRect(item);
        QTest::mouseClick(w->lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    }

    // --- what the account set holds ---

    std::map<StockKey, Currency> storedStock()
    {
        std::map<StockKey, Currency> out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID"));
        while (q.next()) {
            const Currency qty = Currency::fromVariant(q.value(2));
            if (!qty.isZero())
                out[{q.value(0).toString(), q.value(1).toString()}] += qty;
        }
        return out;
    }
    std::map<StockKey, Currency> stockRowsNow()
    {
        std::map<StockKey, Currency> out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID"));
        while (q.next())
            out[{q.value(0).toString(), q.value(1).toString()}] += Currency::fromVariant(q.value(2));
        return out;
    }
    QStringList dump()
    {
        QStringList out;
        for (const char *sql : {"SELECT * FROM 货品信息表 ORDER BY ID", "SELECT * FROM 当前库存表 ORDER BY rowid",
                                "SELECT * FROM 库存序列表 ORDER BY rowid", "SELECT * FROM 入库记录表 ORDER BY rowid",
                                "SELECT * FROM 出库记录表 ORDER BY rowid", "SELECT * FROM 调拨记录表 ORDER BY rowid",
                                "SELECT * FROM 处理记录表 ORDER BY rowid", "SELECT * FROM 盘库索引表 ORDER BY ID",
                                "SELECT * FROM 盘库记录表 ORDER BY ID",
                                "SELECT Type, Value FROM 系统信息表 WHERE Type IN ('CheckMode','CheckID','CheckDate') ORDER BY Type"})
            out += rows(QString::fromUtf8(sql));
        return out;
    }
    int count(const char *table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).toInt(); }

    // Every way the account set departs from the model and from itself; empty when none.
    QStringList departures()
    {
        QStringList out;
        // The stock per goods item and location is the model's.
        const auto stored = storedStock();
        for (const auto &[key, qty] : stored)
            if (!model.count(key) || model.at(key) != qty)
                out << QStringLiteral("stock %1@%2 is %3, model %4")
                           .arg(key.first, key.second, qty.toString(), model.count(key) ? model.at(key).toString() : QStringLiteral("0"));
        for (const auto &[key, qty] : model)
            if (!qty.isZero() && !stored.count(key))
                out << QStringLiteral("stock %1@%2 missing, model %3").arg(key.first, key.second, qty.toString());
        // Stock rows, layers and the goods' totals agree, by the test's own sums.
        out += rows(QStringLiteral(
            "SELECT 'layers', g.货品编码, IFNULL((SELECT SUM(数量) FROM 当前库存表 s WHERE s.ID=g.ID),0) AS q, "
            "IFNULL((SELECT SUM(数量) FROM 库存序列表 l WHERE l.ID=g.ID),0) AS lq, g.库存总额, "
            "IFNULL((SELECT SUM(总额) FROM 库存序列表 l WHERE l.ID=g.ID),0) AS lv FROM 货品信息表 g "
            "WHERE ABS(q-lq)>0.00005 OR ABS(IFNULL(g.库存总额,0)-lv)>0.00005"));
        out += rows(QStringLiteral("SELECT 'negative', ID, 货位, 数量 FROM 当前库存表 WHERE 数量 < 0"));
        out += rows(QStringLiteral("SELECT 'negative layer', ID, 数量 FROM 库存序列表 WHERE 数量 < 0"));
        // The verification the users run finds nothing.
        for (int c = QuantityDifference; c <= AveragePrice; ++c)
            for (const VerifyRow &r : RunVerifyCheck(db(), c))
                out << QStringLiteral("verification %1 lists %2 (%3)").arg(c).arg(r.code, r.figure.toString());
        // The record rows are the model's.
        const int in = count("入库记录表"), outs = count("出库记录表"), moves = count("调拨记录表"), dumps = count("处理记录表");
        if (in != records[0] || outs != records[1] || moves != records[2] || dumps != records[3])
            out << QStringLiteral("records %1/%2/%3/%4, model %5/%6/%7/%8")
                       .arg(in).arg(outs).arg(moves).arg(dumps).arg(records[0]).arg(records[1]).arg(records[2]).arg(records[3]);
        // The checks and their lines are the model's.
        QStringList ids;
        for (const auto &[id, c] : checks)
            ids << QString::number(id);
        const QStringList storedIds = rows(QStringLiteral("SELECT ID FROM 盘库索引表 ORDER BY ID"));
        if (storedIds != ids)
            out << QStringLiteral("checks %1, model %2").arg(storedIds.join(u','), ids.join(u','));
        for (const auto &[id, c] : checks) {
            std::map<StockKey, Currency> lines;
            QSqlQuery q = db().exec(QStringLiteral("SELECT g.货品编码, l.货位, l.登记数量 FROM 盘库记录表 l "
                                                   "JOIN 货品信息表 g ON g.ID = l.Goods_ID WHERE l.Date_ID = ?"),
                                    {id});
            while (q.next())
                lines[{q.value(0).toString(), q.value(1).toString()}] += Currency::fromVariant(q.value(2));
            if (lines != c.booked)
                out << QStringLiteral("lines of check %1 differ from the stock it was made from").arg(id);
        }
        for (const auto &[id, c] : checks) {
            const QString stored = db().scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 WHERE ID=?"), {id}).toString();
            if (stored != c.date)
                out << QStringLiteral("check %1 dated %2, made at %3").arg(id).arg(stored, c.date);
        }
        if (checks.count(current) && GetSysValue(QStringLiteral("CheckDate"), QString(), db(), ui) != checks.at(current).date)
            out << QStringLiteral("CheckDate %1, the current check was made at %2")
                       .arg(GetSysValue(QStringLiteral("CheckDate"), QString(), db(), ui), checks.at(current).date);
        out += rows(QStringLiteral("SELECT 'orphan line', ID FROM 盘库记录表 WHERE Goods_ID NOT IN (SELECT ID FROM 货品信息表) "
                                   "OR Date_ID NOT IN (SELECT ID FROM 盘库索引表)"));
        // A line done has the one processing row posted for it, of its difference and its value; an
        // open line has none.
        out += rows(QStringLiteral(
            "SELECT 'line', l.ID, l.处理完毕, l.盈亏金额, l.实际数量 - l.登记数量, "
            "(SELECT COUNT(*) FROM 处理记录表 p WHERE p.RalRecs_ID = l.ID AND p.DumpMode_ID IN "
            "  (SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value IN ('盘盈入库','盘亏出库'))) AS n, "
            "(SELECT SUM(p.价值) FROM 处理记录表 p WHERE p.RalRecs_ID = l.ID) AS v, "
            "(SELECT SUM(p.数量) FROM 处理记录表 p WHERE p.RalRecs_ID = l.ID) AS q "
            "FROM 盘库记录表 l WHERE (l.处理完毕 <> 0 AND (n <> 1 OR ABS(v - l.盈亏金额) > 0.00005 "
            "  OR ABS(q - ABS(l.实际数量 - l.登记数量)) > 0.00005)) OR (l.处理完毕 = 0 AND n <> 0)"));
        // Whether a check runs, and which is current.
        const QString mode = GetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), db(), ui);
        const QString id = GetSysValue(QStringLiteral("CheckID"), QStringLiteral("-1"), db(), ui);
        if (mode != (running ? QStringLiteral("6") : QStringLiteral("0")))
            out << QStringLiteral("CheckMode %1 while the model %2").arg(mode).arg(running);
        if (id != QString::number(current))
            out << QStringLiteral("CheckID %1, model %2").arg(id).arg(current);
        return out;
    }

    // --- the model's side of each step ---

    void made(qint64 id)
    {
        checks[id] = {clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stockRowsAtStart};
        current = id;
    }
    void applyRemovedProcessing(const QStringList &before)
    {
        const QStringList after = rows(QStringLiteral("SELECT p.M_ID, g.货品编码, p.货位, p.数量, m.Value FROM 处理记录表 p "
                                                      "JOIN 货品信息表 g ON g.ID=p.ID JOIN 系统信息表 m ON m.ID=p.DumpMode_ID"));
        for (const QString &row : before)
            if (!after.contains(row)) {
                const QStringList f = row.split(u'|');
                const Currency qty = *Currency::parse(f[3]);
                model[{f[1], f[2]}] += f[4] == QStringLiteral("盘盈入库") ? -qty : qty;
            }
    }
    QStringList processingRows()
    {
        return rows(QStringLiteral("SELECT p.M_ID, g.货品编码, p.货位, p.数量, m.Value FROM 处理记录表 p "
                                   "JOIN 货品信息表 g ON g.ID=p.ID JOIN 系统信息表 m ON m.ID=p.DumpMode_ID"));
    }
    // What a run over the open lines of one sign of the current check posts: each line whose stock
    // allows it, in the order of the lines; the model takes each.
    int expectRun(int sign)
    {
        int lines = 0;
        QSqlQuery q = db().exec(QStringLiteral("SELECT g.货品编码, l.货位, l.实际数量 - l.登记数量 FROM 盘库记录表 l "
                                               "JOIN 货品信息表 g ON g.ID = l.Goods_ID WHERE l.Date_ID = ? AND l.处理完毕 = 0 "
                                               "AND (l.实际数量 - l.登记数量) * ? > 0"),
                                {current, sign});
        while (q.next()) {
            const StockKey key{q.value(0).toString(), q.value(1).toString()};
            const Currency d = Currency::fromVariant(q.value(2));
            if (sign > 0 || (model.count(key) && model[key] + d >= Currency())) {
                model[key] += d;
                ++lines;
            }
        }
        return lines;
    }
    int openLines(int sign)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID = ? AND 处理完毕 = 0 "
                                          "AND (实际数量 - 登记数量) * ? > 0"),
                           {current, sign})
            .toInt();
    }

    void run(int costMode);

    QDateTime clock;
    QStringList alive;                       // codes of ordinary goods not merged away
    QStringList kits;                        // codes of kits (never posted here)
    std::map<StockKey, Currency> model;      // the stock per goods item and location
    std::map<StockKey, Currency> stockRowsAtStart;
    std::map<qint64, CheckModel> checks;
    qint64 current = -1;
    bool running = false;
    int records[4] = {0, 0, 0, 0};
    int goodsMade = 4;
    std::vector<std::pair<int, int>> posted;   // kind and number of each record posted
};

// The steps, from a starting number, with the cost layers taken first in first out (cost mode 0) or last in
// first out (1).
void CheckRandomSteps::run(int costMode)
{
    ws->settings.CostMode = costMode;
    std::cout << "cost mode " << costMode << std::endl;
    // A failure names its starting number; KV_CHECK_STEPS_START runs another one.
    const unsigned startNumber = randomStart("KV_CHECK_STEPS_START", 20261218u);
    std::mt19937 rnd(startNumber);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    const QStringList positions{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
    int number = 1000;
    QStringList log;

    for (int step = 0; step < 400; ++step) {
        // Mostly a few minutes on, now and then hours, now and then the same second.
        const int tick = pick(10);
        clock = clock.addSecs(tick == 0 ? 0 : tick < 7 ? 60 * (1 + pick(30)) : tick < 9 ? 3600 * (1 + pick(30)) : 86400 * (1 + pick(3)));
        const QString code = alive.at(pick(alive.size()));
        const QString position = positions.at(pick(positions.size()));
        const Currency qty = Currency::fromDouble(1 + pick(8));
        const QStringList before = dump();
        ui.clear();
        bool refused = false;
        QString what;
        const int op = pick(104);
        if (op < 22) {
            // Stock-in, at a price or for a total that does not divide evenly.
            ++number;
            const bool byTotal = pick(2) == 0;
            // As the entry window fills them: the price of a total typed is the total over the quantity to
            // four decimals, and the total of a price typed is the quantity times the price.
            const int typedTotal = 10 + pick(20);
            const Currency price = byTotal ? Currency::fromDouble(typedTotal / qty.toDouble())
                                           : *Currency::parse(QString::number(1 + pick(5)) + QStringLiteral(".25"));
            const Currency total = byTotal ? Currency::fromDouble(typedTotal) : Currency::fromDouble(price.toDouble() * qty.toDouble());
            what = QStringLiteral("in %1@%2 %3 price %4 total %5").arg(code, position, qty.toString(), price.toString(), total.toString());
            const int r = post(0, docLine(code, position, qty, price.toString(), total.toString(), QStringLiteral("供方"), number));
            ASSERT_EQ(r, 0) << what.toStdString() << " " << ui.lastMessage().toStdString();
            model[{code, position}] += qty;
            ++records[0];
            posted.push_back({0, number});
        } else if (op < 40) {
            // Stock-out; more than the location holds is the user's mistake and is refused.
            ++number;
            const Currency held = model.count({code, position}) ? model[{code, position}] : Currency();
            what = QStringLiteral("out %1@%2 %3 (held %4)").arg(code, position, qty.toString(), held.toString());
            const int r = post(1, docLine(code, position, qty, QString(), QString(), QStringLiteral("车间"), number));
            if (held >= qty) {
                ASSERT_EQ(r, 0) << what.toStdString() << " " << ui.lastMessage().toStdString();
                model[{code, position}] -= qty;
                ++records[1];
                posted.push_back({1, number});
            } else {
                ASSERT_NE(r, 0) << what.toStdString();
                refused = true;
            }
        } else if (op < 48) {
            ++number;
            const QString to = positions.at(pick(positions.size()));
            const Currency held = model.count({code, position}) ? model[{code, position}] : Currency();
            what = QStringLiteral("move %1 %2->%3 %4 (held %5)").arg(code, position, to, qty.toString(), held.toString());
            const int r = post(2, docLine(code, position, qty, QString(), QString(), to, number));
            if (held >= qty && to != position) {
                ASSERT_EQ(r, 0) << what.toStdString() << " " << ui.lastMessage().toStdString();
                model[{code, position}] -= qty;
                model[{code, to}] += qty;
                ++records[2];
                posted.push_back({2, number});
            } else {
                ASSERT_NE(r, 0) << what.toStdString();
                refused = true;
            }
        } else if (op < 58) {
            // Cancel a record posted earlier, late: a stock-in whose layer was used since may be refused.
            if (posted.empty())
                continue;
            const int i = pick(int(posted.size()));
            const auto [kind, no] = posted[size_t(i)];
            static const QStringList numberColumns{QStringLiteral("入库单号"), QStringLiteral("出库单号"), QStringLiteral("调拨单号")};
            what = QStringLiteral("cancel kind %1 no %2").arg(kind).arg(no);
            const QStringList rowBefore =
                rows(QStringLiteral("SELECT g.货品编码, %1 FROM %2 r JOIN 货品信息表 g ON g.ID=r.ID WHERE r.%3=?")
                         .arg(kind == 2 ? QStringLiteral("r.当前货位, r.数量, r.目的货位") : QStringLiteral("r.货位, r.数量"),
                              QStringList{QStringLiteral("入库记录表"), QStringLiteral("出库记录表"), QStringLiteral("调拨记录表")}.at(kind),
                              numberColumns.at(kind)),
                     {no});
            ASSERT_EQ(rowBefore.size(), 1) << what.toStdString();
            const int r = cancel(kind, numberColumns.at(kind) + QStringLiteral("=") + QString::number(no));
            if (r == 0) {
                const QStringList f = rowBefore.first().split(u'|');
                const Currency q = *Currency::parse(f[2]);
                if (kind == 0)
                    model[{f[0], f[1]}] -= q;
                else if (kind == 1)
                    model[{f[0], f[1]}] += q;
                else {
                    model[{f[0], f[1]}] += q;
                    model[{f[0], f[3]}] -= q;
                }
                --records[kind];
                posted.erase(posted.begin() + i);
            } else {
                refused = true;
                what += QStringLiteral(" refused %1").arg(r);
            }
        } else if (op < 61) {
            // One goods item's stock cleared (初始单项货品): stock rows and layers gone, totals 0.
            what = QStringLiteral("clear the stock of %1").arg(code);
            ui.answer(MsgAnswer::Yes);
            PostingContext ctx = ws->postingContext();
            long id = 0;
            QString cleared = code;
            ASSERT_TRUE(ClearGoodsStock(ctx, id, cleared)) << ui.lastMessage().toStdString();
            for (auto it = model.begin(); it != model.end();)
                it = it->first.first == code ? model.erase(it) : std::next(it);
        } else if (op < 64) {
            what = QStringLiteral("start check");
            stockRowsAtStart = stockRowsNow();
            PostingContext ctx = ws->postingContext();
            const bool started = StartStockCheck(ctx);
            if (running) {
                ASSERT_FALSE(started) << what.toStdString();
                refused = true;
            } else {
                ASSERT_TRUE(started) << ui.lastMessage().toStdString();
                running = true;
                made(ws->settings.CheckID);
            }
        } else if (op < 74) {
            // Count a line of the running check: what was found may differ from the book either way.
            if (!running)
                continue;
            const QStringList lines = rows(QStringLiteral("SELECT ID, 登记数量 FROM 盘库记录表 WHERE Date_ID=? ORDER BY ID"), {current});
            if (lines.isEmpty())
                continue;
            const QStringList f = lines.at(pick(lines.size())).split(u'|');
            Currency counted = *Currency::parse(f[1]) + Currency::fromDouble(pick(7) - 3);
            if (counted < Currency())
                counted = Currency();
            what = QStringLiteral("count line %1 as %2").arg(f[0], counted.toString());
            db().exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE ID=?"), {counted.toVariant(), f[0]});
        } else if (op < 82) {
            // End the running check: every line counted first, then kept or thrown away.
            if (!running)
                continue;
            const bool keep = pick(3) != 0;
            ws->settings.AutoUpdate = {pick(3) != 0, pick(3) != 0};
            what = QStringLiteral("end check %1 keep %2 auto %3/%4").arg(current).arg(keep).arg(ws->settings.AutoUpdate[0]).arg(ws->settings.AutoUpdate[1]);
            FillCountedQuantities(db(), QStringLiteral("SELECT * FROM 盘库登记表"), current);
            PostingContext ctx = ws->postingContext();
            if (keep) {
                const bool gains = ws->settings.AutoUpdate[0] && openLines(1) > 0;
                if (gains) {
                    ui.answerInput(QString::number(++number));
                    records[3] += expectRun(1);
                }
                // The losses are read after the gains are posted, so a gain at one location does not
                // change what a loss finds at another.
                const bool losses = ws->settings.AutoUpdate[1] && openLines(-1) > 0;
                if (losses) {
                    ui.answerInput(QString::number(++number));
                    records[3] += expectRun(-1);
                }
                ASSERT_TRUE(EndStockCheck(ctx, true)) << ui.lastMessage().toStdString();
            } else {
                ASSERT_TRUE(EndStockCheck(ctx, false)) << ui.lastMessage().toStdString();
                checks.erase(current);
                if (checks.empty()) {
                    stockRowsAtStart = stockRowsNow();
                    made(ws->settings.CheckID);
                } else {
                    auto newest = checks.begin();
                    for (auto it = checks.begin(); it != checks.end(); ++it)
                        if (it->second.date >= newest->second.date)
                            newest = it;
                    current = newest->first;
                }
            }
            running = false;
        } else if (op < 86) {
            // Post the open gains or losses of the current check by hand, later.
            if (running || current < 0 || !checks.count(current))
                continue;
            const int sign = pick(2) ? 1 : -1;
            what = QStringLiteral("post open %1 of check %2").arg(sign).arg(current);
            if (openLines(sign) == 0)
                continue;
            records[3] += expectRun(sign);
            ui.answerInput(QString::number(++number));
            PostingContext ctx = ws->postingContext();
            PostOpenDifferences(ctx, sign);
        } else if (op < 90) {
            // Cancel a posted gain or loss: its line opens again.
            const QStringList dumps = processingRows();
            if (dumps.isEmpty())
                continue;
            const QStringList f = dumps.at(pick(dumps.size())).split(u'|');
            what = QStringLiteral("cancel processing %1").arg(f[0]);
            const QString criterion = QStringLiteral("处理单号=%1 AND 货品编码='%2' AND 货位='%3'")
                                          .arg(db().scalar(QStringLiteral("SELECT 处理单号 FROM 处理记录表 WHERE M_ID=?"), {f[0]}).toString(), f[1], f[2]);
            const int r = cancel(3, criterion);
            if (r == 0) {
                applyRemovedProcessing(dumps);
                --records[3];
            } else {
                refused = true;
                what += QStringLiteral(" refused %1").arg(r);
            }
        } else if (op < 93) {
            // Merge one goods item into another, through the merge window now and then.
            // Kits take part too: a kit and an ordinary item are refused.
            const QStringList candidates = alive + kits;
            if (candidates.size() < 2)
                continue;
            const QString target = candidates.at(pick(candidates.size()));
            QString dup = candidates.at(pick(candidates.size()));
            if (dup == target)
                continue;
            const bool mixed = kits.contains(target) != kits.contains(dup);
            what = QStringLiteral("merge %1 into %2").arg(dup, target);
            const qint64 t = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {target}).toLongLong();
            const qint64 d = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {dup}).toLongLong();
            bool merged = false;
            if (pick(3) == 0) {
                what += QStringLiteral(" (window)");
                auto w = openWindow(1);
                pickGoods(dup);
                QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
                pickGoods(target);
                QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
                ASSERT_EQ(w->lstChecks->count(), 2) << what.toStdString();
                clickItem(w.get(), 1);
                ASSERT_TRUE(w->cmbButton[2]->isEnabled());
                ui.answer(MsgAnswer::Yes);
                QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
                merged = ui.lastMessage() == QStringLiteral("恭喜!货品编码合并成功!");
            } else {
                merged = MergeItems(db(), ui, MergeKind::Goods, t, {d}).result == MergeOutcome::Merged;
            }
            if (running || mixed) {
                ASSERT_FALSE(merged) << what.toStdString();
                refused = true;
            } else {
                ASSERT_TRUE(merged) << what.toStdString() << " " << ui.lastMessage().toStdString();
                alive.removeAll(dup);
                kits.removeAll(dup);
                std::map<StockKey, Currency> folded;
                for (const auto &[key, q] : model)
                    folded[{key.first == dup ? target : key.first, key.second}] += q;
                model = folded;
                for (auto &[id, c] : checks) {
                    std::map<StockKey, Currency> lines;
                    for (const auto &[key, q] : c.booked)
                        lines[{key.first == dup ? target : key.first, key.second}] += q;
                    c.booked = lines;
                }
            }
        } else if (op < 98) {
            // A goods item registered afresh, so that merges keep finding pairs.
            const QString fresh = QStringLiteral("G%1").arg(++goodsMade);
            const bool kit = pick(4) == 0;
            what = QStringLiteral("register %1 kit %2").arg(fresh).arg(kit);
            const qint64 id = goods(fresh);
            if (kit) {
                db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=1 WHERE ID=?"), {id});
                kits << fresh;
            } else {
                alive << fresh;
            }
        } else if (op < 100) {
            // Another check made current; refused while one runs.
            if (checks.empty())
                continue;
            auto it = checks.begin();
            std::advance(it, pick(int(checks.size())));
            what = QStringLiteral("make check %1 current").arg(it->first);
            const CheckChange change = SetCurrentCheck(db(), ui, ws->settings, it->first);
            if (running) {
                ASSERT_EQ(change.result, CheckChange::CheckRunning) << what.toStdString();
                refused = true;
            } else {
                ASSERT_EQ(change.result, CheckChange::Done) << what.toStdString() << " " << change.error.toStdString();
                current = it->first;
            }
        } else {
            // Delete a check that does not run, through the check records window now and then.
            if (checks.empty())
                continue;
            auto it = checks.begin();
            std::advance(it, pick(int(checks.size())));
            const qint64 id = it->first;
            what = QStringLiteral("delete check %1").arg(id);
            const bool isRunning = running && id == current;
            bool deleted = false;
            if (pick(2) == 0) {
                what += QStringLiteral(" (window)");
                auto w = openWindow(0);
                int row = -1;
                for (int i = 0; i < w->lstChecks->count(); ++i)
                    if (w->lstChecks->item(i)->data(Qt::UserRole).toLongLong() == id)
                        row = i;
                ASSERT_GE(row, 0) << what.toStdString();
                clickItem(w.get(), row);
                QTest::keyClick(w->lstChecks, Qt::Key_Space);
                if (!w->cmbButton[1]->isEnabled())
                    FAIL() << what.toStdString() << ": 删除记录 stays off for a ticked check";
                ui.answer(MsgAnswer::Yes);
                QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
                deleted = rows(QStringLiteral("SELECT ID FROM 盘库索引表 WHERE ID=?"), {id}).isEmpty();
            } else {
                deleted = DeleteChecks(db(), ui, {id}).result == CheckChange::Done;
            }
            if (isRunning) {
                ASSERT_FALSE(deleted) << what.toStdString();
                refused = true;
            } else {
                ASSERT_TRUE(deleted) << what.toStdString() << " " << ui.lastMessage().toStdString();
                checks.erase(id);
            }
        }
        log << QStringLiteral("%1 %2 %3").arg(step).arg(clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), what);
        if (refused) {
            ASSERT_EQ(dump(), before) << "a refused step left a trace: " << log.join(u'\n').toStdString();
        }
        const QStringList off = departures();
        ASSERT_TRUE(off.isEmpty()) << "start " << startNumber << ", after\n"
                                   << log.join(u'\n').toStdString() << "\n:\n" << off.join(u'\n').toStdString();
    }
    // The run went across the year end and through 29 February.
    EXPECT_GT(clock, QDateTime(QDate(2004, 3, 1), QTime(0, 0)));
}

TEST_F(CheckRandomSteps, AFewHundredStepsKeepTheStockTheChecksAndTheRecordsInStep)
{
    run(0);
}

TEST_F(CheckRandomSteps, AFewHundredStepsTakingTheNewestLayersFirst)
{
    run(1);
}

} // namespace
} // namespace kv::test
