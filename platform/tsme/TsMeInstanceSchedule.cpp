/*
 * Steps an iterator through the unsuppressed ids of a schedule; an init overload must run before
 * the walk, since a fresh iterator already reads as done.
 */
#include "TsMeInstanceSchedule.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeInstanceSchedule, TsRxObject);

TsMeInstanceSchedule::~TsMeInstanceSchedule() = default;

void TsMeInstanceIterator::init(bool includeSeed)
{
    mCurrent = TsMeInstanceSchedule::NullInstId;
    if (mpSchedule == nullptr)
        return;
    mCurrent = mpSchedule->firstInstId(false);
    // The seed is skipped only when it is itself the first unsuppressed id; a suppressed seed was
    // passed over already.
    if (!includeSeed && !done() && mCurrent == mpSchedule->firstInstId(true))
        ++*this;
}

void TsMeInstanceIterator::init(std::uint32_t id)
{
    mCurrent = mpSchedule != nullptr ? id : TsMeInstanceSchedule::NullInstId;
    if (!done() && mpSchedule->isInstSuppressed(mCurrent))
        ++*this;
}

TsMeInstanceIterator& TsMeInstanceIterator::operator++()
{
    if (!done()) {
        const std::uint32_t next = mpSchedule->nextInstId(mCurrent, false);
        // A walk that does not move on would never end.
        mCurrent = next > mCurrent ? next : TsMeInstanceSchedule::NullInstId;
    }
    return *this;
}
