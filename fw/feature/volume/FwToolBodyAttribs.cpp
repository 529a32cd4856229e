/*
 * Names the faces of a swept tool body from the profile tags on its cap edges, and moves,
 * renumbers or removes the attributes that carry such tags and marks. labelToolBodyFaces is the
 * centre: it names the caps, steps from each start-cap coedge to the lateral face across it, then
 * falls back on corner vertices and finally on already named neighbours. The profile tags are its
 * input, so stripping them beforehand leaves it only the profile wire to work from. The other
 * functions keep no state between calls; what they share is the attributes attached to the kernel
 * entities.
 */
#include "feature/volume/FwToolBodyAttribs.h"

#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/ATTRIB_TRIM_BREP.h"
#include "depid/FwArrayInstance.h"
#include "depid/FwTagProtocol.h"
#include "depid/FwToolBodyNaming.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwVolumeFeat.h"

#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <algorithm>
#include <climits>

namespace FwVolume {
namespace {

constexpr long kUnnamed = -99;

// Returns a snapshot, so that loseProfileTags can delete the tags without disturbing the attribute
// chain while it is being walked.
std::vector<ATTRIB_PROFTAG*> profileTags(const ENTITY* e)
{
    std::vector<ATTRIB_PROFTAG*> out;
    FwDepId::eachTag<ATTRIB_PROFTAG>(e, ATTRIB_PROFTAG::typeCode(), [&](ATTRIB_PROFTAG* t) { out.push_back(t); });
    return out;
}

void loseProfileTags(ENTITY* e)
{
    for (ATTRIB_PROFTAG* t : profileTags(e))
        t->lose();
}

std::vector<ATTRIB_STAG*> surfaceTags(const ENTITY* surface)
{
    std::vector<ATTRIB_STAG*> out;
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        out.push_back(static_cast<ATTRIB_STAG*>(a));
    return out;
}

// Both the number and the leaf feature must match; the same surface id left by another feature
// does not count as a name here.
bool hasSurfaceId(const FACE* face, const DbRef__TsFwFeature& feature, long id)
{
    for (ATTRIB_STAG* s : surfaceTags(face->geometry()))
        if (s->featureId().surfaceId() == id && s->featureId().leafFeature().id() == feature.id())
            return true;
    return false;
}

bool isVolumeFeature(const DbRef__TsFwFeature& feature, const TsFwVolumeFeat*& volume)
{
    volume = TsFwVolumeFeat::cast(tsmePeekObject(feature.id()));
    return volume != nullptr;
}

// A null face gives an empty list, which labelToolBodyFaces relies on when it is called without a
// start face.
std::vector<COEDGE*> loopCoedges(const FACE* face)
{
    std::vector<COEDGE*> out;
    for (LOOP* l = face != nullptr ? face->loop() : nullptr; l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            out.push_back(c);
    return out;
}

std::vector<COEDGE*> wireCoedges(BODY* wire)
{
    std::vector<COEDGE*> out;
    if (wire == nullptr)
        return out;
    for (ENTITY* e : wire->entities(GK_COEDGE))
        if (auto* c = dynamic_cast<COEDGE*>(e))
            out.push_back(c);
    return out;
}

int faceCount(BODY* body)
{
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    return faces.iteration_count();
}

} // namespace

void stripProfileTags(BODY* body)
{
    if (body == nullptr)
        return;
    for (gkr_kind kind : {GK_COEDGE, GK_EDGE, GK_VERTEX})
        for (ENTITY* e : body->entities(kind))
            loseProfileTags(e);
}

void collectProfileTags(const ENTITY* entity, std::vector<std::uint16_t>& list)
{
    for (ATTRIB_PROFTAG* t : profileTags(entity))
        list.push_back(t->tag());
}

// Without a start face there are no cap coedges and so no lateral faces. Such a body counts as
// complete only if it has exactly two faces; otherwise everything is left to the propagation at
// the end, which then starts from an empty list.
void labelToolBodyFaces(const DbRef__TsFwFeature& feature, BODY* toolBody, FACE* startFace, FACE* endFace,
                        BODY* profileWire, const plane* profilePlane)
{
    const TsFwVolumeFeat* volume = nullptr;
    if (toolBody == nullptr || !isVolumeFeature(feature, volume))
        return;
    const bool closed = volume->closed() != 0;
    ENTITY_LIST named;
    // A closed profile is handled entirely by the naming helpers, after old tags are stripped from
    // the body. If the lateral pass hands back no coedges and a profile plane is given, naming is
    // tried again from the plane's root point and normal.
    if (closed) {
        stripProfileTags(toolBody);
        ENTITY_LIST coedges;
        ENTITY_LIST vertices;
        FwDepId::nameLateralFacesFromProfile(toolBody, profileWire, feature, coedges, vertices);
        if (coedges.iteration_count() == 0 && profilePlane != nullptr)
            FwDepId::nameToolBodyFaces(toolBody, profileWire, feature, profilePlane->root_point,
                                       profilePlane->normal, named);
        return;
    }
    if (startFace != nullptr)
        FwDepId::nameFace(startFace, feature, kStartCap);
    if (endFace != nullptr && endFace->loop() != nullptr)
        FwDepId::nameFace(endFace, feature, kEndCap);
    std::vector<COEDGE*> cap = loopCoedges(startFace);
    const std::vector<COEDGE*> profile = wireCoedges(profileWire);
    // With equal counts the cap keeps the tags it already has. Surplus cap coedges mean the tags
    // are wiped and copied afresh from the profile; too few mean the cap edges are tagged from the
    // profile without wiping first.
    if (cap.size() > profile.size()) {
        stripProfileTags(toolBody);
        FwDepId::copyProfileTagsToEdges(cap, profile);
    } else if (cap.size() < profile.size()) {
        FwDepId::tagCapEdgesFromProfile(cap, profile);
    }
    std::vector<FACE*> lateral;
    bool stopped = false;
    for (COEDGE* c : cap) {
        COEDGE* across = c->partner();
        FACE* face = across != nullptr && across->loop() != nullptr ? across->loop()->face() : nullptr;
        if (face == nullptr)
            continue;
        // Tags are looked for in a fixed order: on the coedge, then on its edge, and only then by
        // comparing mid-points with the profile wire.
        std::vector<std::uint16_t> tags;
        collectProfileTags(c, tags);
        if (tags.empty())
            collectProfileTags(c->edge(), tags);
        if (tags.empty())
            FwDepId::matchProfileEdgesByMidPoint(c, profileWire, tags);
        // One cap coedge that cannot be matched ends the pass. The corner pass and the
        // completeness test are then skipped, and the faces found so far serve as starting points
        // for the propagation.
        if (tags.empty()) {
            stopped = true;
            break;
        }
        // The list must hold distinct faces, because its size is compared with the face count
        // below, and several cap edges may border the same face.
        if (std::find(lateral.begin(), lateral.end(), face) == lateral.end())
            lateral.push_back(face);
        // A face gets one id for each tag, unless it already has it. Tag 5, for example, gives
        // 0x10000 | 5 = 0x10005.
        for (std::uint16_t t : tags)
            if (!hasSurfaceId(face, feature, kLateralFace | t))
                FwDepId::nameFace(face, feature, kLateralFace | t);
    }
    const int total = faceCount(toolBody);
    // Two faces are set aside for the caps: a box has 6 faces, so it is complete with 4 lateral
    // ones.
    auto complete = [&] { return static_cast<int>(lateral.size()) == total - 2; };
    if (!stopped && !complete()) {
        // Second attempt, for side faces the partner coedges did not reach. It takes the name from
        // the first tag on the coedge's end vertex, and gives up at the first new side face whose
        // vertex has no tag.
        for (COEDGE* c : cap) {
            FACE* side = nullptr;
            VERTEX* corner = nullptr;
            if (!FwDepId::findSideFaceAcrossCoedge(side, c, corner) || side == nullptr)
                continue;
            if (std::find(lateral.begin(), lateral.end(), side) != lateral.end())
                continue;
            std::vector<std::uint16_t> tags;
            collectProfileTags(c->end(), tags);
            if (tags.empty())
                break;
            FwDepId::nameFace(side, feature, kLateralFace | tags.front());
            lateral.push_back(side);
        }
    }
    if (!stopped && complete()) {
        // A rib keeps its tags: its open-profile cells are found by them later.
        const auto* trimmed = TsFwVolFeatWithTrim::cast(volume);
        if (trimmed == nullptr || trimmed->getVolumeFeatureType() != TsFwVolWithTrimTraits::kRib)
            stripProfileTags(toolBody);
        return;
    }
    for (FACE* f : lateral)
        named.add(f);
    FwDepId::propagateSurfaceIdsToUnnamedFaces(feature, toolBody, startFace, endFace, named, 0);
}

// Works in two passes, because the largest id must be known before any new one is handed out. With
// ids 0, 1 and 65541 on the body, the first surface without a name gets 65542; with no ids at all,
// numbering starts at 0.
void dropUntaggedSurfaceMarks(const DbRef__TsFwFeature& feature, BODY* body)
{
    if (body == nullptr)
        return;
    long largest = -1;
    std::vector<ENTITY*> queue;
    for (ENTITY* e : body->entities(GK_SURFACE)) {
        bool tagged = false;
        for (ATTRIB_STAG* s : surfaceTags(e)) {
            // A surface whose only tags are unnamed ones loses them and is queued like a surface
            // that never had a tag.
            if (s->featureId().surfaceId() == kUnnamed) {
                s->lose();
                continue;
            }
            tagged = true;
            largest = std::max(largest, s->featureId().surfaceId());
        }
        if (!tagged)
            queue.push_back(e);
    }
    for (ENTITY* surface : queue)
        new ATTRIB_STAG(surface, TsFwParentFeatureIdList(), feature, static_cast<int>(++largest));
}

Fw::Status reconcileCoedgeProfileTags(BODY* body)
{
    ENTITY_LIST coedges;
    const outcome listed = api_get_coedges(body, coedges);
    if (!listed.ok()) {
        TsFwErrorMgr::registerAcisError(listed);
        return Fw::eAcisError;
    }
    for (int i = 0; i < coedges.count(); ++i) {
        auto* c = dynamic_cast<COEDGE*>(coedges[i]);
        if (c == nullptr || c->partner() == nullptr)
            continue;
        // Once a pair is handled neither coedge has a tag, so the pair is skipped when the
        // partner's turn comes. A pair tagged on one side only is left as it is.
        const std::vector<ATTRIB_PROFTAG*> mine = profileTags(c);
        if (mine.empty() || profileTags(c->partner()).empty())
            continue;
        api_bb_begin();
        loseProfileTags(c->partner());
        outcome ok;
        api_bb_end(ok);
        api_bb_begin();
        // The number has to be read before the next line deletes the attribute holding it. If the
        // coedge has several tags, only the first one's number survives.
        const std::uint16_t tag = mine.front()->tag();
        loseProfileTags(c);
        new ATTRIB_PROFTAG(c->edge(), tag);
        api_bb_end(ok);
    }
    return Fw::Status(0);
}

Fw::Status propagateEdgeProfileTags(ENTITY* owner)
{
    ENTITY_LIST edges;
    const outcome listed = api_get_edges(owner, edges);
    if (!listed.ok()) {
        TsFwErrorMgr::registerAcisError(listed);
        return Fw::eAcisError;
    }
    // All edges are checked before the first one is changed, so a return of 5000 leaves every tag
    // where it was.
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] != nullptr && profileTags(edges[i]).size() != 1)
            return Fw::Status(5000);
    for (int i = 0; i < edges.count(); ++i) {
        auto* edge = dynamic_cast<EDGE*>(edges[i]);
        if (edge == nullptr)
            continue;
        const std::uint16_t tag = profileTags(edge).front()->tag();
        loseProfileTags(edge);
        if (COEDGE* c = edge->coedge()) {
            new ATTRIB_PROFTAG(c, tag);
            if (c->partner() != nullptr)
                new ATTRIB_PROFTAG(c->partner(), tag);
        }
    }
    return Fw::Status(0);
}

void attachToolFaceAttribs(BODY* body)
{
    ENTITY_LIST faces;
    if (body == nullptr || !api_get_faces(body, faces).ok())
        return;
    api_bb_begin();
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i] != nullptr)
            new ATTRIB_FACE_MERGE_LISTENER(faces[i]);
    outcome ok;
    api_bb_end(ok);
}

// Removes every listener on a face, so faces that were given listeners more than once also end up
// with none.
void removeToolFaceAttribs(BODY* body)
{
    ENTITY_LIST faces;
    if (body == nullptr || !api_get_faces(body, faces).ok())
        return;
    api_bb_begin();
    for (int i = 0; i < faces.count(); ++i) {
        std::vector<ATTRIB*> found;
        FwDepId::eachTag<ATTRIB_FACE_MERGE_LISTENER>(faces[i], ATTRIB_FACE_MERGE_LISTENER::typeCode(),
                                                     [&](ATTRIB_FACE_MERGE_LISTENER* a) { found.push_back(a); });
        for (ATTRIB* a : found)
            a->lose();
    }
    outcome ok;
    api_bb_end(ok);
}

// Extended-face marks are of this attribute type as well, so extendedFaceMark gives 0 for the
// body's faces afterwards.
void loseTrimAttribs(BODY* body)
{
    if (body == nullptr)
        return;
    std::vector<ATTRIB*> found;
    for (gkr_kind kind : {GK_FACE, GK_VERTEX})
        for (ENTITY* e : body->entities(kind))
            FwDepId::eachTag<ATTRIB_FW_NAMED_INT>(e, ATTRIB_FW_NAMED_INT::typeCode(),
                                                  [&](ATTRIB_FW_NAMED_INT* a) { found.push_back(a); });
    // Returning here avoids opening a bulletin board for a body that has nothing to change.
    if (found.empty())
        return;
    api_bb_begin();
    for (ATTRIB* a : found)
        a->lose();
    outcome ok;
    api_bb_end(ok);
}

void markExtendedFace(FACE* face, int value)
{
    if (face == nullptr)
        return;
    api_bb_begin();
    // The old mark goes first, so marking a face again replaces the value instead of adding a
    // second mark for extendedFaceMark to choose between.
    if (ATTRIB_FW_NAMED_INT* old = ATTRIB_FW_NAMED_INT::find(face, kExtendedFaceMark))
        old->lose();
    new ATTRIB_FW_NAMED_INT(face, kExtendedFaceMark, value);
    outcome ok;
    api_bb_end(ok);
}

int extendedFaceMark(const ENTITY* e)
{
    const ATTRIB_FW_NAMED_INT* mark = e != nullptr ? ATTRIB_FW_NAMED_INT::find(e, kExtendedFaceMark) : nullptr;
    return mark != nullptr ? mark->value() : 0;
}

// Tags are added without looking for existing ones, so a second call on the same list gives each
// entity another tag. No bulletin board is opened here.
void markEntitiesForTermination(const ENTITY_LIST& list, int kind, int value)
{
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr)
            new ATTRIB_TRIM_BREP_TERM(list[i], nullptr, kind, value);
}

// If the faces cannot be listed, nothing is tagged and the caller is not told.
void markFacesForTermination(BODY* body, int kind, int value)
{
    ENTITY_LIST faces;
    if (body != nullptr && api_get_faces(body, faces).ok())
        markEntitiesForTermination(faces, kind, value);
}

bool getActiveFeatureArrayContext() { return FwDepId::activeFeatureArrayContext(); }

} // namespace FwVolume
