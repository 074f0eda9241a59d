// Statements nested as deep as the condition box lets them be (a generated text pasted whole):
// refused or run, never the end of the program.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kv::test {

// Each is refused with the depth it passed and where, in one message, and no result window opens.
TEST_F(QueryFixture, QueryDeepNestingIsRefusedWithItsDepth)
{
    // One window runs every case in turn, so each refusal must also leave the window able to take
    // the next statement.
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *criteria = w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
    // With typed true, text is a whole statement. With false it is a condition alone, and the
    // window builds the statement around it.
    struct Case { const char *how; bool typed; QString text; };
    const int n = 16000;
    const Case cases[] = {
        {"parens direct", true, QStringLiteral("SELECT * FROM 货品信息表 WHERE ") + QString(n, QLatin1Char('(')) + QStringLiteral("1=1") + QString(n, QLatin1Char(')'))},
        {"parens builder", false, QString(n, QLatin1Char('(')) + QStringLiteral("1=1") + QString(n, QLatin1Char(')'))},
        {"not builder", false, QStringLiteral("NOT ").repeated(6000) + QStringLiteral("1=1")},
        {"minus direct", true, QStringLiteral("SELECT ") + QStringLiteral("-").repeated(30000) + QStringLiteral("1 FROM 货品信息表")},
        {"subselect direct", true, QStringLiteral("SELECT * FROM 货品信息表 WHERE 1 IN ") + QStringLiteral("(SELECT 1 WHERE 1 IN ").repeated(1400) + QStringLiteral("(1)") + QString(1400, QLatin1Char(')'))},
    };
    for (const Case &c : cases) {
        useStatementMode(w, c.typed);
        // A condition alone names no source, so the table is clicked first to give the built
        // statement something to read.
        if (!c.typed) {
            auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
            const auto items = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        }
        // Select all and Delete remove what the last case left. The text is then pasted, and the
        // comparison before the run proves that it arrived whole.
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(c.text);
        QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
        // No row count is -1, so the value survives only if no result window was seen. An empty
        // result would still set it to 0.
        int rows = -1;
        QTimer poll;
        // A result window that opened modally would hold up the click on cmdRunQuery and hang the
        // test. The timer must therefore run before that click: it fires inside the window's own
        // event loop, notes the rows and closes the window.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    rows = g->grid()->model()->rowCount();
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        SCOPED_TRACE(c.how);
        ASSERT_EQ(criteria->toPlainText(), c.text);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        EXPECT_EQ(rows, -1);
        ASSERT_EQ(ui.messages.size(), 2);   // the question, then the refusal
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("表达式嵌套太深(最多 100 层)"))) << ui.lastMessage().toStdString();
        // The four goods are still counted through the same connection, so the refusal changed no
        // row and left the connection usable.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
    }
}

} // namespace kv::test
