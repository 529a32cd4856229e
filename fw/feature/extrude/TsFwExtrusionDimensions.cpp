// The extrusion's driving values shown on the model: the draft angle as a
// two-line angular dimension, the depth of a blind or midplane extrusion as an
// aligned dimension, both laid out for the current view at the pick point.
#include "feature/extrude/TsFwBasicExtrusion.h"

#include "app/TrxApi.h"
#include "feature/extrude/FwInwardDirection.h"
#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/volume/FwModelDimension.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/FwDimDisplayText.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>

#include <cmath>

namespace {

// Radians in one degree, pi / 180; the draft value is multiplied by it before the tangent is
// taken.
constexpr double kDegree = 0.017453292519943295;
constexpr double kZeroDraftOpening = 0.0017453292519943296; // tan 0.1 degree
constexpr double kLegs = 20.0;                              // leg length in pick units
// Bound on the sine of the angle between two vectors, not on a length.
constexpr double kParallel = 1e-10;

// The cross product's length is the product of the two lengths times the sine of the angle, so
// scaling by both lengths makes the test independent of size. A zero vector counts as parallel to
// everything, which also catches legs that have collapsed.
bool parallel(const TsGeVector3d& a, const TsGeVector3d& b)
{
    return a.crossProduct(b).length() <= kParallel * a.length() * b.length();
}

TsGeVector3d unit(const TsGeVector3d& v) { return v.normal(); }

// The parameter's value, 0 without one; false when it cannot be had.
bool valueOf(const DbRef<TsFwParam>& param, double& value)
{
    value = 0.0;
    if (param.isNull())
        return true;
    const DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    // A parameter that fails to open, fails to evaluate or gives an infinite or NaN value is
    // refused, so no such number reaches the layout arithmetic.
    return p.isOpen() && p->getResult(value) == Fw::eOk && std::isfinite(value);
}

// The face's surface and inward direction are the part's; the dimensions are
// laid out where the part is seen (xform).
TsGePoint3d footOnFace(FACE* face, const TsGePoint3d& seen, const TsGeMatrix3d& xform)
{
    // The seen point is taken back into the part, dropped perpendicularly onto the surface there,
    // and the foot is brought forward again. The surface is used without the face's edges, so the
    // foot may lie outside the face.
    TsGePoint3d inPart = seen;
    inPart.transformBy(xform.inverse());
    position foot;
    face->geometry()->equation().point_perp(position(inPart.x, inPart.y, inPart.z), foot);
    TsGePoint3d out(foot.x(), foot.y(), foot.z());
    out.transformBy(xform);
    return out;
}

TsGeVector3d inwardAt(FACE* face, const TsGePoint3d& seen, const TsGeMatrix3d& xform)
{
    TsGePoint3d inPart = seen;
    inPart.transformBy(xform.inverse());
    const vector w = inwardDirectionAtNearestEdge(face, position(inPart.x, inPart.y, inPart.z));
    TsGeVector3d out(w.x(), w.y(), w.z());
    out.transformBy(xform);
    // A zero direction is returned as it is instead of being normalised; the caller's offset then
    // vanishes.
    return out.length() > 0 ? out.normal() : out;
}

} // namespace

TsDbObjectId TsFwBasicExtrusion::partOfFeature() const
{
    // Looked at in place: the feature is open while it shows or edits its dimensions.
    if (const auto* f = TsFwFeature::cast(tsmePeekObject(feature().id())))
        return f->partId();
    return TsDbObjectId();
}

// Gives the sketch plane's origin and normal and the extrusion direction as seen through xform.
// The outputs are filled only once the profile and the direction have both been had.
Fw::Status TsFwBasicExtrusion::planeAndDirection(const TsGeMatrix3d& xform, TsGePoint3d& origin, TsGeVector3d& normal,
                                                 TsGeVector3d& dir) const
{
    TsGeMatrix3d placement;
    {
        const DbRef<TsFwClosedProfile2d> profile(this->profile().id(), TsDb::kForRead);
        if (!profile.isOpen() || profile->placement(placement) != Fw::eOk)
            return Fw::eGenericError;
    }
    unit_vector d;
    if (getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    origin = TsGePoint3d::kOrigin;
    // The product applies the sketch placement first and xform second. The direction below gets
    // xform alone, so the normal and the direction come by different routes and need not agree in
    // sign.
    origin.transformBy(xform * placement);
    normal = TsGeVector3d::kZAxis;
    normal.transformBy(xform * placement);
    normal.normalize();
    dir.set(d.x(), d.y(), d.z());
    dir.transformBy(xform);
    dir.normalize();
    return Fw::eOk;
}

// Does nothing when the feature has no part in a database, or when that part is the active one
// already.
void TsFwBasicExtrusion::activateProfileUnlessPartActive(const TsGeMatrix3d& xform) const
{
    const TsDbObjectId part = partOfFeature();
    TsDbDatabase* db = part.database();
    if (db == nullptr)
        return;
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForRead);
        if (appl.isOpen() && appl->activePart().id() == part)
            return;
    }
    // The sketch the dimensions belong to shows in the transform the part is seen in.
    DbRef<TsFwConstrainedSketch> sketch(profile().id(), TsDb::kForWrite);
    if (sketch.isOpen())
        sketch->makeActive(xform, db->modelSpaceId(), 0, 0);
}

Fw::Status TsFwBasicExtrusion::displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    // The qualified call removes the draft dimension alone, even when the object is a blind
    // extrusion with a depth dimension of its own.
    TsFwBasicExtrusion::undisplayDimensions();
    activateProfileUnlessPartActive(xform);
    double alpha = 0.0;
    if (!valueOf(mDraft, alpha))
        return Fw::eGenericError;
    TsGePoint3d origin;
    TsGeVector3d normal, d;
    if (planeAndDirection(xform, origin, normal, d) != Fw::eOk)
        return Fw::eGenericError;
    const FwVolume::ModelView view = FwVolume::currentModelView();
    const double u = FwVolume::pickUnit();
    const TsGePoint3d p = point;
    // The foot of the pick on the sketch plane. With the plane at z = 0 and a pick at (3,4,5), the
    // product is 5 and f becomes (3,4,0).
    const TsGePoint3d f = p - normal * normal.dotProduct(p - origin);
    // When the view looks along the extrusion, its direction would give a zero cross product with
    // d, so the view's y axis stands in.
    const TsGeVector3d v = parallel(view.dir, d) ? view.y : view.dir;
    const TsGeVector3d b = unit(d.crossProduct(v));
    const bool zeroDraft = std::fabs(alpha) < 1e-10;
    const double opening = std::tan(alpha * kDegree);
    const bool surfaced = face != nullptr && face->geometry() != nullptr;
    // Without a surface both legs keep this one end point. They then count as parallel further
    // down, and the view direction becomes the dimension's normal.
    TsGePoint3d e1 = f, e2 = f;
    if (surfaced && (f - p).length() < u) {
        // The pick lies on the sketch plane: one leg up the extrusion, the
        // other along the drafted face (or leaning into it by the draft).
        e2 = p + d * u;
        // Legs at exactly zero draft would coincide and span no angle, so one is moved sideways by
        // the tangent of 0.1 degree.
        if (zeroDraft) {
            e1 = e2 + b * (kZeroDraftOpening * u);
        } else {
            const TsGePoint3d q = footOnFace(face, e2, xform);
            // A foot closer to the pick than one unit gives a poor direction, so the leg is built
            // from the draft instead. With u = 2 and a draft of 45 degrees the offset is 2 at
            // height 2.
            e1 = (q - p).length() >= u ? q : e2 - inwardAt(face, p, xform) * (opening * u);
        }
        e1 = p + unit(e1 - p) * (kLegs * u);
        e2 = p + unit(e2 - p) * (kLegs * u);
    } else if (surfaced) {
        // The pick stands off the sketch plane, so this distance takes the place of u as the
        // height over which the offset is measured.
        const double far = (f - p).length();
        e2 = f;
        if (zeroDraft) {
            e1 = f + b * (kZeroDraftOpening * far);
        } else {
            const TsGePoint3d q = footOnFace(face, f, xform);
            // The sign of the offset is opposite to that in the branch above because both legs are
            // mirrored through the pick just below.
            e1 = (q - p).length() >= u ? q : f + inwardAt(face, p, xform) * (opening * far);
        }
        // Subtracting turns the legs away from the sketch plane: with the plane at z = 0 and the
        // pick at z = 5, the straight leg ends at z = 5 + 20u.
        e1 = p - unit(e1 - p) * (kLegs * u);
        e2 = p - unit(f - p) * (kLegs * u);
    }
    const TsGePoint3d arc = e1 + (e2 - e1) * 0.5;
    TsGeVector3d h = parallel(e1 - p, e2 - p) ? view.dir : unit((e1 - p).crossProduct(e2 - p));
    // Keeps the normal on the view direction's side whichever order the legs were crossed in.
    if (h.dotProduct(view.dir) < 0)
        h = -h;
    auto* dim = new TsDb2LineAngularDimension(p, e1, p, e2, arc);
    // A failed display text is no error here; the dimension is shown without an override.
    std::string text;
    if (computeDimDisplayText(7, mDraft, text, false) == Fw::eOk)
        dim->setDimensionText(text.c_str());
    dim->setNormal(h);
    // The plane's distance from the world origin along its normal: h = (0,0,1) and p = (1,2,7)
    // give 7.
    dim->setElevation(h.dotProduct(p - TsGePoint3d::kOrigin));
    return FwVolume::showModelDimension(dim, partOfFeature(), mDraft, mDraftDim);
}

void TsFwBasicExtrusion::undisplayDimensions() { FwVolume::removeModelDimension(mDraftDim); }

// The base call lays out the draft dimension first, and its failure ends the work. A failure after
// it returns with the draft dimension still shown.
Fw::Status TsFwBlindExtrusion::displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    FwVolume::removeModelDimension(mDepthDim);
    if (TsFwBasicExtrusion::displayDimensions(face, point, xform) != Fw::eOk)
        return Fw::eGenericError;
    double depth = 0.0;
    if (!valueOf(mDepth, depth))
        return Fw::eGenericError;
    TsGePoint3d origin;
    TsGeVector3d normal, d;
    if (planeAndDirection(xform, origin, normal, d) != Fw::eOk)
        return Fw::eGenericError;
    const TsGePoint3d p0 = point - normal * normal.dotProduct(point - origin);
    const bool midplane = getTrimType() == 4;
    // A midplane extrusion of depth 10 runs from -5 to +5 about the sketch plane, a blind one from
    // 0 to 10.
    const TsGePoint3d a = midplane ? p0 - d * (depth / 2) : p0;
    const TsGePoint3d b = midplane ? p0 + d * (depth / 2) : p0 + d * depth;
    const TsGePoint3d mid = a + (b - a) * 0.5;
    const FwVolume::ModelView view = FwVolume::currentModelView();
    TsGeVector3d x = view.x, y = view.y;
    // The extrusion direction replaces whichever view axis it is closer to, and the other axis is
    // rebuilt square to it and to the view. Looking straight along the direction, the cross
    // products would vanish, so the view's own axes stay.
    if (!parallel(d, view.dir)) {
        if (std::fabs(view.x.dotProduct(d)) < std::fabs(view.y.dotProduct(d))) {
            y = d;
            x = unit(d.crossProduct(view.dir));
        } else {
            x = d;
            y = unit(view.dir.crossProduct(d));
        }
    }
    TsGeVector3d z = unit(x.crossProduct(y));
    if (z.dotProduct(view.dir) < 0)
        z = -z;
    auto* dim = new TsDbAlignedDimension(a, b, mid);
    std::string text;
    if (computeDimDisplayText(4, mDepth, text, true) == Fw::eOk)
        dim->setDimensionText(text.c_str());
    dim->setNormal(z);
    dim->setTextPosition(mid);
    dim->setElevation(z.dotProduct(mid - TsGePoint3d::kOrigin));
    return FwVolume::showModelDimension(dim, partOfFeature(), mDepth, mDepthDim);
}

void TsFwBlindExtrusion::undisplayDimensions()
{
    TsFwBasicExtrusion::undisplayDimensions();
    FwVolume::removeModelDimension(mDepthDim);
}

// Loads the feature's values into traits, lets the application edit them, and applies them to the
// feature only if that succeeded.
Fw::Status TsFwBasicExtrusion::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partOfFeature()), 1);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    traits.setFeatureId(id);
    if (const auto st = static_cast<Fw::Status>(api->editExtrusion(traits)); st != Fw::eOk)
        return st;
    // The feature may be open for write already (the caller's edit).
    if (auto* open = TsFwVolFeatWithTrim::cast(const_cast<TsDbObject*>(tsmePeekObject(feature().id())));
        open != nullptr && open->isWriteEnabled())
        return open->apply(traits, 0);
    // Reached only when no writable feature was found in place, so this opening does not compete
    // with the caller's.
    DbRef<TsFwVolFeatWithTrim> owner(feature().id(), TsDb::kForWrite);
    return owner.isOpen() ? owner->apply(traits, 0) : Fw::eGenericError;
}
