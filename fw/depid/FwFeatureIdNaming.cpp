#include "FwFeatureIdNaming.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsme/DGrNodeResolveDb.h>

namespace FwDepId {

bool isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b)
{
    if (a.isNull() || b.isNull() || a == b)
        return false;
    TsDbObjectId pa, pb;
    int ia = 0, ib = 0;
    return TsFwPart::featurePosition(a.id(), pa, ia) && TsFwPart::featurePosition(b.id(), pb, ib) && pa == pb
           && ia < ib;
}

TsFwFeatureId initFromFace(const FACE* face)
{
    TsFwFeatureId id;
    const SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
    if (surface == nullptr)
        return id;
    bool first = true;
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE())) {
        const TsFwFeatureId& tagged = static_cast<ATTRIB_STAG*>(a)->featureId();
        if (first || isEarlierInOwner(tagged.ownerFeature(), id.ownerFeature()))
            id = tagged;
        first = false;
    }
    return id;
}

BODY* bodyOf(const DbRef__TsFwBodyId& bodyId)
{
    if (bodyId.isNull())
        return nullptr;
    if (bodyId.isOpen())
        return bodyId->body();
    DbRef__TsFwBodyId open(bodyId.id(), TsDb::kForRead);
    return open.isOpen() ? open->body() : nullptr;
}

Fw::Status getSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces)
{
    BODY* body = bodyOf(bodyId);
    if (body == nullptr)
        return eNotFound;
    int found = 0;
    for (ENTITY* s : body->entities(GK_SURFACE)) {
        for (ATTRIB* a = find_attrib(s, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
            if (static_cast<ATTRIB_STAG*>(a)->featureId() == id) {
                surfaces.add(s);
                ++found;
                break;
            }
    }
    return found == 0 ? eNotFound : found == 1 ? Fw::eOk : eSeveralCandidates;
}

Fw::Status findSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces)
{
    return getSurfaces(id, bodyId, surfaces);
}

Fw::Status findSurface(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, SURFACE*& surface)
{
    surface = nullptr;
    ENTITY_LIST found;
    const Fw::Status st = findSurfaces(id, bodyId, found);
    if (st != eNotFound)
        surface = static_cast<SURFACE*>(found[0]);
    return st;
}

namespace {
void addFeature(TsFwFeatureTsMeDbRefSet& set, const DbRef__TsFwFeature& f)
{
    if (!f.isNull())
        set.add(f.id());
}

void addPairs(const TsFwFeatureId& id, InstancePairs* pairs)
{
    if (pairs == nullptr)
        return;
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link; link = link->next())
        if (link->isArrayParent())
            pairs->insert({static_cast<unsigned long>(static_cast<TsFwArrayParentFeatureId*>(link)->instanceId()),
                           link->feature()});
}
} // namespace

void getDependencyGraphConnections(const TsFwFeatureId& id, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs)
{
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link; link = link->next())
        addFeature(features, link->feature());
    addFeature(features, id.leafFeature());
    addPairs(id, pairs);
}

void collectReferencedFeatures(const TsFwFeatureId& id, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs)
{
    const DbRef__TsFwFeature owner = id.ownerFeature();
    if (!owner.isNull(1))
        addFeature(features, owner);
    else
        getDependencyGraphConnections(id, features, nullptr);
    addFeature(features, id.leafFeature());
    addPairs(id, pairs);
}

bool refersTo(const TsFwFeatureId& id, const DbRef__TsFwFeature& feature)
{
    if (feature.isNull())
        return false;
    if (id.leafFeature() == feature)
        return true;
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link; link = link->next())
        if (link->feature() == feature)
            return true;
    return false;
}

void dropNullHeadParent(TsFwFeatureId& id)
{
    TsFwParentFeatureId* head = id.parentFeatures().start();
    if (head != nullptr && head->feature().isNull())
        delete id.remove();
}

void insertArrayParentBeforeChildren(TsFwFeatureId& id, const DbRef__TsFwFeature& arrayFeature,
                                     const TsFwFeatureTsMeDbRefArray& children)
{
    const DbRef__TsFwFeature owner = id.ownerFeature();
    for (int i = 0; i < children.length(); ++i)
        if (children[i] == owner) {
            id.append(TsFwArrayParentFeatureId(arrayFeature, -1));
            return;
        }
}

Fw::Status replicateFeatureId(TsFwFeatureId& id, DGrNodeResolveDb* resolver, const TsFwFeatureId& source, int)
{
    if (&id != &source)
        id = source;
    if (resolver == nullptr)
        return Fw::eOk;
    auto mapped = [&](const DbRef__TsFwFeature& f) {
        const DbRef<TsMeDGrNode> n = resolver->refNewNode(DbRef<TsMeDGrNode>(f.id()), 1);
        return n.isNull() ? f : DbRef__TsFwFeature(n.id());
    };
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link; link = link->next())
        link->feature(mapped(link->feature()));
    id.leafFeature(mapped(id.leafFeature()));
    return Fw::eOk;
}

} // namespace FwDepId
