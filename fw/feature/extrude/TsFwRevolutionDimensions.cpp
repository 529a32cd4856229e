// The angle parameter of a revolution: shown on the model as an angular
// dimension about the axis, edited on the command line, and carried over when
// the feature is replicated.
#include "feature/extrude/TsFwBasicRevolution.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/volume/FwModelDimension.h"
#include "feature/volume/FwParamPrompt.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>

namespace {

constexpr double kDegree = 0.017453292519943295;

TsGePoint3d ge(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d ge(const unit_vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// The foot of p on the line through root along the unit direction dir.
TsGePoint3d footOn(const TsGePoint3d& root, const TsGeVector3d& dir, const TsGePoint3d& p)
{
    // The scalar product gives the distance along the line only because dir has unit length, so a
    // caller that transforms an axis must normalize it first.
    return root + dir * dir.dotProduct(p - root);
}

// Measures the distance from p to its foot on the axis, so a point beyond either end of the
// geometry still counts as on the axis if it lies within resabs.
bool onAxis(const straight& axis, const position& p)
{
    const TsGePoint3d q = ge(p);
    return (footOn(ge(axis.root_point), ge(axis.direction), q) - q).length() <= resabs;
}

TsGePoint3d turned(const TsGePoint3d& p, double angle, const TsGeVector3d& axis, const TsGePoint3d& centre)
{
    TsGePoint3d out = p;
    out.transformBy(TsGeMatrix3d::rotation(angle, axis, centre));
    return out;
}

} // namespace

// Finds a point of the feature off its axis, where an angular dimension has a radius to work with.
// The point is in the feature's own coordinates, and the caller applies its display transform.
// Without edges the point is left untouched and the status is still eOk; face may come back null.
Fw::Status TsFwBasicRevolution::makeDefaultPick(TsGePoint3d& point, FACE*& face)
{
    face = nullptr;
    ENTITY_LIST edges, faces;
    const DbRef__TsFwFeature self(feature().id());
    getFeatureEdges(self, edges);
    FwFeature::getFeatureFaces(self, faces);
    Fw::Status status = Fw::eOk;
    if (edges.count() > 0) {
        straight axis;
        status = getAxis(axis);
        if (status != Fw::eOk)
            return status;
        bool found = false;
        EDGE* last = nullptr;
        // An end point is tried before any midpoint: the start of each edge, or its end when the
        // start lies on the axis. The loop stops at the first hit, which leaves last at the edge
        // that supplied the point.
        for (ENTITY* e = edges.first(); e != nullptr && !found; e = edges.next()) {
            last = e->identity() == EDGE_TYPE ? static_cast<EDGE*>(e) : nullptr;
            if (last == nullptr)
                continue;
            position at = last->start_pos();
            if (onAxis(axis, at))
                at = last->end_pos();
            if (!onAxis(axis, at)) {
                point = ge(at);
                found = true;
            }
        }
        // When the feature lists no faces of its own, the neighbours of the last edge visited
        // stand in for them.
        if (faces.count() == 0 && last != nullptr) {
            FACE* a = nullptr;
            FACE* b = nullptr;
            edge_manifold_faces(last, a, b);
            if (a != nullptr)
                faces.add(a);
            if (b != nullptr)
                faces.add(b);
        }
        // An edge can have both ends on the axis and still bulge away from it, as a half circle
        // does, so the midpoints get a second pass.
        for (ENTITY* e = edges.first(); e != nullptr && !found; e = edges.next()) {
            if (e->identity() != EDGE_TYPE)
                continue;
            const position mid = edge_mid_pos(static_cast<EDGE*>(e));
            if (!onAxis(axis, mid)) {
                point = ge(mid);
                found = true;
            }
        }
        if (!found)
            status = Fw::eGenericError;
    }
    if (faces.count() > 0)
        face = static_cast<FACE*>(faces.first());
    return status;
}

Fw::Status TsFwAngleRevolution::displayDimensions(FACE*, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    return displayAngle(point, xform, false);
}

Fw::Status TsFwMidplaneRevolution::displayDimensions(FACE*, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    return displayAngle(point, xform, true);
}

void TsFwAngleRevolution::undisplayDimensions() { FwVolume::removeModelDimension(mDimension); }

// Builds the dimension from three points on a circle about the axis: the two ends of the opening
// and one between them. The work is done after xform, so whatever comes from the model is
// transformed before use.
Fw::Status TsFwAngleRevolution::displayAngle(const TsGePoint3d& point, const TsGeMatrix3d& xform, bool midplane)
{
    // The old dimension goes first, so a failure further down leaves none showing rather than an
    // outdated one.
    undisplayDimensions();
    double alpha = 0.0;
    if (!mAngle.isNull()) {
        const DbRef<TsFwParam> p(mAngle.id(), TsDb::kForRead);
        if (!p.isOpen() || p->getResult(alpha) != Fw::eOk || !std::isfinite(alpha))
            return Fw::eGenericError;
    }
    straight axis;
    if (getAxis(axis) != Fw::eOk)
        return Fw::eGenericError;
    TsGePoint3d root = ge(axis.root_point);
    TsGeVector3d a = ge(axis.direction);
    root.transformBy(xform);
    a.transformBy(xform);
    if (a.length() < 1e-12)
        return Fw::eGenericError;
    // The transform may scale the axis vector; footOn and the circle equations below need it at
    // unit length.
    a.normalize();
    TsGePoint3d p = point;
    TsGePoint3d f = footOn(root, a, p);
    // A pick on the axis has no radius, so the feature's default point replaces it. That one is in
    // model coordinates and still needs xform, unlike the pick passed in.
    if ((p - f).length() <= resabs) {
        FACE* face = nullptr;
        if (makeDefaultPick(p, face) != Fw::eOk)
            return Fw::eGenericError;
        p.transformBy(xform);
        f = footOn(root, a, p);
        if ((p - f).length() <= resabs)
            return Fw::eGenericError;
    }
    // The circle through the pick about the axis meets the profile's plane twice.
    plane pl;
    if (profilePlane(profile(), pl) != Fw::eOk)
        return Fw::eGenericError;
    TsGePoint3d origin = ge(pl.root_point);
    TsGeVector3d n = ge(pl.normal);
    origin.transformBy(xform);
    n.transformBy(xform);
    n.normalize();
    const TsGeVector3d r = p - f;
    // As a is a unit vector perpendicular to r, s is as long as r, and f + r cos t + s sin t runs
    // round the circle through the pick.
    const TsGeVector3d s = a.crossProduct(r);
    // Putting the circle into the plane's equation gives A cos t + B sin t + C = 0, or R cos(t -
    // phase) = -C. With A = 3, B = 4, C = 0: R is 5, phase about 53.13 degrees and spread 90, so t
    // is 143.13 or -36.87.
    const double A = n.dotProduct(r), B = n.dotProduct(s), C = n.dotProduct(f - origin);
    const double R = std::hypot(A, B);
    // Refuses a circle that misses or merely touches the plane, and one lying parallel to it,
    // where R is 0. It also keeps -C / R within the range of acos.
    if (!(R > std::fabs(C) + resabs))
        return Fw::eGenericError;
    const double phase = std::atan2(B, A), spread = std::acos(-C / R);
    const TsGePoint3d q1 = f + r * std::cos(phase + spread) + s * std::sin(phase + spread);
    const TsGePoint3d q2 = f + r * std::cos(phase - spread) + s * std::sin(phase - spread);
    // The one on the profile's side: nearer the wire's average point.
    TsGePoint3d c;
    {
        DbRef<TsFwClosedProfile2d> profile(this->profile().id(), TsDb::kForRead);
        BODY* wire = nullptr;
        if (!profile.isOpen() || profile->getWire(wire, 0, nullptr, -1) != Fw::eOk || wire == nullptr)
            return Fw::eGenericError;
        ENTITY_LIST vertices;
        api_get_vertices(wire, vertices);
        TsGeVector3d sum;
        for (ENTITY* v = vertices.first(); v != nullptr; v = vertices.next())
            sum += ge(static_cast<VERTEX*>(v)->coords()) - TsGePoint3d::kOrigin;
        // The wire is deleted here once its vertex coordinates have been summed.
        api_del_entity(wire);
        if (vertices.count() == 0)
            return Fw::eGenericError;
        c = TsGePoint3d::kOrigin + sum / vertices.count();
        c.transformBy(xform);
    }
    const TsGePoint3d q = (q1 - c).length() < (q2 - c).length() ? q1 : q2;
    const double opening = alpha * kDegree;
    TsGePoint3d first, second, arc;
    if (midplane) {
        // The profile sits in the middle of the opening: 90 degrees runs from -45 to +45 about q.
        first = turned(q, -opening / 2, a, f);
        second = turned(q, opening / 2, a, f);
        arc = q;
    } else {
        const auto* owner = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature().id()));
        TsGeVector3d d = ge(getFlippedRevolutionDirection(profile(), owner != nullptr && owner->IsReversedDirBitOn()));
        d.transformBy(xform);
        // a cross u is the way q moves under a positive turn. The axis is flipped where needed so
        // that this follows the plane's normal, and the sign of the opening then depends only on
        // which side of the plane d points to.
        const TsGeVector3d u = (q - f).normal();
        if (a.crossProduct(u).dotProduct(n) < 0)
            a = -a;
        const double signedOpening = n.dotProduct(d) < 0 ? -opening : opening;
        first = q;
        second = turned(q, signedOpening, a, f);
        // Half the opening puts the arc point inside the swept part: for 270 degrees it lies at
        // 135, not in the remaining 90.
        arc = turned(q, signedOpening / 2, a, f);
    }
    // The frame the dimension is drawn in: the axis across the view.
    const FwVolume::ModelView view = FwVolume::currentModelView();
    TsGeVector3d L = a;
    if (std::fabs(L.dotProduct(view.dir)) > resnor && L.dotProduct(view.dir) < 0)
        L = -L;
    TsGeVector3d x, y;
    // The view's y direction, flattened to the plane across the axis, becomes the dimension's y.
    // When it runs along the axis nothing is left to flatten, so the view's x is used instead.
    if (view.y.crossProduct(L).length() <= resnor) {
        x = (view.x - L * view.x.dotProduct(L)).normal();
        y = L.crossProduct(x);
    } else {
        y = (view.y - L * view.y.dotProduct(L)).normal();
        x = y.crossProduct(L);
    }
    // Reversing both vectors is a half turn about L, so x cross y, and with it the normal, stays
    // the same.
    if (view.x.dotProduct(x) < 0) {
        x = -x;
        y = -y;
    }
    const TsGeVector3d N = x.crossProduct(y).normal();
    auto* dim = new TsDb2LineAngularDimension(f, first, f, second, arc);
    dim->setNormal(N);
    // The elevation is the offset of the dimension's plane from the origin along its normal, taken
    // at the centre f.
    dim->setElevation(N.dotProduct(f - TsGePoint3d::kOrigin));
    const auto* open = TsFwFeature::cast(tsmePeekObject(feature().id()));
    return FwVolume::showModelDimension(dim, open != nullptr ? open->partId() : TsDbObjectId(), mAngle, mDimension);
}

// Checks the evaluated degrees but stores the text entered, so an expression is kept as an
// expression. A cancelled prompt or a refused value returns before the parameter is opened for
// write.
Fw::Status TsFwAngleRevolution::editAngle(unsigned promptNumber, const char* prompt, unsigned rangeNumber,
                                          const char* range)
{
    std::string text;
    double degrees = 0;
    if (Fw::Status st =
            FwVolume::promptForParamExpression(mAngle.id(), messageOrDefault(prompt, 39, promptNumber), text, degrees);
        st != Fw::eOk)
        return st;
    // 0 and a full turn are refused here although the traits offer 360 by default.
    if (!(degrees > 0.0 && degrees < 360.0)) {
        tsutPrintf("%s", messageOrDefault(range, 39, rangeNumber));
        return Fw::Status(5032);
    }
    DbRef<TsFwParam> param(mAngle.id(), TsDb::kForWrite);
    if (!param.isOpen())
        return Fw::eGenericError;
    int changed = 0;
    if (Fw::Status st = param->setNewValue(text, 1, &changed); st != Fw::eOk) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
        return st;
    }
    // An entry that changes nothing returns 5021 rather than eOk, so callers can tell it from a
    // real edit.
    return changed != 0 ? Fw::eOk : Fw::Status(5021);
}

Fw::Status TsFwAngleRevolution::editDimensions()
{
    return editAngle(5, "New revolution angle", 6, "\nAngle must be between 0 and 360 degrees.");
}

Fw::Status TsFwMidplaneRevolution::editDimensions()
{
    return editAngle(10, "New revolution angle", 11, "\nAngle must be between 0 and 360 degrees.");
}

// Only a zero flag carries the angle over; for other values the work ends with the base class and
// mAngle is not touched.
Fw::Status TsFwAngleRevolution::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwBasicRevolution::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwAngleRevolution*>(&source);
    if (from == nullptr || resolveDb == nullptr)
        return Fw::Status(1000);
    // The angle reference is set from what resolveDb returns for the source's parameter, not
    // copied from the source; a null result is reported as 1000.
    mAngle.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(from->mAngle.id()), 1).id());
    return mAngle.isNull() ? Fw::Status(1000) : Fw::eOk;
}
