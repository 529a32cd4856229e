/*
 * Gets from a body id to its kernel body and runs the feature id's own surface searches there,
 * giving 5000 when there is no body; also tests whether an id depends on a feature.
 */
#include "FwFeatureIdNaming.h"

#include <gkr/api.h>

namespace FwDepId {

const BODY* bodyOf(const DbRef__TsFwBodyId& bodyId)
{
    if (bodyId.isNull())
        return nullptr;
    // A reference that is already open is used as it is; otherwise a local one is opened for read.
    if (bodyId.isOpen())
        return bodyId->body();
    DbRef__TsFwBodyId open(bodyId.id(), TsDb::kForRead);
    return open.isOpen() ? open->body() : nullptr;
}

Fw::Status findSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces)
{
    const BODY* body = bodyOf(bodyId);
    return body != nullptr ? id.findSurfaces(body, surfaces) : eNotFound;
}

Fw::Status findSurface(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, SURFACE*& surface)
{
    surface = nullptr;
    const BODY* body = bodyOf(bodyId);
    return body != nullptr ? id.findSurface(body, surface) : eNotFound;
}

bool refersTo(const TsFwFeatureId& id, const DbRef__TsFwFeature& feature)
{
    if (feature.isNull())
        return false;
    TsFwFeatureTsMeDbRefSet features;
    InstancePairs pairs;
    id.getDependencyGraphConnections(features, &pairs);
    if (features.contains(feature.id()))
        return true;
    // A feature linked only as the array of a recorded pair counts too; the instance number is not
    // compared.
    for (const auto& pair : pairs)
        if (pair.second == feature)
            return true;
    return false;
}

} // namespace FwDepId
