#pragma once
// The handler guard: every slot and event handler of the framework runs inside it. `Abort` ends
// the handler silently; any other exception goes to the error box through the prompt seam.
#include <QString>
#include <functional>

namespace nv {

// Runs `fn`; returns false when it ended by an exception.
bool guarded(const std::function<void()> &fn);

// Wraps a callable for connect(): the slot runs guarded.
template <typename F>
auto guard(F fn)
{
    return [fn = std::move(fn)](auto &&...args) {
        guarded([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

// Where the guard sends an error's text. The prompt seam installs its error box when it is
// linked into the program; a program without it (the exchange simulator) writes to standard
// error.
using GuardReporter = void (*)(const QString &text);
void setGuardReporter(GuardReporter report);

} // namespace nv
