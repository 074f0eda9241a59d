// Opening the entry window on a posted record and with user fields in the modes whose buttons and
// labels were placed by the mode: what the record loader leaves must survive the rest of the opening,
// and the rows added below the fixed fields carry the mode's button places with them.
#include "EntryFixture.h"

#include <QGroupBox>
#include <QStatusBar>
#include <QTest>

namespace kv::test {
namespace {

class EntryOpenModify : public EntryFixture
{
protected:
    // The first processing mode of the list and another one, as the account set holds them.
    void SetUp() override
    {
        EntryFixture::SetUp();
        QSqlQuery q = data().exec(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' ORDER BY ID"));
        while (q.next())
            modes << long(q.value(0).toLongLong());
        ASSERT_GE(modes.size(), 2);
    }

    QList<long> modes;
};

// The loader runs after the processing layout cleared the related record: the record's mode and its
// related record stay in force, and the mode list shows no choice of its own that would reload them.
TEST_F(EntryOpenModify, ProcessingRecordKeepsItsModeAndRelatedRecord)
{
    posting.ModifyMode = 1;
    posting.CurrentDumpMode.RalRecID = 77;   // left over from an earlier line
    const long recordMode = modes.last();
    int reads = 0;
    long ralRecSeenByLoader = -1;
    loadRecordInfo = [&](GoodInfLine &line) {
        ++reads;
        ralRecSeenByLoader = posting.CurrentDumpMode.RalRecID;
        line.sTexts = QStringList{"五金", "螺栓", "M8", "一库", "个", "张三", "甲厂", "记录的方式"};
        line.sValues = QStringList{"15", "2", "3", "6", "A01"};
        posting.CurrentDumpMode.DumpID = recordMode;
        posting.CurrentDumpMode.RalRecID = 9;
        return true;
    };
    auto w = open(3);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(ralRecSeenByLoader, 0);
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, recordMode);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 9);
    ASSERT_GE(w->cmbGoodInf[7]->count(), 2);
    EXPECT_EQ(w->cmbGoodInf[7]->currentIndex(), -1);
    EXPECT_TRUE(w->cmbGoodInf[7]->isEnabled());
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000015"));
    EXPECT_FALSE(w->cmdCommand[1]->isEnabled());
    EXPECT_TRUE(w->cmdCommand[2]->isEnabled());
    EXPECT_TRUE(w->lastBillCode().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());

    // Not modifying: the first mode is chosen and loaded.
    posting.ModifyMode = 0;
    w = open(3);
    EXPECT_EQ(w->cmbGoodInf[7]->currentIndex(), 0);
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, w->cmbGoodInf[7]->itemData(0).toInt());
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
}

// A number with letters is not a number for the eight-zero pattern: it is shown as recorded.
TEST_F(EntryOpenModify, LetterNumberOfTheRecordIsShownAsRecorded)
{
    settings.AlphaNo = true;
    posting.ModifyMode = 1;
    loadRecordInfo = [](GoodInfLine &line) {
        line.sValues = QStringList{"CK0042", "2", "", "", "A01"};
        return true;
    };
    auto w = open(1);
    EXPECT_EQ(frmInOut::Tag(w->txtGoodInf[0]), QStringLiteral("00000000"));
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("CK0042"));
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("2.00"));
    // Priced by the program in this set (consumption mode), as a new stock-out line is.
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("自动"));
}

// Numbers that may carry letters are texts: the number of the record being modified is its document,
// digits only or not, and stays as recorded whether or not the user passes through its box; only a
// number typed over it is padded as the box pads every typed number.
TEST_F(EntryOpenModify, DigitNumberOfTheRecordStaysAsRecordedUnderLetterNumbers)
{
    settings.AlphaNo = true;
    ASSERT_TRUE(settings.AutoFormat);
    posting.ModifyMode = 1;
    loadRecordInfo = [](GoodInfLine &line) {
        line.sValues = QStringList{"0000042", "2", "", "", "A01"};
        return true;
    };
    auto w = open(1);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QLineEdit *number = w->txtGoodInf[0];
    EXPECT_EQ(number->text(), QStringLiteral("0000042"));

    number->setFocus();
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("0000042"));
    number->setFocus();
    QTest::keyClick(number, Qt::Key_End);
    QTest::keyClick(number, Qt::Key_Space);
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("0000042"));

    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("43"));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("00000043"));
}

// In processing the buttons were moved and narrowed and the related-record labels shown; the rows of
// user fields move them all down together and keep the processing places.
TEST_F(EntryOpenModify, ProcessingUserFieldsMoveButtonsAndRelatedRecordLabelsDown)
{
    settings.ActionEXDefs[3] = QStringLiteral("批号,,0;车号,,0;用途,,0");
    auto w = open(3);
    const int frameHeight = 2160 + 2 * 384 + 414;
    EXPECT_EQ(w->twips(w->Frame).height(), frameHeight);
    const int b = 480 + frameHeight + 100;
    EXPECT_EQ(w->twips(w->cmdCommand[0]), QRect(150, b, 1110, 300));
    EXPECT_EQ(w->twips(w->cmdCommand[1]), QRect(3250, b, 980, 300));
    EXPECT_EQ(w->twips(w->cmdCommand[2]), QRect(4300, b, 800, 300));
    EXPECT_EQ(w->twips(w->cmdCommand[3]), QRect(5180, b, 800, 300));
    EXPECT_EQ(w->twips(w->lblInfo[2]), QRect(1320, b, 1860, 300));
    const QRect info = w->twips(w->lblInfo[1]);
    EXPECT_EQ(info.left(), 1350);
    EXPECT_NEAR(info.top() + info.height() / 2.0, b + 150, 1.0);
    EXPECT_EQ(w->innerHeightTwips(), b + 300 + 50 + 285);
    EXPECT_EQ(w->twips(w->stbTipInf).top(), b + 300 + 50);

    // The boxes take the look of the number box as it stands then; the processing-mode combo does
    // not count among the rows, since it stands above the frame.
    for (int box : {5, 6, 7}) {
        SCOPED_TRACE(box);
        EXPECT_EQ(w->txtGoodInf[box]->toolTip(), w->txtGoodInf[0]->toolTip());
        EXPECT_TRUE(w->txtGoodInf[box]->isEnabled());
    }
    EXPECT_EQ(w->twips(w->txtGoodInf[7]).top(), 2160 + 2 * 384);
    EXPECT_EQ(w->Label1[15]->text(), QStringLiteral("用途:"));
    EXPECT_EQ(w->twips(w->Label1[15]).right(), w->twips(w->Label1[0]).right());
    // Tab order: the party, then caption and box per field, then the buttons.
    EXPECT_EQ(w->TabIndex(w->cmbGoodInf[6]), 26);
    EXPECT_EQ(w->TabIndex(w->Label1[13]), 27);
    EXPECT_EQ(w->TabIndex(w->txtGoodInf[5]), 28);
    EXPECT_EQ(w->TabIndex(w->Label1[15]), 31);
    EXPECT_EQ(w->TabIndex(w->txtGoodInf[7]), 32);
    EXPECT_EQ(w->TabIndex(w->cmdCommand[0]), 33);
    EXPECT_EQ(w->TabIndex(w->cmdCommand[3]), 36);

    // The keyboard follows the same order.
    QStringList chain;
    QWidget *it = w->cmbGoodInf[6];
    for (int step = 0; step < 6; ++step) {
        it = it->nextInFocusChain();
        while (it->focusPolicy() == Qt::NoFocus || it->parentWidget() == w->cmbGoodInf[6])
            it = it->nextInFocusChain();
        chain << it->objectName();
    }
    EXPECT_EQ(chain, (QStringList{"txtGoodInf_5", "txtGoodInf_6", "txtGoodInf_7", "cmdCommand_0", "cmdCommand_1",
                                  "cmdCommand_2"}));
}

// The transfer layout moves both partner captions with their combos into the price row.
TEST_F(EntryOpenModify, TransferCaptionsFollowTheirCombosUp)
{
    auto w = open(2);
    EXPECT_EQ(w->twips(w->Label1[10]).top(), w->twips(w->Label1[8]).top());
    EXPECT_EQ(w->twips(w->Label1[11]).top(), w->twips(w->Label1[9]).top());
    EXPECT_LT(w->twips(w->Label1[11]).right(), 3960);
    EXPECT_GT(w->twips(w->Label1[11]).left(), 1060 + 1800);
    EXPECT_EQ(w->twips(w->cmdCommand[0]).top(), 3265 - 400);
}

} // namespace
} // namespace kv::test
