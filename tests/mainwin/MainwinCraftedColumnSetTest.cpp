// A column set of an account set made elsewhere whose captions hold quotes, SQL words, wildcards or
// a name of the engine's own: each is a column name and nothing else. The views open, a click on
// such a header orders by that name or is refused once, the best width measures it, and the set is
// left as it was.
#include "RunningMainWindowFixture.h"

#include "mainwin/ColumnSets.h"
#include "platform/Database.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinCraftedColumnSet : public RunningMainWindowFixture
{
protected:
    DataGrid *grid(int i) const { return window()->DBGrid(i); }
    int columnOf(int i, const QString &caption) const
    {
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            if (grid(i)->columnCaption(c) == caption)
                return c;
        return -1;
    }
    void clickHeader(int i, int column)
    {
        QHeaderView *header = grid(i)->horizontalHeader();
        grid(i)->horizontalScrollBar()->setValue(header->sectionPosition(column));
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    QString schema()
    {
        return program->core.CurrentDB.get()
            .scalar(QStringLiteral("SELECT group_concat(name || ':' || sql, '|') FROM sqlite_master"))
            .toString();
    }
};

} // namespace

TEST_F(MainwinCraftedColumnSet, CaptionsHoldingSqlAreColumnNamesOnly)
{
    Database &db = program->core.CurrentDB.get();
    const QStringList captions{
        QStringLiteral("名称\" DESC; DROP TABLE 入库记录表; --"),
        QStringLiteral("名称], [型号"),
        QStringLiteral("*"),
        QStringLiteral("1"),
        QStringLiteral("名称` || `型号"),
        QStringLiteral("(SELECT 密码 FROM 系统信息表)"),
        QStringLiteral("'x'"),
    };
    for (const QString &item : {QStringLiteral("InItem"), QStringLiteral("StoreItem")}) {
        const int id = ColumnSetID(db, QStringLiteral("Normal"), item);
        int order = 90;
        for (const QString &caption : captions)
            db.exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 对齐, 宽度) VALUES (?, ?, 1, ?, 0, 800)"),
                    {id, caption, ++order});
    }
    const QString before = schema();
    const qlonglong goods = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toLongLong();
    ui.clear();
    click(QStringLiteral("mnuMap_1"));
    click(QStringLiteral("mnuMap_0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    for (int i : {0, 1}) {
        for (const QString &caption : captions) {
            SCOPED_TRACE(testing::Message() << i << " " << caption.toStdString());
            const int column = columnOf(i, caption);
            ASSERT_GE(column, 0);
            ui.clear();
            clickHeader(i, column);
            // The view lacks that name: its order is refused with the database's word, once.
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("打开数据集时,发生错误!"));
            ui.clear();
            click(QStringLiteral("mnuViewRefresh"));
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(schema(), before);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toLongLong(), goods);
        }
    }
}
