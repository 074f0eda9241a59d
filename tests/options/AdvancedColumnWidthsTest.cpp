// Widths in the column settings dialog (高级配置) are shown with every digit they hold: choosing a
// column, which puts its width into the box and so stores the box's value again, leaves the width
// as it was, and the options saved afterwards store that same width.
#include "OptionsFixture.h"

#include "reports/frmAdvantage.h"
#include "support/ui/WhenModal.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kv::test {
namespace {

class AdvancedColumnWidths : public OptionsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OptionsFixture::SetUp());
        set = stockInColumnsReplacedBy(QStringLiteral("(?, 'A', 1, 1, 0, 1200, NULL, 1, 1, 20, 0), "
                                                      "(?, 'B', 1, 2, 1, 1000, NULL, 1, 2, 24, 0)"));
        ASSERT_GT(set, 0);
    }
    void choose(frmAdvantage &d, int row)
    {
        const QRect r = d.lstField->visualItemRect(d.lstField->item(row));
        QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, r.center());
    }
    qint64 set = 0;
};

TEST_F(AdvancedColumnWidths, ChoosingAColumnKeepsEveryDigitOfItsWidth)
{
    // 1234567 has seven digits; 25.333333969116211 is what a fitted width of a single-precision
    // field reads back as; 1e20 is beyond every amount.
    struct Case
    {
        bool report;
        const char *column;
        double stored;
        const char *shown;
    };
    const Case cases[] = {
        {true, "PrnWidth", 1234567, "1234567"},
        {true, "PrnWidth", 123456789012.5, "123456789012.5"},
        {true, "PrnWidth", double(25.333334f), nullptr},
        {false, "宽度", 1234567, "1234567"},
        {true, "PrnWidth", 1e20, "1e+20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + QString::number(c.stored, 'g', 17).toStdString());
        const QString column = QString::fromUtf8(c.column);
        db().exec(QStringLiteral("UPDATE 项目信息表 SET \"%1\" = ? WHERE ID = ? AND 主题 = 'A'").arg(column), {c.stored, set});
        open();
        tab(2);
        if (c.report)
            click(QStringLiteral("optTitle_1"));
        bool seen = false;
        whenModal<frmAdvantage>([&](frmAdvantage &d) {
            seen = true;
            ASSERT_EQ(d.lstField->count(), 2);
            EXPECT_EQ(d.lstField->currentRow(), 0);   // A, chosen as the dialog opens
            if (c.shown) {
                EXPECT_EQ(d.txtWidth->text(), QString::fromUtf8(c.shown));
            }
            choose(d, 1);
            choose(d, 0);
            EXPECT_NEAR(d.cCols->Item(1).Width(), c.stored, std::abs(c.stored) * 1e-14);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("cmdTitle_8"));
        ASSERT_TRUE(seen);
        click(QStringLiteral("cmdTitle_6"));   // 保存
        const double saved = db().scalar(QStringLiteral("SELECT \"%1\" FROM 项目信息表 WHERE ID = ? AND 主题 = 'A'").arg(column),
                                         {set}).toDouble();
        EXPECT_NEAR(saved, c.stored, std::abs(c.stored) * 1e-14);
        dialog.reset();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
