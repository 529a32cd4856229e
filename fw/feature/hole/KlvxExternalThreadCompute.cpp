// The cosmetic thread's compute: the face it threads, split at the thread's ends and named.
#include "feature/hole/KlvxExternalThreadFeat.h"

#include "feature/hole/FwThreadTags.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleInput.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "feature/localmod/TsFwFillet.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/edge_faces.h>
#include <gkr/no_merge.h>
#include <gkr/face_split.h>
#include <qit/MPreciseDbl.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

// --- faces a thread goes on ----------------------------------------------------------------

namespace {
// Null for a face without geometry or of another surface type. The pointer goes into the face's
// surface, so code that splits the face takes a copy of the cone first.
const cone* coneOf(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    const surface& s = face->geometry()->equation();
    return s.type() == cone_type ? static_cast<const cone*>(&s) : nullptr;
}

using FwThread::firstStag;
using FwThread::nextStag;

// The two faces of an edge (either may be null).
std::pair<FACE*, FACE*> edgeFaces(EDGE* edge)
{
    ENTITY_LIST faces;
    if (edge != nullptr)
        api_edge_faces(edge, faces);
    return {faces.count() > 0 ? static_cast<FACE*>(faces[0]) : nullptr,
            faces.count() > 1 ? static_cast<FACE*>(faces[1]) : nullptr};
}

bool edgeOfFace(const EDGE* edge, FACE* face)
{
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] == edge)
            return true;
    return false;
}

bool isPlanar(const FACE* f)
{
    return f != nullptr && f->geometry() != nullptr && f->geometry()->equation().type() == plane_type;
}

// The axial range of a face along the cone (distances from its base centre).
interval axialRange(const FACE* face, const cone& c)
{
    // Measured with the caller's cone, so the ranges of several faces share one origin and
    // direction and can be compared.
    SURFACE* s = face->geometry();
    return FwHole::conicalFaceAxialRange(face, s != nullptr ? &c : nullptr);
}

// Negative when there is a gap: [0, 10] and [8, 20] give 2, while [0, 5] and [8, 20] give -3.
double overlap(const interval& a, const interval& b)
{
    return std::min(a.end_pt(), b.end_pt()) - std::max(a.start_pt(), b.start_pt());
}

// The faces of the body on the surface.
std::vector<FACE*> facesOnSurface(BODY* body, const SURFACE* surface)
{
    // Compares the surface object, not its shape. Two faces on equal but separate surfaces do not
    // match, so a piece given its own surface drops out of later searches.
    std::vector<FACE*> out;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (static_cast<FACE*>(faces[i])->geometry() == surface)
            out.push_back(static_cast<FACE*>(faces[i]));
    return out;
}
} // namespace

// Decides from the surface's tags, so a face without tags is accepted. Hole faces and faces
// already threaded are refused, as are fillets on request. The pieces a thread leaves below and
// above itself carry other ids and can still take another thread.
bool KlvxExternalThreadFeat::canBeThreaded(const FACE* face, bool excludeFillets)
{
    if (face == nullptr || face->geometry() == nullptr)
        return false;
    for (ATTRIB_STAG* s = firstStag(face->geometry()); s != nullptr; s = nextStag(s)) {
        const DbRef__TsFwFeature& leaf = s->featureId().leafFeature();
        FwObjectRead<TsFwFeature> f(leaf.id());
        // A tag whose feature cannot be read refuses the face, since it might belong to a hole or
        // a fillet.
        if (!f)
            return false;
        if (TsFwHoleFeat::cast(f.get()) != nullptr)
            return false;
        if (excludeFillets && TsFwFillet::cast(f.get()) != nullptr)
            return false;
        if (KlvxExternalThreadFeat::cast(f.get()) != nullptr && s->featureId().surfaceId() == kThreaded)
            return false;
    }
    return true;
}

// Picks which of the start edge's two faces gets the thread. If one alone is conical and
// threadable it is taken; if both are, the end edge decides, and failing that the faces' own end
// edges. Null when neither will do.
FACE* KlvxExternalThreadFeat::getCylFaceFromEdges(EDGE* edge0, EDGE* edge1)
{
    if (edge0 == nullptr)
        return nullptr;
    const auto [first, second] = edgeFaces(edge0);
    if (first == nullptr)
        return nullptr;
    FACE* a = coneOf(first) != nullptr && canBeThreaded(first, true) ? first : nullptr;
    FACE* b = coneOf(second) != nullptr && canBeThreaded(second, true) ? second : nullptr;
    if (a == nullptr || b == nullptr)
        return a != nullptr ? a : b;
    // The end edge helps when it bounds exactly one of the two faces. If it bounds both or
    // neither, it says nothing about the side.
    if (edge1 != nullptr && edgeOfFace(edge1, a) != edgeOfFace(edge1, b))
        return edgeOfFace(edge1, a) ? a : b;
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    // Takes the first face if the start edge is one of its two ends, otherwise the second.
    FwHole::getCylinderEnds(a, low, high);
    return low == edge0 || high == edge0 ? a : b;
}

// --- compute --------------------------------------------------------------------------------

Fw::Status KlvxExternalThreadFeat::compute(const TsFwComputeContext& context)
{
    // The base class is computed with the default context. The context passed in is looked at
    // further down, where it decides whether the direction and base point are stored.
    if (const Fw::Status st = TsFwCosmeticFeat::compute(TsFwComputeAsNormalContext::defaultContext()); st != Fw::eOk)
        return st;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    // `displayExtThreadFeats` returns at once for a part without this flag, so it must be set for
    // the thread lines to be made.
    part->setHasExternalThreads(true);
    mValidDisplayCurves = 0;

    EDGE* start = nullptr;
    EDGE* end = nullptr;
    {
        FwObjectRead<TsFwEdgeId> s(mStartEdge.id());
        // The start edge is required, because the thread is measured from it. The end edge is a
        // hint for choosing the face, so losing it just leaves `end` null.
        if (!s || s->getTarget(start, 0) != Fw::eOk || start == nullptr) {
            tsutPrintf("\nError - the thread (%s) has lost the edge it starts at.", name());
            return kNoThreadFace;
        }
        FwObjectRead<TsFwEdgeId> e(mEndEdge.id());
        if (e && e->getTarget(end, 0) != Fw::eOk)
            end = nullptr;
    }
    FACE* face = getCylFaceFromEdges(start, end);
    if (face == nullptr) {
        tsutPrintf("\nError - the thread (%s) finds no face to thread.", name());
        return kNoThreadFace;
    }
    const cone* c = coneOf(face);
    if (c == nullptr)
        return kNotACone;
    // A copy, because the splits below change the faces and their surfaces while the axis is still
    // needed for the ranges and the diameter.
    const cone axis = *c;
    double offset = 0, length = 0;
    if (getDataFromTraits(offset, length) != Fw::eOk)
        return kFailed;

    // The thread starts at the start edge's place along the axis: the centre of its
    // circle, or the root of a planar face it bounds (a plane square to the axis).
    const unit_vector n = axis.base.normal;
    double startAt = 0;
    const auto [f0, f1] = edgeFaces(start);
    const FACE* planar = isPlanar(f0) ? f0 : isPlanar(f1) ? f1 : nullptr;
    if (planar != nullptr) {
        startAt = gkr_cone_axial_param(axis, static_cast<const plane&>(planar->geometry()->equation()).root_point);
        // A plane across the axis at a slant gives the start where the edge crosses it.
        if (std::fabs(static_cast<const plane&>(planar->geometry()->equation()).normal % n) < 0.999999)
            startAt = gkr_cone_axial_param(axis, start->mid_pos());
    } else if (start->geometry() != nullptr && start->geometry()->equation().type() == ellipse_type) {
        startAt = gkr_cone_axial_param(axis, static_cast<const ellipse&>(start->geometry()->equation()).centre);
    } else {
        // Any other curve has no centre to measure from, so the thread has no defined start.
        return kNoThreadFace;
    }

    // The faces on the threaded face's surface and their extent along the axis.
    SURFACE* surf = face->geometry();
    // Earlier splits can leave several faces on one surface, so the length is taken over all of
    // them: faces at [0, 10] and [10, 40] give L = 40.
    std::vector<FACE*> faces = facesOnSurface(body, surf);
    double lo = 1e300, hi = -1e300;
    for (FACE* f : faces) {
        const interval r = axialRange(f, axis);
        lo = std::min(lo, r.start_pt());
        hi = std::max(hi, r.end_pt());
    }
    const double L = hi - lo;
    // Also stops when no face was found: `lo` and `hi` then keep their starting values and L is
    // hugely negative.
    if (!(L > resabs))
        return kNoThreadFace;
    if (offset >= L) {
        tsutPrintf("\nError - the thread (%s) starts %g along a face %g long.", name(), offset, L);
        return kFailed;
    }
    // Cuts the thread off at the end of the face, and reads a zero length as "to the end". With L
    // = 40 and offset 5, a length of 50 becomes 35, and so does a length of 0.
    if (offset + length > L)
        length = L - offset;
    else if (std::fabs(length) < resabs)
        length = std::fabs(L - offset);
    mThreadLengthValue = length;

    // Away from the start edge, towards the face's middle.
    const interval own = axialRange(face, axis);
    // Example: a start at 40 on a face over [0, 40] has the middle at 20, so dir is -1. Offset 5
    // and length 10 then give s = 35 and e = 25.
    const double dir = own.mid_pt() >= startAt ? 1.0 : -1.0;
    const double s = startAt + dir * offset;
    const double e = s + dir * length;
    // The stored direction and base point change in a normal compute alone; under another context
    // they keep their earlier values.
    if (TsFwComputeAsNormalContext::cast(&context) != nullptr) {
        const vector d = dir * vector(n);
        const position base = axis.base.centre + s * vector(n);
        mDirection = TsGeVector3d(d.x(), d.y(), d.z());
        mBasePoint = TsGePoint3d(base.x(), base.y(), base.z());
    }
    // Put in rising order, since `e` is below `s` when the thread runs against the axis.
    const interval thread(std::min(s, e), std::max(s, e));
    // Compared after the length was cut to fit, so a thread longer than its face counts as full
    // when it starts at the edge. A full thread needs no split.
    mThreadFull = length >= L - resabs;
    Fw::Status st = Fw::eOk;
    if (!mThreadFull) {
        // The list was gathered before the first split, so pieces made in this loop are not
        // visited again.
        for (FACE* f : faces) {
            FACE* before = nullptr;
            FACE* after = nullptr;
            FACE* inside = computeSplitFaces(f, before, after, thread);
            st = tagSurfaces(inside, before, after);
        }
    } else {
        // One call is enough: the tag sits on the surface, which all the faces in the list share.
        st = tagSurfaces(face, nullptr, nullptr);
    }
    // The radius grows by the tangent of the half-angle per unit along the axis: with radius 10 at
    // the base and 45 degrees, x = 3 gives 13. A cylinder has sine 0 and keeps its radius.
    const auto radiusAt = [&](double x) {
        const double r = axis.base.major_axis.len();
        return axis.cosine_angle != 0 ? r + x * axis.sine_angle / axis.cosine_angle : r;
    };
    // The radius is linear along the axis, so the largest value is at one of the thread's ends.
    // The absolute value matters past the apex, where the formula turns negative.
    mMaxDiameter = 2 * std::max(std::fabs(radiusAt(thread.start_pt())), std::fabs(radiusAt(thread.end_pt())));
    return st;
}

// Cuts one face at the thread's two limits and returns the threaded piece. For a face over [0, 40]
// and a thread over [25, 35], the first cut leaves [0, 25] as `before`, and the second leaves [25,
// 35] as the result and [35, 40] as `after`.
FACE* KlvxExternalThreadFeat::computeSplitFaces(FACE* face, FACE*& before, FACE*& after, const interval& thread)
{
    before = after = nullptr;
    const cone* c = coneOf(face);
    if (c == nullptr)
        return nullptr;
    const cone axis = *c;
    const interval range = axialRange(face, axis);
    if (overlap(thread, range) < resabs) {
        // Wholly outside the thread.
        before = face;
        return nullptr;
    }
    BODY* body = face->body();
    // The pieces of the face's surface in an axial range, after a split.
    const auto pieceIn = [&](SURFACE* surf, double from, double to) -> FACE* {
        // Right after a split both pieces are still on the old surface, so they are told apart by
        // their ranges. Nothing is assumed about which piece keeps the old face pointer.
        for (FACE* f : facesOnSurface(body, surf)) {
            const interval r = axialRange(f, axis);
            if (r.start_pt() > from - resabs && r.end_pt() < to + resabs)
                return f;
        }
        return nullptr;
    };
    FACE* current = face;
    interval now = range;
    // Splits when the limit lies inside the face by more than the tolerance. A limit on an end
    // needs no cut and would leave a sliver.
    if (now.start_pt() + resabs < thread.start_pt() && thread.start_pt() < now.end_pt() - resabs) {
        SURFACE* surf = current->geometry();
        if (!api_split_face(current, thread.start_pt()).ok())
            return nullptr;
        FACE* low = pieceIn(surf, now.start_pt(), thread.start_pt());
        FACE* high = pieceIn(surf, thread.start_pt(), now.end_pt());
        if (low == nullptr || high == nullptr)
            return nullptr;
        // Handed back once it has its own surface. Tagging it on the shared one would name the
        // threaded piece as well.
        if (api_face_own_surface(low).ok())
            before = low;
        current = high;
        // The upper limit is tested against what is left, so the range is measured again on the
        // remaining piece.
        now = axialRange(current, axis);
    }
    if (now.start_pt() + resabs < thread.end_pt() && thread.end_pt() < now.end_pt() - resabs) {
        SURFACE* surf = current->geometry();
        if (!api_split_face(current, thread.end_pt()).ok())
            return current;
        FACE* low = pieceIn(surf, now.start_pt(), thread.end_pt());
        FACE* high = pieceIn(surf, thread.end_pt(), now.end_pt());
        if (low == nullptr || high == nullptr)
            return nullptr;
        if (api_face_own_surface(high).ok())
            after = high;
        current = low;
    }
    // The threaded piece carries a surface of its own, so that its tag names it alone.
    if (!api_face_own_surface(current).ok())
        return nullptr;
    return current;
}

// Names each piece given, in the order threaded, below, above. Null pieces are skipped, so callers
// pass whatever a split produced.
Fw::Status KlvxExternalThreadFeat::tagSurfaces(FACE* threaded, FACE* before, FACE* after)
{
    const DbRef__TsFwFeature self(objectId());
    const std::pair<FACE*, int> pieces[] = {{threaded, kThreaded}, {before, kBelow}, {after, kAbove}};
    for (const auto& [f, id] : pieces) {
        if (f == nullptr || f->geometry() == nullptr)
            continue;
        SURFACE* s = f->geometry();
        // Removes all earlier tags on the surface, whichever feature set them. The search restarts
        // from the first tag each time because a lost attribute cannot be stepped on from.
        while (ATTRIB_STAG* t = firstStag(s))
            t->lose();
        // The attribute attaches itself to the surface, which owns it from then on, so it is not
        // deleted here.
        new ATTRIB_STAG(s, TsFwDepMgr::currentParentFeatureIdList(), self, id);
    }
    // The thread's ends stay where they are split: later merges of faces on one surface
    // (a boolean's clean-up, a merge of faces) would take them away with the thread's face.
    if (threaded != nullptr && (before != nullptr || after != nullptr)) {
        ENTITY_LIST edges;
        api_get_edges(threaded, edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            ENTITY_LIST faces;
            api_edge_faces(e, faces);
            // Marks the edges between the thread and its neighbouring pieces. The threaded face's
            // other edges can still be merged.
            for (int k = 0; k < faces.count(); ++k)
                if (faces[k] != threaded && (faces[k] == before || faces[k] == after))
                    api_set_no_merge(e);
        }
    }
    return Fw::eOk;
}

// With units 0 the pitch is a count per inch, otherwise a distance in millimetres; the length is
// in drawing units. So 25.4 mm at 20 per inch gives 20 turns, and 1 inch at a pitch of 1.27 mm
// also gives 20. NaN for a length or pitch that is not positive and finite.
double KlvxExternalThreadFeat::threadTurns(double length, double pitch, int threadUnits, bool metricDrawing)
{
    if (!std::isfinite(length) || !std::isfinite(pitch) || pitch <= 0 || length <= 0)
        return std::nan("");
    if (threadUnits == 0)
        return metricDrawing ? length * 0.03937007874015748 * pitch : length * pitch;
    return metricDrawing ? length / pitch : length * 25.4 / pitch;
}

// Rounds to the nearest whole line: 19.5 turns give 20, 0.4 gives 0. Unusable input answers 0 and
// too many lines -1, so callers can tell the two apart.
int KlvxExternalThreadFeat::threadLineCount(double length, double pitch, int threadUnits, bool metricDrawing)
{
    if (!std::isfinite(length) || !std::isfinite(pitch) || pitch <= 0 || length <= 0)
        return 0;
    const double count = threadTurns(length, pitch, threadUnits, metricDrawing);
    // Tested before the conversion, because turning a double too large for an int into one is
    // undefined.
    if (!std::isfinite(count) || count > kMaxThreadLines)
        return -1;
    return static_cast<int>(std::floor(count + 0.5));
}

bool KlvxExternalThreadFeat::metricDrawing(const TsDbDatabase* db)
{
    if (db != nullptr && db->measurement() != 0)
        return true;
    // The module's own metric setting is asked when there is no drawing or it is the working one.
    // Any other drawing is judged by its own measurement value alone.
    return (db == nullptr || db == tsdbWorkingDatabase()) && TsFwHoleInput::curdwgmetric();
}

int KlvxExternalThreadFeat::computeThreads(double length) const
{
    // Turns both failure answers into 0 lines with a message. A thread with a good pitch that is
    // merely too short for one line gives 0 silently.
    const int n = threadLineCount(length, mPitch, mUnits, metricDrawing(database()));
    if (n < 0) {
        tsutPrintf("\nThe thread (%s) would need more than %d lines: none are drawn.", name(), kMaxThreadLines);
        return 0;
    }
    if (n == 0 && !(std::isfinite(mPitch) && mPitch > 0))
        tsutPrintf("\nThe thread (%s) has no pitch: no thread lines are drawn.", name());
    return n;
}

