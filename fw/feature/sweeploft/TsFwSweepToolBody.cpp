// The sweep's tool body: each region of the profile swept along the path wire,
// united; caps named 1 and 2 and lateral faces named from the kernel's
// annotations (the path edge's place along the path above, the profile edge's
// tag below).
#include "feature/sweeploft/TsFwBasicSweep.h"

#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "depid/FwTagProtocol.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/FwSweepGeometry.h"
#include "feature/sweeploft/FwSweptFaceNaming.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Returned for a profile of several loops under a trim kind that takes only one.
constexpr Fw::Status kSeveralLoops = static_cast<Fw::Status>(5131);
// Radians in one degree: 5 degrees become about 0.0873.
constexpr double kDegree = 0.017453292519943295;
// Cap names: the start cap and the end cap.
constexpr std::int32_t kStartCapName = 1;
constexpr std::int32_t kEndCapName = 2;

void deleteAll(ENTITY_LIST& bodies)
{
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    bodies.clear();
}

using FwToolBodyInputs::openProfile;
using FwToolBodyInputs::scopeOf;

WIRE* wireOf(BODY* body)
{
    if (body == nullptr)
        return nullptr;
    return body->wire();
}

// The path's edges in the order the wire runs.
std::vector<EDGE*> pathEdges(BODY* wire)
{
    std::vector<EDGE*> out;
    WIRE* w = wireOf(wire);
    COEDGE* first = w != nullptr ? w->coedge() : nullptr;
    // The walk ends at a missing next coedge, back at the first one (a closed wire), or at a
    // coedge that is its own next (an open end). Without the last two tests it would not stop on
    // such wires.
    for (COEDGE* c = first; c != nullptr;) {
        out.push_back(c->edge());
        COEDGE* next = c->next();
        if (next == nullptr || next == first || next == c)
            break;
        c = next;
    }
    return out;
}

// A closed wire that starts at a corner: its end tangent differs from its start one.
bool closedAtCorner(BODY* wire)
{
    WIRE* w = wireOf(wire);
    COEDGE* first = w != nullptr ? w->coedge() : nullptr;
    if (first == nullptr)
        return false;
    COEDGE* last = first;
    while (last->next() != nullptr && last->next() != first && last->next() != last)
        last = last->next();
    // The end vertices are compared by identity, so ends that merely lie at the same place count
    // as open.
    if (last->end() != first->start())
        return false;
    // The cross product finds tangents that differ in direction; the dot product finds a full
    // reversal, whose cross product is zero as well. A square begun at a corner may end along (0,
    // -1) and start along (1, 0): the cross product has length 1, a corner. A circle gives cross
    // product 0 and dot product 1, so it is smooth.
    return (coedge_end_dir(last) * coedge_start_dir(first)).len() > resnor ||
           (coedge_end_dir(last) % coedge_start_dir(first)) < 0;
}

// The entity's own tags or, for an edge without any, those of the first coedge around it that has
// some. Partners form a ring, so the walk stops when it is back at the edge's first coedge; a free
// edge ends it with a null partner.
std::vector<std::uint16_t> profileTagsOf(ENTITY* e)
{
    std::vector<std::uint16_t> tags;
    FwVolume::collectProfileTags(e, tags);
    if (tags.empty())
        if (auto* edge = dynamic_cast<EDGE*>(e))
            for (COEDGE* c = edge->coedge(); c != nullptr && tags.empty();) {
                FwVolume::collectProfileTags(c, tags);
                c = c->partner();
                if (c == edge->coedge())
                    break;
            }
    return tags;
}

// An annotation member may be a list of entities; its first entry then stands for it, and an empty
// list gives null.
ENTITY* firstOf(ENTITY* e)
{
    if (auto* list = dynamic_cast<EE_LIST*>(e))
        return list->count() > 0 ? (*list)[0] : nullptr;
    return e;
}

// Names the tool's faces: caps 1 and 2, lateral faces (path place + 1, profile
// tag) from the annotations the sweep left; what stays unnamed gets fresh names.
void nameSweepFaces(const DbRef__TsFwFeature& feature, BODY* body, FACE* start, FACE* end, BODY* pathWire)
{
    if (feature.isNull())
        return;
    // One list goes through all the naming calls below, the caps first and the lateral faces after
    // them.
    std::vector<std::int32_t> used;
    if (start != nullptr)
        FwSweep::tagFaceWithName(0, start, kStartCapName, feature, used);
    // When both caps are the same face, it keeps the start cap's name.
    if (end != nullptr && end != start)
        FwSweep::tagFaceWithName(0, end, kEndCapName, feature, used);
    const std::vector<EDGE*> along = pathEdges(pathWire);
    std::vector<FwSweep::FaceToName> records;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        auto* face = static_cast<FACE*>(e);
        if (face == start || face == end)
            continue;
        ENTITY_LIST notes;
        find_annotations(face, SWEEP_ANNO_EDGE_LAT_TYPE, notes);
        auto* lat = notes.count() > 0 ? static_cast<ANNOTATION*>(notes[0]) : nullptr;
        // A face without a lateral annotation, or whose profile edge has no tag, gets no record
        // here.
        if (lat == nullptr)
            continue;
        // Member 0 is read as the profile edge and member 1 as the path edge.
        const std::vector<std::uint16_t> tags = profileTagsOf(firstOf(lat->member(0)));
        if (tags.empty())
            continue;
        const auto at = std::find(along.begin(), along.end(), firstOf(lat->member(1)));
        // The place counts from 0 and is recorded from 1: a face made by the third path edge and a
        // profile edge with tag 5 becomes (3, 5). A path edge that is not in the wire counts as
        // the first.
        const auto place = at != along.end() ? static_cast<std::int32_t>(at - along.begin()) : 0;
        records.push_back({place + 1, static_cast<std::int32_t>(tags.front()), face});
    }
    FwSweep::nameSweptFaces(records, feature, used);
    FwVolume::dropUntaggedSurfaceMarks(feature, body);
}

// The checks of the finished tool body the product setting asks for (bit 4).
Fw::Status checkFinishedBody(BODY* body)
{
    // A missing setting means no check. A value of 5 has the bit (5 & 4 is 4) and checks; 3 has
    // not (3 & 4 is 0).
    int settings = 0;
    if (!TsMeRegistry::kelvora().get("KVFEATCHECK", settings) || (settings & 4) == 0)
        return Fw::eOk;
    const outcome checked = api_check_entity(body);
    if (checked.ok())
        return Fw::eOk;
    TsFwErrorMgr::registerAcisError(checked);
    return Fw::eAcisError;
}

// Sweeps every region of the profile along the wire and unites them, naming the
// faces; the wire stays the caller's. Bodies of a failed build are deleted.
Fw::Status sweepRegions(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data, BODY* pathWire,
                        const path_sweep_options& options, bool checkParallel, bool draft, bool check)
{
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = openProfile(traits.profile().id(), holder);
    if (profile == nullptr)
        return Fw::eGenericError;
    ENTITY_LIST sheets;
    if (Fw::Status st = profile->getLaminarBodies(sheets, false, nullptr); st != Fw::eOk)
        return st;
    // The sheets are deleted by this function and no longer need the profile, so it is let go
    // before the modelling starts.
    holder.release();
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    BODY* result = nullptr;
    ENTITY_LIST startList, endList;
    FACE* firstStart = nullptr;
    FACE* firstEnd = nullptr;
    // The way out for failures inside the loop and after it. It captures by reference, so it frees
    // whatever union stands at that moment.
    auto fail = [&](Fw::Status st) {
        deleteAll(sheets);
        if (result != nullptr)
            api_del_entity(result);
        return st;
    };
    COEDGE* firstPathCoedge = wireOf(pathWire) != nullptr ? wireOf(pathWire)->coedge() : nullptr;
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next()) {
        ENTITY_LIST faces;
        api_get_faces(e, faces);
        // A sheet without faces adds nothing. When no sheet has one, result stays null and the
        // tool body is set to null with a good status.
        if (faces.count() == 0)
            continue;
        auto* face = static_cast<FACE*>(faces[0]);
        if (checkParallel)
            if (Fw::Status st = FwSweep::checkParallelSweepPath(face, firstPathCoedge); st != Fw::eOk)
                return fail(st);
        BODY* body = nullptr;
        // The faces are named from annotations, so the naming has to stay between this call and
        // endAnnotatedModelling. A failed sweep is handled only after the end call, so that the
        // pair is kept then too.
        FwVolume::beginAnnotatedModelling();
        const outcome swept = api_sweep_with_options(face, pathWire, &options, body);
        ENTITY_LIST start, end;
        Fw::Status st = swept.ok() ? FwVolume::findSweepEndCaps(body, start, end) : Fw::eAcisError;
        // A closed path makes no caps.
        if (st != Fw::eOk && swept.ok() && traits.closed() != 0)
            st = Fw::eOk;
        // Either cap can be null, as on a closed path; nameSweepFaces skips a null cap.
        FACE* s = FwVolume::firstFaceOfList(start);
        FACE* t = FwVolume::firstFaceOfList(end);
        if (swept.ok())
            nameSweepFaces(feature, body, s, t, pathWire);
        FwVolume::endAnnotatedModelling(body);
        // The kernel's error is registered in any case; the message about the draft is printed
        // only for a sweep with an angle other than zero.
        if (!swept.ok()) {
            TsFwErrorMgr::registerAcisError(swept);
            if (draft)
                tsutPrintf("%s", messageOrDefault("\nModeling error: Cannot execute sweep with the given draft angle.",
                                                  40, 1));
            return fail(Fw::eAcisError);
        }
        // The sweep worked, but an open path gave no caps. This body is not part of result yet, so
        // fail would not free it.
        if (st != Fw::eOk) {
            api_del_entity(body);
            return fail(st);
        }
        // These two keep the caps of the first region that has a start cap, while the lists gather
        // the caps of all regions.
        if (firstStart == nullptr)
            firstStart = s, firstEnd = t;
        FwVolume::addCapWithEdges(startList, s);
        FwVolume::addCapWithEdges(endList, t);
        // The first region becomes the result, and each later one is united into it.
        if (result == nullptr) {
            result = body;
        } else if (outcome u = api_unite(body, result); !u.ok()) {
            TsFwErrorMgr::registerAcisError(u);
            return fail(Fw::eAcisError);
        }
    }
    deleteAll(sheets);
    if (result == nullptr) {
        data.setToolBody(nullptr);
        return Fw::eOk;
    }
    // Works on the whole union, so it has to wait until the last region is in.
    if (!feature.isNull())
        FwSweep::retagSideFacesBetweenCaps(result, firstStart, firstEnd, pathWire);
    if (check)
        if (Fw::Status st = checkFinishedBody(result); st != Fw::eOk)
            return fail(st);
    if (!feature.isNull())
        data.setFromTraits();
    // Moved before the compute data gets the body: until setToolBody a failure can still free it
    // here, and no step after this one returns a failure. The context is used unchecked, so both
    // entry points refuse a null one first.
    if (Fw::Status moved = TsFwGenericTrimVol::applyPatternTransform(result, *data.getContext()); moved != Fw::eOk)
        return fail(moved);
    data.setStartAndEndEntities(startList, endList);
    data.setToolBody(result);
    return Fw::eOk;
}

// False when the traits have no feature; such a sweep keeps the options it was given.
bool isPre50(const TsFwSweepTraits& traits)
{
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    return !feature.isNull() && TsFwToPlaneExtrusion::isPre50Feature(feature);
}

// Sweeps the profile's regions along the path wire and hands the wire to the
// compute data, moved with the pattern instance; the wire is deleted on failure.
Fw::Status sweepAlongWire(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data, BODY* wire,
                          path_sweep_options& options, bool parallel, bool drafted, bool checkBody)
{
    // Features made before 5.0 swept with the draft repaired and mitred corners.
    if (isPre50(traits)) {
        options.set_draft_repair_level(1);
        options.set_miter(1);
    }
    Fw::Status st = sweepRegions(traits, data, wire, options, parallel, drafted, checkBody);
    // The wire moves only after the sweep, because the profile's sheets are swept where they stand
    // and the body is moved afterwards. Moving the wire earlier would part it from the profile.
    if (st == Fw::eOk)
        st = TsFwGenericTrimVol::applyPatternTransform(wire, *data.getContext());
    if (st != Fw::eOk) {
        api_del_entity(wire);
        return st;
    }
    // The compute data has the wire from here on. As a failure deletes it above, the caller must
    // not touch the wire again after either outcome.
    data.addWireBody(wire);
    return Fw::eOk;
}

} // namespace

Fw::Status TsFwBasicSweep::makeToolBodyFromTraits(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data)
{
    if (data.getContext() == nullptr)
        return Fw::eGenericError;
    const int kind = traits.getTrimType();
    {
        // The profile is looked at in a block of its own, so that this holder is gone before
        // sweepRegions opens the profile again.
        DbRef<TsFwClosedProfile2d> holder;
        const TsFwClosedProfile2d* profile = openProfile(traits.profile().id(), holder);
        if (profile == nullptr)
            return Fw::eGenericError;
        // Several loops are refused for these trim kinds only; under the others each region is
        // swept and united.
        if (profile->hasMultipleLoops() && (kind == 1 || kind == 3 || kind == 5 || kind == 8))
            return kSeveralLoops;
    }
    // A 3D path wins when the traits hold a planar path as well.
    if (!traits.path3d().isNull())
        return makeToolBodyFor3dPath(traits, data);
    if (traits.path().isNull())
        return Fw::Status(5032);
    BODY* wire = nullptr;
    {
        // The access ends with the block, before any sweeping. The wire then belongs to this
        // method until sweepAlongWire takes it, so each return in between deletes it.
        TsMeWriteAccess access(traits.path().id());
        auto* path = TsFwPath2d::cast(access.object());
        if (path == nullptr)
            return Fw::eGenericError;
        if (Fw::Status st = path->getWire(wire, 1, nullptr, -1); st != Fw::eOk)
            return st;
    }
    if (wire == nullptr)
        return Fw::eGenericError;
    // Begun at its midpoint instead, the closed path meets itself where the tangents agree and not
    // at a corner.
    if (closedAtCorner(wire))
        if (Fw::Status st = FwSweep::restartClosedWireAtMidpoint(wire); st != Fw::eOk) {
            api_del_entity(wire);
            return st;
        }
    path_sweep_options options;
    const bool parallel = traits.getSweepMethod() == TsFwSweepTraits::kParallel;
    double radians = 0;
    if (parallel) {
        // A parallel sweep is rigid and takes no draft: the angle is not even evaluated, and
        // radians stays 0.
        options.set_rigid(1);
    } else {
        double degrees = 0;
        if (Fw::Status st = TsFwParam::evaluate(degrees, traits.draftAngle(), scopeOf(traits.getPart()));
            st != Fw::eOk) {
            api_del_entity(wire);
            return st;
        }
        // A NaN compares false with 90, so isfinite has to catch it. 89.9 and -89.9 pass; 90 and
        // -90 are refused.
        if (!std::isfinite(degrees) || std::fabs(degrees) >= 90.0) {
            tsutPrintf("%s",
                       messageOrDefault("\nModeling error: Cannot execute sweep with the given draft angle.", 40, 1));
            // Refused as the kernel refuses a draft it cannot make, so the failure
            // report names the sweep, not a stale or empty kernel error.
            TsFwErrorMgr::registerAcisError(outcome(GKR_SWEEP_FAILED));
            api_del_entity(wire);
            return Fw::eAcisError;
        }
        radians = degrees * kDegree;
        options.set_draft_angle(radians);
    }
    // The parallel flag also turns on the check of the path against each region's face. The test
    // for a nonzero angle decides only whether a failed sweep prints the draft message.
    return sweepAlongWire(traits, data, wire, options, parallel, radians != 0, true);
}

Fw::Status TsFwBasicSweep::makeToolBodyFor3dPath(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data)
{
    if (data.getContext() == nullptr)
        return Fw::eGenericError;
    // The law and the entity are obtained in the block below, and each later return has to release
    // what it holds of them.
    law* pathLaw = nullptr;
    ENTITY* entity = nullptr;
    path_sweep_options options;
    bool helix = false;
    {
        DbRef<TsFwPath3dFeat> holder;
        const auto* path = TsFwPath3dFeat::cast(tsmePeekObject(traits.path3d().id()));
        // A path already open for reading is used as it is; otherwise holder opens it and keeps it
        // open to the end of the block.
        if (path == nullptr || !path->isReadEnabled()) {
            holder.setId(traits.path3d().id());
            if (holder.open(TsDb::kForRead) != Tsrn::eOk)
                return Fw::eGenericError;
            path = holder.get();
        }
        helix = path->pathType() == TsFwPath3dTraits::kHelix;
        // A path without a law (a chain of part edges) sweeps along its wire alone.
        if (path->getPathLaw(pathLaw) != Fw::eOk)
            pathLaw = nullptr;
        Fw::Status st = path->getPathEntity(entity, pathLaw, true);
        if (st == Fw::eOk)
            st = path->getPathSweepOptions(options, pathLaw);
        if (st != Fw::eOk) {
            // An entity that is part of a body goes with the whole body; a loose one is deleted by
            // itself.
            if (entity != nullptr)
                api_del_entity(get_owning_body(entity) != nullptr ? static_cast<ENTITY*>(get_owning_body(entity))
                                                                  : entity);
            if (pathLaw != nullptr)
                pathLaw->remove();
            return st;
        }
    }
    BODY* wire = entity != nullptr ? get_owning_body(entity) : nullptr;
    if (wire == nullptr) {
        if (entity != nullptr)
            api_del_entity(entity);
        if (pathLaw != nullptr)
            pathLaw->remove();
        return Fw::eGenericError;
    }
    // Set after getPathSweepOptions, so that no draft angle from the path's own options remains.
    options.set_draft_angle(0);
    // The finished body of a helix is not checked. sweepAlongWire takes over the wire, so only the
    // law is left to release, and only after the sweep, since the options were filled from it.
    const Fw::Status st = sweepAlongWire(traits, data, wire, options, false, false, !helix);
    if (pathLaw != nullptr)
        pathLaw->remove();
    return st;
}
