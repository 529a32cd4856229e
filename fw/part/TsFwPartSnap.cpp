// Object snaps on a part, the sub-entity ids of its body for the host, and the
// osnap cache dropped when the part is about to change.
#include "part/TsFwPart.h"

#include "feature/FwFeatureListUtil.h"

#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsme/TsMeDbAccess.h>

namespace {

// Features that sweep along a 3D path.
constexpr std::uint32_t kSweepAlongPath3d = 0x800;

// The shown body's edge behind the selection marker, through the host's own
// marker numbering; null when the marker names none.
ENTITY* edgeAtMarker(const TsFwPart& part, std::intptr_t marker)
{
    // The host allocates the path array on success, so every way out after the call above must
    // reach the delete below.
    int count = 0;
    TsDbFullSubentPath* paths = nullptr;
    if (part.getSubentPathsAtGsMarker(TsDb::kEdgeSubentType, marker, TsGePoint3d(), TsGeMatrix3d::kIdentity, count,
                                      paths) != Tsrn::eOk)
        return nullptr;
    ENTITY* edge = nullptr;
    const auto* body = static_cast<const BODY*>(part.TsDbBody::body());
    if (count > 0 && body != nullptr) {
        const std::vector<ENTITY*>& edges = body->entities(GK_EDGE);
        // Host indices start at 1: index 1 is edges[0] and, with 12 edges, index 12 is edges[11].
        // Index 0 or 13 leaves the result null.
        const std::intptr_t index = paths[0].subentId().index();
        if (index >= 1 && index <= static_cast<std::intptr_t>(edges.size()))
            edge = edges[static_cast<std::size_t>(index - 1)];
    }
    delete[] paths;
    return edge;
}

// Whether the shown edge is an edge one of the features made.
bool madeByAny(const TsFwPart& part, const TsFwFeatureTsMeDbRefArray& features, ENTITY* shownEdge)
{
    for (int i = 0; i < features.length(); ++i) {
        ENTITY_LIST edges;
        getFeatureEdges(features[i], edges);
        // A feature's edges belong to the part's own body, so each is mapped with toLogical before
        // its pointer is compared with the shown edge.
        for (int k = 0; k < edges.count(); ++k)
            if (edges[k] != nullptr && part.toLogical(edges[k]) == shownEdge)
                return true;
    }
    return false;
}

} // namespace

// A nearest snap on an edge made by a 3D path sweep returns status 1 before the base class is
// asked, with no points added. Other snaps go to TsDbBody, and the outcome is remembered for
// lastEdgeSnapGsMarker.
Tsrn::ErrorStatus TsFwPart::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsMarker, const TsGePoint3d& pickPoint,
                                           const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                           std::vector<TsGePoint3d>& points, std::vector<int>& geomIds) const
{
    assertReadEnabled();
    TsMeDbAccess access(2, 2);
    if (mode == TsDb::kOsModeNear) {
        TsFwFeatureTsMeDbRefArray sweeps;
        getFeatures(kSweepAlongPath3d, sweeps, true, false);
        if (sweeps.length() > 0) {
            ENTITY* edge = edgeAtMarker(*this, gsMarker);
            if (edge != nullptr && madeByAny(*this, sweeps, edge))
                return static_cast<Tsrn::ErrorStatus>(1);
        }
    }
    const Tsrn::ErrorStatus es =
        TsDbBody::getOsnapPoints(mode, gsMarker, pickPoint, lastPoint, viewXform, points, geomIds);
    // Only a successful snap on a positive marker is kept. Otherwise the marker becomes -1 and the
    // mode keeps its old value, so the mode means something only beside a marker other than -1.
    if (gsMarker > 0 && es == Tsrn::eOk) {
        mLastEdgeSnapGsMarker = static_cast<std::int32_t>(gsMarker);
        mLastEdgeSnapMode = static_cast<std::int32_t>(mode);
    } else {
        mLastEdgeSnapGsMarker = -1;
    }
    return es;
}

// Reading consumes the marker: a second call without a new snap in between returns -1. The mode
// pointer may be null.
std::int32_t TsFwPart::lastEdgeSnapGsMarker(std::int32_t* mode)
{
    const std::int32_t marker = mLastEdgeSnapGsMarker;
    if (mode != nullptr)
        *mode = mLastEdgeSnapMode;
    mLastEdgeSnapGsMarker = -1;
    return marker;
}

TsDbSubentId TsFwPart::internalSubentId(ENTITY* entity) const
{
    assertReadEnabled();
    TsDbSubentId id;
    const auto* shown = static_cast<const BODY*>(TsDbBody::body());
    if (entity == nullptr || shown == nullptr)
        return id;
    // The result is ignored because a failed search leaves id as constructed, which is what the
    // caller then gets.
    subentIdIn(shown, toLogical(entity), id);
    return id;
}

// Searches by pointer identity and numbers from 1 within each kind, the numbering edgeAtMarker
// undoes. The third edge gets edge index 3, however many faces precede it. On false, id is
// untouched.
bool TsFwPart::subentIdIn(const BODY* body, const ENTITY* entity, TsDbSubentId& id)
{
    struct Kind {
        gkr_kind kernel;
        TsDb::SubentType host;
    };
    for (const Kind k : {Kind{GK_FACE, TsDb::kFaceSubentType}, Kind{GK_EDGE, TsDb::kEdgeSubentType},
                         Kind{GK_VERTEX, TsDb::kVertexSubentType}}) {
        const std::vector<ENTITY*>& all = body->entities(k.kernel);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == entity) {
                id = TsDbSubentId(k.host, static_cast<std::intptr_t>(i + 1));
                return true;
            }
    }
    return false;
}

Tsrn::ErrorStatus TsFwPart::subOpen(TsDb::OpenMode mode)
{
    if (mode == TsDb::kForWrite && mOsnapCache != nullptr) {
        // The cache's bodies are no model change: nothing of their deletion is logged.
        const logical logging = logging_opt_on();
        set_logging(0);
        delete mOsnapCache;
        // Puts back the caller's logging state, which may already have been off.
        set_logging(logging);
        mOsnapCache = nullptr;
    }
    return TsDbBody::subOpen(mode);
}
