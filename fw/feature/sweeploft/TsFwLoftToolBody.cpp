// The loft's tool body: the sections skinned by the kernel, caps and lateral
// faces named from the skin's annotations.
#include "feature/sweeploft/FwLoftLaws.h"
#include "feature/sweeploft/FwSweptFaceNaming.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "params/TsFwParam.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/skin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

ENTITY* firstOf(ENTITY* e)
{
    if (auto* list = dynamic_cast<EE_LIST*>(e))
        return list->count() > 0 ? (*list)[0] : nullptr;
    return e;
}

// The cap the skin marked with the annotation type, null without one.
FACE* capOf(BODY* body, int type)
{
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        ENTITY_LIST notes;
        find_annotations(f, type, notes);
        if (notes.count() > 0)
            return static_cast<FACE*>(f);
    }
    return nullptr;
}

// The faces beside an edge of the result.
std::vector<FACE*> facesOfEdge(EDGE* edge)
{
    std::vector<FACE*> out;
    ENTITY_LIST coedges;
    api_get_coedges(edge, coedges);
    for (ENTITY* c = coedges.first(); c != nullptr; c = coedges.next()) {
        auto* co = static_cast<COEDGE*>(c);
        LOOP* loop = co->loop();
        // A seam (a closed loft's first section) has both coedges on one face.
        if (loop != nullptr && loop->face() != nullptr &&
            std::find(out.begin(), out.end(), loop->face()) == out.end())
            out.push_back(loop->face());
    }
    return out;
}

// Names the caps 1 and 2 and each lateral face (1, tag of the section edge it
// rose from) through the end edges' annotations; the rest get fresh names.
void nameLoftFaces(const DbRef__TsFwFeature& feature, BODY* body, FACE* start, FACE* end, bool fromStart,
                   std::vector<std::int32_t>* names)
{
    if (feature.isNull())
        return;
    std::vector<std::int32_t> used;
    if (start != nullptr)
        FwSweep::tagFaceWithName(0, start, TsFwGenericLoft::kStartCapName, feature, used);
    if (end != nullptr && end != start)
        FwSweep::tagFaceWithName(0, end, TsFwGenericLoft::kEndCapName, feature, used);
    std::vector<FwSweep::FaceToName> records;
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    const int type = fromStart ? SKIN_ANNO_START_EDGE_TYPE : SKIN_ANNO_END_EDGE_TYPE;
    for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
        ENTITY_LIST notes;
        find_annotations(e, type, notes);
        auto* note = notes.count() > 0 ? static_cast<ANNOTATION*>(notes[0]) : nullptr;
        if (note == nullptr)
            continue;
        std::vector<std::uint16_t> tags;
        FwVolume::collectProfileTags(firstOf(note->member(0)), tags);
        if (tags.empty())
            continue;
        for (FACE* f : facesOfEdge(static_cast<EDGE*>(e)))
            if (f != start && f != end)
                records.push_back({1, static_cast<std::int32_t>(tags.front()), f});
    }
    FwSweep::nameSweptFaces(records, feature, used);
    if (names != nullptr)
        for (const FwSweep::FaceToName& r : records)
            names->push_back(r.hi * 65536 + r.lo);
    FwVolume::dropUntaggedSurfaceMarks(feature, body);
}

double dot(const position& a, const position& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
position minus(const position& a, const position& b) { return position(a.x() - b.x(), a.y() - b.y(), a.z() - b.z()); }

// The derivatives a tangent end's skin leaves (start) or reaches (end) the wire's
// vertices with, run the skin's way: at each vertex weight 0.85 distance (cos a N
// + sin a d), d the normal of the section's plane towards the other section, N the
// in-plane normal out of the loop there (the mean of its two edges'), distance the
// other section's centre from the plane; `law` the same along every point of the
// wire (N then the normal across the edge there), which curved edges skin by. A
// wire of one vertex has no per-vertex derivatives. 5032 for a weight or angle
// that does not evaluate to a value the input takes, 5000 for a section without a
// plane or the other section on its plane.
Fw::Status tangentDerivatives(const TsFwLoftFeatTraits& traits, const TsFwLoftXsection& end,
                              const TsFwLoftXsection& other, BODY* wire, int isStart,
                              std::vector<skin_sections::derivative>& out, skin_sections::tangent_law& law)
{
    out.clear();
    double weight = 0, angle = 0;
    const auto scope = FwToolBodyInputs::scopeOf(traits.getPart());
    if (TsFwParam::evaluate(weight, traits.getWeight(isStart), scope) != Fw::eOk ||
        TsFwParam::evaluate(angle, traits.getAngle(isStart), scope) != Fw::eOk || !std::isfinite(weight) ||
        !(weight > 0) || weight > 1e6 || !std::isfinite(angle) || angle < 0 || angle > 180)
        return Fw::Status(5032);
    position root, normal, centre;
    if (!end.getPlane(root, normal) || !other.findXsectionCenter(centre))
        return Fw::Status(5000);
    double distance = dot(minus(centre, root), normal);
    if (distance < 0) {
        normal = position(-normal.x(), -normal.y(), -normal.z());
        distance = -distance;
    }
    if (!(distance > 1e-9))
        return Fw::Status(5000);
    const double a = angle * M_PI / 180;
    const double scale = weight * FwLoft::kLawMagnitude * distance;
    law = {vector(normal.x(), normal.y(), normal.z()), a, scale};
    std::vector<position> pts;
    WIRE* w = wire != nullptr ? wire->wire() : nullptr;
    for (COEDGE* c : w != nullptr ? w->coedges() : std::vector<COEDGE*>())
        if (c != nullptr && c->start() != nullptr)
            pts.push_back(c->start()->coords());
    const std::size_t n = pts.size();
    if (n == 0)
        return Fw::Status(5000);
    if (n < 2)
        return Fw::eOk;
    // The in-plane normal of the edge from a to b, turned out of the loop.
    auto across = [&](const position& a, const position& b) {
        const position t = minus(b, a);
        position v(t.y() * normal.z() - t.z() * normal.y(), t.z() * normal.x() - t.x() * normal.z(),
                   t.x() * normal.y() - t.y() * normal.x());
        const double len = std::sqrt(dot(v, v));
        if (!(len > 0))
            return position(0, 0, 0);
        v = position(v.x() / len, v.y() / len, v.z() / len);
        const position mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
        return dot(minus(mid, root), v) < 0 ? position(-v.x(), -v.y(), -v.z()) : v;
    };
    // The skin runs towards the end section: an end's derivative is the way it leaves, turned.
    const double way = isStart ? 1.0 : -1.0;
    for (std::size_t k = 0; k < n; ++k) {
        const position before = across(pts[(k + n - 1) % n], pts[k]);
        const position after = across(pts[k], pts[(k + 1) % n]);
        position in((before.x() + after.x()) / 2, (before.y() + after.y()) / 2, (before.z() + after.z()) / 2);
        const double len = std::sqrt(dot(in, in));
        if (len > 0)
            in = position(in.x() / len, in.y() / len, in.z() / len);
        const double c = std::cos(a), s = std::sin(a);
        const vector d(way * scale * (c * in.x() + s * normal.x()), way * scale * (c * in.y() + s * normal.y()),
                       way * scale * (c * in.z() + s * normal.z()));
        out.push_back({pts[k], d});
    }
    return Fw::eOk;
}
} // namespace

Fw::Status TsFwGenericLoft::makeToolBodyFromTraits(TsFwLoftFeatTraits& traits, TsFwVolTrimComputeData& data,
                                                   std::vector<std::int32_t>* names)
{
    if (data.getContext() == nullptr)
        return Fw::eGenericError;
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    int count = 0;
    if (!traits.passesLoftSufficiencyTest(count, why) || !traits.isValidForLoftGeometryType(traits.getLoftType(), why))
        return Fw::Status(5032);
    const bool closed = traits.getLoftType() == TsFwLoftFeatTraits::kClosed;
    std::vector<const TsFwLoftXsection*> live;
    for (const auto& s : traits.sections())
        if (!s->isReclaimed())
            live.push_back(s.get());
    // A tangent end is skinned by surfaces of our own (the kernel's skin with end
    // derivatives), never as a plain loft: what that skin cannot carry fails loudly.
    for (int isStart : {1, 0})
        if ((isStart ? traits.isTangentToFaceStartOn() : traits.isTangentToFaceEndOn()) &&
            !traits.isValidForTangency(why, isStart))
            return Fw::Status(5032);
    position startPoint, endPoint;
    const bool startsAtPoint = live.front()->isWorkPoint();
    const bool endsAtPoint = live.back()->isWorkPoint();
    if ((startsAtPoint && !live.front()->getPoint(startPoint)) || (endsAtPoint && !live.back()->getPoint(endPoint)))
        return Fw::Status(5000);
    std::vector<BODY*> wires;
    auto dropWires = [&] {
        for (BODY* w : wires)
            api_del_entity(w);
        wires.clear();
    };
    for (std::size_t i = startsAtPoint ? 1 : 0; i < live.size() - (endsAtPoint ? 1 : 0); ++i) {
        BODY* wire = nullptr;
        // Every section after the first starts the twist's number of vertices on
        // (a profile with a start point of the user's starts there).
        const int shift = wires.empty() ? 0 : traits.getTwist();
        if (Fw::Status st = live[i]->makeWire(wire, shift); st != Fw::eOk) {
            dropWires();
            return st;
        }
        wires.push_back(wire);
    }
    if (wires.empty())
        return Fw::Status(5000);
    std::vector<skin_sections::derivative> startDerivatives, endDerivatives;
    skin_sections::tangent_law laws[2];
    for (int isStart : {1, 0}) {
        if (!(isStart ? traits.isTangentToFaceStartOn() : traits.isTangentToFaceEndOn()))
            continue;
        // The law leaves the end towards its neighbour section.
        const std::size_t at = isStart ? 0 : live.size() - 1;
        const std::size_t next = isStart ? 1 : live.size() - 2;
        BODY* wire = wires[isStart ? 0 : wires.size() - 1];
        if (Fw::Status st = tangentDerivatives(traits, *live[at], *live[next], wire, isStart,
                                               isStart ? startDerivatives : endDerivatives, laws[isStart]);
            st != Fw::eOk) {
            dropWires();
            return st;
        }
    }
    skin_sections sections;
    sections.count = static_cast<int>(wires.size());
    sections.wires = wires.data();
    sections.start_point = startsAtPoint ? &startPoint : nullptr;
    sections.end_point = endsAtPoint ? &endPoint : nullptr;
    // A chosen start vertex is kept: the engine would line the sections up again.
    sections.as_given = traits.getTwist() != 0 || std::any_of(live.begin(), live.end(), [](const TsFwLoftXsection* x) {
                            return x->hasStartPointSpec();
                        })
                            ? 1
                            : 0;
    // A ring has no caps: its last section joins the first again.
    sections.closed = closed ? 1 : 0;
    if (!startDerivatives.empty()) {
        sections.start_derivatives = startDerivatives.data();
        sections.start_derivative_count = static_cast<int>(startDerivatives.size());
    }
    if (!endDerivatives.empty()) {
        sections.end_derivatives = endDerivatives.data();
        sections.end_derivative_count = static_cast<int>(endDerivatives.size());
    }
    // Curved edges skin by the laws (straight ones by the derivatives at vertices).
    if (traits.isTangentToFaceStartOn())
        sections.start_law = &laws[1];
    if (traits.isTangentToFaceEndOn())
        sections.end_law = &laws[0];
    const bool ruled = traits.getLoftType() == TsFwLoftFeatTraits::kLinear;
    BODY* body = nullptr;
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    FwVolume::beginAnnotatedModelling();
    const outcome skinned = api_skin_wires(sections, ruled, true, body);
    FACE* start = nullptr;
    FACE* end = nullptr;
    if (skinned.ok() && body != nullptr) {
        start = capOf(body, SKIN_ANNO_START_FACE_TYPE);
        end = capOf(body, SKIN_ANNO_END_FACE_TYPE);
        nameLoftFaces(feature, body, start, end, !startsAtPoint, names);
    }
    FwVolume::endAnnotatedModelling(body);
    dropWires();
    if (!skinned.ok() || body == nullptr) {
        TsFwErrorMgr::registerAcisError(skinned);
        return Fw::eAcisError;
    }
    ENTITY_LIST startList, endList;
    FwVolume::addCapWithEdges(startList, start);
    FwVolume::addCapWithEdges(endList, end);
    if (!feature.isNull())
        data.setFromTraits();
    if (Fw::Status moved = TsFwGenericTrimVol::applyPatternTransform(body, *data.getContext()); moved != Fw::eOk) {
        api_del_entity(body);
        return moved;
    }
    data.setStartAndEndEntities(startList, endList);
    data.setToolBody(body);
    return Fw::eOk;
}
