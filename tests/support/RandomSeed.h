#pragma once
// The seed of a random-order test: the one the environment variable names, else the test's own.
// It is printed before the first step, so that a failing run can be run again from it.
#include <cstdlib>
#include <iostream>

namespace kv::test {

inline unsigned randomSeed(const char *variable, unsigned fallback)
{
    unsigned seed = fallback;
    if (const char *given = std::getenv(variable))
        seed = unsigned(std::strtoul(given, nullptr, 10));
    std::cout << "[ seed     ] " << variable << '=' << seed << std::endl;
    return seed;
}

} // namespace kv::test
