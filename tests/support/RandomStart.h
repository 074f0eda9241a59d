#pragma once
// The starting number of a random-order test: the one the environment variable names, else the test's own.
// It is printed before the first step, so that a failing run can be run again from it.
#include <cstdlib>
#include <iostream>

namespace kv::test {

inline unsigned randomStart(const char *variable, unsigned fallback)
{
    unsigned startNumber = fallback;
    if (const char *given = std::getenv(variable))
        startNumber = unsigned(std::strtoul(given, nullptr, 10));
    std::cout << "[ start    ] " << variable << '=' << startNumber << std::endl;
    return startNumber;
}

} // namespace kv::test
