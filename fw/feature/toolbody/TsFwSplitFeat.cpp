/*
 * Splits a part with a sheet body made from one splitting object: a planar face, a work plane or a
 * split-line profile. Traits are turned into stored references, and each setter connects or
 * disconnects the matching dependency as it changes its reference. compute then runs a fixed
 * chain: bring the part up, make the sheet, tag the sheet and the part, apply the sheet, name the
 * results. The first stage to fail ends the chain and the listener attributes are stripped from
 * the part's faces. Applying the sheet and tagging the part beforehand fail here, so a derived
 * split has to supply both.
 */
#include "feature/toolbody/TsFwSplitFeat.h"

#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/localmod/FwLocalModTags.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/work/TsFwDatumPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geom_queries.h>
#include <gkr/geometry.h>
#include <gkr/primitives.h>
#include <gkr/sheets.h>
#include <gkr/stages.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

FW_DEFINE_DATABASE(TsFwSplitFeat, TsFwLocalModFeat, "FWSPLITFEAT")

namespace {

constexpr Fw::Status kOk = Fw::eOk;
// replicateFrom gives this when an input has no replica, and also when the source had no splitting
// object to replicate.
constexpr int kNotReplicated = 1000;
// replicateFrom gives this when the source is not a split feature.
constexpr int kNoSource = 15;
// The marker a split-line sheet's first coedge carries through the sweep.
constexpr int kLineMarker = -999;

// Bounds in the plane's own coordinates: 0 and 1 run within the plane, 2 along its normal, so z =
// 0 lies on the plane. toModel takes such coordinates back to model space.
struct PlaneExtents {
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    transf toModel;
};

// The body's box grown by a tenth of its extent per axis, in the plane's frame.
bool bodyExtentsInPlane(BODY* body, const plane& pl, PlaneExtents& out)
{
    const box b = get_body_box(body);
    // An empty box has no corners to measure. The false makes makeBoundingPlaneFace fail and
    // getSplitLineSweep return zero vectors.
    if (b.empty())
        return false;
    const position lo = b.low(), hi = b.high();
    double g[3][2];
    for (int k = 0; k < 3; ++k) {
        // The margin lets the sheet run past the body instead of ending flush with it. A box from
        // 0 to 50 along an axis becomes -5 to 55.
        const double grow = (hi.coordinate(k) - lo.coordinate(k)) / 10;
        g[k][0] = lo.coordinate(k) - grow;
        g[k][1] = hi.coordinate(k) + grow;
    }
    out.toModel = xy_to_plane(pl, pl.root_point);
    const transf toPlane = out.toModel.inverse();
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose low or high per axis, so i = 5 (binary 101) takes high x,
        // low y, high z. All eight corners are needed, as in a tilted plane any of them may be the
        // extreme one.
        const position corner = position(g[0][i & 1], g[1][(i >> 1) & 1], g[2][(i >> 2) & 1]) * toPlane;
        for (int k = 0; k < 3; ++k) {
            const double c = corner.coordinate(k);
            // The first corner seeds both bounds. Starting from the default zeros would wrongly
            // keep 0 as a bound when the box lies wholly to one side of the plane's origin.
            out.lo[k] = first ? c : std::min(out.lo[k], c);
            out.hi[k] = first ? c : std::max(out.hi[k], c);
        }
        first = false;
    }
    return true;
}

// Gives null when the part cannot be opened, so callers test the body before use.
BODY* partBody(const TsDbObjectId& part)
{
    FwPartRead p(part);
    return p ? p->getBody() : nullptr;
}

void allEdges(BODY* body, ENTITY_LIST& out)
{
    if (body != nullptr)
        api_get_edges(body, out);
}

// Loses every attribute of the class on the entity.
template <class T>
void loseTags(ENTITY* e, int code)
{
    // Losing an attribute unlinks it from its entity, so the tags are gathered first and the walk
    // is over before the first one goes.
    std::vector<ATTRIB*> found;
    FwDepId::eachTag<T>(e, code, [&](T* a) { found.push_back(a); });
    for (ATTRIB* a : found)
        a->lose();
}

} // namespace

// --- construction -----------------------------------------------------------------------

TsFwSplitFeat::TsFwSplitFeat() = default;

TsFwSplitFeat::TsFwSplitFeat(const DbRef__TsFwPart& part, bool install) : TsFwLocalModFeat(part, install) {}

TsFwSplitFeat::TsFwSplitFeat(const TsFwSplitFeat& other) : TsFwLocalModFeat()
{
    // copyFields takes a non-const pointer, hence the cast. The base is default constructed, so
    // both copy calls are needed to carry the state over.
    copyFields(const_cast<TsFwSplitFeat*>(&other));
    copySplitFields(other);
}

TsFwSplitFeat::~TsFwSplitFeat() = default;

// Copies the references, not the objects behind them: both splits then name the same face id,
// plane and profile.
void TsFwSplitFeat::copySplitFields(const TsFwSplitFeat& o)
{
    setFeatureColor(o.getFeatureColor());
    mFaceId = o.mFaceId;
    mPlane = o.mPlane;
    mProfile = o.mProfile;
    mLegacyNormal = o.mLegacyNormal;
}

// --- splitting object -------------------------------------------------------------------

bool TsFwSplitFeat::isValidTraits(const TsFwSplitFeatTraits& t)
{
    // At most one of the three may be set. A face with a profile gives false through the second
    // term. None at all passes, and is reported later by makePlaneOrFaceSheet.
    const bool face = t.splitingFace() != nullptr;
    const bool plane = !t.splitingPlane().isNull();
    const bool profile = !t.splitingProfile().isNull();
    return !(face && plane) && !((face || plane) && profile);
}

Fw::Status TsFwSplitFeat::validatePart(const TsDbObjectId& part)
{
    // A part that cannot be opened and one that is not materialized are refused alike, with the
    // same message.
    FwPartRead p(part);
    if (p && p->isMaterialized())
        return kOk;
    tsutPrintf("\n%s", TsFwAppl::getMessage(1900).c_str());
    return kFailed;
}

// Takes over f: on failure it is deleted or erased, and on success it is closed, so the caller
// goes on with the id in made and not with the pointer. made stays null unless the whole call
// succeeds.
Fw::Status TsFwSplitFeat::addWithTraits(TsFwSplitFeat* f, const TsFwSplitFeatTraits& traits, TsDbObjectId& made)
{
    made = TsDbObjectId();
    if (const Fw::Status st = validatePart(traits.getPart().id()); st != kOk) {
        delete f;
        return st;
    }
    // The split joins the drawing first: its face ids and inputs need it there.
    if (f->addToDatabase(1) == nullptr) {
        delete f;
        return Fw::Status(6);
    }
    const TsDbObjectId id = f->objectId();
    const Fw::Status st = f->applyTraits(traits);
    // Once the drawing holds f it can no longer be deleted directly. It is taken out of the
    // dependency graph first, since some inputs may already be connected, then erased and closed.
    if (st != kOk) {
        f->disconnectNode();
        f->erase();
        f->close();
        return st;
    }
    f->close();
    made = id;
    return kOk;
}

// The base takes just the splitting object from the traits. A derived split with more to store
// overrides this, as the split faces do for their chosen faces.
Fw::Status TsFwSplitFeat::applyTraits(const TsFwSplitFeatTraits& traits) { return setSplitingObject(traits); }

// Each setter also clears: a null in the traits drops the old input. Going from a plane to a
// profile therefore disconnects the plane in the first call and connects the profile in the last.
// A failing setter stops the rest, with the earlier ones already in effect.
Fw::Status TsFwSplitFeat::setSplitingObject(const TsFwSplitFeatTraits& traits)
{
    if (const Fw::Status st = setSplitingPlane(traits.splitingPlane()); st != kOk)
        return st;
    if (const Fw::Status st = setSplitingFace(traits.splitingFace()); st != kOk)
        return st;
    return setSplitingProfile(traits.splitingProfile());
}

// Disconnects an input from this split, and with erase also removes the object. Erase is for the
// face id, which makeFaceId creates for this split alone; planes and profiles stand on their own
// in the drawing and are merely let go.
Fw::Status TsFwSplitFeat::dropInput(const TsDbObjectId& input, bool erase)
{
    if (input.isNull())
        return kOk;
    if (const int st = disconnectNode(DbRef<TsMeDGrNode>(input)); st != 0)
        return Fw::Status(st);
    if (!erase)
        return kOk;
    // An id that no longer opens counts as already gone, so a stale reference does not block
    // setting a new face.
    DbRef<TsFwFaceId> id(input, TsDb::kForWrite);
    if (!id.isOpen())
        return kOk;
    if (const int st = id->disconnectNode(); st != 0)
        return Fw::Status(st);
    return id->erase() == Tsrn::eOk ? kOk : kFailed;
}

// Creates a face id for the face, adds it to the drawing and connects it as an input. On failure
// nothing is left behind: made is null and the new id is deleted, or erased if the drawing already
// held it.
Fw::Status TsFwSplitFeat::makeFaceId(FACE* face, TsDbObjectId& made)
{
    made = TsDbObjectId();
    DbRef<TsFwBodyId> bodyId;
    {
        FwPartRead part(partId());
        if (part)
            bodyId = part->bodyId();
    }
    auto* id = new TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), face);
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return kNoIdObject;
    }
    made = id->objectId();
    // Closed before connecting, as from here on the object is reached through its id, and the
    // cleanup below opens it again for write.
    id->close();
    if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(made), true); st != kOk) {
        DbRef<TsFwFaceId> gone(made, TsDb::kForWrite);
        if (gone.isOpen()) {
            gone->disconnectNode();
            gone->erase();
        }
        made = TsDbObjectId();
        return st;
    }
    return kOk;
}

Fw::Status TsFwSplitFeat::setSplitingPlane(const TsDbObjectId& plane)
{
    // Setting the same plane again returns before the write check, so it neither touches the split
    // nor rebuilds the connection.
    if (plane == mPlane.id())
        return kOk;
    assertWriteEnabled();
    if (const Fw::Status st = dropInput(mPlane.id(), false); st != kOk)
        return st;
    if (!plane.isNull())
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(plane), true); st != kOk)
            return st;
    // Stored after the connection is made, so a newly named plane is also an input that can
    // trigger a recompute.
    mPlane = DbRef<TsFwDatumPlane>(plane);
    return kOk;
}

// Works as setSplitingPlane does. The old profile is disconnected and not erased, so the sketch
// stays in the drawing.
Fw::Status TsFwSplitFeat::setSplitingProfile(const TsDbObjectId& profile)
{
    if (profile == mProfile.id())
        return kOk;
    assertWriteEnabled();
    if (const Fw::Status st = dropInput(mProfile.id(), false); st != kOk)
        return st;
    if (!profile.isNull())
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(profile), true); st != kOk)
            return st;
    mProfile = DbRef<TsFwProfile2d>(profile);
    return kOk;
}

Fw::Status TsFwSplitFeat::setSplitingFace(FACE* face)
{
    // The faces themselves are compared, since each call to makeFaceId gives a new id even for the
    // same face. If the stored id no longer resolves, the call goes on even for a null face, so
    // the stale id is dropped.
    if (!mFaceId.isNull()) {
        FACE* current = nullptr;
        resolveSplitingFace(current);
        if (current != nullptr && current == face)
            return kOk;
    } else if (face == nullptr) {
        return kOk;
    }
    assertWriteEnabled();
    if (const Fw::Status st = dropInput(mFaceId.id(), true); st != kOk)
        return st;
    // Cleared right after the erase, so if makeFaceId fails the split has no face instead of a
    // reference to an erased id.
    mFaceId = DbRef<TsFwFaceId>();
    if (face == nullptr)
        return kOk;
    TsDbObjectId made;
    if (const Fw::Status st = makeFaceId(face, made); st != kOk)
        return st;
    mFaceId = DbRef<TsFwFaceId>(made);
    return kOk;
}

// Without a face id this returns kOk and a null face; kFailed means an id is held but gives no
// face. Callers that need a face must test both the status and the pointer.
Fw::Status TsFwSplitFeat::resolveSplitingFace(FACE*& face) const
{
    face = nullptr;
    if (mFaceId.isNull())
        return kOk;
    FwObjectRead<TsFwFaceId> id(mFaceId.id());
    if (!id || id->getTarget(face, 0) != kOk || face == nullptr) {
        face = nullptr;
        return kFailed;
    }
    return kOk;
}

Fw::Status TsFwSplitFeat::getTraits(TsFwFeatureTraits& out, int) const
{
    // The isA test asks for exactly this traits class, so a class derived from it is refused even
    // though the cast accepts it.
    auto* traits = TsFwSplitFeatTraits::cast(&out);
    if (traits == nullptr || out.isA() != TsFwSplitFeatTraits::desc())
        return kFailed;
    traits->setSplitingPlane(mPlane.id());
    traits->setSplitingProfile(mProfile.id());
    FACE* face = nullptr;
    const Fw::Status st = resolveSplitingFace(face);
    // A lost splitting face fails the call, but the plane and profile are already written to the
    // traits by then. A split with no face id passes, with a null face.
    if (st == kFailed)
        return st;
    traits->setSplitingFace(face);
    traits->setFeature(DbRef__TsFwFeature(objectId()));
    ENTITY_LIST faces;
    if (BODY* body = partBody(partId()))
        api_get_faces(body, faces);
    traits->setPartFaceCount(faces.iteration_count());
    return st;
}

// --- base pipeline stages -----------------------------------------------------------------

Fw::Status TsFwSplitFeat::applyToolBody(BODY*&) { return kFailed; }
// Fails like applyToolBody above; compute stops at the first of the two that a derived split has
// not overridden.
Fw::Status TsFwSplitFeat::prelimPartTagAssign() { return kFailed; }

// The base computes in the normal context alone. A derived split that also accepts instances
// overrides this, and the instance branches in the sheet makers then come into play.
bool TsFwSplitFeat::canComputeInContext(const TsFwComputeContext& context, Fw::Status&) const
{
    return TsFwComputeAsNormalContext::cast(&context) != nullptr;
}

Fw::Status TsFwSplitFeat::consumeProfile()
{
    if (mProfile.isNull())
        return kFailed;
    // The profile is opened as a constrained sketch, so one that does not open as such gives
    // kFailed and is left alone.
    DbRef<TsFwConstrainedSketch> sketch(mProfile.id(), TsDb::kForWrite);
    if (!sketch.isOpen())
        return kFailed;
    sketch->consume();
    return kOk;
}

Fw::Status TsFwSplitFeat::unconsumeProfile()
{
    if (mProfile.isNull())
        return kFailed;
    DbRef<TsFwConstrainedSketch> sketch(mProfile.id(), TsDb::kForWrite);
    if (!sketch.isOpen())
        return kFailed;
    sketch->unconsume();
    return kOk;
}

// Runs the stages in order, each one only if those before it gave kOk. The tool sheet and the
// listener attributes last for one compute and are removed on both the good and the failed path.
Fw::Status TsFwSplitFeat::compute(const TsFwComputeContext& context)
{
    Fw::Status st = kOk;
    if (!canComputeInContext(context, st))
        return kFailed;
    const bool normal = TsFwComputeAsNormalContext::cast(&context) != nullptr;
    ENTITY_LIST edgesBefore;
    if (isInArray() || !normal)
        allEdges(partBody(partId()), edgesBefore);
    // The part goes first: the splitting face is resolved in its body, and the sheet is sized from
    // that body's box.
    if (st = computeAndCheckPart(TsFwComputeAsNormalContext::defaultContext()); st != kOk)
        return st;
    // The face id is recomputed after the part and before makeToolBody resolves it. In an instance
    // context this is skipped and the id is used as it stands.
    if (normal && !mFaceId.isNull()) {
        DbRef<TsFwFaceId> id(mFaceId.id(), TsDb::kForWrite);
        if (id.isOpen())
            id->compute(TsFwComputeAsNormalContext::defaultContext());
    }
    BODY* tool = nullptr;
    // With false, a split line's sheet is not turned to a side of the line and no marker is placed
    // on its wire.
    st = makeToolBody(tool, context, false);
    if (st == kOk)
        st = prelimToolTagAssign(tool);
    if (st == kOk)
        st = prelimPartTagAssign();
    if (st == kOk)
        st = applyToolBody(tool);
    // Deletes the sheet whether the stages passed or failed. applyToolBody gets the pointer by
    // reference, so an override that uses up the body must set it to null, or it would be deleted
    // twice.
    if (tool != nullptr)
        api_del_entity(tool);
    if (st == kOk)
        st = finalPartTagAssign(edgesBefore, context);
    if (st != kOk) {
        // A failed split leaves no listener of its own behind on the part.
        TsMeWriteAccess access(partId());
        if (auto* part = TsFwPart::cast(access.object()))
            if (BODY* body = part->getBody()) {
                ENTITY_LIST faces;
                api_get_faces(body, faces);
                // Attribute changes made outside a kernel API call need a bulletin board around
                // them, so that the kernel records them and can roll them back.
                api_bb_begin();
                for (int i = 0; i < faces.count(); ++i) {
                    loseTags<ATTRIB_FACE_SPLIT_CMD_LISTENER>(faces[i], ATTRIB_FACE_SPLIT_CMD_LISTENER::typeCode());
                    loseTags<ATTRIB_FACE_MERGE_LISTENER>(faces[i], ATTRIB_FACE_MERGE_LISTENER::typeCode());
                }
                outcome r;
                api_bb_end(r);
            }
        return st;
    }
    // The sketch is consumed after success alone, so a failed split leaves it free. The result is
    // ignored: a profile that cannot be consumed does not undo a good split.
    if (!mProfile.isNull())
        consumeProfile();
    return kOk;
}

// --- tool sheet -----------------------------------------------------------------------------

Fw::Status TsFwSplitFeat::makeBoundingPlaneFace(BODY* body, const plane& pl, FACE*& face)
{
    face = nullptr;
    PlaneExtents ext;
    if (body == nullptr || !bodyExtentsInPlane(body, pl, ext))
        return kKernelFailed;
    // p1 is the shared corner, and p2 and p3 end the two sides that leave it, so the face covers
    // the whole grown rectangle at z = 0. Passing p2 and p3 the other way round would turn the
    // face over, and a work plane's sheet is not reoriented afterwards.
    const position p1 = position(ext.lo[0], ext.lo[1], 0) * ext.toModel;
    const position p2 = position(ext.hi[0], ext.lo[1], 0) * ext.toModel;
    const position p3 = position(ext.lo[0], ext.hi[1], 0) * ext.toModel;
    const outcome r = api_make_plface(p1, p3, p2, face);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        face = nullptr;
        return kKernelFailed;
    }
    return kOk;
}

// Gives the shift from the sketch plane to the near end of the body's box and the sweep that
// crosses it, both along the plane's normal. With bounds of -5 and 55, start is -5 and sweep 60
// along the normal. Both stay zero when there is no body or its box is empty.
void TsFwSplitFeat::getSplitLineSweep(BODY* body, const plane& pl, vector& start, vector& sweep)
{
    start = vector(0, 0, 0);
    sweep = vector(0, 0, 0);
    PlaneExtents ext;
    if (body == nullptr || !bodyExtentsInPlane(body, pl, ext))
        return;
    // These are vectors, not positions, so the transform turns them and leaves its translation
    // out.
    start = vector(0, 0, ext.lo[2]) * ext.toModel;
    sweep = vector(0, 0, ext.hi[2] - ext.lo[2]) * ext.toModel;
}

Fw::Status TsFwSplitFeat::getPlanarFaceNormal(FACE* face, vector& normal)
{
    normal = vector(0, 0, 0);
    unit_vector n;
    if (face == nullptr || !planar_face_normal(face, n))
        return kFailed;
    normal = n;
    return kOk;
}

// Reverses the sheet when its first face points against v; % is the dot product. A first face that
// is not planar, or a v at right angles or of zero length, leaves the sheet as it is.
void TsFwSplitFeat::orientSheetToNormal(BODY* sheet, const vector& v)
{
    ENTITY_LIST faces;
    if (sheet == nullptr || !api_get_faces(sheet, faces).ok() || faces.count() == 0)
        return;
    vector n;
    if (getPlanarFaceNormal(static_cast<FACE*>(faces[0]), n) == kOk && n % v < 0)
        api_reverse_body(sheet);
}

Fw::Status TsFwSplitFeat::makeToolBody(BODY*& tool, const TsFwComputeContext& context, bool orientByLine)
{
    tool = nullptr;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    // Two or more objects are ambiguous and refused. With none, control falls through to
    // makePlaneOrFaceSheet, which prints the message for that case.
    if ((mFaceId.isNull() ? 0 : 1) + (mPlane.isNull() ? 0 : 1) + (mProfile.isNull() ? 0 : 1) > 1) {
        tsutPrintf("\nThe split %s has more than one splitting object.", name());
        return kFailed;
    }
    if (!mProfile.isNull())
        return makeSplitLineSheet(tool, body, context, orientByLine);
    return makePlaneOrFaceSheet(tool, body, context);
}

Fw::Status TsFwSplitFeat::makePlaneOrFaceSheet(BODY*& tool, BODY* body, const TsFwComputeContext& context)
{
    plane pl;
    vector faceNormal;
    const bool byFace = mPlane.isNull();
    if (byFace && mFaceId.isNull()) {
        tsutPrintf("\nThe split %s has no splitting object.", name());
        return kFailed;
    }
    if (byFace) {
        FACE* face = nullptr;
        if (mFaceId.isNull() || resolveSplitingFace(face) != kOk || face == nullptr) {
            tsutPrintf("\nThe split %s no longer finds its splitting face.", name());
            return kFailed;
        }
        if (getPlanarFaceNormal(face, faceNormal) != kOk) {
            tsutPrintf("\nThe splitting face of %s is not planar.", name());
            return kFailed;
        }
        // The cast holds because getPlanarFaceNormal has just found the face planar. The surface's
        // own normal can be opposite to the face's, so the sheet is later oriented by faceNormal
        // and not by this plane.
        pl = static_cast<const plane&>(face->geometry()->equation());
    } else {
        FwObjectRead<TsFwDatumPlane> wp(mPlane.id());
        if (!wp || !wp->getPlane(pl)) {
            tsutPrintf("\nThe split %s no longer finds its work plane.", name());
            return kFailed;
        }
        // The stored plane belongs to the original feature, so for an instance its root and normal
        // are carried over by the instance transform. A splitting face is used where it is found.
        if (TsFwComputeAsInstanceContext::cast(&context) != nullptr) {
            const transf t = FwDepId::kernelTransf(context.instanceTransform());
            pl = plane(pl.root_point * t, pl.normal * t);
        }
    }
    FACE* face = nullptr;
    makeBoundingPlaneFace(body, pl, face);
    FACE* faces[1] = {face};
    // A missing face is turned into a failed outcome, so both failures share the error path below.
    outcome r = face != nullptr ? api_sheet_from_ff(1, faces, tool) : outcome(GKR_NULL_ARGUMENT);
    if (face != nullptr) {
        // The sheet is built from a copy of the face, so the face made above is deleted along with
        // its owner, whether or not the sheet was made.
        ENTITY* own = nullptr;
        if (api_get_owner(face, own).ok() && own != nullptr)
            api_del_entity(own);
    }
    if (!r.ok() || tool == nullptr) {
        TsFwErrorMgr::registerAcisError(r);
        tool = nullptr;
        return kKernelFailed;
    }
    if (byFace) {
        // Converts a stored legacy normal once. The sheet is turned to the face's normal, and flip
        // is set if the old normal pointed the other way: (0,0,-1) against (0,0,1) gives -1, so
        // flip is true. The mark and normal are then cleared, and later computes take the branch
        // below with the same sheet orientation. A mark without a usable normal leaves the sheet
        // as made.
        if (legacyNormalMark() && mLegacyNormal.len() > resabs) {
            orientSheetToNormal(tool, faceNormal);
            setFlipFromLegacy(mLegacyNormal % faceNormal < 0);
            clearLegacyNormalMark();
            mLegacyNormal = vector(0, 0, 0);
        } else if (!legacyNormalMark()) {
            orientSheetToNormal(tool, faceNormal);
        }
    }
    return kOk;
}

// Sweeps the profile's wire through the full depth of the body to get the sheet. With orientByLine
// the sheet is also turned to face the left of the line's first edge, seen with the sketch normal
// pointing at the viewer. The wire belongs to this method, and each exit after it is obtained
// deletes it.
Fw::Status TsFwSplitFeat::makeSplitLineSheet(BODY*& tool, BODY* body, const TsFwComputeContext& context,
                                             bool orientByLine)
{
    DbRef<TsFwProfile2d> profile(mProfile.id(), TsDb::kForWrite);
    if (!profile.isOpen())
        return kFailed;
    BODY* wire = nullptr;
    if (const Fw::Status st = profile->getWire(wire, 1, nullptr, -1); st != kOk)
        return st;
    if (wire == nullptr)
        return kFailed;
    plane sketchPlane;
    if (!profile->getPlane(sketchPlane)) {
        api_del_entity(wire);
        return kFailed;
    }
    EDGE* marked = nullptr;
    if (orientByLine) {
        ENTITY_LIST coedges;
        api_get_coedges(wire, coedges);
        auto* first = coedges.count() > 0 ? static_cast<COEDGE*>(coedges[0]) : nullptr;
        if (first == nullptr) {
            api_del_entity(wire);
            return kFailed;
        }
        marked = first->edge();
        api_bb_begin();
        // The sheet may have many faces, so the first coedge is marked to find the face that grew
        // from it after the sweep. The coedge owns the attribute, so the bare new needs no delete.
        new ATTRIB_GEN_INTEGER(first, "", kLineMarker, 2, 4, 1, 2);
        outcome r;
        api_bb_end(r);
    }
    vector start, sweep;
    getSplitLineSweep(body, sketchPlane, start, sweep);
    // The wire is moved to the near end of the body's box, so that one sweep passes the whole body
    // even when the sketch plane cuts through it. The next call works the move into the geometry,
    // so the edge positions read below are model positions.
    api_apply_transf(wire, translate_transf(start));
    api_change_body_trans(wire, nullptr);
    position mid;
    unit_vector w;
    if (orientByLine) {
        // Read now, because the marked edge goes when the wire is deleted below.
        mid = edge_mid_pos(marked);
        const unit_vector d = edge_mid_dir(marked);
        // The product of two vectors with * is the cross product. A normal of (0,0,1) and an edge
        // along (1,0,0) give w = (0,1,0), the left of the line.
        w = normalise(sketchPlane.normal * d);
    }
    const outcome r = api_rsw_wire_vec(wire, sweep, tool);
    api_del_entity(wire);
    if (!r.ok() || tool == nullptr) {
        TsFwErrorMgr::registerAcisError(r);
        tool = nullptr;
        return kKernelFailed;
    }
    if (orientByLine) {
        ENTITY_LIST coedges;
        api_get_coedges(tool, coedges);
        COEDGE* found = nullptr;
        api_bb_begin();
        // The marker is taken off each coedge that has it, so none reaches the part with the
        // sheet; the last one found serves to reach the face.
        for (int i = 0; i < coedges.count(); ++i) {
            auto* c = static_cast<COEDGE*>(coedges[i]);
            if (ATTRIB_GEN_INTEGER* a = find_gen_integer(c, kLineMarker)) {
                a->lose();
                found = c;
            }
        }
        outcome done;
        api_bb_end(done);
        // Without a marked coedge in a loop there is no face to judge the side by, so the sheet is
        // given up instead of returned with an unknown orientation.
        if (found == nullptr || found->loop() == nullptr) {
            api_del_entity(tool);
            tool = nullptr;
            return kFailed;
        }
        FACE* face = found->loop()->face();
        position foot;
        unit_vector n;
        // The normal is taken at the foot of the edge's midpoint, so the test also works on a
        // curved face. It belongs to the surface, so it is negated when the face runs against its
        // surface.
        face->geometry()->equation().point_perp(mid, foot, &n);
        if (face->sense() == REVERSED)
            n = -n;
        if (w % n < 0)
            api_reverse_body(tool);
    }
    // The move to the instance comes last, so the side test above compares w and n in the sketch's
    // own place.
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr)
        api_apply_transf(tool, FwDepId::kernelTransf(context.instanceTransform()));
    return kOk;
}

// --- naming -------------------------------------------------------------------------------

Fw::Status TsFwSplitFeat::prelimToolTagAssign(BODY* tool)
{
    // This version names a sheet with a single face, made from a plane or a face. A split-line
    // sheet fails here, so a split that accepts lines must override this stage.
    if (!mProfile.isNull())
        return kFailed;
    ENTITY_LIST faces;
    if (tool == nullptr || !api_get_faces(tool, faces).ok() || faces.count() != 1)
        return kFailed;
    api_bb_begin();
    new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwDepMgr::currentParentFeatureIdList(),
                    DbRef__TsFwFeature(objectId()), 0);
    outcome r;
    api_bb_end(r);
    FwVolume::attachToolFaceAttribs(tool);
    return r.ok() ? kOk : kKernelFailed;
}

Fw::Status TsFwSplitFeat::finalPartTagAssign(ENTITY_LIST& edgesBefore, const TsFwComputeContext& context)
{
    BODY* body = partBody(partId());
    if (body == nullptr)
        return kFailed;
    const DbRef__TsFwFeature self(objectId());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // Several faces can lie on one surface after a split. The set lets each surface be tagged
    // once, however many pieces share it.
    std::set<const ENTITY*> named;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        const ATTRIB_FACE_SPLIT_CMD_LISTENER* l = findFaceSplitListener(face);
        if (l == nullptr)
            continue;
        // A face counts as split if its number is above its parent's, or equal to it with splits
        // recorded. Number 3 with parent 2 is tagged, as is 2 with parent 2 and a split count of
        // 1; 2 with parent 2 and a count of 0 is not.
        const bool split = l->number() > l->parentNumber() || (l->number() == l->parentNumber() && l->splitCount() > 0);
        if (split && face->geometry() != nullptr && named.insert(face->geometry()).second)
            FwLocalMod::attachTagAttribInApiBlock(face->geometry(), self);
    }
    // Curves the split made get their owner.
    const bool splitFaces = maskBit() == 0x2000;
    if (!isInArray()) {
        DbRef__TsFwFeature owner = self;
        // A split faces computing as an instance gives its new curves to the feature that owns the
        // instance, not to itself.
        if (splitFaces && TsFwComputeAsNormalContext::cast(&context) == nullptr)
            owner = DbRef__TsFwFeature(context.parentFeatureIdList().ownerFeature().id());
        ENTITY_LIST edges;
        api_get_edges(body, edges);
        api_bb_begin();
        for (int i = 0; i < edges.count(); ++i) {
            CURVE* c = static_cast<EDGE*>(edges[i])->geometry();
            // Curves that already have an owner keep it, so edges from earlier features are not
            // renamed. A curve shared by two edges is tagged at the first and skipped at the
            // second.
            if (c != nullptr && findOwnerTag(c) == nullptr && !owner.isNull())
                new ATTRIB_OWNTAG(c, owner);
        }
        outcome r;
        api_bb_end(r);
    }
    (void)edgesBefore;
    // The listeners go last because the loop over the faces above reads them. Left in place, they
    // would still be on the part when the next feature splits its faces. compute does the same
    // removal after a failure.
    api_bb_begin();
    ENTITY_LIST all;
    api_get_faces(body, all);
    for (int i = 0; i < all.count(); ++i) {
        loseTags<ATTRIB_FACE_SPLIT_CMD_LISTENER>(all[i], ATTRIB_FACE_SPLIT_CMD_LISTENER::typeCode());
        loseTags<ATTRIB_FACE_MERGE_LISTENER>(all[i], ATTRIB_FACE_MERGE_LISTENER::typeCode());
    }
    outcome r;
    api_bb_end(r);
    return kOk;
}

// --- feature slots ------------------------------------------------------------------------

unsigned long TsFwSplitFeat::customFilter() const { return FW_SPLIT_FEAT; }

// Hides the split line with the feature. A split by a plane or a face has nothing of its own to
// hide here.
void TsFwSplitFeat::blank()
{
    if (mProfile.isNull())
        return;
    DbRef<TsFwFeature> p(mProfile.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->blank();
}

void TsFwSplitFeat::unblank()
{
    if (mProfile.isNull())
        return;
    DbRef<TsFwFeature> p(mProfile.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->unblank();
}

// A split without a profile adds nothing and still returns kOk, so callers go by the array and not
// by the status.
Fw::Status TsFwSplitFeat::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    if (!mProfile.isNull())
        out.append(DbRef__TsFwFeature(mProfile.id()));
    return kOk;
}

void TsFwSplitFeat::list() const
{
    TsFwLocalModFeat::list();
    if (!mPlane.isNull())
        tsutPrintf("\n  Splits by a work plane.");
    else if (!mFaceId.isNull())
        tsutPrintf("\n  Splits by a face of the part.");
    else if (!mProfile.isNull())
        tsutPrintf("\n  Splits by a split line.");
    else
        tsutPrintf("\n  Has no splitting object.");
}

Tsrn::ErrorStatus TsFwSplitFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // The references go to file and undo filers alone; other filers get just the base fields.
    // dwgInFields makes the same test and reads face id, plane and profile in this same order, so
    // the two must change together.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mFaceId.dwgOutFields(filer);
    mPlane.dwgOutFields(filer);
    mProfile.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSplitFeat::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mFaceId.dwgInFields(filer);
    mPlane.dwgInFields(filer);
    mProfile.dwgInFields(filer);
    // The record written by dwgOutFields does not hold this normal, so it is reset instead of
    // keeping a value from before the read.
    mLegacyNormal = vector(0, 0, 0);
    // A wrong count is reported but not refused: the record still loads, and the sheet makers stop
    // it at compute. Undo is left out, since addWithTraits adds a split before giving it any input
    // and an undo record can hold that state.
    if (filer->filerStatus() == Tsrn::eOk && kind == TsDb::kFileFiler) {
        const int set = (mFaceId.isNull() ? 0 : 1) + (mPlane.isNull() ? 0 : 1) + (mProfile.isNull() ? 0 : 1);
        if (set == 0)
            tsutPrintf("\nA split record names no splitting object: the split will not compute.");
        else if (set > 1)
            tsutPrintf("\nA split record names %d splitting objects: the split will not compute.", set);
    }
    return filer->filerStatus();
}

int TsFwSplitFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwLocalModFeat::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwSplitFeat::cast(&source);
    if (from == nullptr)
        return kNoSource;
    bool missing = false;
    // A null input stays null and does not count as missing. With a resolver the result is the
    // replica's id; without one the source's own id is kept, so both splits share the input.
    const auto replica = [&](const TsDbObjectId& id) {
        if (id.isNull())
            return TsDbObjectId();
        const TsDbObjectId made =
            resolver != nullptr ? resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id() : id;
        missing = missing || made.isNull();
        return made;
    };
    const TsDbObjectId face = replica(from->mFaceId.id());
    const TsDbObjectId pl = replica(from->mPlane.id());
    const TsDbObjectId profile = replica(from->mProfile.id());
    // All three are resolved before any member is written, so a missing replica leaves this
    // split's references as they were.
    if (missing)
        return kNotReplicated;
    mFaceId = DbRef<TsFwFaceId>(face);
    mPlane = DbRef<TsFwDatumPlane>(pl);
    mProfile = DbRef<TsFwProfile2d>(profile);
    // A source with no splitting object also ends in failure, though here the references have
    // already been set to null.
    return face.isNull() && pl.isNull() && profile.isNull() ? kNotReplicated : 0;
}
