// A posted record read back for modification and posted again unchanged is the record it was: its
// user fields of every type keep their values to the last digit, and the stock, the layers and the
// goods' totals are what they were. A second round changes nothing more.
#include "DispatcherFixture.h"

#include "core/DocKind.h"
#include "core/ViewSql.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ModificationRoundTrip : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();   // 10 at 一号库 in one layer of 10 at 2; value 20, average 2
        addMode(s("外协收回"), 0, 0);
    }

    // User fields of each type on the record table of kind (once), shown by its register view.
    void addUserFields(int kind)
    {
        const QString table = RecordTableName(kind);
        if (db->field(table, s("批号")))
            return;
        db->addField(table, FieldDef::text(s("批号"), 20));
        db->addField(table, FieldDef::of(s("重量"), FieldType::Double));
        db->addField(table, FieldDef::of(s("比重"), FieldType::Single));
        db->addField(table, FieldDef::of(s("运费"), FieldType::Currency));
        db->addField(table, FieldDef::of(s("到货"), FieldType::Date));
        db->addField(table, FieldDef::of(s("急件"), FieldType::Boolean));
        db->addField(table, FieldDef::of(s("件数"), FieldType::Long));
        if (settings.ActionEXDefs.size() < 4)
            settings.ActionEXDefs = QStringList{QString(), QString(), QString(), QString()};
        settings.ActionEXDefs[kind] = s("批号,,0;重量,,0;比重,,0;运费,,0;到货,,0;急件,,0;件数,,0");
        RebuildRegisterQueries(kind, *db, settings);
    }

    GoodInfLine lineOf(int kind)
    {
        switch (kind) {
        case DocKind::StockIn:
            return line(s("螺丝"), s("一号库"), s("3"), s("3.3333"), s("10"), s("五金厂"), s("1001"));
        case DocKind::StockOut:
            return line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("车间"), s("2001"));
        case DocKind::Transfer:
            return line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("二号库"), s("3001"));
        default:
            useMode(s("外协收回"));
            return processingLine(s("螺丝"), s("一号库"), s("3"), s("外协收回"), s("3.3333"), s("10"));
        }
    }

    // The record rows of kind without their row key, the stock, the layers and the goods' totals.
    QStringList snapshot(int kind)
    {
        const QString table = RecordTableName(kind);
        QStringList columns;
        for (const FieldDef &f : db->fields(table)) {
            const QString column = QLatin1Char('[') + f.name + QLatin1Char(']');
            // Floating numbers to every digit they hold; amounts as amounts.
            const bool floating = f.type == FieldType::Double || f.type == FieldType::Single;
            if (f.name != QStringLiteral("M_ID"))
                columns << (floating ? QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT)") : column);
        }
        QStringList out = rows(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                               + table + QStringLiteral(" ORDER BY rowid"));
        const QStringList all = dump();
        for (const QString &section : {QStringLiteral("[goods]"), QStringLiteral("[stock]"), QStringLiteral("[layers]")}) {
            int i = int(all.indexOf(section));
            out << section;
            for (++i; i < all.size() && !all.at(i).startsWith(QLatin1Char('[')); ++i)
                out << all.at(i);
        }
        return out;
    }

    // Reads the view's only record as the entry window does for a modification and posts it back.
    int modifyUnchanged(int kind, GoodInfLine *read = nullptr)
    {
        views->show(kind);
        GoodInfLine l = GoodInfLine::empty(kind);
        QDateTime time;
        QString remark;
        Currency cost;
        long goodsId = 0;
        if (!LoadRecordInfo(*ctx, *views->recordView(), kind, l.sTexts, l.sValues, time, remark, cost, goodsId,
                            &l.sExValues))
            return -100;
        if (read)
            *read = l;
        if (kind == DocKind::Processing)
            useMode(l.sTexts.at(LineText::DumpMode));
        state.ModifyMode = 1;
        const int r = post(kind, l, l.sValues.at(LineValue::OrderNo));
        state.ModifyMode = 0;
        return r;
    }

    long screw = 0;
};

TEST_F(ModificationRoundTrip, ARecordPostedBackUnchangedStaysAsItWas)
{
    // Each value as typed, and as the record is read back: the floating fields keep every digit,
    // the currency field holds four decimals, the date its stored form, the flag a number.
    const QStringList typed{s("甲'乙,[丙]"), s("1.23456"), s("0.5"), s("12.34565"), s("2024-2-29"), s("True"),
                            s("-7")};
    const QStringList readBack{s("甲'乙,[丙]"), s("1.23456"), s("0.5"), s("12.3456"), s("2024-02-29 00:00:00"),
                               s("1"), s("-7")};
    for (const auto &[costMode, kind] : {std::pair{0, DocKind::StockIn}, std::pair{0, DocKind::StockOut},
                                         std::pair{0, DocKind::Transfer}, std::pair{0, DocKind::Processing},
                                         std::pair{1, DocKind::StockIn}, std::pair{1, DocKind::StockOut}}) {
        SCOPED_TRACE(QStringLiteral("cost method %1, kind %2").arg(costMode).arg(kind).toStdString());
        settings.CostMode = costMode;
        addUserFields(kind);
        views->show(kind);
        GoodInfLine l = lineOf(kind);
        l.sExValues = typed;
        ASSERT_EQ(post(kind, l), code(PostResult::Done)) << ui.lastMessage().toStdString();
        const QStringList posted = snapshot(kind);
        ASSERT_TRUE(posted.first().contains(QStringLiteral("|1.23456|0.5|12.3456|"))) << posted.first().toStdString();

        GoodInfLine read;
        ASSERT_EQ(modifyUnchanged(kind, &read), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(read.sExValues, readBack);
        EXPECT_EQ(snapshot(kind), posted);
        ASSERT_EQ(modifyUnchanged(kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(snapshot(kind), posted);
        EXPECT_TRUE(invariantBreaks().isEmpty());

        // The next kind starts from the same stock.
        ASSERT_EQ(cancel(kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        ASSERT_EQ(positions(screw), QStringList{s("一号库|10")});
    }
}

// A give-back posted against a loan and corrected unchanged, as the entry window reads it back:
// the loan is offset by what it was before, and the give-back keeps what it offset.
TEST_F(ModificationRoundTrip, AnOffsettingLinePostedBackUnchangedOffsetsTheSameAgain)
{
    const long giveBack = addMode(s("归还"), 0, 0, 1);
    addMode(s("借出"), 1, 3, 0, giveBack);
    views->show(3);
    useMode(s("借出"));
    // 7 of the layer of 10 at 2 lent: 14; 3 of them given back against the loan at 2 each.
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("7"), s("借出"), {}, {}, s("3001"))),
              code(PostResult::Done)) << ui.lastMessage().toStdString();
    const long loan = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    useMode(s("归还"), loan, "3", "6");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3"), s("归还"), s("2"), s("6"), s("3002"))),
              code(PostResult::Done)) << ui.lastMessage().toStdString();
    const QStringList expected{QStringLiteral("3001|7|2|14|4|8"), QStringLiteral("3002|3|2|6|-3|-6")};
    const QString sql = QStringLiteral("SELECT 处理单号, 数量, 单价, 价值, 相关数量, 相关价值 FROM 处理记录表 ORDER BY 处理单号");
    ASSERT_EQ(rows(sql), expected);
    const QStringList stock = snapshot(3);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        views->show(3);
        ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("处理单号=3002")));
        GoodInfLine l = GoodInfLine::empty(3);
        QDateTime time;
        QString remark;
        Currency cost;
        long goodsId = 0;
        ASSERT_TRUE(LoadRecordInfo(*ctx, *views->recordView(), 3, l.sTexts, l.sValues, time, remark, cost, goodsId,
                                   &l.sExValues));
        EXPECT_EQ(state.CurrentDumpMode.RalRecID, loan);
        EXPECT_EQ(state.CurrentDumpMode.AmountOffSet, money("3"));
        EXPECT_EQ(state.CurrentDumpMode.MoneyOffSet, money("6"));
        state.ModifyMode = 1;
        EXPECT_EQ(post(3, l, l.sValues.at(LineValue::OrderNo)), code(PostResult::Done)) << ui.lastMessage().toStdString();
        state.ModifyMode = 0;
        EXPECT_EQ(rows(sql), expected);
        EXPECT_EQ(snapshot(3).mid(snapshot(3).indexOf(QStringLiteral("[goods]"))),
                  stock.mid(stock.indexOf(QStringLiteral("[goods]"))));
    }
}

} // namespace
} // namespace kv::test
