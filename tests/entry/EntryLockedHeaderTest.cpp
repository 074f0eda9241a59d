// The handler and the party of a document, locked by their shielding once its first line is posted,
// stay with the document when a later line names goods that do not exist: a model no goods has, or
// a code no goods has. The line is then corrected and posted under the document's own header; it is
// not refused as incomplete for a handler and a party the user can no longer type.
#include "EntryLineFixture.h"

#include "support/ui/Typing.h"

#include <QComboBox>
#include <QTest>

#include <functional>

namespace kv::test {
namespace {

class EntryLockedHeader : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        settings.OperShield = true;
        settings.CustShield = true;
        // Goods are chosen by category, name and model as well as by code.
        settings.ShieldMode = 0;
        addEmployee(QStringLiteral("李四"), QStringLiteral("OTrans"));
        addPartner(QStringLiteral("乙方"), QStringLiteral("Customer"));
        data().exec(QStringLiteral("UPDATE 货品信息表 SET OTrans_ID=(SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='李四'), "
                                   "Cus_ID=(SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='乙方')"));
    }
    // Types into a combo as a user does, after clicking into it, and leaves it with Tab.
    static void typeIntoCombo(QComboBox *combo, const QString &text)
    {
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        combo->lineEdit()->selectAll();
        typeText(combo->lineEdit(), text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    }
    static void typeCodeOver(frmInOut &w, const QString &code)
    {
        typeInto(w.txtGoodInf[4], code);
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
    }
    // The handler and party of every posted line of the kind, as names.
    QStringList headers(int kind)
    {
        const QString table = kind == 0 ? QStringLiteral("入库") : QStringLiteral("出库");
        const QString partner = kind == 0 ? QStringLiteral("Sup_ID") : QStringLiteral("Cus_ID");
        const QString sql = QStringLiteral("SELECT r.%1单号, e.姓名, c.客户名称 FROM %1记录表 r "
                                           "LEFT JOIN 雇员信息表 e ON e.Emp_ID = r.经办人ID "
                                           "LEFT JOIN 客户信息表 c ON c.Cus_ID = r.%2 ORDER BY r.rowid")
                                .arg(table, partner);
        QStringList out;
        QSqlQuery q = data().exec(sql);
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        return out;
    }
};

struct WrongTurn
{
    const char *name;
    int mode;
    const char *notFound;   // the message the wrong goods shows, if any
    std::function<void(frmInOut &)> typeWrongGoods;
};

TEST_F(EntryLockedHeader, ALineNamingGoodsThatDoNotExistKeepsTheDocumentsHeader)
{
    // 10 A01 in stock for the issues.
    {
        auto in = shown(0);
        typeCode(*in, QStringLiteral("A01"));
        typeInto(in->txtGoodInf[1], QStringLiteral("10"));
        QTest::mouseClick(in->cmdCommand[2], Qt::LeftButton);
        ASSERT_FALSE(in->isVisible()) << ui.lastMessage().toStdString();
    }
    const QStringList cases[] = {{QStringLiteral("2|张三|甲厂"), QStringLiteral("2|张三|甲厂")},
                                 {QStringLiteral("1|李四|乙方"), QStringLiteral("1|李四|乙方")}};
    const WrongTurn turns[] = {
        {"a model no goods has, on a delivery", 0, "",
         [](frmInOut &w) {
             typeCodeOver(w, QStringLiteral("A01"));
             typeIntoCombo(w.cmbGoodInf[2], QStringLiteral("M4"));
         }},
        {"a code no goods has, on an issue", 1, "对不起!您指定的货品编码不存在!",
         [](frmInOut &w) { typeCodeOver(w, QStringLiteral("ZZ9")); }},
    };
    for (const WrongTurn &t : turns) {
        SCOPED_TRACE(t.name);
        const QStringList before = headers(t.mode);
        auto w = shown(t.mode);
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("1"));
        ui.clear();
        QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_FALSE(w->cmbGoodInf[5]->isEnabled());
        ASSERT_FALSE(w->cmbGoodInf[6]->isEnabled());
        const QString handler = w->cmbGoodInf[5]->currentText();
        const QString party = w->cmbGoodInf[6]->currentText();

        // The next line first names goods that do not exist, then the right goods.
        t.typeWrongGoods(*w);
        QStringList said;
        for (const auto &m : ui.messages)
            said << m.text;
        EXPECT_EQ(said, t.notFound[0] ? QStringList{QString::fromUtf8(t.notFound)} : QStringList());
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), handler);
        EXPECT_EQ(w->cmbGoodInf[6]->currentText(), party);
        if (t.mode == 0)
            typeIntoCombo(w->cmbGoodInf[2], QStringLiteral("M3"));
        else
            typeCodeOver(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("2"));
        ui.clear();
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w->isVisible());
        if (w->isVisible())
            QTest::mouseClick(w->cmdCommand[3], Qt::LeftButton);   // 取消, left open only by a failure
        // Both lines of the document carry its header.
        const QStringList after = headers(t.mode);
        EXPECT_EQ(after.size(), before.size() + 2);
        EXPECT_EQ(after.mid(before.size()), cases[t.mode]);
    }
}

} // namespace
} // namespace kv::test
