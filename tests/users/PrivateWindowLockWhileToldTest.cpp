// What the administration window has to tell about a change (rights that break a rule, a name kept
// for the senior administrator) is shown after the change has ended: while the message box waits for
// the administrator, another workstation can post, and what the change wrote is not kept.
#include "PrivateWindowFixture.h"

namespace kv::test {
namespace {

// Records every message with whether another workstation could write to the account set meanwhile.
class WritingMeanwhile : public RecordingService
{
public:
    QString path;
    QList<bool> couldWrite;
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        OpenOptions options;
        options.password = kTestPassword;
        options.lockWait = std::chrono::milliseconds(0);
        bool wrote = false;
        try {
            std::unique_ptr<Database> other = Database::open(path, options);
            other->beginTrans();
            other->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=Demo WHERE ID=-12345"));
            other->commitTrans();
            wrote = true;
        } catch (const DbError &) {
        }
        couldWrite.append(wrote);
        return RecordingService::message(text, icon, buttons, defaultAnswer, title);
    }
};

class PrivateWindowLockWhileTold : public PrivateWindowFixture
{
protected:
    frmPrivate &openWatched()
    {
        watched.path = path;
        window = std::make_unique<frmPrivate>(*state, watched, settings.get());
        EXPECT_TRUE(window->Load());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    void clickWatched(const QString &name)
    {
        auto *button = find<QPushButton>(name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList watchedTexts() const
    {
        QStringList out;
        for (const auto &m : watched.messages)
            out << m.text;
        return out;
    }
    WritingMeanwhile watched;
};

TEST_F(PrivateWindowLockWhileTold, RightsBreakingARuleAreRefusedWithTheAccountSetFree)
{
    const int ann = create("Ann");
    const QString stored = rightsRow("UPrivate", ann);
    openWatched();
    clickEntry(ann);
    for (int i = 0; i <= 4; ++i)
        tick(i, false);
    watched.clear();
    watched.couldWrite.clear();
    clickWatched("cmdCTL_2");
    ASSERT_EQ(watchedTexts(),
              QStringList{"对不起!权限设置不合法.请至少允许查看入库、出库、调拨、处理、利润核算表之一!"});
    EXPECT_EQ(watched.couldWrite, QList<bool>{true});
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
}

TEST_F(PrivateWindowLockWhileTold, ACopyUnderTheSeniorAdministratorsNameIsRefusedWithTheAccountSetFree)
{
    const int ann = create("Ann");
    const QString senior = loaded(kSeniorAdministratorID)->Name;
    const int users = countRows(QStringLiteral("Type='Operator'"), {});
    openWatched();
    clickEntry(ann);
    watched.clear();
    watched.couldWrite.clear();
    watched.answerInput(senior);
    clickWatched("cmdCTL_3");
    ASSERT_TRUE(watchedTexts().contains("对不起!该名称属于系统用户,不能使用!")) << watchedTexts().join('|').toStdString();
    EXPECT_FALSE(watched.couldWrite.contains(false));
    EXPECT_EQ(countRows(QStringLiteral("Type='Operator'"), {}), users);
}

} // namespace
} // namespace kv::test
