/*
 * Counts the steps of an operation in one process-wide record, which a new meter overwrites and
 * which outlives the meter.
 */
#include "ProgressMeter.h"

namespace {
ProgressMeter::Record& record()
{
    static ProgressMeter::Record r;
    return r;
}
} // namespace

ProgressMeter::ProgressMeter(const char* title, int steps)
{
    // A negative step count is kept as 0, so bump then leaves done at 0.
    record() = Record{title != nullptr ? title : "", steps < 0 ? 0 : steps, 0, false};
}

ProgressMeter::~ProgressMeter() { close(); }

void ProgressMeter::bump()
{
    if (mOpen && record().done < record().steps)
        ++record().done;
}

void ProgressMeter::close()
{
    if (mOpen)
        record().closed = true;
    mOpen = false;
}

const ProgressMeter::Record& ProgressMeter::last() { return record(); }
