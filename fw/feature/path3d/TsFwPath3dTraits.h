#pragma once
// The input of a 3D path, one derived class per kind of path, and the per-drawing
// default of the path commands.
#include "feature/TsFwFeatureTraits.h"
#include "feature/path3d/pointgraph/FwPositionFeatureMap.h"

#include <tsme/DbRef.h>

#include <string>
#include <vector>

class TsFwPath3dTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwPath3dTraits);

    enum PathType {
        kHelix = 0,
        kPartEdge = 1,
        kSpline = 2,
        kPolyline = 3,
        kNone = 4
    };
    // Stored and copied only; the user-interface module gives the values meaning.
    using WorkPlaneType = int;
    static constexpr WorkPlaneType kDefaultWorkPlaneType = 2;

    TsFwPath3dTraits() = default;
    TsFwPath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwPath3dTraits(const TsFwPath3dTraits& other) = default;
    TsFwPath3dTraits& operator=(const TsFwPath3dTraits& other) = default;
    ~TsFwPath3dTraits() override = default;

    void setPathType(const PathType& type) { mPathType = type; }
    PathType pathType() const { return mPathType; }
    void setWorkPlaneType(const WorkPlaneType& type) { mWorkPlaneType = type; }
    WorkPlaneType workPlaneType() const { return mWorkPlaneType; }

    // Work-plane type 2 and no edited feature.
    virtual void clearTraits();
    using TsFwFeatureTraits::makeCopy;
    Fw::Status makeCopy(TsFwPath3dTraits& out) const;
    // An input that edits no feature starts again from its defaults.
    void reset() override;
    // Only the part-edge input applies itself: 5000.
    Fw::Status apply() const override { return Fw::Status(5000); }

    // The work points and sketched work points of the part (tool bodies included; a
    // consumed sketched one left out) a point may be tied to, with their points;
    // when the input edits a path, only those made before it.
    Fw::Status generatePositionFeatureMap(FwPositionFeatureMap& out) const;

private:
    WorkPlaneType mWorkPlaneType = kDefaultWorkPlaneType;
    PathType mPathType = kNone;
};

// The default path kind a drawing's path commands offer, remembered between them.
class TsFw3dPathInput {
public:
    TsFw3dPathInput();
    std::string getDefaultPathType() const { return mDefaultPathType; }
    void setDefaultPathType(const std::string& type) { mDefaultPathType = type; }

private:
    std::string mDefaultPathType;
};
