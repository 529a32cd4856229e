/*
 * Holds the state of a drawing view, from its placement and options to its projected edges,
 * section, hatch and drawn centre lines, and files it. setPlacement derives the model-to-paper
 * matrix that modelToPaper and paperToModel use. The display owns the projected edges and gives
 * them keys, by which references from elsewhere find them again. dwgOutFields and dwgInFields must
 * go through the same fields in the same order, with writeKind and readKind as the place for a
 * derived view's own. Cloning or erasing a view takes along the section that names it as its view.
 */
#include "TsKdDwgView.h"
#include "TsKdSection.h"

#include "TsKdViewAnnotation.h"

#include "TsRfGeom.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>

#include <algorithm>
#include <cmath>

// The quoted names are the classes' DXF names, which saved drawings hold, so they are part of the
// file format.
TSRX_DXF_DEFINE_MEMBERS(TsKdDwgView, TsDbObject, 25, 0, 0, "TSKDDWGVIEW", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsKdBaseView, TsKdDwgView, 25, 0, 0, "TSKDBASEVIEW", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsKdOrthoView, TsKdDwgView, 25, 0, 0, "TSKDORTHOVIEW", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsKdAuxView, TsKdDwgView, 25, 0, 0, "TSKDAUXVIEW", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsKdIsoView, TsKdDwgView, 25, 0, 0, "TSKDISOVIEW", "KD");

namespace {
// These numbers are filed as the tag of an edge's geometry, so a value in use cannot change its
// meaning without breaking older records.
enum EntityType : std::int32_t {
    kLineEntity = 1,
    kCircleEntity = 2,
    kArcEntity = 3,
    kSplineEntity = 4,
    kEllipseEntity = 5
};
// The record's layout; older ones than version 2 are not read.
constexpr std::int32_t kRecordVersion = 6;
// Records before the person's own centre lines were filed.
constexpr std::int32_t kNoCustomClVersion = 5;
// Records before a base view's orientation was filed.
constexpr std::int32_t kUnorientedVersion = 4;
// Records before the view filter and paper dimensions were filed.
constexpr std::int32_t kNoFilterVersion = 3;
// Records before sections were filed with the view.
constexpr std::int32_t kUnsectionedVersion = 2;
// Limits for counts read from a record, tested before a vector is sized or a loop runs on them.
constexpr std::int32_t kMaxPoints = 1 << 16;
constexpr std::int32_t kMaxPath = 64;
// More projected edges than a stand-in view is given: a damaged record.
constexpr std::int32_t kMaxEntities = 1 << 20;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Files 16 numbers row by row, the order readMatrix expects.
void writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            filer->writeDouble(m.entry[i][j]);
}

// True when 16 finite numbers were read. Whether the matrix can be inverted is not tested here;
// dwgInFields does that for the paper matrix.
bool readMatrix(TsDbDwgFiler* filer, TsGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (filer->readDouble(&m.entry[i][j]) != Tsrn::eOk || !std::isfinite(m.entry[i][j]))
                return false;
    return true;
}

// The geometry of a view's projected edge: key * 4 + part, part 0 the whole
// entity, 1 a line's start, 2 its end, 3 its midpoint.
bool resolveViewEntity(const TsRfGeom& ref, TsRfGeom::Geometry& out)
{
    TsKdDwgView* view = nullptr;
    if (tsdbOpenObject(view, ref.source(), TsDb::kForRead) != Tsrn::eOk)
        return false;
    bool ok = false;
    // The division drops the part: key 30 is edge 7 with part 2, a line's end.
    const TsKdViewEntity* e = view->getDisplay()->findViewEntity(ref.key() / 4);
    // A circle or an arc gives its centre in `start` whether it is asked for as a curve or as a
    // point, so the part is not looked at. For a line the kind and the part have to agree.
    if (auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(e)) {
        out.start = c->centerPoint();
        out.radius = c->radius();
        out.normal = c->normal();
        ok = ref.kind() == TsRfGeom::kCircArc || ref.kind() == TsRfGeom::kPoint;
    } else if (auto* a = dynamic_cast<const TsKdViewEdgeArc*>(e)) {
        out.start = a->centerPoint();
        out.radius = a->radius();
        out.normal = a->normal();
        ok = ref.kind() == TsRfGeom::kCircArc || ref.kind() == TsRfGeom::kPoint;
    } else if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e)) {
        const int part = ref.key() % 4;
        if (ref.kind() == TsRfGeom::kLine && part == 0) {
            out.start = l->startPoint();
            out.end = l->endPoint();
            ok = true;
        } else if (ref.kind() == TsRfGeom::kPoint && part > 0) {
            // The remainder is at most 3 and part 0 is ruled out above, so what is left after 1
            // and 2 is 3, the midpoint.
            out.start = part == 1 ? l->startPoint() : part == 2 ? l->endPoint() : l->midPoint();
            ok = true;
        }
    }
    // The edge belongs to the view's display, so its values are copied out before the view is
    // closed.
    view->close();
    return ok;
}

// Registration runs while static objects are initialised; the comma expression drops the call's
// result and gives the constant its value.
const bool gResolverRegistered = (TsRfGeom::registerResolver("TsKdViewEnt", &resolveViewEntity), true);
} // namespace

// Null until the edge has been put into a display, which addViewEntity, replaceViewEntities and
// dwgInFields do.
const TsKdDwgView* TsKdViewEntity::view() const { return mDisplay != nullptr ? mDisplay->view() : nullptr; }

// The display keeps ownership. The pointers go stale when the edges are replaced or the view's
// record is read in again.
void TsKdDwgViewDisplay::getViewEntities(std::vector<TsKdViewEntity*>& out) const
{
    out.clear();
    for (const auto& e : mEntities)
        out.push_back(e.get());
}

// Takes over the edge, which must not be null, and gives it the next key of a counter that is
// filed with the view. A new edge therefore does not take the key of one that was dropped, which a
// reference may still hold.
std::int32_t TsKdDwgViewDisplay::addViewEntity(std::unique_ptr<TsKdViewEntity> entity)
{
    mView->assertWriteEnabled();
    entity->mKey = mNextKey++;
    entity->mDisplay = this;
    mEntities.push_back(std::move(entity));
    return mEntities.back()->mKey;
}

// Replaces the whole set while letting the caller carry keys over for edges that persist: a key
// above 0 is kept, and 0 or less asks for a fresh one. The same key must not be given twice, as
// findViewEntity stops at the first match.
void TsKdDwgViewDisplay::replaceViewEntities(
    std::vector<std::pair<std::int32_t, std::unique_ptr<TsKdViewEntity>>> entities)
{
    mView->assertWriteEnabled();
    mEntities.clear();
    for (auto& [key, e] : entities) {
        e->mKey = key > 0 ? key : mNextKey++;
        // The counter has to stay above the keys in use. If it stands at 8 and an edge comes with
        // key 12, it moves to 13, which the next fresh edge gets. dwgInFields takes a key that is
        // not below the filed counter for damage.
        mNextKey = std::max(mNextKey, e->mKey + 1);
        e->mDisplay = this;
        mEntities.push_back(std::move(e));
    }
}

// Null for a key that is no longer there, which callers must expect once the edges have been
// replaced; resolveViewEntity then matches no edge type and fails.
TsKdViewEntity* TsKdDwgViewDisplay::findViewEntity(std::int32_t key) const
{
    for (const auto& e : mEntities)
        if (e->key() == key)
            return e.get();
    return nullptr;
}

// The display gets a pointer back to this view, which it needs for its write checks and for an
// edge's view(). Reading the registration constant has no effect beyond counting as a use of it.
TsKdDwgView::TsKdDwgView() : mDisplay(this) { (void)gResolverRegistered; }

TsKdDwgView::~TsKdDwgView() = default;

void TsKdDwgView::setParentView(const TsDbObjectId& parent)
{
    assertWriteEnabled();
    mParent = parent;
}

void TsKdDwgView::setViewOrientTransform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mOrient = m;
}

// Takes the matrix when its entries are finite and it can be inverted, and otherwise changes
// nothing. The inverse is worked out for that test and then dropped.
bool TsKdDwgView::setModelToPaper(const TsGeMatrix3d& m)
{
    TsGeMatrix3d inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.entry[i][j]))
                return false;
    if (!m.inverse(inv, 1e-12))
        return false;
    assertWriteEnabled();
    mToPaper = m;
    return true;
}

TsGePoint3d TsKdDwgView::modelToPaper(const TsGePoint3d& p) const { return mToPaper * p; }

// Inverts the matrix on each call without a test, relying on setModelToPaper and dwgInFields to
// turn down one that has no inverse. The depth of the sheet point counts too, since the transform
// is a spatial one.
TsGePoint3d TsKdDwgView::paperToModel(const TsGePoint3d& p) const { return mToPaper.inverse() * p; }

// Changes the stored direction alone; the matrix and the x axis stay as they were until
// setPlacement is called.
void TsKdDwgView::setViewDirection(const TsGeVector3d& d)
{
    assertWriteEnabled();
    mDirection = d;
}

// y is left out because it follows as z cross x, the way setPlacement forms it.
void TsKdDwgView::getXZDirections(TsGeVector3d& x, TsGeVector3d& z) const
{
    x = mXAxis;
    z = getZDirection();
}

// Places the view from a looking direction, the model direction that runs along the sheet's x, a
// scale and a pair of points that must coincide. The lengths of the two vectors do not matter, but
// they must be square to each other. The placement fields are assigned after the matrix has been
// accepted, so a refusal leaves the old placement whole.
bool TsKdDwgView::setPlacement(const TsGeVector3d& direction, const TsGeVector3d& xAxis, double scale,
                               const TsGePoint3d& modelReference, const TsGePoint3d& paperReference)
{
    if (!finite(direction) || !finite(xAxis) || !finite(modelReference) || !finite(paperReference) ||
        !std::isfinite(scale) || !(scale > 0) || scale > 1e6)
        return false;
    // Finite components can still overflow into an infinite length, hence the tests on the
    // lengths. The dot product is measured against both lengths, so the limit is on the angle and
    // does not depend on how long the vectors are: a cosine beyond 1e-9 is refused.
    const double ld = direction.length(), lx = xAxis.length();
    if (!(ld > 1e-12) || !(lx > 1e-12) || !std::isfinite(ld) || !std::isfinite(lx) ||
        std::fabs(direction.dotProduct(xAxis)) > 1e-9 * ld * lx)
        return false;
    // z points back along the line of sight, and z cross x makes the axes right-handed. Looking
    // along (0, 0, -1) with x (1, 0, 0) gives z (0, 0, 1) and y (0, 1, 0).
    const TsGeVector3d z = -(direction / ld), x = xAxis / lx, y = z.crossProduct(x);
    // paper = paperRef + scale (x.(p - ref), y.(p - ref), z.(p - ref))
    TsGeMatrix3d m;
    const TsGeVector3d rows[3] = {x, y, z};
    const double refs[3] = {paperReference.x, paperReference.y, paperReference.z};
    const TsGeVector3d r = modelReference - TsGePoint3d::kOrigin;
    // The last column brings the model reference onto the paper reference. With x along (1, 0, 0),
    // scale 2, a model reference at x 10 and a paper reference at x 100, it is 100 - 2 * 10 = 80,
    // and model x 10 lands on 2 * 10 + 80 = 100.
    for (int i = 0; i < 3; ++i) {
        m.entry[i][0] = scale * rows[i].x;
        m.entry[i][1] = scale * rows[i].y;
        m.entry[i][2] = scale * rows[i].z;
        m.entry[i][3] = refs[i] - scale * rows[i].dotProduct(r);
    }
    m.entry[3][0] = m.entry[3][1] = m.entry[3][2] = 0;
    m.entry[3][3] = 1;
    // Input that passed the tests above can still overflow in the products, so the matrix is
    // tested before the other fields follow it.
    if (!setModelToPaper(m))
        return false;
    mDirection = direction / ld;
    mXAxis = x;
    mScale = scale;
    mModelRef = modelReference;
    mPaperRef = paperReference;
    return true;
}

void TsKdDwgView::setLayoutId(const TsDbObjectId& layout)
{
    assertWriteEnabled();
    mLayout = layout;
}

void TsKdDwgView::setBaseView(const TsDbObjectId& base)
{
    assertWriteEnabled();
    mBase = base;
}

void TsKdDwgView::setHiddenLineMode(int mode)
{
    assertWriteEnabled();
    mHiddenMode = mode;
}

void TsKdDwgView::setTangentEdges(bool on)
{
    assertWriteEnabled();
    mTangent = on;
}

void TsKdDwgView::setHlrMethod(HlrMethod m)
{
    assertWriteEnabled();
    mMethod = m;
}

void TsKdDwgView::setNoAnnotation(bool on)
{
    assertWriteEnabled();
    mNoAnnotation = on;
}

void TsKdDwgView::setThreadDisplay(bool on)
{
    assertWriteEnabled();
    mThreads = on;
}

void TsKdDwgView::setAutomaticCenterLines(bool on)
{
    assertWriteEnabled();
    mAutoCenterLines = on;
}

void TsKdDwgView::setDisplayKind(int kind)
{
    assertWriteEnabled();
    mDisplayKind = kind;
}

void TsKdDwgView::setSuppressHiddenLines(bool on)
{
    assertWriteEnabled();
    mSuppressHidden = on;
}

void TsKdDwgView::setExternalEndLine(std::uint8_t b)
{
    assertWriteEnabled();
    mEndLine = b;
}

// The count is filed with the view, so it carries on after the drawing is read back.
void TsKdDwgView::noteUpdated()
{
    assertWriteEnabled();
    ++mUpdates;
}

void TsKdDwgView::setViewedObject(const TsDbObjectId& object)
{
    assertWriteEnabled();
    mViewed = object;
}

void TsKdDwgView::setPaperDimensions(std::vector<TsDbObjectId> dimensions)
{
    assertWriteEnabled();
    mPaperDims = std::move(dimensions);
}

// The filter is filed as a hard ownership reference, unlike the layout or the viewed object, which
// the view merely points to.
void TsKdDwgView::setFilter(const TsDbObjectId& filter)
{
    assertWriteEnabled();
    mFilter = filter;
}

void TsKdDwgView::setClientDimensions(std::vector<TsDbObjectId> dimensions)
{
    assertWriteEnabled();
    mClientDims = std::move(dimensions);
}

void TsKdDwgView::setNeedsUpdate(bool on)
{
    assertWriteEnabled();
    mNeedsUpdate = on;
}

namespace {

// Files the model geometry an edge stands for, in the same form for all kinds, which is why
// readEntity reads it after the switch. The ids are soft pointers, so an edge lays no claim on the
// objects of its path. The index goes out as 64 bits because it is pointer-sized when read back.
void writeSource(TsDbDwgFiler* filer, const TsKdViewEntity& e)
{
    const TsDbFullSubentPath& path = e.sourceSubentPath();
    filer->writeInt32(static_cast<std::int32_t>(path.objectIds().size()));
    for (const TsDbObjectId& id : path.objectIds())
        filer->writeSoftPointerId(id);
    filer->writeInt32(static_cast<std::int32_t>(path.subentId().type()));
    filer->writeInt64(static_cast<std::int64_t>(path.subentId().index()));
    filer->writeInt32(e.flags());
    filer->writeInt32(e.marker());
}

// The key and a type tag go first so that readEntity knows what geometry follows. A new kind of
// edge needs a tag, a branch here and a case there that reads the fields in the same order.
void writeEntity(TsDbDwgFiler* filer, const TsKdViewEntity& e)
{
    filer->writeInt32(e.key());
    if (auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(&e)) {
        filer->writeInt32(kCircleEntity);
        filer->writePoint3d(c->centerPoint());
        filer->writeDouble(c->radius());
        filer->writeVector3d(c->normal());
    } else if (auto* a = dynamic_cast<const TsKdViewEdgeArc*>(&e)) {
        filer->writeInt32(kArcEntity);
        filer->writePoint3d(a->centerPoint());
        filer->writeDouble(a->radius());
        filer->writeVector3d(a->normal());
        filer->writeVector3d(a->referenceVector());
        filer->writeDouble(a->startAngle());
        filer->writeDouble(a->endAngle());
    } else if (auto* sp = dynamic_cast<const TsKdViewEdgeSpline*>(&e)) {
        // One class serves both curves. An ellipse is filed by its centre, axes and parameters,
        // any other spline by its fit points, and the tag tells the reader which constructor to
        // use.
        if (sp->isEllipse()) {
            filer->writeInt32(kEllipseEntity);
            filer->writePoint3d(sp->centerPoint());
            filer->writeVector3d(sp->majorAxis());
            filer->writeVector3d(sp->minorAxis());
            filer->writeDouble(sp->startParam());
            filer->writeDouble(sp->endParam());
        } else {
            filer->writeInt32(kSplineEntity);
            filer->writeInt32(static_cast<std::int32_t>(sp->fitPoints().size()));
            for (const TsGePoint3d& p : sp->fitPoints())
                filer->writePoint3d(p);
        }
    } else if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(&e)) {
        filer->writeInt32(kLineEntity);
        filer->writePoint3d(l->startPoint());
        filer->writePoint3d(l->endPoint());
    }
    writeSource(filer, e);
}

// One entity of a record; null for a damaged one (an unknown kind, numbers not finite).
std::unique_ptr<TsKdViewEntity> readEntity(TsDbDwgFiler* filer, std::int32_t& key)
{
    std::int32_t type = 0;
    filer->readInt32(&key);
    filer->readInt32(&type);
    // Stays null when the numbers of a known kind are not finite. Reading goes on through the
    // source fields all the same, and the test at the end turns the edge down.
    std::unique_ptr<TsKdViewEntity> e;
    TsGePoint3d a, b;
    TsGeVector3d n, r;
    double x = 0, y = 0, z = 0;
    switch (type) {
    case kLineEntity:
        filer->readPoint3d(&a);
        filer->readPoint3d(&b);
        if (finite(a) && finite(b))
            e = std::make_unique<TsKdViewEdgeLine>(a, b);
        break;
    case kCircleEntity:
        filer->readPoint3d(&a);
        filer->readDouble(&x);
        filer->readVector3d(&n);
        if (finite(a) && std::isfinite(x) && finite(n))
            e = std::make_unique<TsKdViewEdgeCircle>(a, x, n);
        break;
    case kArcEntity:
        filer->readPoint3d(&a);
        filer->readDouble(&x);
        filer->readVector3d(&n);
        filer->readVector3d(&r);
        filer->readDouble(&y);
        filer->readDouble(&z);
        if (finite(a) && std::isfinite(x) && finite(n) && finite(r) && std::isfinite(y) && std::isfinite(z))
            e = std::make_unique<TsKdViewEdgeArc>(a, x, n, r, y, z);
        break;
    case kEllipseEntity:
        filer->readPoint3d(&a);
        filer->readVector3d(&n);
        filer->readVector3d(&r);
        filer->readDouble(&y);
        filer->readDouble(&z);
        if (finite(a) && finite(n) && finite(r) && std::isfinite(y) && std::isfinite(z) && std::fabs(z - y) < 100)
            e = std::make_unique<TsKdViewEdgeSpline>(a, n, r, y, z);
        break;
    case kSplineEntity: {
        std::int32_t count = 0;
        filer->readInt32(&count);
        // Tested before the vector is sized: a negative count would turn into a huge size, and a
        // large damaged one would ask for memory no real edge needs.
        if (count < 0 || count > kMaxPoints)
            return nullptr;
        std::vector<TsGePoint3d> pts(static_cast<size_t>(count));
        bool ok = true;
        for (TsGePoint3d& p : pts) {
            filer->readPoint3d(&p);
            ok = ok && finite(p);
        }
        if (ok)
            e = std::make_unique<TsKdViewEdgeSpline>(std::move(pts));
        break;
    }
    default:
        // How many fields an unknown kind has cannot be told, so nothing behind it could be read
        // in step.
        return nullptr;
    }
    std::int32_t pathCount = 0, subType = 0, flags = 0, marker = 0;
    std::int64_t index = 0;
    filer->readInt32(&pathCount);
    if (pathCount < 0 || pathCount > kMaxPath)
        return nullptr;
    std::vector<TsDbObjectId> ids;
    for (std::int32_t i = 0; i < pathCount; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        ids.push_back(TsDbObjectId(id));
    }
    filer->readInt32(&subType);
    filer->readInt64(&index);
    filer->readInt32(&flags);
    filer->readInt32(&marker);
    // This one status test stands for the reads above whose results were not looked at. The key
    // goes back to the caller separately, which checks it against the counter before setting it.
    if (e == nullptr || filer->filerStatus() != Tsrn::eOk)
        return nullptr;
    e->setSourceSubentPath(TsDbFullSubentPath(ids, TsDbSubentId(static_cast<TsDb::SubentType>(subType),
                                                                static_cast<std::intptr_t>(index))));
    e->setFlags(flags);
    e->setMarker(marker);
    return e;
}

} // namespace

// Writes the newest layout whatever version the view was read from. The order of the writes is the
// format, so a new field belongs at the end, with a higher version number and a read in
// dwgInFields that is guarded by it.
Tsrn::ErrorStatus TsKdDwgView::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(kRecordVersion);
    filer->writeSoftPointerId(mParent);
    filer->writeSoftPointerId(mBase);
    filer->writeSoftPointerId(mLayout);
    writeMatrix(filer, mOrient);
    writeMatrix(filer, mToPaper);
    filer->writeVector3d(mDirection);
    filer->writeVector3d(mXAxis);
    filer->writeDouble(mScale);
    filer->writePoint3d(mModelRef);
    filer->writePoint3d(mPaperRef);
    filer->writeBool(mNeedsUpdate);
    filer->writeInt32(mHiddenMode);
    filer->writeBool(mTangent);
    filer->writeInt32(mMethod);
    filer->writeBool(mNoAnnotation);
    filer->writeBool(mThreads);
    filer->writeBool(mAutoCenterLines);
    filer->writeBool(mSuppressHidden);
    filer->writeInt32(mDisplayKind);
    filer->writeInt32(mEndLine);
    filer->writeInt32(mUpdates);
    // Filed so that keys given after the view is read back do not repeat ones given before.
    filer->writeInt32(mDisplay.mNextKey);
    filer->writeInt32(static_cast<std::int32_t>(mDisplay.mEntities.size()));
    for (const auto& e : mDisplay.mEntities)
        writeEntity(filer, *e);
    filer->writeSoftPointerId(mViewed);
    filer->writeInt32(static_cast<std::int32_t>(mClientDims.size()));
    for (const TsDbObjectId& d : mClientDims)
        filer->writeSoftPointerId(d);
    filer->writeHardOwnershipId(mFilter);
    filer->writeInt32(static_cast<std::int32_t>(mPaperDims.size()));
    for (const TsDbObjectId& d : mPaperDims)
        filer->writeSoftPointerId(d);
    // The derived view's fields sit in the middle of the record. readKind must take in just what
    // writeKind wrote, or the section, hatch and everything behind them would be read from the
    // wrong place.
    writeKind(filer);
    filer->writeSoftPointerId(mSection);
    filer->writeInt32(mHatchRegions);
    filer->writeDouble(mHatchArea);
    filer->writeString(mSectionNote);
    filer->writeInt32(static_cast<std::int32_t>(mHatchLines.size()));
    for (const auto& [p, q] : mHatchLines) {
        filer->writePoint3d(p);
        filer->writePoint3d(q);
    }
    filer->writeHardOwnershipId(mOrientation);
    filer->writeInt32(static_cast<std::int32_t>(mCustomCl.size()));
    for (const TsKdCustomCenterline& c : mCustomCl) {
        filer->writeSoftPointerId(c.body);
        filer->writeInt32(c.kind);
        filer->writePoint3d(c.start);
        filer->writePoint3d(c.end);
        filer->writeVector3d(c.normal);
        filer->writeDouble(c.radius);
    }
    return filer->filerStatus();
}

// Reads into locals and fills the members at the end, so an error return leaves this class's
// fields as they were, the cut signature aside. A failing filer or an impossible count is such an
// error. Damage to single items is not: the view then takes what could be read, and is marked for
// an update with an error text.
Tsrn::ErrorStatus TsKdDwgView::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // A view read back agrees with the cut it was filed with, whatever was cut since.
    mCutSignature.clear();
    std::int32_t version = 0;
    filer->readInt32(&version);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Versions 2 to 6 are taken. The constants name the last version that lacks something, so each
    // also marks the first version that has the thing before it: 5 lacks drawn centre lines but is
    // the first with an orientation.
    if (version != kRecordVersion && version != kNoCustomClVersion && version != kUnorientedVersion &&
        version != kNoFilterVersion && version != kUnsectionedVersion)
        return Tsrn::eInvalidInput;
    TsDbSoftPointerId parent, base, layout;
    TsGeMatrix3d orient, toPaper;
    TsGeVector3d dir, xAxis;
    double scale = 1;
    TsGePoint3d modelRef, paperRef;
    bool needsUpdate = false, tangent = false, noAnno = false, threads = false, autoCl = false, suppress = false;
    std::int32_t hidden = 0, method = 0, displayKind = 0, endLine = 0, updates = 0;
    std::int32_t nextKey = 0, count = 0;
    filer->readSoftPointerId(&parent);
    filer->readSoftPointerId(&base);
    filer->readSoftPointerId(&layout);
    // A matrix that is not finite or singular is damage the view survives: it is
    // kept for the next update to place again.
    const bool orientOk = readMatrix(filer, orient);
    const bool paperOk = readMatrix(filer, toPaper);
    filer->readVector3d(&dir);
    filer->readVector3d(&xAxis);
    filer->readDouble(&scale);
    filer->readPoint3d(&modelRef);
    filer->readPoint3d(&paperRef);
    filer->readBool(&needsUpdate);
    filer->readInt32(&hidden);
    filer->readBool(&tangent);
    filer->readInt32(&method);
    filer->readBool(&noAnno);
    filer->readBool(&threads);
    filer->readBool(&autoCl);
    filer->readBool(&suppress);
    filer->readInt32(&displayKind);
    filer->readInt32(&endLine);
    filer->readInt32(&updates);
    filer->readInt32(&nextKey);
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The counter must be at least 1, since replaceViewEntities takes keys of 0 and below as a
    // request for a fresh one.
    if (count < 0 || count > kMaxEntities || nextKey < 1)
        return Tsrn::eInvalidInput;
    std::vector<std::unique_ptr<TsKdViewEntity>> entities;
    // Besides asking for an update, this flag closes the blocks behind the edges: once it is set,
    // those that follow are not read and their fields stay empty.
    bool damaged = !orientOk || !paperOk;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t key = 0;
        std::unique_ptr<TsKdViewEntity> e = readEntity(filer, key);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A filed key must be one the counter has already passed. With a counter of 8, keys 1 to 7
        // are good; an 8 would be given out again to the next new edge.
        if (e == nullptr || key < 1 || key >= nextKey) {
            // An entity the record cannot give is left out; what follows it cannot be
            // told apart either, so the view keeps what came before and updates.
            damaged = true;
            break;
        }
        // The key and the link are set directly because addViewEntity would give the edge a new
        // key, and references to the old one would be lost.
        e->mKey = key;
        e->mDisplay = &mDisplay;
        entities.push_back(std::move(e));
    }
    TsDbSoftPointerId viewed;
    TsDbHardOwnershipId filter;
    std::vector<TsDbObjectId> dims, paperDims;
    if (!damaged) {
        std::int32_t dimCount = 0;
        filer->readSoftPointerId(&viewed);
        filer->readInt32(&dimCount);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (dimCount < 0 || dimCount > kMaxEntities)
            return Tsrn::eInvalidInput;
        for (std::int32_t i = 0; i < dimCount; ++i) {
            TsDbSoftPointerId d;
            if (filer->readSoftPointerId(&d) != Tsrn::eOk)
                return filer->filerStatus();
            dims.push_back(TsDbObjectId(d));
        }
        // The filter and paper dimensions came with version 4; for older records both stay empty.
        if (version >= kUnorientedVersion) {
            std::int32_t paperCount = 0;
            filer->readHardOwnershipId(&filter);
            filer->readInt32(&paperCount);
            if (filer->filerStatus() != Tsrn::eOk)
                return filer->filerStatus();
            if (paperCount < 0 || paperCount > kMaxEntities)
                return Tsrn::eInvalidInput;
            for (std::int32_t i = 0; i < paperCount; ++i) {
                TsDbSoftPointerId d;
                if (filer->readSoftPointerId(&d) != Tsrn::eOk)
                    return filer->filerStatus();
                paperDims.push_back(TsDbObjectId(d));
            }
        }
        // A bad kind record counts as damage and not as failure, so the common fields read so far
        // are kept.
        if (readKind(filer) != Tsrn::eOk)
            damaged = true;
    }
    TsDbSoftPointerId section;
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> hatchLines;
    std::int32_t hatchRegions = 0;
    double hatchArea = 0;
    std::string note;
    // A version 2 record ends before this block, and its view comes out without section or hatch.
    if (!damaged && version != kUnsectionedVersion) {
        filer->readSoftPointerId(&section);
        filer->readInt32(&hatchRegions);
        filer->readDouble(&hatchArea);
        filer->readString(&note);
        std::int32_t lineCount = 0;
        filer->readInt32(&lineCount);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (lineCount < 0 || lineCount > kMaxEntities)
            return Tsrn::eInvalidInput;
        for (std::int32_t i = 0; i < lineCount; ++i) {
            TsGePoint3d p, q;
            filer->readPoint3d(&p);
            filer->readPoint3d(&q);
            if (filer->filerStatus() != Tsrn::eOk)
                return filer->filerStatus();
            // A bad line is dropped and reading goes on, as lines have a fixed size and the next
            // one can still be found.
            if (finite(p) && finite(q))
                hatchLines.emplace_back(p, q);
            else
                damaged = true;
        }
        // Numbers that cannot be a hatch's are damage: the next update counts again.
        if (hatchRegions < 0 || !std::isfinite(hatchArea) || hatchArea < 0 || note.size() > 4096) {
            hatchRegions = 0, hatchArea = 0, note.clear();
            damaged = true;
        }
    }
    TsDbHardOwnershipId orientation;
    // The test order matters: the id is read when the record has one, that is from version 5 on,
    // and the reader stays where it is otherwise.
    if (!damaged && version >= kNoCustomClVersion && filer->readHardOwnershipId(&orientation) != Tsrn::eOk)
        return filer->filerStatus();
    std::vector<TsKdCustomCenterline> customCl;
    if (!damaged && version >= kRecordVersion) {
        std::int32_t clCount = 0;
        filer->readInt32(&clCount);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (clCount < 0 || clCount > kMaxEntities)
            return Tsrn::eInvalidInput;
        for (std::int32_t i = 0; i < clCount; ++i) {
            TsKdCustomCenterline c;
            TsDbSoftPointerId body;
            std::int32_t kind = 0;
            filer->readSoftPointerId(&body);
            filer->readInt32(&kind);
            filer->readPoint3d(&c.start);
            filer->readPoint3d(&c.end);
            filer->readVector3d(&c.normal);
            filer->readDouble(&c.radius);
            if (filer->filerStatus() != Tsrn::eOk)
                return filer->filerStatus();
            c.body = TsDbObjectId(body);
            c.kind = static_cast<TsKdCustomCenterline::Kind>(kind);
            // One that cannot be drawn is left out; the next update erases its annotation.
            if (!c.body.isNull() && c.isValid())
                customCl.push_back(c);
            else
                damaged = true;
        }
    }
    // No error is returned from here on, so the members change together.
    mParent = TsDbObjectId(parent);
    mBase = TsDbObjectId(base);
    mLayout = TsDbObjectId(layout);
    mViewed = TsDbObjectId(viewed);
    mFilter = TsDbObjectId(filter);
    mOrientation = TsDbObjectId(orientation);
    mClientDims = std::move(dims);
    mPaperDims = std::move(paperDims);
    mOrient = orientOk ? orient : TsGeMatrix3d();
    TsGeMatrix3d inv;
    // A matrix that cannot be inverted is not taken over. mToPaper keeps the value it had, so
    // paperToModel still has an inverse to work with.
    if (paperOk && toPaper.inverse(inv, 1e-12))
        mToPaper = toPaper;
    else
        damaged = true;
    // A bad value is replaced on its own by a usable one, so the arithmetic on these fields stays
    // finite. Direction (0, 0, -1) and x (1, 0, 0) are square to each other, as setPlacement
    // demands.
    mDirection = finite(dir) ? dir : TsGeVector3d(0, 0, -1);
    mXAxis = finite(xAxis) ? xAxis : TsGeVector3d(1, 0, 0);
    mScale = std::isfinite(scale) && scale > 0 ? scale : 1;
    mModelRef = finite(modelRef) ? modelRef : TsGePoint3d();
    mPaperRef = finite(paperRef) ? paperRef : TsGePoint3d();
    mHiddenMode = hidden;
    mTangent = tangent;
    // Any number but the polygonal method's gives the exact one, so an unknown value does not get
    // into the enum.
    mMethod = method == kHlrPolygonal ? kHlrPolygonal : kHlrExact;
    mNoAnnotation = noAnno;
    mThreads = threads;
    mAutoCenterLines = autoCl;
    mSuppressHidden = suppress;
    mDisplayKind = displayKind;
    mEndLine = static_cast<std::uint8_t>(endLine);
    mUpdates = updates;
    // Damage asks for an update even when the filed flag was off, and the text tells the reason.
    mNeedsUpdate = needsUpdate || damaged;
    mLastError = damaged ? "the view's record is damaged" : "";
    mDisplay.mNextKey = nextKey;
    // The previous edges are destroyed here. The new ones already point to this display, which is
    // part of the view and stays where it is.
    mDisplay.mEntities = std::move(entities);
    mSection = TsDbObjectId(section);
    mHatchRegions = hatchRegions;
    mHatchArea = hatchArea;
    mSectionNote = note;
    mHatchLines = std::move(hatchLines);
    mCustomCl = std::move(customCl);
    return Tsrn::eOk;
}

// Gives copies in the order the lines were added. A position in this result is not an index for
// removeCustomCenterline, which counts over the lines of all bodies.
std::vector<TsKdCustomCenterline> TsKdDwgView::customCenterlines(const TsDbObjectId& body) const
{
    std::vector<TsKdCustomCenterline> out;
    for (const TsKdCustomCenterline& c : mCustomCl)
        if (c.body == body)
            out.push_back(c);
    return out;
}

// Applies the same test as the reader, so a line accepted here is not dropped when the view is
// read back. Duplicates are not looked for: the same line added twice is kept twice.
bool TsKdDwgView::addCustomCenterline(const TsKdCustomCenterline& cl)
{
    if (cl.body.isNull() || !cl.isValid())
        return false;
    assertWriteEnabled();
    mCustomCl.push_back(cl);
    return true;
}

// The index counts over the view's whole list. Later lines move down by one, so a caller that
// removes several should start with the highest index; removing 1 and then 3 would take what used
// to be 4.
bool TsKdDwgView::removeCustomCenterline(std::size_t index)
{
    if (index >= mCustomCl.size())
        return false;
    assertWriteEnabled();
    mCustomCl.erase(mCustomCl.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Replaces the lines but not the region count, area or note; those are set by setHatch, so a
// changed hatch needs both calls.
void TsKdDwgView::setHatchLines(std::vector<std::pair<TsGePoint3d, TsGePoint3d>> lines)
{
    assertWriteEnabled();
    mHatchLines = std::move(lines);
}

// Stores the reference alone. Whether the section belongs to this view is decided when cloning and
// erasing, by asking the section which view it names.
void TsKdDwgView::setSection(const TsDbObjectId& section)
{
    assertWriteEnabled();
    mSection = section;
}

// The count and the area must not be negative, the area must be finite and the note at most 4096
// bytes long; dwgInFields takes anything else for damage and clears all three.
void TsKdDwgView::setHatch(int regions, double area, const std::string& note)
{
    assertWriteEnabled();
    mHatchRegions = regions;
    mHatchArea = area;
    mSectionNote = note;
}

void TsKdOrthoView::setSide(Side s)
{
    assertWriteEnabled();
    mSide = s;
}

void TsKdOrthoView::writeKind(TsDbDwgFiler* filer) const { filer->writeInt32(mSide); }

// The test relies on kRight and kBelow being the first and last of the sides, so a side added
// outside them needs it changed. mSide is left alone when the number is bad.
Tsrn::ErrorStatus TsKdOrthoView::readKind(TsDbDwgFiler* filer)
{
    std::int32_t s = 0;
    if (filer->readInt32(&s) != Tsrn::eOk || s < kRight || s > kBelow)
        return Tsrn::eInvalidInput;
    mSide = static_cast<Side>(s);
    return Tsrn::eOk;
}

// The angle has to be finite, or readKind turns it down and the view reads back as damaged.
void TsKdAuxView::setAngle(double a)
{
    assertWriteEnabled();
    mAngle = a;
}

void TsKdAuxView::writeKind(TsDbDwgFiler* filer) const { filer->writeDouble(mAngle); }

Tsrn::ErrorStatus TsKdAuxView::readKind(TsDbDwgFiler* filer)
{
    double a = 0;
    if (filer->readDouble(&a) != Tsrn::eOk || !std::isfinite(a))
        return Tsrn::eInvalidInput;
    mAngle = a;
    return Tsrn::eOk;
}

// The corner has to be from 1 to 8, the range readKind accepts.
void TsKdIsoView::setCorner(int c)
{
    assertWriteEnabled();
    mCorner = c;
}

// The orientation is filed as a hard ownership reference, and subErase erases and restores it with
// the view.
void TsKdDwgView::setViewOrientation(const TsDbObjectId& orientation)
{
    assertWriteEnabled();
    mOrientation = orientation;
}

void TsKdIsoView::writeKind(TsDbDwgFiler* filer) const { filer->writeInt32(mCorner); }

Tsrn::ErrorStatus TsKdIsoView::readKind(TsDbDwgFiler* filer)
{
    std::int32_t c = 0;
    if (filer->readInt32(&c) != Tsrn::eOk || c < 1 || c > 8)
        return Tsrn::eInvalidInput;
    mCorner = c;
    return Tsrn::eOk;
}

namespace {

// Clones the view's own section with the view (wblock: into `into`), owned by
// nothing as sections are; eOk when there is none or another view holds it.
Tsrn::ErrorStatus cloneOwnSection(const TsDbObjectId& view, const TsDbObjectId& sectionId, TsDbDatabase* into,
                                  TsDbIdMapping& idMap, bool wblock)
{
    // Having no section, or an erased one, is no error: the view is then cloned alone.
    if (sectionId.isNull() || sectionId.isErased())
        return Tsrn::eOk;
    TsDbIdPair pair(sectionId, TsDbObjectId(), false);
    // A section that was cloned earlier in the same operation already has its pair in the map, and
    // copying it again would leave two.
    if (idMap.compute(pair))
        return Tsrn::eOk;
    TsDbObject* o = nullptr;
    // An id that does not open is treated like no section, so it does not make the clone of the
    // view fail.
    if (tsdbOpenObject(o, sectionId, TsDb::kForRead) != Tsrn::eOk)
        return Tsrn::eOk;
    const auto* section = TsKdSection::cast(o);
    Tsrn::ErrorStatus es = Tsrn::eOk;
    TsDbObject* copy = nullptr;
    // The section is copied as a companion of the view and not as an object the caller asked for,
    // hence 0 for primary. Its pair in the map lets the cloned view's reference be translated to
    // the copy.
    if (section != nullptr && section->getView() == view)
        es = wblock ? section->wblockClone(into, copy, idMap, 0) : section->deepClone(nullptr, copy, idMap, 0);
    o->close();
    if (auto* s = TsKdSection::cast(copy); s != nullptr && !wblock) {
        // A copy in the drawing draws its own symbol, if any; erasing it must not take
        // the original's. Written into another drawing, the section keeps the copy of
        // its symbol that goes there (the reference is translated, or dropped when the
        // symbol stays behind).
        s->setSectionSymbol(TsDbObjectId());
    }
    // A clone comes back open and has to be closed here; the pointer is still null when none was
    // made.
    if (copy != nullptr)
        copy->close();
    return es;
}

} // namespace

// When the base class succeeds without giving a clone, there is no new view to hold a section, so
// none is copied. No target database is passed, as it is used for wblock alone.
Tsrn::ErrorStatus TsKdDwgView::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                         int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsDbObject::deepClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    return cloneOwnSection(objectId(), mSection, nullptr, idMap, false);
}

Tsrn::ErrorStatus TsKdDwgView::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                           int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsDbObject::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // The clone already lives in the drawing being written to, so its database is the one the
    // section has to go into as well.
    return cloneOwnSection(objectId(), mSection, clone->database(), idMap, true);
}

// Passes both erasing and unerasing on to the annotations, the orientation and the view's own
// section. During undo nothing is passed on, because those objects are put back by their own undo
// records and would otherwise be changed twice.
Tsrn::ErrorStatus TsKdDwgView::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsDbObject::subErase(erasing);
    if (es == Tsrn::eOk && !isUndoing()) {
        tskdEraseViewAnnotations(objectId(), erasing);
        TsDbObject* orientation = nullptr;
        // The last argument lets an erased object be opened; without it, unerasing the view could
        // not reach an orientation that was erased with it.
        if (!mOrientation.isNull() && tsdbOpenObject(orientation, mOrientation, TsDb::kForWrite, true) == Tsrn::eOk) {
            // An orientation that is already in the wanted state, such as one erased before the
            // view was, is left alone.
            if (orientation->isErased() != erasing)
                orientation->erase(erasing);
            orientation->close();
        }
        // The view's own section (a section view's, or a breakout made in it) goes
        // with it and lets its cut go; a section another view holds stays.
        TsDbObject* o = nullptr;
        if (!mSection.isNull() && tsdbOpenObject(o, mSection, TsDb::kForWrite, true) == Tsrn::eOk) {
            const auto* section = TsKdSection::cast(o);
            // Uses the same test of ownership as cloneOwnSection, so a section is erased with the
            // very view it would be cloned with.
            if (section != nullptr && section->getView() == objectId() && o->isErased() != erasing)
                o->erase(erasing);
            // `section` is the same object as `o`, so this one close serves for both, whether or
            // not it was erased.
            o->close();
        }
    }
    return es;
}
