#pragma once
// An account set with a few goods, employees and customers, .dbf and .xls files written as other
// programs write them, and a mapping of source fields to target fields by their names.
#include "ExchangeFiles.h"
#include "support/TempAccountSet.h"

#include "core/WorkingSettings.h"
#include "maintenance/ImportEngine.h"
#include "maintenance/ImportSources.h"
#include "platform/TextUtil.h"

#include <QDateTime>
#include <QFile>

#include <shapefil.h>

namespace kv::test {

struct DbfField
{
    QString name;
    char type;   // 'C', 'N', 'L', 'D'
    int width;
    int decimals = 0;
};

// A dBASE III table in GBK, as shapelib writes it. Values: text, or "" for an empty value.
inline void writeDbf(const QString &path, const QList<DbfField> &fields, const QList<QStringList> &rows)
{
    QString base = path;
    base.chop(4);
    DBFHandle h = DBFCreateEx(QFile::encodeName(base).constData(), "LDID/122");
    ASSERT_NE(h, nullptr);
    for (const DbfField &f : fields)
        DBFAddNativeFieldType(h, toGbk(f.name).constData(), f.type, f.width, f.decimals);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c) {
            const QString v = rows[r].value(c);
            if (v.isEmpty())
                DBFWriteNULLAttribute(h, r, c);
            else if (fields[c].type == 'D')
            {
                QByteArray digits = v.toLatin1();
                DBFWriteAttributeDirectly(h, r, c, digits.data());
            }
            else if (fields[c].type == 'N')
                DBFWriteDoubleAttribute(h, r, c, v.toDouble());
            else
                DBFWriteStringAttribute(h, r, c, toGbk(v).constData());
        }
    DBFClose(h);
}

// An .xls workbook of one sheet written by xlwt: the first row the names, then the rows.
inline QByteArray writeXls(const QString &path, const QString &sheet, const QStringList &names,
                           const QList<QVariantList> &rows)
{
    QString script = QStringLiteral("import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet(%1)\n")
                         .arg(QStringLiteral("'") + sheet + QStringLiteral("'"));
    for (int c = 0; c < names.size(); ++c)
        script += QStringLiteral("s.write(0, %1, '%2')\n").arg(c).arg(names[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant v = rows[r][c];
            const QString literal = v.typeId() == QMetaType::QString ? QStringLiteral("'") + v.toString() + QStringLiteral("'")
                                                                      : v.toString();
            script += QStringLiteral("s.write(%1, %2, %3)\n").arg(r + 1).arg(c).arg(literal);
        }
    script += QStringLiteral("b.save(sys.argv[1])\n");
    return runPython(script, {path});
}

// Rows handed over as a sheet holds them.
class ListedRows : public ImportRows
{
public:
    explicit ListedRows(QList<QVariantList> rows) : m_rows(std::move(rows)) {}
    int count() const override { return int(m_rows.size()); }
    bool next(QVector<QVariant> &values) override
    {
        if (m_next >= m_rows.size())
            return false;
        values = QVector<QVariant>(m_rows[m_next].begin(), m_rows[m_next].end());
        ++m_next;
        return true;
    }

private:
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

class ImportFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES "
                                "('A01', '电器', '电视机', 'T-1', '台'), ('B02', '家具', '红木椅子', 'Y-2', '把')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Customer) VALUES ('某公司', 1), ('O''Brien', 1)"));
    }

    // The mapping of a target table with every source field mapped to the target field of its name.
    ImportTableMap mapByName(const QString &table, const QStringList &sourceFields)
    {
        ImportTableMap map = BuildImportFields(*db, table, settings, ui, now);
        for (ImportField &f : map.fields)
            for (int i = 0; i < sourceFields.size(); ++i)
                if (sourceFields[i] == f.Name) {
                    f.SourceFields = QString::number(i);
                    f.Selected = true;
                }
        return map;
    }

    ImportSummary run(ImportTableMap &map, ImportRows &rows, ImportOptions options = {})
    {
        ImportRequest request{*db, ui, settings, map.table, map.fields, map.uniqueKeys, rows, options, false, {}, {}};
        request.hooks.showErrors = [this](const QStringList &errors) { shownErrors = errors; };
        return ImportTable(request);
    }

    qint64 count(const QString &sql) { return db->scalar(sql).toLongLong(); }

    WorkingSettings settings;
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 30));
    QStringList shownErrors;
};

} // namespace kv::test
