// The record picker as people here use it: Chinese names typed through the input method, codes
// typed in the Chinese input mode's full-width letters, the rows listed in the order of their key
// (pinyin for Chinese, text order for codes), and the row clicked handed back with its own ID.
#include "PickerFixture.h"
#include "support/ui/DialogsDriver.h"

#include "core/frmTrack.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class CorePickerTypedOrder : public PickerFixture
{
protected:
    TrackServices services() { return TrackServices{database(), ui, settings.get(), false, {}}; }
    static QStringList keys(frmTrack &d)
    {
        QStringList list;
        QAbstractItemModel *m = d.dbgTrack->model();
        for (int r = 0; r < m->rowCount(); ++r)
            list.append(m->index(r, 0).data().toString());
        return list;
    }
    // Replaces the search text by one typed through the input method, a character per commit.
    static void typeSearch(frmTrack &d, const QString &text)
    {
        d.txtTrack->setFocus();
        QTest::mouseClick(d.cmdClear, Qt::LeftButton);
        d.txtTrack->setFocus();
        for (const uint c : text.toUcs4()) {
            const char32_t one = char32_t(c);
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUcs4(&one, 1));
            QApplication::sendEvent(d.txtTrack, &commit);
        }
    }
    static void clickRow(frmTrack &d, int row)
    {
        QTableView *grid = d.dbgTrack;
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    qint64 idOf(const QString &sql, const QString &key)
    {
        return database().scalar(sql, {key}).toLongLong();
    }
};

// Employees registered in no particular order are listed by the pinyin of their names; a name
// typed through the input method narrows them while it is typed, and the row clicked comes back.
TEST_F(CorePickerTypedOrder, ChineseNamesAreListedByPinyinAndFoundAsTyped)
{
    for (const char *name : {"张伟", "王芳", "阿强", "小张", "李娜", "赵张氏"})
        database().exec(QStringLiteral("INSERT INTO 雇员信息表(姓名) VALUES(?)"), {QString::fromUtf8(name)});
    struct Case
    {
        const char *typed;
        int mode;
        QStringList listed;
        int picked;   // the row clicked
    };
    const Case cases[] = {
        {"", 4, {"阿强", "李娜", "王芳", "小张", "张伟", "赵张氏"}, 2},
        {"张", 2, {"小张", "张伟", "赵张氏"}, 1},
        {"张", 0, {"张伟"}, 0},
        {"张　", 1, {"小张"}, 0},   // the full-width blank of the input method is no part of the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " mode " << c.mode);
        settings->setSetting(QStringLiteral("MatchMode"), QString::number(c.mode));
        QStringList shown;
        onModal<frmTrack>([&](frmTrack *d) {
            typeSearch(*d, QString::fromUtf8(c.typed));
            shown = keys(*d);
            if (c.picked < shown.size())
                clickRow(*d, c.picked);
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
        });
        qint32 lID = -1;
        const QString chosen = TrackLookup(services(), QString(), lID, 2);
        EXPECT_EQ(shown, c.listed);
        ASSERT_LT(c.picked, c.listed.size());
        EXPECT_EQ(chosen, c.listed.at(c.picked));
        EXPECT_EQ(lID, idOf(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名=?"), chosen));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

// Codes are text: "A-10" comes before "A-2" and "b-1" before "B-10"; letter case and width do not count, and a code typed in
// the full-width letters of the Chinese input mode finds the codes that begin with it.
TEST_F(CorePickerTypedOrder, CodesAreListedAsTextAndFoundInEitherWidth)
{
    for (const char *code : {"A-2", "b-1", "A-10", "a-3", "B-10", "C1"})
        database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES(?, '配件', ?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(code), QString::fromUtf8(code)});
    struct Case
    {
        const char *typed;
        int mode;
        QStringList listed;
    };
    const Case cases[] = {
        {"", 4, {"A-10", "A-2", "a-3", "b-1", "B-10", "C1"}},
        {"ａ－", 0, {"A-10", "A-2", "a-3"}},
        {"Ｂ", 0, {"b-1", "B-10"}},   // "b-1" begins "B-10": the shorter first
        {"１０", 1, {"A-10", "B-10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " mode " << c.mode);
        settings->setSetting(QStringLiteral("MatchMode"), QString::number(c.mode));
        QStringList shown;
        onModal<frmTrack>([&](frmTrack *d) {
            typeSearch(*d, QString::fromUtf8(c.typed));
            shown = keys(*d);
            clickRow(*d, int(shown.size()) - 1);
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
        });
        qint32 lID = -1;
        const QString chosen = TrackLookup(services(), QString(), lID, 0);
        EXPECT_EQ(shown, c.listed);
        EXPECT_EQ(chosen, c.listed.last());
        EXPECT_EQ(lID, idOf(QStringLiteral("SELECT ID FROM 货品信息表 WHERE CAST(货品编码 AS BLOB)=CAST(? AS BLOB)"), chosen));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

} // namespace
