/*
 * Builds the solid of a drilled, counterbored or countersunk hole and cuts it from the part, or
 * unites it when the part is computed as a tool body. A new hole gathers its placement,
 * termination and parameters in a constructor; addToDatabase() then links them as inputs in the
 * dependency graph. compute() reads the values through evaluateValues(), lets a shape method build
 * the tool along +z with its mouth at z = 0, names the surfaces, moves the tool to the placement
 * plane and hands it to combineToolBody(). The tagging helpers rely on that local frame, so they
 * run before the move. The measured depth is a cache that computeHoleDepth() fills and compute()
 * clears.
 */
#include "feature/hole/TsFwHoleFeat.h"

#include "feature/hole/FwHoleFaceQueries.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwComputeContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "depid/FwArrayInstance.h"
#include "feature/FwObjectRead.h"
#include "feature/extrude/FwFeatureViewDims.h"
#include "feature/FwFeatureFaces.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"
#include "part/CtrlineKey.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/cut_effect.h>
#include <gkr/geometry.h>
#include <gkr/primitives.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <vector>

FW_DEFINE_DATABASE(TsFwHoleFeat, TsFwVolumeFeat, "FWHOLEFEAT")

namespace {

// Module number passed with the message numbers of the names and the listing; the value getters
// that report a missing diameter or thread depth use module 204 instead.
constexpr int kMsgModule = 53;
constexpr double kPi = 3.14159265358979323846;
constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;

// The value a parameter holds; its status when it holds none, and a value that
// is not finite is bad input.
Fw::Status valueOf(const DbRef<TsFwParam>& param, double& out)
{
    out = 0;
    FwObjectRead<TsFwParam> p(param.id());
    if (!p)
        return kFailed;
    if (const Fw::Status st = p->getResult(out); st != kOk)
        return st;
    return std::isfinite(out) ? kOk : Fw::eBadInput;
}

// The value whatever the parameter's status (what it last held); 0 without one.
double heldValue(const DbRef<TsFwParam>& param)
{
    double v = 0;
    FwObjectRead<TsFwParam> p(param.id());
    if (p)
        p->getResult(v);
    return v;
}

// Gives the first tag only. A surface can carry several, so a caller that needs them all goes on
// with find_next_attrib, as compute() does.
ATTRIB_STAG* firstStag(const ENTITY* surface)
{
    return static_cast<ATTRIB_STAG*>(find_attrib(const_cast<ENTITY*>(surface), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

// The id is hung on the face's surface, not on the face itself, because compute() collects
// surfaces when it looks for names already given.
void tag(FACE* face, const DbRef__TsFwFeature& hole, int id)
{
    if (face != nullptr && face->geometry() != nullptr)
        new ATTRIB_STAG(face->geometry(), TsFwDepMgr::currentParentFeatureIdList(), hole, id);
}

const surface* surfaceOf(const FACE* face)
{
    return face != nullptr && face->geometry() != nullptr ? &face->geometry()->equation() : nullptr;
}

// Moves a body and bakes the move into its geometry.
Fw::Status moveAndBake(BODY* body, const transf& t)
{
    // The first call only sets the body's transform; the second works it into the surfaces and
    // leaves the body without one. The tagging helpers read root_point.z straight from the
    // surfaces, so without the second step they would see coordinates from before the move.
    outcome r = api_apply_transf(body, t);
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    return kOk;
}

// A centred kernel solid moved to span z = from to from + height.
Fw::Status makeSpan(double height, double r1, double top, double from, BODY*& out)
{
    // r1 is the radius at the low end and top the radius at the high end, with 0 giving a pointed
    // cone. On failure out stays null and nothing is left for the caller to delete.
    out = nullptr;
    BODY* b = nullptr;
    const outcome r = make_frustum(height, r1, r1, top, b);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    // The kernel centres the solid on the origin, so it moves by from plus half its height. Height
    // 3 from 10 is made as -1.5 to 1.5, moves by 11.5 and spans 10 to 13.
    if (const Fw::Status st = moveAndBake(b, translate_transf(vector(0, 0, from + height / 2))); st != kOk) {
        api_del_entity(b);
        return st;
    }
    out = b;
    return kOk;
}

// tool joins into body; 5001 when the union fails (the tool is gone then too).
Fw::Status unite(BODY* tool, BODY* body)
{
    // The result stays in body and tool is used up whatever the status, so callers delete at most
    // the second body afterwards.
    const outcome r = api_unite(tool, body);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    return kOk;
}

// Automatic centre lines: a hole's faces get one when the view asks for holes (bit 0).
int centreLineRule(const TsFwFeature* feature, int flags, FACE*)
{
    // -1 keeps a feature that is no hole apart from a hole whose centre lines are switched off,
    // which gives 0.
    if (TsFwHoleFeat::cast(feature) == nullptr)
        return -1;
    return (flags & CtrlineKey::kHoles) != 0 ? 1 : 0;
}

// Drawing views ask a hole on a work point for its axis and its work point.
bool placedOnPoint(const TsDbObjectId& feature, TsGeVector3d& axis, TsDbObjectId& point)
{
    FwObjectRead<TsFwHoleFeat> hole(feature);
    if (!hole)
        return false;
    // Argument 1 turns the axis round for a reversed hole, so it points the way the tool is
    // driven.
    axis = hole->getAxisDirection(1);
    point = hole->rDatumPoint().id();
    return true;
}

// The hooks the core offers holes, installed with the first hole.
void installHooks()
{
    // A function-local static runs the lambda once per process, however many holes are
    // constructed; later calls do nothing.
    static const bool installed = [] {
        CtrlineFeatureKey::addSkipRule(&centreLineRule);
        FwFeatureViewDims::setPlacedOnPointQuery(&placedOnPoint);
        return true;
    }();
    (void)installed;
}

} // namespace

// --- construction -----------------------------------------------------------------------

TsFwHoleFeat::TsFwHoleFeat() { installHooks(); }

// Shared tail of the four constructors that take a part. Placement and termination references are
// set by the constructors themselves, since those are what differ between them.
void TsFwHoleFeat::init(const DbRef__TsFwPart&, HoleType type, int termination, int reversed, const Sizes& sizes,
                        int tapped, int tapFull)
{
    installHooks();
    mHoleType = static_cast<std::uint8_t>(type);
    mTermination = static_cast<std::uint8_t>(termination);
    mHoleDia = sizes.holeDia;
    mHoleDepth = sizes.holeDepth;
    mDrillPointAngle = sizes.drillPointAngle;
    mCtDia = sizes.ctDia;
    mCtDepth = sizes.ctDepth;
    mCtAngle = sizes.ctAngle;
    mMajorDia = sizes.majorDia;
    mTapDrillDia = sizes.tapDrillDia;
    mTapDepth = sizes.tapDepth;
    mTapped = tapped;
    mTapFull = tapFull;
    if (reversed != 0)
        setFlagBitOn(kReversed);
    // Has to follow the assignment of mTapped, which decides whether the colour is set.
    setTappedColor();
}

TsFwHoleFeat::TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination,
                           const DbRef<TsFwDatumPlane>& plane, const DbRef<TsFwDatumPoint>& point, int reversed,
                           const Sizes& sizes, int tapped, int tapFull)
    : TsFwVolumeFeat(part, true), mDatumPlane(plane), mDatumPoint(point)
{
    mDisplayThreads = true;
    init(part, type, termination, reversed, sizes, tapped, tapFull);
}

TsFwHoleFeat::TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination,
                           const DbRef<TsFwDatumPlane>& plane, const DbRef<TsFwDatumPoint>& point, int reversed,
                           const Sizes& sizes, FACE* face, const DbRef<TsFwDatumPlane>& termPlane, int tapped,
                           int tapFull)
    : TsFwVolumeFeat(part, true), mDatumPlane(plane), mDatumPoint(point)
{
    // The face can only be turned into a persistent face id once the hole is in the database, so
    // the raw pointer waits here and must stay valid until addToDatabase(). A given face wins: the
    // plane is kept only when there is none.
    mPendingTermFace = face;
    if (face == nullptr)
        mTermPlane = termPlane;
    init(part, type, termination, reversed, sizes, tapped, tapFull);
}

TsFwHoleFeat::TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination,
                           const DbRef<TsFwWorkPointSketch>& point, int reversed, const Sizes& sizes, int tapped,
                           int tapFull)
    : TsFwVolumeFeat(part, true), mWorkPoint(point)
{
    init(part, type, termination, reversed, sizes, tapped, tapFull);
}

TsFwHoleFeat::TsFwHoleFeat(const DbRef__TsFwPart& part, HoleType type, int termination,
                           const DbRef<TsFwWorkPointSketch>& point, int reversed, const Sizes& sizes, FACE* face,
                           const DbRef<TsFwDatumPlane>& termPlane, int tapped, int tapFull)
    : TsFwVolumeFeat(part, true), mWorkPoint(point)
{
    mPendingTermFace = face;
    if (face == nullptr)
        mTermPlane = termPlane;
    init(part, type, termination, reversed, sizes, tapped, tapFull);
}

TsFwHoleFeat::TsFwHoleFeat(const TsFwHoleFeat& other) : TsFwVolumeFeat()
{
    installHooks();
    copyFields(const_cast<TsFwHoleFeat*>(&other));
    copyHoleFields(other);
}

TsFwHoleFeat& TsFwHoleFeat::operator=(const TsFwHoleFeat& other)
{
    if (this != &other) {
        copyFields(const_cast<TsFwHoleFeat*>(&other));
        copyHoleFields(other);
    }
    return *this;
}

// The copy constructor and the assignment both come through here after copyFields(), so a new
// member of the hole has to be added to this list or copies lose it. The measured depth travels
// along with the values it was measured for.
void TsFwHoleFeat::copyHoleFields(const TsFwHoleFeat& o)
{
    setFeatureColor(o.getFeatureColor());
    mDatumPlane = o.mDatumPlane;
    mDatumPoint = o.mDatumPoint;
    mWorkPoint = o.mWorkPoint;
    mHoleDia = o.mHoleDia;
    mHoleDepth = o.mHoleDepth;
    mDrillPointAngle = o.mDrillPointAngle;
    mCtDia = o.mCtDia;
    mCtDepth = o.mCtDepth;
    mCtAngle = o.mCtAngle;
    mMajorDia = o.mMajorDia;
    mTapDrillDia = o.mTapDrillDia;
    mTapDepth = o.mTapDepth;
    mTapped = o.mTapped;
    mTapFull = o.mTapFull;
    mNominalSize = o.mNominalSize;
    mDescription = o.mDescription;
    mFitClass = o.mFitClass;
    mThreadType = o.mThreadType;
    mUnits = o.mUnits;
    mPitch = o.mPitch;
    mDisplayThreads = o.mDisplayThreads;
    mTermination = o.mTermination;
    mHoleType = o.mHoleType;
    mTermFace = o.mTermFace;
    mTermPlane = o.mTermPlane;
    mHoleDescription = o.mHoleDescription;
    mStandard = o.mStandard;
    mValidDisplayCurves = o.mValidDisplayCurves;
    mMeasuredDepth = o.mMeasuredDepth;
    mMeasuredStartOffset = o.mMeasuredStartOffset;
    mMeasuredClosed = o.mMeasuredClosed;
}

TsFwHoleFeat::~TsFwHoleFeat() = default;

TsMeObject* TsFwHoleFeat::addToDatabase(TsMeDatabaseContext* ctx)
{
    // The base class goes first because the steps below need the hole and its part to be reachable
    // in the database. When it fails, nothing is linked.
    TsMeObject* added = TsFwVolumeFeat::addToDatabase(ctx);
    if (added == nullptr)
        return added;
    // Turns the waiting face into a TsFwFaceId. The pointer is cleared before use, so the
    // conversion is not tried twice, even if it fails.
    if (mPendingTermFace != nullptr) {
        FACE* face = mPendingTermFace;
        mPendingTermFace = nullptr;
        DbRef<TsFwBodyId> bodyId;
        {
            FwObjectRead<TsFwPart> part(partId());
            if (part)
                bodyId = part->bodyId();
        }
        auto* id = new TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), face);
        TsMeObject* node = id->addToDatabase(1, nullptr, 1, nullptr);
        if (node == nullptr) {
            // The database did not take the object, so it is still ours to delete; mTermFace then
            // stays null.
            delete id;
        } else {
            mTermFace = DbRef<TsFwFaceId>(id->objectId());
            id->close();
        }
    }
    // Gathers what the hole depends on: one termination at most, with the face before the plane,
    // then the work point or else the datum plane and point, then the parameters. Null references
    // are dropped in the loop that connects them.
    std::vector<TsDbObjectId> inputs;
    if (!mTermFace.isNull())
        inputs.push_back(mTermFace.id());
    else if (!mTermPlane.isNull())
        inputs.push_back(mTermPlane.id());
    if (!mWorkPoint.isNull()) {
        inputs.push_back(mWorkPoint.id());
    } else {
        inputs.push_back(mDatumPlane.id());
        inputs.push_back(mDatumPoint.id());
    }
    for (const DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mDrillPointAngle, &mCtDia, &mCtDepth, &mCtAngle,
                                      &mMajorDia, &mTapDrillDia, &mTapDepth})
        inputs.push_back(p->id());
    for (const TsDbObjectId& in : inputs)
        if (!in.isNull())
            connectDepNode(DbRef__TsFwDepNode(in));
    // The hole cuts the body the features before it made: it joins the part's
    // ordering chain, so a change upstream (the plate's width) computes it again.
    FwFeature::fixupPartOrderingAfterAdd(partId(), ctx);
    return added;
}

// --- setters ------------------------------------------------------------------------------

void TsFwHoleFeat::setDatumPlane(const DbRef<TsFwDatumPlane>& v) { assertWriteEnabled(), mDatumPlane = v; }
// In these setters the comma operator completes assertWriteEnabled() before the member changes.
// They do not touch the dependency graph: the links are made in addToDatabase() from the
// references held at that moment.
void TsFwHoleFeat::setDatumPoint(const DbRef<TsFwDatumPoint>& v) { assertWriteEnabled(), mDatumPoint = v; }
void TsFwHoleFeat::setWorkPoint(const DbRef<TsFwWorkPointSketch>& v) { assertWriteEnabled(), mWorkPoint = v; }
void TsFwHoleFeat::setTermPlane(const DbRef<TsFwDatumPlane>& v) { assertWriteEnabled(), mTermPlane = v; }
void TsFwHoleFeat::setTermFace(const DbRef<TsFwFaceId>& v) { assertWriteEnabled(), mTermFace = v; }
void TsFwHoleFeat::setUnits(int v) { assertWriteEnabled(), mUnits = v; }
void TsFwHoleFeat::setPitch(double v) { assertWriteEnabled(), mPitch = v; }
void TsFwHoleFeat::setDisplayThreads(bool v) { assertWriteEnabled(), mDisplayThreads = v; }
void TsFwHoleFeat::setNominalSize(const std::string& v) { assertWriteEnabled(), mNominalSize = v; }
void TsFwHoleFeat::setDescription(const std::string& v) { assertWriteEnabled(), mDescription = v; }
void TsFwHoleFeat::setFitClass(const std::string& v) { assertWriteEnabled(), mFitClass = v; }
void TsFwHoleFeat::setThreadType(const std::string& v) { assertWriteEnabled(), mThreadType = v; }
void TsFwHoleFeat::setHoleDescription(const std::string& v) { assertWriteEnabled(), mHoleDescription = v; }
void TsFwHoleFeat::setStandard(const std::string& v) { assertWriteEnabled(), mStandard = v; }

void TsFwHoleFeat::setReverseBit(bool on)
{
    assertWriteEnabled();
    on ? setFlagBitOn(kReversed) : setFlagBitOff(kReversed);
}

// With this bit set the shape methods leave the surfaces unnamed, and compute() numbers them 1, 2,
// 3 and so on in the kernel's order once the tool is placed. Changing the bit therefore changes
// the ids that other features may refer to.
void TsFwHoleFeat::setLegacyFaceNumbering(bool on)
{
    assertWriteEnabled();
    on ? setFlagBitOn(kLegacyFaceNumbering) : setFlagBitOff(kLegacyFaceNumbering);
}

FACE* TsFwHoleFeat::getTermFace() const
{
    FwObjectRead<TsFwFaceId> id(mTermFace.id());
    FACE* face = nullptr;
    // Null covers both no termination face and one that can no longer be found in the body, so
    // callers need no separate test.
    if (!id || id->getTarget(face, 1) != kOk)
        return nullptr;
    return face;
}

// --- geometry queries -----------------------------------------------------------------------

bool TsFwHoleFeat::getPosition(position& out) const
{
    // A datum point takes precedence; without one the work point gives the position. With neither
    // readable the result is false and out must not be used.
    if (!mDatumPoint.isNull()) {
        FwObjectRead<TsFwDatumPoint> p(mDatumPoint.id());
        return p && p->getPoint(out);
    }
    FwObjectRead<TsFwWorkPointSketch> w(mWorkPoint.id());
    return w && w->getPoint(out);
}

// Tries the hole's own datum plane, then the datum plane under the work point's sketch, and last
// the sketch plane itself. The normal comes back without the reversal; compute() and
// getAxisDirection() apply that themselves.
bool TsFwHoleFeat::getPlacementPlane(plane& out) const
{
    TsDbObjectId workPlane = mDatumPlane.id();
    TsDbObjectId sketchPlane;
    if (workPlane.isNull()) {
        FwObjectRead<TsFwWorkPointSketch> w(mWorkPoint.id());
        if (!w)
            return false;
        sketchPlane = w->sketchPlane();
        FwObjectRead<TsFwDatumOrientedPlane> sp(sketchPlane);
        if (!sp)
            return false;
        workPlane = sp->rDatumPlane();
    }
    if (!workPlane.isNull()) {
        FwObjectRead<TsFwDatumPlane> p(workPlane);
        return p && p->getPlane(out);
    }
    // A sketch plane on no work plane is its own placement.
    FwObjectRead<TsFwDatumOrientedPlane> sp(sketchPlane);
    unit_vector n;
    if (!sp || !sp->getPlaneNormal(n))
        return false;
    // The sketch's translation is its origin in space, which together with the normal fixes the
    // plane.
    const TsGeVector3d o = sp->getTransform().translation();
    out = plane(position(o.x, o.y, o.z), n);
    return true;
}

TsGeVector3d TsFwHoleFeat::getAxisDirection(int applyReverse) const
{
    // A hole whose plane cannot be found gives the zero vector rather than an error, so callers
    // that divide by it or normalise it must test first.
    plane p;
    if (!getPlacementPlane(p))
        return TsGeVector3d(0, 0, 0);
    vector n = p.normal;
    if (applyReverse != 0 && isReversed())
        n = -n;
    return TsGeVector3d(n.x(), n.y(), n.z());
}

double TsFwHoleFeat::getHoleDepth() const
{
    // Only a termination on a plane or a face has its depth derived from geometry. The others give
    // the parameter's last held value without looking at its status, which is why evaluateValues()
    // checks the result for being finite.
    if (mTermination != kToPlane && mTermination != kToFace)
        return heldValue(mHoleDepth);
    plane target;
    bool found = false;
    if (!mTermPlane.isNull()) {
        FwObjectRead<TsFwDatumPlane> p(mTermPlane.id());
        found = p && p->getPlane(target);
    } else if (FACE* face = getTermFace()) {
        // Only a flat face can end the hole here. A curved one leaves found false, and the depth
        // becomes 0.
        if (const surface* s = surfaceOf(face); s != nullptr && s->type() == plane_type) {
            target = static_cast<const plane&>(*s);
            found = true;
        }
    }
    position at;
    if (!found || !getPosition(at))
        return 0.0;
    const TsGeVector3d a = getAxisDirection(1);
    const vector axis(a.x, a.y, a.z);
    // Along the axis to where it meets the plane: a tilted or offset plane
    // gives the depth at the hole, not at the plane's root point.
    const double across = axis % target.normal;
    // An axis parallel to the target plane never meets it, and the division below would blow up.
    if (std::fabs(across) < resnor)
        return 0.0;
    // Distance along the axis, not square to the plane. With the hole at the origin, axis (0, 0,
    // 1), root point (5, 0, 10) and normal (0.6, 0, 0.8), it is (3 + 8) / 0.8 = 13.75.
    return std::fabs(((target.root_point - at) % target.normal) / across);
}

// -1 marks the cache as empty, since computeHoleDepth() trusts only a depth above 0.
// mMeasuredClosed needs no reset because it is read only behind that test.
void TsFwHoleFeat::resetMeasuredDepth()
{
    mMeasuredDepth = -1.0;
    mMeasuredStartOffset = -1.0;
}

// Measures the hole as it now stands in the part, from the cylindrical and conical faces related
// to this feature, and keeps the result until the next compute(). When there is no such face, or
// no position, the three arguments are left as they were, so the caller must set them beforehand.
void TsFwHoleFeat::computeHoleDepth(double& depth, double& startOffset, bool& closed)
{
    if (mMeasuredDepth > 0) {
        depth = mMeasuredDepth;
        startOffset = mMeasuredStartOffset;
        closed = mMeasuredClosed;
        return;
    }
    ENTITY_LIST faces;
    FwFeature::getFeatureAllRelatedFaces(DbRef__TsFwFeature(objectId()), faces);
    const surface* reference = nullptr;
    // Start above end makes an empty interval, so the first range found replaces it instead of
    // being merged with it.
    interval range(1, 0);
    for (int i = 0; i < faces.count(); ++i) {
        const surface* s = surfaceOf(static_cast<FACE*>(faces[i]));
        if (s == nullptr || s->type() != cone_type)
            continue;
        // The first conical surface lends its axis to all the others. Ranges measured along
        // different axes could not be joined into one interval.
        if (reference == nullptr)
            reference = s;
        const interval r = FwHole::conicalFaceAxialRange(static_cast<FACE*>(faces[i]), reference);
        if (range.empty())
            range = r;
        else if (!r.empty())
            range |= r;
    }
    position p;
    if (reference == nullptr || range.empty() || !getPosition(p))
        return;
    // The two ends of the joined range as points on the axis. If they lie 3 and 13 from the hole's
    // position, the depth is 10 and the start offset 3, the nearer of the two distances.
    const position e0 = FwHole::coneAxisPointAt(range.start_pt(), reference);
    const position e1 = FwHole::coneAxisPointAt(range.end_pt(), reference);
    const double d0 = distance_to_point(e0, p), d1 = distance_to_point(e1, p);
    mMeasuredDepth = range.end_pt() - range.start_pt();
    mMeasuredStartOffset = std::min(d0, d1);
    // Runs from the end nearer the position to the farther one, that is into the hole, whichever
    // way the reference surface's own axis points.
    const vector dir = d1 < d0 ? e0 - e1 : e1 - e0;
    bool hit = false;
    {
        FwObjectRead<TsFwPart> part(partId());
        BODY* body = part ? part->getBody() : nullptr;
        std::vector<ray_hit> hits;
        // A ray from the hole's position into the hole that meets the body means there is material
        // ahead, so the hole counts as closed; a ray down a through hole finds none. A direction
        // of no length cannot be normalised and is left out, which gives open, as does a part
        // without a body.
        if (body != nullptr && !dir.is_zero())
            hit = api_raytest_body(p, normalise(dir), resfit, 1, body, hits).ok() && !hits.empty();
    }
    mMeasuredClosed = hit;
    depth = mMeasuredDepth;
    startOffset = mMeasuredStartOffset;
    closed = mMeasuredClosed;
}

// A length that is sure to pass through the blank from the given point in whatever direction.
// Without a usable box it is 0, which evaluateValues() turns into kNoTermination.
double TsFwHoleFeat::holeThroughLength(const position& point, const DbRef__TsFwPart& part)
{
    box b;
    if (TsFwComputeContext::getRootBlankBodyBox(DbRef<TsFwPart>(part.id()), b) != kOk || b.empty())
        return 0.0;
    position lo = b.low(), hi = b.high();
    // Stretches the box to take in the point, so a hole that starts outside the blank still
    // reaches its far side.
    for (int i = 0; i < 3; ++i) {
        lo.coordinate(i) = std::min(lo.coordinate(i), point.coordinate(i));
        hi.coordinate(i) = std::max(hi.coordinate(i), point.coordinate(i));
    }
    // The diagonal alone spans the box from wherever the point lies; doubling it leaves the tool's
    // end well clear of the part. A box of 30 by 40 by 120 has a diagonal of 130 and gives 260.
    return 2 * distance_to_point(lo, hi);
}

double TsFwHoleFeat::majorDiaValue() const
{
    double v = 0;
    // A failure is reported to the user but not to the caller, who receives the last held value,
    // or 0 without a parameter. The hole diameter and thread depth getters below work the same
    // way.
    if (mMajorDia.isNull() || valueOf(mMajorDia, v) != kOk) {
        tsutPrintf("%s", messageOrDefault("\nTapped Hole Annotation Failed: Could not get major dia\n", 204, 11));
        return mMajorDia.isNull() ? 0.0 : heldValue(mMajorDia);
    }
    return v;
}

double TsFwHoleFeat::holeDiaValue() const
{
    double v = 0;
    if (mHoleDia.isNull() || valueOf(mHoleDia, v) != kOk) {
        tsutPrintf("%s", messageOrDefault("\nUnable to get hole dia value\n", 204, 19));
        return mHoleDia.isNull() ? 0.0 : heldValue(mHoleDia);
    }
    return v;
}

double TsFwHoleFeat::tapDepthValue() const
{
    double v = 0;
    if (mTapDepth.isNull() || valueOf(mTapDepth, v) != kOk) {
        tsutPrintf(
            "%s", messageOrDefault("\nTapped Hole Annotation Failed: Could not get thread depth parameter\n", 204, 13));
        return mTapDepth.isNull() ? 0.0 : heldValue(mTapDepth);
    }
    return v;
}

// --- names and small operations ---------------------------------------------------------

const char* TsFwHoleFeat::uiName() const { return messageOrDefault("Hole", kMsgModule, 22); }

TsMeDBString TsFwHoleFeat::userName() const
{
    switch (mHoleType) {
    case kCounterbore:
        return TsMeDBString(messageOrDefault("Counterbore hole", kMsgModule, 11));
    case kCountersink:
        return TsMeDBString(messageOrDefault("Countersink hole", kMsgModule, 10));
    default:
        return TsMeDBString(messageOrDefault("Drilled hole", kMsgModule, 9));
    }
}

unsigned long TsFwHoleFeat::customFilter() const
{
    switch (mTermination) {
    case 0:
        return FW_HOLE_BLIND_FEAT;
    case 1:
        return FW_HOLE_TO_PLANE_FEAT;
    case 2:
        return FW_HOLE_THRU_FEAT;
    case 3:
        return FW_HOLE_TO_FACE_FEAT;
    case 4:
        return FW_HOLE_MID_PLANE_FEAT;
    case 5:
        return FW_HOLE_MID_PLANE_CONSTR_FEAT;
    default:
        return 0;
    }
}

void TsFwHoleFeat::list() const
{
    TsFwVolumeFeat::list();
    // Whatever is neither blind nor through is listed as "To Face", a termination on a plane
    // included.
    const char* termination = mTermination == kBlind     ? messageOrDefault("Blind", kMsgModule, 2)
                              : mTermination == kThrough ? messageOrDefault("Thru", kMsgModule, 3)
                                                         : messageOrDefault("To Face", kMsgModule, 26);
    tsutPrintf(messageOrDefault("\nTermination:\t%s", kMsgModule, 1), termination);
    tsutPrintf(messageOrDefault("\nHoleDia:\t%f", kMsgModule, 13), heldValue(mHoleDia));
    // Goes through getHoleDepth() rather than the parameter, so a hole ending on a plane or face
    // shows the depth worked out from the geometry.
    tsutPrintf(messageOrDefault("\nHoleDepth:\t%f", kMsgModule, 14), getHoleDepth());
    tsutPrintf(messageOrDefault("\nDrillPointAngle:\t%f", kMsgModule, 15), heldValue(mDrillPointAngle));
    tsutPrintf(messageOrDefault("\nCtDia:\t%f", kMsgModule, 16), heldValue(mCtDia));
    tsutPrintf(messageOrDefault("\nCtDepth:\t%f", kMsgModule, 17), heldValue(mCtDepth));
    tsutPrintf(messageOrDefault("\nCtAngle:\t%f", kMsgModule, 18), heldValue(mCtAngle));
    // The listing shows 1 for tapped and 2 for not tapped, not 1 and 0.
    tsutPrintf(messageOrDefault("\nTappedOnOff:\t%d", kMsgModule, 19), mTapped != 0 ? 1 : 2);
    // An untapped hole has no thread sizes: 0 is shown for them.
    tsutPrintf(messageOrDefault("\nMajorDia:\t%f", kMsgModule, 20), heldValue(mMajorDia));
    tsutPrintf(messageOrDefault("\nTapDepth:\t%f", kMsgModule, 21), heldValue(mTapDepth));
    if (mTapped != 0)
        tsutPrintf("\nThread lines:\t%d%s", threadLineEntities(), mDisplayThreads ? "" : " (hidden)");
    const char* placement = "";
    if (!mWorkPoint.isNull()) {
        placement = messageOrDefault("On Point", kMsgModule, 7);
    } else if (FwObjectRead<TsFwFeature> p(mDatumPoint.id()); p) {
        // The kind of placement is told by the run-time class name of the datum point, so renaming
        // one of those classes would leave the placement blank. A datum point of another class
        // also shows as blank.
        const char* cls = p->isA() != nullptr ? p->isA()->name() : "";
        if (std::string(cls) == "TsFwDatumPoint2Edges")
            placement = messageOrDefault("2 Edges", kMsgModule, 4);
        else if (std::string(cls) == "TsFwDatumPointAxisPlane")
            placement = messageOrDefault("Concentric", kMsgModule, 5);
        else if (std::string(cls) == "TsFwDatumPoint2Holes")
            placement = messageOrDefault("From hole", kMsgModule, 6);
    }
    tsutPrintf(messageOrDefault("\nPlacement:\t%s ", kMsgModule, 8), placement);
}

Tsrn::ErrorStatus TsFwHoleFeat::setScaleFlag()
{
    // The two angles are not in the list, because scaling a part leaves angles as they are.
    for (const DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mCtDia, &mCtDepth, &mMajorDia, &mTapDepth}) {
        if (p->isNull())
            continue;
        DbRef<TsFwParam> w(p->id(), TsDb::kForWrite);
        if (w.isOpen())
            w->setScaleFlag(1);
    }
    return Tsrn::eOk;
}

void TsFwHoleFeat::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    if (out != nullptr)
        out->append(DbRef__TsFwDepNode(objectId()));
}

Fw::Status TsFwHoleFeat::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    if (!mWorkPoint.isNull())
        out.append(DbRef__TsFwFeature(mWorkPoint.id()));
    return kOk;
}

void TsFwHoleFeat::blank()
{
    // Only a work-point sketch is hidden or shown together with the hole. Datum planes and points
    // are left alone, here and in both forms of unblank().
    if (mWorkPoint.isNull())
        return;
    DbRef<TsFwWorkPointSketch> w(mWorkPoint.id(), TsDb::kForWrite);
    if (w.isOpen())
        w->blank();
}

void TsFwHoleFeat::unblank()
{
    if (mWorkPoint.isNull())
        return;
    DbRef<TsFwWorkPointSketch> w(mWorkPoint.id(), TsDb::kForWrite);
    if (w.isOpen())
        w->unblank();
}

void TsFwHoleFeat::unblank(const TsGeMatrix3d& xform)
{
    if (mWorkPoint.isNull())
        return;
    DbRef<TsFwWorkPointSketch> w(mWorkPoint.id(), TsDb::kForWrite);
    // The call is made through the base class, whose overload takes the matrix.
    if (w.isOpen())
        static_cast<TsFwFeature*>(w.get())->unblank(xform);
}

void TsFwHoleFeat::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    if (!mDatumPlane.isNull()) {
        set.add(mDatumPlane.id());
        set.add(mDatumPoint.id());
    } else {
        set.add(mWorkPoint.id());
    }
    for (const DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mDrillPointAngle, &mCtDia, &mCtDepth, &mCtAngle,
                                      &mMajorDia, &mTapDrillDia, &mTapDepth})
        set.add(p->id());
    if (!mTermPlane.isNull())
        set.add(mTermPlane.id());
}

void TsFwHoleFeat::setTappedColor()
{
    // The drawing manager's thread colour is not offered here: tapped holes show colour 10.
    if (mTapped != 0)
        setFeatureColor(10);
}

void TsFwHoleFeat::removeTappedColor()
{
    // Only colour 10, the one setTappedColor() gives, is taken back, so another colour chosen for
    // the hole survives. A 10 that was chosen by hand cannot be told apart and is removed as well.
    if (getFeatureColor() == 10)
        setFeatureColor(kNoColor);
}

Tsrn::ErrorStatus TsFwHoleFeat::subErase(bool erasing)
{
    // An erase made by undo or by an aborted transaction leaves the sketch alone, since the
    // database then restores the state of the objects involved by itself.
    if (erasing && !isUndoing() && !isTransactionAborting() && !mWorkPoint.isNull()) {
        TsMeDGrNodeTsMeDbRefArray users;
        {
            // The inner scope closes this read before the same sketch is opened for write further
            // down.
            FwObjectRead<TsFwWorkPointSketch> w(mWorkPoint.id());
            if (w)
                w->getSuccessors(nullptr, users, 0);
        }
        // Counts the other features that still use the work point. With a second hole on it the
        // count is 1 and the sketch stays consumed; at 0 it is released, which undoes the
        // consume() of compute().
        int features = 0;
        for (int i = 0; i < users.length(); ++i) {
            FwObjectRead<TsFwFeature> f(users[i].id());
            features += f && users[i].id() != objectId() ? 1 : 0;
        }
        if (features == 0) {
            DbRef<TsFwWorkPointSketch> w(mWorkPoint.id(), TsDb::kForWrite);
            if (w.isOpen())
                w->unconsume();
        }
    }
    // The hole's thread lines go with it; an undo that brings it back draws them again.
    if (erasing && !isUndoing() && !mDisplayCurves.empty())
        removeDisplayCurves();
    return TsFwVolumeFeat::subErase(erasing);
}

// --- tool bodies ----------------------------------------------------------------------------

Fw::Status TsFwHoleFeat::tagHoleCylinderFaces(BODY* body, const DbRef__TsFwFeature& hole, int wallId, int mouthId,
                                              int farId)
{
    ENTITY_LIST faces;
    // A cylinder has exactly three faces, its wall and two caps. Any other count means that the
    // body is not the one makeSpan() built.
    if (body == nullptr || !api_get_faces(body, faces).ok() || faces.count() != 3)
        return kFailed;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        const surface* s = surfaceOf(face);
        if (s == nullptr)
            return kFailed;
        // The caps lie square to z, so the z of any point on them tells which is which. With a
        // depth of 10 the roots are at 0 and 10, and the one at 0 is the mouth. After the tool is
        // placed this test would no longer hold.
        if (s->type() == plane_type)
            tag(face, hole, std::fabs(static_cast<const plane*>(s)->root_point.z()) <= resabs ? mouthId : farId);
        else if (s->type() == cone_type)
            tag(face, hole, wallId);
        else
            return kFailed;
    }
    return kOk;
}

Fw::Status TsFwHoleFeat::tagHoleConeFaces(BODY* body, const DbRef__TsFwFeature& hole, int coneId, int planeId,
                                          int secondPlaneId)
{
    ENTITY_LIST faces;
    // A pointed cone has two faces, a cone and its base, while a truncated one has a second flat
    // end.
    if (body == nullptr || !api_get_faces(body, faces).ok() || faces.count() < 2 || faces.count() > 3)
        return kFailed;
    FACE* planes[2] = {nullptr, nullptr};
    int nPlanes = 0;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        const surface* s = surfaceOf(face);
        if (s != nullptr && s->type() == cone_type)
            tag(face, hole, coneId);
        else if (s != nullptr && s->type() == plane_type && nPlanes < 2)
            planes[nPlanes++] = face;
        else
            return kFailed;
    }
    if (nPlanes == 1) {
        tag(planes[0], hole, planeId);
        return kOk;
    }
    // The lower plane gets the plane id; on equal heights the second one found does.
    const double z0 = static_cast<const plane*>(surfaceOf(planes[0]))->root_point.z();
    const double z1 = static_cast<const plane*>(surfaceOf(planes[1]))->root_point.z();
    FACE* lower = z1 <= z0 ? planes[1] : planes[0];
    FACE* upper = lower == planes[0] ? planes[1] : planes[0];
    tag(lower, hole, planeId);
    // A negative id leaves the upper end unnamed on purpose. The countersink does so, and
    // compute() later gives that surface the next free number.
    if (secondPlaneId >= 0)
        tag(upper, hole, secondPlaneId);
    return kOk;
}

Fw::Status TsFwHoleFeat::evaluateValues(const transf& pattern, bool counter, Values& v, bool& noBody) const
{
    // Fills v with the checked numbers from which the shapes are made. noBody together with kOk
    // means that the termination is not one the shapes can build; compute() then finds no tool and
    // reports it.
    noBody = false;
    double dia = 0;
    if (const Fw::Status st = valueOf(mHoleDia, dia); st != kOk)
        return st == Fw::eBadInput ? kDiameterTooSmall : st; // not a number
    // Both limits are allowed values, and a diameter above the upper one gets the same status as
    // one below the lower.
    if (!(dia >= kMinDiameter && dia <= kMaxDiameter))
        return kDiameterTooSmall;
    v.r = dia / 2;
    if (counter) {
        double ct = 0;
        if (const Fw::Status st = valueOf(mCtDia, ct); st != kOk)
            return st;
        v.R = ct / 2;
    }
    v.depth = getHoleDepth();
    // getHoleDepth() may pass on a held value that never went through valueOf(), so finiteness has
    // to be tested here.
    if (!std::isfinite(v.depth) || v.depth < 0)
        return kNoTermination;
    if (v.depth > kMaxLength)
        return Fw::eBadInput;
    // A depth of 0 from a termination that has neither a plane nor a face to be found is reported
    // as a lost termination, before the remaining parameters are read.
    if (v.depth == 0 && mTermination != kBlind && mTermination != kThrough && mTermPlane.isNull() &&
        getTermFace() == nullptr)
        return kNoTermination;
    if (counter) {
        if (const Fw::Status st = valueOf(mCtDepth, v.ctDepth); st != kOk)
            return st;
        if (mHoleType == kCountersink)
            if (const Fw::Status st = valueOf(mCtAngle, v.ctAngle); st != kOk)
                return st;
        // Only the size is limited here. What a small or negative value means is left to the
        // shape: the counterbore refuses it, while the countersink is left off when its mouth is
        // no wider than the hole.
        if (std::fabs(v.R) > kMaxLength || std::fabs(v.ctDepth) > kMaxLength)
            return Fw::eBadInput;
    }
    if (const Fw::Status st = valueOf(mDrillPointAngle, v.pointAngle); st != kOk)
        return st;
    // No thread is cut into the solid, so the thread sizes are only tested for holding a usable
    // number. A parameter that was never set passes.
    if (mTapped != 0) {
        double unused = 0;
        for (const DbRef<TsFwParam>* p : {&mMajorDia, &mTapDepth})
            if (!p->isNull())
                if (const Fw::Status st = valueOf(*p, unused); st != kOk)
                    return st;
    }
    position at;
    getPosition(at);
    at *= pattern;
    if (mTermination == kThrough) {
        // Replaces the depth read above, which plays no part in a through hole.
        v.depth = holeThroughLength(at, part());
    } else if (mTermination != kBlind && mTermination != kToPlane && mTermination != kToFace) {
        noBody = true;
        return kOk;
    }
    // A blind hole of no depth has nothing to cut; a tool body of no height cannot be made.
    if (!(v.depth > resabs))
        return mTermination == kBlind ? Fw::eBadInput : kNoTermination;
    return kOk;
}

Fw::Status TsFwHoleFeat::addDrillPoint(const Values& v, BODY*& body) const
{
    // A through hole has no bottom, and an angle of 0, of 180 or outside that range means a flat
    // one. Both are normal cases and leave the body unchanged.
    if (mTermination == kThrough || !(v.pointAngle > 0 && v.pointAngle < 180))
        return kOk;
    // The angle is the full one between the sides of the tip, so dividing by 360 instead of 180
    // gives half of it in radians. An angle of 118 and a radius of 5 give 5 / tan(59°), about 3.0.
    const double k = v.r / std::tan(v.pointAngle * kPi / 360);
    if (!(k > resabs))
        return kOk;
    BODY* point = nullptr;
    // The cone's base sits at the hole's depth and its tip beyond it, so the depth measures only
    // the part with the full diameter. A depth of 20 with the tip above ends at about 23.
    if (const Fw::Status st = makeSpan(k, v.r, 0, v.depth, point); st != kOk)
        return st;
    // The cone and its base both take id 2, the id of the cylinder's far cap, so the bottom of the
    // hole keeps one id whether it is flat or pointed.
    if (!hasLegacyFaceNumbering())
        if (const Fw::Status st = tagHoleConeFaces(point, DbRef__TsFwFeature(objectId()), 2, 2, -1); st != kOk) {
            api_del_entity(point);
            return st;
        }
    return unite(point, body);
}

Fw::Status TsFwHoleFeat::makeDrillHoleBody(const transf& pattern, BODY*& body) const
{
    body = nullptr;
    Values v;
    bool noBody = false;
    // A termination that builds nothing also leaves here, with kOk and a null body. The caller
    // must test the body as well as the status.
    if (const Fw::Status st = evaluateValues(pattern, false, v, noBody); st != kOk || noBody)
        return st;
    BODY* cyl = nullptr;
    if (const Fw::Status st = makeSpan(v.depth, v.r, v.r, 0, cyl); st != kOk)
        return st;
    Fw::Status st = kOk;
    if (!hasLegacyFaceNumbering())
        st = tagHoleCylinderFaces(cyl, DbRef__TsFwFeature(objectId()), 1, 5, 2);
    if (st == kOk)
        st = addDrillPoint(v, cyl);
    // addDrillPoint() leaves the cylinder with its caller when it fails, so it is deleted here;
    // body is set only on success.
    if (st != kOk) {
        api_del_entity(cyl);
        return st;
    }
    body = cyl;
    return kOk;
}

Fw::Status TsFwHoleFeat::makeCtBoreHoleBody(const transf& pattern, BODY*& body) const
{
    body = nullptr;
    Values v;
    bool noBody = false;
    if (const Fw::Status st = evaluateValues(pattern, true, v, noBody); st != kOk || noBody)
        return st;
    // A bore without width or depth cannot be made, and unlike the countersink it is an error
    // rather than left out.
    if (!(v.R > resabs) || !(v.ctDepth > resabs))
        return Fw::eBadInput;
    const DbRef__TsFwFeature self(objectId());
    // Both start as null so that the common clean-up below can tell which of them were made.
    BODY* hole = nullptr;
    BODY* bore = nullptr;
    Fw::Status st = makeSpan(v.depth, v.r, v.r, 0, hole);
    if (st == kOk)
        st = makeSpan(v.ctDepth, v.R, v.R, 0, bore);
    if (st == kOk && !hasLegacyFaceNumbering()) {
        // Both mouths lie at z = 0 and share id 5. The bore's wall is 1 and its floor 4, the
        // narrower hole's wall 3 and its bottom 2.
        st = tagHoleCylinderFaces(hole, self, 3, 5, 2);
        if (st == kOk)
            st = tagHoleCylinderFaces(bore, self, 1, 5, 4);
    }
    if (st != kOk) {
        if (hole != nullptr)
            api_del_entity(hole);
        if (bore != nullptr)
            api_del_entity(bore);
        return st;
    }
    BODY* result = hole;
    // Legacy ids follow the kernel's order of surfaces, and that order can depend on which body
    // receives the union. Swapping the two bodies in either branch could renumber existing holes.
    // result follows the body that survives.
    if (hasLegacyFaceNumbering() && mTermination == kThrough) {
        st = unite(hole, bore);
        result = bore;
    } else {
        st = unite(bore, hole);
    }
    if (st == kOk)
        st = addDrillPoint(v, result);
    if (st != kOk) {
        api_del_entity(result);
        return st;
    }
    body = result;
    return kOk;
}

Fw::Status TsFwHoleFeat::makeCtSinkHoleBody(const transf& pattern, BODY*& body) const
{
    body = nullptr;
    Values v;
    bool noBody = false;
    if (const Fw::Status st = evaluateValues(pattern, true, v, noBody); st != kOk || noBody)
        return st;
    const DbRef__TsFwFeature self(objectId());
    BODY* hole = nullptr;
    Fw::Status st = makeSpan(v.depth, v.r, v.r, 0, hole);
    if (st == kOk && !hasLegacyFaceNumbering())
        st = tagHoleCylinderFaces(hole, self, 3, 5, 2);
    // d is how far the mouth reaches beyond the hole on each side, and c is half the countersink
    // angle in radians.
    const double d = v.R - v.r;
    const double c = v.ctAngle * kPi / 360;
    // Without a larger mouth or a usable angle the hole has no countersink.
    if (st == kOk && d > resabs && std::fabs(std::tan(c)) > resnor) {
        // The height follows from the two diameters and the angle; the counter depth is checked by
        // evaluateValues() but not used here. Diameters 10 and 20 at 90 degrees give d = 5 and h =
        // 5, a cone with radius 10 at z = 0 and radius 5 at z = 5.
        const double h = d / std::tan(c);
        BODY* sink = nullptr;
        if (h > resabs) {
            st = makeSpan(h, v.R, v.r, 0, sink);
            if (st == kOk && !hasLegacyFaceNumbering())
                st = tagHoleConeFaces(sink, self, 1, 5, -1);
            // unite() uses up the cone even when it fails, so it is deleted here only if it was
            // made but could not be tagged.
            if (st == kOk)
                st = unite(sink, hole);
            else if (sink != nullptr)
                api_del_entity(sink);
        }
    }
    if (st == kOk)
        st = addDrillPoint(v, hole);
    if (st != kOk) {
        if (hole != nullptr)
            api_del_entity(hole);
        return st;
    }
    body = hole;
    return kOk;
}

// --- compute ----------------------------------------------------------------------------------

Fw::Status TsFwHoleFeat::compute(const TsFwComputeContext& context)
{
    // The base class is always computed in the normal context, whatever context came in; the
    // tool-body and instance cases are told apart only afterwards.
    if (const Fw::Status st = TsFwVolumeFeat::compute(TsFwComputeAsNormalContext::defaultContext()); st != kOk)
        return st;
    const bool asTool = TsFwComputeAsToolBodyContext::cast(&context) != nullptr;
    const bool asInstance = TsFwComputeAsInstanceContext::cast(&context) != nullptr;
    // In a normal update the part needs a body from the earlier features before anything can be
    // cut from it.
    if (!asTool && !asInstance) {
        FwObjectRead<TsFwPart> p(partId());
        if (!p || !p->isMaterialized())
            return Fw::ePredecessorsFailed;
    }
    // The shape is about to change, so a depth measured on the old one no longer holds.
    resetMeasuredDepth();
    if ((asTool || asInstance) && mTermination != kBlind && mTermination != kThrough && mTermPlane.isNull() &&
        getTermFace() == nullptr)
        return kNoTermination;

    // Work points place themselves for the feature-array instance being computed.
    const transf pattern;
    BODY* tool = nullptr;
    Fw::Status st = kFailed;
    switch (mHoleType) {
    case kDrilled:
        st = makeDrillHoleBody(pattern, tool);
        break;
    case kCounterbore:
        st = makeCtBoreHoleBody(pattern, tool);
        break;
    case kCountersink:
        st = makeCtSinkHoleBody(pattern, tool);
        break;
    default:
        tsutPrintf("\nError - the hole (%s) is of a kind this modeller does not know (%d).", name(),
                   static_cast<int>(mHoleType));
        break;
    }
    if (st != kOk)
        return st;
    if (tool == nullptr) {
        // A termination the hole does not know builds nothing.
        tsutPrintf("\nError - the hole (%s) has a termination this modeller does not know (%d).", name(),
                   static_cast<int>(mTermination));
        return kFailed;
    }

    const DbRef__TsFwFeature self(objectId());
    ENTITY_LIST surfaces;
    get_all_surfaces(tool, surfaces);
    if (!hasLegacyFaceNumbering()) {
        // Faces the shapes left unnamed (a countersink's small end inside the
        // hole's material) follow the largest id, in the kernel's order.
        long largest = -1;
        // The unnamed surfaces are collected first and numbered after the loop, because the
        // largest id is known only when every surface has been seen.
        std::vector<ENTITY*> unnamed;
        for (int i = 0; i < surfaces.count(); ++i) {
            if (ATTRIB_STAG* s = firstStag(surfaces[i])) {
                // A surface can carry more than one tag, for instance after a union has merged two
                // faces, so the whole chain is searched.
                for (; s != nullptr;
                     s = static_cast<ATTRIB_STAG*>(find_next_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)))
                    largest = std::max(largest, s->featureId().surfaceId());
            } else {
                unnamed.push_back(surfaces[i]);
            }
        }
        // Numbering goes on from the largest id found. A countersink uses 1, 2, 3 and 5, so its
        // unnamed surface becomes 6; with no tags at all the first would be 0.
        for (ENTITY* s : unnamed)
            new ATTRIB_STAG(s, TsFwDepMgr::currentParentFeatureIdList(), self, static_cast<int>(++largest));
    }

    plane placement;
    position at;
    if (!getPlacementPlane(placement) || !getPosition(at)) {
        api_del_entity(tool);
        return kFailed;
    }
    // The tool was built along +z, which is mapped to the normal below, so turning the normal
    // round makes the hole go the other way.
    if (isReversed())
        placement.normal = -placement.normal;
    // Takes the tool's origin, the centre of its mouth, to the hole's position and its z axis to
    // the placement normal.
    if (const Fw::Status moved = moveAndBake(tool, xy_to_plane(placement, at)); moved != kOk) {
        api_del_entity(tool);
        return moved;
    }
    if (hasLegacyFaceNumbering()) {
        ENTITY_LIST placed;
        get_all_surfaces(tool, placed);
        for (int i = 0; i < placed.count(); ++i)
            new ATTRIB_STAG(placed[i], TsFwDepMgr::currentParentFeatureIdList(), self, i + 1);
    }
    // From here on the tool belongs to combineToolBody(), which deletes it or uses it up even when
    // it fails, so it must not be deleted again.
    st = combineToolBody(tool, context);
    if (st != kOk)
        return st;

    // The sketch is marked as consumed only once the hole is really in the body; a failed compute
    // leaves it available. subErase() reverses this.
    if (!mWorkPoint.isNull()) {
        DbRef<TsFwWorkPointSketch> w(mWorkPoint.id(), TsDb::kForWrite);
        if (w.isOpen())
            w->consume();
    }
    if (mTapped != 0) {
        // The write access held inside combineToolBody() ended when that method returned, so the
        // part can be opened for write again here.
        TsMeWriteAccess access(partId());
        if (auto* p = TsFwPart::cast(access.object()))
            p->setHasTappedHoles(true);
    }
    // A thread sized in the drawing's current units follows the major diameter.
    if (!mNominalSize.empty() && mThreadType == TsFwAppl::getMessage(3862))
        computeNominalSize();
    return kOk;
}

Fw::Status TsFwHoleFeat::combineToolBody(BODY* tool, const TsFwComputeContext& context)
{
    const bool asTool = TsFwComputeAsToolBodyContext::cast(&context) != nullptr;
    // The tool's faces are marked before the boolean and the marks are taken off the blank after
    // it, so each call has to stay on its own side of the boolean.
    FwVolume::attachToolFaceAttribs(tool);
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* blank = part != nullptr ? part->bodyToModify() : nullptr;
    if (blank == nullptr) {
        api_del_entity(tool);
        return kFailed;
    }
    // The tool already stands at the original hole's place; the instance transform takes it from
    // there to the copy's place.
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr) {
        const outcome moved = api_apply_transf(tool, FwDepId::kernelTransf(context.instanceTransform()));
        if (!moved.ok()) {
            api_del_entity(tool);
            TsFwErrorMgr::registerAcisError(moved);
            return Fw::eAcisError;
        }
    }
    // In a tool body the hole's shape is added as material, otherwise it is removed. The result
    // stays in blank, and the kernel uses up the tool in both cases, so the failure branch does
    // not delete it.
    const outcome result = asTool ? api_unite(tool, blank) : api_subtract(tool, blank);
    if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        return Fw::eAcisError;
    }
    FwVolume::removeToolFaceAttribs(blank);
    if (!asTool) {
        // A hole in the air leaves the part as it was: the update says so and keeps it.
        cut_effect effect = CUT_EFFECT_NONE;
        double before = 0;
        // Only the user is told: the status stays kOk, so the update goes on. The check is skipped
        // for a tool body, where nothing is meant to be removed.
        if (api_cut_effect(blank, effect, before).ok() && effect == CUT_EFFECT_NOTHING)
            tsutPrintf("\nWarning - the hole (%s) removes nothing from the part (%s).", name(),
                       TsFwPart::listingName(partId()).c_str());
    }
    return kOk;
}
