// Plans worked on in orders nobody planned: plans made, dropped and cleared, goods added, amounts
// typed, stock and records changing underneath, both analyses and the shortage calculation run, some
// steps through the engine and some through the plans window as a user does. After every step the
// plans, their items and their detail are compared with a model the test keeps itself: needs added
// up by hand (kits into their components), stock and movement summed by hand, nothing left by a
// refused step or by the shortage's temporary plan. A run is named by its starting number.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "masterdata/GoodsPicker.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/RowClicks.h"
#include "core/frmDateRange.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <iostream>
#include <map>
#include <set>

namespace kv::test {

namespace {

using Tenths = qint64;   // a quantity in ten-thousandths, as the model counts it

// Everything is compared in whole ten-thousandths, so no rounding can hide or fake a difference: a
// stored 12.25 becomes 122500.
Tenths tenths(const QVariant &v) { return Currency::fromVariant(v).units(); }
// Gives the text form of an amount. It serves both as what is typed into a grid cell and as what a
// grid is expected to show, so both sides are formatted by Currency alike.
QString shown(Tenths t) { return Currency::fromUnits(t).toString(); }

// One plan as the test believes it to be. The detail is a snapshot: only an analysis fills it and
// only an analysis or a clear empties it, so adding items, retyping amounts or changing stock must
// leave it as it was.
struct ModelPlan
{
    QString name;
    std::vector<std::pair<qint32, Tenths>> items;   // goods, amount, in the order added
    std::map<qint32, std::pair<Tenths, Tenths>> detail;   // goods -> need, stock (purchases stay 0)
};

// A goods movement. The time stays text in year-to-second order with fixed widths, so comparing
// two strings also compares the two moments.
struct Record
{
    qint32 goods;
    bool in;
    Tenths quantity;
    QString time;
};

// Times at the ends of a month, of a year and of 29 February, records and range bounds alike.
const char *const kTimes[] = {"2003-12-31 23:59:00", "2003-12-31 23:59:30", "2004-01-01 00:00:00",
                              "2004-01-31 23:59:59", "2004-02-01 00:00:00", "2004-02-29 00:00:00",
                              "2004-02-29 23:59:59", "2004-03-01 00:00:00"};
// Names may be drawn again, so several plans can share one; the model therefore tells plans apart
// by ID. The list also holds a pair differing only in case, and a quote that would break SQL put
// together from text.
const char *const kNames[] = {"月计划", "P", "p", "O'Neil计划", "2004-02-29计划"};
// No amount has more than two decimals, which keeps the products with kit quantities whole: 122500
// * 5000 / 10000 = 61250, that is 12.25 kits at 0.5 each need 6.125.
const Tenths kAmounts[] = {5000, 10000, 20000, 30000, 70000, 122500};   // 0.5, 1, 2, 3, 7, 12.25

// Each step changes the database and the model side by side and returns a short label for the
// failure trace. A step that changes one without the other makes the next comparison fail.
class PlanningRandomOrder : public PlanningFixture
{
protected:
    void SetUp() override
    {
        // The base must be set up first: the goods, kits and partner below are written to its
        // database.
        PlanningFixture::SetUp();
        // G1 to G4 become kit parts below. G5 belongs to no kit, and since it is last in the list
        // it is the one a later step deletes, so no kit ever loses a component.
        for (int i = 1; i <= 5; ++i)
            plain.push_back(goods(QStringLiteral("G%1").arg(i)));
        const qint32 k1 = goods(QStringLiteral("K1"), true);
        const qint32 k2 = goods(QStringLiteral("K2"), true);
        component(k1, plain[0], 1);
        component(k1, plain[1], 2);
        component(k2, plain[2], 0.5);
        component(k2, plain[3], 1.5);
        // The same kit contents once more, entered by hand in ten-thousandths, so that the
        // expected needs do not depend on how the engine reads its component table. Both lists
        // must be changed together.
        kits[k1] = {{plain[0], 10000}, {plain[1], 20000}};
        kits[k2] = {{plain[2], 5000}, {plain[3], 15000}};
        supplier = partner(QStringLiteral("S"));
        for (qint32 g : plain)
            codes[g] = db().scalar(QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE ID = ?"), {g}).toString();
        codes[k1] = QStringLiteral("K1");
        codes[k2] = QStringLiteral("K2");
    }

    // --- the model's own sums ---

    std::map<qint32, Tenths> needsOf(const ModelPlan &p, int &missing) const
    {
        // Items of the same goods, direct or through a kit, add up. With K1 at 2 and G1 at 1 in a
        // plan, G1 needs 2 * 1 + 1 = 3 and G2 needs 2 * 2 = 4.
        std::map<qint32, Tenths> needs;
        missing = 0;
        for (const auto &[g, amount] : p.items) {
            // A deleted goods counts once for each item and contributes no need, so the analysis
            // should report it as missing and write no detail row for it.
            if (deleted.count(g)) {
                ++missing;
                continue;
            }
            addNeeds(needs, g, amount);
        }
        return needs;
    }
    // The goods an amount of g needs: a kit's components, or g itself.
    void addNeeds(std::map<qint32, Tenths> &needs, qint32 g, Tenths amount) const
    {
        // One level is enough, as the kits here hold only plain goods. The kit itself gets no
        // entry, so needs, and the detail made from them, name plain goods only.
        if (const auto kit = kits.find(g); kit != kits.end()) {
            // Both factors have at most two decimals: the product is exact to four.
            for (const auto &[part, per] : kit->second)
                needs[part] += amount * per / 10000;
        } else {
            needs[g] += amount;
        }
    }
    // What the shortage shows for a quantity of the goods: each goods (a kit's components for a kit)
    // whose stock falls short of the need, with the stock less the need.
    std::map<qint32, QString> shortages(qint32 g, Tenths quantity) const
    {
        // Starts from an empty sum because a shortage looks at this one quantity and not at any
        // plan. Stock equal to the need is not short: five K1 with 3 of G1 and 10 of G2 in stock
        // need 5 and 10, so only G1 is listed, with -2.
        std::map<qint32, Tenths> needs;
        addNeeds(needs, g, quantity);
        std::map<qint32, QString> shortBy;
        for (const auto &[part, need] : needs)
            if (stockOf(part) < need)
                shortBy[part] = shown(stockOf(part) - need);
        return shortBy;
    }
    // Adds up all locations of the goods. A goods without a stock row gives 0, and negative rows
    // lower the sum.
    Tenths stockOf(qint32 g) const
    {
        Tenths sum = 0;
        for (const auto &[key, q] : stockRows)
            if (key.first == g)
                sum += q;
        return sum;
    }
    // Both ends of the range count, and the caller must pass the earlier time first, or nothing
    // matches. Incoming adds and outgoing subtracts: 3 in and 7 out give -4. Records of a kit are
    // left out here even though they are stored.
    Tenths movementOf(qint32 g, const QString &from, const QString &to) const
    {
        Tenths sum = 0;
        for (const Record &r : records)
            if (r.goods == g && !kits.count(r.goods) && r.time >= from && r.time <= to)
                sum += r.in ? r.quantity : -r.quantity;
        return sum;
    }
    bool exists(qint32 plan) const { return model.count(plan) > 0; }
    // Returns a live plan in about five of six draws. Otherwise, or when no plan is left, it gives
    // 999999 if nothing was dropped yet, and else that number or a dropped ID with equal chance.
    // Callers must ask exists() before they touch the model, since indexing it would create the
    // plan.
    qint32 anyPlan(QRandomGenerator &random) const
    {
        // Mostly a plan that is there, now and then one that was dropped or never was.
        if (model.empty() || random.bounded(6) == 0)
            return dropped.empty() || random.bounded(2) ? 999999 : *std::next(dropped.begin(), random.bounded(int(dropped.size())));
        return std::next(model.begin(), random.bounded(int(model.size())))->first;
    }
    // All seven goods are equally likely: 0 to 4 pick a plain one, 5 and 6 the first and second
    // kit. The deleted goods stays in the draw, so that steps also meet it.
    qint32 anyGoods(QRandomGenerator &random) const
    {
        const int n = random.bounded(int(plain.size() + kits.size()));
        return n < int(plain.size()) ? plain[n] : std::next(kits.begin(), n - int(plain.size()))->first;
    }

    // --- what must hold after every step ---

    void checkAgainstModel()
    {
        // Rows are gathered into ordered maps before comparing, so the order in which the database
        // returns them does not matter.
        std::map<qint32, QString> plansStored;
        QSqlQuery p = db().exec(QStringLiteral("SELECT ID, Value FROM 系统信息表 WHERE Type = 'Plans'"));
        while (p.next())
            plansStored[p.value(0).toInt()] = p.value(1).toString();
        std::map<qint32, QString> plansModel;
        for (const auto &[id, plan] : model)
            plansModel[id] = plan.name;
        ASSERT_EQ(plansStored, plansModel);
        // The list the application loads is checked as well, since the rows above were read past
        // it.
        ASSERT_EQ(LoadPlanList(db()).size(), model.size());

        // Both item rows and, further down, detail rows are read without a filter on the plan.
        // Whatever a dropped or temporary plan left behind thus appears under an ID the model
        // lacks. A multiset is used so that a doubled item is noticed too.
        std::map<qint32, std::multiset<std::pair<qint32, Tenths>>> itemsStored, itemsModel;
        QSqlQuery i = db().exec(QStringLiteral("SELECT ID, GID, Amount FROM 计划项目表"));
        while (i.next())
            itemsStored[i.value(0).toInt()].insert({i.value(1).toInt(), tenths(i.value(2))});
        for (const auto &[id, plan] : model)
            for (const auto &item : plan.items)
                itemsModel[id].insert(item);
        ASSERT_EQ(itemsStored, itemsModel);

        std::map<qint32, std::map<qint32, std::pair<Tenths, Tenths>>> detailStored, detailModel;
        QSqlQuery d = db().exec(QStringLiteral("SELECT ID, GID, Amount, Stock, Plan FROM 计划差额表"));
        while (d.next()) {
            ASSERT_EQ(tenths(d.value(4)), 0) << "a purchase nobody typed";
            const auto [at, fresh] = detailStored[d.value(0).toInt()].insert(
                {d.value(1).toInt(), {tenths(d.value(2)), tenths(d.value(3))}});
            ASSERT_TRUE(fresh) << "two detail rows of one goods";
        }
        // A plan without detail has no rows and so no entry on the stored side; an empty entry on
        // the model side would make equal states look different.
        for (const auto &[id, plan] : model)
            if (!plan.detail.empty())
                detailModel[id] = plan.detail;
        ASSERT_EQ(detailStored, detailModel);

        // The shortage view of every plan: the goods whose stock figure is below their need, with the
        // difference worked out by hand.
        for (const auto &[id, plan] : model) {
            std::map<qint32, QString> shortStored, shortModel;
            QSqlQuery s = db().exec(PlanDetailSql(true), {id});
            while (s.next())
                shortStored[s.value(0).toInt()] = Currency::fromVariant(s.value(QStringLiteral("数量差额"))).toString();
            // Deleting a goods leaves its earlier detail row in the table but takes it out of this
            // view, hence the extra condition here and not in the detail comparison above. A need
            // of 7 against a stock of 3 shows -4.
            for (const auto &[g, row] : plan.detail)
                if (row.second - row.first < 0 && !deleted.count(g))
                    shortModel[g] = shown(row.second - row.first);
            ASSERT_EQ(shortStored, shortModel) << "plan " << id;
        }
    }

    // --- the engine's steps ---

    QString engineStep(QRandomGenerator &random)
    {
        // Adding and analysing each own two of the twelve numbers, so they come up twice as often
        // as the other steps.
        int op = random.bounded(12);
        if (op == 11 && !deleted.empty())
            op = 9;   // the goods is deleted once; afterwards another record instead
        switch (op) {
        case 0: {
            const QString name = QString::fromUtf8(kNames[random.bounded(int(std::size(kNames)))]);
            const qint32 id = CreatePlan(db(), name);
            model[id].name = name;
            return QStringLiteral("create ") + name;
        }
        case 1: {
            const qint32 plan = anyPlan(random);
            DropPlan(db(), plan);
            // Only an ID that was really in the model is remembered as dropped, so 999999 never
            // gets into that set. Dropping a plan that is gone must change nothing, which the
            // comparison after the step confirms.
            if (model.erase(plan))
                dropped.insert(plan);
            return QStringLiteral("drop %1").arg(plan);
        }
        case 2:
        case 3: {
            const qint32 plan = anyPlan(random);
            const qint32 g = anyGoods(random);
            // A plan holds a goods once. The amount step updates rows by plan and goods, so a
            // second row would change along with the first while the model changes one item. A
            // plan that is gone is not asked about here and goes on to the refusal below.
            if (exists(plan) && PlanHasItem(db(), plan, g))
                return QStringLiteral("add (already there)");
            try {
                AddPlanItem(db(), plan, g);
            } catch (const EngineError &e) {
                EXPECT_FALSE(exists(plan)) << e.description().toStdString();
                EXPECT_EQ(e.description(), PlanGoneText());
                return QStringLiteral("add %1 to gone %2").arg(g).arg(plan);
            }
            EXPECT_TRUE(exists(plan));
            // A new item starts with an amount of 1. The deleted goods is expected to be accepted
            // here too and is then reported as missing by each analysis; the window does not offer
            // it.
            model[plan].items.push_back({g, 10000});
            return QStringLiteral("add %1 to %2").arg(g).arg(plan);
        }
        case 4: {
            // The amount the grid writes for an item.
            if (model.empty())
                return QStringLiteral("amount (no plan)");
            auto &plan = std::next(model.begin(), random.bounded(int(model.size())))->second;
            if (plan.items.empty())
                return QStringLiteral("amount (no item)");
            auto &item = plan.items[random.bounded(int(plan.items.size()))];
            item.second = kAmounts[random.bounded(int(std::size(kAmounts)))];
            // Only a reference to the plan was kept, so its ID is found by comparing addresses.
            // This works because nothing is added to or removed from the model in between.
            for (const auto &[id, p] : model)
                if (&p == &plan)
                    db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = ? WHERE ID = ? AND GID = ?"),
                              {Currency::fromUnits(item.second).toVariant(), id, item.first});
            return QStringLiteral("amount");
        }
        case 5: {
            const qint32 plan = anyPlan(random);
            const bool itemsToo = random.bounded(2);
            ClearPlan(db(), plan, itemsToo);
            // Clearing a plan that is gone must pass quietly, and the model may not be indexed for
            // it. The detail goes in either case, the items only when asked.
            if (exists(plan)) {
                model[plan].detail.clear();
                if (itemsToo)
                    model[plan].items.clear();
            }
            return QStringLiteral("clear %1").arg(plan);
        }
        case 6:
        case 7: {
            const qint32 plan = anyPlan(random);
            const bool movement = random.bounded(2);
            const QString from = QString::fromLatin1(kTimes[random.bounded(int(std::size(kTimes)))]);
            const QString to = QString::fromLatin1(kTimes[random.bounded(int(std::size(kTimes)))]);
            const auto at = [](const QString &t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
            int missing = 0;
            try {
                // The bounds are handed over as drawn, so the range is often back to front. The
                // engine is expected to treat it like the ordered range the model uses below.
                missing = movement ? AnalyseOnMovement(db(), false, plan, at(from), at(to)) : AnalyseOnStock(db(), false, plan);
            } catch (const EngineError &e) {
                EXPECT_FALSE(exists(plan)) << e.description().toStdString();
                return QStringLiteral("analyse gone %1").arg(plan);
            }
            EXPECT_TRUE(exists(plan));
            int expectedMissing = 0;
            ModelPlan &p = model[plan];
            // An analysis replaces the whole detail. Goods with no stock or movement still get a
            // row, with 0 as the second figure.
            p.detail.clear();
            for (const auto &[g, need] : needsOf(p, expectedMissing))
                p.detail[g] = {need, movement ? movementOf(g, std::min(from, to), std::max(from, to)) : stockOf(g)};
            EXPECT_EQ(missing, expectedMissing);
            return QStringLiteral("analyse %1 %2 %3..%4").arg(plan).arg(movement ? "movement" : "stock", from, to);
        }
        case 8: {
            const qint32 g = plain[random.bounded(int(plain.size()))];
            const QString location = random.bounded(2) ? QStringLiteral("L1") : QStringLiteral("L2");
            const Tenths q = kAmounts[random.bounded(int(std::size(kAmounts)))] * (random.bounded(3) == 0 ? -1 : 1);
            // The insert does nothing when this goods already has a row at this location; the
            // quantity is then replaced and not added. 3 followed by 7 at L1 leaves 7, and L2
            // keeps its own figure.
            auto [row, fresh] = stockRows.insert({{g, location}, q});
            if (fresh) {
                stock(g, location, Currency::fromUnits(q).toDouble());
            } else {
                row->second = q;
                db().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = ? WHERE ID = ? AND 货位 = ?"),
                          {Currency::fromUnits(q).toVariant(), g, location});
            }
            return QStringLiteral("stock %1 %2").arg(g).arg(shown(q));
        }
        case 9: {
            // A record of a plain goods, or now and then of a kit, which no movement counts.
            const qint32 g = random.bounded(5) == 0 ? kits.begin()->first : plain[random.bounded(int(plain.size()))];
            const Record r{g, bool(random.bounded(2)), kAmounts[random.bounded(int(std::size(kAmounts)))],
                           QString::fromLatin1(kTimes[random.bounded(int(std::size(kTimes)))])};
            // Records feed the movement sums only; the model's stock rows stay as they are, so an
            // analysis on stock must not notice them. The amounts are exact in binary, so passing
            // them as double loses nothing.
            if (r.in)
                stockIn(g, supplier, Currency::fromUnits(r.quantity).toDouble(), 1, r.time);
            else
                stockOut(g, supplier, Currency::fromUnits(r.quantity).toDouble(), 1, r.time);
            records.push_back(r);
            return QStringLiteral("record %1 %2 %3").arg(g).arg(shown(r.quantity), r.time);
        }
        case 10: {
            // The shortage of one goods, through a temporary plan that leaves nothing behind.
            const qint32 g = random.bounded(6) == 0 ? 0 : anyGoods(random);
            const QString code = g == 0 ? QStringLiteral("ZZ") : codes.at(g);
            // Texts as typed, with the number each begins with.
            const std::pair<const char *, Tenths> texts[] = {{"5", 50000}, {"0", 0},        {"-1", -10000}, {"abc", 0},
                                                             {"", 0},      {"12abc", 120000}, {"2.5", 25000}};
            const auto &[typed, quantity] = texts[random.bounded(int(std::size(texts)))];
            const QString text = QString::fromLatin1(typed);
            // Made before the input is judged, so a refused calculation also has a temporary plan
            // to leave empty.
            const qint32 temporary = CreateTemporaryPlan(db(), ws->clock());
            std::map<qint32, QString> expected;
            QString refusal;
            // The order decides which refusal is expected when both apply: ZZ with a quantity of 0
            // must be refused for the goods. "12abc" counts as 12 and is accepted, while "abc"
            // counts as 0 and is refused.
            if (g == 0 || deleted.count(g))
                refusal = ShortageNoGoodsText();
            else if (quantity <= 0)
                refusal = ShortageBadQuantityText();
            else {
                expected = shortages(g, quantity);
            }
            try {
                CalculateShortage(db(), false, temporary, code, text);
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            } catch (const EngineError &e) {
                EXPECT_EQ(e.description(), refusal);
            }
            // Read after a refusal as well: nothing is expected then, so a calculation that wrote
            // rows before giving up is caught.
            std::map<qint32, QString> got;
            QSqlQuery s = db().exec(ShortageSql(), {temporary});
            while (s.next())
                got[s.value(0).toInt()] = Currency::fromVariant(s.value(QStringLiteral("数量差额"))).toString();
            EXPECT_EQ(got, expected);
            // Must happen within the step, because the comparison that follows reads the item and
            // detail tables whole.
            RemoveTemporaryPlan(db(), temporary);
            return QStringLiteral("shortage %1 %2").arg(code, text);
        }
        default: {
            // The last plain goods is deleted once: items of it are passed over from then on.
            const qint32 g = plain.back();
            if (!deleted.insert(g).second)
                return QStringLiteral("delete (done)");
            // Only the goods row goes. Items, detail, stock and records that name it remain in the
            // database and in the model, which is why so many expectations consult the deleted
            // set.
            db().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID = ?"), {g});
            return QStringLiteral("delete %1").arg(g);
        }
        }
    }

    // --- the window's steps, as a user takes them ---

    // Chooses a plan as a user does with the keys: the box focused, Home, then Down to the entry.
    static void choosePlanByKeys(QComboBox *combo, int at)
    {
        // Home gives a known start whatever entry was selected on opening, so the number of Down
        // presses equals the wanted index.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), at);
    }
    static void clickTab(frmPlans *w, int index)
    {
        QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(index).center());
    }
    // Finds a column by its caption, so the steps do not depend on the column order; -1 means
    // there is none.
    static int columnOf(frmPlans *w, const QString &caption)
    {
        for (int c = 0; c < w->DBGrid->model()->columnCount(); ++c)
            if (w->DBGrid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

    // The shortage window of a line: code and quantity typed, Enter for 计算, the short goods read
    // from its grid; its temporary plan goes when it closes.
    QString shortageWindowStep(QRandomGenerator &random)
    {
        const qint32 g = random.bounded(6) == 0 ? 0 : anyGoods(random);
        const QString code = g == 0 ? QStringLiteral("ZZ") : codes.at(g);
        const std::pair<const char *, Tenths> texts[] = {{"5", 50000}, {"0", 0}, {"abc", 0}, {"12abc", 120000}, {"2.5", 25000}};
        const auto &[typed, quantity] = texts[random.bounded(int(std::size(texts)))];
        QString refusal;
        std::map<QString, QString> expected;
        if (g == 0 || deleted.count(g))
            refusal = ShortageNoGoodsText();
        else if (quantity <= 0)
            refusal = ShortageBadQuantityText();
        else {
            // Keyed by code and not by ID, because the code is what this window's grid shows in
            // its first column.
            for (const auto &[part, shortBy] : shortages(g, quantity))
                expected[codes.at(part)] = shortBy;
        }
        {
            // The inner block closes the window before the step returns, so the comparison
            // afterwards can tell whether its temporary plan went with it.
            frmShort w(*ws);
            activate(&w);
            w.txtCode->selectAll();
            QTest::keyClicks(w.txtCode, code);
            w.txtQuantity->selectAll();
            QTest::keyClicks(w.txtQuantity, QString::fromLatin1(typed));
            // Messages are emptied just before Enter, so that whatever is there afterwards came
            // from the calculation.
            ui.clear();
            QTest::keyClick(w.txtQuantity, Qt::Key_Return);
            if (!refusal.isEmpty()) {
                EXPECT_EQ(ui.lastMessage(), refusal);
            } else {
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                std::map<QString, QString> rows;
                for (int r = 0; r < w.DBGrid->model()->rowCount(); ++r)
                    rows[w.DBGrid->model()->index(r, 0).data().toString()] = w.DBGrid->model()->index(r, 1).data().toString();
                EXPECT_EQ(rows, expected);
                EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:%1").arg(expected.size()));
            }
        }
        return QStringLiteral("window: shortage %1 %2").arg(code, QString::fromLatin1(typed));
    }

    QString windowStep(QRandomGenerator &random)
    {
        if (random.bounded(7) == 0)
            return shortageWindowStep(random);
        // Each step opens a new window, which therefore has to show what earlier engine steps
        // stored. It is gone again before the comparison with the model.
        frmPlans w(*ws);
        activate(&w);
        const int choice = random.bounded(6);
        // Without a plan there is nothing to choose, so whatever step was drawn becomes a create.
        if (choice == 0 || w.cmbPlans->count() == 0) {
            const QString name = QString::fromUtf8(kNames[random.bounded(int(std::size(kNames)))]);
            ui.answerInput(name);
            QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
            // Checked before the model gets its entry, because the next line would make the ID
            // exist.
            EXPECT_TRUE(w.lPlanID > 0 && !exists(w.lPlanID));
            model[w.lPlanID].name = name;
            EXPECT_EQ(w.cmbPlans->currentText(), name);
            return QStringLiteral("window: create ") + name;
        }
        const int at = random.bounded(w.cmbPlans->count());
        choosePlanByKeys(w.cmbPlans, at);
        const qint32 plan = w.lPlanID;
        EXPECT_TRUE(exists(plan));
        // The reference stays valid until this plan is erased from the model, which only the drop
        // below does; it must not be used after that.
        ModelPlan &p = model[plan];
        switch (choice) {
        case 1: {
            const qint32 g = anyGoods(random);
            pickGoods(codes.at(g));   // a deleted goods is not offered: the picker is cancelled
            ui.clear();
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            // Taken before the model changes. A deleted goods is tested first, since the cancelled
            // picker brings no message even if the plan already holds that goods.
            const bool had = std::any_of(p.items.begin(), p.items.end(), [g](const auto &i) { return i.first == g; });
            if (deleted.count(g))
                EXPECT_TRUE(ui.messages.isEmpty());
            else if (had)
                EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!配置表中已经存在指定货品!"));
            else
                p.items.push_back({g, 10000});
            return QStringLiteral("window: add %1 to %2").arg(codes.at(g)).arg(plan);
        }
        case 2: {
            // A quantity typed into the first row's 数量 cell.
            if (p.items.empty())
                return QStringLiteral("window: amount (no item)");
            const int column = columnOf(&w, QStringLiteral("数量"));
            // The row is known by its goods ID: an item whose goods was deleted shows no code.
            const int idColumn = columnOf(&w, QStringLiteral("ID"));
            const QModelIndex cell = w.DBGrid->model()->index(0, column);
            const qint32 g = w.DBGrid->model()->index(0, idColumn).data().toInt();
            const Tenths amount = kAmounts[random.bounded(int(std::size(kAmounts)))];
            clickRow(w.DBGrid, cell.row(), cell.column());
            QTest::keyClick(w.DBGrid, Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            EXPECT_TRUE(editor && editor != w.DBGrid);
            // The expectation above only records a failure and carries on, so the step has to
            // leave here before it types into a missing editor or into the grid itself.
            if (!editor || editor == w.DBGrid)
                return QStringLiteral("window: amount (no editor)");
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, shown(amount));
            QTest::keyClick(editor, Qt::Key_Return);
            // Lets events queued by the finished edit run while the window is still open.
            QApplication::processEvents();
            for (auto &item : p.items)
                if (item.first == g)
                    item.second = amount;
            return QStringLiteral("window: amount %1 of %2 in %3").arg(shown(amount), codes.at(g)).arg(plan);
        }
        case 3: {
            clickTab(&w, 1);
            // The window should ask before it replaces detail, and only if there is some; the
            // answer is prepared just for that case so that none is left over.
            const bool replacing = !p.detail.empty();
            if (replacing)
                ui.answer(MsgAnswer::Yes);
            ui.clear();
            // The movement's range typed to the minute, as the dialog shows it, either way round.
            const bool movement = random.bounded(2);
            // Cutting to 16 characters drops the seconds, and the model puts ":00" back. A bound
            // drawn as 23:59:30 thus becomes 23:59:00, and a record at 23:59:30 lies outside a
            // range that ends there.
            const QString from = QString::fromLatin1(kTimes[random.bounded(int(std::size(kTimes)))]).left(16);
            const QString to = QString::fromLatin1(kTimes[random.bounded(int(std::size(kTimes)))]).left(16);
            // The handler is set up before the click, because the modal dialog holds up the code
            // that opened it until it is closed.
            if (movement)
                onModal<frmDateRange>([&](frmDateRange *d) {
                    d->txtDateStart->selectAll();
                    QTest::keyClicks(d->txtDateStart, from);
                    d->txtDateEnd->selectAll();
                    QTest::keyClicks(d->txtDateEnd, to);
                    QTest::mouseClick(d->OKButton, Qt::LeftButton);
                });
            QTest::mouseClick(w.cmdGenerate, Qt::LeftButton);
            // The menu has to be on screen before the position of its entry can be asked for and
            // clicked.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.mnuAnalyze));
            QTest::mouseClick(w.mnuAnalyze, Qt::LeftButton, {},
                              w.mnuAnalyze->actionGeometry(movement ? w.mnuAnalyzeOnDynamic : w.mnuAnalyzeOnStock).center());
            int missing = 0;
            p.detail.clear();
            const QString first = std::min(from, to) + QStringLiteral(":00");
            const QString last = std::max(from, to) + QStringLiteral(":00");
            for (const auto &[g, need] : needsOf(p, missing))
                p.detail[g] = {need, movement ? movementOf(g, first, last) : stockOf(g)};
            // One message for the question about replacing and one for missing goods, however many
            // are missing: 0, 1 or 2 in all.
            EXPECT_EQ(ui.messages.size(), int(replacing) + int(missing > 0)) << ui.lastMessage().toStdString() << " " << missing;
            // The grid shows what the model says, the difference included.
            const int goodsColumn = columnOf(&w, QStringLiteral("ID"));
            const int difference = columnOf(&w, QStringLiteral("数量差额"));
            std::map<qint32, QString> rows, expected;
            for (int r = 0; r < w.DBGrid->model()->rowCount(); ++r)
                rows[w.DBGrid->model()->index(r, goodsColumn).data().toInt()] =
                    w.DBGrid->model()->index(r, difference).data().toString();
            // This tab lists every detail row, surpluses included, so there is no test for a
            // negative difference here; only rows of a deleted goods are absent.
            for (const auto &[g, row] : p.detail)
                if (!deleted.count(g))
                    expected[g] = shown(row.second - row.first);
            EXPECT_EQ(rows, expected);
            return QStringLiteral("window: analyse %1 %2 %3..%4").arg(plan).arg(movement ? "movement" : "stock", from, to);
        }
        case 4: {
            const bool detailOnly = random.bounded(2);
            // What the button clears depends on the open tab: on the first one items and detail
            // both go, on the second only the detail.
            if (detailOnly)
                clickTab(&w, 1);
            ui.answer(MsgAnswer::Yes);
            QTest::mouseClick(w.cmdClear, Qt::LeftButton);
            p.detail.clear();
            if (!detailOnly)
                p.items.clear();
            return QStringLiteral("window: clear %1 %2").arg(plan).arg(detailOnly ? "detail" : "items");
        }
        default: {
            const bool yes = random.bounded(2);
            ui.answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
            QTest::mouseClick(w.cmdDrop, Qt::LeftButton);
            if (yes) {
                // After No the model stays untouched, so the comparison shows whether the plan
                // survived. After Yes the box must have lost the entry while the window is still
                // open.
                model.erase(plan);
                dropped.insert(plan);
                EXPECT_EQ(w.cmbPlans->count(), int(model.size()));
            }
            return QStringLiteral("window: drop %1 %2").arg(plan).arg(yes ? "yes" : "no");
        }
        }
    }

    // Keeps the deleted goods as its last element; the deleted set tells whether it still exists.
    std::vector<qint32> plain;
    std::map<qint32, std::vector<std::pair<qint32, Tenths>>> kits;   // kit -> part, quantity per kit
    // Entries stay after a goods is deleted, so its code can still be typed and named in labels.
    std::map<qint32, QString> codes;
    qint32 supplier = 0;
    std::map<qint32, ModelPlan> model;
    std::set<qint32> dropped;
    std::set<qint32> deleted;
    // Keyed by goods and location, at most one row for each pair. Only plain goods are entered.
    std::map<std::pair<qint32, QString>, Tenths> stockRows;
    std::vector<Record> records;
};

class PlanningRandomOrderRuns : public PlanningRandomOrder, public ::testing::WithParamInterface<quint32>
{
};

TEST_P(PlanningRandomOrderRuns, PlansItemsAndDetailAlwaysMatchTheHandSums)
{
    const quint32 startNumber = GetParam();
    std::cout << "random order run, starting number " << startNumber << std::endl;
    // Every choice comes from this one generator, handed on by reference, so the same number
    // repeats the same steps. An extra draw anywhere changes all the steps after it.
    QRandomGenerator random(startNumber);
    for (int step = 1; step <= 250; ++step) {
        // About one step in seven goes through a window, some 36 of the 250.
        const bool throughWindow = random.bounded(7) == 0;
        QString done;
        {
            // This trace covers failures inside the step, when its label is not known yet; the one
            // after it adds the label for the comparison.
            SCOPED_TRACE(::testing::Message() << "starting number " << startNumber << ", step " << step);
            done = throughWindow ? windowStep(random) : engineStep(random);
        }
        SCOPED_TRACE(::testing::Message() << "starting number " << startNumber << ", step " << step << ": " << done.toStdString());
        checkAgainstModel();
        // Once the database and the model differ, later steps would mostly repeat the same
        // difference, so the run ends at the first failed step.
        if (HasFatalFailure() || HasFailure())
            break;
    }
}

// Each number is a run of its own with a new database and model. To repeat or add a run, put its
// printed number here.
INSTANTIATE_TEST_SUITE_P(StartingNumbers, PlanningRandomOrderRuns, ::testing::Values(20261218u, 7u));

} // namespace

} // namespace kv::test
