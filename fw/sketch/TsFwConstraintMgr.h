#pragma once
// The relations a sketch made from drawn curves already shows, added as
// constraints. The topological pass merges curve ends that meet into shared
// points and ties loose ends to curves they lie on; the logical pass offers
// horizontal, vertical, colinear, tangent, parallel, concentric,
// perpendicular and equal-radius constraints the geometry nearly meets, each
// kept only when the solver accepts it. Static operations only, no state.
// Degenerate curves (zero length, zero radius, not finite) take no part.
#include "sketch/TsFwConstraintGroup.h"

#include <functional>
#include <memory>
#include <vector>

class FwPointsOnCurve;
class TsFwVirtualCurve;

using TsFwConstrainedGeometryTsMeDbRefSet = DbRefTsMeValSet<TsFwConstrainedGeometry>;

class TsFwConstraintMgr {
public:
    using Groups = std::vector<std::unique_ptr<FwPointsOnCurve>>;
    using Positions = std::vector<TsGePoint3d>;

    // --- topological pass ---------------------------------------------------------
    // Ends within 1e-6 share one point node; with tol above 1e-6 lone ends
    // also merge with the nearest within tol and lie on curves within tol.
    // Every circle, arc and ellipse ends with a centre point node.
    static void createTopologicalConstraints(DbRef<TsFwConstraintGroup>& group, double distanceTolerance);
    // Planar distance strictly below tol.
    static bool isNearPoint2d(const TsGePoint3d& a, const TsGePoint3d& b, double tol);
    // First of positions[0 .. count-1] near p, or -1.
    static int findCoincidentPoint(const Positions& positions, const TsGePoint3d& p, int count, double tol);
    // A non-empty group (other than skip) whose place is near p: the first,
    // or with nearest the nearest (the first of equally near ones); -1.
    static int findNearestPointsOnCurve(const TsGePoint3d& p, const Groups& groups, double tol, int skip, bool nearest);
    // The point lies on the curve within tol (equality passes) and, for a
    // bounded curve, within its extent; distance receives how far off.
    static bool isPointOnVirtualCurve(const DbRef<TsFwVirtualCurve>& curve, const TsGePoint3d& p, double tol,
                               double* distance = nullptr);
    // The nearest curve (other than own) the point lies on; tol comes back
    // as its distance. Of equally near curves the last wins. -1 for none.
    static int findCurveForEndPoint(const TsFwConstrainedGeometryTsMeDbRefArray& curves, const TsGePoint3d& p,
                                 const DbRef<TsFwConstrainedGeometry>& ownCurve, double& tol);
    // The same over construction curves that are not the group's own.
    static int findConstructionCurveForPoints(const TsFwConstrainedGeometryTsMeDbRefArray& curves,
                                             const FwPointsOnCurve& group, double& tol);
    // The centre point node of a circle or ellipse node, made (with its
    // centre-point constraint) when there is none; false for other nodes.
    static bool ensureCenterPoint(const DbRef<TsFwConstrainedGeometry>& curve,
                                       const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedPoint>& centre,
                                       int* created = nullptr);

    // --- logical pass ----------------------------------------------------------------
    // Distances below min(tol, 0.49 x the smallest curve) and angles below
    // angleTolerance (radians) count as met.
    static void inferLogicalConstraints(DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                        double angleTolerance, int checkingAdd, bool skipReadOnly);
    // Parallel (parallel nonzero) or, between curves sharing a point,
    // perpendicular constraints among the lines and ellipses of the set.
    static void makeParallelPerpendConstraints(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                               const DbRef<TsFwConstraintGroup>& group, double angleTolerance,
                                               int parallel);
    // Offers c between first and second; true when the solver kept it
    // (otherwise c is erased).
    static bool checkAndAddInferredConstraint(const DbRef<TsFwConstraintGroup>& group,
                                      const DbRef<TsFwConstrainedGeometry>& first,
                                      const DbRef<TsFwConstrainedGeometry>& second, const TsDbObjectId& c);
    // One point node is tied to both curves by point-on-curve constraints.
    static bool shareConstrainedPoint(const DbRef<TsFwConstrainedGeometry>& a, const DbRef<TsFwConstrainedGeometry>& b);
    // The point nodes at a bounded curve's two ends; true when both exist.
    static bool getEndPointNodes(const DbRef<TsFwConstrainedGeometry>& curve, DbRef<TsFwConstrainedPoint>& start,
                                  DbRef<TsFwConstrainedPoint>& end);
    // Unusable geometry: zero length or radius, coordinates not finite.
    static bool isDegenerate(const TsFwVirtualGeometry& geometry);

private:
    static void inferHorizontalVertical(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                        const DbRef<TsFwConstraintGroup>& group, double angleTolerance,
                                        TsFwConstrainedGeometryTsMeDbRefSet& constrained,
                                        const std::function<void()>& settle);
    static void inferColinear(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                              double angleTolerance, const TsFwConstrainedGeometryTsMeDbRefSet& candidates);
    static void inferTangent(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                             const DbRef<TsFwConstraintGroup>& group, double distanceTolerance, double angleTolerance);
    static void inferConcentric(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                const TsFwConstrainedGeometryTsMeDbRefSet& candidates);
    static void inferCenterRelations(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                              double angleTolerance,
                                              const TsFwConstrainedGeometryTsMeDbRefSet& candidates);
    static void inferEqualRadius(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                 const DbRef<TsFwConstraintGroup>& group);
};
