#pragma once
// The per-point data of a spline path's graph: the curve parameter of a fit point after
// the last fit, the tangent given at a fit point and the weight of a control point.
// The spline keeps its numbers as values: a text typed into the table is evaluated
// when it is entered and kept as "%f" of its value.
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"

#include <tsge/TsGeVector3d.h>

#include <string>

class TsFwSplineUValGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplineUValGNodeAttrib);

    TsFwSplineUValGNodeAttrib() = default;
    explicit TsFwSplineUValGNodeAttrib(double u) : mU(u) {}
    double value() const { return mU; }
    void setValue(double u) { mU = u; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;

private:
    double mU = 0;
};

// A tangent: direction times magnitude, in the graph's local frame.
class TsFwTangentGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwTangentGNodeAttrib);

    virtual Fw::Status getTangent(TsGeVector3d& v, bool useStored) const;
    virtual void setTangent(const TsGeVector3d& v) { mTangent = v; }
    Fw::Status transformBy(const TsGeMatrix3d& m) override;

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;

protected:
    TsGeVector3d mTangent;
};

// The tangent with its texts (x, y, z of the direction and the magnitude) and two
// flags: free (no tangent given at the point) and the free flag before the path was
// closed. Only a given tangent is filed or copied.
class TsFwTangentStringGNodeAttrib : public TsFwTangentGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwTangentStringGNodeAttrib);

    TsFwTangentStringGNodeAttrib() = default;
    bool isFree() const { return mFree; }
    bool isPreviousFree() const { return mPreviousFree; }
    void setFree(bool on) { mFree = on; }
    void setPreviousFree(bool on) { mPreviousFree = on; }

    // The unit direction of the texts times the magnitude (useStored: the vector).
    Fw::Status getTangent(TsGeVector3d& v, bool useStored) const override;
    // A free tangent also takes the vector's direction and length as its texts.
    void setTangent(const TsGeVector3d& v) override;
    void getString(int index, std::string& out) const;
    // 5000 for another index, a text that is no number, or a direction that would
    // be shorter than resabs; nothing changes then.
    Fw::Status setDirectionString(int index, const std::string& text);
    // 5000 for a text that is no number or a value not above 0.
    Fw::Status setMagnitudeString(const std::string& text);
    void getMagnitudeString(std::string& out) const { out = mText[3]; }

    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;

private:
    void textsFromVector();
    bool mFree = true;
    bool mPreviousFree = true;
    std::string mText[4] = {"1.000000", "0.000000", "0.000000", "1.000000"};
};

class TsFwWeightGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_MEMBERS(TsFwWeightGNodeAttrib);

    virtual void getString(std::string& out) const = 0;
    virtual Fw::Status getValue(double& w) const = 0;
    // w <= 0 (or not finite): 5000 and nothing changes.
    virtual Fw::Status setValue(double w) = 0;
};

class TsFwWeightStringGNodeAttrib : public TsFwWeightGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwWeightStringGNodeAttrib);

    TsFwWeightStringGNodeAttrib() = default;
    void getString(std::string& out) const override { out = format(mWeight); }
    Fw::Status getValue(double& w) const override;
    Fw::Status setValue(double w) override;
    // 5000 for a text that is no number or a value not above 0.
    Fw::Status setString(const std::string& text);

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;

private:
    static std::string format(double w);
    double mWeight = 1.0;
};
