/*
 * Numbers the library's error conditions and entity kinds.
 */
#pragma once
// Common enumerations of the geometry library.

namespace TsGe {

enum ErrorCondition {
    kOk = 0,
    k0This,
    k0Arg1,
    k0Arg2,
    kPerpendicularArg1Arg2,
    kEqualArg1Arg2,
    kEqualArg1Arg3,
    kEqualArg2Arg3,
    kLinearlyDependentArg1Arg2Arg3,
    kArg1TooBig,
    kArg1OnThis,
    kArg1InsideThis,
    kNonCoplanarGeometry,
    kDegenerateGeometry,
    kSingularPoint
};

// TsGeFileIO stores these values in files, for example 6 for kLineSeg3d and 9 for kEllipArc3d, so
// inserting or reordering entries would make existing data read as other kinds.
enum EntityId {
    kEntity3d,
    kPointEnt3d,
    kPosition3d,
    kCurve3d,
    kLinearEnt3d,
    kLine3d,
    kLineSeg3d,
    kRay3d,
    kCircArc3d,
    kEllipArc3d,
    kSplineEnt3d,
    kNurbCurve3d,
    kCompositeCrv3d,
    kPolyline3d,
    kSurface,
    kPlanarEnt,
    kPlane,
    kEntity2d,
    kCurve2d,
    kLinearEnt2d,
    kLine2d,
    kLineSeg2d,
    kRay2d,
    kCircArc2d,
    kEllipArc2d
};

} // namespace TsGe
