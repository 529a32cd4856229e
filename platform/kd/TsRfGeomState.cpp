/*
 * Compares, copies and files the four kinds of state. The base class does the shared work: `set`
 * checks the kind and hands over to the derived `assign`, `write` puts the kind and the changed
 * mark ahead of what `writeOwn` adds, and `read` picks the derived class from the kind before
 * `readOwn` takes the rest. Each `readOwn` must therefore take its values in the order and with
 * the types its `writeOwn` put them. A state reaches the caller of `read` only when the filer
 * reports no error and the geometry passed its checks.
 */
#include "TsRfGeomState.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

namespace {
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Radii and angles share the point tolerance. Angles are compared as plain numbers, so 0 and 2 pi
// count as different.
bool same(double a, double b) { return std::fabs(a - b) <= TsGeContext::gTol.equalPoint(); }
bool same(const TsGeVector3d& a, const TsGeVector3d& b) { return (a - b).length() <= TsGeContext::gTol.equalVector(); }

void writeVector(TsDbDwgFiler* f, const TsGeVector3d& v) { f->writeVector3d(v); }
} // namespace

TsRfGeomState::~TsRfGeomState() = default;

int TsRfGeomState::set(const TsRfGeomState& other)
{
    if (other.kind() != kind())
        return TsMe::eWrongObject;
    // The kind check above is what makes the unchecked static_cast in each `assign` valid. Only
    // geometry is taken: the changed mark stays as it was, and a caller that wants it raised calls
    // `setChanged` itself.
    assign(other);
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsRfGeomState::write(TsDbDwgFiler* filer) const
{
    // `read` relies on this order of kind, mark, geometry; a change here needs the same change
    // there.
    filer->writeInt32(mKind);
    filer->writeBool(mChanged);
    writeOwn(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsRfGeomState::read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeomState>& out)
{
    std::int32_t kind = 0;
    bool changed = false;
    filer->readInt32(&kind);
    filer->readBool(&changed);
    // Stops before the switch, so that a filer error is returned as itself and not as
    // eInvalidInput for a kind that was never read.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    std::unique_ptr<TsRfGeomState> state;
    switch (kind) {
    case kPoint:
        state = std::make_unique<TsRfPointState>();
        break;
    case kLine:
        state = std::make_unique<TsRfLineState>();
        break;
    case kCircArc:
        state = std::make_unique<TsRfCircArcState>();
        break;
    case kEllipse:
        state = std::make_unique<TsRfEllipseState>();
        break;
    default:
        return Tsrn::eInvalidInput;
    }
    const bool good = state->readOwn(filer);
    // The filer's error is looked at before `good`: values from a broken read may fail the checks
    // too, and the caller should get the cause.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!good)
        return Tsrn::eInvalidInput;
    // The mark belongs to the base and is not part of `readOwn`, so it is put back here. `out` is
    // assigned last; on every earlier return it keeps what the caller had.
    state->mChanged = changed;
    out = std::move(state);
    return Tsrn::eOk;
}

bool TsRfPointState::isEqual(const TsRfGeomState& other) const
{
    const auto* o = dynamic_cast<const TsRfPointState*>(&other);
    return o != nullptr && mPoint.isEqualTo(o->mPoint);
}
void TsRfPointState::assign(const TsRfGeomState& other) { mPoint = static_cast<const TsRfPointState&>(other).mPoint; }
void TsRfPointState::writeOwn(TsDbDwgFiler* filer) const { filer->writePoint3d(mPoint); }
bool TsRfPointState::readOwn(TsDbDwgFiler* filer)
{
    filer->readPoint3d(&mPoint);
    // The coordinates are already in the member at this point; after a false answer `read` drops
    // the whole state.
    return finite(mPoint);
}

bool TsRfLineState::isEqual(const TsRfGeomState& other) const
{
    const auto* o = dynamic_cast<const TsRfLineState*>(&other);
    // The points are compared in order: the line (0,0,0)-(1,0,0) is not equal to (1,0,0)-(0,0,0).
    return o != nullptr && mP1.isEqualTo(o->mP1) && mP2.isEqualTo(o->mP2);
}
void TsRfLineState::assign(const TsRfGeomState& other)
{
    const auto& o = static_cast<const TsRfLineState&>(other);
    mP1 = o.mP1;
    mP2 = o.mP2;
}
void TsRfLineState::writeOwn(TsDbDwgFiler* filer) const
{
    filer->writePoint3d(mP1);
    filer->writePoint3d(mP2);
}
bool TsRfLineState::readOwn(TsDbDwgFiler* filer)
{
    filer->readPoint3d(&mP1);
    filer->readPoint3d(&mP2);
    return finite(mP1) && finite(mP2);
}

bool TsRfCircArcState::isEqual(const TsRfGeomState& other) const
{
    const auto* o = dynamic_cast<const TsRfCircArcState*>(&other);
    if (o == nullptr)
        return false;
    const TsGeCircArc3d &a = mArc, &b = o->mArc;
    // The description is compared, not the curve it traces: the same arc given with another
    // reference vector and shifted angles counts as different.
    return a.center().isEqualTo(b.center()) && same(a.normal(), b.normal()) && same(a.refVec(), b.refVec()) &&
           same(a.radius(), b.radius()) && same(a.startAng(), b.startAng()) && same(a.endAng(), b.endAng());
}
void TsRfCircArcState::assign(const TsRfGeomState& other) { mArc = static_cast<const TsRfCircArcState&>(other).mArc; }
void TsRfCircArcState::writeOwn(TsDbDwgFiler* filer) const
{
    filer->writePoint3d(mArc.center());
    writeVector(filer, mArc.normal());
    writeVector(filer, mArc.refVec());
    filer->writeDouble(mArc.radius());
    filer->writeDouble(mArc.startAng());
    filer->writeDouble(mArc.endAng());
}
bool TsRfCircArcState::readOwn(TsDbDwgFiler* filer)
{
    TsGePoint3d c;
    TsGeVector3d n, r;
    double radius = 0, s = 0, e = 0;
    filer->readPoint3d(&c);
    filer->readVector3d(&n);
    filer->readVector3d(&r);
    filer->readDouble(&radius);
    filer->readDouble(&s);
    filer->readDouble(&e);
    // A NaN radius would slip past `radius <= 0`, as every such comparison with NaN is false, so
    // finiteness is tested on its own. Vectors of zero length are refused because they give no
    // direction.
    if (!finite(c) || !finite(n) || !finite(r) || !std::isfinite(radius) || !std::isfinite(s) || !std::isfinite(e) ||
        radius <= 0 || n.isZeroLength() || r.isZeroLength())
        return false;
    mArc.set(c, n, r, radius, s, e);
    return true;
}

bool TsRfEllipseState::isEqual(const TsRfGeomState& other) const
{
    const auto* o = dynamic_cast<const TsRfEllipseState*>(&other);
    if (o == nullptr)
        return false;
    const TsGeEllipArc3d &a = mArc, &b = o->mArc;
    return a.center().isEqualTo(b.center()) && same(a.majorAxis(), b.majorAxis()) &&
           same(a.minorAxis(), b.minorAxis()) && same(a.majorRadius(), b.majorRadius()) &&
           same(a.minorRadius(), b.minorRadius()) && same(a.startAng(), b.startAng()) && same(a.endAng(), b.endAng());
}
void TsRfEllipseState::assign(const TsRfGeomState& other) { mArc = static_cast<const TsRfEllipseState&>(other).mArc; }
void TsRfEllipseState::writeOwn(TsDbDwgFiler* filer) const
{
    filer->writePoint3d(mArc.center());
    writeVector(filer, mArc.majorAxis());
    writeVector(filer, mArc.minorAxis());
    filer->writeDouble(mArc.majorRadius());
    filer->writeDouble(mArc.minorRadius());
    filer->writeDouble(mArc.startAng());
    filer->writeDouble(mArc.endAng());
}
bool TsRfEllipseState::readOwn(TsDbDwgFiler* filer)
{
    TsGePoint3d c;
    TsGeVector3d a, b;
    double ra = 0, rb = 0, s = 0, e = 0;
    filer->readPoint3d(&c);
    filer->readVector3d(&a);
    filer->readVector3d(&b);
    filer->readDouble(&ra);
    filer->readDouble(&rb);
    filer->readDouble(&s);
    filer->readDouble(&e);
    if (!finite(c) || !finite(a) || !finite(b) || !std::isfinite(ra) || !std::isfinite(rb) || !std::isfinite(s) ||
        !std::isfinite(e) || ra <= 0 || rb <= 0 || a.isZeroLength() || b.isZeroLength())
        return false;
    // Set in one call from the locals once all values passed, so refused input leaves the arc as
    // constructed.
    mArc.set(c, a, b, ra, rb, s, e);
    return true;
}
