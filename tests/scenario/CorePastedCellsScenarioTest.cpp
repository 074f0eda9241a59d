// A delivery typed with its supplier and handler pasted as people paste them: a cell copied from a
// spreadsheet ends in a line end, lines copied from a chat are several lines. Each box takes the
// first line, so the supplier and the handler already registered are the ones the record names, and
// no second partner that looks like the first comes into being.
#include "ScenarioFixture.h"

#include <QClipboard>

namespace kv::test {
namespace {

class CorePastedCellsScenario : public ScenarioFixture
{
protected:
    // Pastes the text into the editable combo of the entry window with Ctrl+V over its whole text
    // and leaves it with Tab.
    static void pasteInto(frmInOut &w, int combo, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        w.cmbGoodInf[combo]->setFocus();
        w.cmbGoodInf[combo]->lineEdit()->selectAll();
        QTest::keyClick(w.cmbGoodInf[combo], Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w.cmbGoodInf[combo], Qt::Key_Tab);
    }
};

TEST_F(CorePastedCellsScenario, PastedSupplierAndHandlerNameTheRegisteredOnes)
{
    struct Case
    {
        const char *what;
        const char *supplier;
        const char *handler;
    };
    const Case cases[] = {
        {"spreadsheet cells", "华东五金\r\n", "张三\r\n"},
        {"chat lines", "华东五金\n地址: 城东路1号", "张三\n电话 13800000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        entryAction = [&](frmInOut &w) {
            typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("3"));
            pasteInto(w, 6, QString::fromUtf8(c.supplier));
            pasteInto(w, 5, QString::fromUtf8(c.handler));
            EXPECT_EQ(w.cmbGoodInf[6]->currentText(), QStringLiteral("华东五金"));
            EXPECT_EQ(w.cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            EXPECT_FALSE(w.isVisible()) << ui.lastMessage().toStdString();
        };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT r.数量, r.单价, c.客户名称, e.姓名 FROM 入库记录表 r "
                                  "JOIN 客户信息表 c ON c.Cus_ID=r.Sup_ID JOIN 雇员信息表 e ON e.Emp_ID=r.经办人ID "
                                  "ORDER BY r.rowid")),
              (QStringList{"2|3|华东五金|张三", "2|3|华东五金|张三"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称 FROM 客户信息表 ORDER BY Cus_ID")), (QStringList{"华东五金", "城西工地"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表")), QStringList{"1"});
}

} // namespace
} // namespace kv::test
