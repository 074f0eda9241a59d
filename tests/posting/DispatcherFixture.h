#pragma once
// A fresh account set with the dispatcher's hosts: a record view over the register view of a kind
// (the recordset the cancel deletes through and the processing poster adds to), a stock view that
// counts its requeries, a heartbeat that records its switching, and table dumps and invariants that
// say whether a cancel gave back the exact prior state.
#include "core/SchemaViews.h"
#include "platform/Recordset.h"
#include "posting/CancelRecord.h"
#include "posting/PostDocument.h"
#include "PostingFixture.h"

#include <functional>
#include <memory>

namespace kv::test {

class TestViews : public PostingViews
{
public:
    explicit TestViews(Database &db) : m_db(db) {}

    // Shows the register view of kind (all its rows, in the order they were posted).
    void show(int kind)
    {
        m_kind = kind;
        m_view = std::make_unique<Recordset>(m_db, QStringLiteral("SELECT * FROM ") + RegisterQueryName(kind));
    }
    Recordset *recordView() override { return m_view.get(); }
    int goodDir() const override { return m_kind; }
    int summaryMode() const override { return 0; }
    void requeryRecordView() override
    {
        ++recordRequeries;
        if (failRequery)
            throw DbError(DbErr::General, QStringLiteral("视图刷新失败"));
        if (m_view)
            m_view->requery();
    }
    void requeryStockView() override { ++stockRequeries; }
    void showViewTotals(int which) override { totals << which; }
    void setHeartbeat(bool enabled) override { heartbeat << enabled; }

    int recordRequeries = 0;
    int stockRequeries = 0;
    QList<int> totals;
    QList<bool> heartbeat;
    bool failRequery = false;

private:
    Database &m_db;
    int m_kind = 0;
    std::unique_ptr<Recordset> m_view;
};

// The registration window of a test: runs the given action as the user's registration.
class TestRegistration : public GoodsRegistrationHost
{
public:
    void showGoodsRegistration(const QStringList &sTexts, const QStringList &sValues) override
    {
        shownTexts = sTexts;
        shownValues = sValues;
        ++shown;
        if (register_)
            register_(sTexts, sValues);
    }
    std::function<void(const QStringList &, const QStringList &)> register_;
    QStringList shownTexts;
    QStringList shownValues;
    int shown = 0;
};

class DispatcherFixture : public PostingFixture
{
protected:
    // 螺丝 (A01): 10 at 一号库 in one layer of 10 at 2, stock value 20, average price 2.
    long addScrewInStock()
    {
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("20"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(id)});
        addStock(id, QStringLiteral("一号库"), "10");
        addLayer(id, "10", "2", "20", "2024-02-01 08:00:00");
        return id;
    }
    void SetUp() override
    {
        PostingFixture::SetUp();
        views = std::make_unique<TestViews>(*db);
        hosts.views = views.get();
        hosts.registration = &registration;
        views->show(0);
    }
    void TearDown() override
    {
        views.reset();
        PostingFixture::TearDown();
    }

    // Posts a line of kind through the dispatcher, as the entry window does.
    int post(int kind, GoodInfLine l, QString lastCode = QString())
    {
        state.EntryMode = kind;
        lastLine = l;
        const int r = PostDocument(*ctx, hosts, lastLine.sTexts, lastLine.sValues, lastCode, l.sExValues, l.sUserText);
        this->lastCode = lastCode;
        return r;
    }
    // Cancels the row of the register view of kind whose document number is number (the first row
    // when empty), as the main window's cancel command does.
    int cancel(int kind, const QString &criterion = QString())
    {
        views->show(kind);
        if (!criterion.isEmpty() && !views->recordView()->findFirst(criterion))
            return -100;
        GoodInfLine empty = GoodInfLine::empty(kind);
        QString noCode;
        state.UndoInProgress = true;
        const int r = PostDocument(*ctx, hosts, empty.sTexts, empty.sValues, noCode);
        state.UndoInProgress = false;
        lastLine = empty;
        lastCode = noCode;
        return r;
    }
    // A processing mode saved under name; the attributes are applied in an editor's order.
    long addMode(const QString &name, long direction, long priceRule, long role = 0, long related = 0)
    {
        clsDumpMode m;
        m.Create(name);
        m.setOperDirection(direction);
        m.setDeelPrice(priceRule);
        m.setRalDumpID(related);
        m.RalRoles = role;
        m.Save(*db, ui, false);
        return m.DumpID;
    }
    // Loads the mode of a processing line as document entry does.
    void useMode(const QString &name, long relatedRecord = 0, const char *amount = "0", const char *money = "0")
    {
        state.CurrentDumpMode.Describe = name;
        state.CurrentDumpMode.Load(*db, ui, false);
        state.CurrentDumpMode.RalRecID = relatedRecord;
        state.CurrentDumpMode.AmountOffSet = PostingFixture::money(amount);
        state.CurrentDumpMode.MoneyOffSet = PostingFixture::money(money);
    }
    static GoodInfLine processingLine(const QString &name, const QString &position, const QString &quantity,
                                      const QString &mode, const QString &price = QStringLiteral("0"),
                                      const QString &total = QStringLiteral("0"),
                                      const QString &orderNo = QStringLiteral("3001"))
    {
        GoodInfLine l = line(name, position, quantity, price, total, QStringLiteral("协作厂"), orderNo);
        l.sTexts[LineText::DumpMode] = mode;
        return l;
    }

    // Everything a posting may change and a cancel must give back. Partners and employees that a
    // posting named stay, as do the access times, last prices and last partners of the goods.
    QStringList dump()
    {
        QStringList out;
        auto section = [&](const QString &title, const QString &sql) {
            out << QStringLiteral("[") + title + QStringLiteral("]");
            out += rows(sql);
        };
        section(QStringLiteral("goods"), QStringLiteral("SELECT ID, 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY ID"));
        section(QStringLiteral("stock"), QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位"));
        section(QStringLiteral("layers"),
                QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY ID, 时标, rowid"));
        section(QStringLiteral("in"), QStringLiteral("SELECT * FROM 入库记录表 ORDER BY rowid"));
        section(QStringLiteral("out"), QStringLiteral("SELECT * FROM 出库记录表 ORDER BY rowid"));
        section(QStringLiteral("move"), QStringLiteral("SELECT * FROM 调拨记录表 ORDER BY rowid"));
        section(QStringLiteral("dump"), QStringLiteral("SELECT * FROM 处理记录表 ORDER BY M_ID"));
        section(QStringLiteral("check"), QStringLiteral("SELECT * FROM 盘库记录表 ORDER BY ID"));
        return out;
    }

    // Per goods: the positions hold what the layers hold, and 库存总额 is the layers' value. Empty
    // when all goods agree, else one line per departure.
    QStringList invariantBreaks()
    {
        return rows(QStringLiteral(
            "SELECT g.货品编码, IFNULL((SELECT SUM(数量) FROM 当前库存表 s WHERE s.ID=g.ID),0) AS q, "
            "IFNULL((SELECT SUM(数量) FROM 库存序列表 l WHERE l.ID=g.ID),0) AS lq, g.库存总额, "
            "IFNULL((SELECT SUM(总额) FROM 库存序列表 l WHERE l.ID=g.ID),0) AS lv FROM 货品信息表 g "
            "WHERE g.Complex=0 AND (ABS(q-lq)>0.00005 OR ABS(IFNULL(g.库存总额,0)-lv)>0.00005)"));
    }

    std::unique_ptr<TestViews> views;
    TestRegistration registration;
    PostingHosts hosts;
    GoodInfLine lastLine;
    QString lastCode;
};

} // namespace kv::test
