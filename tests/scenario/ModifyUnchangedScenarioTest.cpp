// A stock-in corrected through 修改当前登记 without changing anything is the record it was, twice
// over: a user field of floating numbers keeps every digit typed, the amounts what they were.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ModifyUnchangedScenario : public ScenarioFixture
{
protected:
    // Stock-in lines carry the user field 重量, a floating number, as the customization window
    // leaves it.
    void prepare(Database &db) override
    {
        db.addField(QStringLiteral("入库记录表"), FieldDef::of(s("重量"), FieldType::Double));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), s("重量,,0"), db, ui));
        WorkingSettings settings;
        LoadAccountSettings(db, ui, settings);
        RebuildRegisterQueries(0, db, settings);
    }
    // The record with its floating field to every digit it holds.
    QStringList record()
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额, CAST(重量 AS TEXT) FROM 入库记录表"));
    }
    // 修改当前登记 of the A01 line, confirmed with nothing typed; the user-field box as it was shown.
    QString correctUnchanged()
    {
        EXPECT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
        QString shown;
        correctCurrentLine({}, [&shown](frmInOut &w) { shown = w.txtGoodInf[w.txtGoodInf.lastKey()]->text(); });
        return shown;
    }
};

TEST_F(ModifyUnchangedScenario, ARecordCorrectedWithoutChangesKeepsEveryDigit)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.5"), {}, {},
                                         {}, {s("1.23456")}}}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QStringList posted = record();
    ASSERT_EQ(posted, QStringList{s("3|2.5|7.5|1.23456")});

    EXPECT_EQ(correctUnchanged(), s("1.23456"));
    EXPECT_EQ(record(), posted);
    EXPECT_EQ(correctUnchanged(), s("1.23456"));
    EXPECT_EQ(record(), posted);
}


// Figures finer than the window's notations (typed without the automatic formats): a correction
// that changes nothing shows every digit and posts the figures the records held.
class ModifyUnchangedFineFiguresScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='AutoFormat'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('AutoFormat', 0, '0')"));
        sellFromTheSet(db);
    }
    QStringList figures()
    {
        QStringList out;
        for (const char *sql : {"SELECT ID, 数量, 单价, 总额 FROM 入库记录表 ORDER BY ID",
                                "SELECT ID, 数量, 单价, 总额, 进货价 FROM 出库记录表 ORDER BY ID",
                                "SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位",
                                "SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY ID, rowid",
                                "SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码"})
            out << QStringLiteral("--") + rows(QString::fromUtf8(sql)).join(u'\n');
        return out;
    }
};

TEST_F(ModifyUnchangedFineFiguresScenario, ACorrectionOfNothingKeepsFiguresFinerThanTheNotations)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3.125"), QStringLiteral("3.3333"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("1.0625"), QStringLiteral("4.4444")));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 ORDER BY ID LIMIT 1")),
              QStringList{s("3.125|3.3333|10.4166")});
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 出库记录表")), QStringList{s("1.0625|4.4444|4.7222")});
    const QStringList before = figures();

    struct Case
    {
        int kind;
        const char *code;
        QStringList shown;   // number, quantity, price, total as the window shows them
    };
    const QList<Case> cases{
        {0, "A01", {s("0000001"), s("3.125"), s("3.3333"), s("10.4166")}},
        {1, "B01", {s("0000001"), s("1.0625"), s("4.4444"), s("4.7222")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_%1").arg(c.kind)));
        ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='%1'").arg(QString::fromUtf8(c.code))));
        QStringList shown;
        correctCurrentLine({}, [&shown](frmInOut &w) {
            for (int i = 0; i <= 3; ++i)
                shown << w.txtGoodInf[i]->text();
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(figures(), before);
    }
}

} // namespace
} // namespace kv::test
