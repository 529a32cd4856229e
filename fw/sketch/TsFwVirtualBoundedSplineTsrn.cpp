/*
 * Ties a sketch spline record to a host spline through the id in mId. The shape itself lives in
 * the representation, which a constructor makes empty for the host or clones from another record.
 * initCache then fills it from the host, commitUpdate writes it back, and geometryHasChanged and
 * isConsistentRepresentation compare the two. The host is held open no longer than the call that
 * needs it.
 */
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"

#include "sketch/TsFwSketchEntities.h"

#include "app/TsFwEditorReactor.h"

#include <gkr/geometry.h>
#include <tsdb/entities/TsDbSpline.h>

#include <memory>

FW_DEFINE_DATABASE(TsFwVirtualBoundedSplineTsrn, TsFwVirtualBoundedSpline, "KLVX_VSPLINE")

TsDbSpline* TsFwVirtualBoundedSplineTsrn::openSpline(TsDb::OpenMode mode) const
{
    // A spline returned from here is open and the caller must close it. An object of another type
    // is closed here, because a caller that gets null has nothing left to close.
    const TsDbObjectId oid = FwHostBinding::entityId(mId);
    TsDbObject* o = nullptr;
    if (oid.isNull() || tsdbOpenObject(o, oid, mode) != Tsrn::eOk)
        return nullptr;
    if (auto* s = TsDbSpline::cast(o))
        return s;
    o->close();
    return nullptr;
}

TsFwVirtualBoundedSplineTsrn::TsFwVirtualBoundedSplineTsrn(const TsFwTdsID& id)
{
    mId = id;
    sketchCapture();
    if (TsDbSpline* s = openSpline(TsDb::kForRead)) {
        setRepresentation(makeRepresentationForHost(s));
        s->close();
    }
}

// The shape and its kind come from the other record, even where the spline behind id would call
// for the other kind.
TsFwVirtualBoundedSplineTsrn::TsFwVirtualBoundedSplineTsrn(const TsFwVirtualBoundedSplineTsrn& other,
                                                           const TsFwTdsID& id)
{
    mId = id;
    sketchCapture();
    if (other.representation() != nullptr)
        setRepresentation(cloneRepresentation(*other.representation()));
}

int TsFwVirtualBoundedSplineTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || representation() == nullptr)
        return 0;
    TsDbSpline* s = openSpline(TsDb::kForRead);
    if (s == nullptr)
        return 0;
    assertWriteEnabled();
    orFlags(testConstructionLinetype(s));
    // Here a * b leads from world to sketch, while commitUpdate uses b * a for the way back. The
    // swapped order makes the two products inverse to each other when the caller passes each
    // matrix inverted.
    const int r = ownRepresentation()->init(s, a * b);
    s->close();
    return r;
}

// A result of 1 also covers the cases where nothing is written: no host, no representation, or a
// host that may not be updated now. 0 means the host could not be opened or refused the shape.
int TsFwVirtualBoundedSplineTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity())
        return 1;
    if (representation() == nullptr || isHostEntityUpdatable(mId.tdsName()) == 0 ||
        TsFwEditorReactor::dcAcrossDatabases() != 0)
        return 1;
    TsDbSpline* s = openSpline(TsDb::kForWrite);
    if (s == nullptr)
        return 0;
    const int r = representation()->commit(s, b * a);
    s->close();
    return r;
}

bool TsFwVirtualBoundedSplineTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || representation() == nullptr)
        return false;
    TsDbSpline* s = openSpline(TsDb::kForRead);
    if (s == nullptr)
        return false;
    // The host is read into a second representation, so the test leaves the record's own shape
    // alone.
    std::unique_ptr<TsFwSplineRepresentation> fresh = makeRepresentationForHost(s);
    if (fresh)
        fresh->init(s, a * b);
    s->close();
    if (!fresh)
        return false;
    if (fresh->isControlPoint() == representation()->isControlPoint())
        return !fresh->isEqual(*representation());
    // The kinds differ once the host has gained or lost its fit data, and then only the resulting
    // curves can be compared. One missing curve counts as a change, two missing curves do not.
    std::unique_ptr<curve> mine(representation()->makeCurve());
    std::unique_ptr<curve> theirs(fresh->makeCurve());
    if (!mine || !theirs)
        return static_cast<bool>(mine) != static_cast<bool>(theirs);
    return !(*mine == *theirs);
}

int TsFwVirtualBoundedSplineTsrn::isConsistentRepresentation(const TsGeMatrix3d& m) const
{
    if (!hasEntity() || representation() == nullptr)
        return 1;
    TsDbSpline* s = openSpline(TsDb::kForRead);
    if (s == nullptr)
        return 1;
    const bool ok = representation()->isConsistent(s, m);
    s->close();
    return ok ? 1 : 0;
}

bool TsFwVirtualBoundedSplineTsrn::morph()
{
    assertWriteEnabled();
    return false;
}

Fw::Status TsFwVirtualBoundedSplineTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    // A record that already has a host keeps it, so a repeated call appends no second spline.
    if (hasEntity())
        return Fw::eOk;
    TsFwSpline* e = representation() != nullptr ? representation()->makeEntity() : nullptr;
    if (e == nullptr)
        return static_cast<Fw::Status>(6);
    return FwHostBinding::append(owner, e, entityInfo(), mId);
}

void TsFwVirtualBoundedSplineTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    if (representation() != nullptr)
        representation()->drawRubber(wd, m);
}

int TsFwVirtualBoundedSplineTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualBoundedSpline::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualBoundedSplineTsrn::cast(&source))
        FwHostBinding::capture(from->mId, entityInfo(), from->database());
    return replicateBinding(resolver, source);
}

Tsrn::ErrorStatus TsFwVirtualBoundedSplineTsrn::copyFields(TsFwVirtualBoundedSplineTsrn* target) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualBoundedSpline::copyFields(target);
    if (es != Tsrn::eOk)
        return es;
    target->mId = mId;
    // The highlighted bit is left out, so a copy does not start out marked as highlighted because
    // its source was.
    target->mFlags = mFlags & ~FwHostBinding::kHighlighted;
    return Tsrn::eOk;
}
