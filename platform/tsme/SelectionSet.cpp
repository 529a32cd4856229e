/*
 * Answers for a host selection set by index, asking the host for the length each time instead of
 * storing it.
 */
#include "SelectionSet.h"

#include <tsrn/TsEdSelection.h>

SelectionSet::SelectionSet(const TdsName ss) { tdsNameSet(ss, mSs); }

long SelectionSet::length() const
{
    long n = 0;
    return tsedSSLength(mSs, &n) == TSRT_NORM && n > 0 ? n : 0;
}

bool SelectionSet::name(long i, TdsName out) const
{
    tdsNameClear(out);
    return i >= 0 && i < length() && tsedSSName(mSs, i, out) == TSRT_NORM;
}
