#pragma once
// A constraint node of a constraint group, connected in the graph to the
// geometry nodes it constrains. It gives the solver its type and the handles
// of its geometry; most kinds become one solver dimension. The node's state
// is its connections and a flag byte (exclusion, protection, point types),
// filed right after the connections.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstrainedGeometry.h"

#include <tsdb/TdsName.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <vector>

class TsDbEntity;
class TsFwConstraintGroup;
class TsFwDimInfo;

class TsFwGeomConstraint : public TsMeUGrNode {
    FW_DECLARE_MEMBERS(TsFwGeomConstraint);

    enum : std::uint8_t {
        kFeatSuppressed = 0x02, // bound to an excluded dependency node
        kFeatVersioned = 0x04,  // the same, excluded by versioning
        kProtected = 0x08,
    };

    TsFwGeomConstraint() = default;
    ~TsFwGeomConstraint() override = default;

    // Writes a solved value back (dimensions to their host entity); 1 when done.
    virtual int commitUpdate(const TsGeMatrix3d&, TsGeMatrix3d) { return 1; }
    // The solver's dimension type (DCM_DISTANCE ... DCM_PATTERNED).
    virtual int DCM_type() const = 0;
    virtual void SetDCMDimensionNode(d_node* node) { mDimension = node; }
    virtual d_node* pDCMDimensionNode() const { return mDimension; }
    // Non-zero while the constraint is not in the solver.
    virtual int isSuppressed() const { return mDimension == nullptr ? 1 : 0; }
    virtual double dimValue() const { return 0.0; }
    // False when the value must not reach the solver (not finite, out of
    // range, or a length that is not positive).
    virtual bool hasValidValue() const { return true; }
    // 1 with the direction when the distance is measured along a fixed one.
    virtual int DCM_dimension_direction(TsGeVector3d&) const { return 0; }
    // 1 with the name of the constraint's host dimension entity.
    virtual int getTdsName(TdsName&) const { return 0; }
    virtual int dimInfo(TsFwDimInfo*&) { return 0; }
    // Kinds tied to the sketch's x or y direction answer a new, unconnected
    // constraint of the swapped kind; the others clear the reference. 0.
    virtual Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement);
    // The solver handles of the constraint's geometry (the list when given
    // and not empty, else the connected geometry) and any the kind adds of the
    // group; up to four. Answers the count, 0 when one has no handle.
    virtual int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                             const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                             g_node* handles[4]) const;
    // How many geometries a complete constraint of the kind connects.
    virtual int numOfAssociatedConstrainedGeom() const { return 0; }
    // Objects a whole-drawing copy must carry along with the node.
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>&) const {}
    // True when the constraint is invalid: the group's audit removes it.
    virtual bool auditNode() const { return false; }

    // The handles of the list (the connected geometry without one); null
    // entries are skipped. 0 when a geometry has no handle.
    int ownHandles(const TsFwConstrainedGeometryTsMeDbRefArray* list, g_node* handles[4]) const;
    void getConnectedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // A one-letter string of the kind's glyph; 5021 (the buffer's first
    // character unchanged) for kinds without one.
    Fw::Status getConstraintDisplayText(char* buffer) const;
    // Redraws the host dimension highlighted or not (radius kinds excepted).
    void highlight(int on) const;
    // The host dimension entity; false (entity unchanged) without one.
    bool getContainedTsDbEntity(DbRef<TsDbEntity>& entity) const;

    bool isFeatSuppressed() const { return (mFlags & kFeatSuppressed) != 0; }
    bool isFeatVersioned() const { return (mFlags & kFeatVersioned) != 0; }
    bool isFeatExcluded() const { return (mFlags & (kFeatSuppressed | kFeatVersioned)) != 0; }
    bool isProtected() const { return (mFlags & kProtected) != 0; }
    void setFeatSuppressed();
    void setFeatVersioned();
    void clearFeatExcluded();
    void protect();
    std::uint8_t flagByte() const { return mFlags; }

    void printDTFileNodeSpecificData(std::string& out) const override;
    // Erasing: model geometry that only this constraint held goes too, and
    // the host dimension when automatic sketch erase is on.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Writes the kind's glyph letter; 5021 and nothing written without one.
    virtual Fw::Status getDisplayText(char*) const { return Fw::eNoInput; }
    void setFlagBits(std::uint8_t bits) { mFlags |= bits; }

private:
    d_node* mDimension = nullptr; // of the group's current solver object
    std::uint8_t mFlags = 0;
};

// Holds its one geometry where it is: the solver fixes the geometry, there is
// no solver dimension.
class TsFwFixedConstraint : public TsFwGeomConstraint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwFixedConstraint);
    int DCM_type() const override { return DCM_PERPENDICULAR; }
    void SetDCMDimensionNode(d_node*) override {}
    d_node* pDCMDimensionNode() const override { return nullptr; }
    int isSuppressed() const override { return 0; }
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    // Exactly one geometry: its handle (even when null), else 0.
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;
    // Releases the fix again (the group calls it when it removes the constraint).
    void disconnect(TsFwConstraintGroup* group) const;

protected:
    Fw::Status getDisplayText(char* letter) const override;
};
