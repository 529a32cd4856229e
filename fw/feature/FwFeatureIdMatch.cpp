#include "feature/FwFeatureIdMatch.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "feature/FwFeatureIdUtil.h"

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
    if (!body)
        return;
    ENTITY_LIST faces;
    get_all_faces(const_cast<BODY*>(body), faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        SURFACE* surface = face ? face->geometry() : nullptr;
        if (!surface)
            continue;
        for (StagCursor c(surface); !c.attribIteratorAtEnd(); c.next())
            if (c.tag()->featureId() == id) {
                surfaces.add(surface);
                break;
            }
    }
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

ENTITY_LIST& candidateFaces()
{
    static ENTITY_LIST faces;
    return faces;
}

bool registeredParentList(const DbRef__TsFwFeature&, TsFwParentFeatureIdList&)
{
    // No feature class registers a parent chain yet.
    return false;
}

void addModifyingFeatures(const TsFwFeatureId&, const DbRef__TsFwFeature&, TsFwFeatureTsMeDbRefSet&)
{
    // Parts keep no body and no modification tags exist yet.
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
