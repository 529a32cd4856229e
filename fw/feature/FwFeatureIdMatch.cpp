#include "feature/FwFeatureIdMatch.h"

#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwBodyId.h"
#include "depid/StagCursor.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/TsFwConstructionFeat.h"

#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <string>

namespace {
FwFeatureIdMatch::FilletVersionFcn gFilletVersion = nullptr;
} // namespace

int isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b)
{
    if (a.isNull() || b.isNull() || a == b)
        return 0;
    TsDbObjectId partA, partB;
    int indexA = 0, indexB = 0;
    if (!TsFwPart::featurePosition(a.id(), partA, indexA) || !TsFwPart::featurePosition(b.id(), partB, indexB) ||
        partA != partB)
        return 0;
    return indexA < indexB ? 1 : 0;
}

void getFacesWithFeatureId(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces)
{
    FwFeatureIdMatch::forFaceSurfaces(body, [&](SURFACE* surface) {
        for (StagCursor c(surface); !c.attribIteratorAtEnd(); c.next())
            if (c.tag()->featureId() == id) {
                surfaces.add(surface);
                break;
            }
    });
}

void printFaceFeatureIds(const SURFACE* surface)
{
    if (!surface)
        return;
    switch (surface->equation().type()) {
    case plane_type:
        tsutPrintf("\n\n planar surf ");
        break;
    case sphere_type:
        tsutPrintf("\n\n spherical surf ");
        break;
    case cone_type:
        tsutPrintf("\n\n conical surf ");
        break;
    case spline_type:
        tsutPrintf("\n\n spline surf ");
        break;
    default:
        break;
    }
    StagCursor c(const_cast<SURFACE*>(surface));
    if (c.attribIteratorAtEnd())
        return;
    std::string name;
    FwFeatureIds::featureName(c.tag()->featureId().leafFeature(), name);
    tsutPrintf("\n Feature name=%s feature surface ID =%d", name.c_str(),
               static_cast<int>(c.tag()->featureId().surfaceId()));
}

namespace FwFeatureIdMatch {

void forFaceSurfaces(const BODY* body, const std::function<void(SURFACE*)>& f)
{
    if (!body)
        return;
    ENTITY_LIST faces;
    get_all_faces(const_cast<BODY*>(body), faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        if (SURFACE* surface = face ? face->geometry() : nullptr)
            f(surface);
    }
}

ENTITY_LIST& candidateFaces()
{
    static ENTITY_LIST faces;
    return faces;
}

bool registeredParentList(const DbRef__TsFwFeature& feature, TsFwParentFeatureIdList& list)
{
    DbRef<TsFwConstructionFeat> f(feature.id());
    if (f.isNull() || f.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    TsFwParentFeatureIdList* registered = nullptr;
    if (!f->hasParentFeatureIdList(registered) || !registered)
        return false;
    list = *registered;
    return true;
}

void addModifyingFeatures(const TsFwFeatureId& id, const DbRef__TsFwFeature& owner, TsFwFeatureTsMeDbRefSet& features)
{
    DbRef__TsFwFeature f(owner.id());
    if (f.isNull() || f.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    DbRef<TsFwPart> part(f->part().id());
    f.release();
    if (part.isNull() || part.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    const DbRef<TsFwBodyId> bodyId = part->bodyId();
    part.release();
    SURFACE* surface = nullptr;
    id.findSurface(bodyId, surface);
    if (!surface)
        return;
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE())) {
        const DbRef__TsFwFeature& modifier = static_cast<ATTRIB_SMODTAG*>(a)->feature();
        if (modifier.isNull())
            break;
        features.add(modifier.id());
    }
}

void setFilletVersionQuery(FilletVersionFcn query) { gFilletVersion = query; }

long reducedSurfaceId(long surfaceId)
{
    // Shift the low 10 bits to the top and back, so that bit 9 carries the sign.
    const auto bits = static_cast<std::uint32_t>(surfaceId) << 22;
    return static_cast<std::int32_t>(bits) >> 22;
}

bool limitedMode(const TsFwFeatureId& id, bool derivedClassesCount)
{
    if (!TsFwDepMgr::isDoingUpgradeCompute())
        return false;
    const DbRef__TsFwFeature& leaf = id.leafFeature();
    if (leaf.isNull(1))
        return false;
    const bool fillet = derivedClassesCount ? FwFeatureIds::featureIsKindOf(leaf, "TsFwFillet") == 1
                                            : FwFeatureIds::featureIsExactly(leaf, "TsFwFillet");
    return fillet && gFilletVersion && gFilletVersion(leaf.id()) != 0;
}

} // namespace FwFeatureIdMatch
