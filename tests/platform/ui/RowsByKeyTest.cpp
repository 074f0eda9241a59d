// Rows a posting wrote or changed, put in their places or read again by key, show exactly what a
// fresh reading of the statement shows: values, Nulls and order.
#include "GridFixture.h"

#include "platform/ui/QueryTableModel.h"

namespace kv::test {
namespace {

using PlatformRowsByKey = GridFixture;

// Every row's key and shown texts, read through the model as the grid reads them.
QStringList shownRows(QueryTableModel &model)
{
    model.fetchAll();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells{model.rowKey(r).toString()};
        const auto describe = [](const QVariant &v) {
            return QStringLiteral("%1:%2:%3").arg(v.toString(), QString::fromLatin1(v.metaType().name()),
                                                  v.isNull() ? QStringLiteral("null") : QString());
        };
        for (int c = 0; c < model.columnCount(); ++c)
            cells << describe(model.data(model.index(r, c)));
        // The values as windows and scripts read them.
        for (int f = 0; f < model.fieldNames().size(); ++f)
            cells << describe(model.value(r, f));
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList freshReading(Database &db, const QString &sql, const QVariantList &params)
{
    QueryTableModel fresh;
    fresh.setReadByKeys(true);
    fresh.setQuery(db, sql, params);
    return shownRows(fresh);
}

qint64 lastKey(Database &db)
{
    return db.scalar(QStringLiteral("SELECT max(ID) FROM 货品表")).toLongLong();
}

TEST_F(PlatformRowsByKey, PlacedAndReadAgainRowsShowAsAFreshReadingShowsThem)
{
    struct Case
    {
        const char *name;
        QString sql;
        QVariantList params;
    };
    const Case cases[] = {
        {"by name", kView + QStringLiteral(" ORDER BY 名称, \"_RowKey\""), {}},
        {"by quantity, descending", kView + QStringLiteral(" ORDER BY 数量 DESC, \"_RowKey\""), {}},
        // A statement with a bound value: the key statement that places new rows binds it too.
        {"bound value", kView + QStringLiteral(" WHERE 数量 >= ? ORDER BY 数量, \"_RowKey\""), {20.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 货品表"));
        addRows(60);
        db->exec(QStringLiteral("UPDATE 货品表 SET 金额 = NULL, 时间 = NULL WHERE 名称 = 'N0030'"));
        QueryTableModel model;
        model.setReadByKeys(true);
        model.setPageSize(16);
        model.setQuery(*db, c.sql, c.params);
        ASSERT_TRUE(model.readsByKeys());
        model.fetchAll();

        // A new row with Nulls, placed by key.
        addRow(QStringLiteral("N0025b"), 25.5, 0);
        db->exec(QStringLiteral("UPDATE 货品表 SET 金额 = NULL WHERE ID = ?"), {lastKey(*db)});
        const int placed = model.insertKeyInOrder(lastKey(*db));
        EXPECT_GE(placed, 0);
        // A new row the statement with the bound value leaves out, and one every statement shows.
        addRow(QStringLiteral("N0000"), 1.5, 1);
        const int left = model.insertKeyInOrder(lastKey(*db));
        if (c.params.isEmpty())
            EXPECT_GE(left, 0);
        else
            EXPECT_EQ(left, QueryTableModel::kKeyNotShown);
        // Changed values, one of them to Null, read again by key.
        db->exec(QStringLiteral("UPDATE 货品表 SET 时间 = NULL, 金额 = 99.5 WHERE 名称 IN ('N0040', 'N0041')"));
        const QVector<qint64> changed{
            db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 名称 = 'N0040'")).toLongLong(),
            db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 名称 = 'N0041'")).toLongLong()};
        EXPECT_TRUE(model.refreshKeys(changed));

        EXPECT_EQ(shownRows(model), freshReading(*db, c.sql, c.params));
        EXPECT_EQ(db->busyStatements(), 0);
    }
}

// A filter the user typed is part of the statement, literals and all: a "%" and a digit in one
// ('*%1*', as in a name like 含量95%1级) reads the rows the statement reads.
TEST_F(PlatformRowsByKey, AStatementWithAPercentSignAndADigitInALiteralReadsItsRows)
{
    addRows(10);
    addRow(QStringLiteral("含量95%1级"), 5, 5);
    addRow(QStringLiteral("折扣%2"), 6, 6);
    const QStringList wheres{QStringLiteral(" WHERE 名称 <> 'a%1b'"), QStringLiteral(" WHERE 名称 <> 'a%2b'"),
                             QStringLiteral(" WHERE 名称 LIKE '*%1*' OR 名称 LIKE '*%2'")};
    for (const QString &where : wheres) {
        SCOPED_TRACE(where.toStdString());
        const QString sql = kView + where + QStringLiteral(" ORDER BY 名称");
        QueryTableModel model;
        model.setReadByKeys(true);
        ASSERT_NO_THROW(model.setQuery(*db, sql, {}));
        ASSERT_TRUE(model.readsByKeys());
        model.fetchAll();
        QStringList shown, stored;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.value(r, int(model.fieldNames().indexOf(QStringLiteral("名称")))).toString();
        QSqlQuery direct = db->exec(QStringLiteral("SELECT 名称 FROM (") + sql + u')');
        while (direct.next())
            stored << direct.value(0).toString();
        EXPECT_EQ(shown, stored);
        EXPECT_FALSE(shown.isEmpty());
    }
}

} // namespace
} // namespace kv::test
