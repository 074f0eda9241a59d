// A folder of .dbf tables opened as an import source whose tables are deleted, moved or renamed by
// another program while the import window lists them: choosing or importing such a table says the
// file is gone and names it. It said the file was no dBASE table.
#include "ImportFixture.h"

#include "platform/DbError.h"

#include <QDir>

namespace kv::test {
namespace {

TEST_F(ImportFixture, MaintATableOfAFolderSourceThatIsGoneIsNamedGone)
{
    const struct
    {
        const char *what;
        bool renamed;   // renamed in its folder, or deleted
        bool rows;      // its rows asked for, or its fields
    } cases[] = {
        {"deleted, its fields listed", false, false},
        {"deleted, imported", false, true},
        {"renamed, its fields listed", true, false},
        {"renamed, imported", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString first = folder.filePath(QStringLiteral("货品.dbf"));
        writeDbf(first, {{QStringLiteral("货品编码"), 'C', 10}}, {{QStringLiteral("X1")}});
        writeDbf(folder.filePath(QStringLiteral("客户.dbf")), {{QStringLiteral("客户名称"), 'C', 10}}, {{QStringLiteral("甲")}});
        auto source = OpenExternalSource(first);
        const int table = int(source->tables().indexOf(QStringLiteral("货品")));
        ASSERT_GE(table, 0);
        if (c.renamed)
            ASSERT_TRUE(QFile::rename(first, folder.filePath(QStringLiteral("旧货品.dbf"))));
        else
            ASSERT_TRUE(QFile::remove(first));
        try {
            if (c.rows)
                source->rows(table);
            else
                source->fields(table);
            ADD_FAILURE() << "a table that is gone was read";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("对不起!找不到文件 %1,它可能已被删除、移走或改名.").arg(QDir::toNativeSeparators(first)));
        }
        // The other table of the folder is read as before.
        const int other = int(source->tables().indexOf(QStringLiteral("客户")));
        ASSERT_GE(other, 0);
        EXPECT_EQ(source->fields(other), QStringList{QStringLiteral("客户名称")});
    }
}

} // namespace
} // namespace kv::test
