// The column settings dialog (高级配置) opened from the options dialog's column-title page: the two
// styles, editing in memory, deleting a definition at once, and the PrnWrap field of older sets.
#include "OptionsFixture.h"

#include "reports/frmAdvantage.h"
#include "support/TextPrinting.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kv::test {
namespace {

class AdvancedColumns : public OptionsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OptionsFixture::SetUp());
        // Three columns A, B and C in different display and report orders.
        set = stockInColumnsReplacedBy(QStringLiteral("(?, 'A', 1, 2, 0, 900, 'Null', 1, 3, 20, 0), "
                                                      "(?, 'B''s', 0, 1, 1, 800, '0.00', 0, 2, 15, 1), "
                                                      "(?, 'C', 1, 3, 2, 700, NULL, 1, 1, 10, 0)"));
        ASSERT_GT(set, 0);
    }
    // Opens the options dialog on the title page, the style chosen, and runs act in the dialog.
    void advanced(bool report, const std::function<void(frmAdvantage &)> &act)
    {
        open();
        tab(2);
        if (report)
            click(QStringLiteral("optTitle_1"));
        bool seen = false;
        whenModal<frmAdvantage>([&](frmAdvantage &d) {
            seen = true;
            act(d);
            if (d.isVisible())
                QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        click(QStringLiteral("cmdTitle_8"));
        ASSERT_TRUE(seen);
    }
    static QStringList lines(const QListWidget *l)
    {
        QStringList all;
        for (int i = 0; i < l->count(); ++i)
            all << l->item(i)->text() + (l->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return all;
    }
    void choose(frmAdvantage &d, int row)
    {
        const QRect r = d.lstField->visualItemRect(d.lstField->item(row));
        QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, r.center());
    }
    void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    qint64 set = 0;
};

TEST_F(AdvancedColumns, StylesListTheColumnsInTheirOwnOrder)
{
    advanced(false, [](frmAdvantage &d) {
        EXPECT_TRUE(d.optStyle[0]->isChecked());
        EXPECT_FALSE(d.chkWordWrap->isEnabled());
        EXPECT_EQ(lines(d.lstField), (QStringList{"B's-", "A+", "C+"}));
        EXPECT_EQ(d.txtWidth->text(), "800");
        EXPECT_EQ(d.txtFormat->text(), "0.00");
        EXPECT_TRUE(d.optAlign[1]->isChecked());
    });
    dialog.reset();
    advanced(true, [this](frmAdvantage &d) {
        EXPECT_TRUE(d.optStyle[1]->isChecked());
        EXPECT_TRUE(d.chkWordWrap->isEnabled());
        EXPECT_EQ(lines(d.lstField), (QStringList{"C+", "B's-", "A+"}));
        EXPECT_EQ(d.txtWidth->text(), "10");
        choose(d, 2);   // A: its "Null" format shows nothing
        EXPECT_EQ(d.txtFormat->text(), "");
        // A check cannot be changed here.
        const QRect r = d.lstField->visualItemRect(d.lstField->item(1));
        QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
        EXPECT_EQ(lines(d.lstField), (QStringList{"C+", "B's-", "A+"}));
    });
}

TEST_F(AdvancedColumns, EditsAreKeptByTheOptionsPageAndStoredWithItsSave)
{
    advanced(true, [this](frmAdvantage &d) {
        choose(d, 2);   // A
        retype(d.txtFormat, "0.00");
        retype(d.txtWidth, "33mm");
        QTest::mouseClick(d.optAlign[2], Qt::LeftButton, {}, QPoint(6, d.optAlign[2]->height() / 2));
        QTest::mouseClick(d.chkWordWrap, Qt::LeftButton, {}, QPoint(6, d.chkWordWrap->height() / 2));
        choose(d, 0);   // C is left alone
        EXPECT_EQ(d.txtWidth->text(), "10");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_TRUE(d.Apply);
    });
    // Nothing is stored before the page is saved.
    EXPECT_EQ(db().scalar("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 = 'A'", {set}).toInt(), 20);
    // The page keeps the settings: the dialog opened again shows them.
    bool seen = false;
    whenModal<frmAdvantage>([&](frmAdvantage &d) {
        seen = true;
        choose(d, 2);
        EXPECT_EQ(d.txtWidth->text(), "33");
        EXPECT_EQ(d.txtFormat->text(), "0.00");
        EXPECT_TRUE(d.chkWordWrap->isChecked());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(d.Apply);
    });
    click(QStringLiteral("cmdTitle_8"));
    ASSERT_TRUE(seen);
    click(QStringLiteral("cmdTitle_6"));   // 保存
    QSqlQuery q = db().exec("SELECT 对齐, 格式, PrnWidth, PrnWrap FROM 项目信息表 WHERE ID = ? AND 主题 = 'A'", {set});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toString(), "0.00");
    EXPECT_EQ(q.value(2).toInt(), 33);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 = 'C'", {set}).toInt(), 10);
}

// Enter in a box confirms as 确定 does and keeps the typed width; Esc cancels as 取消 does.
TEST_F(AdvancedColumns, EnterConfirmsAndEscCancelsFromTheBoxes)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Esc");
        bool applied = !enter;
        bool open = true;
        advanced(true, [&](frmAdvantage &d) {
            d.activateWindow();
            choose(d, 2);   // A
            retype(d.txtWidth, "33");
            QTest::keyClick(d.txtWidth, enter ? Qt::Key_Return : Qt::Key_Escape);
            QCoreApplication::processEvents();
            open = d.isVisible();
            applied = d.Apply;
        });
        EXPECT_FALSE(open);
        EXPECT_EQ(applied, enter);
        bool seen = false;
        QString width;
        whenModal<frmAdvantage>([&](frmAdvantage &d) {
            seen = true;
            choose(d, 2);
            width = d.txtWidth->text();
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        click(QStringLiteral("cmdTitle_8"));
        ASSERT_TRUE(seen);
        EXPECT_EQ(width, enter ? QStringLiteral("33") : QStringLiteral("20"));
        dialog.reset();
    }
}

TEST_F(AdvancedColumns, DeletingTakesEffectAtOnceEvenAfterCancel)
{
    advanced(true, [this](frmAdvantage &d) {
        choose(d, 2);   // the last of three: the second is chosen afterwards
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
        EXPECT_EQ(lines(d.lstField), (QStringList{"C+", "B's-"}));
        EXPECT_EQ(d.lstField->currentRow(), 1);
        choose(d, 0);
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);   // the first: the old second takes its place
        EXPECT_EQ(d.lstField->currentRow(), 0);
        retype(d.txtWidth, "44");
        EXPECT_EQ(d.cCols->Count(), 1);
        EXPECT_EQ(d.cCols->Item(1).Caption(), "B's");   // a caption with an apostrophe
        EXPECT_EQ(d.cCols->Item(1).Width(), 44);
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
        EXPECT_FALSE(d.txtWidth->isEnabled());
        EXPECT_EQ(d.txtWidth->text(), "0");
        EXPECT_EQ(d.txtFormat->text(), "0");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("您确实要删除关于列[A]的设置信息吗？")));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 项目信息表 WHERE ID = ?", {set}).toInt(), 0);
}

// A width is a plain number: one stored beyond the largest amount opens the dialog as any other,
// and the largest amount typed stays that width. The dialog failed to open on the first and turned
// the second into 0.
TEST_F(AdvancedColumns, WidthsBeyondTheLargestAmountAreWidthsAsAnyOther)
{
    db().exec("UPDATE 项目信息表 SET PrnWidth = 1e20 WHERE ID = ? AND 主题 = 'A'", {set});
    advanced(true, [this](frmAdvantage &d) {
        ASSERT_EQ(lines(d.lstField), (QStringList{"C+", "B's-", "A+"}));
        choose(d, 2);   // A
        EXPECT_EQ(d.txtWidth->text(), "1e+20");
        EXPECT_DOUBLE_EQ(d.cCols->Item(3).Width(), 1e20);
        choose(d, 0);   // C
        retype(d.txtWidth, "922337203685477.58");
        EXPECT_DOUBLE_EQ(d.cCols->Item(1).Width(), 922337203685477.58);
        retype(d.txtWidth, "12,5");   // the leading number only
        EXPECT_DOUBLE_EQ(d.cCols->Item(1).Width(), 12);
    });
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(AdvancedColumns, AnOlderSetGetsPrnWrapOnceAndLoadsUnwrapped)
{
    db().dropField(QStringLiteral("项目信息表"), QStringLiteral("PrnWrap"));
    advanced(true, [](frmAdvantage &d) {
        EXPECT_EQ(d.lstField->count(), 3);
        for (int i = 1; i <= d.cCols->Count(); ++i)
            EXPECT_FALSE(d.cCols->Item(i).WordWrap());
    });
    EXPECT_TRUE(db().field(QStringLiteral("项目信息表"), QStringLiteral("PrnWrap")).has_value());
    dialog.reset();
    advanced(false, [](frmAdvantage &d) { EXPECT_EQ(d.lstField->count(), 3); });
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
