#pragma once
// How a sketch spline record keeps its shape in sketch coordinates. The record
// owns one representation (and a snapshot copy); its points are the corners of
// the polygon whose sides the sketch edits as segments.
//  - fit-point: [start handle, fit point 0 .. fit point k, end handle]; the handles
//    sit at the end fit points minus/plus the end tangent handle vectors, and the
//    host spline is refitted through the points when written back;
//  - control-point: the NURBS definition itself.
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeNurbCurve3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>
#include <vector>

class TsDbDwgFiler;
class TsDbSpline;
class TsFwSpline;
class TsGiWorldDraw;
class curve;

class TsFwSplineRepresentation {
public:
    virtual ~TsFwSplineRepresentation() = default;

    virtual TsGePoint3d startPoint() const = 0;
    virtual TsGePoint3d endPoint() const = 0;
    std::vector<TsGePoint3d>& points() { return mPoints; }
    const std::vector<TsGePoint3d>& points() const { return mPoints; }
    // A new kernel curve the caller owns, or null when none can be made.
    virtual curve* makeCurve() const = 0;
    virtual TsGeVector3d startTangent() const = 0;
    virtual TsGeVector3d endTangent() const = 0;
    void transform(const TsGeMatrix3d& m);
    virtual void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) const = 0;
    virtual void copyFrom(const TsFwSplineRepresentation& other) = 0;
    virtual bool isEqual(const TsFwSplineRepresentation& other) const = 0;
    // Writes the shape onto the host with m (sketch to world): 1 when written or
    // when a failed fit leaves the host as it was, 0 for a null host or one that
    // refuses the definition.
    virtual int commit(TsDbSpline* spline, const TsGeMatrix3d& m) const = 0;
    // Reads the host with m (world to sketch); 0 for a null host.
    virtual int init(const TsDbSpline* spline, const TsGeMatrix3d& m) = 0;
    // Own fields, for the file and undo filers only. A damaged record leaves an
    // error in the filer and the representation as it was.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) = 0;
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const = 0;
    // A new sketch spline entity in no database, or null.
    virtual TsFwSpline* makeEntity() const = 0;
    virtual bool isControlPoint() const = 0;
    virtual bool isConsistent(const TsDbSpline* spline, const TsGeMatrix3d& m) const = 0;
    virtual bool getManipulatorPoints(std::vector<TsGePoint3d>& out, const TsGeMatrix3d& m) const = 0;

protected:
    std::vector<TsGePoint3d> mPoints;
};

class TsFwFitPointRepresentation : public TsFwSplineRepresentation {
public:
    TsGePoint3d startPoint() const override;
    TsGePoint3d endPoint() const override;
    curve* makeCurve() const override;
    TsGeVector3d startTangent() const override;
    TsGeVector3d endTangent() const override;
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) const override;
    void copyFrom(const TsFwSplineRepresentation& other) override;
    bool isEqual(const TsFwSplineRepresentation& other) const override;
    int commit(TsDbSpline* spline, const TsGeMatrix3d& m) const override;
    int init(const TsDbSpline* spline, const TsGeMatrix3d& m) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    TsFwSpline* makeEntity() const override;
    bool isControlPoint() const override { return false; }
    bool isConsistent(const TsDbSpline* spline, const TsGeMatrix3d& m) const override;
    bool getManipulatorPoints(std::vector<TsGePoint3d>& out, const TsGeMatrix3d& m) const override;

    // The NURBS curve through the fit points with the handles as end derivatives,
    // each point first taken through m when given; false when it cannot be fitted.
    bool fitNurbs(TsGeNurbCurve3d& out, const TsGeMatrix3d* m = nullptr) const;

private:
    // The similarity (rotation about z, uniform scale, shift) that carries the fitted
    // control polygon onto the host's seen through m, when there is one.
    bool similarityToHost(const TsDbSpline* spline, const TsGeMatrix3d& m, TsGeMatrix3d& s) const;

    // Filed, copied and compared only.
    double mSpareReal = 0.0;
    int mSpareInt = 4;
};

class TsFwControlPointRepresentation : public TsFwSplineRepresentation {
public:
    TsGePoint3d startPoint() const override;
    TsGePoint3d endPoint() const override;
    curve* makeCurve() const override;
    TsGeVector3d startTangent() const override { return {}; }
    TsGeVector3d endTangent() const override { return {}; }
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) const override;
    void copyFrom(const TsFwSplineRepresentation& other) override;
    bool isEqual(const TsFwSplineRepresentation& other) const override;
    int commit(TsDbSpline* spline, const TsGeMatrix3d& m) const override;
    int init(const TsDbSpline* spline, const TsGeMatrix3d& m) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    TsFwSpline* makeEntity() const override;
    bool isControlPoint() const override { return true; }
    bool isConsistent(const TsDbSpline* spline, const TsGeMatrix3d& m) const override;
    bool getManipulatorPoints(std::vector<TsGePoint3d>&, const TsGeMatrix3d&) const override { return false; }

    const std::vector<double>& knots() const { return mKnots; }
    const std::vector<double>& weights() const { return mWeights; }
    int degree() const { return mDegree; }

private:
    std::vector<double> mKnots;
    std::vector<double> mWeights; // empty for a non-rational spline
    int mDegree = 3;
    int mRational = 1;
    int mPeriodic = 0;
    int mClosed = 0;
    double mControlPtTol = 0.0;
    double mKnotTol = 0.0;
};

// A new, empty representation of the kind the host calls for: fit-point when it has
// fit data, else control-point. Null for a null host.
std::unique_ptr<TsFwSplineRepresentation> makeRepresentationForHost(const TsDbSpline* spline);
std::unique_ptr<TsFwSplineRepresentation> makeRepresentationOfKind(bool isControlPoint);
std::unique_ptr<TsFwSplineRepresentation> cloneRepresentation(const TsFwSplineRepresentation& source);
// The kind (Int32, non-zero: control-point) and the fields, for the file and undo
// filers; null for other filers and for a damaged record.
std::unique_ptr<TsFwSplineRepresentation> readRepresentation(TsDbDwgFiler* filer);
// The kind and the fields, for the file and undo filers; nothing for the others.
Tsrn::ErrorStatus writeRepresentation(const TsFwSplineRepresentation& rep, TsDbDwgFiler* filer);
