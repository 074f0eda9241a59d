// Repair of the damage that happens to copies: a file missing its last page (a copy cut short) and
// one with bytes flipped. What can be read comes back row by row into a new file, the damaged
// original stays beside it byte for byte, and the repair says how many rows of which tables.
#include "DatabaseTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace kv;
using namespace kv::test;

namespace {

constexpr int kGoods = 2000;
constexpr int kRecords = 500;

class PlatformRepair : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("名称"), 100)});
        db->createTable(QStringLiteral("入库记录表"), {FieldDef::longAuto(QStringLiteral("RecID")),
                                                  FieldDef::of(QStringLiteral("ID"), FieldType::Long),
                                                  FieldDef::of(QStringLiteral("数量"), FieldType::Currency)});
        Transaction t(*db);
        for (int i = 0; i < kGoods; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES(?)"),
                             {QStringLiteral("货品%1-").arg(i).repeated(3)});
        for (int i = 0; i < kRecords; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 入库记录表(ID, 数量) VALUES(?, ?)"), {i % kGoods + 1, i});
        t.commit();
        // Saved queries made after the rows: the schema then ends on the last pages of the file,
        // as in a set whose users saved queries over the years.
        for (int i = 0; i < 40; ++i)
            db->createView(QStringLiteral("查询%1").arg(i),
                           QStringLiteral("SELECT ID, 名称 FROM 货品信息表 WHERE 名称 <> '%1'")
                               .arg(QStringLiteral("很长的条件文字").repeated(20)),
                           QStringLiteral("货品信息表"));
        db.reset();
    }

    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 rowsIn(const Database::RepairReport &report, const QString &table)
    {
        for (const auto &[name, rows] : report.rows)
            if (name == table)
                return rows;
        return -1;
    }
    // Repairs the damaged file and checks what every repair must give.
    Database::RepairReport repairAndCheck(const QByteArray &damaged)
    {
        EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
        EXPECT_EQ(bytesOf(path), damaged);
        const Database::RepairReport report = Database::repair(path, kDbPassword);
        // The damaged original lies beside the new file, untouched.
        EXPECT_TRUE(QFileInfo(report.keptPath).absolutePath() == QFileInfo(path).absolutePath());
        EXPECT_NE(report.keptPath, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(bytesOf(report.keptPath), damaged);
        EXPECT_TRUE(report.summary().contains(QStringLiteral("货品信息表"))) << report.summary().toStdString();
        EXPECT_TRUE(report.summary().contains(QDir::toNativeSeparators(report.keptPath)));
        auto repaired = Database::open(path, options());
        EXPECT_TRUE(repaired->integrityCheck());
        EXPECT_EQ(repaired->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toLongLong(),
                  rowsIn(report, QStringLiteral("货品信息表")));
        // Nothing of the work files is left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : left)
            EXPECT_FALSE(name.contains(QStringLiteral("kvrepair"))) << name.toStdString();
        return report;
    }
};

TEST_F(PlatformRepair, ACopyMissingItsLastPageGivesBackEveryReadableRow)
{
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    const Database::RepairReport report = repairAndCheck(bytes);
    EXPECT_EQ(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    EXPECT_EQ(rowsIn(report, QStringLiteral("入库记录表")), kRecords);
}

TEST_F(PlatformRepair, FlippedBytesCostOnlyTheRowsOnTheDamagedPages)
{
    QByteArray bytes = bytesOf(path);
    QRandomGenerator random(19);
    // 64 bytes flipped in the pages after the first (the first holds the header).
    for (int i = 0; i < 64; ++i) {
        const int at = 4096 + int(random.bounded(quint32(bytes.size() - 4096)));
        bytes[at] = char(~bytes.at(at));
    }
    writeBytes(bytes);
    const Database::RepairReport report = repairAndCheck(bytes);
    EXPECT_GT(rowsIn(report, QStringLiteral("货品信息表")), 0);
    EXPECT_LE(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    EXPECT_GT(rowsIn(report, QStringLiteral("入库记录表")), 0);
}

TEST_F(PlatformRepair, AFailedRepairPutsTheOriginalBack)
{
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    EXPECT_EQ(errorOf([&] { Database::repair(path, QStringLiteral("wrong")); }), DbErr::WrongPassword);
    EXPECT_EQ(bytesOf(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("storage.dat")});
}

} // namespace
