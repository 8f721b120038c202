#pragma once

#include <exception>

/// The silent abort: ends an action that has nothing more to do. The application's guard swallows it
/// without a message.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

/// Raises the silent abort.
[[noreturn]] inline void Abort()
{
    throw EAbort();
}
