// Text pasted into the query windows from a file or a program that holds control characters: a NUL
// byte, where the database stops reading a statement, must never make it run a part of what the
// user sees (the rows of a statement without its condition).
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
namespace {

class QueryPastedControls : public QueryFixture
{
protected:
    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    // Clicks 运行 (the question answered Yes); the number of rows a result window showed, or -1.
    int run(frmQuery &w)
    {
        int rows = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    rows = g->grid()->model()->rowCount();
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(child<QPushButton>(w, "cmdRunQuery"), Qt::LeftButton);
        return rows;
    }
    void paste(QPlainTextEdit *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(QueryPastedControls, ANulByteNeverCutsTheStatementTheUserSees)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    const QChar nul(0);
    struct Case
    {
        const char *how;
        bool typed;
        QString text;
    };
    const Case cases[] = {
        {"direct, before WHERE", true, QStringLiteral("SELECT * FROM 货品信息表") + nul + QStringLiteral(" WHERE 货品编码 = 'A1'")},
        {"direct, inside WHERE", true, QStringLiteral("SELECT * FROM 货品信息表 WHERE 货品编码 = 'A1'") + nul + QStringLiteral(" OR 1=1")},
        {"builder condition", false, QStringLiteral("货品信息表.货品编码 = 'A1'") + nul + QStringLiteral(" Or 1=1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        useStatementMode(w, c.typed);
        if (!c.typed) {
            auto *list = child<QListWidget>(w, "lstTables");
            const auto items = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        }
        paste(criteria, c.text);
        ui.clear();
        const int rows = run(w);
        // Refused with the place of the character, never the four rows of a statement cut short.
        EXPECT_EQ(rows, -1);
        ASSERT_EQ(ui.messages.size(), 2);   // the question, then the refusal
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("空字符(NUL)"))) << ui.lastMessage().toStdString();
        EXPECT_TRUE(criteria->toPlainText().contains(nul)) << "kept for correction";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
    }
}

} // namespace kv::test

namespace kv::test {

// A line of a million characters pasted into the condition (a column of a file copied whole): refused
// at once with the limit named, the condition typed before it kept and still running; a paste that
// stays within the limit goes in.
TEST_F(QueryPastedControls, AMillionCharacterLineIsRefusedWithItsLimit)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    const QString kept = QStringLiteral("货品信息表.货品编码 = 'A1'");
    struct Case
    {
        const char *how;
        bool typed;
        QString before;
    };
    const Case cases[] = {
        {"direct", true, QStringLiteral("SELECT * FROM 货品信息表 WHERE ") + kept},
        {"builder", false, kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        useStatementMode(w, c.typed);
        if (!c.typed) {
            auto *list = child<QListWidget>(w, "lstTables");
            const auto items = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        }
        paste(criteria, c.before);
        ASSERT_EQ(criteria->toPlainText(), c.before);
        ui.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral(" Or 货品信息表.名称 = '") + QString(1000000, QLatin1Char('x')) + QLatin1Char('\''));
        QTest::keyClick(criteria, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first().text, QStringLiteral("查询条件太长!条件最多可有 32767 个字符,粘贴的文本没有加入。"));
        EXPECT_EQ(criteria->toPlainText(), c.before);
        ui.clear();
        EXPECT_EQ(run(w), 1) << ui.lastMessage().toStdString();

        // Up to the limit a paste goes in (and the run then names the limit the statement holds).
        const QString fill = QString(32767 - c.before.size(), QLatin1Char(' '));
        QGuiApplication::clipboard()->setText(fill);
        ui.clear();
        QTest::keyClick(criteria, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(criteria->toPlainText(), c.before + fill);
        // Pasted over a chosen part, only what stays counts.
        QGuiApplication::clipboard()->setText(QStringLiteral("  "));
        QTest::keyClick(criteria, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(criteria->toPlainText(), c.before + fill);
        QTest::keyClick(criteria, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(criteria, Qt::Key_Left, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("  "));
        ui.clear();
        QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
    }
}

} // namespace kv::test
