#pragma once
// An entry fixture with one goods item ready for a line: A01 (五金/螺丝/M3, 入库单价 2.5, location
// A区) with its stock-in handler 张三 and supplier 甲厂, no confirmation question, and helpers that
// show the window and type into it as a user does.
#include "EntryFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kv::test {

class EntryLineFixture : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        setSetting(QStringLiteral("Confirm"), QStringLiteral("0"));
        addEmployee(QStringLiteral("张三"), QStringLiteral("ITrans"));
        addPartner(QStringLiteral("甲厂"), QStringLiteral("Supplier"));
        handler = long(data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='张三'")).toLongLong());
        supplier = long(data().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='甲厂'")).toLongLong());
        goods = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=2.5, 默认货位='A区', ITrans_ID=?, Sup_ID=? WHERE ID=?"),
                    {qlonglong(handler), qlonglong(supplier), qlonglong(goods)});
        ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
    }

    std::unique_ptr<frmInOut> shown(int mode)
    {
        auto w = open(mode);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Types a goods code into the code box and leaves it with Enter, as a user does.
    static void typeCode(frmInOut &w, const QString &code)
    {
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], code);
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
    }
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    QString value(const QString &sql) { return data().scalar(sql).toString(); }

    // Hands every nested entry window (a goods registration opened from outer) to act as soon as it
    // shows; act must close it. Returns how many were handed over so far.
    void whenNestedShows(const frmInOut *outer, std::function<void(frmInOut &)> act)
    {
        nestedPoll.setInterval(10);
        QObject::connect(&nestedPoll, &QTimer::timeout, [this, outer, act = std::move(act)] {
            auto *nested = qobject_cast<frmInOut *>(QApplication::activeModalWidget());
            if (!nested || nested == outer || !nested->isVisible())
                return;
            ++nestedShown;
            act(*nested);
            // A window act left open would hang the test: cancel it, the test then fails.
            if (nested->isVisible())
                nested->cmdCommand_Click(3);
        });
        nestedPoll.start();
    }
    QTimer nestedPoll;
    int nestedShown = 0;

    long handler = 0, supplier = 0, goods = 0;
};

} // namespace kv::test
