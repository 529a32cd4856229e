#pragma once
// Faces a fillet named, and its blend of target edges with rounds of one radius.
#include "NamingTestSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/localmod/FwFilletCompute.h"

#include <gkr/api.h>
#include <gkr/blend.h>

#include <vector>

// The SURFACE_ID numbers the feature gave the face's surface.
inline std::vector<long> idsBy(const FACE* face, const TsDbObjectId& feature)
{
    std::vector<long> out;
    for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        if (static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == feature)
            out.push_back(static_cast<ATTRIB_STAG*>(a)->featureId().surfaceId());
    return out;
}

// The faces of the body the feature named, with their numbers.
inline std::vector<std::pair<FACE*, long>> facesNamedBy(BODY* body, const TsDbObjectId& feature)
{
    std::vector<std::pair<FACE*, long>> out;
    for (ENTITY* e : body->entities(GK_FACE))
        for (long id : idsBy(static_cast<FACE*>(e), feature))
            out.emplace_back(static_cast<FACE*>(e), id);
    return out;
}

// Rounds of one radius on the targets (vertex blends where they meet), blended
// as the fillet's compute blends them.
struct BlendRun : FwLocalMod::BlendGraphs {
    double radius = 2;
};

inline outcome blendTargets(FwLocalMod::FilletTables& t, ENTITY_LIST targets, BlendRun& run)
{
    using namespace FwLocalMod;
    pushBlendOptions();
    outcome r = setConstantRounds(targets, run.radius);
    Fw::Status st = Fw::eOk;
    if (r.ok() && targets.iteration_count() > 1)
        st = setVertexBlends(targets, false);
    EDGE* first = targets.iteration_count() > 0 ? static_cast<EDGE*>(targets.first()) : nullptr;
    if (r.ok() && st == Fw::eOk && first != nullptr)
        st = blendGraphs(t, targets, first->body(), run);
    popBlendOptions(st);
    return r.ok() && st != Fw::eOk ? outcome(GKR_CHECK_FAILED) : r;
}
