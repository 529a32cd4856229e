#pragma once
// Ordinate dimensions: the x or y distance of a sketch point from an ordinate
// origin, which the base kind ties to its base point. Until the dimension info
// records the axis the host ordinate measures along, the kind gives it.
#include "sketch/TsFwDistanceConstr.h"

class TsFwOrdinateDistanceConstr : public TsFwTsrnDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwOrdinateDistanceConstr);
    TsFwOrdinateDistanceConstr() { bindInfo<TsFwOrdinateDimInfo>(TdsName{0, 0}); }
    // An ordinate may be 0 or negative: only finite values within range.
    bool hasValidValue() const override { return TsFwExplicitConstr::hasValidValue(); }
    // The host ordinate follows the solved points: the first node is the origin,
    // the second the measured point (the base's two nodes stand on one place).
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;

protected:
    TsFwOrdinateDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
        : TsFwTsrnDistanceConstr(parameter, dimension)
    {
        bindInfo<TsFwOrdinateDimInfo>(dimension);
    }

protected:
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override
    {
        return twoPointReferences(db, sketch, path, 9, out);
    }
};

#define FW_ORDINATE_KIND(CLASS)                                                                   \
    class CLASS : public TsFwOrdinateDistanceConstr {                                             \
    public:                                                                                       \
        FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                       \
        CLASS() = default;                                                                        \
        CLASS(const DbRef<TsFwParam>& parameter, const TdsName& dimension)                        \
            : TsFwOrdinateDistanceConstr(parameter, dimension)                                    \
        {}                                                                                        \
        int DCM_dimension_direction(TsGeVector3d& direction) const override;                      \
        Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement) override;         \
    }

FW_ORDINATE_KIND(TsFwXOrdinateDistanceConstr);
FW_ORDINATE_KIND(TsFwYOrdinateDistanceConstr);

#undef FW_ORDINATE_KIND

// Holds the ordinate origin on its base point whatever its parameter says.
class TsFwOrdinateBaseConstr : public TsFwOrdinateDistanceConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwOrdinateBaseConstr);
    TsFwOrdinateBaseConstr() = default;
    TsFwOrdinateBaseConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
        : TsFwOrdinateDistanceConstr(parameter, dimension)
    {}
    int DCM_type() const override { return DCM_COINCIDENT; }
    bool hasValidValue() const override { return true; }
};
