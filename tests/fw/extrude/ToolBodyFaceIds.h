#pragma once
// The surface id of every face of a feature's tool body, made from its traits as its
// compute makes it, in face order; -1000 for a face the feature left without its own
// name. Traits: the feature kind's traits; Kind: its computation class (the static
// makeToolBodyFromTraits).
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <vector>

template <class Traits, class Kind>
std::vector<long> toolBodyFaceIds(const TsDbObjectId& part, const DbRef<TsFwVolFeatWithTrim>& made)
{
    Traits traits(DbRef__TsFwPart(part), 0);
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        EXPECT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        traits.setTrimType(feat->computation()->getTrimType());
    }
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsNormalContext::defaultContext());
    EXPECT_EQ(Kind::makeToolBodyFromTraits(traits, data), Fw::eOk);
    std::vector<long> ids;
    if (data.toolBody() == nullptr)
        return ids;
    for (ENTITY* e : data.toolBody()->entities(GK_FACE)) {
        const auto* tag = static_cast<ATTRIB_STAG*>(find_attrib(static_cast<FACE*>(e)->geometry(),
                                                                get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
        ids.push_back(tag != nullptr && tag->featureId().leafFeature().id() == made.id()
                          ? tag->featureId().surfaceId()
                          : -1000);
    }
    data.deleteToolBody();
    return ids;
}
