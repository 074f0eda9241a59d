// A line without a document number is refused under text numbers as under whole numbers, in every
// kind: a record row whose number is Null could never be cancelled or corrected, since both read
// the number back. A number of blanks is a number like any other text.
#include "DispatcherFixture.h"

#include "core/DocKind.h"
#include "core/SysValues.h"
#include "core/ViewSql.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

const char *const kNumberColumns[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};

class EmptyDocumentNumber : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        addScrewInStock();   // 10 at 一号库
        addMode(s("外协收回"), 0, 0);
    }
    // Text document numbers, as the options dialog converts them (Text(12), zero length allowed).
    void useTextNumbers()
    {
        settings.AlphaNo = true;
        for (int kind = 0; kind <= 3; ++kind) {
            const QString table = RecordTableName(kind);
            db->dropField(table, s(kNumberColumns[kind]));
            FieldDef f = FieldDef::text(s(kNumberColumns[kind]), 12);
            f.allowZeroLength = true;
            db->addField(table, f);
            RebuildRegisterQueries(kind, *db, settings);
        }
    }
    GoodInfLine lineOf(int kind, const QString &number)
    {
        switch (kind) {
        case DocKind::StockIn:
            return line(s("螺丝"), s("一号库"), s("2"), s("2"), s("4"), s("华强公司"), number);
        case DocKind::StockOut:
            return line(s("螺丝"), s("一号库"), s("1"), s("3"), s("3"), s("车间"), number);
        case DocKind::Transfer:
            return line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("二号库"), number);
        default:
            useMode(s("外协收回"));
            return processingLine(s("螺丝"), s("一号库"), s("1"), s("外协收回"), s("2"), s("2"), number);
        }
    }
};

TEST_F(EmptyDocumentNumber, IsRefusedInEveryKindAndEveryNumberStyle)
{
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text numbers" : "whole numbers");
        if (text)
            useTextNumbers();
        for (int kind = 0; kind <= 3; ++kind) {
            SCOPED_TRACE(kind);
            views->show(kind);
            SetSysValue(s("LastCode") + QString::number(kind), s("7"), *db, ui);
            const QStringList before = dump();
            ui.clear();
            // Formerly a text number left empty was stored as Null.
            EXPECT_EQ(post(kind, lineOf(kind, QString()), s("7")), code(PostResult::Failed));
            EXPECT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.lastMessage(), postResultMessage(PostResult::Failed));
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(GetSysValue(s("LastCode") + QString::number(kind), QString(), *db, ui), s("7"));
        }
    }
}

TEST_F(EmptyDocumentNumber, ATextNumberOfBlanksIsPostedAndCancelledAsTyped)
{
    useTextNumbers();
    for (int kind = 0; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        views->show(kind);
        const QStringList before = dump();
        ASSERT_EQ(post(kind, lineOf(kind, s(" "))), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2").arg(s(kNumberColumns[kind]), RecordTableName(kind))),
                  QStringList{s(" ")});
        ASSERT_EQ(cancel(kind), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
    }
}

} // namespace
} // namespace kv::test
