// Excel 2007 workbooks as an import source: what Excel and other programs put in them (shared and
// inline texts, numbers, dates in built-in and own formats, times, yes/no, gaps) reads as the .xls
// reader gives it, and files that are no workbook are refused with a message instead of a crash.
#include "ImportFixture.h"

#include "platform/DbError.h"

#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {
namespace {

// Checks workbook reading end to end: a test makes a file in the fixture's directory, opens it
// with OpenExternalSource and compares tables, fields and rows as text. Files come from two
// makers: libxlsxwriter for ordinary workbooks, and Python's zipfile for XML that the library
// would not write. The tests on memory hand the opening to a forked child, so that a reader that
// dies shows up as a text to compare and the test program goes on.
class XlsxImportTest : public ImportFixture
{
protected:
    // Every row of the table after its field names, cells as text ("-" for an empty cell).
    static QStringList rowsOf(ImportSource &source, int table)
    {
        // An empty cell and a cell holding the text "-" come out alike here, so test data should
        // not use "-" as a value. The rows have no field names in front; tests check those through
        // fields().
        QStringList out;
        auto rows = source.rows(table);
        QVector<QVariant> values;
        while (rows->next(values)) {
            QStringList cells;
            for (const QVariant &v : values)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A workbook written with a zip tool from the parts given (name, XML), as other programs may.
    QString writeParts(const QString &name, const QList<QPair<QString, QString>> &parts)
    {
        // The checks in this helper are EXPECT and not ASSERT because a gtest ASSERT returns
        // without a value, which a function returning QString can't do. A failure is therefore
        // recorded, and the caller still gets the path.
        const QString file = dir.filePath(name);
        // The script is built up one z.write line for each part and run once at the end. Paths
        // travel as arguments, so they need no quoting; the member names are pasted between single
        // quotes and must hold no quote or backslash.
        QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n");
        QStringList args{file};
        for (const auto &part : parts) {
            // args holds the workbook's path first, so the first part is part1.xml, the second
            // part2.xml. A later call in the same test writes over these files, which does no
            // harm, as the earlier zip has its own copy of their content.
            const QString member = dir.filePath(QStringLiteral("part%1.xml").arg(args.size()));
            QFile f(member);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(part.second.toUtf8());
            // Closing flushes QFile's buffer; Python opens the file by its path and would
            // otherwise find it short.
            f.close();
            args << member;   // sys.argv[0] is "-c", so a member's file is sys.argv[its index + 1]
            // args has already grown by the member: for the first part its size is 2, and
            // sys.argv[2] is part1.xml, after "-c" at 0 and the workbook at 1.
            script += QStringLiteral("z.write(sys.argv[%1], '%2')\n").arg(args.size()).arg(part.first);
        }
        script += QStringLiteral("z.close()\n");
        EXPECT_FALSE(runPython(script, args).startsWith('!'));
        return file;
    }
};

// The columns pair values with number formats that decide how they must read: the same kind of
// stored number is a date, a time or a plain amount by its format alone.
TEST_F(XlsxImportTest, AWorkbookOfAnotherProgramReadsSheetByColumnsAndRows)
{
    const QString file = dir.filePath(QStringLiteral("other.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *goods = workbook_add_worksheet(book, "货品");
    lxw_worksheet *more = workbook_add_worksheet(book, "第二页");
    lxw_format *builtInDate = workbook_add_format(book);
    // A built-in format is known by its number only, so the reader has to know that 14 is a date
    // without a format code to look at.
    format_set_num_format_index(builtInDate, 14);
    lxw_format *chineseDate = workbook_add_format(book);
    format_set_num_format(chineseDate, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *timeOfDay = workbook_add_format(book);
    format_set_num_format(timeOfDay, "hh:mm:ss");
    lxw_format *money = workbook_add_format(book);
    // The colour names hold letters that also stand for date parts, such as the M and d of Magenta
    // and Red. The amount must still read as -7.25 and not as a date.
    format_set_num_format(money, "[Magenta]#,##0.00;[Red]-#,##0.00");
    lxw_format *quotedLetters = workbook_add_format(book);
    // The d, y and s stand inside quotes and are literal text, so 3.5 has to stay a number.
    format_set_num_format(quotedLetters, "0.00\" days\"");
    const char *names[] = {"编码", "名称", "", "数量", "单价", "日期", "入库日", "时间", "停用", "金额", "天数"};
    // The third name is empty and its cell is not written at all, which leaves a gap in the
    // heading row; the reader has to fill it with a name made from the column's number, F3.
    for (int c = 0; c < 11; ++c)
        if (*names[c])
            worksheet_write_string(goods, 0, lxw_col_t(c), names[c], nullptr);
    worksheet_write_string(goods, 1, 0, "X01", nullptr);
    worksheet_write_string(goods, 1, 1, "打印机 \"激光\" <A4>", nullptr);
    worksheet_write_number(goods, 1, 3, 12, nullptr);
    worksheet_write_number(goods, 1, 4, 1280.5, nullptr);
    worksheet_write_number(goods, 1, 5, 45296, builtInDate);                 // 2024-01-05
    worksheet_write_number(goods, 1, 6, 45352.75, chineseDate);              // 2024-03-01 18:00
    // Half a day is 12:00:00. The format has no date part, so the expected text has none either.
    worksheet_write_number(goods, 1, 7, 0.5, timeOfDay);
    worksheet_write_boolean(goods, 1, 8, 1, nullptr);
    worksheet_write_number(goods, 1, 9, -7.25, money);
    worksheet_write_number(goods, 1, 10, 3.5, quotedLetters);
    // Row 3 is left out; row 4 has a value in its last column only, and a blank styled cell.
    worksheet_write_blank(goods, 3, 0, money);
    worksheet_write_boolean(goods, 3, 8, 0, nullptr);
    worksheet_write_string(goods, 3, 1, "复印纸", nullptr);
    worksheet_write_number(more, 0, 0, 1, nullptr);
    // workbook_close writes the file and frees the book with its sheets and formats, so none of
    // these pointers may be used afterwards. Without the file the rest has nothing to read, hence
    // ASSERT.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    auto source = OpenExternalSource(file);
    EXPECT_EQ(source->tables(), (QStringList{QStringLiteral("货品"), QStringLiteral("第二页")}));
    EXPECT_EQ(source->fields(0), (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("F3"),
                                              QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("日期"),
                                              QStringLiteral("入库日"), QStringLiteral("时间"), QStringLiteral("停用"),
                                              QStringLiteral("金额"), QStringLiteral("天数")}));
    // Sheet rows 2, 3 and 4 make three, although row 3 was never written: gaps between rows are
    // counted and delivered as empty rows.
    EXPECT_EQ(source->rows(0)->count(), 3);
    // Dates are expected with a space between day and time, whereas QVariant prints a QDateTime
    // with a "T", so the source has to hand them over as text. Yes reads as -1 and no as 0. The
    // styled blank in the first column of the last row must look like a cell that is not there.
    EXPECT_EQ(rowsOf(*source, 0),
              (QStringList{QStringLiteral("X01|打印机 \"激光\" <A4>|-|12|1280.5|2024-01-05 00:00:00|2024-03-01 18:00:00|12:00:00|-1|-7.25|3.5"),
                           QStringLiteral("-|-|-|-|-|-|-|-|-|-|-"),
                           QStringLiteral("-|复印纸|-|-|-|-|-|-|0|-|-")}));
    // A sheet of one row has its names and no rows.
    EXPECT_EQ(source->fields(1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(source->rows(1)->count(), 0);
}

// Goods read from a workbook land in the goods table as the same workbook's .xls copy would.
TEST_F(XlsxImportTest, GoodsImportFromAWorkbook)
{
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "货品");
    const char *names[] = {"货品编码", "名称", "类别", "入库单价"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), names[c], nullptr);
    worksheet_write_string(sheet, 1, 0, "X01", nullptr);
    worksheet_write_string(sheet, 1, 1, "打印机", nullptr);
    worksheet_write_string(sheet, 1, 2, "办公", nullptr);
    worksheet_write_number(sheet, 1, 3, 1280.5, nullptr);
    worksheet_write_string(sheet, 2, 0, "X02", nullptr);
    worksheet_write_string(sheet, 2, 1, "复印纸", nullptr);
    // X02 gets no cell in the third column, the category; the last check of the test depends on
    // this gap.
    worksheet_write_number(sheet, 2, 3, 25, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    auto source = OpenExternalSource(file);
    // The map is made from the field names of the sheet, so the headings written above must be
    // names that mapByName can match to columns of the goods table.
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows);
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.added, 2);
    // Both prices are exact in binary, so comparing doubles for equality is sound here; a price
    // such as 0.1 would need more care.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='X01'")).toDouble(), 1280.5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='X02'")).toDouble(), 25);
    // The price check before this has shown that X02 is in the table, so a null here means an
    // empty category and not a missing row.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT 类别 FROM 货品信息表 WHERE 货品编码='X02'")).isNull());
}

// Forms Excel itself does not write but other programs do: cells without references, inline and rich
// texts with phonetic guides, formula texts, error values, ISO dates, the 1904 date system, and the
// parts named from the package root.
TEST_F(XlsxImportTest, FormsOfOtherWritersReadAsTheirValues)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // The three targets in main.xml.rels are each resolved in another way: "/sheets/one.xml" from
    // the package root, "../strings/sharedStrings.xml" up from book/, and "styles.xml" within
    // book/. The sheet ids use the prefix x in place of the usual r, so the attribute has to be
    // found by its namespace.
    const QString file = writeParts(QStringLiteral("forms.xlsx"), {
        {QStringLiteral("_rels/.rels"),
         QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"r1\" Type=\"%1/officeDocument\" Target=\"book/main.xml\"/></Relationships>").arg(rel)},
        {QStringLiteral("book/main.xml"),
         QStringLiteral("<workbook xmlns=\"%1\" xmlns:x=\"%2\"><workbookPr date1904=\"true\"/>"
                        "<sheets><sheet name=\" 客户 \" sheetId=\"1\" x:id=\"a\"/><sheet name=\"图\" sheetId=\"2\" x:id=\"missing\"/></sheets>"
                        "</workbook>").arg(ns, rel)},
        {QStringLiteral("book/_rels/main.xml.rels"),
         QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"a\" Type=\"%1/worksheet\" Target=\"/sheets/one.xml\"/>"
                        "<Relationship Id=\"s\" Type=\"%1/sharedStrings\" Target=\"../strings/sharedStrings.xml\"/>"
                        "<Relationship Id=\"t\" Type=\"%1/styles\" Target=\"styles.xml\"/></Relationships>").arg(rel)},
        {QStringLiteral("strings/sharedStrings.xml"),
         QStringLiteral("<sst xmlns=\"%1\"><si><t>名称</t></si><si><r><t>东</t></r><r><t xml:space=\"preserve\">京 </t></r>"
                        "<rPh sb=\"0\" eb=\"1\"><t>とう</t></rPh></si></sst>").arg(ns)},
        {QStringLiteral("book/styles.xml"),
         QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts><numFmt numFmtId=\"170\" formatCode=\"[$-804]yyyy/mm/dd\"/></numFmts>"
                        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/></cellXfs></styleSheet>").arg(ns)},
        {QStringLiteral("sheets/one.xml"),
         QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>"
                        "<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>城市</t></is></c><c t=\"inlineStr\"><is><t>日期</t></is></c>"
                        "<c t=\"inlineStr\"><is><t>值</t></is></c></row>"
                        "<row><c t=\"inlineStr\"><is><r><t>某</t></r><r><t>公司</t></r></is></c><c t=\"s\"><v>1</v></c>"
                        "<c s=\"1\"><v>0</v></c><c t=\"e\"><v>#DIV/0!</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>A2</f><v>某公司</v></c><c r=\"C4\" t=\"d\"><v>2024-03-01T10:00:00</v></c>"
                        "<c r=\"D4\"><v>1.5E3</v></c></row>"
                        "</sheetData></worksheet>").arg(ns)},
    });
    auto source = OpenExternalSource(file);
    // The name loses the blanks around it. The second sheet's id is "missing", which no
    // relationship carries, so that sheet is left out of the list and the workbook still opens.
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("客户")});
    // None of the heading cells has a reference, so each takes the column after the one before it.
    // The first is shared string 0, the others are inline.
    EXPECT_EQ(source->fields(0), (QStringList{QStringLiteral("名称"), QStringLiteral("城市"), QStringLiteral("日期"), QStringLiteral("值")}));
    // Shared string 1 joins its runs to "东京 " with the trailing blank kept and the phonetic text
    // left out. Style 1 leads to format 170, a date, and serial 0 in the 1904 system is
    // 1904-01-01. The error value reads as empty. The next row says r="4", so row 3 appears as an
    // empty row, and in row 4 B4 is a gap while 1.5E3 reads as 1500.
    EXPECT_EQ(rowsOf(*source, 0), (QStringList{QStringLiteral("某公司|东京 |1904-01-01 00:00:00|-"),
                                               QStringLiteral("-|-|-|-"),
                                               QStringLiteral("某公司|-|2024-03-01 10:00:00|1500")}));
}

// Excel writes a carriage return of a cell's text as _x000D_ and the underscore that starts such a
// sequence in the text itself as _x005F_: the texts read as typed, in shared, inline and formula
// texts alike, and an underscore that starts no such sequence stays as it is.
TEST_F(XlsxImportTest, EscapedCharactersOfTextsReadAsTheCharacters)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // The same escapes are put into shared, rich, inline and formula texts because each arrives by
    // its own kind of element, and decoding one kind would not show that the others are decoded.
    const QString file = writeParts(QStringLiteral("escaped.xlsx"), {
        {QStringLiteral("_rels/.rels"),
         QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"r1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>").arg(rel)},
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"备注\" sheetId=\"1\" r:id=\"a\"/></sheets>"
                        "</workbook>").arg(ns, rel)},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"a\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                        "<Relationship Id=\"s\" Type=\"%1/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>").arg(rel)},
        {QStringLiteral("xl/sharedStrings.xml"),
         QStringLiteral("<sst xmlns=\"%1\"><si><t>备注_x005F_x0031_</t></si>"
                        "<si><t>第一行_x000D_\n第二行</t></si><si><r><t>批号_x005F_</t></r><r><t>x0041_</t></r></si>"
                        "<si><t>a_b_x12_c_x00zz_</t></si></sst>").arg(ns)},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>"
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>3</v></c></row>"
                        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>制表_x0009_符_x4E2D_</t></is></c></row>"
                        "<row r=\"6\"><c r=\"A6\" t=\"str\"><f>A3</f><v>批号_x005F_x0041_</v></c></row>"
                        "</sheetData></worksheet>").arg(ns)},
    });
    auto source = OpenExternalSource(file);
    // In "备注_x005F_x0031_" the escape _x005F_ becomes an underscore, which leaves "_x0031_" in the
    // result. That must not be decoded again, or the name would end in "1".
    EXPECT_EQ(source->fields(0), QStringList{QStringLiteral("备注_x0031_")});
    // The carriage return comes from _x000D_ and the line feed from the XML itself. The rich text
    // has its escape in one run and the rest in the next, and joining them must not start a second
    // decoding to "A". _x12_ has too few digits and _x00zz_ has letters that are not hexadecimal,
    // so both stay. _x0009_ is a tab and _x4E2D_ is 中.
    EXPECT_EQ(rowsOf(*source, 0), (QStringList{QStringLiteral("第一行\r\n第二行"), QStringLiteral("批号_x0041_"),
                                               QStringLiteral("a_b_x12_c_x00zz_"), QStringLiteral("制表\t符中"),
                                               QStringLiteral("批号_x0041_")}));
}

// Three degrees of damage: a sound zip that holds no workbook, a workbook cut in half, and
// workbooks with a few bytes changed. Only DbError is caught, so an exception of another type
// leaves the test body and fails it.
TEST_F(XlsxImportTest, FilesThatAreNoWorkbookAreRefusedWithAMessage)
{
    const QString notABook = writeParts(QStringLiteral("letter.xlsx"), {{QStringLiteral("word/document.xml"), QStringLiteral("<w/>")}});
    try {
        OpenExternalSource(notABook);
        ADD_FAILURE() << "a zip file without a workbook was opened";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1000);
        EXPECT_EQ(e.message(), QStringLiteral("系统无法识别指定文件格式!请转换文件格式或获取软件升级版."));
    }

    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(good).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "S");
    // Two hundred rows of different texts and numbers give the zip enough content for the random
    // changes below to land in different parts of it.
    for (int r = 0; r < 200; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r), 0, QStringLiteral("文字%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 1, r * 1.25, nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    // Cut short: the zip's directory at its end is gone.
    const QString cut = dir.filePath(QStringLiteral("cut.xlsx"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A zip is read from the directory at its end, so the first half alone still begins like a zip
    // but can't be listed.
    out.write(original.left(original.size() / 2));
    out.close();
    try {
        auto source = OpenExternalSource(cut);
        ADD_FAILURE() << "a workbook cut short was opened";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已损坏或不完整"))) << e.message().toStdString();
    }

    // Damaged anywhere: read or refused, never a crash.
    QRandomGenerator random(20241215);
    for (int round = 0; round < 150; ++round) {
        QByteArray bytes = original;
        // bounded(8) gives 0 to 7, so a round makes 1 to 8 changes. Positions run from 4 to the
        // last byte, which keeps the four-byte signature at the start of the zip.
        const int changes = 1 + random.bounded(8);
        for (int i = 0; i < changes; ++i)
            bytes[4 + random.bounded(int(bytes.size()) - 4)] = char(random.bounded(256));
        const QString path = dir.filePath(QStringLiteral("fuzz%1.xlsx").arg(round));
        QFile fuzz(path);
        ASSERT_TRUE(fuzz.open(QIODevice::WriteOnly));
        fuzz.write(bytes);
        fuzz.close();
        // Either outcome passes, and the rows read are thrown away: walking through all tables is
        // what exercises the reader. This runs in the test program itself, so a crash would end
        // the whole run.
        try {
            auto source = OpenExternalSource(path);
            for (int t = 0; t < source->tables().size(); ++t)
                rowsOf(*source, t);
        } catch (const DbError &) {
        }
        QFile::remove(path);
    }
}

// What a workbook read in a child process comes to, the child given the memory it has and a little
// more: "refused: <message>" or the fields and rows; "ended by signal n" when it died, as the
// program dies when a file makes it take more memory than the machine has.
QString readInAChildWithLittleMemory(const QString &file, int rowsToRead)
{
    // fds[0] is the end the parent reads, fds[1] the end the child writes. Each side closes the
    // end it doesn't use.
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    // The child must never leave this block, or a second copy of the test program would go on with
    // the remaining tests. That is why every exception is caught and the block ends in _exit,
    // which also skips exit handlers and the output buffers inherited from the parent.
    if (child == 0) {
        ::close(fds[0]);
        // The address space already in use has to be known first, because RLIMIT_AS counts all of
        // it, including what came over from the parent with the fork. The line reads like "VmSize:
        // 400000 kB"; cutting 7 characters, trimming and splitting at the blank leaves 400000.
        long kb = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    kb = line.mid(7).trimmed().split(' ').value(0).toLong();
        // With a VmSize of 400000 kB the limit is 409600000 + 268435456 = 678035456 bytes, which
        // leaves the reader 256 MB of its own however large the test program has grown.
        const rlim_t bytes = rlim_t(kb) * 1024 + rlim_t(256) * 1024 * 1024;
        const rlimit memory{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &memory);
        // A child that dies here is a result and not something to debug, so it leaves no core
        // file. The alarm set next ends a reader that hangs after 60 seconds, and the parent then
        // reports the signal.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::alarm(60);
        QString out;
        try {
            auto source = OpenExternalSource(file);
            const QStringList fields = source->fields(0);
            auto rows = source->rows(0);
            // value() gives an empty string for an index outside the list, so a sheet without
            // fields is still reported. First and last name are enough to tell where the columns
            // end when there are 16384 of them.
            out = QStringLiteral("fields %1 (%2 … %3), rows %4:")
                      .arg(fields.size()).arg(fields.value(0), fields.value(fields.size() - 1)).arg(rows->count());
            QVector<QVariant> values;
            // The limit is tested before next(), so no row beyond those asked for is fetched.
            // count() above has already given the number of all rows, which lets a sheet of a
            // million rows be checked by its first two.
            for (int r = 0; r < rowsToRead && rows->next(values); ++r) {
                QStringList cells;
                // Only filled cells are printed, with columns counted from 1: values 2 and 3 in
                // the first two columns give " [1=2,2=3]", and an empty row gives " []".
                for (int c = 0; c < values.size(); ++c)
                    if (!values[c].isNull())
                        cells << QStringLiteral("%1=%2").arg(c + 1).arg(values[c].toString());
                out += QStringLiteral(" [%1]").arg(cells.join(QLatin1Char(',')));
            }
        } catch (const DbError &e) {
            out = QStringLiteral("refused: ") + e.message();
        } catch (const std::exception &e) {
            // Running out of memory usually arrives here as std::bad_alloc. The text matches none
            // of the expected ones, so the test fails and shows what happened.
            out = QStringLiteral("ended by ") + QString::fromUtf8(e.what());
        } catch (...) {
            out = QStringLiteral("ended by an exception");
        }
        const QByteArray bytesOut = out.toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(fds[1], bytesOut.constData(), size_t(bytesOut.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    char buffer[4096];
    ssize_t n = 0;
    // The loop ends when no write end is open any more, which is why the parent closed its own
    // copy first. Reading comes before waitpid: a child with more to say than the pipe holds would
    // block in write while the parent waited for its end.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal takes precedence over whatever text the child managed to send before it died.
    if (WIFSIGNALED(status))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(got);
}

// A worksheet names its cells' places itself. A place past the last row or column of a worksheet,
// or far down the sheet with the rows between empty, comes from a damaged or crafted file: it is
// refused, or read in memory that follows the cells the file holds, never the program ended by a
// sheet sized to the place (a number two thousand million rows down took tens of gigabytes).
TEST_F(XlsxImportTest, CellsPlacedAnywhereAreReadOrRefusedWithinTheMemory)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const QString refused = QStringLiteral("refused: 对不起!Excel 文件 %1 已损坏或不完整,无法读取.");
    // Rows 2 to 3001 each hold their own row number in column XFD. Spread out as a full grid that
    // is 3000 × 16384 = 49152000 cells, which even at 8 bytes each comes to about 393 MB, more
    // than the child may add.
    QString lastColumnRows;
    for (int r = 2; r <= 3001; ++r)
        lastColumnRows += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>%1</v></c></row>").arg(r);
    // The cases lie on both sides of the sheet's limits. XFD is 24 × 676 + 6 × 26 + 4 = 16384, the
    // last column, and is read; XFE is one further and is refused. Row 1048576 is read as the last
    // of 1048575 rows below the names, and 1048577 is refused. A cell outside any row counts as
    // part of the first row, and in the last case B2 comes before and after A2, with the later
    // value 3 winning.
    const struct
    {
        const char *name;
        QString sheetData;
        QString expected;   // %1: the file
    } cases[] = {
        {"a cell two thousand million rows down",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>"
                        "<row r=\"2147483647\"><c r=\"A2147483647\"><v>1</v></c></row>"), refused},
        {"a row past the last row of a sheet",
         QStringLiteral("<row r=\"1\"><c t=\"inlineStr\"><is><t>名称</t></is></c></row>"
                        "<row r=\"1048577\"><c><v>1</v></c></row>"), refused},
        {"a cell past the last column",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c><c r=\"XFE1\"><v>1</v></c></row>"), refused},
        {"a cell before any row",
         QStringLiteral("<c t=\"inlineStr\"><is><t>名称</t></is></c><row r=\"2\"><c r=\"A2\"><v>5</v></c></row>"),
         QStringLiteral("fields 1 (名称 … 名称), rows 1: [1=5]")},
        {"the last cell of a sheet alone below its names",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>"
                        "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"),
         QStringLiteral("fields 16384 (名称 … F16384), rows 1048575: [] []")},
        {"three thousand rows of one cell in the last column",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>") + lastColumnRows,
         QStringLiteral("fields 16384 (名称 … F16384), rows 3000: [16384=2] [16384=3]")},
        {"a cell given twice keeps the last",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>数量</t></is></c></row>"
                        "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>3</v></c></row>"),
         QStringLiteral("fields 2 (名称 … 数量), rows 1: [1=2,2=3]")},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The cases share one set of checks, so a failure message needs the name to tell which of
        // them it belongs to.
        SCOPED_TRACE(c.name);
        const QString file = writeParts(QStringLiteral("crafted%1.xlsx").arg(++n), {
            {QStringLiteral("_rels/.rels"),
             QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"r1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>").arg(rel)},
            {QStringLiteral("xl/workbook.xml"),
             QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"货品\" sheetId=\"1\" r:id=\"a\"/></sheets>"
                            "</workbook>").arg(ns, rel)},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"a\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>").arg(rel)},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>").arg(ns, c.sheetData)},
        });
        // Only the refusals name the file. QString::arg warns when there is no place marker to
        // replace, so the other texts are left as they are.
        const QString expected =
            c.expected.contains(QLatin1String("%1")) ? c.expected.arg(QDir::toNativeSeparators(file)) : c.expected;
        EXPECT_EQ(readInAChildWithLittleMemory(file, 2).toStdString(), expected.toStdString());
    }
}

// A workbook is a zip file: a few megabytes of it may inflate to a worksheet of many hundred. The
// worksheet is read as it inflates, in memory that follows its cells: the whole of it was held
// first, so such a file took all the memory there was and ended the program.
TEST_F(XlsxImportTest, AWorksheetThatInflatesToHundredsOfMegabytesIsReadWithinTheMemory)
{
    // The worksheet is written in pieces straight into the zip, so neither this program nor Python
    // has to hold it whole.
    const QString file = dir.filePath(QStringLiteral("inflating.xlsx"));
    // The %s marks belong to Python's formatting; the string must not go through QString::arg. One
    // filler element is 1003 bytes, a block of 1024 of them 1027072, and 320 blocks make 328663040
    // bytes, about 313 MB against the 256 MB the child may add. The filler lies between the two
    // rows, so the reader has to get past all of it to reach the 5.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n"
        "rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
        "pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('_rels/.rels', '<Relationships xmlns=\"%s\"><Relationship Id=\"r1\" Type=\"%s/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>' % (pkg, rel))\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns=\"%s\" xmlns:r=\"%s\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>' % (ns, rel))\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"%s\"><Relationship Id=\"a\" Type=\"%s/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>' % (pkg, rel))\n"
        "with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as w:\n"
        "    w.write(('<worksheet xmlns=\"%s\"><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>name</t></is></c></row>' % ns).encode())\n"
        "    filler = (b'<' + b'x' * 1000 + b'/>') * 1024\n"
        "    for i in range(320):\n"
        "        w.write(filler)\n"
        "    w.write(b'<row r=\"2\"><c><v>5</v></c></row></sheetData></worksheet>')\n"
        "z.close()\n");
    ASSERT_FALSE(runPython(script, {file}).startsWith('!'));
    // Shows that the file itself is small, so that the memory in question is that of the inflated
    // worksheet and not of the zip.
    ASSERT_LT(QFileInfo(file).size(), 16 * 1024 * 1024);
    EXPECT_EQ(readInAChildWithLittleMemory(file, 2).toStdString(), "fields 1 (name … name), rows 1: [1=5]");
}

} // namespace
} // namespace kv::test
