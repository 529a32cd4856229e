/*
 * Finds geometry again from feature ids and answers a few questions about features that this
 * matching needs. Searches by name, surface, curve or edge position share one static table of
 * lookups per body, filled on first use and dropped as a whole when the kernel's model serial
 * moves. References handed out from that table therefore hold only until a lookup is asked for
 * after a model change. The remaining functions compare positions in a part, read registered
 * parent chains and modification tags, and decide when fillet ids are matched in limited mode.
 */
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
#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
FwFeatureIdMatch::FilletVersionFcn gFilletVersion = nullptr;

// What the searches by name ask of a body, gathered in one walk over its faces so
// that resolving k ids of a body of m faces costs O(k + m), not O(k * m). Every
// lookup is dropped as soon as the kernel reports any change of any entity.
struct BodyLookup {
    using NameKey = std::pair<std::int32_t, TsDbObjectId>; // surface id, leaf feature
    // The tag is kept beside its surface because the key alone does not settle a match:
    // surfacesNamed still compares the full id.
    struct Named {
        SURFACE* surface;
        ATTRIB_STAG* tag;
    };
    std::map<NameKey, std::vector<Named>> named;                                       // in face order, then tag order
    // Several faces can lie on one surface, hence a list for each.
    std::unordered_map<const SURFACE*, std::vector<FACE*>> faces;                      // in face order
    std::unordered_map<const FACE*, std::unordered_map<const ENTITY*, int>> edgeOrder; // made per face when asked
    // Tells a table not made yet from one that is empty because no edge has a curve. Without it
    // such a body would be walked again on each call.
    bool hasCurveEdges = false;
    std::unordered_map<const CURVE*, std::vector<EDGE*>> curveEdges; // in body order, made when asked
};

// A coarse key that leaves out the parent chain, so different ids may share it. Ids that compare
// equal must give the same key, otherwise surfacesNamed would miss them.
BodyLookup::NameKey nameKey(const TsFwFeatureId& id)
{
    return {static_cast<std::int32_t>(id.surfaceId()), id.leafFeature().id()};
}

BodyLookup& lookupOf(const BODY* body)
{
    static unsigned long serial = ~0UL;
    static std::unordered_map<const BODY*, BodyLookup> lookups;
    // The serial covers the whole model, not one body, so a change anywhere clears the lookups of
    // all bodies. Code that changes the model between two queries must fetch its references again.
    if (serial != gkr_model_serial()) {
        lookups.clear();
        serial = gkr_model_serial();
    }
    // Adding another body does not move existing entries, so a lookup reference survives later
    // insertions and is lost only by the clear above.
    auto [it, made] = lookups.try_emplace(body);
    if (made) {
        ENTITY_LIST all;
        get_all_faces(const_cast<BODY*>(body), all);
        for (int i = 0; i < all.count(); ++i) {
            auto* face = dynamic_cast<FACE*>(all[i]);
            SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
            if (surface == nullptr)
                continue;
            // Runs once per face, so a surface shared by two faces enters its tags twice.
            for (StagCursor c(surface); !c.attribIteratorAtEnd(); c.next())
                it->second.named[nameKey(c.tag()->featureId())].push_back({surface, c.tag()});
        }
        for (ENTITY* f : body->entities(GK_FACE))
            if (SURFACE* surface = static_cast<FACE*>(f)->geometry())
                it->second.faces[surface].push_back(static_cast<FACE*>(f));
    }
    return it->second;
}
} // namespace

int isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b)
{
    if (a.isNull() || b.isNull() || a == b)
        return 0;
    TsDbObjectId partA, partB;
    int indexA = 0, indexB = 0;
    // A feature without a position, or two features in different parts, have no order and give 0.
    // So 0 does not mean that b comes first: positions 2 and 5 give 1, and swapping the arguments
    // gives 0.
    if (!TsFwPart::featurePosition(a.id(), partA, indexA) || !TsFwPart::featurePosition(b.id(), partB, indexB) ||
        partA != partB)
        return 0;
    return indexA < indexB ? 1 : 0;
}

void getFacesWithFeatureId(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces)
{
    FwFeatureIdMatch::surfacesNamed(body, id, surfaces);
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
    // A surface without tags still gets its type printed, but no name line.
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
    // A surface shared by several faces is handed to f once for each of them.
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        if (SURFACE* surface = face ? face->geometry() : nullptr)
            f(surface);
    }
}

ATTRIB_STAG* surfacesNamed(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces)
{
    if (body == nullptr)
        return nullptr;
    const BodyLookup& lookup = lookupOf(body);
    auto it = lookup.named.find(nameKey(id));
    if (it == lookup.named.end())
        return nullptr;
    ATTRIB_STAG* first = nullptr;
    for (const BodyLookup::Named& n : it->second)
        if (n.tag->featureId() == id) {
            if (first == nullptr)
                first = n.tag;
            surfaces.add(n.surface);
        }
    return first;
}

void facesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& faces)
{
    if (body == nullptr || surface == nullptr)
        return;
    const BodyLookup& lookup = lookupOf(body);
    if (auto it = lookup.faces.find(surface); it != lookup.faces.end())
        for (FACE* f : it->second)
            faces.add(f);
}

const std::unordered_map<const ENTITY*, int>& edgeOrderOnFace(FACE* face)
{
    // An empty table with static lifetime, so that a reference can be returned when there is no
    // face or body.
    static const std::unordered_map<const ENTITY*, int> none;
    if (face == nullptr || face->body() == nullptr)
        return none;
    // The order is stored in the lookup of the face's body, so it is dropped with everything else
    // when the model changes.
    BodyLookup& lookup = lookupOf(face->body());
    auto [it, made] = lookup.edgeOrder.try_emplace(face);
    if (made) {
        ENTITY_LIST edges;
        api_get_edges(face, edges);
        // The stored place is the index in the kernel's list, gaps included: for e0, null, e2 the
        // places are 0 and 2. If an edge occurs twice, emplace keeps its first place.
        for (int i = 0; i < edges.count(); ++i)
            if (edges[i] != nullptr)
                it->second.emplace(edges[i], i);
    }
    return it->second;
}

const std::vector<EDGE*>& edgesOnCurve(const BODY* body, const CURVE* curve)
{
    static const std::vector<EDGE*> none;
    if (body == nullptr || curve == nullptr)
        return none;
    BodyLookup& lookup = lookupOf(body);
    if (!lookup.hasCurveEdges) {
        // The first question about any curve sorts the edges of the whole body, so later curves
        // cost one find. Edges without a curve are left out.
        for (ENTITY* e : body->entities(GK_EDGE))
            if (CURVE* c = static_cast<EDGE*>(e)->geometry())
                lookup.curveEdges[c].push_back(static_cast<EDGE*>(e));
        lookup.hasCurveEdges = true;
    }
    auto it = lookup.curveEdges.find(curve);
    return it != lookup.curveEdges.end() ? it->second : none;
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
    // The only write to list, so a false result leaves the caller's chain as it was.
    list = *registered;
    return true;
}

void addModifyingFeatures(const TsFwFeatureId& id, const DbRef__TsFwFeature& owner, TsFwFeatureTsMeDbRefSet& features)
{
    DbRef__TsFwFeature f(owner.id());
    if (f.isNull() || f.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    DbRef<TsFwPart> part(f->part().id());
    // The feature is released once its part is known, and the part once its body id is read, so
    // this function holds neither open while findSurface runs.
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
        // A tag without a feature ends the walk instead of being skipped: tags A, B, null, C add
        // only A and B. addSurfaceModifierFeatures, by contrast, passes over such tags.
        if (modifier.isNull())
            break;
        features.add(modifier.id());
    }
}

void setFilletVersionQuery(FilletVersionFcn query) { gFilletVersion = query; }

// Ids that differ by a multiple of 1024 become equal here: 5 and 1029 both give 5. The range is
// -512 to 511, so 511 stays 511, 512 becomes -512 and 1023 becomes -1.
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
    // The kind query can also answer -1 for a class that cannot be told. Comparing with 1 keeps
    // such a leaf out of limited mode.
    const bool fillet = derivedClassesCount ? FwFeatureIds::featureIsKindOf(leaf, "TsFwFillet") == 1
                                            : FwFeatureIds::featureIsExactly(leaf, "TsFwFillet");
    return fillet && gFilletVersion && gFilletVersion(leaf.id()) != 0;
}

} // namespace FwFeatureIdMatch
