// Goods, kits and their components added, changed, cloned, cleared and deleted in an order nobody
// planned, from a fixed starting number, with stock arriving for some goods in between. The test keeps
// its own model of the goods and of every kit's components; after every step the account set must agree
// with it, codes and category-name-model keys must be unique as the goods window's check sees them, no
// component may name a goods item that is gone or a kit, and a refused step must leave no trace. A share
// of the additions and deletions goes through the goods window, clicked and typed as a user does; the
// rest through the rules the windows call.
#include "GoodsWindowFixture.h"

#include "entry/GoodsUnique.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/KitConfig.h"
#include "support/Rows.h"
#include "support/RandomStart.h"

#include <iostream>
#include <map>
#include <random>
#include <set>

namespace kv::test {
namespace {

struct GoodsModel
{
    QString category, name, model;   // model empty: none typed
    bool kit = false;
    bool stocked = false;            // a stock row names it
};
struct Component
{
    Currency qty, price;
    bool operator==(const Component &o) const { return qty == o.qty && price == o.price; }
};

class MasterRandomSteps : public GoodsWindowFixture
{
public:
    // What the goods window's check says, worked out by the test: the first group that clashes with
    // another goods item, compared without letter case; an empty model equals a missing one.
    QString clashOf(const QString &code, const QString &category, const QString &name, const QString &model,
                    const QString &self = {})
    {
        const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
        for (const auto &[c, g] : goods)
            if (!same(c, self) && same(c, code))
                return QStringLiteral("货品编码");
        for (const auto &[c, g] : goods)
            if (!same(c, self) && same(g.category, category) && same(g.name, name) && same(g.model, model))
                return QStringLiteral("类别,名称,型号");
        return {};
    }
    static QString clashText(const QString &group)
    {
        return QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[%1]").arg(group);
    }
    qint64 idOf(const QString &code)
    {
        return db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toLongLong();
    }
    // The first table that keeps the goods item, as the model knows it.
    QString referenceOf(const QString &code)
    {
        if (goods.at(code).stocked)
            return QStringLiteral("当前库存表");
        for (const auto &[kit, parts] : bills)
            if (parts.count(code))
                return QStringLiteral("套件配置表");
        return {};
    }
    QStringList dump()
    {
        QStringList out;
        for (const char *sql : {"SELECT * FROM 货品信息表 ORDER BY ID", "SELECT * FROM 套件配置表 ORDER BY rowid",
                                "SELECT * FROM 当前库存表 ORDER BY rowid"})
            out += rows(QString::fromUtf8(sql));
        return out;
    }
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = db->exec(sql, params);
        return rowTexts(q, Amounts::AsCurrency);
    }

    QStringList departures()
    {
        QStringList out;
        // The goods are the model's.
        std::map<QString, GoodsModel> stored;
        QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, Complex, "
                                              "EXISTS (SELECT 1 FROM 当前库存表 s WHERE s.ID = g.ID) FROM 货品信息表 g"));
        while (q.next())
            stored[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                             q.value(4).toInt() != 0, q.value(5).toInt() != 0};
        for (const auto &[code, g] : goods) {
            if (!stored.count(code)) {
                out << QStringLiteral("goods %1 missing").arg(code);
                continue;
            }
            const GoodsModel &s = stored.at(code);
            if (s.category != g.category || s.name != g.name || s.model != g.model || s.kit != g.kit || s.stocked != g.stocked)
                out << QStringLiteral("goods %1 stored %2,%3,%4 kit %5, model %6,%7,%8 kit %9")
                           .arg(code, s.category, s.name, s.model)
                           .arg(s.kit)
                           .arg(g.category, g.name, g.model)
                           .arg(g.kit);
        }
        for (const auto &[code, s] : stored)
            if (!goods.count(code))
                out << QStringLiteral("goods %1 should not be there").arg(code);
        // Codes and keys unique as the check compares them.
        out += rows(QStringLiteral("SELECT 'code twice', a.货品编码 FROM 货品信息表 a JOIN 货品信息表 b ON a.ID < b.ID "
                                   "AND LOWER(a.货品编码) = LOWER(b.货品编码)"));
        out += rows(QStringLiteral("SELECT 'key twice', a.货品编码, b.货品编码 FROM 货品信息表 a JOIN 货品信息表 b ON a.ID < b.ID "
                                   "AND LOWER(a.类别) = LOWER(b.类别) AND LOWER(a.名称) = LOWER(b.名称) "
                                   "AND LOWER(IFNULL(a.型号, '')) = LOWER(IFNULL(b.型号, ''))"));
        // The components are the model's, and name only goods that are there and are no kits, under
        // kits that are there.
        std::map<QString, std::map<QString, Component>> storedBills;
        QSqlQuery k = db->exec(QStringLiteral("SELECT c.货品编码, p.货品编码, k.Qty, k.Price FROM 套件配置表 k "
                                              "JOIN 货品信息表 c ON c.ID = k.CID JOIN 货品信息表 p ON p.ID = k.GID"));
        while (k.next())
            storedBills[k.value(0).toString()][k.value(1).toString()] = {Currency::fromVariant(k.value(2)),
                                                                         Currency::fromVariant(k.value(3))};
        std::map<QString, std::map<QString, Component>> expected;
        for (const auto &[kit, parts] : bills)
            if (!parts.empty())
                expected[kit] = parts;
        if (storedBills != expected)
            out << QStringLiteral("kit components differ from the model");
        out += rows(QStringLiteral("SELECT 'component of nothing', CID, GID FROM 套件配置表 WHERE CID NOT IN (SELECT ID FROM 货品信息表) "
                                   "OR GID NOT IN (SELECT ID FROM 货品信息表)"));
        out += rows(QStringLiteral("SELECT 'kit in a kit', CID, GID FROM 套件配置表 WHERE GID IN (SELECT ID FROM 货品信息表 WHERE Complex <> 0)"));
        out += rows(QStringLiteral("SELECT 'component twice', CID, GID FROM 套件配置表 GROUP BY CID, GID HAVING COUNT(*) > 1"));
        out += rows(QStringLiteral("SELECT 'stock of nothing', ID FROM 当前库存表 WHERE ID NOT IN (SELECT ID FROM 货品信息表)"));
        return out;
    }

    std::map<QString, GoodsModel> goods;
    std::map<QString, std::map<QString, Component>> bills;   // kit code → component code → row
};

TEST_F(MasterRandomSteps, AFewHundredStepsKeepTheGoodsAndTheKitsInStep)
{
    // A failure names its starting number; KV_MASTER_STEPS_START runs another one.
    const unsigned startNumber = randomStart("KV_MASTER_STEPS_START", 20261218u);
    std::mt19937 rnd(startNumber);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    const auto any = [&](const QStringList &list) { return list.at(pick(list.size())); };
    // Few codes and names, so that clashes come often: codes differing only in letter case, names
    // of one category, a model left empty.
    const QStringList codes{QStringLiteral("A01"), QStringLiteral("a01"), QStringLiteral("B02"), QStringLiteral("C03"),
                            QStringLiteral("D04"), QStringLiteral("螺丝1"), QStringLiteral("E05"), QStringLiteral("K01"),
                            QStringLiteral("K02"), QStringLiteral("k03"), QStringLiteral("F06"), QStringLiteral("G07")};
    const QStringList categories{QStringLiteral("五金"), QStringLiteral("电料")};
    const QStringList names{QStringLiteral("螺丝"), QStringLiteral("开关"), QStringLiteral("Lamp"), QStringLiteral("LAMP")};
    const QStringList models{QStringLiteral("M6"), QStringLiteral("m6"), QString(), QStringLiteral("大")};
    autoCapital = false;
    const QStringList fields{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"),
                             QStringLiteral("单位")};
    QStringList log;

    for (int step = 0; step < 300; ++step) {
        const QStringList before = dump();
        ui.clear();
        bool refused = false;
        QString what;
        QStringList ordinary, kits;
        for (const auto &[c, g] : goods)
            (g.kit ? kits : ordinary) << c;
        const int op = pick(100);
        if (op < 30) {
            // A goods item or a kit registered: through the goods window now and then.
            const bool kit = pick(4) == 0;
            const QString code = any(codes), category = any(categories), name = any(names), model = any(models);
            const QString clash = clashOf(code, category, name, model);
            what = QStringLiteral("add %1 %2,%3,%4 kit %5").arg(code, category, name, model).arg(kit);
            if (!kit && pick(3) == 0) {
                what += QStringLiteral(" (window)");
                open();
                clickNode(tree()->topLevelItem(0));
                click(button(QStringLiteral("cmdAdd")));
                retype(editor(QStringLiteral("货品编码")), code);
                retype(editor(QStringLiteral("类别")), category);
                retype(editor(QStringLiteral("名称")), name);
                retype(editor(QStringLiteral("型号")), model);
                ui.clear();
                click(button(QStringLiteral("cmdChange")));
                window.reset();
                if (clash.isEmpty()) {
                    ASSERT_TRUE(ui.messages.isEmpty()) << what.toStdString() << ": " << ui.lastMessage().toStdString();
                } else {
                    ASSERT_EQ(ui.lastMessage(), clashText(clash)) << what.toStdString();
                }
            } else {
                const int unique = CheckGoodsUnique(*db, ui, GoodsKeyValues{code, category, name, model}, false, 0, true);
                ASSERT_EQ(unique, clash.isEmpty() ? 1 : 0) << what.toStdString();
                if (unique) {
                    if (kit) {
                        NewKitFields f;
                        f.code = code;
                        f.category = category;
                        f.name = name;
                        f.model = model;
                        f.unit = QStringLiteral("套");
                        f.alertStock = QStringLiteral("0");
                        insertNewKit(*db, f);
                    } else {
                        InsertGoods(*db, fields, {code, category, name, model, QStringLiteral("个")}, false);
                    }
                }
            }
            if (clash.isEmpty()) {
                goods[code] = {category, name, model, kit, false};
                if (kit)
                    bills[code];
            } else {
                refused = true;
            }
        } else if (op < 42) {
            // One of the key fields of a goods item changed.
            if (goods.empty())
                continue;
            QStringList all;
            for (const auto &[c, g] : goods)
                all << c;
            const QString code = any(all);
            GoodsModel g = goods.at(code);
            QString newCode = code;
            const int field = pick(4);
            if (field == 0)
                newCode = any(codes);
            else if (field == 1)
                g.category = any(categories);
            else if (field == 2)
                g.name = any(names);
            else
                g.model = any(models);
            const QString clash = clashOf(newCode, g.category, g.name, g.model, code);
            what = QStringLiteral("change %1 to %2 %3,%4,%5").arg(code, newCode, g.category, g.name, g.model);
            const qint64 id = idOf(code);
            const int unique = CheckGoodsUnique(*db, ui, GoodsKeyValues{newCode, g.category, g.name, g.model}, true, long(id), true);
            ASSERT_EQ(unique, clash.isEmpty() ? 1 : 0) << what.toStdString();
            if (unique) {
                UpdateGoods(*db, id, fields.mid(0, 4), {newCode, g.category, g.name, g.model});
                goods.erase(code);
                goods[newCode] = g;
                if (bills.count(code)) {
                    auto parts = bills.at(code);
                    bills.erase(code);
                    bills[newCode] = parts;
                }
                for (auto &[kit, parts] : bills)
                    if (parts.count(code)) {
                        const Component c = parts.at(code);
                        parts.erase(code);
                        parts[newCode] = c;
                    }
            } else {
                refused = true;
            }
        } else if (op < 50) {
            // Stock arrives for an ordinary goods item (posted elsewhere).
            if (ordinary.isEmpty())
                continue;
            const QString code = any(ordinary);
            what = QStringLiteral("stock for %1").arg(code);
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"),
                     {idOf(code), QStringLiteral("库%1").arg(step), pick(3)});
            goods[code].stocked = true;
        } else if (op < 62) {
            // A goods item deleted: refused while stock or a kit names it; through the window now and then.
            if (ordinary.isEmpty())
                continue;
            const QString code = any(ordinary);
            const QString reference = referenceOf(code);
            what = QStringLiteral("delete %1 (kept by %2)").arg(code, reference);
            if (pick(3) == 0) {
                what += QStringLiteral(" (window)");
                open();
                clickNode(tree()->topLevelItem(0));
                const int row = listedCodes().indexOf(code);
                ASSERT_GE(row, 0) << what.toStdString();
                clickCell(row, QStringLiteral("货品编码"));
                ui.clear();
                ui.answer(MsgAnswer::Yes);
                click(button(QStringLiteral("cmdDelete")));
                window.reset();
                if (!reference.isEmpty()) {
                    ASSERT_EQ(ui.lastMessage(), GoodsInUseText(reference)) << what.toStdString();
                }
            } else {
                const QString found = GoodsReferencingTable(*db, idOf(code));
                ASSERT_EQ(found, reference) << what.toStdString();
                if (found.isEmpty())
                    DeleteGoods(*db, idOf(code));
            }
            if (reference.isEmpty())
                goods.erase(code);
            else
                refused = true;
        } else if (op < 76) {
            // A component added to a kit; the same one twice is refused.
            if (kits.isEmpty() || ordinary.isEmpty())
                continue;
            const QString kit = any(kits), part = any(ordinary);
            what = QStringLiteral("add %1 to kit %2").arg(part, kit);
            const AddComponentResult r = addKitComponent(*db, false, idOf(kit), idOf(part));
            if (bills[kit].count(part)) {
                ASSERT_EQ(r, AddComponentResult::AlreadyInKit) << what.toStdString();
                refused = true;
            } else {
                ASSERT_EQ(r, AddComponentResult::Added) << what.toStdString();
                bills[kit][part] = {Currency::fromDouble(1), Currency()};
            }
        } else if (op < 82) {
            // A kit's components copied from another kit, each one it has already kept or replaced.
            if (kits.size() < 2)
                continue;
            const QString kit = any(kits);
            QString source = any(kits);
            if (source == kit)
                continue;
            const bool replace = pick(2) == 0;
            what = QStringLiteral("clone %1 into %2 replace %3").arg(source, kit).arg(replace);
            ASSERT_TRUE(cloneKit(*db, false, idOf(kit), idOf(source), [replace](const QString &) { return replace; }));
            for (const auto &[part, c] : bills[source])
                if (!bills[kit].count(part) || replace)
                    bills[kit][part] = c;
        } else if (op < 86) {
            // A component's quantity typed into the kit's grid.
            if (kits.isEmpty())
                continue;
            const QString kit = any(kits);
            if (bills[kit].empty())
                continue;
            auto it = bills[kit].begin();
            std::advance(it, pick(int(bills[kit].size())));
            const Currency qty = Currency::fromDouble(1 + pick(5));
            what = QStringLiteral("quantity of %1 in %2 to %3").arg(it->first, kit, qty.toString());
            db->exec(QStringLiteral("UPDATE 套件配置表 SET Qty = ? WHERE CID = ? AND GID = ?"), {qty.toVariant(), idOf(kit), idOf(it->first)});
            it->second.qty = qty;
        } else if (op < 90) {
            if (kits.isEmpty())
                continue;
            const QString kit = any(kits);
            what = QStringLiteral("clear kit %1").arg(kit);
            EXPECT_EQ(clearKit(*db, idOf(kit)), int(bills[kit].size())) << what.toStdString();
            bills[kit].clear();
        } else {
            // A kit deleted with its components; no record or stock names a kit here.
            if (kits.isEmpty())
                continue;
            const QString kit = any(kits);
            what = QStringLiteral("delete kit %1").arg(kit);
            ASSERT_EQ(deleteKit(*db, idOf(kit)), QString()) << what.toStdString();
            goods.erase(kit);
            bills.erase(kit);
        }
        log << QStringLiteral("%1 %2").arg(step).arg(what);
        if (refused) {
            ASSERT_EQ(dump(), before) << "a refused step left a trace: " << log.join(u'\n').toStdString();
        }
        const QStringList off = departures();
        ASSERT_TRUE(off.isEmpty()) << "start " << startNumber << ", after\n"
                                   << log.join(u'\n').toStdString() << "\n:\n" << off.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace kv::test
