// The stock view ordered by a click on a column header and exported as text: the exported rows come
// in the order the grid shows, Chinese names by pinyin and rows equal in the sorted column as the
// grid shows them too, and a name holding the file's separators stays one field of one row.
#include "ScenarioFixture.h"

#include "support/ui/GridTyping.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStringDecoder>

namespace kv::test {
namespace {

class MaintExportOrderScenario : public ScenarioFixture
{
protected:
    // Beside A01 螺栓 and B01 螺母: 阿胶, 开关 and a wrench whose name holds a comma, a quote, a line
    // break and a character beyond the basic plane. Stock in 一号库: A01 5, B01 8, C01 5, D01 8, E01 3.
    void prepare(Database &db) override
    {
        for (const auto &[code, name] : {std::pair{"C01", "阿胶"}, std::pair{"D01", "开关"},
                                         std::pair{"E01", "扳手,大号\"🔧\r\n加长"}})
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位) "
                                   "VALUES (?, '五金', ?, 'M8', '个', 1, '一号库')"),
                    {QString::fromUtf8(code), QString::fromUtf8(name)});
        for (const auto &[code, quantity] : {std::pair{"A01", 5}, std::pair{"B01", 8}, std::pair{"C01", 5},
                                             std::pair{"D01", 8}, std::pair{"E01", 3}})
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', ? FROM 货品信息表 "
                                   "WHERE 货品编码 = ?"),
                    {quantity, QString::fromUtf8(code)});
    }
    void clickHeader(const QString &caption)
    {
        DataGrid *grid = window()->DBGrid(1);
        const int column = gridColumnCaptioned(grid, caption);
        ASSERT_GE(column, 0) << caption.toStdString();
        grid->scrollTo(grid->model()->index(0, column));
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // Exports the stock view alone as text into a folder of its own; its rows as read from the file,
    // each as its fields joined by "|" (the heading row first).
    QStringList exportStockView(const QString &name)
    {
        const QString into = folder.filePath(name);
        QDir().mkpath(into);
        whenModal<QFileDialog>([into](QFileDialog &d) {
            chooseInDialog(d, into + QStringLiteral("/x.csv"));
            QMetaObject::invokeMethod(&d, "accept");
        });
        ui.answer(MsgAnswer::No);    // the record view
        ui.answer(MsgAnswer::Yes);   // the stock view
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuDBNText")));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
        const QStringList files = QDir(into).entryList({QStringLiteral("*.csv")}, QDir::Files);
        if (files.size() != 1) {
            ADD_FAILURE() << files.join(QLatin1Char(',')).toStdString();
            return {};
        }
        QFile file(QDir(into).filePath(files.first()));
        file.open(QIODevice::ReadOnly);
        QString text = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // The fields of the file, a quoted field holding separators and line breaks of its own.
        QStringList rows, fields;
        QString field;
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    field += c, ++i;
                else if (c == u'"')
                    quoted = false;
                else
                    field += c;
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u',') {
                fields << field, field.clear();
            } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                fields << field, field.clear();
                rows << fields.join(QLatin1Char('|'));
                fields.clear();
                ++i;
            } else {
                field += c;
            }
        }
        return rows;
    }
    // One column of exported rows, by its heading.
    static QStringList exportedColumn(const QStringList &rows, const QString &heading)
    {
        if (rows.isEmpty())
            return {};
        const qsizetype at = rows.first().split(QLatin1Char('|')).indexOf(heading);
        QStringList values;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            // the wrench's name holds no "|": each row splits into its fields again
            values << rows[r].split(QLatin1Char('|')).value(at);
        }
        return values;
    }
};

TEST_F(MaintExportOrderScenario, TheExportedStockViewComesInTheOrderTheGridShows)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    const QString wrench = QStringLiteral("扳手,大号\"🔧\r\n加长");

    ASSERT_NO_FATAL_FAILURE(clickHeader(QStringLiteral("名称")));
    const QStringList byName{QStringLiteral("阿胶"), wrench, QStringLiteral("开关"), QStringLiteral("螺母"),
                             QStringLiteral("螺栓")};
    EXPECT_EQ(column(stock(), QStringLiteral("名称")), byName);
    const QStringList first = exportStockView(QStringLiteral("by-name"));
    EXPECT_EQ(exportedColumn(first, QStringLiteral("名称")), byName);
    EXPECT_EQ(exportedColumn(first, QStringLiteral("货品编码")),
              (QStringList{QStringLiteral("C01"), QStringLiteral("E01"), QStringLiteral("D01"), QStringLiteral("B01"),
                           QStringLiteral("A01")}));

    // ordered by quantity, twice for the descending order: 8, 8, 5, 5, 3, the equal rows as shown
    ASSERT_NO_FATAL_FAILURE(clickHeader(QStringLiteral("数量")));
    ASSERT_NO_FATAL_FAILURE(clickHeader(QStringLiteral("数量")));
    const QStringList shownCodes = column(stock(), QStringLiteral("货品编码"));
    const QStringList shownQuantities = column(stock(), QStringLiteral("数量"));
    QStringList numbers;
    for (const QString &q : shownQuantities)
        numbers << QString::number(q.toDouble());
    EXPECT_EQ(numbers, (QStringList{"8", "8", "5", "5", "3"}));
    const QStringList second = exportStockView(QStringLiteral("by-quantity"));
    EXPECT_EQ(exportedColumn(second, QStringLiteral("货品编码")), shownCodes);
}

} // namespace
} // namespace kv::test
