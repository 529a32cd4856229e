#include "TsKdDwgView.h"

#include "TsRfGeom.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsKdDwgView, TsDbObject, 25, 0, 0, "TSKDDWGVIEW", "KD");

namespace {
enum EntityType : std::int32_t {
    kLineEntity = 1,
    kCircleEntity = 2
};
// More projected edges than a stand-in view is given: a damaged record.
constexpr std::int32_t kMaxEntities = 1 << 20;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            filer->writeDouble(m.entry[i][j]);
}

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
    const TsKdViewEntity* e = view->getDisplay()->findViewEntity(ref.key() / 4);
    if (auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(e)) {
        out.start = c->centerPoint();
        out.radius = c->radius();
        out.normal = c->normal();
        ok = ref.kind() == TsRfGeom::kCircArc || ref.kind() == TsRfGeom::kPoint;
    } else if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e)) {
        const int part = ref.key() % 4;
        if (ref.kind() == TsRfGeom::kLine && part == 0) {
            out.start = l->startPoint();
            out.end = l->endPoint();
            ok = true;
        } else if (ref.kind() == TsRfGeom::kPoint && part > 0) {
            out.start = part == 1 ? l->startPoint() : part == 2 ? l->endPoint() : l->midPoint();
            ok = true;
        }
    }
    view->close();
    return ok;
}

const bool gResolverRegistered = (TsRfGeom::registerResolver("TsKdViewEnt", &resolveViewEntity), true);
} // namespace

const TsKdDwgView* TsKdViewEntity::view() const { return mDisplay != nullptr ? mDisplay->view() : nullptr; }

void TsKdDwgViewDisplay::getViewEntities(std::vector<TsKdViewEntity*>& out) const
{
    out.clear();
    for (const auto& e : mEntities)
        out.push_back(e.get());
}

std::int32_t TsKdDwgViewDisplay::addViewEntity(std::unique_ptr<TsKdViewEntity> entity)
{
    mView->assertWriteEnabled();
    entity->mKey = mNextKey++;
    entity->mDisplay = this;
    mEntities.push_back(std::move(entity));
    return mEntities.back()->mKey;
}

TsKdViewEntity* TsKdDwgViewDisplay::findViewEntity(std::int32_t key) const
{
    for (const auto& e : mEntities)
        if (e->key() == key)
            return e.get();
    return nullptr;
}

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

bool TsKdDwgView::setModelToPaper(const TsGeMatrix3d& m)
{
    TsGeMatrix3d inv;
    if (!m.inverse(inv, 1e-12))
        return false;
    assertWriteEnabled();
    mToPaper = m;
    return true;
}

TsGePoint3d TsKdDwgView::modelToPaper(const TsGePoint3d& p) const { return mToPaper * p; }

TsGePoint3d TsKdDwgView::paperToModel(const TsGePoint3d& p) const { return mToPaper.inverse() * p; }

void TsKdDwgView::setViewDirection(const TsGeVector3d& d)
{
    assertWriteEnabled();
    mDirection = d;
}

void TsKdDwgView::setViewedObject(const TsDbObjectId& object)
{
    assertWriteEnabled();
    mViewed = object;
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

Tsrn::ErrorStatus TsKdDwgView::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mParent);
    writeMatrix(filer, mOrient);
    writeMatrix(filer, mToPaper);
    filer->writeVector3d(mDirection);
    filer->writeBool(mNeedsUpdate);
    filer->writeInt32(mDisplay.mNextKey);
    filer->writeInt32(static_cast<std::int32_t>(mDisplay.mEntities.size()));
    for (const auto& e : mDisplay.mEntities) {
        filer->writeInt32(e->key());
        if (auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(e.get())) {
            filer->writeInt32(kCircleEntity);
            filer->writePoint3d(c->centerPoint());
            filer->writeDouble(c->radius());
            filer->writeVector3d(c->normal());
        } else if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e.get())) {
            filer->writeInt32(kLineEntity);
            filer->writePoint3d(l->startPoint());
            filer->writePoint3d(l->endPoint());
        }
    }
    filer->writeSoftPointerId(mViewed);
    filer->writeInt32(static_cast<std::int32_t>(mClientDims.size()));
    for (const TsDbObjectId& d : mClientDims)
        filer->writeSoftPointerId(d);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdDwgView::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId parent;
    TsGeMatrix3d orient, toPaper;
    TsGeVector3d dir;
    bool needsUpdate = false;
    std::int32_t nextKey = 0, count = 0;
    filer->readSoftPointerId(&parent);
    if (!readMatrix(filer, orient) || !readMatrix(filer, toPaper))
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
    filer->readVector3d(&dir);
    filer->readBool(&needsUpdate);
    filer->readInt32(&nextKey);
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (count < 0 || count > kMaxEntities || nextKey < 1)
        return Tsrn::eInvalidInput;
    std::vector<std::unique_ptr<TsKdViewEntity>> entities;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t key = 0, type = 0;
        filer->readInt32(&key);
        filer->readInt32(&type);
        TsGePoint3d a, b;
        double r = 0;
        TsGeVector3d n;
        filer->readPoint3d(&a);
        if (type == kCircleEntity) {
            filer->readDouble(&r);
            filer->readVector3d(&n);
        } else if (type == kLineEntity) {
            filer->readPoint3d(&b);
        } else {
            return Tsrn::eInvalidInput;
        }
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (!finite(a) || !finite(b) || !std::isfinite(r) || key < 1 || key >= nextKey)
            return Tsrn::eInvalidInput;
        if (type == kCircleEntity)
            entities.push_back(std::make_unique<TsKdViewEdgeCircle>(a, r, n));
        else
            entities.push_back(std::make_unique<TsKdViewEdgeLine>(a, b));
        entities.back()->mKey = key;
        entities.back()->mDisplay = &mDisplay;
    }
    TsDbSoftPointerId viewed;
    std::int32_t dimCount = 0;
    filer->readSoftPointerId(&viewed);
    filer->readInt32(&dimCount);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (dimCount < 0 || dimCount > kMaxEntities)
        return Tsrn::eInvalidInput;
    std::vector<TsDbObjectId> dims;
    for (std::int32_t i = 0; i < dimCount; ++i) {
        TsDbSoftPointerId d;
        if (filer->readSoftPointerId(&d) != Tsrn::eOk)
            return filer->filerStatus();
        dims.push_back(TsDbObjectId(d));
    }
    mParent = TsDbObjectId(parent);
    mViewed = TsDbObjectId(viewed);
    mClientDims = std::move(dims);
    mOrient = orient;
    mToPaper = toPaper;
    mDirection = dir;
    mNeedsUpdate = needsUpdate;
    mDisplay.mNextKey = nextKey;
    mDisplay.mEntities = std::move(entities);
    return Tsrn::eOk;
}
