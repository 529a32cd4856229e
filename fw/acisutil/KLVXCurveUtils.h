#pragma once
// Whether host curves chosen by the user are planar and in which plane they
// lie: 0 non-planar, 1 planar, 2 linear (TsDb::Planarity).
#include <tsdb/TdsName.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <vector>

class SelectionSet;
class TsDbCurve;

class KLVXCurveUtils {
public:
    // The host curve a name refers to, opened for read (the caller closes it),
    // or null.
    static TsDbCurve* getCurve(const TdsName name);

    static bool isPlanar(const TsDbCurve* curve);
    static bool isPlanar(const TdsName name);
    static bool isOnPlane(const TsDbCurve* curve, const TsGePoint3d& point, const TsGeVector3d& normal);
    static bool isOnPlane(const TdsName name, const TsGePoint3d& point, const TsGeVector3d& normal);

    // A line answers 2 and leaves the outputs as they were.
    static int getPlane(const TsDbCurve* curve, TsGePoint3d& point, TsGeVector3d& normal);
    static int getPlane(const TdsName name, TsGePoint3d& point, TsGeVector3d& normal);
    // The plane of a set of curves (an empty set answers 0).
    static int getPlane(const std::vector<const TsDbCurve*>& curves, TsGePoint3d& point, TsGeVector3d& normal);
    static int getPlane(const TdsName* names, int count, TsGePoint3d& point, TsGeVector3d& normal);
    // The plane of the set's members that are not dimensions (0 when none is
    // left); members that no longer open are passed over.
    static int getPlane(const SelectionSet& set, TsGePoint3d& point, TsGeVector3d& normal);
};
