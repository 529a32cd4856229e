/*
 * Keeps a planar polyline as a list of vertex objects plus a plane given by normal and elevation,
 * and turns it into curves, graphics and file data. Vertices hold plane coordinates; vertexData()
 * lifts them to world space, geCurve() builds line or arc segments from that, and worldDraw()
 * draws those segments. transformBy() goes the other way and rewrites vertices and plane together.
 * In DWG the polyline's own fields come between a shared head and the vertices, so reading and
 * writing must keep one order.
 */
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include "src/TsDbEntityGeometry.h"
#include "src/TsDbSegmentCurve.h"
#include "src/TsDbStoredEnum.h"
#include "src/TsDbVertexList.h"

#include <cmath>

// The 3D polyline registers the same DXF name, POLYLINE; it sets bit 8 of code 70, which this
// class never writes.
TSRX_DXF_DEFINE_MEMBERS(TsDb2dPolyline, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "POLYLINE", nullptr);

TsDb2dPolyline::TsDb2dPolyline() = default;

TsDb2dPolyline::TsDb2dPolyline(TsDb::Poly2dType type, const std::vector<TsGePoint3d>& vertices, double elevation,
                               bool closed, double defaultStartWidth, double defaultEndWidth,
                               const std::vector<double>* bulges)
    : TsDbHeavyPolyline(closed), mType(type), mElevation(elevation), mDefStartWidth(defaultStartWidth),
      mDefEndWidth(defaultEndWidth)
{
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The bulge list may be null or shorter than the vertex list; vertices without an entry
        // get 0, a straight segment. Three vertices with bulges {0.5} get 0.5, 0 and 0.
        const double b = (bulges && i < bulges->size()) ? (*bulges)[i] : 0.0;
        TsDbObjectId id;
        mVertices->append(this,
                          id, new TsDb2dVertex(TsGePoint3d(vertices[i].x, vertices[i].y, elevation), b,
                                               defaultStartWidth, defaultEndWidth));
    }
}

TsDb2dPolyline::~TsDb2dPolyline() = default;

TsDb::Poly2dType TsDb2dPolyline::polyType() const { assertReadEnabled(); return mType; }
TsGeVector3d TsDb2dPolyline::normal() const { assertReadEnabled(); return mNormal; }
double TsDb2dPolyline::elevation() const { assertReadEnabled(); return mElevation; }
double TsDb2dPolyline::thickness() const { assertReadEnabled(); return mThickness; }
double TsDb2dPolyline::defaultStartWidth() const { assertReadEnabled(); return mDefStartWidth; }
double TsDb2dPolyline::defaultEndWidth() const { assertReadEnabled(); return mDefEndWidth; }
bool TsDb2dPolyline::isLinetypeGenerationOn() const { assertReadEnabled(); return mPlinegen; }

Tsrn::ErrorStatus TsDb2dPolyline::setPolyType(TsDb::Poly2dType type)
{
    assertWriteEnabled();
    mType = type;
    return Tsrn::eOk;
}

// Stores a unit vector: (0,0,5) becomes (0,0,1). A zero vector is refused before the write check,
// leaving the object untouched. Vertices keep their plane coordinates, so a new normal swings the
// whole shape in world space.
Tsrn::ErrorStatus TsDb2dPolyline::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dPolyline::setElevation(double e)
{
    assertWriteEnabled();
    mElevation = e;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dPolyline::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

// Negative widths are refused, zero is accepted. Only the default changes; vertices already in the
// list keep their own widths.
Tsrn::ErrorStatus TsDb2dPolyline::setDefaultStartWidth(double w)
{
    if (w < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mDefStartWidth = w;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dPolyline::setDefaultEndWidth(double w)
{
    if (w < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mDefEndWidth = w;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dPolyline::setLinetypeGenerationOn()
{
    assertWriteEnabled();
    mPlinegen = true;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dPolyline::setLinetypeGenerationOff()
{
    assertWriteEnabled();
    mPlinegen = false;
    return Tsrn::eOk;
}

// For callers that do not need the id of the new vertex; it is dropped here.
Tsrn::ErrorStatus TsDb2dPolyline::appendVertex(TsDb2dVertex* vertex)
{
    TsDbObjectId id;
    return appendVertex(id, vertex);
}

Tsrn::ErrorStatus TsDb2dPolyline::appendVertex(TsDbObjectId& newId, TsDb2dVertex* vertex)
{
    return appendVertexObject(newId, vertex);
}

// Takes only x and y from the vertex; the height comes from mElevation. The vertex is not looked
// up in the list, so one from another polyline would be placed in this polyline's plane.
TsGePoint3d TsDb2dPolyline::vertexPosition(const TsDb2dVertex& vertex) const
{
    assertReadEnabled();
    const TsGePoint3d p = vertex.position();
    return TsDbEntityGeometry::planePoint(mNormal, mElevation, p.x, p.y);
}

std::vector<TsDb2dPolyline::VertexData> TsDb2dPolyline::vertexData() const
{
    std::vector<VertexData> out;
    // Built once, as all vertices share the normal. With normal (0,0,1) and elevation 5, a vertex
    // at (2,3) lands at (2,3,5).
    const TsGeMatrix3d toWorld = TsGeMatrix3d::planeToWorld(mNormal);
    mVertices->forEach([&](const TsDbVertex* v) {
        // Objects of another vertex class are skipped, so the result can be shorter than the list,
        // and its indexes count 2D vertices only.
        if (const TsDb2dVertex* v2 = TsDb2dVertex::cast(v)) {
            const TsGePoint3d p = v2->position();
            out.push_back({toWorld * TsGePoint3d(p.x, p.y, mElevation), v2->bulge()});
        }
    });
    return out;
}

// Gives the corner points only; the bulges are lost, so arcs cannot be rebuilt from this result.
std::vector<TsGePoint3d> TsDb2dPolyline::worldVertices() const
{
    std::vector<TsGePoint3d> out;
    for (const VertexData& v : vertexData())
        out.push_back(v.position);
    return out;
}

std::unique_ptr<TsGeCurve3d> TsDb2dPolyline::geCurve() const
{
    const std::vector<VertexData> v = vertexData();
    // One vertex makes no segment. The test also keeps the unsigned size() - 1 below from wrapping
    // round on an empty list.
    if (v.size() < 2)
        return nullptr;
    auto curve = std::make_unique<TsDbSegmentCurve>();
    // A closed polyline has one more segment, back to the start. Four vertices give 4 segments
    // when closed, the last from index 3 to (3 + 1) % 4 = 0, and 3 when open.
    const std::size_t segs = mClosed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const VertexData& a = v[i];
        const VertexData& b = v[(i + 1) % v.size()];
        // The bulge of the start vertex shapes the segment, so the last vertex's bulge has no
        // effect while the polyline is open.
        curve->append(TsDbEntityGeometry::bulgeSegment(a.position, b.position, a.bulge, mNormal));
    }
    return curve;
}

bool TsDb2dPolyline::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const auto c = geCurve();
    // Too few vertices is not an error: nothing is drawn and the result is still true.
    if (!c)
        return true;
    // Valid only because geCurve() above builds a TsDbSegmentCurve; if it ever returns another
    // curve type, this cast must change with it.
    const auto* segs = static_cast<const TsDbSegmentCurve*>(c.get());
    for (int i = 0; i < segs->numSegments(); ++i) {
        // Markers start at 1, so segment 0 is marker 1 and a marker minus one gives the segment
        // index.
        wd->subEntityTraits().setSelectionMarker(i + 1);
        TsDbEntityGeometry::drawSegment(wd, *segs->segment(i), mNormal);
    }
    return true;
}

Tsrn::ErrorStatus TsDb2dPolyline::transformBy(const TsGeMatrix3d& xform)
{
    double s;
    // Unequal scaling would turn arc segments into ellipses, which a bulge cannot express. It is
    // refused before anything is modified; otherwise s receives the scale factor.
    if (!TsDbEntityGeometry::uniformScale(xform, s))
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // Must be made from the old normal and elevation, so those members are replaced only after the
    // loop.
    const TsDbEntityGeometry::PlaneTransform move(xform, mNormal, mElevation);
    double newElevation = mElevation;
    bool first = true;
    const Tsrn::ErrorStatus es = mVertices->forEachForWrite([&](TsDbVertex* v) {
        auto* v2 = TsDb2dVertex::cast(v);
        if (!v2)
            return;
        const TsGePoint3d p = v2->position();
        const TsGePoint3d local = move(p.x, p.y);
        // The first vertex fixes the new elevation and the others take it over, so rounding in
        // their own z cannot pull them out of a common plane.
        if (first) {
            newElevation = local.z;
            first = false;
        }
        v2->setPosition(TsGePoint3d(local.x, local.y, newElevation));
        // Mirroring reverses the turning sense of arcs, so the bulge changes sign: 0.5 becomes
        // -0.5.
        if (move.mirrored())
            v2->setBulge(-v2->bulge());
        // Widths are lengths and follow the scale: with s = 2, a width of 0.3 becomes 0.6. Bulges
        // are ratios and keep their size.
        v2->setStartWidth(v2->startWidth() * s);
        v2->setEndWidth(v2->endWidth() * s);
    });
    mNormal = move.newNormal();
    mElevation = newElevation;
    mThickness *= s;
    return es;
}

void TsDb2dPolyline::list() const
{
    listVertices("");
}

Tsrn::ErrorStatus TsDb2dPolyline::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = dwgOutHead(filer, static_cast<std::int16_t>(mType));
    if (es != Tsrn::eOk)
        return es;
    // These fields are untagged, so dwgInFields() must read them in exactly this sequence, and the
    // vertices come last on both sides.
    filer->writeBool(mPlinegen);
    filer->writeVector3d(mNormal);
    filer->writeDouble(mElevation);
    filer->writeDouble(mThickness);
    filer->writeDouble(mDefStartWidth);
    filer->writeDouble(mDefEndWidth);
    return dwgOutVertices(filer);
}

Tsrn::ErrorStatus TsDb2dPolyline::dwgInFields(TsDbDwgFiler* filer)
{
    std::int16_t type = 0;
    Tsrn::ErrorStatus es = dwgInHead(filer, type);
    if (es != Tsrn::eOk)
        return es;
    filer->readBool(&mPlinegen);
    filer->readVector3d(&mNormal);
    filer->readDouble(&mElevation);
    filer->readDouble(&mThickness);
    filer->readDouble(&mDefStartWidth);
    filer->readDouble(&mDefEndWidth);
    // The number comes from a file and need not match an enumerator, so it goes through storedEnum
    // rather than a plain cast.
    mType = storedEnum(type, TsDb::k2dCubicSplinePoly, TsDb::k2dSimplePoly);
    return dwgInVertices(filer);
}

Tsrn::ErrorStatus TsDb2dPolyline::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDb2dPolyline");
    // Code 66 announces that vertex entities follow; it is a constant here, so dxfInItem() accepts
    // it without storing anything.
    filer->writeInt16(66, 1);
    // Only z carries information, the elevation; x and y are written as zero and disregarded on
    // reading.
    filer->writePoint3d(10, TsGePoint3d(0.0, 0.0, mElevation));
    filer->writeDouble(39, mThickness);
    // Code 70 combines flags: 1 closed, 2 curve fit, 4 spline, 128 continuous linetype. A closed
    // cubic spline polyline with linetype generation on gives 1 + 4 + 128 = 133.
    const int curveBits = mType == TsDb::k2dFitCurvePoly ? 2 : (mType != TsDb::k2dSimplePoly ? 4 : 0);
    filer->writeInt16(70, static_cast<std::int16_t>((mClosed ? 1 : 0) | curveBits | (mPlinegen ? 128 : 0)));
    filer->writeDouble(40, mDefStartWidth);
    filer->writeDouble(41, mDefEndWidth);
    // Bit 4 above says only "spline"; this code tells quadratic (5) from cubic (6). Simple and
    // curve-fit polylines write 0.
    filer->writeInt16(75, static_cast<std::int16_t>(mType == TsDb::k2dQuadSplinePoly ? 5 : (mType == TsDb::k2dCubicSplinePoly ? 6 : 0)));
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDb2dPolyline::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 66: return true;
    case 10: mElevation = item.asPoint().z; return true;
    case 39: mThickness = item.asReal(); return true;
    // A negative width is consumed but not stored, the same rule as in setDefaultStartWidth().
    case 40: if (item.asReal() >= 0.0) mDefStartWidth = item.asReal(); return true;
    case 41: if (item.asReal() >= 0.0) mDefEndWidth = item.asReal(); return true;
    case 70: {
        const int f = static_cast<int>(item.asInt());
        mClosed = (f & 1) != 0;
        mPlinegen = (f & 128) != 0;
        // With bit 4 alone the kind of spline is not known yet, so mType stays as it is for code
        // 75 to settle. For 133, closed and linetype generation are set here and a following 6
        // makes the type cubic.
        if (f & 2)
            mType = TsDb::k2dFitCurvePoly;
        else if (!(f & 4))
            mType = TsDb::k2dSimplePoly;
        return true;
    }
    case 75: {
        const int k = static_cast<int>(item.asInt());
        // Other values, including the 0 written for simple and curve-fit polylines, leave the type
        // that code 70 chose.
        if (k == 5) mType = TsDb::k2dQuadSplinePoly;
        else if (k == 6) mType = TsDb::k2dCubicSplinePoly;
        return true;
    }
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDb2dPolyline::getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const
{
    assertReadEnabled();
    return TsDbEntityGeometry::elevationPlane(mNormal, mElevation, plane, planarity);
}
