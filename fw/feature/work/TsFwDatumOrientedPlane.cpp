/*
 * Keeps the placement of a sketch plane and carries it along when the work plane under it moves.
 * workPlaneFrame turns the work plane and axis into a frame. placeOnWorkPlane takes that frame as
 * the placement itself, while followWorkPlane, run from compute, applies only the change since the
 * frame noted in mFrame. mFrame tells where the work plane was, not where the sketch lies, so the
 * two matrices may differ. Copying and undo carry both, so that following goes on from the right
 * place.
 */
#include "feature/work/TsFwDatumOrientedPlane.h"

#include "depid/FwArrayInstance.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/geometry.h>

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumOrientedPlane, TsFwDatumFeat, "FWDATUMORIENTEDPLANE")

namespace {
bool finiteMatrix(const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c]))
                return false;
    return true;
}
} // namespace

// Each flag counts only as zero or not: flag1 sets bit 0 and flag2 bit 1, so 5 and 0 give 1, 0 and
// 7 give 2, and two nonzero flags give 3.
TsFwDatumOrientedPlane::TsFwDatumOrientedPlane(const DbRef__TsFwPart& part, const TsDbObjectId& workPlane,
                                               const TsDbObjectId& workAxis, int axisType, int flag1, int flag2)
    : TsFwDatumFeat(part, 0, true), mWorkPlane(workPlane), mWorkAxis(workAxis), mAxisType(axisType),
      mFlags((flag1 != 0 ? 1 : 0) | (flag2 != 0 ? 2 : 0))
{}

TsGeMatrix3d TsFwDatumOrientedPlane::getTransform() const
{
    assertReadEnabled();
    return mPlacement;
}

void TsFwDatumOrientedPlane::setPatternTransform(const TsGeMatrix3d& xform)
{
    // Transient: the array sets it back to the identity when it is done.
    mPatternTransform = FwDepId::keptPatternTransform(xform);
}

TsGeMatrix3d TsFwDatumOrientedPlane::matPatternTransform() const
{
    return FwDepId::nodeInstanceTransform(hasPatternTransform(), mPatternTransform);
}

bool TsFwDatumOrientedPlane::getPlaneNormal(unit_vector& out) const
{
    assertReadEnabled();
    // A vector, unlike a point, is not shifted by the matrix's translation, so this is the
    // placement's z axis alone.
    const TsGeVector3d z = mPlacement * TsGeVector3d(0, 0, 1);
    const vector n(z.x, z.y, z.z);
    if (!(n.len() > 0.0) || !std::isfinite(n.len()))
        return false;
    out = normalise(n);
    return true;
}

Fw::Status TsFwDatumOrientedPlane::transformOnPlane(const plane& p, const vector* xDir, TsGeMatrix3d& out)
{
    const vector n0 = p.normal;
    const position& r = p.root_point;
    if (!std::isfinite(n0.len()) || !(n0.len() > 0.0) || !std::isfinite(r.x()) || !std::isfinite(r.y()) ||
        !std::isfinite(r.z()))
        return Fw::eBadInput;
    const vector n = normalise(n0);
    // Takes away the part of v that runs along the unit normal; % is the dot product. With n =
    // (0,0,1), the vector (3,4,5) becomes (3,4,0).
    const auto across = [&](const vector& v) { return v - (v % n) * n; };
    // A projection no longer than this counts as running along the normal; normalising it would
    // make an x direction out of rounding error.
    constexpr double kAlong = 1e-9;
    vector x = xDir != nullptr ? across(*xDir) : vector(0, 0, 0);
    if (!(x.len() > kAlong))
        x = across(vector(1, 0, 0));
    // Both tries cannot fail, since a normal cannot run along x and y at once. For n = (1,0,0)
    // without xDir, the projected x is zero, so x becomes (0,1,0) and y below becomes (0,0,1).
    if (!(x.len() > kAlong))
        x = across(vector(0, 1, 0));
    x = normalise(x);
    // The order matters: n cross x makes x, y, n right-handed, while x cross n would mirror the
    // sketch.
    const vector y = n * x;
    out.setCoordSystem(TsGePoint3d(r.x(), r.y(), r.z()), TsGeVector3d(x.x(), x.y(), x.z()),
                       TsGeVector3d(y.x(), y.y(), y.z()), TsGeVector3d(n.x(), n.y(), n.z()));
    return Fw::eOk;
}

namespace {
// The sketch frame of the plane's work plane (and axis): 5000 without one.
// With asLoaded, the work plane where the drawing file put it.
Fw::Status workPlaneFrame(const TsDbObjectId& workPlane, const TsDbObjectId& workAxis, TsGeMatrix3d& out,
                          bool asLoaded = false)
{
    if (workPlane.isNull())
        return Fw::eGenericError;
    plane p;
    {
        DbRef<TsFwDatumPlane> wp(workPlane, TsDb::kForRead);
        if (!wp.isOpen() || !(asLoaded ? wp->planeAsLoaded(p) : wp->getPlane(p)))
            return Fw::eGenericError;
    }
    straight axis;
    bool withAxis = false;
    // An axis that cannot be opened or gives no line is no error: the frame then takes its x
    // direction from the drawing's axes.
    if (!workAxis.isNull()) {
        DbRef<TsFwDatumAxis> wa(workAxis, TsDb::kForRead);
        withAxis = wa.isOpen() && wa->getAxis(axis);
    }
    const vector xDir = withAxis ? vector(axis.direction) : vector(0, 0, 0);
    return TsFwDatumOrientedPlane::transformOnPlane(p, withAxis ? &xDir : nullptr, out);
}
} // namespace

Fw::Status TsFwDatumOrientedPlane::placeOnWorkPlane()
{
    TsGeMatrix3d frame;
    const Fw::Status st = workPlaneFrame(mWorkPlane, mWorkAxis, frame);
    if (st != Fw::eOk)
        return st;
    assertWriteEnabled();
    mPlacement = frame;
    // Placement and noted frame start out equal, so a follow with the work plane unmoved has
    // nothing to do.
    mFrame = frame;
    mFrameKnown = true;
    return Fw::eOk;
}

Fw::Status TsFwDatumOrientedPlane::followWorkPlane()
{
    TsGeMatrix3d frame;
    const Fw::Status st = workPlaneFrame(mWorkPlane, mWorkAxis, frame);
    if (st != Fw::eOk)
        return st;
    // Just read from a drawing file: the placement follows the work plane from where
    // the file put it, so that a move made before this first update is carried.
    TsGeMatrix3d loaded;
    const bool fromFile = !mFrameKnown && workPlaneFrame(mWorkPlane, mWorkAxis, loaded, true) == Fw::eOk;
    // An unmoved work plane returns before write access is asked for, so such a compute leaves the
    // object unchanged.
    if (mFrameKnown && frame == mFrame)
        return Fw::eOk;
    assertWriteEnabled();
    if (fromFile) {
        mFrame = loaded;
        mFrameKnown = true;
    }
    // The frame is still unknown when neither an earlier call nor the file gave a starting place.
    // There is then no move to measure, and the present frame is only noted.
    if (mFrameKnown) {
        // Read from right to left: the inverse of the old frame takes the placement into the work
        // plane's own coordinates, and the new frame takes it back out. With unturned frames, a
        // sketch at z = 2 over a work plane that goes from z = 0 to z = 10 ends at z = 12.
        const TsGeMatrix3d moved = frame * mFrame.inverse() * mPlacement;
        if (!finiteMatrix(moved))
            return Fw::eBadInput;
        mPlacement = moved;
    }
    mFrame = frame;
    mFrameKnown = true;
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwDatumOrientedPlane::setTransform(const TsGeMatrix3d& m)
{
    if (!finiteMatrix(m))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    // mFrame is left as it is, so once a frame is known the next follow moves this placement only
    // by what the work plane has moved since then.
    mPlacement = m;
    return Tsrn::eOk;
}

Fw::Status TsFwDatumOrientedPlane::transformBy(const TsGeMatrix3d& xform)
{
    // Multiplied from the left because xform acts in part coordinates, after the placement.
    TsGeMatrix3d moved = xform * mPlacement;
    if (!finiteMatrix(moved))
        return Fw::eBadInput;
    // Dividing the three axis columns by their lengths takes the scaling out of them; the origin
    // in column 3 keeps it. Under a scaling by 2, the axis (1,0,0) becomes (2,0,0) and then
    // (1,0,0) again, while an origin at (5,0,0) goes to (10,0,0).
    for (int c = 0; c < 3; ++c) {
        const double len = std::sqrt(moved(0, c) * moved(0, c) + moved(1, c) * moved(1, c) + moved(2, c) * moved(2, c));
        if (!(len > 0.0))
            return Fw::eBadInput;
        for (int r = 0; r < 3; ++r)
            moved(r, c) /= len;
    }
    assertWriteEnabled();
    mPlacement = moved;
    return Fw::eOk;
}

Fw::Status TsFwDatumOrientedPlane::compute(const TsFwComputeContext& context)
{
    const Fw::Status st = TsFwFeature::compute(context);
    if (st != Fw::eOk || mWorkPlane.isNull())
        return st;
    return followWorkPlane();
}

void TsFwDatumOrientedPlane::connectInputs()
{
    // Without a work plane the axis is not connected either, since compute then returns before
    // reading it.
    if (mWorkPlane.isNull())
        return;
    connectDepNode(DbRef__TsFwDepNode(mWorkPlane));
    if (!mWorkAxis.isNull())
        connectDepNode(DbRef__TsFwDepNode(mWorkAxis));
}

TsMeObject* TsFwDatumOrientedPlane::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwDatumFeat::addToDatabase(ctx);
    if (added != nullptr)
        connectInputs();
    return added;
}

TsFwDepNode* TsFwDatumOrientedPlane::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    TsFwDepNode* added = TsFwDatumFeat::addToDatabase(persistence, db, flag);
    if (added != nullptr)
        connectInputs();
    return added;
}

int TsFwDatumOrientedPlane::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumFeat::replicateFrom(source, resolver);
    const auto* plane = TsFwDatumOrientedPlane::cast(&source);
    if (st != TsMe::eOk || plane == nullptr)
        return st;
    // Finds the copy's own input through the resolver. Without a resolver the id is kept, so the
    // copy shares the source's work plane and axis; a null id stays null.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mWorkPlane = input(plane->mWorkPlane);
    mWorkAxis = input(plane->mWorkAxis);
    mAxisType = plane->mAxisType;
    mFlags = plane->mFlags;
    mPlacement = plane->mPlacement;
    // The copy's work plane stands where the source's does: the copy follows it from there.
    mFrame = plane->mFrame;
    mFrameKnown = plane->mFrameKnown;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumOrientedPlane::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumFeat::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // For other filer kinds only the base's fields are written. dwgInFields makes the same test,
    // and the two must name the same kinds or reading runs out of step.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeSoftPointerId(mWorkPlane);
    filer->writeSoftPointerId(mWorkAxis);
    filer->writeInt32(mAxisType);
    filer->writeInt32(mFlags);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(mPlacement.entry[r][c]);
    // The frame the placement follows: without it, a move of the work plane after
    // an undo would be taken as the plane's first place and leave the sketch behind.
    if (kind == TsDb::kUndoFiler) {
        filer->writeBool(mFrameKnown);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                filer->writeDouble(mFrame.entry[r][c]);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumOrientedPlane::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumFeat::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // All values are read into locals and stored only after the checks below, so a failed read
    // leaves this class's members as they were.
    TsDbObjectId plane, axis;
    std::int32_t axisType = 0, flags = 0;
    TsGeMatrix3d m;
    filer->readObjectId(&plane);
    filer->readObjectId(&axis);
    filer->readInt32(&axisType);
    filer->readInt32(&flags);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->readDouble(&m.entry[r][c]);
    // A file record holds no frame, so this stays false and the next follow starts from the work
    // plane as loaded.
    bool frameKnown = false;
    TsGeMatrix3d frame;
    if (kind == TsDb::kUndoFiler) {
        filer->readBool(&frameKnown);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                filer->readDouble(&frame.entry[r][c]);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!finiteMatrix(m) || (frameKnown && !finiteMatrix(frame)))
        return Tsrn::eInvalidInput; // a damaged record: the plane keeps what it had
    mWorkPlane = plane;
    mWorkAxis = axis;
    mAxisType = axisType;
    mFlags = flags;
    mPlacement = m;
    mFrame = frame;
    mFrameKnown = frameKnown;
    return Tsrn::eOk;
}
