#pragma once
// For sequences whose every step goes on whatever the one before it met (reloading both views,
// refreshing after a command): runs one step and drops what it raised.
#include <exception>

namespace kv {

template <typename Step>
void quietly(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace kv
