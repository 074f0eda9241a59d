// The goods data adjustment window reads its columns from a column set other tools may have written:
// widths at the ends of their range or not numbers, alignments beyond the three there are, a title
// that names no field or holds statement text, a format of odd signs. The window opens, lists the
// goods item's rows with the columns it can show, and changes nothing.
#include "StockcheckFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/WhenModal.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {
namespace {

class CheckAdjustColumnSet : public StockcheckFixture
{
public:
    void SetUp() override
    {
        StockcheckFixture::SetUp();
        registerVerifyWindows(*ws);
        id = goods(QStringLiteral("A01"), 2.5, 75);
        for (const char *location : {"C", "A", "B"})
            stock(id, QString::fromUtf8(location), 10);
        layer(id, 4, 2, QStringLiteral("2004-01-02 00:00:00"));
        setId = db().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Demo='Normal' AND Value='StoreItem'"))
                    .toLongLong();
        ASSERT_GT(setId, 0);
    }
    void withWindow(const std::function<void(frmModify &)> &act)
    {
        bool seen = false;
        whenModal<frmModify>([&](frmModify &w) {
            seen = true;
            activate(&w);
            act(w);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ws->services().get<ShowModify>()(QStringLiteral("A01"), -1, -1, true);
        EXPECT_TRUE(seen);
    }
    static QStringList column(frmModify &w, const QString &caption)
    {
        QStringList values;
        auto *model = w.dbgDetail->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < model->rowCount(); ++r)
                    values << model->index(r, c).data().toString();
        return values;
    }
    qint64 id = 0;
    qint64 setId = 0;
};

TEST_F(CheckAdjustColumnSet, AColumnSetOfOddValuesOpensTheWindowWithTheRowsAndChangesNothing)
{
    const struct
    {
        const char *column;   // of 项目信息表, for the rows titled 数量 and 价值总额
        QVariant value;
    } cases[] = {
        {"宽度", QVariant(qlonglong(2147483647))},
        {"宽度", QVariant(qlonglong(99999999999LL))},
        {"宽度", QVariant(qlonglong(-2147483647))},
        {"宽度", QVariant(QStringLiteral("宽"))},
        {"对齐", QVariant(qlonglong(99))},
        {"对齐", QVariant(qlonglong(-99999999999LL))},
        {"格式", QVariant(QStringLiteral("#,##0.00;;;@\\\"%s%n'; DROP TABLE 货品信息表; --"))},
        {"格式", QVariant(QString(db().field(QStringLiteral("项目信息表"), QStringLiteral("格式"))->size, QLatin1Char('0')))},
    };
    const QStringList before = rows(QStringLiteral("SELECT * FROM 当前库存表 ORDER BY rowid"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().left(40).toStdString());
        ui.clear();
        db().exec(QStringLiteral("UPDATE 项目信息表 SET \"%1\"=? WHERE ID=? AND 主题 IN ('数量', '价值总额')").arg(QString::fromUtf8(c.column)),
                  {c.value, setId});
        withWindow([&](frmModify &w) {
            EXPECT_EQ(column(w, QStringLiteral("货位")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
            EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
            w.dbgDetail->viewport()->repaint();
            w.dbgDetail->horizontalHeader()->viewport()->repaint();
        });
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        db().exec(QStringLiteral("UPDATE 项目信息表 SET 宽度=1000, 对齐=0, 格式='Null' WHERE ID=? AND 主题 IN ('数量', '价值总额')"), {setId});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 当前库存表 ORDER BY rowid")), before);
}

// Titles that name no field of the rows, or hold statement text: the other columns are shown with
// their rows, and the statement text is a title, never part of a statement.
TEST_F(CheckAdjustColumnSet, ATitleNamingNoFieldOrHoldingStatementTextLeavesTheOtherColumnsShown)
{
    const char *titles[] = {"不存在的列", "数量\" FROM 货品信息表; DROP TABLE 当前库存表; --", "*", "../../etc/passwd", "数\t量\n"};
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        ui.clear();
        db().exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 序号, 主题, 对齐, 格式, 宽度, 显示) VALUES (?, 99, ?, 0, 'Null', 1000, 1)"),
                  {setId, QString::fromUtf8(title)});
        withWindow([&](frmModify &w) {
            EXPECT_EQ(column(w, QStringLiteral("货位")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
            EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
        });
        db().exec(QStringLiteral("DELETE FROM 项目信息表 WHERE ID=? AND 序号=99"), {setId});
        EXPECT_TRUE(db().tableExists(QStringLiteral("当前库存表")));
    }
}

} // namespace
} // namespace kv::test
