// One user's day in one run of the program with two account sets: Lin takes over the workstation,
// changes his password at the head office, opens the branch (where his password is still the old
// one) and comes back. Each set asks for the login its own accounts call for, and keeps its own
// sessions.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/frmLogin.h"
#include "users/frmPassChange.h"

#include <QDir>
#include <QTimer>

namespace kv::test {
namespace {

// Adds the user Lin (password lin7) who may use the stock views, stock-in and change his password.
void addLin(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'lin7')"));
    const qint64 lin = db.lastInsertRowId();
    db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
            {lin, packRights({granted(0, {0, 1}), granted(1, {0, 11}), granted(2, {}), granted(3, {})})});
}

class UsersAllDay : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            addLin(db);
        }));
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
        addLin(db());
    }
    int sessionsOf(const QString &name)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 u JOIN 系统信息表 s ON s.ID = u.用户ID "
                                          "WHERE s.Type='Operator' AND s.Value=?"),
                           {name})
            .toInt();
    }
    QString user() { return workspace->currentUser() ? workspace->currentUser()->Name : QStringLiteral("nobody"); }
    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }
};

TEST_F(UsersAllDay, APasswordChangedAtTheHeadOfficeIsAskedForAgainAtTheBranchAndBack)
{
    ASSERT_NO_FATAL_FAILURE(changeUser(QStringLiteral("Lin"), QStringLiteral("lin7")));
    ASSERT_EQ(user(), QStringLiteral("Lin"));
    EXPECT_EQ(sessionsOf(QStringLiteral("Lin")), 1);
    EXPECT_FALSE(on("mnuPrvMan"));

    // 更改用户密码: lin7 → lin8.
    ui.clear();
    whenModal<frmPassChange>([](frmPassChange &d) {
        d.txtOldPWD->setText(QStringLiteral("lin7"));
        d.txtNewPWD->setText(QStringLiteral("lin8"));
        d.txtConPWD->setText(QStringLiteral("lin8"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuChangePass")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("用户密码修改成功!"));

    // Every login asked for is answered as Lin with the password given for it, and counted.
    QStringList asked;
    QString password;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *d = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool())
            return;
        d->setProperty("answered", true);
        asked << QFileInfo(db().path()).fileName();
        d->txtUserName->setText(QStringLiteral("Lin"));
        d->txtPassword->setText(password);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    watch.start();

    // At the branch Lin still has lin7: the new password does not let him in without asking.
    password = QStringLiteral("lin7");
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(asked, QStringList{QStringLiteral("branch.KVD")});
    EXPECT_EQ(user(), QStringLiteral("Lin"));
    EXPECT_EQ(sessionsOf(QStringLiteral("Lin")), 1);
    EXPECT_FALSE(on("mnuPrvMan"));

    // Back at the head office the password he last logged in with (lin7) is no longer his there.
    password = QStringLiteral("lin8");
    ASSERT_NO_FATAL_FAILURE(openSet(QDir(folder.path()).filePath(QStringLiteral("storage.dat"))));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("branch.KVD"), QStringLiteral("storage.dat")}));
    EXPECT_EQ(user(), QStringLiteral("Lin"));
    EXPECT_EQ(sessionsOf(QStringLiteral("Lin")), 2);
    EXPECT_EQ(window()->statusPanel(2)->text(), QStringLiteral("操作:Lin"));

    // Once more to the branch and back: each set now lets Lin in with its own password only when it
    // is the one he last typed; the branch asks again, the head office then asks again too.
    password = QStringLiteral("lin7");
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    password = QStringLiteral("lin8");
    ASSERT_NO_FATAL_FAILURE(openSet(QDir(folder.path()).filePath(QStringLiteral("storage.dat"))));
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(sessionsOf(QStringLiteral("Lin")), 3);
    for (const auto &m : ui.messages)
        if (m.text != QStringLiteral("用户密码修改成功!"))
            ADD_FAILURE() << "shown: " << m.text.toStdString();
}

} // namespace
} // namespace kv::test
