// The record picker while the user keeps working around it: a button that opens it clicked twice in
// quick succession, and a picker opened and closed over and over in one run of the program.
#include "PickerFixture.h"
#include "QueuedDoubleClick.h"
#include "support/ui/DialogsDriver.h"

#include "core/TrackQuery.h"
#include "core/frmTrack.h"
#include "support/OpenFiles.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// The code box and its browse button as the windows that use the picker have them: the button opens
// the goods picker on the box's text and puts the code chosen into the box.
class CodeBox : public QWidget
{
public:
    explicit CodeBox(std::function<TrackServices()> services) : m_services(std::move(services))
    {
        code = new QLineEdit(this);
        browse = new QPushButton(QStringLiteral("..."), this);
        auto *row = new QHBoxLayout(this);
        row->addWidget(code);
        row->addWidget(browse);
        QObject::connect(browse, &QPushButton::clicked, this, [this] {
            qint32 id = 0;
            const QString picked = TrackLookup(m_services(), code->text(), id, 0);
            if (!picked.isEmpty())
                code->setText(picked);
        });
    }
    QLineEdit *code = nullptr;
    QPushButton *browse = nullptr;

private:
    std::function<TrackServices()> m_services;
};

// Answers every picker that comes up, as the user does: once shown, the row wanted is clicked and
// taken with 插入 (or the picker closed with 关闭 when no row is wanted). Counts the pickers shown.
class PickerAnswers : public QObject
{
public:
    explicit PickerAnswers(QString wanted) : m_wanted(std::move(wanted))
    {
        auto *timer = new QTimer(this);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, this, [this] { answer(); });
        timer->start();
    }
    int shown = 0;

private:
    void answer()
    {
        auto *d = qobject_cast<frmTrack *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool())
            return;
        d->setProperty("answered", true);
        ++shown;
        QAbstractItemModel *rows = d->dbgTrack->model();
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (rows->index(r, 0).data().toString() != m_wanted)
                continue;
            const QRect cell = d->dbgTrack->visualRect(rows->index(r, 0));
            QTest::mouseClick(d->dbgTrack->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    }
    QString m_wanted;
};

class CorePickerAtWork : public PickerFixture
{
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        for (const char *code : {"A1", "A2", "B1"})
            database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES(?, '配件', '螺丝', ?)"),
                            {QString::fromLatin1(code), QString::fromLatin1(code)});
    }
    TrackServices services() { return TrackServices{database(), ui, settings.get(), false, {}}; }
};

TEST_F(CorePickerAtWork, AButtonDoubleClickedOpensOnePicker)
{
    CodeBox box([this] { return services(); });
    activate(&box);
    box.code->setText(QStringLiteral("A"));
    PickerAnswers answers(QStringLiteral("A2"));
    doubleClickQueued(box.browse);
    QTest::qWait(300);
    EXPECT_EQ(answers.shown, 1) << "the second click of the double click opened the picker again";
    EXPECT_EQ(box.code->text(), QStringLiteral("A2"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

int openFiles() { return openFileCount(); }

TEST_F(CorePickerAtWork, APickerOpenedAgainAndAgainLeavesNothingBehind)
{
    CodeBox box([this] { return services(); });
    activate(&box);
    PickerAnswers answers(QStringLiteral("B1"));
    const auto pickOnce = [&](const QString &text) {
        box.code->setText(text);
        QTest::mouseClick(box.browse, Qt::LeftButton);
    };
    pickOnce(QStringLiteral("B"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int files = openFiles();
    const int windows = int(QApplication::topLevelWidgets().size());
    const int children = int(box.findChildren<QObject *>().size());
    for (int i = 0; i < 12; ++i)
        pickOnce(i % 2 ? QStringLiteral("B") : QStringLiteral("nothing"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers.shown, 13);
    EXPECT_EQ(box.code->text(), QStringLiteral("B1"));
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
    EXPECT_EQ(int(box.findChildren<QObject *>().size()), children);
    EXPECT_EQ(database().busyStatements(), 0);
}

} // namespace
