// The program started on an account set in its folder that is not one, is cut off, or lacks a
// table: the start says so in the program's words, never crashes or hangs, and leaves the file as
// it found it.
#include "mainwin/ui/MainProgram.h"

#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "platform/Database.h"
#include "users/frmLogin.h"

#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinBrokenSetStart : public ProgramFixture
{
protected:
    QString setPath() const { return folder.filePath(QStringLiteral("storage.dat")); }
    QByteArray bytes() const
    {
        QFile f(setPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray &b) const
    {
        QFile f(setPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
};

// Each file is met with the damage message; the default answer to the question that follows asks
// for another set, and the user closes that file dialog with Esc: the start ends, the file as it was.
// A set that is only cut off is offered the repair, which keeps the damaged original beside it.
TEST_F(MainwinBrokenSetStart, WhatIsNoAccountSetIsToldAndLeftAsItWas)
{
    {
        auto db = makeAccountSet();
        ASSERT_TRUE(db);
    }
    const QByteArray sound = bytes();
    ASSERT_GT(sound.size(), 4096);
    const auto dropTable = [this, &sound](const QString &table) {
        write(sound);
        OpenOptions o;
        o.password = AccountSetPassword();
        Database::open(setPath(), o)->exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    };
    const QString damaged = QStringLiteral("对不起,系统数据库意外损坏!");
    enum class End { Refused, Repaired, Shown };
    struct Case
    {
        const char *what;
        std::function<void()> make;
        End end;
        QString first; // the first message
    };
    const Case cases[] = {
        {"empty", [&] { write({}); }, End::Refused, damaged},
        {"text", [&] { write("账套\r\nnot a database\r\n"); }, End::Refused, damaged},
        {"zip", [&] { write(QByteArray("PK\x03\x04", 4) + QByteArray(5000, 'z')); }, End::Refused, damaged},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(setPath())); }, End::Refused, QStringLiteral("帐套文件不存在!")},
        {"first page only", [&] { write(sound.left(4096)); }, End::Refused, damaged},
        {"bad header", [&] { QByteArray b = sound; b.replace(0, 16, QByteArray("SQLite format 9\0", 16)); write(b); },
         End::Refused, damaged},
        {"no usage log", [&] { dropTable(QStringLiteral("使用记录表")); }, End::Refused,
         QStringLiteral("找不到输入表或查询 '使用记录表'。")},
        {"cut off at half", [&] { write(sound.left(sound.size() / 2)); }, End::Repaired, damaged},
        {"no column sets", [&] { dropTable(QStringLiteral("项目信息表")); }, End::Shown,
         QStringLiteral("找不到输入表或查询 '项目信息表'。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        QDir(setPath()).removeRecursively();
        QFile::remove(setPath());
        for (const QString &kept : QDir(folder.path()).entryList({QStringLiteral("storage(*")}))
            QFile::remove(folder.filePath(kept));
        c.make();
        const QByteArray before = bytes();
        auto p = std::make_unique<MainProgram>(ui, folder.path());
        answerLogin();
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        escape.start(200);
        const MainProgram::StartResult result = p->Main();
        escape.stop();
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages[0].text.startsWith(c.first)) << ui.messages[0].text.toStdString();
        switch (c.end) {
        case End::Refused:
            EXPECT_NE(result, MainProgram::StartResult::Shown);
            EXPECT_EQ(p->mainWindow(), nullptr);
            EXPECT_EQ(bytes(), before);
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("登录过程被用户取消.系统退出."));
            break;
        case End::Repaired: {
            EXPECT_EQ(result, MainProgram::StartResult::Shown);
            const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("storage(*.dat")});
            ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
            QFile original(folder.filePath(kept.first()));
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(original.readAll(), before);
            break;
        }
        case End::Shown:
            EXPECT_EQ(result, MainProgram::StartResult::Shown);
            EXPECT_EQ(bytes(), before);
            break;
        }
        closeProgram(p.get());
        p.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace
