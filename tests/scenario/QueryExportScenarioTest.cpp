// A query result exported from its window with 导出, and every way of backing out of the export: the
// file dialog cancelled, the title box cancelled after a new file or an existing workbook was chosen.
// Backing out leaves no file and an existing workbook as it was; the export that goes through holds
// the rows the grid shows.
#include "ScenarioFixture.h"

#include "maintenance/exchange/ExchangeFiles.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/ui/WhenModal.h"

#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryExportScenario : public ScenarioFixture
{
protected:
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // 综合数据查询 over the goods' code, name and stock-in price, run, with `inside` called on the
    // result window before it is closed.
    void inResultOfGoods(const std::function<void(frmDataGrid &)> &inside)
    {
        QPointer<frmQuery> query = openQueryWindow();
        ASSERT_TRUE(query);
        ASSERT_NO_FATAL_FAILURE(
            clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("货品信息表")));
        auto *shown = query->findChild<QListWidget *>(QStringLiteral("lstShowFields"));
        for (const char *field : {"货品编码", "名称", "入库单价"})
            ASSERT_NO_FATAL_FAILURE(clickItem(shown, QStringLiteral("货品信息表.") + QString::fromUtf8(field)));
        bool opened = false;
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            opened = true;
            inside(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        EXPECT_TRUE(opened) << ui.lastMessage().toStdString();
        query->close();
    }
    static void exportResult(frmDataGrid &w)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExport")), Qt::LeftButton);
    }
};

TEST_F(QueryExportScenario, BackingOutOfTheExportLeavesNoFileAndTheOldWorkbookAsItWas)
{
    QDir out(folder.filePath(QStringLiteral("out")));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    const QString fresh = out.filePath(QStringLiteral("goods.xlsx"));
    const QString existing = out.filePath(QStringLiteral("old.xlsx"));
    const QByteArray oldBytes("a workbook the user keeps");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldBytes);
    }
    const auto content = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };

    inResultOfGoods([&](frmDataGrid &w) {
        // The file dialog cancelled: nothing at all.
        whenModal<QFileDialog>([](QFileDialog &d) { static_cast<QDialog &>(d).reject(); });
        ui.clear();
        exportResult(w);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("old.xlsx")});

        // A new file chosen, the title box cancelled: no file is made.
        answerFileDialog(fresh);
        ui.clear();
        ui.answerInput(std::nullopt);
        exportResult(w);
        EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入报表标题:")});
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("没有导出任何数据."));
        EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("old.xlsx")});

        // The existing workbook chosen to be replaced, the title box cancelled: it keeps what it held.
        answerFileDialog(existing);
        ui.clear();
        ui.answer(MsgAnswer::No);   // 文件已经存在.选'是'尝试打开,选'否'覆盖该文件.
        ui.answerInput(std::nullopt);
        exportResult(w);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("文件已经存在"))) << ui.messages.first().text.toStdString();
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("没有导出任何数据."));
        EXPECT_EQ(QString::fromLatin1(content(existing).left(40)), QString::fromLatin1(oldBytes));
        EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("old.xlsx")});

        // With a title the workbook replaces it and holds the rows the grid shows.
        answerFileDialog(existing);
        ui.clear();
        ui.answer(MsgAnswer::No);
        ui.answerInput(QStringLiteral("货品清单"));
        exportResult(w);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    });
    EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("old.xlsx")});
    EXPECT_TRUE(zipMember(existing, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("货品清单")));
    const QString sheet = zipMember(existing, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *text : {"货品编码", "名称", "入库单价", "A01", "螺栓", "B01", "螺母"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>5</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>2</v>"))) << sheet.toStdString();
}

} // namespace
} // namespace kv::test
