// The loft's tool body: the sections skinned by the kernel, caps and lateral
// faces named from the skin's annotations.
#include "feature/sweeploft/FwSweptFaceNaming.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/skin.h>

#include <algorithm>
#include <vector>

namespace {
constexpr Fw::Status kNotYet = static_cast<Fw::Status>(5024);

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
    // End tangency needs lateral surfaces of our own: not in this build. Refused
    // loudly, never skinned as a plain loft.
    if (traits.isTangentToFaceStartOn() || traits.isTangentToFaceEndOn())
        return kNotYet;
    const bool closed = traits.getLoftType() == TsFwLoftFeatTraits::kClosed;
    std::vector<const TsFwLoftXsection*> live;
    for (const auto& s : traits.sections())
        if (!s->isReclaimed())
            live.push_back(s.get());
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
        // Every section after the first starts the twist's number of vertices on.
        const int shift = wires.empty() ? 0 : traits.getTwist();
        if (Fw::Status st = live[i]->makeWire(wire, shift); st != Fw::eOk) {
            dropWires();
            return st;
        }
        wires.push_back(wire);
    }
    if (wires.empty())
        return Fw::Status(5000);
    skin_sections sections;
    sections.count = static_cast<int>(wires.size());
    sections.wires = wires.data();
    sections.start_point = startsAtPoint ? &startPoint : nullptr;
    sections.end_point = endsAtPoint ? &endPoint : nullptr;
    // A chosen start vertex is kept: the engine would line the sections up again.
    sections.as_given = traits.getTwist() != 0 ? 1 : 0;
    // A ring has no caps: its last section joins the first again.
    sections.closed = closed ? 1 : 0;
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
