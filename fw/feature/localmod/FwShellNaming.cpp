/*
 * Hollows a body into a shell and gives the resulting faces and edge curves names that survive the
 * change. Before the kernel call each face gets a hollow tag holding copies of its surface's
 * names; while the kernel splits, copies and merges faces, callbacks keep these tags and names in
 * step; afterwards the tags decide whether a face keeps its name or gets a derived one, and are
 * removed. The open faces and the faces with their own thickness are first grown over tangent
 * neighbours, and a clash between the two groups stops the compute before the body is touched.
 */
#include "feature/localmod/FwShellNaming.h"

#include "feature/localmod/FwFilletCompute.h"
#include "feature/localmod/FwLocalModTags.h"
#include "feature/localmod/TsFwHollowFeat.h"

#include "acisutil/FwProgressPolling.h"
#include "depid/ATTRIB_HOLLOW_FACE.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwErrorMgr.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/edge_faces.h>
#include <gkr/geometry.h>
#include <gkr/hollow.h>
#include <gkr/options.h>
#include <gkr/topology.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <new>

namespace FwLocalMod {

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kRefused = Fw::Status(5000);
constexpr Fw::Status kNoTag = Fw::Status(6);

ATTRIB_HOLLOW_FACE* hollowTag(const ENTITY* face)
{
    return FwDepId::firstTag<ATTRIB_HOLLOW_FACE>(face, ATTRIB_HOLLOW_FACE::typeCode());
}

// Null for a null entity, for one that is not a face and for a face without geometry, so callers
// can pass on what they hold unchecked.
SURFACE* surfaceOf(const ENTITY* face)
{
    const auto* f = dynamic_cast<const FACE*>(face);
    return f != nullptr ? f->geometry() : nullptr;
}

// Faces joined to the face across smooth edges, the face's own chain included.
void tangentChain(FACE* face, ENTITY_LIST& chain)
{
    chain.add(face);
    // The list grows while it is walked and holds each face once, so the loop ends when the last
    // face brings no new neighbour.
    for (int i = 0; i < chain.count(); ++i) {
        ENTITY_LIST edges;
        if (!api_get_edges(chain[i], edges).ok())
            continue;
        for (int k = 0; k < edges.count(); ++k) {
            auto* e = static_cast<EDGE*>(edges[k]);
            int code = 0;
            // The edge is judged at one point, the middle of its range: parameters 2 to 6 are
            // tested at 4. An edge without a curve, or one whose test fails, does not join its
            // faces.
            if (e == nullptr || e->geometry() == nullptr ||
                !api_edge_convexity_param(e, 0.5 * (e->start_param() + e->end_param()), code).ok() || code != 3)
                continue;
            ENTITY_LIST faces;
            if (api_edge_faces(e, faces).ok())
                for (int j = 0; j < faces.count(); ++j)
                    chain.add(faces[j]);
        }
    }
}

// SURFACE_ID tags of one surface copied onto another where it has none with an equal id.
void copySurfaceIdTags(ENTITY* from, ENTITY* to)
{
    if (from == nullptr || to == nullptr || from == to)
        return;
    std::vector<ATTRIB_STAG*> tags;
    FwDepId::eachTag<ATTRIB_STAG>(from, get_ATTRIB_STAG_TYPE(), [&](ATTRIB_STAG* t) { tags.push_back(t); });
    // The tags were collected first, and each is compared with the target as it stands by then, so
    // two equal tags on the source give one on the target.
    for (ATTRIB_STAG* t : tags)
        if (!findEqualStag(to, t))
            new ATTRIB_STAG(to, t);
}

// Handed to each hollow tag as its copy callback, and used by the merge below. Ids and
// modification marks are both added to what the second surface has; none are removed.
void copyHollowFaceTags(ENTITY* face, ENTITY* made)
{
    auto* a = dynamic_cast<FACE*>(face);
    auto* b = dynamic_cast<FACE*>(made);
    if (a == nullptr || b == nullptr)
        return;
    copySurfaceIdTags(surfaceOf(a), surfaceOf(b));
    copySurfaceTagAttribs(a, b);
}

// Runs when two tagged faces become one. The survivor takes the names of the vanishing face,
// provided that one is an original face. If the survivor is an original too, names also cross over
// to the partners: with A merging into B, A's names go to B's partners and B's names to A's
// partners. Partners already lost are passed over.
void mergeHollowFaceTags(ATTRIB_HOLLOW_FACE* vanishing, ATTRIB_HOLLOW_FACE* survivor)
{
    if (vanishing == nullptr || survivor == nullptr || vanishing->originalFace() == 0 || vanishing->owner() == nullptr)
        return;
    copyHollowFaceTags(vanishing->owner(), survivor->owner());
    if (survivor->originalFace() == 0)
        return;
    for (int i = 0; i < survivor->partners().count(); ++i)
        if (auto* p = static_cast<ATTRIB_HOLLOW_FACE*>(survivor->partners()[i]); p != nullptr && !ATTRIB_HOLLOW_FACE::isLost(p))
            copyHollowFaceTags(vanishing->owner(), p->owner());
    for (int i = 0; i < vanishing->partners().count(); ++i)
        if (auto* p = static_cast<ATTRIB_HOLLOW_FACE*>(vanishing->partners()[i]); p != nullptr && !ATTRIB_HOLLOW_FACE::isLost(p))
            copyHollowFaceTags(survivor->owner(), p->owner());
}

// Every edge curve of the face gets an OWNER_TAG for the shell; with `takeOver` an
// existing one is pointed at the shell too.
Fw::Status tagFaceEdgeOwners(ENTITY* face, const DbRef__TsFwFeature& shell, bool takeOver)
{
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        ENTITY* curve = e != nullptr ? static_cast<ENTITY*>(e->geometry()) : nullptr;
        if (curve == nullptr)
            continue;
        auto* tag = FwDepId::firstTag<ATTRIB_OWNTAG>(curve, get_ATTRIB_OWNTAG_TYPE());
        if (tag == nullptr) {
            try {
                new ATTRIB_OWNTAG(curve, shell);
            } catch (const std::bad_alloc&) {
                return kNoTag;
            }
        } else if (takeOver) {
            // Used for split-off faces: their edges go to the shell even if the curve named
            // another feature. Without takeOver such a curve keeps its earlier owner.
            tag->setFeature(shell);
        }
    }
    return kOk;
}

// A face that keeps its name: a SURFMOD_ID tag for the shell, its edges owned.
Fw::Status tagOriginalFace(ENTITY* face, const DbRef__TsFwFeature& shell)
{
    SURFACE* surface = surfaceOf(face);
    // Faces can share a surface, so the mark is looked for first; otherwise the second face would
    // add the same mark again.
    if (surface != nullptr && !hasSurfModTagOf(surface, shell))
        if (const Fw::Status st = attachTagAttribInApiBlock(surface, shell); st != kOk)
            return st;
    return tagFaceEdgeOwners(face, shell, false);
}

// A face the shell split off a face: that face's names, each with the shell as newest parent.
Fw::Status tagNewFace(ENTITY* face, const DbRef__TsFwFeature& shell)
{
    ATTRIB_HOLLOW_FACE* tag = hollowTag(face);
    SURFACE* surface = surfaceOf(face);
    if (tag == nullptr || surface == nullptr)
        return kRefused;
    // Tags are gathered before any is lost, so the walk over the surface's tags is not disturbed
    // by their removal.
    std::vector<ATTRIB*> old;
    FwDepId::eachTag<ATTRIB_STAG>(surface, get_ATTRIB_STAG_TYPE(), [&](ATTRIB_STAG* t) { old.push_back(t); });
    FwDepId::eachTag<ATTRIB_SMODTAG>(surface, get_ATTRIB_SMODTAG_TYPE(), [&](ATTRIB_SMODTAG* t) { old.push_back(t); });
    for (ATTRIB* a : old)
        a->lose();
    // The new names come from the copies held by the hollow tag, not from the surface, whose tags
    // are gone by now. The hollow tag must therefore still be on the face. Two source ids give two
    // new ids, each with the shell appended as parent; with no source the surface stays unnamed,
    // and nameShellFaces refuses it at the end.
    const ENTITY_LIST& sources = tag->applicationData();
    for (int i = 0; i < sources.count(); ++i) {
        const auto* source = dynamic_cast<const ATTRIB_STAG*>(sources[i]);
        if (source == nullptr)
            continue;
        TsFwFeatureId id = source->featureId();
        id.append(TsFwParentFeatureId(shell));
        try {
            new ATTRIB_STAG(surface, id);
        } catch (const std::bad_alloc&) {
            return kNoTag;
        }
    }
    return tagFaceEdgeOwners(face, shell, true);
}

std::vector<TsFwFeatureId> sourceIds(const ATTRIB_HOLLOW_FACE* tag)
{
    std::vector<TsFwFeatureId> out;
    for (int i = 0; i < tag->applicationData().count(); ++i)
        if (const auto* s = dynamic_cast<const ATTRIB_STAG*>(tag->applicationData()[i]))
            out.push_back(s->featureId());
    return out;
}

// The open pieces that carry the same names as the face (the face itself among them).
void collectCoincidentExcludedFaces(ENTITY* face, const ENTITY_LIST& pending, ENTITY_LIST& out)
{
    const ATTRIB_HOLLOW_FACE* tag = hollowTag(face);
    if (tag == nullptr || tag->excludedFace() == 0)
        return;
    const std::vector<TsFwFeatureId> mine = sourceIds(tag);
    // A face without names matches nothing, not even itself, and is left to the ordinary naming.
    if (mine.empty())
        return;
    for (int i = 0; i < pending.count(); ++i) {
        const ATTRIB_HOLLOW_FACE* other = hollowTag(pending[i]);
        if (other == nullptr || other->excludedFace() == 0)
            continue;
        const std::vector<TsFwFeatureId> theirs = sourceIds(other);
        // Equal sizes plus every own id found in the other list; order does not matter. {A, B}
        // matches {B, A}, but {A} does not match {A, B}.
        if (theirs.size() != mine.size())
            continue;
        bool all = true;
        for (const TsFwFeatureId& m : mine) {
            bool found = false;
            for (const TsFwFeatureId& t : theirs)
                found = found || t == m;
            all = all && found;
        }
        if (all)
            out.add(pending[i]);
    }
}

void loseHollowTag(ENTITY* face)
{
    if (ATTRIB_HOLLOW_FACE* t = hollowTag(face))
        t->lose();
}

} // namespace

// The walk puts the face itself first in the chain, so it is filtered out here. A null face gives
// an empty list.
void tangentFaces(FACE* face, ENTITY_LIST& faces)
{
    faces.clear();
    if (face == nullptr)
        return;
    ENTITY_LIST chain;
    tangentChain(face, chain);
    for (int i = 0; i < chain.count(); ++i)
        if (chain[i] != nullptr && chain[i] != face)
            faces.add(chain[i]);
}

namespace {

// Calls visit(i, c) once for each face c tangent-connected to given face i that is not
// among the given faces; the first failing status ends the walk. The added faces are
// appended to the list afterwards.
template <class Visit>
Fw::Status growByTangentFaces(ENTITY_LIST& faces, Visit visit)
{
    ENTITY_LIST added;
    // The list itself is not extended until the walk is over, so the index given to visit stays
    // that of a given face and a failing visit leaves the list as it was. With A and B given and C
    // tangent to both, C is visited once, with A's index.
    const int given = faces.count();
    for (int i = 0; i < given; ++i) {
        auto* f = dynamic_cast<FACE*>(faces[i]);
        if (f == nullptr)
            continue;
        ENTITY_LIST chain;
        tangentChain(f, chain);
        for (int k = 0; k < chain.count(); ++k) {
            auto* c = static_cast<FACE*>(chain[k]);
            if ((faces.lookup(c) >= 0 && faces.lookup(c) < given) || added.lookup(c) >= 0)
                continue;
            if (const Fw::Status st = visit(i, c); st != kOk)
                return st;
            added.add(c);
        }
    }
    for (int i = 0; i < added.count(); ++i)
        faces.add(added[i]);
    return kOk;
}

} // namespace

// Grows the open faces. A tangent neighbour that has its own thickness cannot be open as well, so
// the first one found refuses the shell and leaves the list unchanged.
Fw::Status includeTangentFaces(const TsFwHollowFeat& shell, ENTITY_LIST& faces)
{
    return growByTangentFaces(faces, [&](int, FACE* c) {
        double value = 0;
        bool own = false;
        if (const Fw::Status st = shell.hasOverrideThickness(c, value, own); st != kOk)
            return st;
        if (own) {
            tsutPrintf("\nAn open face of the shell %s is tangent to a face with a thickness of its own.",
                       shell.name());
            return kRefused;
        }
        return kOk;
    });
}

// Grows the faces with their own thickness, each added face taking the value of the given face it
// was reached from. The first open neighbour refuses the shell, with both lists unchanged.
Fw::Status includeTangentFaces(const TsFwHollowFeat& shell, std::vector<double>& values, ENTITY_LIST& faces)
{
    std::vector<double> addedValues;
    const int given = faces.count();
    const Fw::Status st = growByTangentFaces(faces, [&](int i, FACE* c) {
        bool open = false;
        if (const Fw::Status s = shell.isExcludedFace(c, open); s != kOk)
            return s;
        if (open) {
            tsutPrintf("\nA face with its own thickness in the shell %s is tangent to an open face.", shell.name());
            return kRefused;
        }
        // A given face without a value passes on 0, which the compute's thickness check later
        // turns down unless the shell is mid-plane.
        addedValues.push_back(static_cast<std::size_t>(i) < values.size() ? values[i] : 0.0);
        return kOk;
    });
    if (st != kOk)
        return st;
    // Values go in right after those of the given faces, matching the added faces at the end of
    // the list. Faces A, B with values 2, 3 and C reached from B become A, B, C with 2, 3, 3.
    const std::size_t at = std::min(values.size(), static_cast<std::size_t>(given));
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), addedValues.begin(), addedValues.end());
    return kOk;
}

// Must run before the kernel hollows the body: the tags made here are what the callbacks and
// nameShellFaces work from. A failed allocation stops at that face, and the faces before it keep
// their tags.
Fw::Status attachHollowFaceAttribs(ENTITY* body, const ENTITY_LIST& open)
{
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        ENTITY_LIST stags, copies;
        getStagsSortedByFeature(surfaceOf(face), stags);
        try {
            // The copies have no owner entity; they belong to the hollow tag's data and so outlast
            // the surface tags that tagNewFace removes.
            for (int k = 0; k < stags.count(); ++k)
                copies.add(new ATTRIB_STAG(nullptr, static_cast<const ATTRIB_STAG*>(stags[k])));
            new ATTRIB_HOLLOW_FACE(face, nullptr, 1, copies, open.lookup(face) >= 0 ? 1 : 0, copyHollowFaceTags,
                                   mergeHollowFaceTags);
        } catch (const std::bad_alloc&) {
            return kNoTag;
        }
    }
    return kOk;
}

void hollowFaceCopyCallback(ENTITY* original, ENTITY* made)
{
    ATTRIB_HOLLOW_FACE* from = hollowTag(original);
    if (from == nullptr || made == nullptr)
        return;
    // Splitting the owner is what puts a hollow tag on the made face. The flag then tells
    // nameShellFaces that this face keeps its names instead of getting derived ones.
    from->split_owner(made);
    if (ATTRIB_HOLLOW_FACE* to = hollowTag(made))
        to->setFlagBit(ATTRIB_HOLLOW_FACE::kInvertedOriginalFace);
}

// Names the faces in one pass, then checks the whole body. Open pieces with equal names are
// handled together as kept faces; of the rest, originals and flagged copies keep their names and
// the others are named anew. The hollow tags must still be there on entry and are gone from every
// face after success. An early return can leave the body partly named.
Fw::Status nameShellFaces(ENTITY* body, const TsFwHollowFeat& shell)
{
    const DbRef__TsFwFeature self(shell.objectId());
    ENTITY_LIST faces, pending, kept;
    if (const outcome r = api_get_faces(body, faces); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return TsFwHollowFeat::kKernelFailed;
    }
    pending = faces;
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY* f = faces[i];
        ATTRIB_HOLLOW_FACE* tag = hollowTag(f);
        // A face may already have been done as part of an earlier coincident group. One without a
        // hollow tag is skipped but stays pending, which refuses the shell below.
        if (pending.lookup(f) < 0 || tag == nullptr)
            continue;
        ENTITY_LIST coincident;
        collectCoincidentExcludedFaces(f, pending, coincident);
        if (coincident.count() > 0) {
            for (int k = 0; k < coincident.count(); ++k) {
                ENTITY* c = coincident[k];
                if (const Fw::Status st = tagOriginalFace(c, self); st != kOk)
                    return st;
                // Lost only after naming, since the naming reads the tag. The same order holds for
                // the single faces below.
                loseHollowTag(c);
                pending.remove(c);
                kept.add(c);
            }
            continue;
        }
        const bool keepsName = tag->originalFace() != 0 || tag->flagBit(ATTRIB_HOLLOW_FACE::kInvertedOriginalFace);
        if (const Fw::Status st = keepsName ? tagOriginalFace(f, self) : tagNewFace(f, self); st != kOk)
            return st;
        loseHollowTag(f);
        pending.remove(f);
        if (keepsName)
            kept.add(f);
    }
    // Removed entries still count in count(), so the live ones are asked for with
    // iteration_count().
    if (pending.iteration_count() > 0) {
        tsutPrintf("\nThe shell %s left a face without a name.", shell.name());
        return kRefused;
    }
    // Every face named, every kept face marked by the shell, every edge curve owned.
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY* f = faces[i];
        SURFACE* surface = surfaceOf(f);
        if (hollowTag(f) != nullptr || surface == nullptr ||
            FwDepId::firstTag<ATTRIB_STAG>(surface, get_ATTRIB_STAG_TYPE()) == nullptr)
            return kRefused;
        const bool marked = hasSurfModTagOf(surface, self);
        if (kept.lookup(f) >= 0 && !marked)
            return kRefused;
        // A mark on a face that was not kept is accepted only if a kept face has the same surface,
        // because the mark belongs to the surface and shows on both.
        if (marked && kept.lookup(f) < 0) {
            bool shared = false;
            for (int k = 0; k < kept.count(); ++k)
                shared = shared || surfaceOf(kept[k]) == surface;
            if (!shared)
                return kRefused;
        }
    }
    ENTITY_LIST edges;
    if (const outcome r = api_get_edges(body, edges); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return TsFwHollowFeat::kKernelFailed;
    }
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        ENTITY* curve = e != nullptr ? static_cast<ENTITY*>(e->geometry()) : nullptr;
        if (curve != nullptr && FwDepId::firstTag<ATTRIB_OWNTAG>(curve, get_ATTRIB_OWNTAG_TYPE()) == nullptr)
            return kRefused;
    }
    return kOk;
}

} // namespace FwLocalMod

// --- the shell's compute ------------------------------------------------------------------

namespace {

// Refuses NaN, infinities, zero, negative values and anything above 1e6; exactly 1e6 still passes.
bool usableThickness(double v) { return std::isfinite(v) && v > 0 && v <= 1e6; }

} // namespace

// Settles and checks all input first, then opens the part for writing, tags the faces, hollows the
// body and names the result. A status other than eOk can come after the body was changed, since
// naming runs last.
Fw::Status TsFwHollowFeat::computeShell(const TsFwComputeContext& context)
{
    using namespace FwLocalMod;
    if (const Fw::Status st = computeAndCheckPart(context); st != Fw::eOk) {
        // A shell outlives open faces whose makers failed: they stop being open.
        bool materialized = false;
        if (DbRef<TsFwPart> p(partId(), TsDb::kForRead); p.isOpen())
            materialized = p->isMaterialized();
        // The compute goes on only if the part is materialized and the failed predecessors could
        // be dealt with; otherwise the first status is returned.
        if (!materialized || processComputeFailedPredNode() != Fw::eOk)
            return st;
    }
    if (mOffsetType >= kUndefined) {
        tsutPrintf("\nThe shell %s has no offset type.", name());
        return kRefused;
    }
    ENTITY_LIST open;
    getOpenFaces(open);
    if (const Fw::Status st = includeTangentFaces(*this, open); st != Fw::eOk)
        return st;
    double inner = 0, outer = 0;
    if (const Fw::Status st = kernelOffsets(inner, outer); st != Fw::eOk)
        return st;
    // The wall is the distance between the two offsets: inner -2 and outer 1 give 3. Equal or
    // swapped offsets give zero or less and are refused.
    if (!usableThickness(outer - inner)) {
        tsutPrintf("\nThe shell %s has a thickness that cannot be made (%g).", name(), outer - inner);
        return kKernelFailed;
    }
    std::vector<double> values;
    ENTITY_LIST own;
    if (const Fw::Status st = getOverrideThickness(values, own, mOffsetType == kInside); st != Fw::eOk)
        return st;
    if (const Fw::Status st = includeTangentFaces(*this, values, own); st != Fw::eOk)
        return st;
    // Checked after the growth, so inherited values are covered too. Values may carry a sign, so
    // their size is tested. A mid-plane shell skips this because its own thicknesses are not
    // handed to the kernel.
    for (int i = 0; i < own.count() && mOffsetType != kMidPlane; ++i)
        if (!usableThickness(std::fabs(values[i]))) {
            tsutPrintf("\nThe shell %s has a face thickness that cannot be made (%g).", name(), std::fabs(values[i]));
            return kKernelFailed;
        }

    // Stays open until the function returns, so the naming at the end also works on the writable
    // body.
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return Fw::eGenericError;
    if (const Fw::Status st = attachHollowFaceAttribs(body, open); st != Fw::eOk)
        return st;
    std::vector<FACE*> openFaces, ownFaces;
    for (int i = 0; i < open.count(); ++i)
        openFaces.push_back(static_cast<FACE*>(open[i]));
    for (int i = 0; i < own.count(); ++i)
        ownFaces.push_back(static_cast<FACE*>(own[i]));
    // The own faces go to the kernel as the inside or the outside group, depending on the offset
    // type, and the other group gets a count of 0 with null arrays. A mid-plane shell passes
    // neither.
    const bool specific = !ownFaces.empty() && mOffsetType != kMidPlane;
    const int n = specific ? static_cast<int>(ownFaces.size()) : 0;
    outcome r;
    outcome poll;
    {
        FwLocalMod::LocalOpOptionScope options(16);
        FwAcisUtil::beginProgressPolling();
        // Set just around the kernel call and reset before its outcome is looked at, so a failed
        // hollowing does not leave the callback in place for a later one.
        AcisSetNewHollowFaceAttribCopyCallbacks(hollowFaceCopyCallback);
        const position origin(0, 0, 0);
        r = api_hollow_body_specific(body, static_cast<int>(openFaces.size()), openFaces.data(), inner, outer,
                                     mOffsetType == kInside ? n : 0, mOffsetType == kInside && n ? ownFaces.data() : nullptr,
                                     mOffsetType == kInside && n ? values.data() : nullptr,
                                     mOffsetType == kOutside ? n : 0, mOffsetType == kOutside && n ? ownFaces.data() : nullptr,
                                     mOffsetType == kOutside && n ? values.data() : nullptr, origin, origin, nullptr);
        AcisResetNewHollowFaceAttribCopyCallbacks();
        poll = FwAcisUtil::endProgressPolling();
    }
    // Tested before the general failure, because an interrupted outcome is not ok either and would
    // be reported as a refused wall. The break may show in the kernel's outcome or only in the
    // polling's, so both are asked.
    if (r.error_number() == GKR_INTERRUPT || poll.error_number() == GKR_INTERRUPT) {
        tsutPrintf("\nThe shell %s was broken off.", name());
        return kBroken;
    }
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        tsutPrintf("\nThe shell %s cannot be made: the kernel refused the wall (%d).", name(),
                   static_cast<int>(r.error_number()));
        return kKernelFailed;
    }
    return nameShellFaces(body, *this);
}
