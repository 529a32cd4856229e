/*
 * Keeps a polyline in space as a list of vertex objects and turns it into curves, graphics and
 * file data. worldVertices() gathers the positions, from which geCurve() builds straight segments
 * and worldDraw() a single point run. There is no plane, bulge or width, so the polyline itself
 * stores little beyond its type and closed flag, and a transform is simply passed to the vertices.
 */
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLineSeg3d.h>
#include "src/TsDbSegmentCurve.h"
#include "src/TsDbStoredEnum.h"
#include "src/TsDbVertexList.h"

// POLYLINE is also the DXF name of the 2D class; bit 8 of code 70 marks this one.
TSRX_DXF_DEFINE_MEMBERS(TsDb3dPolyline, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "POLYLINE", nullptr);

TsDb3dPolyline::TsDb3dPolyline() = default;

TsDb3dPolyline::TsDb3dPolyline(TsDb::Poly3dType type, const std::vector<TsGePoint3d>& vertices, bool closed)
    : TsDbHeavyPolyline(closed), mType(type)
{
    for (const TsGePoint3d& p : vertices) {
        TsDbObjectId id;
        mVertices->append(this, id, new TsDb3dPolylineVertex(p));
    }
}

TsDb3dPolyline::~TsDb3dPolyline() = default;

TsDb::Poly3dType TsDb3dPolyline::polyType() const { assertReadEnabled(); return mType; }

Tsrn::ErrorStatus TsDb3dPolyline::setPolyType(TsDb::Poly3dType type)
{
    assertWriteEnabled();
    mType = type;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb3dPolyline::appendVertex(TsDb3dPolylineVertex* vertex)
{
    TsDbObjectId id;
    return appendVertex(id, vertex);
}

Tsrn::ErrorStatus TsDb3dPolyline::appendVertex(TsDbObjectId& newId, TsDb3dPolylineVertex* vertex)
{
    return appendVertexObject(newId, vertex);
}

std::vector<TsGePoint3d> TsDb3dPolyline::worldVertices() const
{
    std::vector<TsGePoint3d> out;
    mVertices->forEach([&](const TsDbVertex* v) {
        // Positions are already world coordinates and are taken as they are. Objects of another
        // vertex class are skipped.
        if (const auto* v3 = TsDb3dPolylineVertex::cast(v))
            out.push_back(v3->position());
    });
    return out;
}

std::unique_ptr<TsGeCurve3d> TsDb3dPolyline::geCurve() const
{
    const std::vector<TsGePoint3d> p = worldVertices();
    // Also keeps p.size() - 1 below from wrapping round when there are no vertices.
    if (p.size() < 2)
        return nullptr;
    auto curve = std::make_unique<TsDbSegmentCurve>();
    // Closing adds a segment from the last point to the first: three points give 3 segments when
    // closed and 2 when open. The modulo brings the index back to 0.
    const std::size_t segs = mClosed ? p.size() : p.size() - 1;
    for (std::size_t i = 0; i < segs; ++i)
        curve->append(new TsGeLineSeg3d(p[i], p[(i + 1) % p.size()]));
    return curve;
}

bool TsDb3dPolyline::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<TsGePoint3d> p = worldVertices();
    // The run is closed by repeating the first point, so a closed triangle is sent as 4 points.
    // With two points the way back would only retrace the same line, so it is left out.
    if (mClosed && p.size() > 2)
        p.push_back(p.front());
    if (p.size() >= 2)
        wd->geometry().polyline(static_cast<std::uint32_t>(p.size()), p.data());
    return true;
}

Tsrn::ErrorStatus TsDb3dPolyline::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    // Accepts unequal scaling, which the 2D class refuses, because straight segments stay straight
    // under it. The result is the status of opening and changing the vertices.
    return mVertices->forEachForWrite([&](TsDbVertex* v) { v->transformBy(xform); });
}

void TsDb3dPolyline::list() const
{
    listVertices("3D ");
}

Tsrn::ErrorStatus TsDb3dPolyline::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = dwgOutHead(filer, static_cast<std::int16_t>(mType));
    if (es != Tsrn::eOk)
        return es;
    return dwgOutVertices(filer);
}

Tsrn::ErrorStatus TsDb3dPolyline::dwgInFields(TsDbDwgFiler* filer)
{
    std::int16_t type = 0;
    Tsrn::ErrorStatus es = dwgInHead(filer, type);
    if (es != Tsrn::eOk)
        return es;
    // A number read from a file need not match an enumerator, hence storedEnum instead of a plain
    // cast.
    mType = storedEnum(type, TsDb::k3dCubicSplinePoly, TsDb::k3dSimplePoly);
    return dwgInVertices(filer);
}

Tsrn::ErrorStatus TsDb3dPolyline::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDb3dPolyline");
    filer->writeInt16(66, 1);
    // A fixed origin, as there is no elevation to carry; dxfInItem() consumes code 10 without
    // storing it.
    filer->writePoint3d(10, TsGePoint3d::kOrigin);
    // Bit 8 marks a 3D polyline and is always set; 1 means closed and 4 spline. A closed cubic
    // spline polyline gives 8 + 1 + 4 = 13, with 6 in code 75.
    filer->writeInt16(70, static_cast<std::int16_t>(8 | (mClosed ? 1 : 0) | (mType != TsDb::k3dSimplePoly ? 4 : 0)));
    filer->writeInt16(75, static_cast<std::int16_t>(mType == TsDb::k3dQuadSplinePoly ? 5 : (mType == TsDb::k3dCubicSplinePoly ? 6 : 0)));
    return filer->filerStatus();
}

bool TsDb3dPolyline::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 66: case 10: return true;
    // Only the closed bit is used; the spline bit is not needed because code 75 alone decides the
    // type.
    case 70: mClosed = (item.asInt() & 1) != 0; return true;
    case 75: {
        const int k = static_cast<int>(item.asInt());
        // Any value but 5 or 6 resets the type to simple. The 2D reader keeps its type there, as
        // it has a curve-fit kind that code 75 does not express.
        mType = k == 5 ? TsDb::k3dQuadSplinePoly : (k == 6 ? TsDb::k3dCubicSplinePoly : TsDb::k3dSimplePoly);
        return true;
    }
    default: return TsDbCurve::dxfInItem(item);
    }
}
