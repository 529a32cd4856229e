#include "feature/extrude/FwTwoWayNaming.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/FwToolBodyNaming.h"
#include "feature/TsFwVolumeFeat.h"

#include <gkr/api.h>
#include <gkr/attrib.h>
#include <gkr/topology.h>
#include <tsme/TsMeDGrNode.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

ATTRIB_STAG* firstStag(const FACE* face)
{
    return static_cast<ATTRIB_STAG*>(find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
}

bool named(const FACE* face) { return face != nullptr && firstStag(face) != nullptr; }

// A name a face met at a vertex may hand on: passed on at least once, not a
// miter's, and even.
bool handsOnAtVertex(const FACE* face)
{
    const ATTRIB_STAG* tag = firstStag(face);
    if (tag == nullptr)
        return false;
    const auto id = static_cast<std::int32_t>(tag->featureId().surfaceId());
    return (static_cast<std::uint32_t>(id) >> 16) != 0 && id >= 0 && id % 2 == 0;
}

std::set<const VERTEX*> loopVertices(const FACE* face)
{
    std::set<const VERTEX*> out;
    for (LOOP* l = face->loop(); l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges()) {
            out.insert(c->start());
            out.insert(c->end());
        }
    return out;
}

// The last face, in list order, that meets one of the vertices at the end of a
// coedge and whose name it may take; null when there is none.
FACE* vertexNeighbour(const std::vector<FACE*>& faces, const std::set<const VERTEX*>& vertices)
{
    FACE* match = nullptr;
    for (FACE* other : faces) {
        if (!handsOnAtVertex(other))
            continue;
        for (LOOP* l = other->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges())
                if (vertices.count(c->end()) != 0) {
                    match = other;
                    break;
                }
    }
    return match;
}

} // namespace

void nameTwoWayToolBodyFaces(const DbRef__TsFwFeature& feature, BODY* body, FACE* startFace, FACE* endFace)
{
    if (body == nullptr)
        return;
    ENTITY_LIST all;
    api_get_faces(body, all);
    std::vector<FACE*> faces;
    for (ENTITY* e = all.first(); e != nullptr; e = all.next())
        faces.push_back(static_cast<FACE*>(e));
    // A feature whose class cannot be told takes part as a volume would.
    const TsDbObject* object = tsmePeekObject(feature.id());
    const TsFwVolumeFeat* volume = TsFwVolumeFeat::cast(object);
    if (object != nullptr && volume == nullptr)
        return;
    const bool closed = volume != nullptr && volume->closed() != 0;
    if (closed && !faces.empty() && faces.front()->loop() == nullptr) {
        // A closed body whose first face has no boundary (a full turn of a
        // circle about an axis clear of it) is that one face.
        if (!named(faces.front()))
            FwDepId::nameFace(faces.front(), feature, 0x10000);
        return;
    }
    if (!closed && startFace != nullptr && !named(startFace))
        FwDepId::nameFace(startFace, feature, 0);
    ENTITY_LIST namedFaces;
    for (FACE* f : faces)
        if ((closed || (f != startFace && f != endFace)) && named(f))
            namedFaces.add(f);
    FwDepId::propagateSurfaceIdsToUnnamedFaces(feature, body, startFace, endFace, namedFaces, closed ? 1 : 0);
    for (FACE* f : faces) {
        if (named(f) || (!closed && (f == startFace || f == endFace)))
            continue;
        const FACE* match = vertexNeighbour(faces, loopVertices(f));
        if (match == nullptr)
            return;
        FwDepId::nameFace(f, feature, FwDepId::passOnSurfaceId(firstStag(match)->featureId().surfaceId()));
    }
}
