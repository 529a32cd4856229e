/*
 * Writes and reads vectors, points, NURBS curves and composite curves as a plain sequence of
 * values, with no field names or record lengths. Each reader must therefore ask for exactly the
 * values its writer put out, in the same order. Composite curves go member by member through
 * writeCurve and readCurve, which put a kind number ahead of the fields and hand NURBS members
 * back to the public overloads. Readers collect into locals and assign the target as their last
 * step, so a failure midway leaves it untouched.
 */
#include <tsge/TsGeFileIO.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeCompositeCurve3d.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGeNurbCurve3d.h>

#include <memory>

namespace {

constexpr int32_t kMaxCount = 10000000; // refuse absurd counts from damaged data

// The version acts only as a gate: it does not change the layout, and older versions are accepted.
// A null filer is refused here, before anything dereferences it.
bool supported(TsGeFiler* filer, const TsGeLibVersion& version)
{
    return filer != nullptr && !(version > TsGeLibVersion::kReleaseCurrent);
}

// Accepts 0 to kMaxCount inclusive. The sign test matters because the count arrives as a signed
// number and then bounds a loop.
bool readCount(TsGeFiler* f, int32_t& n)
{
    return f->readLong(n) && n >= 0 && n <= kMaxCount;
}

bool writeCurve(TsGeFiler* f, const TsGeCurve3d& c)
{
    // The kind goes out before the switch, so for an unsupported kind the number is already in the
    // stream when false is returned.
    if (!f->writeLong(static_cast<int32_t>(c.type())))
        return false;
    switch (c.type()) {
    case TsGe::kLineSeg3d: {
        // The cast is unchecked and relies on type() naming the actual class of the curve.
        const auto& s = static_cast<const TsGeLineSeg3d&>(c);
        return f->writePoint3d(s.startPoint()) && f->writePoint3d(s.endPoint());
    }
    case TsGe::kCircArc3d: {
        const auto& a = static_cast<const TsGeCircArc3d&>(c);
        // The && chain fixes the field order from left to right and stops at the first value that
        // fails; readCurve has to match it.
        return f->writePoint3d(a.center()) && f->writeVector3d(a.normal()) && f->writeVector3d(a.refVec()) &&
               f->writeDouble(a.radius()) && f->writeDouble(a.startAng()) && f->writeDouble(a.endAng());
    }
    case TsGe::kEllipArc3d: {
        const auto& e = static_cast<const TsGeEllipArc3d&>(c);
        return f->writePoint3d(e.center()) && f->writeVector3d(e.majorAxis()) && f->writeVector3d(e.minorAxis()) &&
               f->writeDouble(e.majorRadius()) && f->writeDouble(e.minorRadius()) && f->writeDouble(e.startAng()) &&
               f->writeDouble(e.endAng());
    }
    case TsGe::kNurbCurve3d:
        return TsGeFileIO::outFields(f, static_cast<const TsGeNurbCurve3d&>(c));
    // A composite inside a composite ends up here, since kCompositeCrv3d has no case.
    default:
        return false;
    }
}

// Returns null both for a failed read and for a kind without a case. Values already read stay
// consumed, as the filer offers no way to step back.
std::unique_ptr<TsGeCurve3d> readCurve(TsGeFiler* f)
{
    int32_t kind = 0;
    if (!f->readLong(kind))
        return nullptr;
    switch (kind) {
    case TsGe::kLineSeg3d: {
        TsGePoint3d s, e;
        if (!f->readPoint3d(s) || !f->readPoint3d(e))
            return nullptr;
        return std::make_unique<TsGeLineSeg3d>(s, e);
    }
    case TsGe::kCircArc3d: {
        TsGePoint3d c;
        TsGeVector3d n, r;
        double rad, s, e;
        if (!f->readPoint3d(c) || !f->readVector3d(n) || !f->readVector3d(r) || !f->readDouble(rad) ||
            !f->readDouble(s) || !f->readDouble(e))
            return nullptr;
        return std::make_unique<TsGeCircArc3d>(c, n, r, rad, s, e);
    }
    case TsGe::kEllipArc3d: {
        TsGePoint3d c;
        TsGeVector3d ma, mi;
        double r1, r2, s, e;
        if (!f->readPoint3d(c) || !f->readVector3d(ma) || !f->readVector3d(mi) || !f->readDouble(r1) ||
            !f->readDouble(r2) || !f->readDouble(s) || !f->readDouble(e))
            return nullptr;
        // The constructor passes the values through setAxes and setAngles, so the axes are made
        // unit and perpendicular again after reading.
        return std::make_unique<TsGeEllipArc3d>(c, ma, mi, r1, r2, s, e);
    }
    case TsGe::kNurbCurve3d: {
        auto n = std::make_unique<TsGeNurbCurve3d>();
        if (!TsGeFileIO::inFields(f, *n))
            return nullptr;
        return n;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool TsGeFileIO::outFields(TsGeFiler* filer, const TsGeVector3d& v, const TsGeLibVersion& version)
{
    return supported(filer, version) && filer->writeVector3d(v);
}

bool TsGeFileIO::inFields(TsGeFiler* filer, TsGeVector3d& v, const TsGeLibVersion& version)
{
    // Reading into a local keeps v whole if, say, x arrives but y does not.
    TsGeVector3d r;
    if (!supported(filer, version) || !filer->readVector3d(r))
        return false;
    v = r;
    return true;
}

bool TsGeFileIO::outFields(TsGeFiler* filer, const TsGePoint3d& p, const TsGeLibVersion& version)
{
    return supported(filer, version) && filer->writePoint3d(p);
}

bool TsGeFileIO::inFields(TsGeFiler* filer, TsGePoint3d& p, const TsGeLibVersion& version)
{
    TsGePoint3d r;
    if (!supported(filer, version) || !filer->readPoint3d(r))
        return false;
    p = r;
    return true;
}

bool TsGeFileIO::outFields(TsGeFiler* filer, const TsGeNurbCurve3d& curve, const TsGeLibVersion& version)
{
    if (!supported(filer, version))
        return false;
    int degree;
    bool rational, periodic;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> pts;
    std::vector<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, pts, weights);
    // The order is degree, two flags, knot tolerance, knot count, knots, point count, points. A
    // rational curve of degree 2 with 6 knots and 3 points takes 5 + 6 + 1 + 3 * 4 = 24 values.
    bool ok = filer->writeLong(degree) && filer->writeBool(rational) && filer->writeBool(periodic) &&
              filer->writeDouble(knots.tolerance()) && filer->writeLong(knots.length());
    for (int i = 0; ok && i < knots.length(); ++i)
        ok = filer->writeDouble(knots[i]);
    ok = ok && filer->writeLong(static_cast<int32_t>(pts.size()));
    // Each weight follows its own point rather than forming a separate array, and weights is
    // indexed only for a rational curve.
    for (size_t i = 0; ok && i < pts.size(); ++i)
        ok = filer->writePoint3d(pts[i]) && (!rational || filer->writeDouble(weights[i]));
    return ok;
}

bool TsGeFileIO::inFields(TsGeFiler* filer, TsGeNurbCurve3d& curve, const TsGeLibVersion& version)
{
    if (!supported(filer, version))
        return false;
    int32_t degree = 0, nKnots = 0, nPts = 0;
    bool rational = false, periodic = false;
    double tol = 0.0;
    if (!filer->readLong(degree) || !filer->readBool(rational) || !filer->readBool(periodic) ||
        !filer->readDouble(tol) || !readCount(filer, nKnots))
        return false;
    // The arrays grow as values arrive: a damaged count meets the end of the data before
    // it can claim memory for values that are not there.
    std::vector<double> knots;
    for (int32_t i = 0; i < nKnots; ++i) {
        double k;
        if (!filer->readDouble(k))
            return false;
        knots.push_back(k);
    }
    if (!readCount(filer, nPts))
        return false;
    std::vector<TsGePoint3d> pts;
    std::vector<double> weights;
    for (int32_t i = 0; i < nPts; ++i) {
        TsGePoint3d p;
        if (!filer->readPoint3d(p))
            return false;
        pts.push_back(p);
        // The flag read earlier decides whether a weight is in the stream at all; reading one for
        // a non-rational curve would swallow the next x coordinate.
        if (rational) {
            double w;
            if (!filer->readDouble(w))
                return false;
            weights.push_back(w);
        }
    }
    // A definition that does not describe a curve is refused, the target kept.
    TsGeNurbCurve3d read;
    // The rational flag is not passed on: a non-rational curve is conveyed by an empty weights
    // array.
    read.set(degree, TsGeKnotVector(knots, tol), pts, weights, periodic);
    if (!read.isValid())
        return false;
    curve = read;
    return true;
}

bool TsGeFileIO::outFields(TsGeFiler* filer, const TsGeCompositeCurve3d& curve, const TsGeLibVersion& version)
{
    // The member count comes first so that the reader knows how many curves follow. A failure
    // later on leaves the count and the earlier members written.
    if (!supported(filer, version) || !filer->writeLong(curve.numCurves()))
        return false;
    for (int i = 0; i < curve.numCurves(); ++i)
        if (!writeCurve(filer, *curve.curveAt(i)))
            return false;
    return true;
}

bool TsGeFileIO::inFields(TsGeFiler* filer, TsGeCompositeCurve3d& curve, const TsGeLibVersion& version)
{
    int32_t n = 0;
    if (!supported(filer, version) || !readCount(filer, n))
        return false;
    TsGeCompositeCurve3d result;
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<TsGeCurve3d> c = readCurve(filer);
        // Stops at the first member that cannot be read or that append refuses; the members
        // gathered so far are dropped with result.
        if (!c || !result.append(c.release()))
            return false;
    }
    // A count of zero skips the loop and replaces the target with an empty composite.
    curve = result;
    return true;
}
