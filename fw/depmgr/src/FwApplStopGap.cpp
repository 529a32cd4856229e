/*
 * Keeps one list of reactor pointers per database in a process-wide map.
 */
#include "FwApplStopGap.h"

#include <map>

namespace FwApplStopGap {
std::vector<TsImAppReactor*>& appReactors(TsDbDatabase* db)
{
    static std::map<const TsDbDatabase*, std::vector<TsImAppReactor*>> gReactors;
    // An unknown database gets an empty list, and the reference stays valid when others are added.
    return gReactors[db];
}
} // namespace FwApplStopGap
