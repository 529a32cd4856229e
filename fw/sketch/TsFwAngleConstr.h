#pragma once
// Angle dimensions between two sketch lines. The bound kind names its host
// angular dimension and records which of the four angles between the lines
// it means; its parameter holds degrees.
#include "sketch/TsFwExplicitConstr.h"

// Which angle between two lines: 0 and 1 as measured, 2 its supplement, 3
// its explement.
enum FwDimAngleType : std::uint8_t { kFwAngleMeasured = 0, kFwAngleMeasured1 = 1, kFwAngleSupplement = 2,
                                     kFwAngleExplement = 3 };

class TsFwAngleConstr : public TsFwExplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAngleConstr);
    TsFwAngleConstr() = default;
    explicit TsFwAngleConstr(const DbRef<TsFwParam>& parameter) : TsFwExplicitBinaryConstr(parameter) {}
    int DCM_type() const override { return DCM_ANGLE; }
};

class TsFwTsrnAngleConstr : public TsFwAngleConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTsrnAngleConstr);
    // Whether a line is drawn from its other end: 1 a bounded line reversed,
    // 3 an unbounded one; 0 and 2 not reversed.
    enum AdjacentLineType : std::uint8_t { kForward = 0, kBoundedReversed = 1, kUnboundedForward = 2,
                                           kUnboundedReversed = 3 };

    TsFwTsrnAngleConstr();
    TsFwTsrnAngleConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension, FwDimAngleType angleType,
                        AdjacentLineType first, AdjacentLineType second);

    // The parameter's degrees in radians, turned to the angle the bytes mean.
    double dimValue() const override;
    int getTdsName(TdsName& name) const override;
    FwDimAngleType angleType() const { return mAngleType; }
    AdjacentLineType adjacentLineType(int index) const { return index == 0 ? mFirst : mSecond; }
    // The next write-back puts the host dimension's arc back in its default
    // place (on the middle of the meant angle) rather than keeping its distance.
    void forceDimPointReorder() { mReorder = 1; }
    int reorderFlag() const { return mReorder; }

    // The host angular dimension onto the two solved lines, two points on
    // each (a line without ends gets them through the crossing, as far out as
    // the other line's), its arc in the angle the bytes mean; 0, changing
    // nothing, without a host angular dimension or two line nodes.
    int commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void setHostName(const TdsName& name) override;
    // Two points on each line, in the order p1a, p1b, p2a, p2b.
    bool drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                           const std::vector<TsDbObjectId>& path, DrawingRefs& out) const override;

private:
    TdsName mDimension = {0, 0};
    FwDimAngleType mAngleType = kFwAngleMeasured;
    AdjacentLineType mFirst = kForward;
    AdjacentLineType mSecond = kForward;
    std::int32_t mReorder = 0; // not filed
};
