#pragma once
// Dimensions of one geometry node: the radius of a circle or arc, its
// diameter, or a radius of an ellipse. The solver takes each as a one-node
// dimension of the type the kind byte gives; a diameter hands it half its
// value. The bound kinds name the host dimension that shows them.
#include "sketch/TsFwExplicitConstr.h"

#include <cstdint>

class TsFwRadiusConstr : public TsFwExplicitConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRadiusConstr);
    enum RadiusConstrType : std::uint8_t { kRadius = 0, kMinorRadius = 1, kMajorRadius = 2 };

    TsFwRadiusConstr() = default;
    explicit TsFwRadiusConstr(const DbRef<TsFwParam>& parameter, RadiusConstrType kind = kRadius)
        : TsFwExplicitConstr(parameter), mKind(kind)
    {}

    RadiusConstrType kind() const { return mKind; }
    // 3 (radius) for kind 0, 11 (minor radius) for kind 1, 10 (major radius) else.
    int DCM_type() const override;
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    // The solver's one-node dimension, kept as the opaque handle every
    // constraint keeps; none until the group builds its solver model.
    void SetDCMDimensionNode(d_node* node) override;
    d_node* pDCMDimensionNode() const override { return mNode; }
    int isSuppressed() const override { return mNode == nullptr ? 1 : 0; }
    // A radius: positive as well.
    bool hasValidValue() const override;
    // A length scales with the sketch.
    Tsrn::ErrorStatus setScaleFlag() override;

    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    d_node* mNode = nullptr; // the solver's r_node, never filed
    RadiusConstrType mKind = kRadius;
};

// The solver works with radii: half the parameter's value.
class TsFwDiameterConstr : public TsFwRadiusConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDiameterConstr);
    TsFwDiameterConstr() = default;
    explicit TsFwDiameterConstr(const DbRef<TsFwParam>& parameter) : TsFwRadiusConstr(parameter) {}
    double dimValue() const override { return TsFwRadiusConstr::dimValue() / 2.0; }
};

// The host-name part the three bound kinds share (filed after the kind).
#define FW_BOUND_RADIUS_MEMBERS_                                           \
public:                                                                    \
    void setHostName(const TdsName& name) override;                        \
    int getTdsName(TdsName& name) const override;                          \
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override; \
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;           \
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;    \
                                                                           \
protected:                                                                 \
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch, \
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override; \
                                                                           \
private:                                                                   \
    TdsName mDimension = {0, 0};

// Shown by a host radial dimension from the centre to the curve.
class TsFwTsrnRadiusConstr : public TsFwRadiusConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTsrnRadiusConstr);
    TsFwTsrnRadiusConstr();
    TsFwTsrnRadiusConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension);
    FW_BOUND_RADIUS_MEMBERS_
};

// Shown by a host diametric dimension across the circle.
class TsFwTsrnDiameterConstr : public TsFwDiameterConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTsrnDiameterConstr);
    TsFwTsrnDiameterConstr();
    TsFwTsrnDiameterConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension);
    FW_BOUND_RADIUS_MEMBERS_
};

// A minor or major radius of an ellipse, shown by a host aligned dimension
// from the centre to the axis end (the opposite end when the flag is set).
class TsFwTsrnEllipseRadiusConstr : public TsFwRadiusConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTsrnEllipseRadiusConstr);
    TsFwTsrnEllipseRadiusConstr();
    TsFwTsrnEllipseRadiusConstr(const DbRef<TsFwParam>& parameter, RadiusConstrType kind, const TdsName& dimension,
                                int oppositeEnd);
    bool oppositeEnd() const { return mOppositeEnd != 0; }
    FW_BOUND_RADIUS_MEMBERS_
    std::uint8_t mOppositeEnd = 0;
};

#undef FW_BOUND_RADIUS_MEMBERS_
