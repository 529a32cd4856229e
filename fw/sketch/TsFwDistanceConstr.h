#pragma once
// Distance dimensions between two geometry nodes (two points, a point and a
// line, two parallel lines), free or measured along a sketch axis. The bound
// kinds name the host dimension entity that shows them.
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDbDatabase.h>

class TsFwDistanceConstr : public TsFwExplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDistanceConstr);
    TsFwDistanceConstr() = default;
    explicit TsFwDistanceConstr(const DbRef<TsFwParam>& parameter) : TsFwExplicitBinaryConstr(parameter) {}
    int DCM_type() const override { return DCM_DISTANCE; }
    // A length: positive as well.
    bool hasValidValue() const override;
    // A length scales with the sketch.
    Tsrn::ErrorStatus setScaleFlag() override;
};

class TsFwTsrnDistanceConstr : public TsFwDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTsrnDistanceConstr);
    TsFwTsrnDistanceConstr() = default;
    TsFwTsrnDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension);
    int getTdsName(TdsName& name) const override;
    // The host name, the kind's own bytes, then its dimension info.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // A kind with a dimension info of class I, capturing the named entity.
    template <class I>
    void bindInfo(const TdsName& dimension)
    {
        setDimInfo(std::make_unique<I>());
        captureNamed(dimension, DbRef<TsFwPart>());
    }
    void setHostName(const TdsName& name) override
    {
        assertWriteEnabled();
        tdsNameSet(name, mDimension);
    }
    virtual void ownBytesOut(TsDbDwgFiler*) const {}
    virtual void ownBytesIn(TsDbDwgFiler*) {}
    // Moves the host dimension of class D onto the two solved points (mapped
    // by second x first) and rewrites its text; 0, changing nothing, without
    // a host dimension of that class or two points.
    // A new, unconnected dimension of kind C with this one's parameter and
    // host name, in its database (the x and y kinds swapped).
    template <class C>
    Fw::Status swappedKind(DbRef<TsFwGeomConstraint>* replacement) const
    {
        if (replacement == nullptr)
            return Fw::eBadInput;
        TdsName name = {0, 0};
        getTdsName(name);
        auto* c = new C(refparamConstraintValue(), name);
        TsDbObjectId id;
        if (database() == nullptr || database()->addTsDbObject(id, c) != Tsrn::eOk) {
            delete c;
            replacement->setId(TsDbObjectId());
            return Fw::eGenericError;
        }
        c->close();
        replacement->setId(id);
        return Fw::eOk;
    }
    template <class D>
    int commitTwoPoints(const TsGeMatrix3d& first, const TsGeMatrix3d& second, const char* prefix) const;

    TdsName mDimension = {0, 0};
};

// Declares a bound distance kind with its solver direction.
#define FW_BOUND_DISTANCE_KIND(CLASS, DRAWING_TYPE)                                               \
    class CLASS : public TsFwTsrnDistanceConstr {                                                 \
    public:                                                                                       \
        FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                       \
        CLASS() { bindInfo<TsFwRotatedDimInfo>(TdsName{0, 0}); }                                    \
        CLASS(const DbRef<TsFwParam>& parameter, const TdsName& dimension)                        \
            : TsFwTsrnDistanceConstr(parameter, dimension)                                        \
        {                                                                                         \
            bindInfo<TsFwRotatedDimInfo>(dimension);                                              \
        }                                                                                         \
        int DCM_dimension_direction(TsGeVector3d& direction) const override;                      \
        int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;                \
        Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement) override;         \
                                                                                                  \
    protected:                                                                                    \
        bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,      \
                               const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override \
        {                                                                                         \
            return twoPointReferences(db, sketch, path, DRAWING_TYPE, out);                       \
        }                                                                                         \
    }

// Along the sketch's x axis, respectively its y axis; each swaps into the other.
FW_BOUND_DISTANCE_KIND(TsFwHorizontalDistanceConstr, 1);
FW_BOUND_DISTANCE_KIND(TsFwVerticalDistanceConstr, 2);

#undef FW_BOUND_DISTANCE_KIND

// The aligned distance: the true distance between its geometries.
class TsFwLinearDistanceConstr : public TsFwTsrnDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwLinearDistanceConstr);
    TsFwLinearDistanceConstr() { bindInfo<TsFwAlignedDimInfo>(TdsName{0, 0}); }
    TsFwLinearDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
        : TsFwTsrnDistanceConstr(parameter, dimension)
    {
        bindInfo<TsFwAlignedDimInfo>(dimension);
    }
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;

protected:
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override
    {
        return twoPointReferences(db, sketch, path, 4, out);
    }
};

// A diameter measured across an axis as an aligned distance (the full
// diameter); registered beside the aligned kind, not below it.
class TsFwLinearDiameterConstr : public TsFwTsrnDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwLinearDiameterConstr);
    TsFwLinearDiameterConstr() { bindInfo<TsFwAlignedDimInfo>(TdsName{0, 0}); }
    TsFwLinearDiameterConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
        : TsFwTsrnDistanceConstr(parameter, dimension)
    {
        bindInfo<TsFwAlignedDimInfo>(dimension);
    }
    // The axis about which the diameter is measured: the third geometry of
    // the first other constraint of the first geometry (the symmetry that
    // makes its mirror point).
    bool getAxis(DbRef<TsFwConstrainedGeometry>& axis) const;
    // As the aligned kind, the text with the diameter sign in front.
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;

protected:
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override
    {
        return twoPointReferences(db, sketch, path, 4, out);
    }
};

// The distance between two parallel lines (or a line's end and a point),
// measured across the first line.
class TsFwParallelDistanceConstr : public TsFwTsrnDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParallelDistanceConstr);
    // Which point of a line node the distance is measured from.
    enum DimPointType : std::uint8_t { kRootPoint = 0, kStartPoint = 1, kEndPoint = 2 };
    TsFwParallelDistanceConstr() { bindInfo<TsFwRotatedDimInfo>(TdsName{0, 0}); }
    TsFwParallelDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension, DimPointType first,
                               DimPointType second);
    DimPointType pointType(int index) const { return index == 0 ? mFirst : mSecond; }
    // Measured across the first line node from the point each node names (a
    // line's start, end or root point after its point type): the host
    // dimension turns with that line and moves onto those points.
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;

protected:
    // A point of each node (a line's start or end after its point type) and
    // the first line as the direction.
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override;
    void ownBytesOut(TsDbDwgFiler* filer) const override;
    void ownBytesIn(TsDbDwgFiler* filer) override;

private:
    DimPointType mFirst = kRootPoint;
    DimPointType mSecond = kRootPoint;
};
