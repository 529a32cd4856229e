/*
 * Declares a spline entity that can keep two descriptions of one shape: a TsGeNurbCurve3d member
 * and, optionally, the fit input the curve came from. The NURBS side and the fit side each have
 * their own set of getters and setters, and the two must stay in step, which is what refit is for.
 * DWG data passes through one pair of field methods, while DXF input arrives item by item in
 * dxfInItem and gathers in scratch members first.
 */
#pragma once
#include <tsdb/entities/TsDbCurve.h>
#include <tsge/TsGeKnotVector.h>
#include <tsge/TsGeNurbCurve3d.h>

// NURBS curve entity. It holds its NURBS definition and, when it was made through fit
// points, the fit data too; setting NURBS data drops the fit data, setting fit data
// recomputes the NURBS curve. Parameters are knot values.
class TsDbSpline : public TsDbCurve {
    // The constructors below have no access label of their own, so they get whatever access this
    // macro leaves in force.
    TSRX_DECLARE_MEMBERS(TsDbSpline);

    TsDbSpline();
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots; a non-rational curve passes an
    // empty weights vector.
    TsDbSpline(int degree, bool rational, bool closed, bool periodic, const std::vector<TsGePoint3d>& controlPoints,
               const std::vector<double>& knots, const std::vector<double>& weights, double controlPtTol = 0.0,
               double knotTol = 0.0);
    // Takes the order, which is the degree plus one, whereas setFitData takes the degree. The
    // default order 4 matches the default mFitDegree of 3.
    TsDbSpline(const std::vector<TsGePoint3d>& fitPoints, const TsGeVector3d& startTangent,
               const TsGeVector3d& endTangent, int order = 4, double fitTolerance = 0.0);
    TsDbSpline(const std::vector<TsGePoint3d>& fitPoints, int order = 4, double fitTolerance = 0.0);

    // eInvalidInput when the sizes do not agree (knots = control points + degree + 1,
    // weights empty or one per control point) or the definition is otherwise unusable.
    Tsrn::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                   const std::vector<TsGePoint3d>& controlPoints, const std::vector<double>& knots,
                                   const std::vector<double>& weights, double controlPtTol = 0.0,
                                   double knotTol = 0.0);
    Tsrn::ErrorStatus getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                   std::vector<TsGePoint3d>& controlPoints, std::vector<double>& knots,
                                   std::vector<double>& weights, double& controlPtTol, double& knotTol) const;
    int degree() const;
    bool isRational() const;
    int numControlPoints() const;
    Tsrn::ErrorStatus getControlPointAt(int index, TsGePoint3d& point) const;
    Tsrn::ErrorStatus setControlPointAt(int index, const TsGePoint3d& point);
    int numKnots() const;
    double weightAt(int index) const;

    // Fit data.
    bool hasFitData() const;
    Tsrn::ErrorStatus getFitData(std::vector<TsGePoint3d>& fitPoints, int& degree, double& fitTolerance,
                                 bool& tangentsExist, TsGeVector3d& startTangent, TsGeVector3d& endTangent) const;
    // Has no flag for tangents, although getFitData reports one through tangentsExist; only the
    // two vectors are passed in.
    Tsrn::ErrorStatus setFitData(const std::vector<TsGePoint3d>& fitPoints, int degree, double fitTolerance,
                                 const TsGeVector3d& startTangent, const TsGeVector3d& endTangent);
    Tsrn::ErrorStatus purgeFitData();
    int numFitPoints() const;
    Tsrn::ErrorStatus getFitPointAt(int index, TsGePoint3d& point) const;
    Tsrn::ErrorStatus setFitPointAt(int index, const TsGePoint3d& point);
    Tsrn::ErrorStatus getFitTangents(TsGeVector3d& startTangent, TsGeVector3d& endTangent) const;
    double fitTolerance() const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool isClosed() const override;
    bool isPeriodic() const override;
    Tsrn::ErrorStatus reverseCurve() override;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    // Overriding one overload hides the base class overloads of the same name, so the using
    // declaration after it brings them back.
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;
    TsDbCurve* makePiece(double fromParam, double toParam) const override;

private:
    // Takes no arguments, so what it needs must already be in the fit members when it is called.
    void refit();

    TsGeNurbCurve3d mCurve;
    bool mClosed = false;
    double mControlPtTol = 0.0;
    double mKnotTol = 0.0;
    std::vector<TsGePoint3d> mFitPoints;
    int mFitDegree = 3;
    double mFitTol = 0.0;
    // Needed beside the two vectors because a vector member holds some value even when no tangent
    // was given.
    bool mTangentsExist = false;
    TsGeVector3d mStartTangent;
    TsGeVector3d mEndTangent;
    // Scratch state while DXF items arrive.
    std::vector<double> mDxfKnots, mDxfWeights;
    // Points, knots and weights arrive one item at a time, and their counts can only be checked
    // against each other once the lists are complete.
    std::vector<TsGePoint3d> mDxfCtrl, mDxfFit;
    int mDxfFlags = 0, mDxfDegree = 3;
};
