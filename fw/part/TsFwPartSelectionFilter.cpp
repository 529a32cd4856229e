// The selection-set filter the display entities of a part consult, so that a
// host command acts on a part exactly once however many of its displays, and
// whether or not the part itself, the selection holds.
#include "part/TsFwPart.h"

#include "feature/TsFwFeatureDisplay.h"

#include <tsdb/TdsName.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string hostString(const char* name)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM || rb.restype != TSRT_STR || rb.resval.rstring == nullptr)
        return {};
    std::string value = rb.resval.rstring;
    std::free(rb.resval.rstring);
    return value;
}

// The ids of the pick-first set (a selection-set item only).
void pickFirstIds(std::vector<TsDbObjectId>& ids)
{
    resbuf* pset = nullptr;
    if (tsedSSGetFirst(nullptr, &pset) != TSRT_NORM || pset == nullptr)
        return;
    if (pset->restype == TSRT_PICKS) {
        long n = 0;
        tsedSSLength(pset->resval.rlname, &n);
        for (long i = 0; i < n; ++i) {
            tds_name ent{};
            TsDbObjectId id;
            if (tsedSSName(pset->resval.rlname, i, ent) == TSRT_NORM && tsdbGetObjectId(id, ent) == Tsrn::eOk)
                ids.push_back(id);
        }
        tsedSSFree(pset->resval.rlname);
    }
    tsutRelRb(pset);
}

} // namespace

TsFwPart::SSFilterStatus TsFwPart::ssFilterTsrnCommand(const TsDbObjectId& display, std::uint32_t commandBits,
                                                       TsDbObjectId& entity) const
{
    std::vector<TsDbObjectId> ids;
    const std::string cmd = hostString("CMDNAMES");
    if (cmd == "COPYCLIP" || cmd == "CUTCLIP")
        pickFirstIds(ids);
    if (ids.empty() && tsedGetCurrentSelectionSet(ids) != Tsrn::eOk)
        return kNoSelection;
    if (getCommandState(commandBits) != 0)
        return kPartInOperation;
    bool found = false, other = false;
    for (const TsDbObjectId& id : ids) {
        if (id == objectId()) {
            entity = id;
            return kNothingToDo;
        }
        if (!other && id == display) {
            entity = id;
            found = true;
            continue;
        }
        if (found)
            continue;
        DbRef<TsFwFeatureDisplay> d(id, TsDb::kForRead);
        if (!d.isOpen())
            continue;
        DbRef__TsFwFeature f(d->feature().id(), TsDb::kForRead);
        if (f.isOpen() && f->part().id() == objectId()) {
            entity = id;
            other = true;
        }
    }
    return found ? kApplyToPart : kNothingToDo;
}
