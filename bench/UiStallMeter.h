#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

// Measures how long the user-interface thread goes without turning its event loop: a timer asks
// to run every millisecond, and the longest time between two of its runs is the longest stall.
// While the loop is free the gap stays near 1 ms; anything that holds the thread shows up whole.
class UiStallMeter : public QObject {
public:
    UiStallMeter()
    {
        Ticks.setTimerType(Qt::PreciseTimer);
        Ticks.setInterval(1);
        QObject::connect(&Ticks, &QTimer::timeout, this, [this] { Tick(); });
    }

    void Start()
    {
        Longest = 0;
        Count = 0;
        Last = Clock::now();
        Ticks.start();
    }

    void Stop() { Ticks.stop(); }

    double LongestGapMs() const { return Longest; }
    long Turns() const { return Count; }

private:
    using Clock = std::chrono::steady_clock;

    void Tick()
    {
        const Clock::time_point now = Clock::now();
        Longest = std::max(Longest, std::chrono::duration<double, std::milli>(now - Last).count());
        Last = now;
        ++Count;
    }

    QTimer Ticks;
    Clock::time_point Last;
    double Longest = 0;
    long Count = 0;
};
