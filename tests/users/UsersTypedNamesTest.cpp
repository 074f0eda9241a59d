// Account names and passwords as people here type them: Chinese through the input method (with
// characters beyond the basic plane and emoji), full-width letters and blanks of the Chinese input
// mode, names pasted with blanks around them. One name is one account wherever it is typed.
#include "PrivateWindowFixture.h"

#include "users/frmLogin.h"

#include <QInputMethodEvent>
#include <QLineEdit>

using namespace kv;
using namespace kv::test;

namespace {

// Commits each character through the input method as it is composed: one commit per character, a
// character beyond the basic plane included whole.
void commitTyped(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    const QList<uint> characters = text.toUcs4();
    for (const uint c : characters) {
        const char32_t one = char32_t(c);
        if (c < 0x80) {
            QTest::keyClicks(box, QString::fromUcs4(&one, 1));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUcs4(&one, 1));
        QApplication::sendEvent(box, &commit);
    }
}

class UsersTypedNames : public PrivateWindowFixture
{
protected:
    int accountsLike(const QString &type, const QString &name)
    {
        return countRows(QStringLiteral("Type=? AND \"Value\"=? COLLATE KVTEXT"), {type, name});
    }
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << list()->topLevelItem(i)->text(1);
        return out;
    }
};

// 添加 in the administration window: a name taken in another width, with a full-width blank, or in
// another case is refused; a new name is stored and listed whole, surrogate pairs and all.
TEST_F(UsersTypedNames, AddingAnAccountByNamesTypedInTheInputMethod)
{
    struct Case
    {
        const char *typed;
        const char *stored;   // nullptr: refused as taken
    };
    const Case cases[] = {
        {"张 三", "张 三"},
        {"张　三", nullptr},             // full-width blank: the same name
        {"Ａｎｎ", "Ａｎｎ"},
        {"ANN", nullptr},                // another case of the full-width name
        {"ann", nullptr},                // the half-width form of it
        {"　𠮷野家😀　", "𠮷野家😀"},   // full-width blanks around it are no part of the name
        {"𠮷野家😀", nullptr},
        {"吉野家😀", "吉野家😀"},        // 𠮷 is not 吉
        {"張 三", "張 三"},              // the traditional character is another name
    };
    open();
    QStringList expected = listed();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        service.clear();
        service.answerInput(QString::fromUtf8(c.typed));
        click("cmdCTL_0");
        if (c.stored) {
            EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
            EXPECT_EQ(countRows(QStringLiteral("Type='Operator' AND CAST(\"Value\" AS BLOB)=CAST(? AS BLOB)"),
                                {QString::fromUtf8(c.stored)}),
                      1);
            expected << QString::fromUtf8(c.stored);
        } else {
            ASSERT_EQ(service.messages.size(), 1);
            EXPECT_EQ(service.messages[0].text, QStringLiteral("对不起,同名用户/组已经存在!"));
            EXPECT_EQ(accountsLike(QStringLiteral("Operator"), QString::fromUtf8(c.typed)), 1);
        }
        EXPECT_EQ(listed(), expected);
    }
}

// 更名 to a name another account holds in another width or case is refused; to the same name in
// another width it is the account's own name and is kept as typed.
TEST_F(UsersTypedNames, RenamingToANameTypedInAnotherWidth)
{
    const int ann = create(QStringLiteral("Ann"));
    const int ben = create(QStringLiteral("Ben"));
    open();
    clickEntry(ben);
    ASSERT_EQ(selectedId(), ben);

    service.answerInput(QStringLiteral("ＡＮＮ"));
    click("cmdModi_1");
    EXPECT_EQ(service.lastMessage(), QStringLiteral("对不起,同名用户/组已经存在!"));
    EXPECT_EQ(sysValue(QStringLiteral("Value"), ben).toString(), QStringLiteral("Ben"));
    EXPECT_EQ(entry(ben)->text(1), QStringLiteral("Ben"));

    service.clear();
    service.answerInput(QStringLiteral("　Ｂｅｎ　"));
    click("cmdModi_1");
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
    EXPECT_EQ(sysValue(QStringLiteral("Value"), ben).toString(), QStringLiteral("Ｂｅｎ"));
    EXPECT_EQ(entry(ben)->text(1), QStringLiteral("Ｂｅｎ"));
    EXPECT_EQ(sysValue(QStringLiteral("Value"), ann).toString(), QStringLiteral("Ann"));
}

class UsersTypedLogin : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
    }
    void TearDown() override
    {
        dialog.reset();
        state.reset();
        UsersFixture::TearDown();
    }
    // Opens the login dialog, types both boxes through the input method and presses Enter.
    void logIn(const QString &name, const QString &password)
    {
        dialog = std::make_unique<frmLogin>(*state, ui);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        commitTyped(dialog->txtUserName, name);
        commitTyped(dialog->txtPassword, password);
        QTest::keyClick(dialog->txtPassword, Qt::Key_Return);
    }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<frmLogin> dialog;
};

TEST_F(UsersTypedLogin, NamesAndPasswordsTypedThroughTheInputMethod)
{
    const int yoshi = create(QStringLiteral("𠮷野家😀"), 0, QStringLiteral("密码𠮷"));
    const int ann = create(QStringLiteral("Ann"), 0, QStringLiteral("pass"));
    const int zhang = create(QStringLiteral("张 三"), 0, QStringLiteral("一二三"));
    struct Case
    {
        const char *name;
        const char *password;
        int account;            // 0: refused
        const char *refusal;
    };
    const char *unknown = "对不起!指定用户不存在或已被禁用!";
    const char *wrong = "无效的密码,请重试!(密码需区分大小写)";
    const Case cases[] = {
        {"𠮷野家😀", "密码𠮷", yoshi, nullptr},
        {"吉野家😀", "密码𠮷", 0, unknown},
        {"𠮷野家😀", "密码吉", 0, wrong},
        {"ＡＮＮ", "pass", ann, nullptr},     // the name in the Chinese input mode's letters
        {"Ann", "ｐａｓｓ", 0, wrong},        // a password is taken character for character
        {"Ann", "PASS", 0, wrong},
        {"张　三", "一二三", zhang, nullptr},  // a full-width blank inside the name
        {"张三", "一二三", 0, unknown},
        {"　张 三　", "一二三", zhang, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " / " << c.password);
        ui.clear();
        state->CurrentUser.reset();
        logIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        if (c.account) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_TRUE(dialog->LoginSucceeded);
            ASSERT_TRUE(state->CurrentUser);
            EXPECT_EQ(state->CurrentUser->ID(), c.account);
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.refusal));
            EXPECT_FALSE(dialog->LoginSucceeded);
            EXPECT_FALSE(state->CurrentUser);
            EXPECT_TRUE(dialog->isVisible());
        }
    }
    // The name is kept whole, its surrogate pairs included, where the account set holds it.
    EXPECT_EQ(sysValue(QStringLiteral("Value"), yoshi).toString().toUcs4().size(), 4);
}

} // namespace
