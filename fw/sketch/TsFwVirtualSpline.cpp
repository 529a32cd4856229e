/*
 * Answers curve queries for a spline kept as a representation, by building a kernel curve from it
 * and caching that curve. Each query goes through withInternalCurve to pMakeAcisCurve and
 * internalCurve, which compares the representation with a snapshot to see whether the cached curve
 * is out of date. Edits such as the segment setters and transform therefore change only the
 * representation, and the next query rebuilds the curve. Replacing or swapping the representation
 * drops the cache at once. Without a representation the queries answer zero values.
 */
#include "sketch/TsFwVirtualSpline.h"

#include "sketch/TsFwVirtualLine.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwVirtualSpline, TsFwVirtualCurve)
FW_DEFINE_RUNTIME(TsFwVirtualBoundedSpline, TsFwVirtualSpline)

int TsFwVirtualSpline::mbInternalUseCurve = 0;

namespace {
position kernelPoint(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
TsGePoint3d gePoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d geVector(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// Runs a query on the record's own curve (internal use), restoring the flag.
template <class F>
auto withInternalCurve(const TsFwVirtualSpline& spline, F&& query)
{
    // The flag is static, so it is shared by all splines; it goes back to its former value before
    // the query runs. The curve handed to the query still belongs to the record, so the query must
    // not delete it or keep it past a change of shape.
    const int was = TsFwVirtualSpline::mbInternalUseCurve;
    TsFwVirtualSpline::mbInternalUseCurve = 1;
    const curve* c = spline.pMakeAcisCurve();
    TsFwVirtualSpline::mbInternalUseCurve = was;
    return query(c);
}
} // namespace

TsFwVirtualBoundedSpline::~TsFwVirtualBoundedSpline() { dropCache(); }

void TsFwVirtualBoundedSpline::dropCache() const
{
    delete mCurve;
    mCurve = nullptr;
}

void TsFwVirtualBoundedSpline::setRepresentation(std::unique_ptr<TsFwSplineRepresentation> rep)
{
    dropCache();
    mRep = std::move(rep);
    // The snapshot is a separate copy, because later edits change mRep in place and must show up
    // as a difference.
    mSnapshot = mRep ? cloneRepresentation(*mRep) : nullptr;
}

const curve* TsFwVirtualBoundedSpline::internalCurve() const
{
    if (!mRep)
        return nullptr;
    // The segment setters and transform do not touch mCurve, so this comparison is what catches
    // their changes. Without it queries would go on answering for the old shape.
    if (mCurve != nullptr && (!mSnapshot || !mSnapshot->isEqual(*mRep))) {
        mSnapshot = cloneRepresentation(*mRep);
        dropCache();
    }
    if (mCurve == nullptr) {
        mCurve = mRep->makeCurve();
        if (!mSnapshot)
            mSnapshot = cloneRepresentation(*mRep);
    }
    return mCurve;
}

curve* TsFwVirtualBoundedSpline::pMakeAcisCurve() const
{
    // The flag decides who owns the result. A caller that means to delete the curve must not ask
    // while the flag is 1, or mCurve would be left pointing at a deleted curve.
    if (mbInternalUseCurve == 1)
        return const_cast<curve*>(internalCurve());
    return mRep ? mRep->makeCurve() : nullptr;
}

TsGePoint3d TsFwVirtualBoundedSpline::startPoint() const { return mRep ? mRep->startPoint() : TsGePoint3d(); }

TsGePoint3d TsFwVirtualBoundedSpline::endPoint() const { return mRep ? mRep->endPoint() : TsGePoint3d(); }

TsGePoint3d TsFwVirtualBoundedSpline::midPoint() const
{
    // This is the middle in parameter, not in length: with end parameters 0 and 4 the curve is
    // evaluated at 2.
    return pointAtParam((paramAtPoint(startPoint()) + paramAtPoint(endPoint())) * 0.5);
}

double TsFwVirtualBoundedSpline::paramAtPoint(const TsGePoint3d& p) const
{
    return withInternalCurve(*this, [&](const curve* c) { return c != nullptr ? c->param(kernelPoint(p)) : 0.0; });
}

TsGePoint3d TsFwVirtualBoundedSpline::pointAtParam(double t) const
{
    return withInternalCurve(*this,
                             [&](const curve* c) { return c != nullptr ? gePoint(c->eval_position(t)) : TsGePoint3d(); });
}

TsGePoint3d TsFwVirtualBoundedSpline::project(const TsGePoint3d& p) const
{
    return withInternalCurve(*this, [&](const curve* c) {
        if (c == nullptr)
            return TsGePoint3d();
        position foot;
        c->point_perp(kernelPoint(p), foot);
        return gePoint(foot);
    });
}

TsGeVector3d TsFwVirtualBoundedSpline::firstDeriv(double t) const
{
    return withInternalCurve(*this, [&](const curve* c) {
        if (c == nullptr)
            return TsGeVector3d(0, 0, 0);
        position p;
        vector d1;
        c->eval(t, p, &d1);
        return geVector(d1);
    });
}

TsGeVector3d TsFwVirtualBoundedSpline::secondDeriv(double t) const
{
    return withInternalCurve(*this, [&](const curve* c) {
        if (c == nullptr)
            return TsGeVector3d(0, 0, 0);
        position p;
        vector d1, d2;
        c->eval(t, p, &d1, &d2);
        return geVector(d2);
    });
}

double TsFwVirtualBoundedSpline::arcLength(const TsGePoint3d* a, const TsGePoint3d* b) const
{
    // One missing point is enough to fall back to the whole curve. The order of the points does
    // not matter: parameters 4 and 1.5 give 2.5 either way.
    if (a == nullptr || b == nullptr)
        return std::fabs(paramAtPoint(endPoint()) - paramAtPoint(startPoint()));
    return std::fabs(paramAtPoint(*b) - paramAtPoint(*a));
}

int TsFwVirtualBoundedSpline::getSegmentCount() const
{
    const auto* pts = definingPoints();
    // Four points give three segments and a single point gives none. The empty test keeps an empty
    // polygon at 0 instead of -1.
    return pts != nullptr && !pts->empty() ? static_cast<int>(pts->size()) - 1 : 0;
}

TsGePoint3d TsFwVirtualBoundedSpline::getSegmentStart(int k) const
{
    // Segment numbers start at 1 and point indices at 0: with four points, segment 3 runs from
    // index 2 to index 3. Without a representation the count is 0, so the range test fails before
    // definingPoints is dereferenced.
    return k >= 1 && k <= getSegmentCount() ? (*definingPoints())[static_cast<std::size_t>(k - 1)] : TsGePoint3d();
}

TsGePoint3d TsFwVirtualBoundedSpline::getSegmentEnd(int k) const
{
    return k >= 1 && k <= getSegmentCount() ? (*definingPoints())[static_cast<std::size_t>(k)] : TsGePoint3d();
}

void TsFwVirtualBoundedSpline::setSegmentStart(int k, const TsGePoint3d& p)
{
    if (k < 1 || k > getSegmentCount() || !sketchFinite(p))
        return;
    assertWriteEnabled();
    mRep->points()[static_cast<std::size_t>(k - 1)] = p;
}

void TsFwVirtualBoundedSpline::setSegmentEnd(int k, const TsGePoint3d& p)
{
    if (k < 1 || k > getSegmentCount() || !sketchFinite(p))
        return;
    assertWriteEnabled();
    // Neighbouring segments share this point, so moving the end of segment k also moves the start
    // of segment k + 1.
    mRep->points()[static_cast<std::size_t>(k)] = p;
}

bool TsFwVirtualBoundedSpline::getManipulatorPoints(std::vector<TsGePoint3d>& out, const TsGeMatrix3d& m) const
{
    return mRep && mRep->getManipulatorPoints(out, m);
}

void TsFwVirtualBoundedSpline::swapRepresentations(TsFwVirtualBoundedSpline& other)
{
    assertWriteEnabled();
    std::swap(mRep, other.mRep);
    // Each snapshot travels with the shape it was taken from. The cached curves do not travel;
    // both are dropped, as each was made from the shape its record has just given away.
    std::swap(mSnapshot, other.mSnapshot);
    dropCache();
    other.dropCache();
}

Tsrn::ErrorStatus TsFwVirtualBoundedSpline::copyFields(TsFwVirtualBoundedSpline* target) const
{
    if (target == nullptr || target == this)
        return Tsrn::eInvalidInput;
    // The qualified call copies just the base fields and bypasses this class's own override, which
    // would replace the representation too.
    target->TsFwVirtualGeometry::replicateVirtualGeometry(nullptr, *this);
    target->dropCache();
    target->mRep = mRep ? cloneRepresentation(*mRep) : nullptr;
    target->mSnapshot = mSnapshot ? cloneRepresentation(*mSnapshot) : nullptr;
    return Tsrn::eOk;
}

int TsFwVirtualBoundedSpline::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    if (mRep)
        mRep->transform(m);
    return 1;
}

int TsFwVirtualBoundedSpline::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualSpline::replicateVirtualGeometry(resolver, source);
    // A source that is not a bounded spline leaves the present shape in place.
    if (const auto* from = TsFwVirtualBoundedSpline::cast(&source))
        setRepresentation(from->mRep ? cloneRepresentation(*from->mRep) : nullptr);
    return 1;
}

bool TsFwVirtualBoundedSpline::auditNode()
{
    // True means broken. Fewer than two points also counts as broken, since they form no segment.
    if (TsFwVirtualSpline::auditNode() || !mRep || mRep->points().size() < 2)
        return true;
    for (const TsGePoint3d& p : mRep->points())
        if (!sketchFinite(p))
            return true;
    return false;
}

Tsrn::ErrorStatus TsFwVirtualBoundedSpline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualSpline::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    if (!mRep) {
        // A record whose host was no spline files an empty control-point shape.
        return writeRepresentation(*makeRepresentationOfKind(true), filer);
    }
    return writeRepresentation(*mRep, filer);
}

Tsrn::ErrorStatus TsFwVirtualBoundedSpline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualSpline::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    auto rep = readRepresentation(filer);
    // A failed read returns before setRepresentation, so the record keeps its earlier shape. The
    // filer's own error takes precedence over eBadDwgFile.
    if (!rep)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eBadDwgFile;
    setRepresentation(std::move(rep));
    return filer->filerStatus();
}
