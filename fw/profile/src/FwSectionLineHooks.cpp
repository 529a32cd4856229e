/*
 * Answers questions about a profile's sketch through the host curves that display it. The
 * functions here share one list, collected anew from the constraint group on each call, so nothing
 * is cached. A group that does not open gives an empty list, which reads as no match, nothing more
 * to highlight, or invisible.
 */
#include "profile/src/FwSectionLineHooks.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/entities/TsDbCurve.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <vector>

namespace FwProfile {

namespace {
// The host curves that show the sketch, in node order.
std::vector<TsDbObjectId> hostCurves(const TsFwProfile2d& profile)
{
    std::vector<TsDbObjectId> out;
    DbRef<TsFwConstraintGroup> group(profile.refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return out;
    DbRefTsMeValSet<TsDbEntity> shown;
    group->collectDisplayEntities(shown);
    for (int i = 0; i < shown.length(); ++i)
        out.push_back(shown[i].id());
    return out;
}
} // namespace

bool sketchShowsEntity(const TsFwProfile2d& profile, const TsDbObjectId& entity)
{
    for (const TsDbObjectId& id : hostCurves(profile))
        if (id == entity)
            return true;
    return false;
}

void highlightSketch(TsFwProfile2d& profile, int flag)
{
    // Stays a default instance when the document has no info or its application object does not
    // open.
    TsFwPartInstance active;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())) {
        DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
        if (appl.isOpen())
            active = appl->activePartInst();
    }
    if (flag != 0)
        profile.highlight(active);
    else
        profile.unhighlight(active);
    for (const TsDbObjectId& id : hostCurves(profile)) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        // An empty subentity id addresses the curve as a whole.
        const TsDbFullSubentPath full(id, TsDbSubentId());
        if (flag != 0)
            e->highlight(full);
        else
            e->unhighlight(full);
        // This pointer was opened by hand, so it must be closed here, unlike the DbRef objects
        // that close themselves.
        e->close();
    }
}

int sketchVisibility(const TsFwProfile2d& profile)
{
    const std::vector<TsDbObjectId> curves = hostCurves(profile);
    if (curves.empty())
        return TsDb::kInvisible;
    // The first curve speaks for the whole sketch; the others are not checked.
    DbRef<TsDbCurve> first(curves.front(), TsDb::kForRead);
    return first.isOpen() ? first->visibility() : TsDb::kInvisible;
}

} // namespace FwProfile
