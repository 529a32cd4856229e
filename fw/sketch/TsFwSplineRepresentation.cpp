/*
 * Holds a spline's shape in one of two forms, points to fit a curve through or a full
 * control-point definition, and turns it into kernel curves, host splines, rubber drawings and new
 * entities. The fit-point form computes its NURBS curve afresh through fitNurbs when one is
 * needed, while the control-point form hands over its stored fields. init reads the host spline
 * through a matrix into the shape's own coordinates, and commit writes back through a matrix in
 * the other direction. For filing, an integer for the kind goes ahead of the fields, and
 * readRepresentation uses it to choose the class.
 */
#include "TsFwSplineRepresentation.h"

#include "TsFwSketchEntities.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/GKRFitNURB.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <new>

namespace {

// Largest counts a filed representation may claim: far beyond any sketch spline,
// small enough that a damaged count cannot exhaust memory.
constexpr std::int32_t kMaxFiledPoints = 100000;
constexpr std::int32_t kMaxDegree = 25;
// Given to the knot vector that receives a fitted curve's knots in definitionOf.
constexpr double kKnotTolerance = 1e-9;

// Other filers carry no representation: the read and write functions below pass over them without
// touching the stream. Both directions must use this same test to stay in step.
bool isFilingKind(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Order counts, and points are compared within the geometry library's default tolerance, so tiny
// differences still count as equal.
bool pointsEqual(const std::vector<TsGePoint3d>& a, const std::vector<TsGePoint3d>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].isEqualTo(b[i]))
            return false;
    return true;
}

// Drops the height, which puts a point that came from the host into the shape's plane.
TsGePoint3d flat(TsGePoint3d p)
{
    p.z = 0.0;
    return p;
}

// Reads a count within [0, kMaxFiledPoints]; a bad one leaves an error in the filer.
bool readCount(TsDbDwgFiler* filer, std::int32_t& n)
{
    n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return false;
    if (n < 0 || n > kMaxFiledPoints) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return false;
    }
    return true;
}

// On failure `out` may be only partly filled, so callers read into locals and take the values over
// once everything has been read.
bool readPoints(TsDbDwgFiler* filer, std::vector<TsGePoint3d>& out)
{
    std::int32_t n = 0;
    if (!readCount(filer, n))
        return false;
    out.assign(static_cast<std::size_t>(n), TsGePoint3d::kOrigin);
    for (TsGePoint3d& p : out) {
        if (filer->readPoint3d(&p) != Tsrn::eOk)
            return false;
        if (!finite(p)) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return false;
        }
    }
    return true;
}

bool readFiniteDouble(TsDbDwgFiler* filer, double& v)
{
    if (filer->readDouble(&v) != Tsrn::eOk)
        return false;
    // A NaN or an infinity from a damaged file is turned into a filer error here, before it can
    // reach the fitter or the kernel.
    if (!std::isfinite(v)) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return false;
    }
    return true;
}

bool readDoubles(TsDbDwgFiler* filer, std::vector<double>& out)
{
    std::int32_t n = 0;
    if (!readCount(filer, n))
        return false;
    // The space is taken before the values are read, which is why readCount limits the count
    // first: 100000 doubles come to 800,000 bytes at most.
    out.assign(static_cast<std::size_t>(n), 0.0);
    for (double& v : out)
        if (!readFiniteDouble(filer, v))
            return false;
    return true;
}

void writePoints(TsDbDwgFiler* filer, const std::vector<TsGePoint3d>& pts)
{
    // The count goes first, as readPoints expects it.
    filer->writeInt32(static_cast<std::int32_t>(pts.size()));
    for (const TsGePoint3d& p : pts)
        filer->writePoint3d(p);
}

void writeDoubles(TsDbDwgFiler* filer, const std::vector<double>& v)
{
    filer->writeInt32(static_cast<std::int32_t>(v.size()));
    for (double d : v)
        filer->writeDouble(d);
}

// A copy of the curve of a kernel edge made from the definition, or null.
curve* kernelCurve(int degree, bool rational, bool closed, bool periodic, const std::vector<TsGePoint3d>& ctrl,
                   const std::vector<double>& weights, double pointTol, const std::vector<double>& knots,
                   double knotTol)
{
    // A rational curve needs one weight for each control point. The kernel gets bare pointers with
    // the point and knot counts, so a shorter weight list would be read past its end.
    if (ctrl.empty() || knots.empty() || (rational && weights.size() != ctrl.size()))
        return nullptr;
    std::vector<position> pts;
    pts.reserve(ctrl.size());
    for (const TsGePoint3d& p : ctrl)
        pts.emplace_back(p.x, p.y, p.z);
    EDGE* edge = nullptr;
    const outcome made = api_mk_ed_int_ctrlpts(degree, rational, closed, periodic, static_cast<int>(pts.size()),
                                               pts.data(), rational ? weights.data() : nullptr, pointTol,
                                               static_cast<int>(knots.size()), knots.data(), knotTol, edge);
    // The curve belongs to the edge, so it is copied before the edge is deleted. The edge is
    // removed even when the kernel call reported a failure but left one behind.
    curve* c = nullptr;
    if (made.ok() && edge && edge->geometry())
        c = edge->geometry()->equation().make_copy();
    if (edge)
        api_delent(edge);
    return c;
}

// A fitted curve's definition, taken apart for the kernel and for setNurbsData. It has no closed
// flag: makeCurve works that out from the end control points.
struct NurbsData {
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    std::vector<double> knots;
    std::vector<TsGePoint3d> ctrl;
    std::vector<double> weights;
};

NurbsData definitionOf(const TsGeNurbCurve3d& c)
{
    NurbsData d;
    TsGeKnotVector kv(kKnotTolerance);
    c.getDefinitionData(d.degree, d.rational, d.periodic, kv, d.ctrl, d.weights);
    d.knots = kv.asArray();
    return d;
}

// Rotation about z, uniform scaling and shift carrying a to c and the direction of
// b - a onto that of d - c; false when either pair coincides.
bool similarityInPlane(const TsGePoint3d& a, const TsGePoint3d& b, const TsGePoint3d& c, const TsGePoint3d& d,
                       TsGeMatrix3d& s)
{
    // Written as a negated comparison so that a NaN length is refused along with zero.
    const double from = (b - a).length(), to = (d - c).length();
    if (!(from > 0.0) || !(to > 0.0))
        return false;
    const TsGeVector3d z(0, 0, 1);
    // The matrix that carries the standard axes to origin o, with x along dir and y a quarter turn
    // from it about z.
    auto frame = [&](const TsGePoint3d& o, const TsGeVector3d& dir) {
        const TsGeVector3d x = dir.normal();
        const TsGeVector3d y = z.crossProduct(x).normal();
        TsGeMatrix3d f;
        f.setCoordSystem(o, x, y, z);
        return f;
    };
    // Read from right to left: into the frame of a, scale, then out of the frame of c. With a
    // (0,0), b (2,0), c (5,5) and d (5,9) the factor is 4 / 2 = 2, b lands on (5,9), and the point
    // (0,1) lands on (3,5).
    s = frame(c, d - c) * TsGeMatrix3d::scaling(to / from) * frame(a, b - a).inverse();
    return true;
}

} // namespace

// ---- Common

void TsFwSplineRepresentation::transform(const TsGeMatrix3d& m)
{
    // Moving the points is enough for both forms, because knots and weights do not change under an
    // affine map.
    for (TsGePoint3d& p : mPoints)
        p.transformBy(m);
}

std::unique_ptr<TsFwSplineRepresentation> makeRepresentationOfKind(bool isControlPoint)
{
    // Allocation does not throw, so callers have to test for null.
    if (isControlPoint)
        return std::unique_ptr<TsFwSplineRepresentation>(new (std::nothrow) TsFwControlPointRepresentation);
    return std::unique_ptr<TsFwSplineRepresentation>(new (std::nothrow) TsFwFitPointRepresentation);
}

std::unique_ptr<TsFwSplineRepresentation> makeRepresentationForHost(const TsDbSpline* spline)
{
    if (!spline)
        return nullptr;
    // A host without fit data gives the control-point form. This includes a host written by the
    // fit-point form's commit, which stores plain NURBS data.
    return makeRepresentationOfKind(!spline->hasFitData());
}

std::unique_ptr<TsFwSplineRepresentation> cloneRepresentation(const TsFwSplineRepresentation& source)
{
    // The copy must be of the same kind, because copyFrom ignores a source of the other kind.
    auto copy = makeRepresentationOfKind(source.isControlPoint());
    if (copy)
        copy->copyFrom(source);
    return copy;
}

std::unique_ptr<TsFwSplineRepresentation> readRepresentation(TsDbDwgFiler* filer)
{
    if (!isFilingKind(filer))
        return nullptr;
    std::int32_t kind = 0;
    if (filer->readInt32(&kind) != Tsrn::eOk)
        return nullptr;
    // writeRepresentation files 1 for control points and 0 for fit points; a nonzero value is read
    // as control points.
    auto rep = makeRepresentationOfKind(kind != 0);
    if (!rep || rep->dwgInFields(filer) != Tsrn::eOk)
        return nullptr;
    return rep;
}

Tsrn::ErrorStatus writeRepresentation(const TsFwSplineRepresentation& rep, TsDbDwgFiler* filer)
{
    if (!isFilingKind(filer))
        return filer->filerStatus();
    filer->writeInt32(rep.isControlPoint() ? 1 : 0);
    return rep.dwgOutFields(filer);
}

// ---- Fit points

TsGePoint3d TsFwFitPointRepresentation::startPoint() const
{
    // The first and last entries are tangent handles, not points of the curve. Two fit points A
    // and B are stored as handle, A, B, handle, so the start is at index 1 and the end at index n
    // - 2 = 2.
    return mPoints.size() > 1 ? mPoints[1] : TsGePoint3d::kOrigin;
}

TsGePoint3d TsFwFitPointRepresentation::endPoint() const
{
    return mPoints.size() > 1 ? mPoints[mPoints.size() - 2] : TsGePoint3d::kOrigin;
}

TsGeVector3d TsFwFitPointRepresentation::startTangent() const
{
    // Runs from the handle to the first fit point, and endTangent from the last fit point to its
    // handle, so both point along the direction of travel.
    return mPoints.size() > 1 ? mPoints[1] - mPoints[0] : TsGeVector3d();
}

TsGeVector3d TsFwFitPointRepresentation::endTangent() const
{
    const std::size_t n = mPoints.size();
    return n > 1 ? mPoints[n - 1] - mPoints[n - 2] : TsGeVector3d();
}

bool TsFwFitPointRepresentation::fitNurbs(TsGeNurbCurve3d& out, const TsGeMatrix3d* m) const
{
    // Four entries are the least that can be fitted: two handles and two fit points. When m is
    // given, points and tangents are moved before the fit, so the curve comes out in the target
    // coordinates.
    const int n = static_cast<int>(mPoints.size());
    if (n < 4)
        return false;
    GKRSplineConstraintList constraints;
    int accepted = 0;
    const TsGePoint3d* previous = nullptr;
    for (int i = 1; i <= n - 2; ++i) {
        const TsGePoint3d& p = mPoints[i];
        // Repeated fit points are one point to the fitter, whatever m does to them.
        if (previous && p.isEqualTo(*previous))
            continue;
        // The comparison uses the stored point, not the moved one, so the set of accepted points
        // is the same with and without a matrix.
        previous = &p;
        TsGePoint3d q = p;
        if (m)
            q.transformBy(*m);
        // The index counts accepted points, not entries: fit points A, A, B get the indices 0 and
        // 1. The end tangent below relies on this when it uses accepted - 1.
        constraints.push_back(std::make_unique<GKRSplineThroughConstraint>(q, accepted++));
    }
    const bool closed = mPoints[1].distanceTo(mPoints[n - 2]) < resabs;
    // The handles are the end derivatives divided by the number of spans.
    TsGeVector3d t0 = mPoints[1] - mPoints[0];
    // A handle lying on its fit point means no tangent is prescribed at that end, and the fitter
    // is left free there.
    if (t0.length() > resabs) {
        // With n = 7 entries there are five fit points and four spans, so a handle 2 long stands
        // for a tangent 8 long.
        t0 *= static_cast<double>(n - 3);
        if (m)
            t0.transformBy(*m);
        constraints.push_back(std::make_unique<GKRSplineTangentConstraint>(t0, 0));
    }
    TsGeVector3d t1 = mPoints[n - 1] - mPoints[n - 2];
    if (t1.length() > resabs) {
        t1 *= static_cast<double>(n - 3);
        if (m)
            t1.transformBy(*m);
        constraints.push_back(std::make_unique<GKRSplineTangentConstraint>(t1, accepted - 1));
    }
    std::vector<double> params;
    return GKRFitNURB(constraints, out, params, closed, true, TsGeContext::gTol, 0) == TsMe::eOk;
}

curve* TsFwFitPointRepresentation::makeCurve() const
{
    TsGeNurbCurve3d fitted;
    if (!fitNurbs(fitted))
        return nullptr;
    NurbsData d = definitionOf(fitted);
    // Knots scaled by the control polygon's length, so parameters approximate lengths.
    double length = 0.0;
    // The control polygon is at least as long as the curve, which makes it a cheap estimate of the
    // length.
    for (std::size_t i = 1; i < d.ctrl.size(); ++i)
        length += d.ctrl[i].distanceTo(d.ctrl[i - 1]);
    // Knots running from 0 to 1 on a polygon 12 long would run from 0 to 12 after this.
    for (double& k : d.knots)
        k *= length;
    const bool closed = d.ctrl.back().distanceTo(d.ctrl.front()) < resabs;
    return kernelCurve(d.degree, d.rational, closed, d.periodic, d.ctrl, d.weights, resabs, d.knots, resabs);
}

void TsFwFitPointRepresentation::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) const
{
    TsGeNurbCurve3d fitted;
    if (!wd || !fitNurbs(fitted))
        return;
    const NurbsData d = definitionOf(fitted);
    // A temporary entity that is drawn and dropped. The fit is made in the shape's own coordinates
    // and the finished entity is moved by m, whereas commit moves the points before fitting.
    TsDbSpline temp;
    if (temp.setNurbsData(d.degree, d.rational, false, d.periodic, d.ctrl, d.knots, d.weights) != Tsrn::eOk)
        return;
    temp.transformBy(m);
    temp.worldDraw(wd);
}

void TsFwFitPointRepresentation::copyFrom(const TsFwSplineRepresentation& other)
{
    // A source of the other kind, or this object itself, leaves everything as it was, and the
    // caller is not told.
    const auto* o = dynamic_cast<const TsFwFitPointRepresentation*>(&other);
    if (!o || o == this)
        return;
    mPoints = o->mPoints;
    mSpareReal = o->mSpareReal;
    mSpareInt = o->mSpareInt;
}

bool TsFwFitPointRepresentation::isEqual(const TsFwSplineRepresentation& other) const
{
    const auto* o = dynamic_cast<const TsFwFitPointRepresentation*>(&other);
    // The points are compared within tolerance, the two spare values exactly.
    return o && pointsEqual(mPoints, o->mPoints) && mSpareReal == o->mSpareReal && mSpareInt == o->mSpareInt;
}

int TsFwFitPointRepresentation::commit(TsDbSpline* spline, const TsGeMatrix3d& m) const
{
    if (!spline)
        return 0;
    TsGeNurbCurve3d fitted;
    if (!fitNurbs(fitted, &m))
        return 1; // nothing to write: the host keeps its shape
    const NurbsData d = definitionOf(fitted);
    const Tsrn::ErrorStatus es =
        spline->setNurbsData(d.degree, d.rational, false, d.periodic, d.ctrl, d.knots, d.weights, 0.0, 0.0);
    // A result of 0 means that the host was missing or refused the data.
    return es == Tsrn::eOk ? 1 : 0;
}

bool TsFwFitPointRepresentation::similarityToHost(const TsDbSpline* spline, const TsGeMatrix3d& m,
                                                  TsGeMatrix3d& s) const
{
    // Compares the fitted control polygon with the host's, moved through m, and finds the
    // similarity that carries the first onto the second. `s` may already have been written when
    // the answer is false.
    TsGeNurbCurve3d fitted;
    if (!fitNurbs(fitted))
        return false;
    const std::vector<TsGePoint3d> c = definitionOf(fitted).ctrl;
    // A different number of control points means the host is no longer this fit, and the points
    // could not be paired.
    if (c.empty() || static_cast<int>(c.size()) != spline->numControlPoints())
        return false;
    std::vector<TsGePoint3d> host(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (spline->getControlPointAt(static_cast<int>(i), host[i]) != Tsrn::eOk)
            return false;
        host[i] = m * host[i];
    }
    // Finds the first control point that differs from c[0], since a repeated start gives no
    // direction. If all of them coincide, j stays at the last one and similarityInPlane answers
    // false.
    std::size_t j = c.size() - 1;
    for (std::size_t i = 1; i < c.size(); ++i)
        if (!c[i].isEqualTo(c[0])) {
            j = i;
            break;
        }
    if (!similarityInPlane(c[0], c[j], host[0], host[j], s))
        return false;
    // Two pairs of points fix the candidate, and this loop tests it on the whole polygon. A host
    // with one control point dragged fails here, as does a mirrored one unless its points lie on
    // one line.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (!(s * c[i]).isEqualTo(host[i]))
            return false;
    return true;
}

int TsFwFitPointRepresentation::init(const TsDbSpline* spline, const TsGeMatrix3d& m)
{
    if (!spline)
        return 0;
    // The host's fit points are read only while nothing is stored yet. Later calls take the branch
    // further down and at most move the stored points.
    if (mPoints.empty()) {
        const int count = spline->numFitPoints();
        if (count < 2)
            return 0;
        // Read into a local list first, so a failure leaves mPoints empty and a later call can try
        // again.
        std::vector<TsGePoint3d> fit(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            if (spline->getFitPointAt(i, fit[i]) != Tsrn::eOk)
                return 0;
        // The end fit points are stored twice, and the outer copies serve as handles. Where the
        // host has no usable derivative, the handle stays on its fit point, which fitNurbs takes
        // as no tangent.
        mPoints.push_back(m * fit.front());
        for (const TsGePoint3d& f : fit)
            mPoints.push_back(m * f);
        mPoints.push_back(m * fit.back());
        double s0 = 0.0, s1 = 0.0;
        TsGeVector3d d0, d1;
        spline->getStartParam(s0);
        spline->getEndParam(s1);
        spline->getFirstDeriv(s0, d0);
        spline->getFirstDeriv(s1, d1);
        // The parameter length of one span. With five fit points and parameters from 0 to 8, h is
        // 2 and a derivative 3 long puts the handle 6 away. fitNurbs multiplies by the four spans
        // again and gets 24, which is 3 * 8, the derivative over a range of 0 to 1.
        const double h = (s1 - s0) / (count - 1);
        // The start handle lies behind the curve, so the derivative is subtracted here and added
        // at the other end. This keeps the signs that startTangent and endTangent expect.
        if (d0.length() > resabs)
            mPoints.front() = flat(m * fit.front()) - m * (d0 * h);
        if (d1.length() > resabs)
            mPoints.back() = flat(m * fit.back()) + m * (d1 * h);
        return 1;
    }
    // The points are the shape's own definition: follow the host only when it was
    // moved, turned about z or scaled as a whole.
    TsGeMatrix3d s;
    // A host changed in another way is not followed, and the result is still 1.
    if (similarityToHost(spline, m, s))
        transform(s);
    return 1;
}

bool TsFwFitPointRepresentation::isConsistent(const TsDbSpline* spline, const TsGeMatrix3d& m) const
{
    // commit writes NURBS data without fit data, so a host that has fit data was not written by
    // this form.
    if (!spline || spline->hasFitData())
        return false;
    TsGeNurbCurve3d fitted;
    if (!fitNurbs(fitted) || fitted.numControlPoints() != spline->numControlPoints())
        return false;
    TsGePoint3d first, last;
    spline->getControlPointAt(0, first);
    spline->getControlPointAt(spline->numControlPoints() - 1, last);
    // Here m leads from the shape to the host, as in commit, not from the host to the shape as in
    // init.
    const TsGePoint3d s = m * startPoint(), e = m * endPoint();
    // The ends may match in either order, so a host running the other way is accepted too.
    if ((s.isEqualTo(first) && e.isEqualTo(last)) || (s.isEqualTo(last) && e.isEqualTo(first)))
        return true;
    TsGeMatrix3d unused;
    // similarityToHost wants the matrix from the host to the shape, hence the inverse. The
    // similarity itself is not needed, just whether there is one.
    return similarityToHost(spline, m.inverse(), unused);
}

bool TsFwFitPointRepresentation::getManipulatorPoints(std::vector<TsGePoint3d>& out, const TsGeMatrix3d& m) const
{
    // Appends to `out` without clearing it. The tangent handles are included, as the first and
    // last points added.
    for (const TsGePoint3d& p : mPoints)
        out.push_back(m * p);
    return true;
}

TsFwSpline* TsFwFitPointRepresentation::makeEntity() const
{
    std::vector<TsGePoint3d> through;
    for (const TsGePoint3d& p : mPoints)
        if (through.empty() || !p.isEqualTo(through.back()))
            through.push_back(p);
    if (through.size() < 2)
        return nullptr;
    auto* entity = new (std::nothrow) TsFwSpline;
    // The caller owns the returned entity. One that refuses the data is deleted here, and the
    // caller gets null, as after a failed allocation.
    if (entity && entity->setFitData(through, 3, 0.0, startTangent(), endTangent()) != Tsrn::eOk) {
        delete entity;
        return nullptr;
    }
    return entity;
}

Tsrn::ErrorStatus TsFwFitPointRepresentation::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!isFilingKind(filer))
        return filer->filerStatus();
    // dwgInFields reads in this same order: points, real, integer. A change to one needs the same
    // change to the other.
    writePoints(filer, mPoints);
    filer->writeDouble(mSpareReal);
    filer->writeInt32(mSpareInt);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFitPointRepresentation::dwgInFields(TsDbDwgFiler* filer)
{
    if (!isFilingKind(filer))
        return filer->filerStatus();
    std::vector<TsGePoint3d> pts;
    double real = 0.0;
    std::int32_t spare = 0;
    // The members are replaced only after all three reads have succeeded, so a failed read leaves
    // the old shape whole.
    if (readPoints(filer, pts) && readFiniteDouble(filer, real) && filer->readInt32(&spare) == Tsrn::eOk) {
        mPoints = std::move(pts);
        mSpareReal = real;
        mSpareInt = spare;
    }
    return filer->filerStatus();
}

// ---- Control points

TsGePoint3d TsFwControlPointRepresentation::startPoint() const
{
    // This form stores no handles, so the curve's ends are simply the first and last control
    // points.
    return mPoints.empty() ? TsGePoint3d::kOrigin : mPoints.front();
}

TsGePoint3d TsFwControlPointRepresentation::endPoint() const
{
    return mPoints.empty() ? TsGePoint3d::kOrigin : mPoints.back();
}

curve* TsFwControlPointRepresentation::makeCurve() const
{
    // The definition goes to the kernel as stored, with its own tolerances and knots. The
    // rescaling of knots done for fitted curves does not happen here.
    return kernelCurve(mDegree, mRational != 0, mClosed != 0, mPeriodic != 0, mPoints, mWeights, mControlPtTol,
                       mKnots, mKnotTol);
}

void TsFwControlPointRepresentation::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) const
{
    if (!wd)
        return;
    TsDbSpline temp;
    if (temp.setNurbsData(mDegree, mRational != 0, mClosed != 0, mPeriodic != 0, mPoints, mKnots, mWeights,
                          mControlPtTol, mKnotTol) != Tsrn::eOk)
        return;
    temp.transformBy(m);
    temp.worldDraw(wd);
}

void TsFwControlPointRepresentation::copyFrom(const TsFwSplineRepresentation& other)
{
    const auto* o = dynamic_cast<const TsFwControlPointRepresentation*>(&other);
    // Equality is tested within tolerance for the points, so a source that differs by less than
    // that is not copied and this object keeps its own points.
    if (!o || o == this || isEqual(*o))
        return;
    mPoints = o->mPoints;
    mKnots = o->mKnots;
    mWeights = o->mWeights;
    mDegree = o->mDegree;
    mRational = o->mRational;
    mPeriodic = o->mPeriodic;
    mClosed = o->mClosed;
    mControlPtTol = o->mControlPtTol;
    mKnotTol = o->mKnotTol;
}

bool TsFwControlPointRepresentation::isEqual(const TsFwSplineRepresentation& other) const
{
    const auto* o = dynamic_cast<const TsFwControlPointRepresentation*>(&other);
    // Knots, weights and the two tolerances must match exactly; the points need to match only
    // within tolerance.
    return o && pointsEqual(mPoints, o->mPoints) && mKnots == o->mKnots && mWeights == o->mWeights &&
           mDegree == o->mDegree && mRational == o->mRational && mPeriodic == o->mPeriodic &&
           mClosed == o->mClosed && mControlPtTol == o->mControlPtTol && mKnotTol == o->mKnotTol;
}

int TsFwControlPointRepresentation::commit(TsDbSpline* spline, const TsGeMatrix3d& m) const
{
    if (!spline)
        return 0;
    // The points are moved in a copy because the representation itself must stay in its own
    // coordinates.
    std::vector<TsGePoint3d> world(mPoints);
    for (TsGePoint3d& p : world)
        p.transformBy(m);
    return spline->setNurbsData(mDegree, mRational != 0, mClosed != 0, mPeriodic != 0, world, mKnots, mWeights,
                                mControlPtTol, mKnotTol) == Tsrn::eOk
               ? 1
               : 0;
}

int TsFwControlPointRepresentation::init(const TsDbSpline* spline, const TsGeMatrix3d& m)
{
    if (!spline)
        return 0;
    // Everything is read from the host anew on each call, unlike in the fit-point form, which
    // keeps its points once it has them.
    mPoints.clear();
    mKnots.clear();
    mWeights.clear();
    // getNurbsData fills bool variables, but the members are kept as integers, so the flags pass
    // through locals.
    bool rational = false, closed = false, periodic = false;
    spline->getNurbsData(mDegree, rational, closed, periodic, mPoints, mKnots, mWeights, mControlPtTol, mKnotTol);
    mRational = rational;
    mClosed = closed;
    mPeriodic = periodic;
    // Unlike commit, this also sets z to 0 after the move, so the stored control points lie in the
    // shape's plane.
    for (TsGePoint3d& p : mPoints)
        p = flat(m * p);
    return 1;
}

bool TsFwControlPointRepresentation::isConsistent(const TsDbSpline* spline, const TsGeMatrix3d&) const
{
    // Only the number of control points is compared and the matrix is ignored, so a host that was
    // merely moved or reshaped still counts as consistent.
    return spline && !spline->hasFitData() && spline->numControlPoints() == static_cast<int>(mPoints.size());
}

TsFwSpline* TsFwControlPointRepresentation::makeEntity() const
{
    auto* entity = new (std::nothrow) TsFwSpline;
    // As in the fit-point form, an entity that refuses the data is deleted here; otherwise it
    // passes to the caller.
    if (entity && entity->setNurbsData(mDegree, mRational != 0, mClosed != 0, mPeriodic != 0, mPoints, mKnots,
                                       mWeights, mControlPtTol, mKnotTol) != Tsrn::eOk) {
        delete entity;
        return nullptr;
    }
    return entity;
}

Tsrn::ErrorStatus TsFwControlPointRepresentation::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!isFilingKind(filer))
        return filer->filerStatus();
    // The three lists carry their own counts and come first; dwgInFields depends on this order and
    // on the widths used below.
    writePoints(filer, mPoints);
    writeDoubles(filer, mKnots);
    writeDoubles(filer, mWeights);
    filer->writeInt32(mDegree);
    // Bytes in this order although the flags are kept as integers.
    filer->writeUInt8(static_cast<std::uint8_t>(mRational != 0));
    filer->writeUInt8(static_cast<std::uint8_t>(mPeriodic != 0));
    filer->writeUInt8(static_cast<std::uint8_t>(mClosed != 0));
    filer->writeDouble(mControlPtTol);
    filer->writeDouble(mKnotTol);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwControlPointRepresentation::dwgInFields(TsDbDwgFiler* filer)
{
    if (!isFilingKind(filer))
        return filer->filerStatus();
    std::vector<TsGePoint3d> pts;
    std::vector<double> knots, weights;
    std::int32_t degree = 0;
    std::uint8_t rational = 0, periodic = 0, closed = 0;
    double ptTol = 0.0, knotTol = 0.0;
    // The chain stops at the first read that fails. Values go into locals, so the members are
    // untouched on this path.
    if (!readPoints(filer, pts) || !readDoubles(filer, knots) || !readDoubles(filer, weights) ||
        filer->readInt32(&degree) != Tsrn::eOk || filer->readUInt8(&rational) != Tsrn::eOk ||
        filer->readUInt8(&periodic) != Tsrn::eOk || filer->readUInt8(&closed) != Tsrn::eOk ||
        !readFiniteDouble(filer, ptTol) || !readFiniteDouble(filer, knotTol))
        return filer->filerStatus();
    // The degree must be from 1 to 25, and weights must be absent or match the points: with four
    // points, zero or four weights pass and three are refused.
    if (degree < 1 || degree > kMaxDegree || (!weights.empty() && weights.size() != pts.size())) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    // From here on nothing can fail, so the members change together and the definition is never
    // half old and half new.
    mPoints = std::move(pts);
    mKnots = std::move(knots);
    mWeights = std::move(weights);
    mDegree = degree;
    mRational = rational != 0;
    mPeriodic = periodic != 0;
    mClosed = closed != 0;
    mControlPtTol = ptTol;
    mKnotTol = knotTol;
    return filer->filerStatus();
}
