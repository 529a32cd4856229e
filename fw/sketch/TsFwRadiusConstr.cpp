/*
 * Drives radius, diameter and ellipse radius constraints and keeps their host dimensions on the
 * solved curve. The base class holds the kind of radius and the solver node; the bound classes add
 * the host dimension's name and a dimension info. After a solve, commitUpdate finds the connected
 * virtual circle or ellipse, opens the host dimension and moves its points through the two given
 * matrices. drawingReferences instead builds a resolver-backed reference to the same curve for a
 * drawing dimension. Each class files its base's fields first, then its own, and reading must
 * follow the same order.
 */
#include "sketch/TsFwRadiusConstr.h"

#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwSketchGeomRes.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTdsName.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwRadiusConstr, TsFwExplicitConstr, "FWRADCNS")
FW_DEFINE_DATABASE(TsFwDiameterConstr, TsFwRadiusConstr, "FWDIACNS")
FW_DEFINE_DATABASE(TsFwTsrnRadiusConstr, TsFwRadiusConstr, "FWTSRNRADCNS")
FW_DEFINE_DATABASE(TsFwTsrnDiameterConstr, TsFwDiameterConstr, "FWTSRNDIACNS")
FW_DEFINE_DATABASE(TsFwTsrnEllipseRadiusConstr, TsFwRadiusConstr, "FWELLRADCNS")

namespace {
// Tells whether the radius kind is part of the stream. Writing and reading both ask this function,
// because a byte written but not read would shift every field after it.
bool filesKind(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// The virtual geometry of the dimension's one connected node, when of kind V.
template <class V>
TsDbObjectId connectedRecord(const TsFwGeomConstraint& c)
{
    // Answers a null id when the constraint has no geometry or more than one, when the node cannot
    // be opened, or when its virtual geometry is of another class. The callers then find their
    // record not open and leave the host dimension alone.
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    c.getConnectedGeometry(geometry);
    if (geometry.length() != 1)
        return TsDbObjectId();
    DbRef<TsFwConstrainedGeometry> node(geometry[0].id(), TsDb::kForRead);
    if (!node.isOpen())
        return TsDbObjectId();
    DbRef<V> record(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return record.isOpen() && V::cast(record.get()) != nullptr ? record.id() : TsDbObjectId();
}

// Where the host dimension meets the curve, in sketch coordinates: the way
// its chord point lies now, turned onto the arc's middle when it lies
// outside the arc.
TsGeVector3d chordDirection(const TsGePoint3d& oldCentre, const TsGePoint3d& oldChord, const TsGePoint3d& centre,
                            const TsGePoint3d* start, const TsGePoint3d* end, const TsGeVector3d* normal)
{
    // With the old chord point on the old centre there is no direction to keep, so the X axis
    // stands in; normalizing a zero vector would give nothing usable.
    TsGeVector3d d = oldChord - oldCentre;
    d = d.length() < 1e-12 ? TsGeVector3d(1, 0, 0) : d.normal();
    if (start == nullptr || end == nullptr || normal == nullptr)
        return d;
    // Both angles are measured from the arc's start about its normal. For an arc from (1, 0) to
    // (0, 1) about the origin the sweep is 90 degrees. A chord direction of (0, -1) lies at 270
    // degrees, outside the arc, so the start direction is turned by 45 degrees to about (0.707,
    // 0.707).
    const double sweep = TsFwVirtualCircle::angleBetween(centre, *start, *end, normal);
    const double at = TsFwVirtualCircle::angleBetween(centre, *start, centre + d, normal);
    if (at <= sweep)
        return d;
    TsGeVector3d mid = (*start - centre).normal();
    return mid.rotateBy(sweep / 2.0, *normal);
}

// The radial dimension on the solved circle or arc (the arc values null for a full circle).
void updateRadialDimPoints(const TsGePoint3d& centre, double radius, const TsGeMatrix3d& m, TsDbRadialDimension* d,
                           const TsGePoint3d* start, const TsGePoint3d* end, const TsGeVector3d* normal)
{
    // The dimension's points are in the coordinates `m` leads to, while the solved curve is in
    // sketch coordinates. The old points are brought back first so that the direction can be
    // compared with the arc.
    const TsGeMatrix3d back = m.inverse();
    TsGePoint3d oldCentre = d->center(), oldChord = d->chordPoint();
    oldCentre.transformBy(back);
    oldChord.transformBy(back);
    const TsGeVector3d dir = chordDirection(oldCentre, oldChord, centre, start, end, normal);
    // Keeps the direction and takes the new radius. With `m` as identity, centre (0, 0), old chord
    // point (3, 4) and a radius going from 5 to 8, the direction is (0.6, 0.8) and the new chord
    // point (4.8, 6.4).
    TsGePoint3d c = centre, chord = centre + dir * radius;
    c.transformBy(m);
    chord.transformBy(m);
    // Must come before setChordPoint: the shift is taken from the chord point the dimension still
    // has, and would be zero afterwards. The pointMoved tests then keep an unchanged dimension
    // from being written.
    TsFwExplicitConstr::carryPlacedText(d, chord - d->chordPoint());
    if (TsFwExplicitConstr::pointMoved(d->center(), c))
        d->setCenter(c);
    if (TsFwExplicitConstr::pointMoved(d->chordPoint(), chord))
        d->setChordPoint(chord);
}

// Places the two chord points on opposite sides of the solved centre, along the line they lie on
// now. Chord points (5, 0) and (-5, 0) with a new centre (1, 0) and radius 3 become (4, 0) and
// (-2, 0). There is no arc test here, unlike for the radial dimension, so a point may lie off a
// bounded arc.
void updateDiameterDimPoints(const TsGePoint3d& centre, double radius, const TsGeMatrix3d& m,
                             TsDbDiametricDimension* d)
{
    TsGePoint3d near = d->chordPoint(), far = d->farChordPoint();
    const TsGeMatrix3d back = m.inverse();
    near.transformBy(back);
    far.transformBy(back);
    TsGeVector3d dir = near - far;
    // Coinciding chord points give no direction, so the sketch's X axis is used.
    dir = dir.length() < 1e-12 ? TsGeVector3d(1, 0, 0) : dir.normal();
    TsGePoint3d a = centre + dir * radius, b = centre - dir * radius;
    a.transformBy(m);
    b.transformBy(m);
    // As for the radial dimension, the text shift needs the old chord point, so this goes before
    // the points are set.
    TsFwExplicitConstr::carryPlacedText(d, a - d->chordPoint());
    if (TsFwExplicitConstr::pointMoved(d->chordPoint(), a))
        d->setChordPoint(a);
    if (TsFwExplicitConstr::pointMoved(d->farChordPoint(), b))
        d->setFarChordPoint(b);
}

// Opens the constraint's host dimension and answers it as the wanted class, or null if it cannot
// be opened. The pointer is into `entity`, so the caller must keep that reference alive while
// using it.
template <class D>
D* hostOf(const TsFwExplicitConstr& c, DbRef<TsDbDimension>& entity)
{
    if (c.dimEntity(entity) != Fw::eOk)
        return nullptr;
    return D::cast(entity.get()); // a host dimension of another class is left as it is
}

// Answers the filer's status so that the filing macro can test the write inside one condition.
Tsrn::ErrorStatus writeName(TsDbDwgFiler* filer, const TdsName& name)
{
    writeTdsName(filer, name);
    return filer->filerStatus();
}
} // namespace

// Anything other than the plain and minor radius is given to the solver as the major radius, which
// matches how dwgInFields treats unknown kind values.
int TsFwRadiusConstr::DCM_type() const
{
    switch (mKind) {
    case kRadius:
        return DCM_RADIUS;
    case kMinorRadius:
        return DCM_MINOR_RADIUS;
    default:
        return DCM_MAJOR_RADIUS;
    }
}

// The constraint does not own the node: it is only stored here, and later set to null without
// being freed.
void TsFwRadiusConstr::SetDCMDimensionNode(d_node* node) { mNode = node; }

// A radius of 0 is refused along with negative values, since the comparison is strict.
bool TsFwRadiusConstr::hasValidValue() const { return TsFwExplicitConstr::hasValidValue() && dimValue() > 0.0; }

Tsrn::ErrorStatus TsFwRadiusConstr::subErase(bool erasing)
{
    // An erase that is part of an undo or of an aborting transaction leaves the node alone.
    // Unerasing does not bring a node back here; it has to be set again through
    // SetDCMDimensionNode.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        assertWriteEnabled();
        mNode = nullptr; // erased: a reference from now on
    }
    return TsFwExplicitConstr::subErase(erasing);
}

// The kind follows the base fields, and only for filers that filesKind accepts. For other filers
// the kind is neither written nor read, so the reading object keeps the kind it already has.
Tsrn::ErrorStatus TsFwRadiusConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwExplicitConstr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesKind(filer))
        filer->writeUInt8(mKind);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadiusConstr::dwgInFields(TsDbDwgFiler* filer)
{
    mNode = nullptr; // a reference until the group gives it a solver node
    const Tsrn::ErrorStatus es = TsFwExplicitConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesKind(filer)) {
        std::uint8_t k = 0;
        filer->readUInt8(&k);
        // Any value from 2 on is the major radius, as the solver type says.
        mKind = k == 0 ? kRadius : k == 1 ? kMinorRadius : kMajorRadius;
    }
    return filer->filerStatus();
}

// ---- bound kinds ----

TsFwTsrnRadiusConstr::TsFwTsrnRadiusConstr() { setDimInfo(std::make_unique<TsFwRadialDimInfo>()); }
// The name and the dimension info are both in place before captureNamed is called for the host
// dimension. The diameter and ellipse constructors keep the same order.
TsFwTsrnRadiusConstr::TsFwTsrnRadiusConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
    : TsFwRadiusConstr(parameter)
{
    tdsNameSet(dimension, mDimension);
    setDimInfo(std::make_unique<TsFwRadialDimInfo>());
    captureNamed(dimension, DbRef<TsFwPart>());
}

// A default-constructed constraint has its kind of dimension info but no host name yet;
// dwgInFields or setHostName supplies it.
TsFwTsrnDiameterConstr::TsFwTsrnDiameterConstr() { setDimInfo(std::make_unique<TsFwDiametricDimInfo>()); }
TsFwTsrnDiameterConstr::TsFwTsrnDiameterConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
    : TsFwDiameterConstr(parameter)
{
    tdsNameSet(dimension, mDimension);
    setDimInfo(std::make_unique<TsFwDiametricDimInfo>());
    captureNamed(dimension, DbRef<TsFwPart>());
}

TsFwTsrnEllipseRadiusConstr::TsFwTsrnEllipseRadiusConstr()
{
    // An ellipse radius is shown by an aligned dimension, running from the centre to an axis end,
    // so it takes the aligned info rather than the radial one.
    setDimInfo(std::make_unique<TsFwAlignedDimInfo>());
}

// Any nonzero `oppositeEnd` is stored as 1, so the member can be filed as one byte and holds only
// 0 or 1.
TsFwTsrnEllipseRadiusConstr::TsFwTsrnEllipseRadiusConstr(const DbRef<TsFwParam>& parameter, RadiusConstrType kind,
                                                         const TdsName& dimension, int oppositeEnd)
    : TsFwRadiusConstr(parameter, kind), mOppositeEnd(oppositeEnd != 0 ? 1 : 0)
{
    tdsNameSet(dimension, mDimension);
    setDimInfo(std::make_unique<TsFwAlignedDimInfo>());
    captureNamed(dimension, DbRef<TsFwPart>());
}

// Generates the host name access and the writing for bound classes whose own fields are just the
// name and the dimension info. The name is not written once the base has failed, and the info is
// not written once the name has failed. The ellipse class is written out by hand because it files
// another byte between the two.
#define FW_BOUND_RADIUS_FILING_(CLASS, BASE)                                 \
    int CLASS::getTdsName(TdsName& name) const                               \
    {                                                                        \
        tdsNameSet(mDimension, name);                                        \
        return 1;                                                            \
    }                                                                        \
    void CLASS::setHostName(const TdsName& name)                             \
    {                                                                        \
        assertWriteEnabled();                                                \
        tdsNameSet(name, mDimension);                                        \
    }                                                                        \
    Tsrn::ErrorStatus CLASS::dwgOutFields(TsDbDwgFiler* filer) const         \
    {                                                                        \
        const Tsrn::ErrorStatus es = BASE::dwgOutFields(filer);              \
        if (es != Tsrn::eOk || writeName(filer, mDimension) != Tsrn::eOk)    \
            return es != Tsrn::eOk ? es : filer->filerStatus();              \
        return dimInfoOut(filer);                                            \
    }

FW_BOUND_RADIUS_FILING_(TsFwTsrnRadiusConstr, TsFwRadiusConstr)
FW_BOUND_RADIUS_FILING_(TsFwTsrnDiameterConstr, TsFwDiameterConstr)

#undef FW_BOUND_RADIUS_FILING_

Tsrn::ErrorStatus TsFwTsrnRadiusConstr::dwgInFields(TsDbDwgFiler* filer)
{
    // Reads in the order the macro writes: base fields, name, dimension info. The info is read
    // only while the filer is still in order.
    const Tsrn::ErrorStatus es = TsFwRadiusConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : dimInfoIn(filer);
}

Tsrn::ErrorStatus TsFwTsrnDiameterConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDiameterConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : dimInfoIn(filer);
}

int TsFwTsrnEllipseRadiusConstr::getTdsName(TdsName& name) const
{
    tdsNameSet(mDimension, name);
    return 1;
}

void TsFwTsrnEllipseRadiusConstr::setHostName(const TdsName& name)
{
    assertWriteEnabled();
    tdsNameSet(name, mDimension);
}

Tsrn::ErrorStatus TsFwTsrnEllipseRadiusConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwRadiusConstr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The end flag sits between the name and the dimension info, and dwgInFields has to read it at
    // that same place.
    writeTdsName(filer, mDimension);
    filer->writeUInt8(mOppositeEnd);
    return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : dimInfoOut(filer);
}

Tsrn::ErrorStatus TsFwTsrnEllipseRadiusConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwRadiusConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    std::uint8_t flag = 0;
    filer->readUInt8(&flag);
    // Brings any nonzero byte to 1, as the constructor does.
    mOppositeEnd = flag != 0 ? 1 : 0;
    return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : dimInfoIn(filer);
}

// Answers 1 when the host dimension was updated and 0 when there is no single connected circle or
// no radial dimension to update; in that case nothing is changed. The two matrices are combined so
// that `first` is applied before `second`.
int TsFwTsrnRadiusConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    DbRef<TsFwVirtualCircle> circle(connectedRecord<TsFwVirtualCircle>(*this), TsDb::kForRead);
    if (!circle.isOpen())
        return 0;
    DbRef<TsDbDimension> entity;
    auto* dimension = hostOf<TsDbRadialDimension>(*this, entity);
    if (dimension == nullptr)
        return 0;
    const TsGePoint3d start = circle->startPoint(), end = circle->endPoint();
    const TsGeVector3d normal = circle->normal();
    // Only a bounded circle has limits to keep the chord point within. For a full circle the three
    // null pointers make chordDirection keep the old direction as it is.
    const bool arc = circle->isBounded() != 0;
    updateRadialDimPoints(circle->centerPoint(), circle->radius(), second * first, dimension, arc ? &start : nullptr,
                          arc ? &end : nullptr, arc ? &normal : nullptr);
    updateGeneral(dimension, nullptr, nullptr);
    return 1;
}

// Works like the radius version, with a diametric host dimension. The solved radius is passed on,
// and updateDiameterDimPoints sets it off to both sides of the centre.
int TsFwTsrnDiameterConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    DbRef<TsFwVirtualCircle> circle(connectedRecord<TsFwVirtualCircle>(*this), TsDb::kForRead);
    if (!circle.isOpen())
        return 0;
    DbRef<TsDbDimension> entity;
    auto* dimension = hostOf<TsDbDiametricDimension>(*this, entity);
    if (dimension == nullptr)
        return 0;
    updateDiameterDimPoints(circle->centerPoint(), circle->radius(), second * first, dimension);
    updateGeneral(dimension, nullptr, nullptr); // the host's dimension supplies its own sign
    return 1;
}

int TsFwTsrnEllipseRadiusConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    DbRef<TsFwVirtualEllipse> ellipse(connectedRecord<TsFwVirtualEllipse>(*this), TsDb::kForRead);
    if (!ellipse.isOpen())
        return 0;
    DbRef<TsDbDimension> entity;
    auto* dimension = hostOf<TsDbAlignedDimension>(*this, entity);
    if (dimension == nullptr)
        return 0;
    // The major axis vector has the length of the major radius, so adding it to the centre gives
    // an axis end. The minor one is perpendicular to it in the ellipse's plane, scaled by the
    // ratio: major (4, 0, 0), normal (0, 0, 1) and ratio 0.5 give (0, 2, 0).
    const TsGeVector3d major = ellipse->majorAxis();
    TsGeVector3d direction =
        kind() == kMinorRadius ? ellipse->normal().crossProduct(major) * ellipse->radiusRatio() : major;
    // Measures to the other end of the same axis. In that example, with the centre at (1, 1, 0),
    // the dimension then runs to (1, -1, 0) instead of (1, 3, 0).
    if (mOppositeEnd != 0)
        direction = -direction;
    TsGePoint3d a = ellipse->centerPoint(), b = a + direction;
    a.transformBy(second * first);
    b.transformBy(second * first);
    placeLinearDimension(dimension, a, b);
    updateGeneral(dimension, nullptr, nullptr);
    return 1;
}

namespace {
// A circle-arc reference to the dimension's circle or arc.
bool circleReference(const TsFwGeomConstraint& dimension, TsDbDatabase* db,
                     const DbRef<TsFwConstrainedSketch>& sketch, const std::vector<TsDbObjectId>& path,
                     std::unique_ptr<TsRfGeom>& out)
{
    // Uses the first connected node. `out` receives the reference only after the resolver was
    // made, so on failure it is unchanged and the unfinished reference is freed.
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    dimension.getConnectedGeometry(nodes);
    if (nodes.length() < 1)
        return false;
    auto ref = std::make_unique<TsRfCircArc>();
    if (TsFwSketchCircArcRes::make(db, sketch, DbRef<TsFwConstrainedCircle>(nodes[0].id()), path, ref.get()) !=
        TsMe::eOk)
        return false;
    out = std::move(ref);
    return true;
}
} // namespace

bool TsFwTsrnRadiusConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                             const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    // The type is set before the reference is tried and stays set on failure, so callers must go
    // by the return value.
    out.type = 5;
    return circleReference(*this, db, sketch, path, out.refs[0]);
}

bool TsFwTsrnDiameterConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                               const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    out.type = 6;
    return circleReference(*this, db, sketch, path, out.refs[0]);
}

// Fills `out` only after the ellipse resolver was made, so a false result leaves it untouched.
bool TsFwTsrnEllipseRadiusConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                                    const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() < 1)
        return false;
    auto ref = std::make_unique<TsRfEllipse>();
    if (TsFwSketchEllipseRes::make(db, sketch, DbRef<TsFwConstrainedEllipse>(nodes[0].id()), path, ref.get()) !=
        TsMe::eOk)
        return false;
    out.refs[0] = std::move(ref);
    out.type = 8;
    // An ellipse reference alone does not say which radius is meant. The first flag picks the axis
    // end and the second is 1 for the major and 0 for the minor radius, so a minor radius to the
    // opposite end gives 1 and 0.
    out.flag1 = mOppositeEnd != 0 ? 1 : 0;
    out.flag2 = kind() == kMajorRadius ? 1 : 0;
    return true;
}
