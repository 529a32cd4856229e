/*
 * Works out which faces and edges of a part's body belong to a feature by reading the id tags on
 * surfaces and the owner tags on curves. The face queries fetch the body through partBody, collect
 * the faces whose surface names the feature, then narrow them to those that list it as an owner.
 * Painting and highlighting build on these lists. A second group filters feature arrays or scans a
 * part or the dependency graph for profiles and 3D paths. Results are appended to the caller's
 * lists, so a returned count includes what was there before.
 */
#include "feature/FwFeatureFaces.h"

#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwParentFeatureIdList.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPartInstance.h"
#include "select/FwHighlight.h"

#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>

#include <gkr/api.h>
#include <gkr/topology.h>


namespace {

// Hands fn the feature id of each tag in attribute order. The next search starts from the current
// tag, so fn must leave that tag on the surface.
template <class Fn>
void forEachStag(const ENTITY* surface, Fn fn)
{
    for (ATTRIB* a = find_attrib(surface, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
         a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
        fn(static_cast<const ATTRIB_STAG*>(a)->featureId());
}

bool namesFeature(const SURFACE* surface, const TsDbObjectId& feature)
{
    bool found = false;
    // forEachStag has no early exit, so the result is accumulated: once true, found stays true
    // whatever later tags name.
    forEachStag(surface, [&](const TsFwFeatureId& id) {
        for (const TsDbObjectId& f : id.getFeatureObjIds())
            found = found || f == feature;
    });
    return found;
}

// The part body of a feature that may be open already (its own compute steps).
BODY* partBody(const DbRef__TsFwFeature& feature)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    if (f == nullptr)
        return nullptr;
    FwPartRead part(f->partId());
    return part ? part->getBody() : nullptr;
}

} // namespace

namespace FwFeature {

int getFeatureAllRelatedFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& list)
{
    BODY* body = partBody(feature);
    // An unreadable feature, an unreadable part and a part without a body all end here, and the
    // list stays as it came.
    if (body == nullptr)
        return 0;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e = faces.first(); e; e = faces.next())
        if (auto* f = dynamic_cast<FACE*>(e); f && f->geometry() && namesFeature(f->geometry(), feature.id()))
            list.add(f);
    return list.count();
}

int getFeatureFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& list)
{
    // The candidates go into a list of their own, so entries the caller already had are neither
    // tested nor dropped.
    ENTITY_LIST related;
    getFeatureAllRelatedFaces(feature, related);
    for (ENTITY* e = related.first(); e; e = related.next()) {
        TsFwFeatureTsMeDbRefSet owners;
        // The casts and the surface need no check here, because getFeatureAllRelatedFaces adds
        // only faces that have a surface.
        getOwnerFeatures(static_cast<FACE*>(e)->geometry(), owners);
        if (owners.contains(feature.id()))
            list.add(e);
    }
    return list.count();
}

bool isOwnedByFeature(ENTITY* entity, const DbRef__TsFwFeature& feature)
{
    const auto* edge = dynamic_cast<const EDGE*>(entity);
    // An edge is judged by the tag on its curve, while another entity is taken to carry the tag
    // itself. Without a curve or a tag nobody else claims it, so the answer is true for whichever
    // feature asks. A curve tagged with B gives false for A and true for B.
    const ENTITY* curve = edge != nullptr ? static_cast<const ENTITY*>(edge->geometry()) : entity;
    const ATTRIB_OWNTAG* tag = curve != nullptr ? findOwnerTag(curve) : nullptr;
    return tag == nullptr || tag->feature().id() == feature.id();
}

void getLeafFeatures(const SURFACE* surface, std::set<TsDbObjectId>& features)
{
    forEachStag(surface, [&](const TsFwFeatureId& id) { features.insert(id.leafFeature().id()); });
}

TsDbObjectId lastLeafFeature(const SURFACE* surface)
{
    TsDbObjectId last;
    // Each tag overwrites the one before, so the last one found wins and a surface without tags
    // leaves the null id.
    forEachStag(surface, [&](const TsFwFeatureId& id) { last = id.leafFeature().id(); });
    return last;
}

int filterOutWorkPoints(TsFwFeatureTsMeDbRefArray& features)
{
    const TsRxClass* profile = tsrxClassByName("TsFwProfile2d");
    TsFwFeatureTsMeDbRefArray kept;
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObject* f = tsmePeekObject(features[i].id());
        // If the profile class is not registered, nothing passes and the array ends up empty.
        // Given five features of which two are profiles, the array keeps those two and the result
        // is 3.
        if (profile != nullptr && f != nullptr && f->isA()->isDerivedFrom(profile))
            kept.append(features[i].id());
    }
    const int removed = features.length() - kept.length();
    features = kept;
    return removed;
}

Fw::Status getUnconsumedPath3dFeats(const DbRef__TsFwPart& part, TsFwFeatureTsMeDbRefArray& out)
{
    const TsRxClass* pathClass = tsrxClassByName("TsFwPath3dFeat");
    auto take = [&](const TsDbObjectId& id) {
        // Graph nodes need not be features. The cast turns the others into null, so the same
        // filter serves both scans below.
        const auto* f = TsFwFeature::cast(tsmePeekNode(id));
        if (f != nullptr && pathClass != nullptr && f->isKindOf(pathClass) && !f->isFlagBitOn(TsFwFeature::kConsumed))
            out.append(DbRef__TsFwFeature(id));
    };
    DbRef__TsFwPart scanned = part;
    if (scanned.isNull()) {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (!appl.isNull() && appl.open(TsDb::kForRead) == Tsrn::eOk)
            scanned = appl->activePart();
    }
    if (!scanned.isNull()) {
        FwPartRead p(scanned.id());
        if (p.get() != nullptr) {
            const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
            for (int i = features.length() - 1; i >= 0; --i)
                take(features[i].id());
        }
        // Once a part is known the graph is not consulted, even if the part could not be read or
        // holds no free path.
        return Fw::eOk;
    }
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(TsFwAppl::getDepMgr(nullptr).id()));
    if (graph != nullptr) {
        TsMeDGrNodeTsMeDbRefArray nodes;
        graph->getGraphNodes(nodes);
        for (int i = nodes.length() - 1; i >= 0; --i)
            take(nodes[i].id());
    }
    return Fw::eOk;
}

void forEachOwnEdgeAndFace(const DbRef__TsFwFeature& feature, const std::function<void(ENTITY*)>& fn)
{
    ENTITY_LIST faces, edges;
    getFeatureFaces(feature, faces);
    getFeatureEdges(feature, edges);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        fn(f);
    // Faces were already narrowed by owner in getFeatureFaces. Edges still need the owner tag
    // test, or an edge claimed by another feature would be painted too.
    for (ENTITY* e = edges.first(); e; e = edges.next())
        if (isOwnedByFeature(e, feature))
            fn(e);
}

void highlightFeature(const DbRef__TsFwFeature& feature, TsFwPartInstance& instance, int on)
{
    TsFwParentFeatureIdList parents;
    // Non-zero means the geometry was shown in the instance or in a combine's tool part, so the
    // fallback on the feature's own part must not run as well.
    if (highlightFeatureGeometry(feature, instance, parents, on) != 0)
        return;
    const auto* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    const TsDbObjectId owner = f != nullptr ? f->partId() : TsDbObjectId();
    if (owner.isNull() || !DbUtil::inMSpace(owner))
        return;
    ENTITY_LIST all;
    getFeatureEdges(feature, all);
    // Appending to the list that already holds the edges is fine, since getFeatureFaces filters
    // only its own candidates.
    getFeatureFaces(feature, all);
    FwSelect::highlightSubEnts(all, instance, on);
}

} // namespace FwFeature
