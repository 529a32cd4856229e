#include "profile/TsFwPSCutline.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGeVector3d.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwPSCutline, TsMeObject, "TSRNPSCUTLINE")

namespace {
constexpr Fw::Status kFailed = static_cast<Fw::Status>(5000);
// More vertices than a drawn cut line can have: a damaged count.
constexpr std::int32_t kMaxVertices = 1 << 16;
const double kAxisCos = std::cos(0.05235987755982989);

Tsrn::ErrorStatus readAnchor(TsDbDwgFiler* filer, TsFwPSCutline::Anchor& a)
{
    std::int32_t kind = 0;
    filer->readInt32(&kind);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A bound anchor's reference belongs to the drawing views, which cannot be read here.
    if (kind != TsFwPSCutline::kFree && kind != TsFwPSCutline::kNotSet)
        return Tsrn::eInvalidInput;
    double c = 0;
    filer->readDouble(&c);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!std::isfinite(c))
        return Tsrn::eInvalidInput;
    a.kind = kind;
    a.coordinate = c;
    a.valid = false;
    return Tsrn::eOk;
}

void writeAnchor(TsDbDwgFiler* filer, const TsFwPSCutline::Anchor& a)
{
    filer->writeInt32(a.kind);
    filer->writeDouble(a.coordinate);
}
} // namespace

void TsFwPSCutline::setOwningSection(const TsDbObjectId& section)
{
    assertWriteEnabled();
    mSection = section;
}

Fw::Status TsFwPSCutline::polyline2PSCutline(const TsDbObjectId& view)
{
    assertWriteEnabled();
    DbRef<TsDbPolyline> pline(mPolyline, TsDb::kForWrite);
    if (!pline.isOpen())
        return kFailed;
    pline->setVisibility(TsDb::kInvisible);
    const unsigned n = pline->numVerts();
    mVertices.assign(n, Vertex());
    for (unsigned i = 0; i < n; ++i) {
        TsGePoint2d p;
        if (pline->getPointAt(i, p) != Tsrn::eOk || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            mVertices.resize(i);
            return kFailed;
        }
        mVertices[i].x = Anchor{kFree, p.x, false};
        mVertices[i].y = Anchor{kFree, p.y, false};
    }
    mSegmentKinds.assign(n > 0 ? n - 1 : 0, kOther);
    for (unsigned j = 0; j + 1 < n; ++j) {
        const double dx = mVertices[j + 1].x.coordinate - mVertices[j].x.coordinate;
        const double dy = mVertices[j + 1].y.coordinate - mVertices[j].y.coordinate;
        const double len = std::hypot(dx, dy);
        if (len <= 0)
            continue;
        if (std::fabs(dy / len) > kAxisCos)
            mSegmentKinds[j] = kVertical;
        else if (std::fabs(dx / len) > kAxisCos)
            mSegmentKinds[j] = kHorizontal;
    }
    pline.release();
    return inferVertexConstraints(view);
}

Fw::Status TsFwPSCutline::inferVertexConstraints(const TsDbObjectId&)
{
    // The parent view and its projected geometry come from the drawing views.
    return kFailed;
}

void TsFwPSCutline::move(const TsGeVector3d& offset)
{
    assertWriteEnabled();
    for (Vertex& v : mVertices) {
        v.x = Anchor{kFree, v.x.coordinate + offset.x, false};
        v.y = Anchor{kFree, v.y.coordinate + offset.y, false};
    }
}

void TsFwPSCutline::invalidateVertices()
{
    for (Vertex& v : mVertices)
        v.x.valid = v.y.valid = false;
}

void TsFwPSCutline::updateVertexCoordinates(const TsDbObjectId&)
{
    assertWriteEnabled();
    invalidateVertices();
    for (std::size_t j = 0; j < mSegmentKinds.size() && j + 1 < mVertices.size(); ++j) {
        if (mSegmentKinds[j] == kOther)
            continue;
        Anchor TsFwPSCutline::Vertex::*axis = mSegmentKinds[j] == kHorizontal ? &Vertex::y : &Vertex::x;
        Anchor& a = mVertices[j].*axis;
        Anchor& b = mVertices[j + 1].*axis;
        if (a.valid) {
            b.coordinate = a.coordinate;
            b.valid = true;
        } else if (b.valid) {
            a.coordinate = b.coordinate;
            a.valid = true;
        }
    }
}

bool TsFwPSCutline::cutlineValid() const { return false; }

Tsrn::ErrorStatus TsFwPSCutline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(static_cast<std::int32_t>(mVertices.size()));
    for (const Vertex& v : mVertices) {
        writeAnchor(filer, v.x);
        writeAnchor(filer, v.y);
    }
    filer->writeSoftPointerId(mPolyline);
    filer->writeSoftPointerId(mSection);
    for (std::size_t j = 0; j + 1 < mVertices.size(); ++j)
        filer->writeInt32(j < mSegmentKinds.size() ? mSegmentKinds[j] : kOther);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPSCutline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || n > kMaxVertices)
        return Tsrn::eInvalidInput;
    std::deque<Vertex> vertices(static_cast<std::size_t>(n));
    for (Vertex& v : vertices) {
        Tsrn::ErrorStatus st = readAnchor(filer, v.x);
        if (st == Tsrn::eOk)
            st = readAnchor(filer, v.y);
        if (st != Tsrn::eOk)
            return st;
    }
    TsDbSoftPointerId pline, section;
    filer->readSoftPointerId(&pline);
    filer->readSoftPointerId(&section);
    std::deque<std::int32_t> kinds(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    for (std::int32_t& k : kinds) {
        filer->readInt32(&k);
        if (k < kHorizontal || k > kOther)
            return Tsrn::eInvalidInput;
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mVertices = std::move(vertices);
    mSegmentKinds = std::move(kinds);
    mPolyline = TsDbObjectId(pline);
    mSection = TsDbObjectId(section);
    return Tsrn::eOk;
}
