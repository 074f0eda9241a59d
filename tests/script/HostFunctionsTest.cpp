// The database host functions against a real account set: reading and writing one value, adding
// to a list table, running a statement, the record picker, rollback of a failing call, and the
// rules of script SQL (no password forms, no account, rights or lock rows, no system tables).
#include "support/DesktopLocale.h"
#include "support/LocalTimeZone.h"
#include "support/RefusedWrite.h"
#include "support/TempAccountSet.h"

#include "script/ActionScriptEngine.h"
#include "script/cEXExcute.h"

#include "platform/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {
namespace {

class HostFunctions : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价) "
                                "VALUES ('A01', '五金', '螺丝', 'M3', '个', 2.5), ('B02', '五金', '螺母', 'M3', '个', 1)"));
        ScriptEngineSetup setup;
        setup.ui = &ui;
        setup.pickRecord = [this](Database &, UserService &, const QString &table, const QString &field,
                                  const QString &search, qint32 id) {
            picks << QStringList{table, field, search, QString::number(id)};
            return picked;
        };
        engine = std::make_unique<ActionScriptEngine>(setup);
        engine->useDatabaseFunctions(*db, ui);
    }

    // Runs the lines as procedure T(R) and returns R.
    QString run(const QStringList &lines)
    {
        engine->importScripts(QStringLiteral("T(R):=") + lines.join(QStringLiteral("\r\n")));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        return engine->parameterValue(QStringLiteral("R"));
    }
    QString value(const QString &sql) { return db->scalar(sql).toString(); }
    QStringList shown() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            texts << m.text;
        return texts;
    }

    std::unique_ptr<ActionScriptEngine> engine;
    QList<QStringList> picks;
    PickedRecord picked;
};

TEST_F(HostFunctions, CatalogueHoldsTheSixFunctions)
{
    QStringList names;
    for (const auto &f : engine->functions())
        names << f->Name();
    EXPECT_EQ(names, (QStringList{"GetFromList", "UpdateList", "ExcuteSQL", "GetTBLValue", "SetTBLValue", "Debug"}));
    // The signature without its closing parenthesis still gives three text parameters.
    const cVariants &p = engine->functions().Item(QStringLiteral("updatelist")).Parametres();
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Item(3).Name(), QStringLiteral("VALUE"));
    EXPECT_EQ(engine->functions().Item(QStringLiteral("GetFromList")).Parametres().Item(4).sTyle(), 0);
}

TEST_F(HostFunctions, GetTBLValueReadsTheFirstMatchingRow)
{
    EXPECT_EQ(run({"GetTBLValue;货品信息表;名称;货品编码='A01';R"}), QStringLiteral("螺丝"));
    EXPECT_EQ(run({"DIM;String;C", "SET;C;B02", "gettblvalue;货品信息表;名称;\"货品编码='\"&#C&\"'\";R"}),
              QStringLiteral("螺母"));
    EXPECT_EQ(run({"GetTBLValue;货品信息表;名称;类别 Like '五*' AND 入库单价>2;R"}), QStringLiteral("螺丝"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The value read may be any expression over the table, written in the old dialect as the script's
// author writes it: a total, a count, a product of two columns; the source may be a join.
TEST_F(HostFunctions, GetTBLValueReadsAnExpression)
{
    const struct
    {
        const char *line;
        const char *read;
    } cases[] = {
        {"GetTBLValue;货品信息表;Sum(入库单价);类别='五金';R", "3.5"},
        {"GetTBLValue;货品信息表;Count(*);类别 Like '五*';R", "2"},
        {"GetTBLValue;货品信息表;入库单价*4;货品编码='A01';R", "10"},
        {"GetTBLValue;货品信息表;名称 & '/' & 型号;货品编码='B02';R", "螺母/M3"},
        {"GetTBLValue;货品信息表;[名称];货品编码='B02';R", "螺母"},
        {"GetTBLValue;货品信息表 AS G INNER JOIN 当前库存表 AS S ON G.ID = S.ID;Sum(S.数量);G.类别='五金';R", "7.5"},
        {"GetTBLValue;货品信息表 AS G INNER JOIN 当前库存表 AS S ON G.ID = S.ID;G.名称;S.货位='二号库';R", "螺母"},
    };
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', 5 FROM 货品信息表 WHERE 货品编码='A01'"));
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '二号库', 2.5 FROM 货品信息表 WHERE 货品编码='B02'"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run({QString::fromUtf8(c.line)}), QString::fromUtf8(c.read));
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The condition may go on with the order in which the rows are taken, as the author writes it after
// WHERE: the latest or the earliest price of a goods item, a count by groups. Such a reading failed
// as a condition with more text after it.
TEST_F(HostFunctions, GetTBLValueTakesTheRowsInTheOrderTheConditionAsks)
{
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                            "(1, 1, 1, 5, 5, '2026-03-01 00:00:00'), (1, 2, 2, 6, 12, '2026-03-02 00:00:00'), "
                            "(1, 3, 3, 4, 12, '2026-02-02 00:00:00'), (2, 4, 1, 1, 1, '2026-03-05 00:00:00')"));
    const std::pair<const char *, const char *> cases[] = {
        {"GetTBLValue;入库记录表;单价;ID=1 ORDER BY 时间 DESC;R", "6"},
        {"GetTBLValue;入库记录表;单价;ID=1 ORDER BY 时间;R", "4"},
        {"GetTBLValue;入库记录表;入库单号;ID=1 ORDER BY 总额 DESC, 时间 DESC;R", "2"},
        {"GetTBLValue;入库记录表;Format(时间,'yyyy-mm-dd');ID=1 ORDER BY 时间 DESC;R", "2026-03-02"},
        {"GetTBLValue;入库记录表;Sum(数量);时间 >= '2026-3-1' GROUP BY ID ORDER BY ID DESC;R", "1"},
        {"GetTBLValue;入库记录表;单价;ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='A01') ORDER BY 时间 DESC;R", "6"},
    };
    for (const auto &[line, expected] : cases) {
        ui.clear();
        EXPECT_EQ(run({QString::fromUtf8(line)}), QString::fromUtf8(expected)) << line;
        EXPECT_TRUE(ui.messages.isEmpty()) << line << ": " << ui.lastMessage().toStdString();
    }
}

// The first row of an order the script's author asks for follows the account set's order of texts:
// Chinese by pinyin, letter case ignored, whatever order the rows were stored in or their character
// codes give (张 U+5F20 and 中 U+4E2D come before 阿 U+963F by code, after it by pinyin).
TEST_F(HostFunctions, FirstRowOfAnOrderedReadingFollowsTheAccountSetsOrder)
{
    db->exec(QStringLiteral("DELETE FROM 货品信息表"));
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES "
                            "('C1', '五金', '张记螺丝', '', '个'), ('C2', '五金', '中华垫圈', '', '个'), "
                            "('C3', '五金', '阿里扳手', '', '个'), ('c4', '工具', 'b钳', '', '把'), ('C5', '工具', 'A锤', '', '把')"));
    const std::pair<const char *, const char *> cases[] = {
        {"GetTBLValue;货品信息表;名称;类别='五金' ORDER BY 名称;R", "阿里扳手"},
        {"GetTBLValue;货品信息表;名称;类别='五金' ORDER BY 名称 DESC;R", "中华垫圈"},
        {"GetTBLValue;货品信息表;名称;类别='工具' ORDER BY 名称;R", "A锤"},
        {"GetTBLValue;货品信息表;名称;类别='工具' ORDER BY 货品编码 DESC;R", "A锤"},
        {"GetTBLValue;货品信息表;Min(名称);类别='五金';R", "阿里扳手"},
    };
    for (const auto &[line, expected] : cases) {
        ui.clear();
        EXPECT_EQ(run({QString::fromUtf8(line)}), QString::fromUtf8(expected)) << line;
        EXPECT_TRUE(ui.messages.isEmpty()) << line << ": " << ui.lastMessage().toStdString();
    }
}

// A saved query of the account set is read like a table, by one of its columns or by an expression
// over them.
TEST_F(HostFunctions, GetTBLValueReadsASavedQuery)
{
    db->exec(QStringLiteral("CREATE VIEW 价格清单 AS SELECT 货品编码 AS 编码, 名称, 入库单价 AS 价格 FROM 货品信息表"));
    const struct
    {
        const char *line;
        const char *read;
    } cases[] = {
        {"GetTBLValue;价格清单;名称;编码='B02';R", "螺母"},
        {"GetTBLValue;价格清单;[价格];编码='A01';R", "2.5"},
        {"GetTBLValue;价格清单;Sum(价格);编码 Like '*0*';R", "3.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run({QString::fromUtf8(c.line)}), QString::fromUtf8(c.read));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ui.clear();
    }
}

// A table or a saved query named in brackets, as the old dialect writes a name, is read like one named
// without them, whatever else of the line is bracketed; such a source was not found.
TEST_F(HostFunctions, GetTBLValueReadsASourceNamedInBrackets)
{
    db->exec(QStringLiteral("CREATE VIEW 价格清单 AS SELECT 货品编码 AS 编码, 名称, 入库单价 AS 价格 FROM 货品信息表"));
    const struct
    {
        const char *line;
        const char *read;
    } cases[] = {
        {"GetTBLValue;[货品信息表];名称;货品编码='A01';R", "螺丝"},
        {"GetTBLValue; [货品信息表] ;[名称];[货品编码]='B02';R", "螺母"},
        {"GetTBLValue;[货品信息表];Sum(入库单价);类别='五金';R", "3.5"},
        {"GetTBLValue;[价格清单];价格;编码='A01';R", "2.5"},
        {"GetTBLValue;[价格清单];Count(*);[价格]>1 ORDER BY 1;R", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ui.clear();
        EXPECT_EQ(run({QString::fromUtf8(c.line)}), QString::fromUtf8(c.read));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
    // A yes/no column of a bracketed table still reads as True or False.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex=1 WHERE 货品编码='A01'"));
    EXPECT_EQ(run({"GetTBLValue;[货品信息表];Complex;货品编码='A01';R"}), QStringLiteral("True"));
}

// A yes/no column reads as True or False, as the old run time wrote a Boolean, whichever number the
// file holds for yes, or the word another tool wrote; written back through SetTBLValue the text
// keeps its meaning.
TEST_F(HostFunctions, GetTBLValueReadsYesNoAsTrueOrFalse)
{
    db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES ('甲', 1, 0), ('乙', -1, 0), "
                            "('丙', 'True', 'False'), ('丁', 'true', '0')"));
    const struct
    {
        const char *line;
        const char *read;
    } cases[] = {
        {"GetTBLValue;客户信息表;Supplier;客户名称='甲';R", "True"},
        {"GetTBLValue;客户信息表;Supplier;客户名称='乙';R", "True"},
        {"GetTBLValue;客户信息表;Customer;客户名称='甲';R", "False"},
        {"GetTBLValue;客户信息表;Supplier;客户名称='丙';R", "True"},
        {"GetTBLValue;客户信息表;Customer;客户名称='丙';R", "False"},
        {"GetTBLValue;客户信息表;Supplier;客户名称='丁';R", "True"},
        {"GetTBLValue;客户信息表;Customer;客户名称='丁';R", "False"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run({QString::fromUtf8(c.line)}), QString::fromLatin1(c.read));
    }
    EXPECT_EQ(run({"DIM;String;V", "GetTBLValue;客户信息表;Supplier;客户名称='甲';V", "SetTBLValue;客户信息表;Customer;客户名称='甲';#V",
                   "GetTBLValue;客户信息表;Customer;客户名称='甲';R"}),
              QStringLiteral("True"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A yes/no column read through a saved query, or through a source the script writes as a join, reads
// as True or False as it does from its table, whichever form the file holds for it: there it read as
// the number or word stored (1, -1, True), and a script comparing it with True took a kit for plain
// goods.
TEST_F(HostFunctions, YesNoReadThroughAQueryReadsAsFromItsTable)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, Complex) VALUES ('K1', '甲', 1), ('K2', '乙', -1), "
                            "('K3', '丙', 'True'), ('K4', '丁', 'false'), ('K5', '戊', 0)"));
    db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
    db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东五金')"));
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 经办人ID, Sup_ID, BID) "
                            "SELECT ID, 7, 1, 1, 1, '2026-03-05 09:30:00', 1, 1, 0 FROM 货品信息表 WHERE 货品编码 >= 'K'"));
    db->exec(QStringLiteral("CREATE VIEW 套件清单 AS SELECT 货品编码 AS 编码, Complex AS 是否套件 FROM 货品信息表"));
    const struct
    {
        const char *code, *read;
    } marks[] = {{"K1", "True"}, {"K2", "True"}, {"K3", "True"}, {"K4", "False"}, {"K5", "False"}};
    for (const auto &m : marks) {
        const QString code = QString::fromLatin1(m.code);
        for (const QString &line :
             {QStringLiteral("GetTBLValue;货品信息表;Complex;货品编码='%1';R"), QStringLiteral("GetTBLValue;套件清单;是否套件;编码='%1';R"),
              QStringLiteral("GetTBLValue;入库登记表;套件;货品编码='%1';R"),
              QStringLiteral("GetTBLValue;货品信息表 AS G INNER JOIN 入库记录表 AS R ON R.ID = G.ID;G.Complex;G.货品编码='%1';R")}) {
            SCOPED_TRACE(line.arg(code).toStdString());
            ui.clear();
            EXPECT_EQ(run({line.arg(code)}), QString::fromLatin1(m.read));
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        }
    }
    // What is worked out of a yes/no column is a number as the query gives it.
    EXPECT_EQ(run({"GetTBLValue;套件清单;Count(是否套件);编码 Like 'K*';R"}), QStringLiteral("5"));
}

TEST_F(HostFunctions, GetTBLValueWithoutRowShowsAndEmpties)
{
    EXPECT_EQ(run({"SET;R;old", "GetTBLValue;货品信息表;名称;货品编码='ZZZ';R", "SET;R;#R&\"|\""}), QStringLiteral("|"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("指定条件记录不存在!"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
}

TEST_F(HostFunctions, TableAndFieldAreCheckedAgainstTheSchema)
{
    for (const char *line : {"GetTBLValue;没有的表;名称;1=1;R", "GetTBLValue;货品信息表;名称||'x';1=1;R",
                             "GetTBLValue;货品信息表;no_such;1=1;R", "SetTBLValue;货品信息表;no_such;1=1;x",
                             "SetTBLValue;没有的表;名称;1=1;x", "UpdateList;货品信息表;no_such;x"}) {
        SCOPED_TRACE(line);
        ui.clear();
        EXPECT_EQ(run({"SET;R;old", QString::fromUtf8(line), "SET;R;#R&\"|\""}).endsWith(u'|'), true);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("2"));
}

// A value the field's type cannot take and a call without a condition are reported in words: the
// warning they showed was an empty box.
TEST_F(HostFunctions, SetTBLValueStoresTheValueAsItsType)
{
    run({"SetTBLValue;货品信息表;名称;货品编码='A01';O'Brien", "SetTBLValue;货品信息表;入库单价;类别='五金';3.25"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("O'Brien"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(入库单价) FROM 货品信息表")), QStringLiteral("6.5"));

    // A value the field cannot take changes nothing and is reported.
    run({"SetTBLValue;货品信息表;入库单价;1=1;abc"});
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(入库单价) FROM 货品信息表")), QStringLiteral("6.5"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A price or a quantity typed in full-width forms (１２．５, １，０００) is written as the number it
// shows, a date so typed as the date; a full-width text that is no number is still refused.
TEST_F(HostFunctions, FullWidthNumbersAndDatesAreStoredAsTheyShow)
{
    const std::pair<const char *, const char *> cases[] = {
        {"１２．５", "12.5"}, {"１，０００", "1000"}, {"　３　", "3"}, {"－２", "-2"},
    };
    for (const auto &[typed, stored] : cases) {
        SCOPED_TRACE(typed);
        ui.clear();
        run({QStringLiteral("SetTBLValue;货品信息表;入库单价;货品编码='A01';%1").arg(QString::fromUtf8(typed))});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")), QString::fromUtf8(stored));
    }
    // A date typed in full-width forms is the date it shows.
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES (1, 7, 1, 1, 1, '2026-01-05 00:00:00')"));
    ui.clear();
    run({"SetTBLValue;入库记录表;时间;入库单号=7;２０２６－０３－０１　０９：３０：００"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 时间 FROM 入库记录表 WHERE 入库单号=7")), QStringLiteral("2026-03-01 09:30:00"));
    // A full-width number read from a text field into a numeric variable is that number.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 型号='１２．５' WHERE 货品编码='B02'"));
    EXPECT_EQ(run({"DIM;Double;Q", "GetTBLValue;货品信息表;型号;货品编码='B02';Q", "SET;R;#Q"}), QStringLiteral("12.5"));
    ui.clear();
    run({"SetTBLValue;货品信息表;入库单价;货品编码='A01';１２ａ"});
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("-2"));
}

TEST_F(HostFunctions, UpdateListAddsOnlyMissingValues)
{
    db->createTable(QStringLiteral("单位表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("单位"), 20),
                     [] { FieldDef f = FieldDef::text(QStringLiteral("说明"), 20); f.required = true; return f; }(),
                     [] { FieldDef f = FieldDef::of(QStringLiteral("日期"), FieldType::Date); f.required = true; return f; }(),
                     [] { FieldDef f = FieldDef::of(QStringLiteral("次数"), FieldType::Long); f.required = true; return f; }(),
                     FieldDef::text(QStringLiteral("备注"), 20),
                     [] { FieldDef f = FieldDef::of(QStringLiteral("附注"), FieldType::Memo); f.required = true; return f; }()});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    run({"UpdateList;单位表;单位;箱", "UpdateList;单位表;单位;箱", "updatelist;单位表;单位;箱", "UpdateList;单位表;单位;O'箱"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 单位表")), QStringLiteral("2"));
    QSqlQuery q = db->exec(QStringLiteral("SELECT 单位, 说明, 日期, 次数, 备注, 附注 FROM 单位表 ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("箱"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("N/A"));
    const QDateTime stamped = QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_GE(stamped, before);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_TRUE(q.value(4).isNull());
    // A long text is none of the short text type: its default is the 0 of "all other types".
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("0"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("O'箱"));

    // The field named in another letter case still gets the value; a value present in another case counts.
    run({"UpdateList;货品信息表;货品编码;a01"});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("2"));
}

TEST_F(HostFunctions, ExcuteSQLRunsTheOldDialect)
{
    run({"ExcuteSQL;UPDATE 货品信息表 SET 型号 = \"M4\" WHERE 货品编码 Like 'A*'"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 型号 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("M4"));
    EXPECT_EQ(value(QStringLiteral("SELECT 型号 FROM 货品信息表 WHERE 货品编码='B02'")), QStringLiteral("M3"));
}

TEST_F(HostFunctions, FailingStatementIsRolledBackAndTheScriptGoesOn)
{
    // The second row would take a code the unique index already holds.
    run({"ExcuteSQL;UPDATE 货品信息表 SET 货品编码='SAME', 名称='改'", "SET;R;after"});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("after"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 名称='改'")), QStringLiteral("0"));
    EXPECT_EQ(db->transactionDepth(), 0);
    // The writer lock was given back: the program writes again.
    db->beginTrans();
    db->exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"=1-\"No\" WHERE ID=1"));
    db->commitTrans();
}

TEST_F(HostFunctions, AccountRightsAndLockRowsAreRefused)
{
    const QString accounts = value(QStringLiteral("SELECT group_concat(Value) FROM 系统信息表 WHERE Type='Operator'"));
    const QString rows = value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表"));
    for (const char *line : {"ExcuteSQL;UPDATE 系统信息表 SET Value='x' WHERE Type='Operator'",
                             "ExcuteSQL;DELETE FROM 系统信息表 WHERE ID=1",
                             "ExcuteSQL;DELETE FROM 系统信息表",
                             "ExcuteSQL;INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'evil', 'pw')",
                             "ExcuteSQL;DROP TABLE 系统信息表",
                             "ExcuteSQL;SELECT * FROM MSysKV_Info",
                             "ExcuteSQL;DELETE FROM MSysKV_Fields",
                             "SetTBLValue;系统信息表;Value;Type='Operator';evil",
                             "UpdateList;系统信息表;Type;Operator2"}) {
        SCOPED_TRACE(line);
        ui.clear();
        run({QString::fromUtf8(line)});
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
        // DROP is no statement of the old dialect at all; everything else is refused as not allowed.
        if (!QString::fromUtf8(line).contains(QLatin1String("DROP"))) {
            EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("不允许"))) << ui.lastMessage().toStdString();
        }
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Value) FROM 系统信息表 WHERE Type='Operator'")), accounts);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表")), rows);

    // The program's own writes to those rows are not affected afterwards.
    db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=Demo WHERE Type='Operator'"));
}

TEST_F(HostFunctions, PasswordFormsReadAsNothing)
{
    ASSERT_FALSE(value(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='Operator'")).isEmpty());
    EXPECT_EQ(run({"SET;R;x", "GetTBLValue;系统信息表;Demo;Type='Operator';R", "SET;R;#R&\"|\""}), QStringLiteral("|"));
    // The condition sees no password form either.
    EXPECT_EQ(run({"GetTBLValue;系统信息表;Value;Type='Operator' AND Demo IS NULL;R"}),
              value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Operator'")));
}

TEST_F(HostFunctions, GetFromListWritesTheChoice)
{
    picked = {QStringLiteral("B02"), 2};
    // #V hands V's value to the picker and takes the choice back; a plain V hands the name V.
    EXPECT_EQ(run({"DIM;Long;ID", "DIM;String;V", "SET;V;\"  B0 \"", "GetFromList;货品信息表;货品编码;#V;ID",
                   "SET;R;#V&\"/\"&#ID"}),
              QStringLiteral("B02/2"));
    EXPECT_EQ(run({"DIM;Long;ID", "DIM;String;V", "GetFromList;货品信息表;货品编码;V;ID", "SET;R;#V&\"/\"&#ID"}),
              QStringLiteral("B02/2"));
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks.at(0), (QStringList{"货品信息表", "货品编码", "B0", "0"}));
    EXPECT_EQ(picks.at(1), (QStringList{"货品信息表", "货品编码", "V", "0"}));

    picked = {QString(), 0};
    EXPECT_EQ(run({"DIM;Long;ID", "DIM;String;V", "SET;ID;5", "GetFromList;货品信息表;货品编码;V;ID",
                   "SET;R;#V&\"/\"&#ID"}),
              QStringLiteral("/0"));
}

TEST_F(HostFunctions, TypedAnswersAreStoredAsWrittenAndChangeNoStatement)
{
    // Texts a user types into an input box reach SetTBLValue and UpdateList through a variable;
    // quotes, semicolons, comment marks and wildcards in them are data, never SQL.
    db->createTable(QStringLiteral("单位表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("单位"), 50)});
    const QString answers[] = {
        QStringLiteral("x'); DELETE FROM 货品信息表; --"),
        QStringLiteral("螺丝' OR '1'='1"),
        QStringLiteral("He said \"hi\""),
        QStringLiteral("A*"),
        QStringLiteral("50% off_"),
        QStringLiteral("箱'');--"),
    };
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        ui.clear();
        ui.answerInput(answer);
        EXPECT_EQ(run({"DIM;String;V;W", "INPUTBOX;V;名称?", "SetTBLValue;货品信息表;名称;货品编码='A01';#V",
                       "UpdateList;单位表;单位;#V", "UpdateList;单位表;单位;#V",
                       "GetTBLValue;货品信息表;名称;货品编码='A01';W", "SET;R;#W"}),
                  answer);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 单位表 WHERE 单位=?"), {answer}).toInt(), 1);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='B02'")), QStringLiteral("螺母"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 单位表")), QString::number(std::size(answers)));
}

TEST_F(HostFunctions, ValuesOfNumberAndDateFields)
{
    // A number field takes the script's decimal text as a number; a document time is accepted in
    // its stored form; GetTBLValue hands both back as text.
    db->createTable(QStringLiteral("记录表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Double),
                     FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
    db->exec(QStringLiteral("INSERT INTO 记录表 (名称) VALUES ('甲')"));
    EXPECT_EQ(run({"DIM;Double;A;B", "SET;A;0.1", "SET;B;#A+0.2", "SetTBLValue;记录表;金额;名称='甲';#B",
                   "SetTBLValue;记录表;时间;名称='甲';2026-12-15 08:30:05",
                   "GetTBLValue;记录表;金额;名称='甲';R"}),
              QStringLiteral("0.3"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 金额 FROM 记录表")), QStringLiteral("0.3"));
    EXPECT_EQ(value(QStringLiteral("SELECT 时间 FROM 记录表")),
              QStringLiteral("2026-12-15 08:30:05"));
    // A sum the database worked out reads as the run time writes a number, with at most 15
    // significant digits, so that it compares equal to the amount a script writes.
    EXPECT_EQ(run({"ExcuteSQL;UPDATE 记录表 SET 金额=0.1+0.2 WHERE 名称='甲'", "GetTBLValue;记录表;金额;名称='甲';R",
                   "IF;#R=0.3", "SET;R;#R&\" equal\"", "ENDIF"}),
              QStringLiteral("0.3 equal"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    db->exec(QStringLiteral("UPDATE 记录表 SET 金额=0.3"));
    // A number field refuses a text, reports it and keeps its value; the script goes on.
    ui.clear();
    EXPECT_EQ(run({"SetTBLValue;记录表;金额;名称='甲';abc", "SET;R;after"}), QStringLiteral("after"));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT 金额 FROM 记录表")), QStringLiteral("0.3"));
    // An absent value cannot be read as text: reported, and the variable is emptied.
    ui.clear();
    db->exec(QStringLiteral("INSERT INTO 记录表 (名称) VALUES ('乙')"));
    EXPECT_EQ(run({"SET;R;old", "GetTBLValue;记录表;金额;名称='乙';R", "SET;R;#R&\"|\""}), QStringLiteral("|"));
    EXPECT_EQ(ui.messages.size(), 1);
}

// A script cannot write #date# ("#" marks its variables), so its filters write dates as texts; the
// old engine read them as dates against a date field. A month's records therefore run from its first
// day up to midnight of its last day, however the dates are written.
TEST_F(HostFunctions, FilterWithDatesWrittenAsTextsFindsTheMonth)
{
    db->createTable(QStringLiteral("记录表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::of(QStringLiteral("金额"), FieldType::Long),
                     FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
    db->exec(QStringLiteral("INSERT INTO 记录表 (金额, 时间) VALUES (1, '2024-01-31 23:59:59'), (2, '2024-02-01 00:00:00'), "
                            "(4, '2024-02-29 00:00:00'), (8, '2024-02-29 10:00:00'), (16, '2024-03-01 00:00:00')"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 >= '2024-2-1' AND 时间 <= '2024-2-29';R"}), QStringLiteral("6"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 Between '2024/2/1' And '2024-02-29';R"}), QStringLiteral("6"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 >= '2024-2-1' AND 时间 < '2024-3-1';R"}), QStringLiteral("14"));
    // A period given end first is the same period, as the old engine took its bounds in either order.
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 Between '2024-02-29' And '2024/2/1';R"}), QStringLiteral("6"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 Not Between '2024-02-29' And '2024-2-1';R"}), QStringLiteral("25"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);金额 Between 8 And 2;R"}), QStringLiteral("14"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 Between '2024-2-29' And DateAdd('d', 0, '2024-2-1');R"}), QStringLiteral("6"));
    EXPECT_EQ(run({"GetTBLValue;记录表;Sum(金额);时间 Not Between DateAdd('m', 1, '2024-1-29') And '2024-2-1';R"}), QStringLiteral("25"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A date typed as this system's long date, 2024年2月29日, as users type it into an input box and as
// the format Long Date writes it, is that date to every host function: written, added to a list,
// inserted by a statement and asked for in a condition. Taken as a text, a condition on it found no
// row at all and said nothing, and a date the script had formatted could not be written back.
TEST_F(HostFunctions, DatesWrittenAsTheLongDateOfTheLocale)
{
    db->createTable(QStringLiteral("记录表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Long),
                     FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
    db->exec(QStringLiteral("INSERT INTO 记录表 (名称, 金额, 时间) VALUES ('甲', 1, '2024-01-31 23:59:59'), "
                            "('乙', 2, '2024-02-01 00:00:00'), ('丙', 4, '2024-02-29 10:00:00'), ('丁', 8, '2024-03-01 00:00:00')"));
    const struct
    {
        const char *lines, *read, *times;
    } cases[] = {
        {"SetTBLValue;记录表;时间;名称='甲';2024年2月29日", "",
         "2024-02-29 00:00:00|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        {"SetTBLValue;记录表;时间;名称='甲';2026年12月31日 23:59:59", "",
         "2026-12-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        // Typed with an input method in full-width mode.
        {"SetTBLValue;记录表;时间;名称='甲';２０２４年２月２９日　２３：５９", "",
         "2024-02-29 23:59:00|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        // Read, formatted as the long date and written back: the day, at midnight.
        {"DIM;String;V\r\nGetTBLValue;记录表;时间;名称='丙';V\r\nFORMAT;V;#V;Long Date\r\nSET;R;#V\r\n"
         "SetTBLValue;记录表;时间;名称='丙';#V",
         "2024年2月29日", "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 00:00:00|2024-03-01 00:00:00"},
        {"GetTBLValue;记录表;Sum(金额);时间 Between '2024年2月1日' And '2024年2月29日';R", "2",
         "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        {"GetTBLValue;记录表;Sum(金额);时间 >= '2024年2月1日' AND 时间 < '2024年3月1日';R", "6",
         "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        {"ExcuteSQL;INSERT INTO 记录表 (名称, 时间) VALUES ('戊', '2024年2月29日')", "",
         "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00|2024-02-29 00:00:00"},
        // A list of days holds the day once, however it was written.
        {"UpdateList;记录表;时间;2024年3月1日\r\nUpdateList;记录表;时间;2024-3-1", "",
         "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00"},
        {"UpdateList;记录表;时间;2024年3月2日\r\nUpdateList;记录表;时间;2024-03-02 00:00:00", "",
         "2024-01-31 23:59:59|2024-02-01 00:00:00|2024-02-29 10:00:00|2024-03-01 00:00:00|2024-03-02 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        db->exec(QStringLiteral("DELETE FROM 记录表 WHERE ID > 4"));
        db->exec(QStringLiteral("UPDATE 记录表 SET 时间 = CASE ID WHEN 1 THEN '2024-01-31 23:59:59' WHEN 2 THEN '2024-02-01 00:00:00' "
                                "WHEN 3 THEN '2024-02-29 10:00:00' ELSE '2024-03-01 00:00:00' END"));
        ui.clear();
        EXPECT_EQ(run(QString::fromUtf8(c.lines).split(QStringLiteral("\r\n"))), QString::fromUtf8(c.read));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(时间, '|') FROM (SELECT 时间 FROM 记录表 ORDER BY ID)")),
                  QString::fromUtf8(c.times));
    }
}

TEST_F(HostFunctions, NumbersAreStoredAsTheirFieldKeepsThem)
{
    // A whole-number field keeps the value rounded half to even, a currency field four decimals.
    db->createTable(QStringLiteral("计数表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20),
                     FieldDef::of(QStringLiteral("次数"), FieldType::Long),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
    db->exec(QStringLiteral("INSERT INTO 计数表 (名称) VALUES ('甲'), ('乙')"));
    run({"SetTBLValue;计数表;次数;名称='甲';2.5", "SetTBLValue;计数表;次数;名称='乙';3.5",
         "SetTBLValue;计数表;金额;名称='甲';1.23456", "UpdateList;计数表;次数;7.5"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(次数, '|') FROM (SELECT 次数 FROM 计数表 ORDER BY ID)")),
              QStringLiteral("2|4|8"));
    EXPECT_EQ(value(QStringLiteral("SELECT 金额 FROM 计数表 WHERE 名称='甲'")), QStringLiteral("1.2346"));
}

// An amount read with GetTBLValue is the amount the set holds, to its last decimal, however large:
// written back with SetTBLValue it leaves the set as it was. Cut to fifteen digits,
// 123456789012.3456 read .346 and 12345678901234.5678 three cents more.
TEST_F(HostFunctions, LargeAmountsReadAndWrittenBackStayAsTheyWere)
{
    for (const char *amount : {"123456789012.3456", "12345678901234.5678", "-98765432109.8765", "0.0001", "1234.5678"}) {
        SCOPED_TRACE(amount);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=%1 WHERE 货品编码='A01'").arg(QString::fromLatin1(amount)));
        const QString stored = value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'"));
        const QString read = run({"GetTBLValue;货品信息表;入库单价;货品编码='A01';R",
                                  "SetTBLValue;货品信息表;入库单价;货品编码='A01';#R"});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")), stored) << read.toStdString();
        EXPECT_EQ(read.left(15), QString::fromLatin1(amount).left(15));
    }
}

// A list of numbers already has a value when a row holds it as the field keeps it: an amount
// typed with a fifth decimal, or a count typed with a fraction, is added once, and the same
// value typed again (or typed as the field shows it) finds that row and adds nothing.
TEST_F(HostFunctions, UpdateListFindsANumberAsItsFieldKeepsIt)
{
    db->createTable(QStringLiteral("价格表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::of(QStringLiteral("次数"), FieldType::Long),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
    run({"UpdateList;价格表;金额;1.23456", "UpdateList;价格表;金额;1.23456", "UpdateList;价格表;金额;1.2346",
         "UpdateList;价格表;金额;0.00005", "UpdateList;价格表;金额;0",
         "UpdateList;价格表;次数;7.5", "UpdateList;价格表;次数;7.5", "UpdateList;价格表;次数;8", "UpdateList;价格表;次数;6.5"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(金额, '|') FROM (SELECT 金额 FROM 价格表 WHERE 金额 IS NOT NULL ORDER BY ID)")),
              QStringLiteral("1.2346|0.0"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(次数, '|') FROM (SELECT 次数 FROM 价格表 WHERE 次数 IS NOT NULL ORDER BY ID)")),
              QStringLiteral("8|6"));
}

// A value the field cannot hold and a missing condition are reported in words that say what went
// wrong, each in one warning box, and the script goes on; the box used to be empty.
TEST_F(HostFunctions, RefusedValuesAndMissingConditionsSayWhy)
{
    const struct
    {
        const char *line;
        const char *shown;
    } cases[] = {
        {"SetTBLValue;货品信息表;入库单价;货品编码='A01';abc", "数据类型不匹配: 字段[入库单价]不能存放[abc]."},
        {"SetTBLValue;货品信息表;访问时间;货品编码='A01';明天", "数据类型不匹配: 字段[访问时间]不能存放[明天]."},
        {"UpdateList;客户信息表;Supplier;是", "数据类型不匹配: 字段[Supplier]不能存放[是]."},
        {"GetTBLValue;货品信息表;名称;;R", "SQL 语法错误: 缺少条件 (在语句末尾)"},
        {"SetTBLValue;货品信息表;名称; ;新名", "SQL 语法错误: 缺少条件 (在语句末尾)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ui.clear();
        EXPECT_EQ(run({QString::fromUtf8(c.line), "SET;R;#R&\"after\""}), QStringLiteral("after"));
        EXPECT_EQ(shown(), QStringList{QString::fromUtf8(c.shown)});
    }
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("2.5"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringLiteral("0"));
}

// A list of numbers or dates has no entry for an empty value: a field left empty on the form and
// handed to UpdateList is refused as a value the field cannot hold, each time, and adds no row. It
// was searched as an absent value, which no row ever equals, so every call added another row.
TEST_F(HostFunctions, AnEmptyValueIsNoEntryOfANumberOrDateList)
{
    db->createTable(QStringLiteral("计数表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::of(QStringLiteral("次数"), FieldType::Long),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Currency),
                     FieldDef::of(QStringLiteral("日期"), FieldType::Date)});
    for (const char *field : {"次数", "金额", "日期"}) {
        SCOPED_TRACE(field);
        ui.clear();
        const QString line = QStringLiteral("UpdateList;计数表;%1;#U").arg(QString::fromUtf8(field));
        EXPECT_EQ(run({"DIM;String;U", line, line, "SET;R;after"}), QStringLiteral("after"));
        const QString refused = QStringLiteral("数据类型不匹配: 字段[%1]不能存放[].").arg(QString::fromUtf8(field));
        EXPECT_EQ(shown(), (QStringList{refused, refused}));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 计数表")), QStringLiteral("0"));
    }
}

// A reading that failed leaves its variable empty, and a script that goes on and writes it back
// into a number or date field is refused there, as any other text such a field cannot hold: the
// goods keep their stock value, price and visiting time. Written, the empty text left the stock
// value without any value at all, and no later posting of the goods got past it.
TEST_F(HostFunctions, AnEmptyValueLeavesANumberOrDateFieldAsItWas)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=50, 访问时间='2026-12-01 08:00:00' WHERE 货品编码='A01'"));
    const QStringList before = {value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")),
                                value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")),
                                value(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码='A01'"))};
    const struct
    {
        const char *field;
        const char *given;   // the value argument, after the failed reading into V
    } cases[] = {{"库存总额", "#V"}, {"入库单价", "#V"}, {"访问时间", "#V"}, {"库存总额", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.given);
        ui.clear();
        const QString write = QStringLiteral("SetTBLValue;货品信息表;%1;货品编码='A01';%2")
                                  .arg(QString::fromUtf8(c.field), QString::fromUtf8(c.given));
        EXPECT_EQ(run({"DIM;String;V", "GetTBLValue;货品信息表;库存总额;货品编码='Z99';V", write, "SET;R;after"}),
                  QStringLiteral("after"));
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("指定条件记录不存在!"),
                                        QStringLiteral("数据类型不匹配: 字段[%1]不能存放[].").arg(QString::fromUtf8(c.field))}));
        EXPECT_EQ((QStringList{value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")),
                               value(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='A01'")),
                               value(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码='A01'"))}),
                  before);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 库存总额 IS NULL OR 入库单价 IS NULL")),
              QStringLiteral("0"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A write the account set refuses at the call's first step, the writer lock (a full disk, a file
// made read-only): the user is told that failure once, not that another user holds the lock, the
// set is as it was and the script goes on; the same script run again afterwards writes once.
TEST_F(HostFunctions, ARefusedLockSaysWhyOnceAndTheSameCallWritesLater)
{
    db->createTable(QStringLiteral("单位表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("单位"), 20)});
    const struct
    {
        const char *line, *check, *before, *after;
    } cases[] = {
        {"UpdateList;单位表;单位;箱", "SELECT group_concat(单位) FROM 单位表", "", "箱"},
        {"SetTBLValue;货品信息表;型号;货品编码='A01';M5", "SELECT 型号 FROM 货品信息表 WHERE 货品编码='A01'", "M3", "M5"},
        {"ExcuteSQL;UPDATE 货品信息表 SET 入库单价 = 入库单价 + 1 WHERE 货品编码='B02'",
         "SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='B02'", "1", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString lines = QString::fromUtf8(c.line);
        const QString check = QString::fromUtf8(c.check);
        {
            RefusedWrite refused(*db, QStringLiteral("系统信息表"), RefusedWrite::Write::Update, {},
                                 QStringLiteral("磁盘已满"));
            ui.clear();
            EXPECT_EQ(run({lines, "SET;R;after"}), QStringLiteral("after"));
            ASSERT_EQ(shown(), QStringList{QStringLiteral("磁盘已满")});
            EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
            EXPECT_EQ(value(check), QString::fromUtf8(c.before));
            EXPECT_EQ(db->transactionDepth(), 0);
        }
        ui.clear();
        run({lines});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(check), QString::fromUtf8(c.after));
    }
}

// A script's values on desktops set up differently: numbers written with a point, document times in
// their stored form, and the stamp UpdateList gives a required date, all stored and read back as the
// script wrote them or as the desktop's clock showed, whatever the language and the time zone, also
// at a time that summer time skips (02:30 on 29 March in Berlin, 8 March in New York) or passes
// twice (25 October in Berlin), and at the last second of a local day.
TEST_F(HostFunctions, ValuesAreStoredAlikeOnEveryDesktop)
{
    db->createTable(QStringLiteral("记录表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20),
                     FieldDef::of(QStringLiteral("金额"), FieldType::Currency),
                     FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
    db->createTable(QStringLiteral("单位表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("单位"), 20),
                     [] { FieldDef f = FieldDef::of(QStringLiteral("日期"), FieldType::Date); f.required = true; return f; }()});
    const char *times[] = {"2026-03-29 02:30:00", "2026-10-25 02:30:00", "2026-03-08 02:30:00", "2026-12-31 23:59:59",
                           "2027-01-01 00:00:00"};
    const char *zones[] = {"Asia/Shanghai", "UTC", "Europe/Berlin", "America/New_York"};
    const char *desktops[] = {"zh_CN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    QStringList unavailable;
    int row = 0;
    for (const char *desktop : desktops) {
        DesktopLocale locale(desktop);
        if (!locale.available()) {
            unavailable << QString::fromLatin1(desktop);
            continue;
        }
        for (const char *zone : zones) {
            LocalTimeZone tz(zone);
            for (const char *time : times) {
                SCOPED_TRACE(std::string(desktop) + " " + zone + " " + time);
                ui.clear();
                const QString name = QStringLiteral("行%1").arg(++row);
                db->exec(QStringLiteral("INSERT INTO 记录表 (名称) VALUES ('%1')").arg(name));
                const QString read = run({QStringLiteral("SetTBLValue;记录表;时间;名称='%1';%2").arg(name, QString::fromLatin1(time)),
                                          QStringLiteral("SetTBLValue;记录表;金额;名称='%1';1234.50").arg(name),
                                          QStringLiteral("DIM;String;T;A"),
                                          QStringLiteral("GetTBLValue;记录表;时间;名称='%1';T").arg(name),
                                          QStringLiteral("GetTBLValue;记录表;金额;名称='%1';A").arg(name),
                                          QStringLiteral("SET;R;#T&\"|\"&#A")});
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                EXPECT_EQ(value(QStringLiteral("SELECT 时间 FROM 记录表 WHERE 名称='%1'").arg(name)), QString::fromLatin1(time));
                EXPECT_EQ(value(QStringLiteral("SELECT 金额 FROM 记录表 WHERE 名称='%1'").arg(name)), QStringLiteral("1234.5"));
                EXPECT_EQ(read, QString::fromLatin1(time) + QStringLiteral("|1234.5"));

                // The stamp of a new list row is the desktop's clock as it reads (which never reads a
                // time that summer time skips).
                const QDateTime now = QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!now.isValid())
                    continue;
                engine->useClock([now] { return now; });
                run({QStringLiteral("UpdateList;单位表;单位;%1").arg(name)});
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                EXPECT_EQ(value(QStringLiteral("SELECT 日期 FROM 单位表 WHERE 单位='%1'").arg(name)),
                          now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                EXPECT_EQ(value(QStringLiteral("SELECT substr(日期, 1, 10) FROM 单位表 WHERE 单位='%1'").arg(name)),
                          QString::fromLatin1(time).left(10));
            }
        }
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << "not installed and not compiled: " << unavailable.join(u' ').toStdString();
}

TEST_F(HostFunctions, DebugDoesNothing)
{
    EXPECT_EQ(run({"Debug;anything", "SET;R;ok"}), QStringLiteral("ok"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Statements a stored script may carry that would write a file of their own choosing, open another
// file as a second database, or change how the account set is kept: none of them does, and the
// script is told why; the account set stays as it was.
TEST_F(HostFunctions, StatementsReachingOutsideTheAccountSetAreRefused)
{
    const QString outside = QFileInfo(path).absolutePath() + QStringLiteral("/外面.db");
    const QString journalBefore = value(QStringLiteral("PRAGMA journal_mode"));
    const QString countBefore = value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表"));
    const QString lines[] = {
        QStringLiteral("ExcuteSQL;VACUUM INTO '%1'").arg(outside),
        QStringLiteral("ExcuteSQL;ATTACH DATABASE '%1' AS x").arg(outside),
        QStringLiteral("ExcuteSQL;PRAGMA journal_mode=OFF"),
        QStringLiteral("ExcuteSQL;PRAGMA writable_schema=1"),
        QStringLiteral("ExcuteSQL;SELECT load_extension('%1')").arg(outside),
        QStringLiteral("GetTBLValue;货品信息表;load_extension('%1');1=1;R").arg(outside),
    };
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        ui.clear();
        run({line});
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_EQ(db->transactionDepth(), 0);
        EXPECT_EQ(value(QStringLiteral("PRAGMA journal_mode")), journalBefore);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), countBefore);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("SQL 语法错误: 不支持的 SQL 语句"))
                    || ui.messages.at(0).text.startsWith(QStringLiteral("不允许调用函数")))
            << ui.lastMessage().toStdString();
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {
// A value that a user types, or that a row holds, joined by the script into a quoted literal of its
// statement or condition stays that literal: an answer x' OR '1'='1 finds and changes no row (where
// it changed every goods item), a name with an apostrophe is found and written. What the author joins
// outside a literal (a condition kept whole in a variable, a number) is SQL as before.
TEST_F(HostFunctions, ValuesJoinedIntoQuotedLiteralsStayLiterals)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='O''Brien 螺丝' WHERE 货品编码='A01'"));
    const QStringList lines{
        "DIM;String;V;W;C;N",
        "INPUTBOX;V;编码?",
        "GetTBLValue;货品信息表;名称;\"货品编码='\"&#V&\"'\";W",
        "ExcuteSQL;\"UPDATE 货品信息表 SET 型号='Z' WHERE 货品编码='\"&#V&\"'\"",
        "SetTBLValue;货品信息表;单位;\"货品编码 = '\" & #V & \"'\";箱",
        // The name read back from the row, with its apostrophe, finds that row again.
        "GetTBLValue;货品信息表;名称;货品编码='A01';N",
        "GetTBLValue;货品信息表;货品编码;\"名称='\"&#N&\"'\";C",
        "SET;R;#W&\"|\"&#C",
    };
    struct Case
    {
        const char *answer;
        const char *r;          // the name found for the answer, and the code found by the name
        int changed;            // goods items whose model and unit the statements changed
        int messages;
    };
    const Case cases[] = {
        {"A01", "O'Brien 螺丝|A01", 1, 0},
        {"x' OR '1'='1", "|A01", 0, 1},        // no row has that code: GetTBLValue says so
        {"B02' OR 货品编码 LIKE '%", "|A01", 0, 1},
        {"B02'--", "|A01", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.answer));
        EXPECT_EQ(run(lines), QString::fromUtf8(c.r));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 型号='Z'")).toInt(), c.changed);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 单位='箱'")).toInt(), c.changed);
        EXPECT_EQ(ui.messages.size(), c.messages) << shown().join(QStringLiteral(" | ")).toStdString();
        if (c.messages) {
            EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("指定条件记录不存在!"));
        }
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 型号='M3', 单位='个'"));
    }

    // A condition the author keeps whole in a variable, and a number joined outside any literal.
    ui.clear();
    EXPECT_EQ(run({"DIM;String;C;W", "DIM;Long;P", "SET;C;\"货品编码='B02'\"", "SET;P;2",
                   "GetTBLValue;货品信息表;名称;#C;W", "SET;R;#W",
                   "ExcuteSQL;\"UPDATE 货品信息表 SET 型号='Z' WHERE 入库单价>\"&#P"}),
              QStringLiteral("螺母"));
    EXPECT_TRUE(ui.messages.isEmpty()) << shown().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(货品编码) FROM 货品信息表 WHERE 型号='Z'")), QStringLiteral("A01"));
}

// Scripts writing the account set again and again in a program of their own, for the test below to
// kill: each round raises every goods item's warning level by one in one statement and moves one unit
// of stock value from one item to the other in two, reporting each round once it is written.
constexpr const char *kKilledScriptSet = "KV_KILLED_SCRIPT_SET";

TEST(HostFunctionsKilledChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kKilledScriptSet))
        GTEST_SKIP() << "runs only as the child of the killed-script test";
    OpenOptions options;
    options.password = kTestPassword;
    auto db = Database::open(qEnvironmentVariable(kKilledScriptSet), options);
    ScriptedUserService ui;
    ScriptEngineSetup setup;
    setup.ui = &ui;
    ActionScriptEngine engine(setup);
    engine.useDatabaseFunctions(*db, ui);
    engine.importScripts(QStringLiteral("T:=ExcuteSQL;UPDATE 货品信息表 SET 警戒库存 = 警戒库存 + 1\r\n"
                                        "ExcuteSQL;UPDATE 货品信息表 SET 库存总额 = 库存总额 - 1 WHERE 货品编码='A01'\r\n"
                                        "ExcuteSQL;UPDATE 货品信息表 SET 库存总额 = 库存总额 + 1 WHERE 货品编码='B02'"));
    for (int round = 1;; ++round) {
        QVariantList none;
        engine.Excute(QStringLiteral("T"), none);
        if (!ui.messages.isEmpty()) {
            std::printf("FAILED %s\n", qPrintable(ui.messages.first().text));
            std::fflush(stdout);
            return;
        }
        std::printf("ROUND %d\n", round);
        std::fflush(stdout);
    }
}

// The program killed while a document script writes (switched off at the wall, ended from the task
// list): the reopened account set is sound, every statement is there whole or not at all (each item's
// warning level raised as often as the others', the stock value moved between the two items adding
// up as before), every round reported written is there, and the next script writes at once, with no
// lock left behind.
TEST_F(HostFunctions, KilledWhileAScriptWritesTheNextScriptFindsWholeStatementsAndNoLock)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 警戒库存 = 0, 库存总额 = 100"));
    engine.reset();
    db.reset();
    QRandomGenerator random(20261218);
    qint64 reported = 0, unitsBehind = 0;
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKilledScriptSet), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HostFunctionsKilledChild.Run")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains("ROUND") && child.state() == QProcess::Running && waited.elapsed() < 30000) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QThread::msleep(20 + random.bounded(200));
        ASSERT_EQ(child.state(), QProcess::Running) << output.toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        ASSERT_FALSE(output.contains("FAILED")) << output.toStdString();
        const qsizetype last = output.lastIndexOf("ROUND ");
        ASSERT_GE(last, 0);
        reported += output.mid(last + 6, output.indexOf('\n', last) - last - 6).toLongLong();

        OpenOptions options;
        options.password = kTestPassword;
        db = Database::open(path, options);
        QString report;
        EXPECT_TRUE(db->integrityCheck(&report)) << report.toStdString();
        // One statement is whole: both items raised alike.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT 警戒库存) FROM 货品信息表")), QStringLiteral("1"));
        const qint64 raised = value(QStringLiteral("SELECT MIN(警戒库存) FROM 货品信息表")).toLongLong();
        // Every reported round is there; at most the one that was running besides.
        EXPECT_GE(raised, reported);
        EXPECT_LE(raised, reported + 1);
        reported = raised;
        // Each move is two statements: the one killed between them has taken its unit from A01
        // only. Either way no value is lost or made beyond that one unit.
        const qint64 a = value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")).toLongLong();
        const qint64 b = value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='B02'")).toLongLong();
        EXPECT_TRUE(a + b == 200 || a + b == 199) << a << " + " << b;
        // A round killed between its raise and its move leaves the value one unit short of the
        // rounds: at most one more such unit with every kill.
        const qint64 behind = raised - (100 - a);
        EXPECT_GE(behind, unitsBehind);
        EXPECT_LE(behind, unitsBehind + 1);
        unitsBehind = behind;

        // The next script writes at once: no lock or marker left behind.
        ScriptEngineSetup setup;
        setup.ui = &ui;
        engine = std::make_unique<ActionScriptEngine>(setup);
        engine->useDatabaseFunctions(*db, ui);
        ui.clear();
        run({"SetTBLValue;货品信息表;型号;货品编码='B02';M9"});
        EXPECT_TRUE(ui.messages.isEmpty()) << shown().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 型号 FROM 货品信息表 WHERE 货品编码='B02'")), QStringLiteral("M9"));
        // (The unit a killed move took from A01 alone is given to B02, so the next round starts at 200.)
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额 = 200 - (SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01') WHERE 货品编码='B02'"));
        engine.reset();
        db.reset();
    }
}

} // namespace
} // namespace kv::test
