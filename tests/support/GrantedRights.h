#pragma once
// Rights codes written by the tests: a category's digit string with only the given rights granted.
#include "users/Rights.h"

#include <QString>

#include <initializer_list>

namespace kv::test {

inline QString granted(int category, std::initializer_list<int> rights)
{
    QString digits(rightCount(category), u'0');
    for (int i : rights)
        digits[i] = u'1';
    return digits;
}

} // namespace kv::test
