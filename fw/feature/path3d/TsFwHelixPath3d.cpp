/*
 * Keeps a helix or flat spiral as references to parameters, a work axis and a sketch plane, and
 * turns them into geometry on request. applyTraits stores an input and getTraits reads it back;
 * the numbers are not cached but evaluated from the parameters for each query. The geometric
 * queries combine a frame, taken from axis and plane, with those numbers to give a law, an edge, a
 * sweep rail, a start point or display points. The law and the point sampling work out the same
 * curve separately, so a change to one has to be made in the other.
 */
#include "feature/path3d/TsFwHelixPath3d.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_ANNOTAG.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/geometry.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <new>
#include <string>

FW_DEFINE_DATABASE(TsFwHelixPath3d, TsFwSpecificPath3d, "FWHELIXPATH3D")

namespace {
constexpr double kPi = 3.14159265358979323846;

// Resource texts of the listing and the name.
constexpr unsigned kAxisLabel = 1909;
constexpr unsigned kSketchPlaneLabel = 1910;
constexpr unsigned kHeightLabel = 1911;
constexpr unsigned kRevolutionsLabel = 1912;
constexpr unsigned kPitchLabel = 1913;
constexpr unsigned kMajorDiameterLabel = 1914;
constexpr unsigned kTaperAngleLabel = 1915;
constexpr unsigned kStartAngleLabel = 1916;
constexpr unsigned kExpressionFormat = 1917;
constexpr unsigned kObjectFormat = 1918;
constexpr unsigned kMinorDiameterLabel = 1919;
constexpr unsigned kHelixName = 1972;

// The constructor of gHelixKind runs during static initialisation and hands the base class a
// factory, so a helix path can be made from its kind alone. With nothrow, the factory gives null
// when memory runs out.
const struct HelixKindRegistration {
    HelixKindRegistration()
    {
        TsFwSpecificPath3d::registerKind(TsFwPath3dTraits::kHelix, [](const DbRef<TsFwPath3dFeat>& owner) {
            return static_cast<TsFwSpecificPath3d*>(new (std::nothrow) TsFwHelixPath3d(owner));
        });
    }
} gHelixKind;

using T = TsFwHelixPath3dTraits;

// These two predicates fix what the shared slots hold: where the first is true mFirst is the
// revolutions, where the second is true mSecond is the pitch. The one definition left over in each
// case keeps the height in that slot. Storing, reading back, evaluating, listing and scaling all
// depend on this same mapping.
bool givesRevolutions(int d) { return d == T::kPitchRevolutions || d == T::kRevolutionsHeight || d == T::kSpiral; }
bool givesPitch(int d) { return d == T::kPitchRevolutions || d == T::kPitchHeight || d == T::kSpiral; }

// Takes radians, while the stored angles are in degrees, so callers convert first.
vector rotated(const vector& v, double angle, const vector& axis) { return v * rotate_transf(angle, axis); }

// Takes the references of the laws made while one law is built and drops them at
// the end (the built law holds its own on its parts).
struct LawParts {
    std::vector<const law*> held;
    template <class L>
    L* operator()(L* l)
    {
        held.push_back(l);
        return l;
    }
    ~LawParts()
    {
        for (const law* l : held)
            l->remove();
    }
};

// Gives an empty text when the parameter cannot be opened, so listing and reading back go on
// without it.
std::string parameterText(const DbRef<TsFwParam>& param)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    return p.isOpen() ? p->valueString() : std::string();
}

// Evaluates a parameter to a number. An infinite or NaN result is turned into eBadInput here, so
// the law and the tangent never start from one.
Fw::Status resultOf(const DbRef<TsFwParam>& param, double& out)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eGenericError;
    if (Fw::Status st = p->getResult(out); st != Fw::eOk)
        return st;
    return std::isfinite(out) ? Fw::eOk : Fw::eBadInput;
}

// Writes the object's handle in lower-case hexadecimal, as in ff for 255. A 64-bit handle needs at
// most 16 digits, so the buffer cannot overflow.
std::string idText(const TsDbObjectId& id)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(static_cast<std::uint64_t>(id.handle())));
    return text;
}

void printExpression(unsigned label, const DbRef<TsFwParam>& param)
{
    tsutPrintf(TsFwAppl::getMessage(kExpressionFormat).c_str(), TsFwAppl::getMessage(label).c_str(),
               parameterText(param).c_str());
}
} // namespace

// --- validity and sampling ------------------------------------------------------------

int TsFwHelixPath3d::isValidDefinition(double height, double pitch, double revolutions, double major, double minor,
                                       double taperAngle, int flipNormal)
{
    // With two diameters the smaller radius reaches zero first, so it alone decides.
    const double r = std::min(major, minor) / 2;
    if (!(r > 0))
        return 0;
    const double k = pitch / (2 * kPi);
    const double a = revolutions * 2 * kPi;
    // The product a * k is pitch times revolutions, which is the height, so the test asks whether
    // r + height * tan(taper) is still positive at the far end. With radius 10, height 20 and a
    // taper of -45 degrees it gives 1 - 20 / 10 = -1, and the result is 0; at -20 degrees it gives
    // about 0.27, and the result is 1.
    if (height > 0) {
        const double tau = -taperAngle * kPi / 180;
        return 1 - a * k * std::sin(tau) / (r * std::cos(tau)) > 0 ? 1 : 0;
    }
    // Without the flip a flat spiral grows outwards and cannot run into its centre. With it, the
    // radius shrinks by one pitch per turn: radius 10 and pitch 2 allow 4.9 turns but not 5, as
    // the comparison is strict.
    if (!flipNormal)
        return 1;
    return a * k < r ? 1 : 0;
}

Fw::Status TsFwHelixPath3d::getPtsOnHelix(std::vector<TsGePoint3d>& points, const vector& xDirection,
                                          const vector& axisDirection, double major, double minor,
                                          const position& origin, double startAngle, double taperAngle, double pitch,
                                          double height, double revolutions, int flipNormal, int clockwise,
                                          double deviation)
{
    // Checked before any arithmetic, since a NaN would pass the radius comparisons below and an
    // infinite value would spoil the step.
    for (double v : {major, minor, startAngle, taperAngle, pitch, height, revolutions, deviation})
        if (!std::isfinite(v))
            return Fw::eGenericError;
    const double r1 = major / 2, r2 = minor / 2;
    if (r1 <= 0 || r2 <= 0 || xDirection.is_zero() || axisDirection.is_zero())
        return Fw::eGenericError;
    const double theta0 = startAngle * kPi / 180;
    const double tau = -taperAngle * kPi / 180;
    // The advance per radian: a pitch of 5 gives about 0.796, which adds up to 5 again over a full
    // turn.
    const double k = pitch / (2 * kPi);
    vector z = normalise(axisDirection);
    const vector xs = normalise(rotated(normalise(xDirection), theta0, z));
    // Built from z before the flip below, so flipping reverses the direction of advance but leaves
    // the sense of winding in the plane as it was. makeLaw keeps the same order.
    const vector ys = z * xs;
    if (flipNormal)
        z = -z;
    double end = revolutions * 2 * kPi;
    double g1, g2;
    // For a rising helix g1 and g2 are the relative change of each radius per radian. Radius 10, k
    // = 1 and a taper of 45 degrees give g1 = 0.1, so after 5 radians the radius is 10 * 1.5 = 15.
    // For a flat spiral they are only a sign, which point() multiplies by k: -1 grows the radius,
    // 1 shrinks it.
    if (height > 0) {
        g1 = -std::sin(tau) * k / (std::cos(tau) * r1);
        g2 = -std::sin(tau) * k / (std::cos(tau) * r2);
    } else {
        g1 = g2 = flipNormal ? 1 : -1;
    }
    double step = kPi / 12;
    if (deviation > 0) {
        // An outward spiral is widest at its end, so that radius sets the step; the chord error
        // for a given angle grows with the radius.
        double rmax = std::max(r1, r2);
        if (height == 0 && g1 < 0)
            rmax += pitch * revolutions;
        // A chord over an angle s lies at most r * (1 - cos(s / 2)) off its arc, and the step is
        // this solved for s. Radius 10 and deviation 0.1 give 2 * acos(0.99), about 16 degrees.
        // The limit of 0.0761 times the radius holds the step to about 45 degrees, so a coarse
        // deviation still shows a round curve.
        deviation = std::min(deviation, 0.0761 * rmax);
        step = 2 * std::acos(1 - deviation / rmax);
    }
    // The cap holds for every deviation: a helix of very many turns is sampled
    // coarsely rather than looped over for ever.
    if (!(std::fabs(end) / step <= kMaxSampleSteps))
        step = std::fabs(end) / kMaxSampleSteps;
    // Zero revolutions together with a deviation too small to give an angle leave a step of zero.
    if (!(step > 0))
        return Fw::eGenericError;
    // Winding the other way is expressed by negative angles only. point() takes the size of the
    // angle for radius and advance, so these still run forwards from the start.
    if (clockwise) {
        step = -step;
        end = -end;
    }
    auto point = [&](double theta) {
        const double e = std::fabs(theta);
        double rx, ry;
        vector offset(0, 0, 0);
        if (height > 0) {
            rx = r1 * (1 + e * g1);
            ry = r2 * (1 + e * g2);
            offset = e * k * z;
        } else {
            rx = r1 - e * k * g1;
            ry = r2 - e * k * g2;
        }
        const position p = origin + std::cos(theta) * rx * xs + std::sin(theta) * ry * ys + offset;
        points.emplace_back(p.x(), p.y(), p.z());
    };
    // Each angle comes from the index rather than from a running sum, so rounding does not build
    // up. The closing point is taken at the exact end: 1.05 revolutions at 15 degree steps give 26
    // points from 0 to 375 degrees and a last one at 378. The test on i ends the loop even if
    // rounding keeps theta just short of the end.
    for (long i = 0;; ++i) {
        const double theta = i * step;
        if (std::fabs(theta) >= std::fabs(end) || i >= kMaxSampleSteps) {
            point(end);
            break;
        }
        point(theta);
    }
    return Fw::eOk;
}

// --- applying an input ----------------------------------------------------------------

Fw::Status TsFwHelixPath3d::applyTraits(const TsFwPath3dTraits& input, int creating)
{
    // The exact type is checked because the cast below is unchecked.
    if (input.isA() != TsFwHelixPath3dTraits::desc())
        return Fw::eGenericError;
    const auto& given = static_cast<const TsFwHelixPath3dTraits&>(input);
    // The input is const and the conversion of its entities works in place, so all that follows
    // uses a copy.
    TsFwHelixPath3dTraits traits;
    if (Fw::Status st = given.makeCopy(traits); st != Fw::eOk)
        return st;
    if (traits.isOnLogicalBody() != 0) {
        if (Fw::Status st = traits.convertBREPEntities(0); st != Fw::eOk)
            return st;
    }
    if (Fw::Status st = TsFwSpecificPath3d::applyTraits(traits, 0); st != Fw::eOk)
        return st;
    // Set before the parameters, because setHelixParameters reads mDefinition to choose the slots.
    // Each step returns at its first failure and leaves the steps before it in place.
    mDefinition = traits.helixDefinitionType();
    if (Fw::Status st = setHelixParameters(traits); st != Fw::eOk)
        return st;
    if (Fw::Status st = setAxis(traits, creating); st != Fw::eOk)
        return st;
    if (Fw::Status st = setSketchPlane(traits, creating); st != Fw::eOk)
        return st;
    mFlipNormal = traits.isFlipNormal();
    mClockwise = traits.isClockWise();
    return Fw::eOk;
}

// Writes the texts of the input into the parameters that the definition calls for. A spiral stores
// no height, and the other definitions store just two of revolutions, pitch and height; the third
// is worked out in getPitchHeightRevolutions.
Fw::Status TsFwHelixPath3d::setHelixParameters(const TsFwHelixPath3dTraits& traits)
{
    const int d = mDefinition;
    const int shape = traits.helixShapeType();
    if (d == T::kNoDefinition || d < 0 || d > T::kNoDefinition || shape == T::kNoShape)
        return Fw::eGenericError;
    TsMeDBString text;
    if (givesRevolutions(d)) {
        traits.getRevolutions(text);
        if (Fw::Status st = setParameter(text, mFirst); st != Fw::eOk)
            return st;
    }
    if (givesPitch(d)) {
        traits.getPitch(text);
        if (Fw::Status st = setParameter(text, mSecond); st != Fw::eOk)
            return st;
    }
    if (d == T::kPitchHeight || d == T::kRevolutionsHeight) {
        traits.getHeight(text);
        // The height takes the slot that the other given value leaves free: mFirst beside a pitch,
        // mSecond beside revolutions.
        if (Fw::Status st = setParameter(text, d == T::kPitchHeight ? mFirst : mSecond); st != Fw::eOk)
            return st;
    }
    traits.getStartAngle(text);
    if (Fw::Status st = setParameter(text, mStartAngle); st != Fw::eOk)
        return st;
    traits.getHelixMajorDiam(text);
    if (Fw::Status st = setParameter(text, mMajorDiameter); st != Fw::eOk)
        return st;
    if (shape == T::kTwoDiameters) {
        traits.getHelixMinorDiam(text);
        if (Fw::Status st = setParameter(text, mMinorDiameter); st != Fw::eOk)
            return st;
    } else if (!mMinorDiameter.isNull()) {
        // Going from two diameters to one removes the parameter and clears the reference. A null
        // mMinorDiameter is the only record of the one-diameter shape; evaluation, reading back,
        // listing and scaling all test for it.
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(mMinorDiameter.id()), 1); st != Fw::eOk)
            return st;
        mMinorDiameter = DbRef<TsFwParam>();
    }
    traits.getTaperAngle(text);
    return setParameter(text, mTaperAngle);
}

Fw::Status TsFwHelixPath3d::setAxis(const TsFwHelixPath3dTraits& traits, int creating)
{
    const DbRef<TsFwDatumAxis>& axis = traits.getAxis();
    if (axis.isNull())
        return Fw::eGenericError;
    // An edit may not change the axis: the input has to name the one already held, and nothing is
    // connected a second time. On creation the reference is stored only after the connection
    // succeeds. setSketchPlane follows the same rule for the plane.
    if (!creating)
        return axis.id() == mAxis.id() ? Fw::eOk : Fw::eGenericError;
    if (Fw::Status st = connectToNode(DbRef<TsFwDepNode>(axis.id())); st != Fw::eOk)
        return st;
    mAxis = axis;
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3d::setSketchPlane(const TsFwHelixPath3dTraits& traits, int creating)
{
    const DbRef<TsFwDatumOrientedPlane>& plane = traits.getSketchPlane();
    if (plane.isNull())
        return Fw::eGenericError;
    if (!creating)
        return plane.id() == mSketchPlane.id() ? Fw::eOk : Fw::eGenericError;
    if (Fw::Status st = connectToNode(DbRef<TsFwDepNode>(plane.id())); st != Fw::eOk)
        return st;
    mSketchPlane = plane;
    return Fw::eOk;
}

// Undoes the connections made by applyTraits. Each reference is cleared right after its own
// disconnection, so if one fails, a second call skips those already done and carries on from
// there. The null test also covers the slots that are legitimately empty, such as the minor
// diameter of a one-diameter helix.
Fw::Status TsFwHelixPath3d::unInstall()
{
    for (DbRef<TsFwParam>* param : {&mStartAngle, &mTaperAngle, &mFirst, &mSecond, &mMajorDiameter, &mMinorDiameter}) {
        if (param->isNull())
            continue;
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(param->id()), 1); st != Fw::eOk)
            return st;
        *param = DbRef<TsFwParam>();
    }
    if (!mAxis.isNull()) {
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(mAxis.id()), 0); st != Fw::eOk)
            return st;
        mAxis = DbRef<TsFwDatumAxis>();
    }
    if (!mSketchPlane.isNull()) {
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(mSketchPlane.id()), 0); st != Fw::eOk)
            return st;
        mSketchPlane = DbRef<TsFwDatumOrientedPlane>();
    }
    return Fw::eOk;
}

// --- reading an input back ------------------------------------------------------------

Fw::Status TsFwHelixPath3d::getTraits(TsFwPath3dTraits& input, int flag) const
{
    if (input.isA() != TsFwHelixPath3dTraits::desc())
        return Fw::eGenericError;
    auto& traits = static_cast<TsFwHelixPath3dTraits&>(input);
    // Cleared first, so nothing from an earlier use of the traits is left beside the values set
    // below.
    traits.clearTraits();
    if (Fw::Status st = TsFwSpecificPath3d::getTraits(traits, flag); st != Fw::eOk)
        return st;
    traits.setAxis(mAxis);
    traits.setSketchPlane(mSketchPlane);
    traits.setFlipNormal(mFlipNormal);
    traits.setClockWise(mClockwise);
    if (Fw::Status st = setHelixTraitsStrings(traits); st != Fw::eOk)
        return st;
    if (traits.isOnLogicalBody() != 0)
        traits.convertBREPEntities(1);
    // Reset after the last setter, so that merely reading a path back does not count as an edit.
    traits.setTraitsIsDirty(false);
    return Fw::eOk;
}

// The reverse of setHelixParameters: it hands over the parameter texts, not their numbers, so
// expressions survive a round trip through the traits. A definition out of range fails before
// anything is set.
Fw::Status TsFwHelixPath3d::setHelixTraitsStrings(TsFwHelixPath3dTraits& traits) const
{
    const int d = mDefinition;
    if (d == T::kNoDefinition || d < 0 || d > T::kNoDefinition)
        return Fw::eGenericError;
    traits.setStartAngle(parameterText(mStartAngle));
    traits.setTaperAngle(parameterText(mTaperAngle));
    traits.setHelixMajorDiam(parameterText(mMajorDiameter));
    if (!mMinorDiameter.isNull()) {
        traits.setHelixShapeType(T::kTwoDiameters);
        traits.setHelixMinorDiam(parameterText(mMinorDiameter));
    } else {
        traits.setHelixShapeType(T::kOneDiameter);
        // With one diameter the minor text repeats the major one, in line with
        // evaluateHelixParameters, which also takes the major value for both.
        traits.setHelixMinorDiam(parameterText(mMajorDiameter));
    }
    traits.setHelixDefinitionType(static_cast<DefinitionType>(d));
    if (givesRevolutions(d))
        traits.setRevolutions(parameterText(mFirst));
    if (givesPitch(d))
        traits.setPitch(parameterText(mSecond));
    if (d == T::kPitchHeight)
        traits.setHeight(parameterText(mFirst));
    if (d == T::kRevolutionsHeight)
        traits.setHeight(parameterText(mSecond));
    return traits.calcHelixDefinitionValues();
}

Fw::Status TsFwHelixPath3d::makeTraits(TsFwPath3dTraits*& traits, int) const
{
    TsFwHelixPath3dTraits* made = nullptr;
    {
        // The inner scope closes the owning feature as soon as its part has been taken. If the
        // owner cannot be opened, the traits are made with a null part. The caller receives the
        // new object through the pointer and has to dispose of it.
        DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
        made = new (std::nothrow) TsFwHelixPath3dTraits(owner.isOpen() ? owner->part() : DbRef__TsFwPart(), 0);
    }
    if (made == nullptr)
        return Fw::eGenericError;
    traits = made;
    return Fw::eOk;
}

// --- the present values ---------------------------------------------------------------

Fw::Status TsFwHelixPath3d::evaluateHelixParameters(Values& v) const
{
    if (Fw::Status st = resultOf(mMajorDiameter, v.major); st != Fw::eOk)
        return st;
    // One diameter means a circular helix, so the minor value starts as the major one and is
    // replaced only when a second parameter exists.
    v.minor = v.major;
    if (!mMinorDiameter.isNull()) {
        if (Fw::Status st = resultOf(mMinorDiameter, v.minor); st != Fw::eOk)
            return st;
    }
    if (Fw::Status st = resultOf(mStartAngle, v.startAngle); st != Fw::eOk)
        return st;
    if (Fw::Status st = resultOf(mTaperAngle, v.taperAngle); st != Fw::eOk)
        return st;
    return getPitchHeightRevolutions(v);
}

// Reads the two stored values from their slots and works out the third, without touching diameters
// or angles. getPathEntity relies on this to get the revolutions alone when it is given a law.
Fw::Status TsFwHelixPath3d::getPitchHeightRevolutions(Values& v) const
{
    const int d = mDefinition;
    if (d < 0 || d >= T::kNoDefinition)
        return Fw::eGenericError;
    if (givesRevolutions(d)) {
        if (Fw::Status st = resultOf(mFirst, v.revolutions); st != Fw::eOk)
            return st;
    }
    if (d == T::kPitchHeight) {
        if (Fw::Status st = resultOf(mFirst, v.height); st != Fw::eOk)
            return st;
    }
    if (d == T::kRevolutionsHeight) {
        if (Fw::Status st = resultOf(mSecond, v.height); st != Fw::eOk)
            return st;
    }
    if (givesPitch(d)) {
        if (Fw::Status st = resultOf(mSecond, v.pitch); st != Fw::eOk)
            return st;
    }
    // Pitch 5 with 6 revolutions gives height 30, and height 30 with pitch 5 gives 6 revolutions
    // back. A divisor of zero or less is refused as bad input. The default case is the spiral,
    // whose height of 0 is what tells the geometry code to change the radius instead of rising.
    switch (d) {
    case T::kPitchRevolutions:
        v.height = v.revolutions * v.pitch;
        break;
    case T::kRevolutionsHeight:
        if (v.revolutions <= 0)
            return Fw::eBadInput;
        v.pitch = v.height / v.revolutions;
        break;
    case T::kPitchHeight:
        if (v.pitch <= 0)
            return Fw::eBadInput;
        v.revolutions = v.height / v.pitch;
        break;
    default:
        v.height = 0;
        break;
    }
    return Fw::eOk;
}

// Builds the frame from both references: the directions come from the sketch plane and the origin
// is where the axis line meets it, not the origin of the plane.
Fw::Status TsFwHelixPath3d::getHelixCoordSystem(Frame& f) const
{
    DbRef<TsFwDatumOrientedPlane> plane(mSketchPlane.id(), TsDb::kForRead);
    DbRef<TsFwDatumAxis> axis(mAxis.id(), TsDb::kForRead);
    if (!plane.isOpen() || !axis.isOpen())
        return Fw::eGenericError;
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    plane->getTransform().getCoordSystem(o, x, y, z);
    straight line;
    if (!axis->getAxis(line))
        return Fw::eGenericError;
    const vector zk(z.x, z.y, z.z), xk(x.x, x.y, x.z);
    // The axis must run along the plane's normal, in either sense. As z is taken from the plane,
    // reversing the axis does not reverse the helix; only mFlipNormal does that.
    if (zk.is_zero() || xk.is_zero() || !biparallel(line.direction, zk, 1e-9))
        return Fw::eGenericError;
    double t = 0;
    position origin;
    if (!intersect_line_plane(line.root_point, line.direction, position(o.x, o.y, o.z), unit_vector(zk), t, origin))
        return Fw::eGenericError;
    f.origin = origin;
    f.x = normalise(xk);
    f.z = normalise(zk);
    return Fw::eOk;
}

// --- the law, the edge and the sweep options ---------------------------------------

Fw::Status TsFwHelixPath3d::makeLaw(const Frame& f, const Values& v, law*& out, vector* axis) const
{
    out = nullptr;
    const double r1 = v.major / 2, r2 = v.minor / 2;
    const double theta0 = v.startAngle * kPi / 180;
    const double k = v.pitch / (2 * kPi);
    const double tau = v.taperAngle * kPi / 180;
    vector z = f.z;
    const vector xs = normalise(rotated(f.x, theta0, z));
    const vector ys = z * xs;
    if (mFlipNormal)
        z = -z;
    // The change of radius per radian, added to both radii. A rising helix takes it from the
    // taper. A spiral uses k itself, so the radius changes by one pitch per turn: radius 10 and
    // pitch 2 end the first turn at 12, or at 8 when flipped.
    const double u = v.height > 0 ? k * std::tan(tau) : (mFlipNormal ? -k : k);
    // Clockwise winding needs only the sine mirrored, as the cosine is the same for t and -t.
    // Radius and height stay functions of the positive t.
    const double s = mClockwise ? -1 : 1;
    LawParts L;
    law* t = L(new identity_law);
    law* ut = L(new times_law(L(new constant_law(u)), t));
    law* a = L(new plus_law(L(new constant_law(r1)), ut));
    law* b = L(new plus_law(L(new constant_law(r2)), ut));
    law* cx = L(new times_law(L(new times_law(a, L(new cos_law(t)))), L(new vector_law(xs))));
    law* sinSt = L(new sin_law(L(new times_law(L(new constant_law(s)), t))));
    law* cy = L(new times_law(L(new times_law(b, sinSt)), L(new vector_law(ys))));
    law* p = L(new plus_law(L(new vector_law(f.origin - position())), L(new plus_law(cx, cy))));
    if (v.height > 0)
        p = L(new plus_law(p, L(new times_law(L(new times_law(L(new constant_law(k)), t)), L(new vector_law(z))))));
    // The simplified law is not handed to L, so it outlives this call while the parts are dropped
    // on return.
    out = law_simplify(p);
    if (axis != nullptr)
        *axis = z;
    return out != nullptr ? Fw::eOk : Fw::eAcisError;
}

Fw::Status TsFwHelixPath3d::getPathLaw(law*& out) const
{
    out = nullptr;
    Frame f;
    Values v;
    if (Fw::Status st = getHelixCoordSystem(f); st != Fw::eOk)
        return st;
    if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk)
        return st;
    return makeLaw(f, v, out, nullptr);
}

// Makes the edge from the given law, or from one built here and removed again once the edge is
// made. A given law must belong to this helix in its present state, as the length of the edge
// still comes from the parameters.
Fw::Status TsFwHelixPath3d::getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const
{
    entity = nullptr;
    Values v;
    law* own = nullptr;
    // The law already carries the diameters and angles, so only the number of turns is evaluated.
    if (pathLaw != nullptr) {
        if (Fw::Status st = getPitchHeightRevolutions(v); st != Fw::eOk)
            return st;
    } else {
        if (Fw::Status st = getPathLaw(own); st != Fw::eOk)
            return st;
        if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk) {
            own->remove();
            return st;
        }
        pathLaw = own;
    }
    EDGE* edge = nullptr;
    const outcome made = api_edge_law(pathLaw, 0, v.revolutions * 2 * kPi, edge);
    if (own != nullptr)
        own->remove();
    if (!made.ok() || edge == nullptr)
        return Fw::eAcisError;
    if (nameEdges)
        new ATTRIB_EDGETAG(edge, 1, nullptr);
    entity = edge;
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3d::getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const
{
    // Needed even when a law is passed in, because the rail is built from the frame's z direction
    // as well as the tangent.
    Frame f;
    if (Fw::Status st = getHelixCoordSystem(f); st != Fw::eOk)
        return st;
    vector z = f.z;
    law* own = nullptr;
    if (pathLaw == nullptr) {
        Values v;
        if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk)
            return st;
        if (Fw::Status st = makeLaw(f, v, own, &z); st != Fw::eOk)
            return st;
        pathLaw = own;
    }
    // A law made here joins the parts, so it is removed with them on return; a law passed in is
    // left to the caller.
    LawParts L;
    if (own != nullptr)
        L(own);
    // The profile keeps a fixed attitude to the axis: the rail is across the
    // tangent and the axis.
    law* tangent = L(pathLaw->derivative());
    law* rail = L(new normalize_law(L(new cross_law(tangent, L(new vector_law(z))))));
    law* simple = L(law_simplify(rail));
    options.set_rail_law(simple);
    options.set_cut_end_off(false);
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3d::getPathStart(position& start) const
{
    Frame f;
    Values v;
    if (Fw::Status st = getHelixCoordSystem(f); st != Fw::eOk)
        return st;
    if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk)
        return st;
    // At t = 0 the sine term and the advance vanish, so the start lies on the major radius alone,
    // turned from the plane's x direction by the start angle.
    start = f.origin + (v.major / 2) * rotated(f.x, v.startAngle * kPi / 180, f.z);
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3d::getPathStartTangentVector(unit_vector& tangent) const
{
    Frame f;
    Values v;
    if (Fw::Status st = getHelixCoordSystem(f); st != Fw::eOk)
        return st;
    if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk)
        return st;
    const double r1 = v.major / 2;
    double k = v.pitch / (2 * kPi);
    const vector xs = normalise(rotated(f.x, v.startAngle * kPi / 180, f.z));
    // The tangent starts as the direction of pure rotation, at right angles to the start radius,
    // and is then tilted by the angle whose tangent is k / r1.
    vector b = normalise(f.z * xs);
    if (mClockwise)
        b = -b;
    vector t;
    if (v.height > 0) {
        // Turning about the start radius tilts the tangent out of the plane. A positive angle
        // lifts the counterclockwise direction towards z, but lowers the reversed one, hence the
        // sign change for clockwise; a flipped normal changes it once more.
        double a = std::atan2(k, r1);
        if (mClockwise)
            a = -a;
        if (mFlipNormal)
            a = -a;
        t = rotated(b, a, xs);
    } else {
        // A spiral stays in the plane, so the tilt is a turn about z towards or away from the
        // centre. Without the flip the tangent has to lean outwards, which takes a negative angle
        // when counterclockwise and a positive one when clockwise. The flip negates k and so leans
        // it inwards.
        if (mFlipNormal)
            k = -k;
        double a = std::atan2(k, r1);
        if (!mClockwise)
            a = -a;
        t = rotated(b, a, f.z);
    }
    tangent = normalise(t);
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3d::getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const
{
    Frame f;
    Values v;
    if (Fw::Status st = getHelixCoordSystem(f); st != Fw::eOk)
        return st;
    if (Fw::Status st = evaluateHelixParameters(v); st != Fw::eOk)
        return st;
    return getPtsOnHelix(points, f.x, f.z, v.major, v.minor, f.origin, v.startAngle, v.taperAngle, v.pitch, v.height,
                         v.revolutions, mFlipNormal, mClockwise, deviation);
}

// --- listing, scaling, naming -----------------------------------------------------------

const char* TsFwHelixPath3d::userName() const
{
    // Fetched once and kept in a static, so the returned pointer stays valid after the call.
    static const std::string name = TsFwAppl::getMessage(kHelixName);
    return name.c_str();
}

void TsFwHelixPath3d::list() const
{
    printExpression(kStartAngleLabel, mStartAngle);
    printExpression(kMajorDiameterLabel, mMajorDiameter);
    if (!mMinorDiameter.isNull())
        printExpression(kMinorDiameterLabel, mMinorDiameter);
    if (!mTaperAngle.isNull())
        printExpression(kTaperAngleLabel, mTaperAngle);
    const std::string& objectFormat = TsFwAppl::getMessage(kObjectFormat);
    tsutPrintf(objectFormat.c_str(), TsFwAppl::getMessage(kSketchPlaneLabel).c_str(),
               idText(mSketchPlane.id()).c_str());
    tsutPrintf(objectFormat.c_str(), TsFwAppl::getMessage(kAxisLabel).c_str(), idText(mAxis.id()).c_str());
    const int d = mDefinition;
    // The labels follow the same slot mapping as the predicates, so the height is printed from
    // whichever slot holds it and a spiral lists none.
    if (givesRevolutions(d))
        printExpression(kRevolutionsLabel, mFirst);
    if (givesPitch(d))
        printExpression(kPitchLabel, mSecond);
    if (d == T::kPitchHeight)
        printExpression(kHeightLabel, mFirst);
    if (d == T::kRevolutionsHeight)
        printExpression(kHeightLabel, mSecond);
}

// Flags only the lengths: diameters, pitch and height. Revolutions and angles do not change when a
// part is scaled. The conditions pick the slot by definition, so mFirst is left alone when it
// holds revolutions.
Tsrn::ErrorStatus TsFwHelixPath3d::setScaleFlag()
{
    auto scaled = [](const DbRef<TsFwParam>& param) {
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    };
    scaled(mMajorDiameter);
    if (!mMinorDiameter.isNull())
        scaled(mMinorDiameter);
    if (givesPitch(mDefinition))
        scaled(mSecond);
    if (mDefinition == T::kPitchHeight)
        scaled(mFirst);
    if (mDefinition == T::kRevolutionsHeight)
        scaled(mSecond);
    return Tsrn::eOk;
}

// --- filing and replication ---------------------------------------------------------------

Tsrn::ErrorStatus TsFwHelixPath3d::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The order and widths from here on have to match dwgInFields exactly, as the values carry no
    // tags. The six parameters are written whatever the definition, null ones included, which
    // keeps the record's layout the same for every helix.
    mAxis.dwgOutFields(filer);
    mSketchPlane.dwgOutFields(filer);
    filer->writeBool(mFlipNormal != 0);
    filer->writeBool(mClockwise != 0);
    filer->writeUInt8(static_cast<std::uint8_t>(mDefinition));
    for (const DbRef<TsFwParam>* p : {&mFirst, &mSecond, &mStartAngle, &mMajorDiameter, &mMinorDiameter, &mTaperAngle})
        p->dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwHelixPath3d::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mAxis.dwgInFields(filer);
    mSketchPlane.dwgInFields(filer);
    bool flip = false, clockwise = false;
    filer->readBool(&flip);
    filer->readBool(&clockwise);
    // Starts as no definition, so a read that fails without storing a byte does not pass for a
    // real definition.
    std::uint8_t definition = T::kNoDefinition;
    filer->readUInt8(&definition);
    mFlipNormal = flip ? 1 : 0;
    mClockwise = clockwise ? 1 : 0;
    // A damaged record's definition reads as none: the path then fails its
    // update instead of reading values it does not have.
    mDefinition = definition < T::kNoDefinition ? static_cast<DefinitionType>(definition) : T::kNoDefinition;
    for (DbRef<TsFwParam>* p : {&mFirst, &mSecond, &mStartAngle, &mMajorDiameter, &mMinorDiameter, &mTaperAngle})
        p->dwgInFields(filer);
    return filer->filerStatus();
}

// Makes no geometry: it only checks that the record has what the queries need, and prints the
// first thing missing, in the order definition, axis, sketch plane. The message uses the feature's
// name, or the path's user name when none is found.
Fw::Status TsFwHelixPath3d::compute()
{
    const char* missing = mDefinition == T::kNoDefinition ? "no helix definition"
                          : mAxis.isNull()                ? "no axis"
                          : mSketchPlane.isNull()         ? "no sketch plane"
                                                          : nullptr;
    if (missing == nullptr)
        return Fw::eOk;
    std::string name;
    if (!FwFeatureIds::featureName(DbRef__TsFwFeature(owningFeature().id()), name) || name.empty())
        name = userName();
    tsutPrintf("\n%s: its record is damaged (%s); it cannot compute.", name.c_str(), missing);
    return Fw::eGenericError;
}

Fw::Status TsFwHelixPath3d::replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass)
{
    if (Fw::Status st = TsFwSpecificPath3d::replicateNode(resolver, source, pass); st != Fw::eOk)
        return st;
    if (pass != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwHelixPath3d*>(&source);
    if (from == nullptr)
        return Fw::Status(15);
    // The source may be this very object, in which case the plain fields are already in place and
    // only the references need translating.
    if (from != this) {
        mDefinition = from->mDefinition;
        mFlipNormal = from->mFlipNormal;
        mClockwise = from->mClockwise;
    }
    // Maps an id of the source to its counterpart through the resolver. A null id is accepted only
    // where it is optional, and an id that yields no object fails the replication.
    auto resolve = [&](const TsDbObjectId& id, bool optional, TsDbObjectId& out) {
        if (id.isNull() && optional) {
            out = TsDbObjectId();
            return true;
        }
        if (tsmePeekObject(id) == nullptr)
            return false;
        out = resolver->refNewNode(DbRef<TsMeDGrNode>(id), 0).id();
        return true;
    };
    // All eight ids are resolved before the first is stored, so a failure leaves every reference
    // as it was. The order of the sources has to match the setId calls below; index 6 is the minor
    // diameter, the one reference that may be null.
    TsDbObjectId ids[8];
    const TsDbObjectId sources[8] = {from->mAxis.id(),          from->mSketchPlane.id(), from->mFirst.id(),
                                     from->mSecond.id(),        from->mStartAngle.id(),  from->mMajorDiameter.id(),
                                     from->mMinorDiameter.id(), from->mTaperAngle.id()};
    for (int i = 0; i < 8; ++i)
        if (!resolve(sources[i], i == 6, ids[i]))
            return Fw::Status(15);
    mAxis.setId(ids[0]);
    mSketchPlane.setId(ids[1]);
    mFirst.setId(ids[2]);
    mSecond.setId(ids[3]);
    mStartAngle.setId(ids[4]);
    mMajorDiameter.setId(ids[5]);
    mMinorDiameter.setId(ids[6]);
    mTaperAngle.setId(ids[7]);
    return Fw::eOk;
}
