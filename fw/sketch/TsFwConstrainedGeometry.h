#pragma once
// A geometry node of a constraint group: it stands on one piece of virtual
// geometry and is the solver's object for it. During a solve the node answers
// the solver from a working copy of its geometry and collects the solver's
// rigid moves; commitUpdate writes the collected move to the virtual geometry,
// so only nodes that moved are written.
#include "app/FwRxClass.h"
#include <vector>
#include "sketch/TsFwVirtualGeometry.h"

#include <dcm/DcmTypes.h>

class dimension_system;
#include <tsme/TsMeUGrNode.h>

class TsFwGeomConstraint;
class TsFwConstrainedGeometry;
using TsFwConstrainedGeometryTsMeDbRefArray = DbRefTsMeValArray<TsFwConstrainedGeometry>;
using TsFwGeomConstraintTsMeDbRefArray = DbRefTsMeValArray<TsFwGeomConstraint>;

class TsFwConstrainedGeometry : public TsMeUGrNode {
    FW_DECLARE_MEMBERS(TsFwConstrainedGeometry);

    TsFwConstrainedGeometry() = default;
    explicit TsFwConstrainedGeometry(const DbRef<TsFwVirtualGeometry>& geometry) : mGeometry(geometry) {}
    ~TsFwConstrainedGeometry() override = default;

    // The solver's geometry type (DCM_POINT, DCM_LINE, ...).
    virtual int DCM_type() const = 0;
    // Working copy: position of a point, a point on a line.
    virtual void DCM_point(double pt[2]) const;
    virtual void DCM_direction(double dir[2]) const;
    // A rigid move from the solver; applied to the working copy only.
    void DCM_transform(const double m[3][3]);

    g_node* dcmHandle() const { return mHandle; }
    void setDcmHandle(g_node* handle) { mHandle = handle; }
    // Fixes a free handle, frees a fixed one; 1 when fixed afterwards, -1
    // without a handle.
    int toggleFixedness(dimension_system* solver);

    const DbRef<TsFwVirtualGeometry>& refTsFwVirtualGeometry() const { return mGeometry; }
    // A replica stands on the replica of its source's record.
    void setTsFwVirtualGeometry(const DbRef<TsFwVirtualGeometry>& geometry)
    {
        assertWriteEnabled();
        mGeometry = geometry;
    }
    bool isReadOnly() const;
    // Reloads the working copy from the virtual geometry (false when it does
    // not open or is not finite) and forgets collected moves.
    bool loadWorkingCopy();
    bool hasMoved() const { return mMoved; }
    // Writes a collected move to the virtual geometry; 1 when written or
    // nothing moved, 0 when the geometry refused it.
    virtual int commitUpdate(const TsGeMatrix3d& localToWorld, TsGeMatrix3d partInstance);

    // The constraint nodes connected to this node, in connection order.
    void getConnectedConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const;

    // Objects a whole-drawing copy must carry along with the node.
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>&) const {}
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    virtual bool readGeometry(double work[4]) const = 0;
    double mWork[4] = {0, 0, 1, 0}; // point x, y; direction x, y (lines)

private:
    DbRef<TsFwVirtualGeometry> mGeometry;
    g_node* mHandle = nullptr; // of the group's current solver object
    double mMove[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool mMoved = false;
};
