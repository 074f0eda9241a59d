// The order of the rows a result window prints by groups: rows whose group values the account set
// sorts as one text (letters in either case, half- or full-width forms as an input method gives them)
// come in whatever order ties take, and still make one group under one heading.
#include "QueryPrintFixture.h"

#include "core/frmClassify.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "platform/ui/DataGrid.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"
#include "platform/ui/DataGrid.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QHeaderView>

#include <QHeaderView>
#include <QListWidget>
#include <algorithm>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace kv::test {

TEST_F(QueryPrintFixture, RowsSortedAsOneTextPrintUnderOneGroupHeading)
{
    // Inserted so that ties, taken in any order, put a full-width form between two of the others.
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = CASE 货品编码 WHEN 'A1' THEN 'B类' WHEN 'A2' THEN 'Ｂ类' "
                             "WHEN 'A3' THEN 'b类' ELSE 'C类' END"));
    struct Case { const char *statement; const char *group; };
    const Case cases[] = {
        {"SELECT 货品编码, 类别, 名称, 入库单价 AS 单价 FROM 货品信息表 ORDER BY 货品编码;", "类别"},
        {"SELECT 货品编码, 类别 & '' AS 分类, 名称 FROM 货品信息表 ORDER BY 货品编码;", "分类"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        QFile::remove(pdf);
        auto w = PrepareQueryWindow(*ws, QString::fromUtf8(c.statement), {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        const QString group = QString::fromUtf8(c.group);
        onModal<frmClassify>([group](frmClassify *d) {
            QListWidget *list = d->lstLists[0];
            const QList<QListWidgetItem *> found = list->findItems(group, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
        });
        ui.answerInput(QStringLiteral("按类别"));   // the title
        ui.answer(MsgAnswer::Yes);                 // by groups
        ui.answerInput(group);                     // the sort the print asks for
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        const QStringList lines = pdfLines(pdf).filter(QRegularExpression(QStringLiteral("\\S")));
        const QString printed = lines.join(QLatin1Char('\n'));
        // the headings, in their order, and where each of the goods stands
        QStringList headings;
        for (const QString &line : lines)
            if (QRegularExpression(QStringLiteral("^\\s*[BＢbC]类\\s*$")).match(line).hasMatch())
                headings << line.trimmed();
        ASSERT_EQ(headings.size(), 2) << printed.toStdString();
        EXPECT_EQ(headings.last(), QStringLiteral("C类")) << printed.toStdString();
        const auto at = [&](const QString &text) {
            return lines.indexOf(QRegularExpression(QStringLiteral(".*") + text + QStringLiteral(".*")));
        };
        const qsizetype first = at(QRegularExpression::escape(headings.first()) + QStringLiteral("\\s*$"));
        const qsizetype last = at(QStringLiteral("C类\\s*$"));
        for (const char *goods : {"A1 电视", "A2 锤子", "A3 冰箱"}) {
            const qsizetype row = at(QString::fromUtf8(goods));
            EXPECT_GT(row, first) << goods << "\n" << printed.toStdString();
            EXPECT_LT(row, last) << goods << "\n" << printed.toStdString();
        }
        EXPECT_GT(at(QStringLiteral("A4 钳子")), last) << printed.toStdString();
        w->close();
    }
}

// Sorted by a header click on a column where many rows tie, the rows print in the order the grid
// shows them, ties included: for a reader who cannot change rows and for one whose grid can (its
// rows are read with their row keys).
TEST_F(QueryPrintFixture, RowsTiedInTheSortedColumnPrintInTheOrderShown)
{
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        if (editable) {
            ws->users->CurrentUser = ws->users->newAccount();
            ws->users->CurrentUser->setID(13);
            ws->users->CurrentUser->Load(true, false, 0);
        }
        // inserted alternately, so that the rows of one kind are not next to each other as stored
        for (int i = 5; i < 12; ++i)
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, ?, '个')"),
                      {QStringLiteral("A%1%2").arg(int(editable)).arg(i), i % 2 ? QStringLiteral("电器") : QStringLiteral("五金"),
                       QStringLiteral("品%1%2").arg(int(editable)).arg(i)});
        QFile::remove(pdf);
        auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 货品编码, 类别, 名称 FROM 货品信息表;"), {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        QHeaderView *header = w->grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
        ASSERT_EQ(w->lastSortList(), QStringLiteral("类别 ASC"));
        QStringList shown;
        for (int r = 0; r < w->grid()->model()->rowCount(); ++r)
            shown << w->grid()->model()->index(r, 0).data().toString();
        ASSERT_EQ(shown.size(), editable ? 18 : 11);
        ui.answerInput(QStringLiteral("按类别排序"));   // the title
        ui.answer(MsgAnswer::No);                      // not by groups
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        QStringList printed;
        for (const QString &line : pdfLines(pdf))
            if (const auto m = QRegularExpression(QStringLiteral("^\\s*(A\\d+)\\s")).match(line); m.hasMatch())
                printed << m.captured(1);
        EXPECT_EQ(printed, shown);
        w->close();
    }
}

} // namespace kv::test
