#pragma once
// The engine's progress meter: a titled count of steps a long operation
// advances. Headless, the meter shows nothing; it keeps its title and count
// so that a host or a test can ask how far the last operation went.
#include <string>

class ProgressMeter {
public:
    // Opens the meter with the number of steps to come.
    ProgressMeter(const char* title, int steps);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    // One more step done (never beyond the count given).
    void bump();
    void close();

    // The last meter opened: its title, steps and steps done, and whether it
    // was closed.
    struct Record {
        std::string title;
        int steps = 0;
        int done = 0;
        bool closed = false;
    };
    static const Record& last();

private:
    bool mOpen = true;
};
