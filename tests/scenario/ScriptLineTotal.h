#pragma once
// The change script that many entry scenarios give the user: the line's total worked out from its
// quantity and price as the boxes show them, each time either of them changes.
#include <QStringList>

namespace kv::test {

inline const QStringList kLineTotalOnChange{
    QStringLiteral("' the total of the line from its quantity and price"),
    QStringLiteral("IF;#Control=总额"),
    QStringLiteral("EXIT"),
    QStringLiteral("ENDIF"),
    QStringLiteral("DIM;Long;Q;P;T"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("GETPARA;单价;Text;P"),
    QStringLiteral("SET;T;#Q*#P"),
    QStringLiteral("SETPARA;总额;Text;#T"),
};

} // namespace kv::test
