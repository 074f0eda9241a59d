// A working day without the mouse: every window is opened by its keys, moved through with Tab,
// Shift+Tab, Enter and the arrow keys, confirmed with Enter and left with Esc, and the Chinese names
// arrive through the input method as it sends them: a composition shown first, then the chosen text.
#include "ScenarioFixture.h"

#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmGoodMan.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "planning/frmPlans.h"
#include "planning/ui/PlanningWindows.h"
#include "query/frmFilter.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>

namespace kv::test {
namespace {

class KeyboardDayScenario : public ScenarioFixture
{
protected:
    // The filter window reloads the views through the program.
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override
    {
        registerGoodsWindows(ws);
        registerPartnerKitWindows(ws);
        registerOptionsWindows(ws);
        registerPlanningWindows(ws);
    }
    // A kit K01 of two A01.
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, Complex) VALUES ('K01', '套件', '螺栓组', 'M8', '套', 1)"));
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, 2, 0 FROM 货品信息表 k, 货品信息表 g "
                               "WHERE k.货品编码 = 'K01' AND g.货品编码 = 'A01'"));
    }
    // A menu entry reached by its keys: Alt and the menu's letter on the main window, then the
    // letters of the entries in the menus that open.
    void menuKeys(Qt::Key menu, const QList<Qt::Key> &entries)
    {
        activate(window());
        window()->DBGrid(0)->setFocus();
        QTest::keyClick(window(), menu, Qt::AltModifier);
        QCoreApplication::processEvents();
        for (const Qt::Key k : entries) {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup) {
                ADD_FAILURE() << "no menu open for the key " << k;
                return;
            }
            QTest::keyClick(popup, k);
            QCoreApplication::processEvents();
        }
    }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // A window that comes up takes the keyboard once the window manager has activated it.
    static bool comesUp(QWidget &w)
    {
        activate(&w);
        return QTest::qWaitForWindowActive(&w);
    }
    // Sends a key to whatever has the focus, as the keyboard does.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = focused();
        if (!target) {
            ADD_FAILURE() << "nothing has the focus";
            return;
        }
        QTest::keyClick(target, k, modifiers);
        QCoreApplication::processEvents();
    }
    static void typed(const QString &text)
    {
        if (QWidget *target = focused())
            QTest::keyClicks(target, text);
        else
            ADD_FAILURE() << "nothing has the focus";
    }
    // What an input method sends to the focused field: the composition as it grows (the letters
    // typed so far), then the chosen characters with the composition closed.
    static void compose(const QStringList &spelling, const QString &chosen)
    {
        // Each event goes to whatever has the focus when it is sent, as the input method sends it.
        for (const QString &letters : spelling) {
            QInputMethodEvent preedit(letters, {});
            if (!focused()) {
                ADD_FAILURE() << "nothing has the focus";
                return;
            }
            QApplication::sendEvent(focused(), &preedit);
        }
        QInputMethodEvent commit;
        commit.setCommitString(chosen);
        if (!focused()) {
            ADD_FAILURE() << "nothing has the focus";
            return;
        }
        QApplication::sendEvent(focused(), &commit);
        QCoreApplication::processEvents();
    }
    // When the record picker opens, the letter typed narrows it and Enter takes the row; picked says
    // that it opened.
    void pickByKeys(const QString &letter, bool &picked)
    {
        whenModal<frmTrack>([letter, &picked](frmTrack &d) {
            picked = true;
            if (!comesUp(d))
                ADD_FAILURE() << "the picker did not come up";
            typed(letter);
            QCoreApplication::processEvents();
            key(Qt::Key_Return);
            if (d.isVisible()) {
                ADD_FAILURE() << "Enter did not close the picker";
                QTest::mouseClick(d.OKButton, Qt::LeftButton);
            }
        });
    }
    // Tab (at most tabs presses) reaches grid, the arrow keys its 数量 column, and the quantity typed
    // there is kept with Enter; false when Tab does not reach the grid or it holds no row.
    static bool typeQuantityInGrid(DataGrid *grid, int tabs, const QString &quantity)
    {
        for (int i = 0; i < tabs && focused() != grid; ++i)
            key(Qt::Key_Tab);
        if (focused() != grid || grid->model()->rowCount() == 0)
            return false;
        key(Qt::Key_Home);
        for (int i = 0; i < grid->columnCount() && grid->columnCaption(grid->currentColumn()) != QStringLiteral("数量"); ++i)
            key(Qt::Key_Right);
        EXPECT_EQ(grid->columnCaption(grid->currentColumn()), QStringLiteral("数量"));
        typed(quantity);
        key(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // Presses a key on the main window's record grid, as the day starts there.
    void pressOnRecords(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate(window());
        window()->DBGrid(0)->setFocus();
        QTest::keyClick(window()->DBGrid(0), k, modifiers);
        QCoreApplication::processEvents();
    }
    QStringList stockIns()
    {
        return rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.数量, r.单价, e.姓名, c.客户名称 FROM 入库记录表 r "
                                   "JOIN 货品信息表 g ON g.ID = r.ID LEFT JOIN 雇员信息表 e ON e.Emp_ID = r.经办人ID "
                                   "LEFT JOIN 客户信息表 c ON c.Cus_ID = r.Sup_ID ORDER BY r.rowid"));
    }
};

// Ctrl+I opens the stock-in window at the document number. A line is typed field by field with
// Enter, its handler and supplier composed through the input method, and Enter on 下一项 posts it;
// the next line starts at the number again with the handler and supplier kept, Alt+Y posts it and
// closes the window. Esc in a third window posts nothing.
TEST_F(KeyboardDayScenario, StockInLinesAreTypedComposedAndPostedFromTheKeyboard)
{
    QString number;
    entryAction = [&](frmInOut &w) {
        ASSERT_EQ(focused(), w.txtGoodInf[0]) << "the window did not open at the document number";
        EXPECT_EQ(w.txtGoodInf[0]->cursorPosition(), int(w.txtGoodInf[0]->text().size()));
        number = w.txtGoodInf[0]->text();
        key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.txtGoodInf[4]);
        typed(QStringLiteral("a01"));
        key(Qt::Key_Return);
        EXPECT_EQ(w.txtGoodInf[4]->text(), QStringLiteral("A01"));
        // The goods' texts came with the code; Enter passes over them to the quantity.
        for (int i = 0; i < 4 && focused() != w.txtGoodInf[1]; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.txtGoodInf[1]);
        typed(QStringLiteral("10"));
        key(Qt::Key_Return);
        if (focused() == w.cmbGoodInf[4])
            key(Qt::Key_Return);   // the unit, as the goods has it
        ASSERT_EQ(focused(), w.txtGoodInf[2]) << focused()->objectName().toStdString();
        w.txtGoodInf[2]->selectAll();
        typed(QStringLiteral("5"));
        key(Qt::Key_Return);   // to the total
        key(Qt::Key_Return);   // to the handler
        ASSERT_EQ(focused(), w.cmbGoodInf[5]);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        compose({QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zhang")}, QStringLiteral("张"));
        compose({QStringLiteral("s"), QStringLiteral("san")}, QStringLiteral("三"));
        EXPECT_EQ(w.cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
        key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.cmbGoodInf[6]);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        compose({QStringLiteral("h"), QStringLiteral("hua")}, QStringLiteral("华"));
        compose({QStringLiteral("d"), QStringLiteral("dong")}, QStringLiteral("东"));
        EXPECT_EQ(w.cmbGoodInf[6]->currentText(), QStringLiteral("华东五金")) << "the supplier was not completed";
        key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.cmdCommand[1]) << "Enter did not lead to 下一项";
        key(Qt::Key_Return);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(focused(), w.txtGoodInf[0]) << "the next line did not start at the number";
        EXPECT_EQ(w.cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
        EXPECT_EQ(w.cmbGoodInf[6]->currentText(), QStringLiteral("华东五金"));

        key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.txtGoodInf[4]);
        // F3 opens the picker; the letter typed narrows it to B01, which Enter takes.
        bool picked = false;
        pickByKeys(QStringLiteral("b"), picked);
        key(Qt::Key_F3);
        EXPECT_TRUE(picked) << "F3 opened no picker";
        activate(&w);   // as the window manager gives the entry window back its activation
        EXPECT_EQ(w.txtGoodInf[4]->text(), QStringLiteral("B01"));
        ASSERT_EQ(focused(), w.txtGoodInf[4]);
        key(Qt::Key_Return);
        for (int i = 0; i < 4 && focused() != w.txtGoodInf[1]; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.txtGoodInf[1]);
        typed(QStringLiteral("3"));
        // Shift+Tab back to the quantity from the unit keeps it; Tab goes on again.
        key(Qt::Key_Tab);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), w.txtGoodInf[1]);
        key(Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w.isVisible()) << "Alt+Y did not post and close";
    };
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_I, Qt::ControlModifier));
    entryAction = {};
    ASSERT_EQ(entryWindows.size(), 1) << "Ctrl+I opened no entry window";
    const QString n = QString::number(number.toLongLong());
    EXPECT_EQ(stockIns(), (QStringList{n + "|A01|10|5|张三|华东五金", n + "|B01|3|2|张三|华东五金"}));

    // Esc leaves a half-typed line unposted.
    bool closed = false;
    entryAction = [&](frmInOut &w) {
        key(Qt::Key_Return);
        typed(QStringLiteral("a01"));
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        closed = !w.isVisible();
    };
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_I, Qt::ControlModifier));
    entryAction = {};
    EXPECT_TRUE(closed) << "Esc did not close the entry window";
    EXPECT_EQ(stockIns().size(), 2);
}

// Ctrl+O opens the stock-out window; its price and total are the program's own, so Enter from the
// quantity passes over them, and the customer composed as its first characters is completed. Alt+Y
// posts the line at the stock's cost.
TEST_F(KeyboardDayScenario, AStockOutLinePassesOverTheAutomaticPrice)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    QStringList passed;
    entryAction = [&](frmInOut &w) {
        key(Qt::Key_Return);
        typed(QStringLiteral("a01"));
        key(Qt::Key_Return);
        for (int i = 0; i < 4 && focused() != w.txtGoodInf[1]; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(focused(), w.txtGoodInf[1]);
        typed(QStringLiteral("4"));
        for (int i = 0; i < 6 && focused() != w.cmbGoodInf[6]; ++i) {
            key(Qt::Key_Return);
            passed << (focused() ? focused()->objectName() : QStringLiteral("none"));
        }
        ASSERT_EQ(focused(), w.cmbGoodInf[6]);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        compose({QStringLiteral("cheng"), QStringLiteral("chengxi")}, QStringLiteral("城西"));
        EXPECT_EQ(w.cmbGoodInf[6]->currentText(), QStringLiteral("城西工地"));
        key(Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w.isVisible());
    };
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_O, Qt::ControlModifier));
    entryAction = {};
    EXPECT_FALSE(passed.contains(QStringLiteral("txtGoodInf_2")) || passed.contains(QStringLiteral("txtGoodInf_3")))
        << passed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.单价, c.客户名称 FROM 出库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                  "JOIN 客户信息表 c ON c.Cus_ID = r.Cus_ID")),
              QStringList{"A01|4|5|城西工地"});
}

// A name composed character by character: the first character completes to the listed name, the
// next one composed over the completion replaces it, so a name that is not listed arrives as typed,
// and one that is listed is completed once.
TEST_F(KeyboardDayScenario, ComposingOverACompletionKeepsWhatWasComposed)
{
    QStringList shown;
    entryAction = [&](frmInOut &w) {
        for (const auto &[combo, first, second] :
             {std::tuple{5, QStringLiteral("张"), QStringLiteral("五")}, std::tuple{6, QStringLiteral("华"), QStringLiteral("南")},
              std::tuple{6, QStringLiteral("华"), QStringLiteral("东")}}) {
            w.cmbGoodInf[combo]->setFocus();
            QCoreApplication::processEvents();
            if (focused() != w.cmbGoodInf[combo] && focused() != w.cmbGoodInf[combo]->lineEdit()) {
                ADD_FAILURE() << "combo " << combo << " took no focus";
                continue;
            }
            key(Qt::Key_End);
            key(Qt::Key_Home, Qt::ShiftModifier);
            key(Qt::Key_Delete);
            compose({QStringLiteral("x"), QStringLiteral("xx")}, first);
            const QString completed = w.cmbGoodInf[combo]->currentText();
            compose({QStringLiteral("y"), QStringLiteral("yy")}, second);
            shown << completed + QLatin1Char('>') + w.cmbGoodInf[combo]->currentText();
        }
        key(Qt::Key_Escape);
    };
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_I, Qt::ControlModifier));
    entryAction = {};
    EXPECT_EQ(shown, (QStringList{"张三>张五", "华东五金>华南", "华东五金>华东五金"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"0"});
}

// 工具 → 系统信息管理 → 套件配置管理 by its letters: Alt+? opens the kit picker, a letter narrows it
// and Enter shows the kit; the quantity of its component is typed into its cell and kept with
// Enter, and Esc closes the window.
TEST_F(KeyboardDayScenario, AKitIsPickedAndItsQuantityTypedFromTheKeyboard)
{
    bool shown = false;
    bool stillOpen = true;
    QString kit;
    whenModal<frmGGroups>([&](frmGGroups &w) {
        shown = true;
        if (!comesUp(w)) {
            ADD_FAILURE() << "the kit window did not come up";
            w.reject();
            return;
        }
        bool picked = false;
        pickByKeys(QStringLiteral("k"), picked);
        // The access key presses the button as a click does, once the button has shown itself pressed.
        key(Qt::Key_Question, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picked; }, 5000)) << "Alt+? opened no picker";
        activate(&w);
        kit = w.txtCCode->text();
        if (!typeQuantityInGrid(w.DBGrid, 12, QStringLiteral("3")))
            ADD_FAILURE() << "Tab did not reach the components";
        key(Qt::Key_Escape);
        stillOpen = w.isVisible();
        if (stillOpen)
            w.reject();
    });
    ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_T, {Qt::Key_I, Qt::Key_G}));
    ASSERT_TRUE(shown) << "the keys opened no kit window";
    EXPECT_EQ(kit, QStringLiteral("K01"));
    EXPECT_FALSE(stillOpen) << "Esc did not close the kit window";
    EXPECT_EQ(rows(QStringLiteral("SELECT Qty FROM 套件配置表")), QStringList{"3"});
}

// 工具 → 系统选项 by its letters: Ctrl+Tab to the input page, Tab to 自动完成 and Space clears it;
// Esc leaves the setting as it was, Enter saves it through 确定, and the entry window then no
// longer completes a composed name.
TEST_F(KeyboardDayScenario, AnOptionIsChangedFromTheKeyboardAndEscKeepsItUnchanged)
{
    ASSERT_TRUE(workspace->settings.AutoFeed);
    for (const Qt::Key leave : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Escape ? "Esc" : "Enter");
        bool shown = false;
        bool stillOpen = true;
        whenModal<frmOptions>([&](frmOptions &w) {
            shown = true;
            if (!comesUp(w)) {
                ADD_FAILURE() << "the options did not come up";
                w.reject();
                return;
            }
            auto *feed = w.findChild<QCheckBox *>(QStringLiteral("chkIME_3"));
            key(Qt::Key_Tab, Qt::ControlModifier);
            for (int i = 0; i < 40 && focused() != feed; ++i)
                key(Qt::Key_Tab);
            if (focused() != feed) {
                ADD_FAILURE() << "Tab did not reach 自动完成";
            } else {
                EXPECT_TRUE(feed->isChecked());
                key(Qt::Key_Space);
                EXPECT_FALSE(feed->isChecked());
            }
            key(leave);
            stillOpen = w.isVisible();
            if (stillOpen)
                w.reject();
        });
        ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_T, {Qt::Key_O}));
        ASSERT_TRUE(shown) << "the keys opened no options";
        EXPECT_FALSE(stillOpen) << ui.lastMessage().toStdString();
        EXPECT_EQ(workspace->settings.AutoFeed, leave == Qt::Key_Escape);
    }
    QString party;
    entryAction = [&](frmInOut &w) {
        w.cmbGoodInf[6]->setFocus();
        QCoreApplication::processEvents();
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        key(Qt::Key_Delete);
        compose({QStringLiteral("hua")}, QStringLiteral("华"));
        party = w.cmbGoodInf[6]->currentText();
        key(Qt::Key_Escape);
    };
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_I, Qt::ControlModifier));
    entryAction = {};
    EXPECT_EQ(party, QStringLiteral("华"));
}

// 操作 → 更换当前用户 by its letters: Esc leaves the login with the user as it was; the name kept,
// Tab leads to the password, Enter with a wrong one says so and puts the focus back on it, and the
// right one typed over it logs in with Enter.
TEST_F(KeyboardDayScenario, TheLoginRunsOnTabEnterAndEsc)
{
    const QString before = workspace->currentUser()->Name;
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Esc");
        bool shown = false;
        bool stillOpen = true;
        QStringList seen;
        whenModal<frmLogin>([&](frmLogin &d) {
            shown = true;
            if (!comesUp(d)) {
                ADD_FAILURE() << "the login did not come up";
                d.cmdCancel->click();
                return;
            }
            EXPECT_EQ(focused(), d.txtUserName);
            if (!enter) {
                key(Qt::Key_Escape);
            } else {
                key(Qt::Key_Tab);
                EXPECT_EQ(focused(), d.txtPassword);
                typed(QStringLiteral("wrong"));
                ui.clear();
                key(Qt::Key_Return);
                seen << ui.lastMessage();
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(focused(), d.txtPassword);
                typed(QStringLiteral("Qorup"));
                EXPECT_EQ(d.txtPassword->text(), QStringLiteral("Qorup"));
                key(Qt::Key_Return);
            }
            stillOpen = d.isVisible();
            if (stillOpen)
                d.cmdCancel->click();
        });
        ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_O, {Qt::Key_W}));
        ASSERT_TRUE(shown) << "the keys opened no login";
        EXPECT_FALSE(stillOpen) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen, enter ? QStringList{"无效的密码,请重试!(密码需区分大小写)"} : QStringList{});
        ASSERT_TRUE(workspace->currentUser());
        EXPECT_EQ(workspace->currentUser()->Name, before);
    }
}

// 工具 → 系统信息管理 → 购置计划管理 by its letters: Tab to 新建 and Enter makes a plan, Alt+A opens
// the goods picker whose Enter adds the goods picked, the quantity typed into its cell is kept with
// Enter, and Esc closes the window.
TEST_F(KeyboardDayScenario, APlanIsMadeAndFilledFromTheKeyboard)
{
    bool shown = false;
    bool stillOpen = true;
    whenModal<frmPlans>([&](frmPlans &w) {
        shown = true;
        if (!comesUp(w)) {
            ADD_FAILURE() << "the plans window did not come up";
            w.reject();
            return;
        }
        for (int i = 0; i < 12 && focused() != w.cmdCreate; ++i)
            key(Qt::Key_Tab);
        if (focused() != w.cmdCreate) {
            ADD_FAILURE() << "Tab did not reach 新建";
            w.reject();
            return;
        }
        ui.answerInput(QStringLiteral("三月采购"));
        key(Qt::Key_Return);
        EXPECT_EQ(w.cmbPlans->currentText(), QStringLiteral("三月采购"));
        activate(&w);
        bool picked = false;
        pickByKeys(QStringLiteral("b"), picked);
        key(Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picked; }, 5000)) << "Alt+A opened no picker";
        activate(&w);
        if (!typeQuantityInGrid(w.DBGrid, 16, QStringLiteral("5")))
            ADD_FAILURE() << "Tab did not reach the items";
        key(Qt::Key_Escape);
        stillOpen = w.isVisible();
        if (stillOpen)
            w.reject();
    });
    ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_T, {Qt::Key_I, Qt::Key_P}));
    ASSERT_TRUE(shown) << "the keys opened no plans window";
    EXPECT_FALSE(stillOpen) << "Esc did not close the plans window";
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, i.Amount FROM 计划项目表 i JOIN 货品信息表 g ON g.ID = i.GID")),
              QStringList{"B01|5"});
}

// 工具 → 系统信息管理 → 客户信息管理 by its letters: a supplier renamed by composing the new name
// into its cell, which Enter keeps; Esc closes the window.
TEST_F(KeyboardDayScenario, APartnerIsRenamedThroughTheInputMethodInItsCell)
{
    bool shown = false;
    bool stillOpen = true;
    QString cell;
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        shown = true;
        if (!comesUp(w)) {
            ADD_FAILURE() << "the partners window did not come up";
            w.reject();
            return;
        }
        DataGrid *grid = w.DBGrid;
        QAbstractItemModel *m = grid->model();
        int row = -1, column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, c).data().toString() == QStringLiteral("华东五金"))
                    row = r, column = c;
        if (row < 0) {
            ADD_FAILURE() << "华东五金 is not listed";
            w.reject();
            return;
        }
        grid->setFocus();
        grid->setCurrentIndex(m->index(row, column));
        compose({QStringLiteral("h"), QStringLiteral("hua"), QStringLiteral("huanan")}, QStringLiteral("华南"));
        key(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cell = m->index(row, column).data().toString();
        key(Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillOpen = w.isVisible();
        if (stillOpen)
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_T, {Qt::Key_I, Qt::Key_C}));
    ASSERT_TRUE(shown) << "the keys opened no partners window";
    EXPECT_EQ(cell, QStringLiteral("华南"));
    EXPECT_FALSE(stillOpen) << "Esc did not close the partners window";
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称 FROM 客户信息表 ORDER BY Cus_ID")), (QStringList{"华南", "城西工地"}));
}

// Ctrl+W opens the goods window; F4 begins a new goods on the current one, its code typed over and
// its name composed through the input method, each field left with Enter; F2 saves it and Esc
// closes the window.
TEST_F(KeyboardDayScenario, AGoodsIsAddedWithItsNameComposed)
{
    bool shown = false;
    bool stillOpen = true;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        shown = true;
        if (!comesUp(w)) {
            ADD_FAILURE() << "the goods window did not come up";
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
            return;
        }
        w.DBGrid->setFocus();
        key(Qt::Key_F4);
        if (!w.bNewRecord) {
            ADD_FAILURE() << "F4 began no new goods: " << ui.lastMessage().toStdString();
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
            return;
        }
        auto editorOf = [&w](const QString &caption) -> QLineEdit * {
            for (int k = 0; k < w.lblLabel.size(); ++k)
                if (w.lblLabel[k]->text().remove(QLatin1Char('&')).startsWith(caption))
                    return w.txtNewInf[k];
            return nullptr;
        };
        QLineEdit *code = editorOf(QStringLiteral("货品编码"));
        QLineEdit *name = editorOf(QStringLiteral("名称"));
        QLineEdit *model = editorOf(QStringLiteral("型号"));
        if (!code || !name || !model) {
            ADD_FAILURE() << "the goods editors are not found";
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
            return;
        }
        EXPECT_EQ(focused(), code);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        typed(QStringLiteral("c01"));
        while (focused() != name && focused() && focused()->window() == &w && focused() != model) {
            const QWidget *before = focused();
            key(Qt::Key_Return);
            if (focused() == before)
                break;
        }
        EXPECT_EQ(focused(), name) << "Enter did not lead to the name";
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        compose({QStringLiteral("d"), QStringLiteral("dian")}, QStringLiteral("垫"));
        compose({QStringLiteral("q"), QStringLiteral("quan")}, QStringLiteral("圈"));
        EXPECT_EQ(name->text(), QStringLiteral("垫圈"));
        key(Qt::Key_Return);
        EXPECT_EQ(focused(), model);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ShiftModifier);
        typed(QStringLiteral("m10"));
        key(Qt::Key_F2);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w.bNewRecord) << "F2 did not save";
        key(Qt::Key_Escape);
        stillOpen = w.isVisible();
        if (stillOpen)
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(pressOnRecords(Qt::Key_W, Qt::ControlModifier));
    ASSERT_TRUE(shown) << "Ctrl+W opened no goods window";
    EXPECT_FALSE(stillOpen) << "Esc did not close the goods window";
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号 FROM 货品信息表 ORDER BY ID")),
              (QStringList{"A01|五金|螺栓|M8", "B01|五金|螺母|M8", "K01|套件|螺栓组|M8", "C01|五金|垫圈|M10"}));
}

// 查看 → 数据过滤 → 过滤入库登记 by its letters: the field chosen with the arrow keys, the value
// composed through the input method, and Enter filters the records through 确定.
TEST_F(KeyboardDayScenario, TheRecordsAreFilteredByAComposedValue)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ASSERT_EQ(records()->recordCount(), 2);
    bool shown = false;
    bool stillOpen = true;
    QString value;
    whenModal<frmFilter>([&](frmFilter &w) {
        shown = true;
        if (!comesUp(w)) {
            ADD_FAILURE() << "the filter did not come up";
            w.reject();
            return;
        }
        auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
        auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        for (int i = 0; i < 4 && focused() != fields; ++i)
            key(Qt::Key_Tab);
        if (focused() != fields) {
            ADD_FAILURE() << "Tab did not reach the field list";
            w.reject();
            return;
        }
        key(Qt::Key_Home);
        for (int i = 0; i < fields->count() && fields->currentText() != QStringLiteral("名称"); ++i)
            key(Qt::Key_Down);
        EXPECT_EQ(fields->currentText(), QStringLiteral("名称"));
        for (int i = 0; i < 3 && focused() != values && focused() != values->lineEdit(); ++i)
            key(Qt::Key_Tab);
        compose({QStringLiteral("l"), QStringLiteral("luo")}, QStringLiteral("螺"));
        compose({QStringLiteral("m"), QStringLiteral("mu")}, QStringLiteral("母"));
        value = values->currentText();
        key(Qt::Key_Return);
        stillOpen = w.isVisible();
        if (stillOpen)
            w.reject();
    });
    ASSERT_NO_FATAL_FAILURE(menuKeys(Qt::Key_S, {Qt::Key_F, Qt::Key_R}));
    ASSERT_TRUE(shown) << "the keys opened no filter";
    EXPECT_EQ(value, QStringLiteral("螺母"));
    EXPECT_FALSE(stillOpen) << "Enter did not filter through 确定";
    EXPECT_EQ(records()->recordCount(), 1);
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"B01"});
}

} // namespace
} // namespace kv::test
