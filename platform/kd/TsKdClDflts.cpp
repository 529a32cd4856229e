/*
 * Holds the session's centre-line defaults, drafting, thread and centre-line standards and a
 * notification flag in memory, and hands them out. The database and view arguments are ignored, so
 * a change made through one view is seen by every other. TsKdClDflts::reset restores the defaults
 * and the centre-line standard, resetStandards the other two standards; neither touches the flag.
 */
#include "TsKdClDflts.h"

#include <cmath>

namespace {
TsKdClDflts& defaults()
{
    static TsKdClDflts d;
    return d;
}
KlvxCenterLineStd& standard()
{
    static KlvxCenterLineStd s;
    return s;
}
int gBlocked = 0;
std::string& draftingStandard()
{
    static std::string s = "ANSI";
    return s;
}
KlvxThreadLineStd& threadStandard()
{
    static KlvxThreadLineStd s;
    return s;
}
} // namespace

bool TsKdStandard::getStandard(const TsDbDatabase*, std::string& name)
{
    name = draftingStandard();
    return !name.empty();
}

void TsKdStandard::setStandard(const std::string& name) { draftingStandard() = name; }

bool TsKdStandard::getThreadStandard(const TsDbDatabase*, KlvxThreadLineStd& out)
{
    out = threadStandard();
    return true;
}

bool TsKdStandard::setThreadStandard(const KlvxThreadLineStd& s)
{
    // NaN compares false with both bounds, so it needs the finite test; a refused value leaves the
    // standard unchanged.
    if (!std::isfinite(s.Thickness) || s.Thickness < 0 || s.Thickness > 1e6)
        return false;
    threadStandard() = s;
    return true;
}

void TsKdStandard::resetStandards()
{
    draftingStandard() = "ANSI";
    threadStandard() = KlvxThreadLineStd();
}

const KlvxCenterLineStd* TsKdClDflts::getCenterLineStd() const { return &standard(); }

TsKdClDflts& TsKdClDflts::forView(const TsKdDwgView*) { return defaults(); }

void TsKdClDflts::reset()
{
    // Assigns into the existing objects, so references from forView stay valid.
    defaults() = TsKdClDflts();
    standard() = KlvxCenterLineStd();
}

bool TsKdStandard::getCenterLineStandard(const TsDbDatabase*, KlvxCenterLineStd& out)
{
    out = standard();
    return true;
}

void TsKdStandard::setCenterLineStandard(const KlvxCenterLineStd& s) { standard() = s; }

void TsKdCtrlineReactor::setBlockNotifications(int on) { gBlocked = on; }

int TsKdCtrlineReactor::blockNotifications() { return gBlocked; }
