// The kit window given values at the edge of what the component rows hold.
#include "KitFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QtUserService.h"
#include "support/ui/WhenModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextDocumentFragment>
#include <QMenu>
#include <QPushButton>

using namespace kv;
using namespace kv::test;

namespace {

class KitWindowLimits : public KitFixture
{
protected:
    // Types text into a cell of the first row as a user does, and leaves the cell with Enter.
    void typeInCell(int column, const QString &text)
    {
        DataGrid *grid = window->DBGrid;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The stock table's locations are longer than a component's: one the component column cannot hold,
// chosen from the pop-up, is refused with the data source's message, as the same text typed into the
// cell is, and the component keeps its location.
TEST_F(KitWindowLimits, ALocationTooLongForTheComponentIsRefusedChosenAsTyped)
{
    enableMultiPos();
    const QString tooLong = QStringLiteral("SHELF-A-0102");   // 12 bytes, the component column holds 10
    data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, 1)"), {a, tooLong});
    data().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, 1, 1, '待定')"),
                {kit, a});
    show(context(), QStringLiteral("K1"));
    ASSERT_EQ(window->mnuSubPos.size(), 2);
    ASSERT_EQ(window->mnuSubPos[1]->text(), QStringLiteral("1-") + tooLong);

    ui.clear();
    typeInCell(6, tooLong);
    ASSERT_EQ(ui.messages.size(), 1);
    const QString typedRefusal = ui.messages[0].text;
    EXPECT_TRUE(typedRefusal.contains(QStringLiteral("Position"))) << typedRefusal.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"待定"});

    ui.clear();
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 6));
    window->mnuSubPos[1]->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, typedRefusal);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"待定"});
    EXPECT_EQ(window->DBGrid->model()->index(0, 6).data().toString(), QStringLiteral("待定"));

    // A location that fits is still written at once.
    ui.clear();
    data().exec(QStringLiteral("UPDATE 套件配置表 SET Position='X' WHERE CID=?"), {kit});
    window->cmdRefresh->click();
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 6));
    window->mnuSubPos[0]->trigger();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"待定"});
}

// A code that looks like markup is a code: the question that names it shows it as it is written,
// not as formatting (the brackets and the letter between them gone, the rest in bold).
TEST_F(KitWindowLimits, AQuestionShowsACodeThatLooksLikeMarkupAsWritten)
{
    const QString code = QStringLiteral("<B>1");
    const qint64 marked = addGoods(code, QStringLiteral("丙"));
    addComponent(kit, marked, 1, 1);
    QtUserService program;
    PartnerKitContext ctx{*db, program, settings};
    const PartnerKitContext own = context();
    ctx.hasRight = own.hasRight;
    ctx.store = own.store;
    ctx.lastSearch = own.lastSearch;
    show(ctx, QStringLiteral("K1"));
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 0));

    QString shown;
    whenModal<QMessageBox>([&](QMessageBox &box) {
        const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            shown = rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
        }
        box.button(QMessageBox::No)->click();
    });
    window->cmdDelete->click();
    EXPECT_EQ(shown, QStringLiteral("确实要删除编码为") + code + QStringLiteral("的配置项目吗?"));
    EXPECT_EQ(components(kit).size(), 1);
}

// The kit's description is its category, name and model as stored, also where they look like markup.
TEST_F(KitWindowLimits, TheDescriptionShowsTextsThatLookLikeMarkupAsStored)
{
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 类别=?, 型号=? WHERE ID=?"),
                {QStringLiteral("<B>五金"), QStringLiteral("M<i>"), kit});
    show(context(), QStringLiteral("K1"));
    const QLabel *description = window->lblInfo[1];
    const bool rich = description->textFormat() == Qt::RichText
                      || (description->textFormat() == Qt::AutoText && Qt::mightBeRichText(description->text()));
    const QString shown = rich ? QTextDocumentFragment::fromHtml(description->text()).toPlainText() : description->text();
    EXPECT_EQ(shown, QStringLiteral("<B>五金-套装-M<i>"));
}

} // namespace
