/*
 * Keeps a spline as a NURBS curve, with optional fit points and end tangents from which the curve
 * can be interpolated. Drawing, trimming and geometry queries use the curve; grips use the fit
 * points when there are some. Setting NURBS data or a control point drops the fit points, while
 * setting fit data rebuilds the curve through refit. Both setters test a candidate curve before
 * changing any member, so refused input leaves the spline as it was. DWG reading restores the
 * filed curve directly; DXF reading collects items first and then goes through the setters.
 */
#include <tsdb/entities/TsDbSpline.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"

#include <algorithm>
#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbSpline, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "SPLINE", nullptr);

namespace {
constexpr std::uint32_t kMaxFiledCount = 10000000; // guards against damaged records

// A NURBS curve's definition data, taken apart in one call.
struct NurbsDefinition {
    // dwgOutFields, dxfOutFields and makePiece unpack this struct by position, so the order of its
    // members must not change without changing them too.
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> pts;
    std::vector<double> weights;
};

NurbsDefinition definitionOf(const TsGeNurbCurve3d& curve)
{
    NurbsDefinition d;
    curve.getDefinitionData(d.degree, d.rational, d.periodic, d.knots, d.pts, d.weights);
    return d;
}
} // namespace

TsDbSpline::TsDbSpline() = default;

namespace {

// A fit through far-apart points can overflow into control points that are not numbers.
bool finiteCurve(const TsGeNurbCurve3d& curve)
{
    // One infinite or NaN coordinate is enough to refuse the curve. A curve with no control points
    // passes, which is why callers test isValid() as well.
    for (int i = 0; i < curve.numControlPoints(); ++i) {
        const TsGePoint3d p = curve.controlPointAt(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

} // namespace

// The status of setNurbsData is not passed on, so input it refuses leaves a default-constructed
// spline.
TsDbSpline::TsDbSpline(int degree, bool rational, bool closed, bool periodic,
                       const std::vector<TsGePoint3d>& controlPoints, const std::vector<double>& knots,
                       const std::vector<double>& weights, double controlPtTol, double knotTol)
{
    setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol, knotTol);
}

TsDbSpline::TsDbSpline(const std::vector<TsGePoint3d>& fitPoints, const TsGeVector3d& startTangent,
                       const TsGeVector3d& endTangent, int order, double fitTolerance)
{
    // The setter takes a degree, which is one less than the order: order 4 gives degree 3.
    setFitData(fitPoints, order - 1, fitTolerance, startTangent, endTangent);
}

TsDbSpline::TsDbSpline(const std::vector<TsGePoint3d>& fitPoints, int order, double fitTolerance)
{
    // Default vectors stand for tangents that are not given.
    setFitData(fitPoints, order - 1, fitTolerance, TsGeVector3d(), TsGeVector3d());
}

Tsrn::ErrorStatus TsDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const std::vector<TsGePoint3d>& controlPoints,
                                           const std::vector<double>& knots, const std::vector<double>& weights,
                                           double controlPtTol, double knotTol)
{
    // Weights are dropped for a non-rational curve, whatever their number. A rational one needs
    // exactly one weight for each control point.
    std::vector<double> w = rational ? weights : std::vector<double>();
    if (rational && w.size() != controlPoints.size())
        return Tsrn::eInvalidInput;
    // A knot tolerance of zero or less is replaced by 1e-9 for building the knots, but the value
    // passed in is what gets stored. dwgInFields applies the same rule, so a filed curve is
    // rebuilt with the same tolerance.
    TsGeNurbCurve3d curve(degree, TsGeKnotVector(knots, knotTol > 0.0 ? knotTol : 1e-9), controlPoints, w, periodic);
    if (!curve.isValid() || !finiteCurve(curve))
        return Tsrn::eInvalidInput;
    // The assertion is skipped only for a spline that is outside a database and not open for
    // write. This lets a setter work on an object still being built, as in the constructors and
    // makePiece.
    if (!isNotInDatabase() || isWriteEnabled())
        assertWriteEnabled();
    mCurve = curve;
    mClosed = closed;
    mControlPtTol = controlPtTol;
    mKnotTol = knotTol;
    // The old fit points do not describe the new curve. dxfInFields depends on this order and puts
    // its own fit points back after the call.
    mFitPoints.clear();
    mTangentsExist = false;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                           std::vector<TsGePoint3d>& controlPoints, std::vector<double>& knots,
                                           std::vector<double>& weights, double& controlPtTol,
                                           double& knotTol) const
{
    assertReadEnabled();
    TsGeKnotVector kv;
    mCurve.getDefinitionData(degree, rational, periodic, kv, controlPoints, weights);
    knots = kv.asArray();
    // Uses isClosed(), so a curve whose ends meet is reported as closed even when the stored flag
    // is false.
    closed = isClosed();
    controlPtTol = mControlPtTol;
    knotTol = mKnotTol;
    return Tsrn::eOk;
}

int TsDbSpline::degree() const { assertReadEnabled(); return mCurve.degree(); }
bool TsDbSpline::isRational() const { assertReadEnabled(); return mCurve.isRational(); }
int TsDbSpline::numControlPoints() const { assertReadEnabled(); return mCurve.numControlPoints(); }
int TsDbSpline::numKnots() const { assertReadEnabled(); return mCurve.numKnots(); }

// There is no status to return, so an index out of range gives 0.0.
double TsDbSpline::weightAt(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= mCurve.numControlPoints())
        return 0.0;
    return mCurve.weightAt(index);
}

Tsrn::ErrorStatus TsDbSpline::getControlPointAt(int index, TsGePoint3d& point) const
{
    assertReadEnabled();
    if (index < 0 || index >= mCurve.numControlPoints())
        return Tsrn::eInvalidIndex;
    point = mCurve.controlPointAt(index);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::setControlPointAt(int index, const TsGePoint3d& point)
{
    if (index < 0 || index >= mCurve.numControlPoints())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mCurve.setControlPointAt(index, point);
    mFitPoints.clear(); // the curve no longer passes through them
    mTangentsExist = false;
    return Tsrn::eOk;
}

bool TsDbSpline::hasFitData() const
{
    assertReadEnabled();
    return !mFitPoints.empty();
}

Tsrn::ErrorStatus TsDbSpline::getFitData(std::vector<TsGePoint3d>& fitPoints, int& degree, double& fitTolerance,
                                         bool& tangentsExist, TsGeVector3d& startTangent,
                                         TsGeVector3d& endTangent) const
{
    assertReadEnabled();
    // Without fit points the call fails and the output arguments keep their values.
    if (mFitPoints.empty())
        return Tsrn::eNotApplicable;
    fitPoints = mFitPoints;
    degree = mFitDegree;
    fitTolerance = mFitTol;
    tangentsExist = mTangentsExist;
    startTangent = mStartTangent;
    endTangent = mEndTangent;
    return Tsrn::eOk;
}

// Interpolates the curve again from the stored fit points and tangents. setFitData must have
// checked them first, since nothing is tested here.
void TsDbSpline::refit()
{
    // A zero-length tangent means that end is free. One given tangent still shapes its own end,
    // but mTangentsExist is set only when both are given.
    const bool tangents = !mStartTangent.isZeroLength() && !mEndTangent.isZeroLength();
    mTangentsExist = tangents;
    if (tangents)
        mCurve = TsGeNurbCurve3d(mFitPoints, mStartTangent, mEndTangent, true, true);
    else
        mCurve = TsGeNurbCurve3d(mFitPoints, mStartTangent, mEndTangent, !mStartTangent.isZeroLength(),
                                 !mEndTangent.isZeroLength());
    // Points A, B, C, A give a closed spline and A, B, C an open one. Any earlier closed flag is
    // overwritten.
    mClosed = mFitPoints.size() > 2 && mFitPoints.front().isEqualTo(mFitPoints.back());
}

// Checks the points and a trial curve first, then stores the data and calls refit. Fewer than two
// points, equal neighbours or a curve that cannot be built give eInvalidInput with the spline
// unchanged.
Tsrn::ErrorStatus TsDbSpline::setFitData(const std::vector<TsGePoint3d>& fitPoints, int degree, double fitTolerance,
                                         const TsGeVector3d& startTangent, const TsGeVector3d& endTangent)
{
    if (fitPoints.size() < 2)
        return Tsrn::eInvalidInput;
    // The interpolation needs distinct successive points.
    for (std::size_t i = 1; i < fitPoints.size(); ++i)
        if (fitPoints[i].isEqualTo(fitPoints[i - 1]))
            return Tsrn::eInvalidInput;
    // Built from the same points and tangent flags that refit will use, so a bad result is found
    // before the members are replaced.
    const TsGeNurbCurve3d probe(fitPoints, startTangent, endTangent, !startTangent.isZeroLength(),
                                !endTangent.isZeroLength());
    if (!probe.isValid() || !finiteCurve(probe))
        return Tsrn::eInvalidInput;
    if (!isNotInDatabase() || isWriteEnabled())
        assertWriteEnabled();
    mFitPoints = fitPoints;
    // A degree of zero or less, as from an order of 1 or 0, becomes 3.
    mFitDegree = degree > 0 ? degree : 3;
    mFitTol = fitTolerance;
    mStartTangent = startTangent;
    mEndTangent = endTangent;
    refit();
    return Tsrn::eOk;
}

// The curve keeps its shape. From here on the grips are the control points, and moving one edits
// the curve directly.
Tsrn::ErrorStatus TsDbSpline::purgeFitData()
{
    assertWriteEnabled();
    mFitPoints.clear();
    mTangentsExist = false;
    return Tsrn::eOk;
}

int TsDbSpline::numFitPoints() const
{
    assertReadEnabled();
    return static_cast<int>(mFitPoints.size());
}

Tsrn::ErrorStatus TsDbSpline::getFitPointAt(int index, TsGePoint3d& point) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(mFitPoints.size()))
        return Tsrn::eInvalidIndex;
    point = mFitPoints[static_cast<std::size_t>(index)];
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::setFitPointAt(int index, const TsGePoint3d& point)
{
    if (index < 0 || index >= static_cast<int>(mFitPoints.size()))
        return Tsrn::eInvalidIndex;
    // Works on a copy, so when setFitData refuses the result, for instance because the point now
    // equals its neighbour, the stored points are still the old ones.
    std::vector<TsGePoint3d> pts = mFitPoints;
    pts[static_cast<std::size_t>(index)] = point;
    return setFitData(pts, mFitDegree, mFitTol, mStartTangent, mEndTangent);
}

Tsrn::ErrorStatus TsDbSpline::getFitTangents(TsGeVector3d& startTangent, TsGeVector3d& endTangent) const
{
    assertReadEnabled();
    if (mFitPoints.empty())
        return Tsrn::eNotApplicable;
    startTangent = mStartTangent;
    endTangent = mEndTangent;
    return Tsrn::eOk;
}

double TsDbSpline::fitTolerance() const
{
    assertReadEnabled();
    return mFitTol;
}

// The caller gets its own copy and may change it freely. The result is null while the curve is not
// valid, so callers must test it.
std::unique_ptr<TsGeCurve3d> TsDbSpline::geCurve() const
{
    if (!mCurve.isValid())
        return nullptr;
    return std::make_unique<TsGeNurbCurve3d>(mCurve);
}

bool TsDbSpline::isClosed() const
{
    assertReadEnabled();
    // Either the stored flag or the geometry is enough. The validity test keeps an undefined curve
    // from being asked about its ends.
    return mClosed || (mCurve.isValid() && mCurve.isClosed());
}

bool TsDbSpline::isPeriodic() const
{
    assertReadEnabled();
    // Filled in by the call below and not used further.
    double period;
    return mCurve.isPeriodic(period);
}

// Reverses the curve and its fit data together without a refit, so the shape stays exactly the
// same and a later refit runs in the new direction.
Tsrn::ErrorStatus TsDbSpline::reverseCurve()
{
    assertWriteEnabled();
    mCurve.reverseParam();
    std::reverse(mFitPoints.begin(), mFitPoints.end());
    // The tangents swap ends and change sign. A start of (1,0,0) and an end of (0,1,0) become a
    // start of (0,-1,0) and an end of (-1,0,0). The old start is saved because the next line
    // overwrites it.
    const TsGeVector3d s = mStartTangent;
    mStartTangent = -mEndTangent;
    mEndTangent = -s;
    return Tsrn::eOk;
}

bool TsDbSpline::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    if (!mCurve.isValid())
        return true;
    // The curve is drawn as a polyline through points computed for this draw context.
    const std::vector<TsGePoint3d> pts = TsDbEntityGeometry::drawnPoints(wd, mCurve, TsGePoint3d::kOrigin);
    wd->geometry().polyline(static_cast<std::uint32_t>(pts.size()), pts.data());
    return true;
}

Tsrn::ErrorStatus TsDbSpline::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>&) const
{
    assertReadEnabled();
    // Fit points take the place of control points as grips. moveGripPointsAt makes the same
    // choice, so that grip index i means the same point in both; change them together.
    const bool fit = !mFitPoints.empty();
    const int n = fit ? static_cast<int>(mFitPoints.size()) : mCurve.numControlPoints();
    for (int i = 0; i < n; ++i) {
        gripPoints.push_back(fit ? mFitPoints[static_cast<std::size_t>(i)] : mCurve.controlPointAt(i));
        osnapModes.push_back(TsDb::kOsModeNode);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    const bool fit = !mFitPoints.empty();
    const int n = fit ? static_cast<int>(mFitPoints.size()) : mCurve.numControlPoints();
    // All indices are checked before anything moves, so one bad index leaves the whole spline as
    // it was.
    for (int i : indices)
        if (i < 0 || i >= n)
            return Tsrn::eInvalidIndex;
    if (fit) {
        // Moves a copy and interpolates again, so the curve passes through the moved points.
        // setFitData may still refuse the result, and then nothing changes.
        std::vector<TsGePoint3d> pts = mFitPoints;
        for (int i : indices)
            pts[static_cast<std::size_t>(i)] += offset;
        return setFitData(pts, mFitDegree, mFitTol, mStartTangent, mEndTangent);
    }
    assertWriteEnabled();
    // There are no fit points on this path, so there is no fit data to drop. An index listed twice
    // is moved twice.
    for (int i : indices)
        mCurve.setControlPointAt(i, mCurve.controlPointAt(i) + offset);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::transformBy(const TsGeMatrix3d& xform)
{
    // A singular matrix would flatten the curve, so it is refused before the object is touched.
    if (xform.isSingular())
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // The curve is transformed itself, not interpolated again. The fit points and tangents follow
    // with the same matrix, so that a later refit starts from where the curve now is.
    mCurve.transformBy(xform);
    for (TsGePoint3d& p : mFitPoints)
        p.transformBy(xform);
    mStartTangent.transformBy(xform);
    mEndTangent.transformBy(xform);
    return Tsrn::eOk;
}

void TsDbSpline::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "SPLINE");
    out += "              Degree: " + std::to_string(mCurve.degree()) + "\n";
    out += std::string("          Properties: ") + (isRational() ? "Rational" : "Non-rational") +
           (isClosed() ? ", Closed" : ", Open") + "\n";
    out += "  Number of control points: " + std::to_string(mCurve.numControlPoints()) + "\n";
    for (int i = 0; i < mCurve.numControlPoints(); ++i)
        out += "                      " + formatPoint(mCurve.controlPointAt(i)) + "\n";
    out += "      Number of fit points: " + std::to_string(mFitPoints.size()) + "\n";
    for (const TsGePoint3d& p : mFitPoints)
        out += "                      " + formatPoint(p) + "\n";
    tsdbListPrint(out);
}

// The order and types written here are the record layout that dwgInFields reads. Each list is
// preceded by its count, so the reader knows how many items follow.
Tsrn::ErrorStatus TsDbSpline::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    auto [degree, rational, periodic, knots, pts, weights] = definitionOf(mCurve);
    filer->writeInt32(degree);
    filer->writeBool(rational);
    // Files the stored flag and not isClosed(), so that closure found from the geometry does not
    // turn into a set flag on reopening.
    filer->writeBool(mClosed);
    filer->writeBool(periodic);
    filer->writeDouble(mControlPtTol);
    filer->writeDouble(mKnotTol);
    filer->writeUInt32(static_cast<std::uint32_t>(knots.length()));
    for (int i = 0; i < knots.length(); ++i)
        filer->writeDouble(knots[i]);
    filer->writeUInt32(static_cast<std::uint32_t>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i) {
        filer->writePoint3d(pts[i]);
        // A weight is written for every point, 1.0 when the curve is not rational, so the reader
        // can take a point and a weight each time without testing the flag.
        filer->writeDouble(rational ? weights[i] : 1.0);
    }
    filer->writeUInt32(static_cast<std::uint32_t>(mFitPoints.size()));
    for (const TsGePoint3d& p : mFitPoints)
        filer->writePoint3d(p);
    filer->writeInt32(mFitDegree);
    filer->writeDouble(mFitTol);
    filer->writeVector3d(mStartTangent);
    filer->writeVector3d(mEndTangent);
    return filer->filerStatus();
}

// Reads everything into locals and assigns the members only after the last status check. A damaged
// or short record therefore leaves this class's own data as it was, though the base class has
// already read its part.
Tsrn::ErrorStatus TsDbSpline::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t degree = 0, fitDegree = 3;
    bool rational = false, closed = false, periodic = false;
    double ctrlTol = 0.0, knotTol = 0.0, fitTol = 0.0;
    std::uint32_t nKnots = 0, nPts = 0, nFit = 0;
    filer->readInt32(&degree);
    filer->readBool(&rational);
    filer->readBool(&closed);
    filer->readBool(&periodic);
    filer->readDouble(&ctrlTol);
    filer->readDouble(&knotTol);
    filer->readUInt32(&nKnots);
    // The count must be checked before it sizes the vector, or a damaged record could ask for a
    // huge allocation. A filer error is returned as it is; a count above the limit gives
    // eDwgObjectCorrupt. The two later counts follow the same rule.
    if (filer->filerStatus() != Tsrn::eOk || nKnots > kMaxFiledCount)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eDwgObjectCorrupt;
    std::vector<double> knots(nKnots);
    for (double& k : knots)
        filer->readDouble(&k);
    filer->readUInt32(&nPts);
    if (filer->filerStatus() != Tsrn::eOk || nPts > kMaxFiledCount)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eDwgObjectCorrupt;
    std::vector<TsGePoint3d> pts(nPts);
    std::vector<double> weights(nPts, 1.0);
    for (std::uint32_t i = 0; i < nPts; ++i) {
        filer->readPoint3d(&pts[i]);
        filer->readDouble(&weights[i]);
    }
    filer->readUInt32(&nFit);
    if (filer->filerStatus() != Tsrn::eOk || nFit > kMaxFiledCount)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eDwgObjectCorrupt;
    std::vector<TsGePoint3d> fit(nFit);
    for (TsGePoint3d& p : fit)
        filer->readPoint3d(&p);
    TsGeVector3d st, et;
    filer->readInt32(&fitDegree);
    filer->readDouble(&fitTol);
    filer->readVector3d(&st);
    filer->readVector3d(&et);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The filed NURBS definition is kept as it is (no refit), so a reopened spline is the
    // same curve even when the interpolation would differ.
    mCurve.set(degree, TsGeKnotVector(knots, knotTol > 0.0 ? knotTol : 1e-9), pts,
               rational ? weights : std::vector<double>(), periodic);
    mClosed = closed;
    mControlPtTol = ctrlTol;
    mKnotTol = knotTol;
    mFitPoints = fit;
    mFitDegree = fitDegree;
    mFitTol = fitTol;
    mStartTangent = st;
    mEndTangent = et;
    // This flag is not in the record; it is worked out from the tangents by the same rule as in
    // refit.
    mTangentsExist = !st.isZeroLength() && !et.isZeroLength();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSpline::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    auto [degree, rational, periodic, knots, pts, weights] = definitionOf(mCurve);
    TsGePlane plane;
    // Only a valid curve is asked for its plane. The normal is written just for a planar curve,
    // together with bit 8 of the flags.
    const bool planar = mCurve.isValid() && mCurve.isPlanar(plane);
    filer->writeSubclassMarker("TsDbSpline");
    if (planar)
        filer->writeVector3d(210, plane.normal());
    // The bits add up: a closed, rational, planar spline that is not periodic gives 1 + 4 + 8 =
    // 13.
    filer->writeInt16(70, static_cast<std::int16_t>((mClosed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0) |
                                                    (planar ? 8 : 0)));
    filer->writeInt16(71, static_cast<std::int16_t>(degree));
    filer->writeInt16(72, static_cast<std::int16_t>(knots.length()));
    filer->writeInt16(73, static_cast<std::int16_t>(pts.size()));
    filer->writeInt16(74, static_cast<std::int16_t>(mFitPoints.size()));
    filer->writeDouble(42, mKnotTol);
    filer->writeDouble(43, mControlPtTol);
    filer->writeDouble(44, mFitTol);
    // Tangents are written only when there are fit points and the vector is not zero, so a missing
    // group 12 or 13 means a free end.
    if (!mFitPoints.empty() && !mStartTangent.isZeroLength())
        filer->writeVector3d(12, mStartTangent);
    if (!mFitPoints.empty() && !mEndTangent.isZeroLength())
        filer->writeVector3d(13, mEndTangent);
    for (int i = 0; i < knots.length(); ++i)
        filer->writeDouble(40, knots[i]);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        filer->writePoint3d(10, pts[i]);
        // Weights are left out for a non-rational curve. The reader compares their number with
        // that of the control points before it uses them.
        if (rational)
            filer->writeDouble(41, weights[i]);
    }
    for (const TsGePoint3d& p : mFitPoints)
        filer->writePoint3d(11, p);
    return filer->filerStatus();
}

// Called for the items of one entity. Tolerances and tangents go straight into the members, while
// flags, degree, knots, weights and points are held back, because the curve cannot be built until
// all of them have arrived.
bool TsDbSpline::dxfInItem(const TsResBufItem& item)
{
    auto vec = [](const TsResBufItem& i) { const TsGePoint3d p = i.asPoint(); return TsGeVector3d(p.x, p.y, p.z); };
    switch (item.code) {
    case 70: mDxfFlags = static_cast<int>(item.asInt()); return true;
    case 71: mDxfDegree = static_cast<int>(item.asInt()); return true;
    // Accepted but not used: the lists grow as their items arrive, so the counts are not needed,
    // and the normal is worked out from the curve when writing.
    case 72: case 73: case 74: case 210: return true;
    case 42: mKnotTol = item.asReal(); return true;
    case 43: mControlPtTol = item.asReal(); return true;
    case 44: mFitTol = item.asReal(); return true;
    case 12: mStartTangent = vec(item); return true;
    case 13: mEndTangent = vec(item); return true;
    case 40: mDxfKnots.push_back(item.asReal()); return true;
    case 41: mDxfWeights.push_back(item.asReal()); return true;
    case 10: mDxfCtrl.push_back(item.asPoint()); return true;
    case 11: mDxfFit.push_back(item.asPoint()); return true;
    default: return TsDbCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbSpline::dxfInFields(TsDbDxfFiler* filer)
{
    // Clears leftovers first, since an earlier read that failed in the base class returned without
    // emptying these lists.
    mDxfKnots.clear();
    mDxfWeights.clear();
    mDxfCtrl.clear();
    mDxfFit.clear();
    mDxfFlags = 0;
    // Used when the list has no group 71: the present degree stays, or 3 for a spline that has no
    // curve yet.
    mDxfDegree = mCurve.degree() > 0 ? mCurve.degree() : 3;
    Tsrn::ErrorStatus es = TsDbCurve::dxfInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // A list may carry the control polygon, the fit points, or neither (properties only).
    if (!mDxfCtrl.empty()) {
        // The flag alone is not enough. With bit 4 set but four weights for five control points,
        // the curve is read as non-rational.
        const bool rational = (mDxfFlags & 4) != 0 && mDxfWeights.size() == mDxfCtrl.size();
        es = setNurbsData(mDxfDegree, rational, (mDxfFlags & 1) != 0, (mDxfFlags & 2) != 0, mDxfCtrl, mDxfKnots,
                          mDxfWeights, mControlPtTol, mKnotTol);
        // setNurbsData has just cleared the fit points, so they are put back here. They are
        // assigned without a refit, which keeps the curve given by the control points.
        if (es == Tsrn::eOk && !mDxfFit.empty())
            mFitPoints = mDxfFit;
    } else if (!mDxfFit.empty()) {
        // With fit points alone the curve has to be interpolated, using the tolerance and tangents
        // now in the members.
        es = setFitData(mDxfFit, mDxfDegree, mFitTol, mStartTangent, mEndTangent);
    }
    mDxfKnots.clear();
    mDxfWeights.clear();
    mDxfCtrl.clear();
    mDxfFit.clear();
    return es;
}

// Cuts out the part between two parameters as a new spline that the caller owns. Returns null when
// the trim fails or the trimmed data is refused.
TsDbCurve* TsDbSpline::makePiece(double fromParam, double toParam) const
{
    TsGeNurbCurve3d piece;
    if (!mCurve.getTrimmed(fromParam, toParam, piece))
        return nullptr;
    auto [degree, rational, periodic, knots, pts, weights] = definitionOf(piece);
    auto* s = new TsDbSpline;
    // A piece is stored as open and not periodic, whatever the source was. It takes over the
    // tolerances but no fit points, because those describe the whole curve.
    if (s->setNurbsData(degree, rational, false, false, pts, knots.asArray(), weights, mControlPtTol, mKnotTol) !=
        Tsrn::eOk) {
        delete s;
        return nullptr;
    }
    return s;
}
