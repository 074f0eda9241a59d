// One run of documents read everywhere the main window and the entry window show it: the record
// view's status line through periods, summaries, orders and a filter and back, the stock view and
// its sum, the quick stock query, and all of them again once the set is closed and opened again; a
// line corrected to goods registered on the way replaces the record the user chose.
#include "ScenarioFixture.h"

#include "query/frmFilter.h"

namespace kv::test {
namespace {

class MainwinReadersScenario : public ScenarioFixture
{
protected:
    // The quick stock query of a goods code: store|quantity|average price|total as the window shows them.
    QString queried(const QString &code)
    {
        QString seen;
        entryAction = [&](frmInOut &w) {
            w.txtGoodInf[4]->setFocus();
            QTest::keyClicks(w.txtGoodInf[4], code);
            QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
            seen = w.cmbGoodInf[3]->currentText() + u'|' + w.txtGoodInf[1]->text() + u'|' + w.txtGoodInf[2]->text()
                   + u'|' + w.txtGoodInf[3]->text();
        };
        if (!clickEntry(QStringLiteral("mnuSubQuery")))
            return QStringLiteral("not opened");
        entryAction = {};
        return seen;
    }
};

TEST_F(MainwinReadersScenario, EveryReaderAgreesThroughPeriodsSummariesAndAReopening)
{
    // 3 A01 at 3.33 = 9.99, 2 A01 at 4.50 = 9.00, 10 B01 at 2.20 = 22.00: 40.99 in all.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("4.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("10"), QStringLiteral("2.2")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥40.99元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥40.99元"))) << stockTotals().toStdString();

    // 4 A01 issued: the 3 at 3.33 (9.99) and 1 at 4.50 = 14.49; 1 left at 4.50.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    // 4 B01 moved to the second store: 6 and 4 at 2.20 (13.20 and 8.80), beside A01's 4.50.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("4"), {}, QStringLiteral("二号库")}}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("调拨1次"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥26.50元"))) << stockTotals().toStdString();

    EXPECT_EQ(queried(QStringLiteral("A01")), QStringLiteral("一号库|1.00|￥4.50|￥4.50"));

    // The issues: a month back nothing, forward again the one issue; the year holds it too.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    // Back to months: the view starts at the month of the year's start, then comes back to this one.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewAll")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.49元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewAll")));

    // Summed by name: one class of issues; two goods in stock, 4.50 + 22.00.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1类 总额:￥14.49元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2种 估价:￥26.50元"))) << stockTotals().toStdString();
    EXPECT_EQ(queried(QStringLiteral("B01")), QStringLiteral("全部|10.00|￥2.20|￥22.00"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSort_2")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2种 估价:￥26.50元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2类 总额:￥40.99元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    // The layers: 1 A01 at 4.50 and 10 B01 at 2.20.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("入库货品2种 总额:￥26.50元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥40.99元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("入库序列2项 总额:￥26.50元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuComSort")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥26.50元"))) << stockTotals().toStdString();

    // The issue cancelled: the 4 A01 come back, 5 at 18.99 in all.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    // 18.99 / 5 = 3.798 each: 18.99, beside B01's 22.00.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥40.99元"))) << stockTotals().toStdString();
    EXPECT_EQ(queried(QStringLiteral("A01")), QStringLiteral("一号库|5.00|￥3.80|￥18.99"));

    // The set closed and opened again: the same figures.
    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥40.99元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥40.99元"))) << recordTotals().toStdString();
    EXPECT_EQ(queried(QStringLiteral("A01")), QStringLiteral("一号库|5.00|￥3.80|￥18.99"));
}


class MainwinModifyScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        ASSERT_TRUE(SetSysValue(QStringLiteral("ShieldMode"), QStringLiteral("0"), db, ui));
    }
};

// A line corrected through 修改当前登记 to goods the set lacks: the goods are registered on the way
// in a nested window, and the correction then replaces the record the user chose, the second line of
// the document, whatever the registration did to the record view meanwhile.
TEST_F(MainwinModifyScenario, ALineCorrectedToGoodsRegisteredOnTheWayReplacesItsOwnRecord)
{
    // 10 A01 at 5.00 = 50.00 and 8 B01 at 2.50 = 20.00.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥70.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_EQ(records()->currentRow(), 1);

    QString nestedTitle;
    entryAction = [&](frmInOut &w) {
        // The model typed new: goods the set lacks, whose store, handler, supplier and price are given again.
        w.cmbGoodInf[2]->setFocus();
        w.cmbGoodInf[2]->lineEdit()->selectAll();
        typeText(w.cmbGoodInf[2]->lineEdit(), QStringLiteral("M10"));
        QTest::keyClick(w.cmbGoodInf[2], Qt::Key_Tab);
        w.cmbGoodInf[3]->setEditText(QStringLiteral("一号库"));
        w.cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
        w.cmbGoodInf[6]->setEditText(QStringLiteral("华东五金"));
        typeOverBox(w, 2, QStringLiteral("6"));
        typeOverBox(w, 1, QStringLiteral("3"));
        whenModal<frmInOut>([&](frmInOut &nested) {
            nestedTitle = nested.windowTitle();
            QTest::mouseClick(nested.cmdCommand[2], Qt::LeftButton);
            if (nested.isVisible())
                nested.close();
        });
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        dropPendingModalAnswers();
    };
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ui.answer(MsgAnswer::Yes);   // 对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    entryAction = {};
    EXPECT_EQ(nestedTitle, QStringLiteral("货品登记"));

    // A01's line stays; B01's is replaced by 3 of the new goods at 6.00 = 18.00.
    EXPECT_EQ(rows(QStringLiteral("SELECT g.名称, g.型号, r.数量, r.总额 FROM 入库记录表 r "
                                  "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid")),
              (QStringList{"螺栓|M8|10|50", "螺母|M10|3|18"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称, 型号, 货位, 数量 FROM 库存数量表 ORDER BY 数量 DESC")),
              (QStringList{"螺栓|M8|一号库|10", "螺母|M10|一号库|3"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥68.00元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥68.00元"))) << stockTotals().toStdString();
}


class MainwinFilterScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    // 过滤入库登记 with field = value chosen in the filter window, then closed with button.
    void filterRecords(const QString &field, const QString &value, const char *button)
    {
        whenModal<frmFilter>([=](frmFilter &f) {
            auto *fields = f.findChild<QComboBox *>(QStringLiteral("cboField"));
            fields->setCurrentIndex(fields->findText(field));
            f.findChild<QComboBox *>(QStringLiteral("cboValue"))->setEditText(value);
            QTest::mouseClick(f.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
            if (f.isVisible())
                f.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
    }
};

// The record view filtered through 过滤入库登记 counts its own rows through deliveries it shows and
// does not show, a cancel under the filter, and the filter lifted again.
TEST_F(MainwinFilterScenario, AFilteredRecordViewCountsItsOwnRowsThroughPostingsAndBack)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("10"), QStringLiteral("2.2")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("4.5")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥40.99元"))) << recordTotals().toStdString();

    // 9.99 and 9.00 of A01.
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("货品编码"), QStringLiteral("A01"), "cmdOK"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.99元"))) << recordTotals().toStdString();
    EXPECT_EQ(records()->recordCount(), 2);

    // Closed without applying: the filter stays.
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("货品编码"), QStringLiteral("B01"), "cmdClose"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.99元"))) << recordTotals().toStdString();

    // A B01 delivery is not shown, an A01 one is.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2.2")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.99元"))) << recordTotals().toStdString();
    EXPECT_EQ(records()->recordCount(), 2);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5")));
    // 18.99 + 5.00.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥23.99元"))) << recordTotals().toStdString();
    EXPECT_EQ(records()->recordCount(), 3);
    // The stock view: A01 6 (23.99), B01 11 (24.20).
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥48.19元"))) << stockTotals().toStdString();

    // The A01 delivery of 1 cancelled under the filter.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=1")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.99元"))) << recordTotals().toStdString();

    // 9.99 + 22.00 + 9.00 + 2.20 unfiltered.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库4次 总额:￥43.19元"))) << recordTotals().toStdString();
    EXPECT_EQ(records()->recordCount(), 4);
}

} // namespace
} // namespace kv::test
