/*
 * Finds or builds sketch planes for the active part and answers yes-or-no questions about
 * placements, nodes, profiles and paths. The lookup of the current plane can fall back on building
 * one from the user coordinate system; the placement test uses the same lookup with creation
 * switched off, so asking changes nothing. In the matrices used here, column 0 is the x axis,
 * column 2 the normal and the translation the origin.
 */
#include "sketch/commands/FwSketchQueries.h"

#include "app/TsFwAppl.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/SketchPlaneAtPoint.h"

#include <gkr/tolerances.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeObject.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

bool isFiniteMatrix(const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

void getCurrentSketchPlane(DbRef<TsFwDatumOrientedPlane>& plane, int create)
{
    // Cleared first, so that each early return leaves the caller with a null plane and not an old
    // one.
    plane = DbRef<TsFwDatumOrientedPlane>();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return;
    const DbRef<TsFwPart> part(appl->activePart().id());
    TsGeMatrix3d instance;
    // Read while the application object is still open; it is used only if a plane has to be made
    // at the end.
    TsFwPartInstance(appl->activePartInst()).transform(instance, 1);
    appl.release();
    {
        // The block closes the part again before a new plane is built in it.
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen())
            return;
        TsFwFeatureTsMeDbRefArray planes;
        p->getFeature(TsFwDatumOrientedPlane::desc(), planes);
        // Goes from the back, so the newest plane comes first. If the last of three is erased or
        // non-accessible, the second is tried.
        for (int i = planes.length() - 1; i >= 0; --i) {
            DbRef<TsFwDatumOrientedPlane> candidate(planes[i].id(), TsDb::kForRead);
            if (candidate.isOpen() && !candidate->isErased() && !candidate->isFlagBitOn(kNonAccessibleSketchPlane)) {
                plane = DbRef<TsFwDatumOrientedPlane>(planes[i].id());
                return;
            }
        }
    }
    if (create == 0)
        return;
    // The status is not passed on; the caller sees a failure as a plane that is still null.
    makeSketchPlaneOnUcs(part, instance, plane);
}

Fw::Status makeSketchPlaneOnUcs(const DbRef<TsFwPart>& part, const TsGeMatrix3d& partToWorld,
                                DbRef<TsFwDatumOrientedPlane>& plane)
{
    plane = DbRef<TsFwDatumOrientedPlane>();
    // The UCS in the part's coordinates.
    const TsGeMatrix3d t = partToWorld.inverse() * fwUCSToMatrix3d();
    // Tested before any axis is read from the matrix, and before anything is added to the part.
    if (!isFiniteMatrix(t))
        return Fw::eBadInput;
    // With the part placed at world x = 10 and the UCS origin at x = 12, the origin here is x = 2.
    const TsGePoint3d origin = TsGePoint3d() + t.translation();
    const TsGeVector3d normal(t(0, 2), t(1, 2), t(2, 2));
    const TsGeVector3d x(t(0, 0), t(1, 0), t(2, 0));
    // The third test also refuses an x axis parallel to the normal, since the two would not fix an
    // orientation.
    if (normal.isZeroLength() || x.isZeroLength() || x.crossProduct(normal).isZeroLength())
        return Fw::eBadInput;
    DbRef<TsFwDatumOrientedPlane> made;
    const Fw::Status st = makeSketchPlaneFeatures(part, origin, normal, x, 3, made);
    // `plane` is set only on success, so a failure leaves it null.
    if (st == Fw::eOk)
        plane = made;
    return st;
}

bool isSamePlane(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    const TsGeVector3d za(a(0, 2), a(1, 2), a(2, 2));
    const TsGeVector3d zb(b(0, 2), b(1, 2), b(2, 2));
    const TsGeVector3d d = b.translation() - a.translation();
    // The offset between the origins is measured along b's normal only, so a shift within the
    // plane does not matter: with normal (0, 0, 1), an offset of (5, 3, 0) gives 0 and matches,
    // while (0, 0, 1) gives 1 and does not. The length of the cross product measures the angle
    // only when the axes are unit vectors.
    return za.crossProduct(zb).length() < resabs && std::fabs(d.dotProduct(zb)) <= resabs;
}

bool isCurrentSketchPlane(const TsGeMatrix3d& placement)
{
    DbRef<TsFwDatumOrientedPlane> current;
    getCurrentSketchPlane(current, 0);
    DbRef<TsFwDatumOrientedPlane> p(current.id(), TsDb::kForRead);
    if (!p.isOpen())
        return true;
    return isSamePlane(placement, p->getTransform());
}

bool hasDependants(const DbRef<TsMeDGrNode>& node)
{
    DbRef<TsMeDGrNode> n(node.id(), TsDb::kForRead);
    return n.isOpen() && !n->successorConnections().empty();
}

int bIsFitToCopy(DbRef<TsFwProfile2d> profile)
{
    DbRef<TsFwProfile2d> p(profile.id(), TsDb::kForRead);
    if (!p.isOpen())
        return 0;
    for (const TsFwProfileDescriptor* d : p->ptrlstProfiles())
        for (int i = 0; d != nullptr && i < d->length(); ++i) {
            // A null descriptor or geometry that does not open does not count against the profile,
            // so one without loops gives 1.
            DbRef<TsFwConstrainedGeometry> g(d->geometry()[i].id(), TsDb::kForRead);
            if (g.isOpen() && g->isReadOnly())
                return 0;
        }
    return 1;
}

bool unconsumedPathExists(const DbRef<TsFwPart>& part)
{
    if (part.isNull())
        return false;
    if (unconsumedProfileExists(TsFwPath2d::desc()) != 0)
        return true;
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen())
        return false;
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    for (int i = features.length() - 1; i >= 0; --i) {
        // Looked at without opening the feature; the cast gives null for other kinds, which are
        // passed over.
        const auto* path = TsFwPath3dFeat::cast(tsmePeekObject(features[i].id()));
        if (path != nullptr && !path->isErased() && !path->isFlagBitOn(TsFwFeature::kConsumed))
            return true;
    }
    return false;
}
