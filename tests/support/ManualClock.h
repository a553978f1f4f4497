#pragma once

namespace tavo::test
{
// A clock that moves only when told: timer-driven code is ticked at chosen
// times instead of sleeping. Starts well above 0 (0 often means "never").
class ManualClock
{
public:
    explicit ManualClock (double startMs = 10000.0) : nowMs (startMs) {}

    double now() const { return nowMs; }
    double advance (double ms) { nowMs += ms; return nowMs; }

private:
    double nowMs;
};
} // namespace tavo::test
