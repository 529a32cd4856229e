#pragma once
// Naming the faces of a swept tool body and preparing its path. A face's name is
// its surface id (hi, lo) stored as hi * 65536 + lo; faces the kernel made from
// one profile edge along one path edge share a name, and the pair and quad rules
// tell such faces apart by their named neighbours (bit 0x8000 of hi marks the
// second face of a pair at one level). Plain routines over kernel entities.
#include "feature/TsFwFeature.h"

#include <cstdint>
#include <vector>

class BODY;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;

namespace FwSweep {

struct FaceToName {
    std::int32_t hi = 0;
    std::int32_t lo = 0;
    FACE* face = nullptr;
};

// Every face sharing an edge with the face's first loop, the face included; 5000
// without a face, loop or coedge.
Fw::Status collectAdjacentFaces(FACE* face, std::vector<FACE*>& out);
// Of exactly two faces, the edges of the first that are edges of the second too.
void commonEdges(const std::vector<FACE*>& faces, std::vector<EDGE*>& out);
// The vertices of the edges that are vertices of the face.
void commonVertices(const std::vector<EDGE*>& edges, FACE* face, std::vector<ENTITY*>& out);
// Orders two faces by their one common edge and its one vertex on the neighbour:
// the face of the coedge that starts there comes first; 5000 otherwise.
Fw::Status orderFacePair(const std::vector<FACE*>& pair, FACE* neighbour, FACE*& first, FACE*& second);
// The face's neighbours (not itself) named lo (as a signed 16-bit number) and, for
// hi not negative, at level hi.
void adjacentFacesNamed(std::int32_t lo, FACE* face, std::vector<FACE*>& out, std::int32_t hi);
// 5000 when the id was given in this pass or the face is named already; else names it.
Fw::Status tagFaceWithId(FACE* face, const DbRef__TsFwFeature& feature, std::vector<std::int32_t>& used,
                         std::int32_t id);
Fw::Status tagFaceWithName(std::int32_t hi, FACE* face, std::int32_t lo, const DbRef__TsFwFeature& feature,
                           std::vector<std::int32_t>& used);
Fw::Status namePair(std::int32_t hi, std::int32_t lo, FACE* a, FACE* b, const DbRef__TsFwFeature& feature,
                    std::vector<std::int32_t>& used);
Fw::Status nameQuad(std::int32_t hi, std::int32_t lo, FACE* const faces[4], const DbRef__TsFwFeature& feature,
                    std::vector<std::int32_t>& used);
// Sorts the records by (hi, lo) and names each run: one face by its name, two by
// the pair rule, four by the quad rule; runs of other lengths stay unnamed (5000).
// The last failure, else 0.
Fw::Status nameSweptFaces(std::vector<FaceToName>& faces, const DbRef__TsFwFeature& feature,
                          std::vector<std::int32_t>& used);
// The edges of one end of a skinned body from the kernel's skinning annotations (any
// annotations may be in the list; the start-edge ones for atStart 1, else the end-edge
// ones): each annotation's result edge, or every edge of its result list. Without such
// annotations the end is a point: the answer is lateralEdgeEndVertex's.
Fw::Status capEdgesFromSkin(const ENTITY_LIST& annotations, ENTITY_LIST& out, int atStart);
// The vertex where the first lateral edge of a skinned body starts (atStart 1) or
// ends (atStart 0), from its lateral-edge annotation's vertex list (a vertex, or a
// tag standing for one); 5000 without a lateral-edge annotation.
Fw::Status lateralEdgeEndVertex(const ENTITY_LIST& annotations, ENTITY_LIST& out, int atStart);
// A closed wire begun again at the middle of its first edge, so that a path that
// starts at a corner sweeps without a seam there: the body is replaced on success;
// 5000 for an open wire or a body of several wires, 5001 when the kernel fails
// (the body unchanged).
Fw::Status restartClosedWireAtMidpoint(BODY*& wireBody);

} // namespace FwSweep
