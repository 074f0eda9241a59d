// Calls of the document scripts in an order nobody planned, as the entry window makes them: a field
// changed by a script queues its change procedure behind the running one; a failure or STOP ends
// the run and drops what was queued; a procedure may leave echo skipping on for the rest of its run
// but never for the next run; loops, branches, unknown names and surplus arguments come between.
// After every call the field, the calls the host functions saw, the messages and the parameters
// must be those of a model the test keeps itself. The calls come from a printed starting number.
#include "ScriptFixture.h"

#include <cstdio>
#include <random>

namespace kv::test {
namespace {

class ScriptQueueRandomOrder : public ScriptFixture {};

TEST_F(ScriptQueueRandomOrder, CallsInAnyOrderLeaveWhatTheModelSays)
{
    load({{QStringLiteral("OnChange(Control)"), {"DIM;Long;V", "GETPARA;数量;Text;V", "Seen;#Control&\":\"&#V"}},
          {QStringLiteral("Add(N As Numeric)"),
           {"DIM;Long;Q", "GETPARA;数量;Text;Q", "SET;Q;#Q+#N", "SETPARA;数量;Text;#Q", "Seen;\"add:\"&#Q", "SET;N;#Q"}},
          {QStringLiteral("FailAfter(N As Numeric)"), {"SETPARA;数量;Text;#N", "MOD;N;1;0", "Seen;never"}},
          {QStringLiteral("Stopper(N)"), {"SETPARA;数量;Text;0", "SET;N;changed", "STOP", "Seen;never"}},
          {QStringLiteral("Loopy(N As Numeric)"),
           {"DIM;Long;I", "DO", "SET;I;#I+1", "Seen;#I", "EXITDO;#I-#N", "LOOP", "SET;N;#I"}},
          {QStringLiteral("Ifs(N As Numeric)"),
           {"IF;#N>2", "Seen;big", "ELSEIF;#N>0", "Seen;small", "ELSE", "Seen;none", "ENDIF"}},
          {QStringLiteral("Unclosed(N)"), {"IF;1", "Seen;open", "SET;N;x"}},
          {QStringLiteral("Quiet(N As Numeric)"),
           {"Seen;before", "DIM;Long;Q", "GETPARA;数量;Text;Q", "SET;Q;#Q+#N", "SETPARA;数量;Text;#Q", "ECHO;ON",
            "Seen;hidden"}}});

    const unsigned startNumber = 1218;
    std::printf("start %u\n", startNumber);
    RecordProperty("start", std::to_string(startNumber));
    std::mt19937 rng(startNumber);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    long field = 0; // the quantity field, a whole number
    box.setProperty("Text", QStringLiteral("0"));
    QStringList seen;
    const int amounts[] = {1, 2, -1, 3, 0};

    for (int step = 0; step < 400; ++step) {
        ui.clear();
        fake->seen.clear();
        QStringList expectSeen;
        int expectMessages = 0;
        const int n = amounts[pick(int(std::size(amounts)))];
        QString name;
        QVariantList args{n};
        std::optional<QString> expectN; // the parameter N after the call
        switch (pick(9)) {
        case 0:
        case 1:
            name = QStringLiteral("Add");
            field += n;
            expectSeen << QStringLiteral("add:%1").arg(field);
            // The field's change runs after the procedure; a change to the same text is no change.
            if (n != 0)
                expectSeen << QStringLiteral("数量:%1").arg(field);
            expectN = QString::number(field);
            break;
        case 2:
            name = QStringLiteral("FailAfter");
            // The field took the value before the failure; its change is dropped with the run.
            field = n;
            expectMessages = 1;
            expectN = QString::number(n);
            break;
        case 3:
            name = QStringLiteral("Stopper");
            field = 0;
            expectMessages = 1;
            expectN = QString::number(n);
            break;
        case 4:
            name = QStringLiteral("Loopy");
            for (int i = 1; i <= std::max(n, 0) + 1; ++i)
                expectSeen << QString::number(i);
            expectN = QString::number(std::max(n, 0) + 1);
            break;
        case 5:
            name = QStringLiteral("Ifs");
            expectSeen << (n > 2 ? QStringLiteral("big") : n > 0 ? QStringLiteral("small") : QStringLiteral("none"));
            expectN = QString::number(n);
            break;
        case 6:
            name = QStringLiteral("Unclosed");
            expectSeen << QStringLiteral("open");
            expectMessages = 1;
            // A failed run copies nothing back.
            expectN = QString::number(n);
            break;
        case 7:
            name = QStringLiteral("Quiet");
            field += n;
            // Echo skipping stays on for the change procedure queued in the same run.
            expectSeen << QStringLiteral("before");
            expectN = QString::number(n);
            break;
        case 8:
            if (pick(2) == 0) {
                name = QStringLiteral("NoSuchProcedure");
            } else {
                // One argument more than Ifs declares: said, and nothing runs.
                name = QStringLiteral("Ifs");
                args << 1;
                expectMessages = 1;
            }
            break;
        }
        SCOPED_TRACE(QStringLiteral("step %1: %2(%3) start %4").arg(step).arg(name).arg(n).arg(startNumber).toStdString());
        engine->Excute(name, args);
        EXPECT_FALSE(engine->running());
        EXPECT_EQ(box.property("Text").toString().toLong(), field) << box.property("Text").toString().toStdString();
        EXPECT_EQ(fake->seen, expectSeen);
        EXPECT_EQ(int(ui.messages.size()), expectMessages) << shown().join(u'|').toStdString();
        if (expectN) {
            EXPECT_EQ(engine->parameterValue(QStringLiteral("N")), *expectN);
        }
        seen << fake->seen;
    }
    // Echo skipping hid every line after it.
    EXPECT_FALSE(seen.contains(QStringLiteral("hidden")));
}

} // namespace
} // namespace kv::test
