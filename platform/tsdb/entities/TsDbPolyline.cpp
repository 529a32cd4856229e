/*
 * Implements a planar polyline whose vertices each carry the bulge and widths of the segment
 * starting there. Points are kept as 2D coordinates in the plane given by mNormal and mElevation,
 * and toWorld lifts them to 3D when geometry is needed. segmentCurve builds the curve from one
 * vertex to the next; drawing, arc queries, on-segment tests and geCurve go through it, with
 * numSegments bounding the index. convertFrom and convertTo exchange data with TsDb2dPolyline and
 * can hand over the database identity through takePlaceOf.
 */
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"
#include "src/TsDbSegmentCurve.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbPolyline, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "LWPOLYLINE", nullptr);

namespace {
// Upper bound for the vertex count read from a DWG stream, checked before memory is allocated for
// it.
constexpr std::uint32_t kMaxVertices = 10000000;

// Puts newEntity in oldEntity's block under oldEntity's id and handle, and erases
// oldEntity (which then has newEntity's former id). oldEntity must be closed;
// newEntity is left open for write.
Tsrn::ErrorStatus takePlaceOf(TsDbEntity* newEntity, const TsDbObjectId& oldId, const TsDbObjectId& ownerId)
{
    TsDbBlockTableRecord* block = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(block, ownerId, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    TsDbObjectId newId;
    // The new entity must be in the block first, because the swap needs an id to exchange.
    es = block->appendTsDbEntity(newId, newEntity);
    // Closed before the status is checked, so the block is released on failure too.
    block->close();
    if (es != Tsrn::eOk)
        return es;
    es = newEntity->swapIdWith(oldId, true, true);
    if (es != Tsrn::eOk)
        return es;
    TsDbEntity* old = nullptr;
    // After the swap the old entity answers to newId, so opening oldId here would reach the new
    // entity instead.
    es = tsdbOpenObject(old, newId, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    es = old->erase();
    old->close();
    return es;
}
} // namespace

TsDbPolyline::TsDbPolyline() = default;

TsDbPolyline::TsDbPolyline(unsigned int numVerts)
{
    // Only reserves memory; numVerts() is still 0 afterwards.
    mVerts.reserve(numVerts);
}

unsigned int TsDbPolyline::numVerts() const
{
    assertReadEnabled();
    return static_cast<unsigned int>(mVerts.size());
}

Tsrn::ErrorStatus TsDbPolyline::addVertexAt(unsigned int index, const TsGePoint2d& pt, double bulge, double startWidth,
                                            double endWidth)
{
    // An index equal to the size is allowed and appends at the end.
    if (index > mVerts.size())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mVerts.insert(mVerts.begin() + index, Vertex{pt, bulge, startWidth, endWidth});
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::removeVertexAt(unsigned int index)
{
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mVerts.erase(mVerts.begin() + index);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::reset(bool reuse, unsigned int numVerts)
{
    assertWriteEnabled();
    // Without reuse every vertex goes. With reuse the first numVerts are kept and the list never
    // grows: from 5 vertices, reset(true, 3) leaves 3 and reset(true, 8) leaves 5.
    if (!reuse)
        mVerts.clear();
    else if (numVerts < mVerts.size())
        mVerts.resize(numVerts);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::getPointAt(unsigned int index, TsGePoint2d& pt) const
{
    assertReadEnabled();
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    pt = mVerts[index].pt;
    return Tsrn::eOk;
}

TsGePoint3d TsDbPolyline::toWorld(const TsGePoint2d& p) const
{
    // Changing mNormal or mElevation therefore moves the whole polyline in the world without
    // touching a stored vertex.
    return TsDbEntityGeometry::planePoint(mNormal, mElevation, p.x, p.y);
}

Tsrn::ErrorStatus TsDbPolyline::getPointAt(unsigned int index, TsGePoint3d& pt) const
{
    assertReadEnabled();
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    pt = toWorld(mVerts[index].pt);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::setPointAt(unsigned int index, const TsGePoint2d& pt)
{
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mVerts[index].pt = pt;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::getBulgeAt(unsigned int index, double& bulge) const
{
    assertReadEnabled();
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    bulge = mVerts[index].bulge;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mVerts[index].bulge = bulge;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
    assertReadEnabled();
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    // A negative stored width means "use the constant width". With a constant width of 0.5, stored
    // values of -1 and 2 are returned as 0.5 and 2.
    startWidth = mVerts[index].startWidth < 0.0 ? mConstantWidth : mVerts[index].startWidth;
    endWidth = mVerts[index].endWidth < 0.0 ? mConstantWidth : mVerts[index].endWidth;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    if (index >= mVerts.size())
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    mVerts[index].startWidth = startWidth;
    mVerts[index].endWidth = endWidth;
    return Tsrn::eOk;
}

unsigned int TsDbPolyline::numSegments() const
{
    // Fewer than two vertices give no segments, which also keeps size - 1 from wrapping around on
    // an empty list. Four vertices give 3 segments when open and 4 when closed.
    if (mVerts.size() < 2)
        return 0;
    return static_cast<unsigned int>(mClosed ? mVerts.size() : mVerts.size() - 1);
}

TsDbPolyline::SegType TsDbPolyline::segType(unsigned int index) const
{
    assertReadEnabled();
    if (mVerts.empty())
        return kEmpty;
    // A lone vertex has no segment, so it is reported as a point at index 0 before the segment
    // count is consulted.
    if (mVerts.size() == 1)
        return index == 0 ? kPoint : kEmpty;
    if (index >= numSegments())
        return kEmpty;
    const TsGePoint2d& a = mVerts[index].pt;
    // The modulo leads the closing segment back to the start: with 4 vertices, segment 3 runs from
    // vertex 3 to vertex 0.
    const TsGePoint2d& b = mVerts[(index + 1) % mVerts.size()].pt;
    // Tested before the bulge, so a zero-length segment is coincident even if it has a bulge.
    if (a.isEqualTo(b))
        return kCoincident;
    return std::fabs(mVerts[index].bulge) < 1e-12 ? kLine : kArc;
}

TsGeCurve3d* TsDbPolyline::segmentCurve(unsigned int index) const
{
    // There is no range check here; callers must pass an index below numSegments(). The result is
    // a raw pointer that the caller takes over, usually by wrapping it in a unique_ptr.
    const Vertex& a = mVerts[index];
    const Vertex& b = mVerts[(index + 1) % mVerts.size()];
    return TsDbEntityGeometry::bulgeSegment(toWorld(a.pt), toWorld(b.pt), a.bulge, mNormal);
}

Tsrn::ErrorStatus TsDbPolyline::getLineSegAt(unsigned int index, TsGeLineSeg3d& seg) const
{
    const SegType t = segType(index);
    // A coincident segment is accepted too and gives a line with equal ends.
    if (t != kLine && t != kCoincident)
        return Tsrn::eNotApplicable;
    seg.set(toWorld(mVerts[index].pt), toWorld(mVerts[(index + 1) % mVerts.size()].pt));
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::getArcSegAt(unsigned int index, TsGeCircArc3d& arc) const
{
    if (segType(index) != kArc)
        return Tsrn::eNotApplicable;
    std::unique_ptr<TsGeCurve3d> c(segmentCurve(index));
    // The segment builder decides the curve type, so it is checked before the cast to a circular
    // arc.
    if (!c->isKindOf(TsGe::kCircArc3d))
        return Tsrn::eNotApplicable;
    arc = *static_cast<TsGeCircArc3d*>(c.get());
    return Tsrn::eOk;
}

bool TsDbPolyline::onSegAt(unsigned int index, const TsGePoint2d& pt, double& param) const
{
    assertReadEnabled();
    if (index >= numSegments())
        return false;
    std::unique_ptr<TsGeCurve3d> c(segmentCurve(index));
    double t;
    if (!c->isOn(toWorld(pt), t))
        return false;
    TsGeInterval iv;
    c->getInterval(iv);
    // The parameter is the segment index plus the fraction covered within it. On segment 2 with a
    // curve interval of 0 to 4, t = 1 gives 2.25. A zero-length interval gives the plain index,
    // which avoids dividing by zero.
    param = index + (iv.length() > 0.0 ? (t - iv.lowerBound()) / iv.length() : 0.0);
    return true;
}

bool TsDbPolyline::isClosed() const { assertReadEnabled(); return mClosed; }
TsGeVector3d TsDbPolyline::normal() const { assertReadEnabled(); return mNormal; }
double TsDbPolyline::elevation() const { assertReadEnabled(); return mElevation; }
double TsDbPolyline::thickness() const { assertReadEnabled(); return mThickness; }
bool TsDbPolyline::hasPlinegen() const { assertReadEnabled(); return mPlinegen; }

void TsDbPolyline::setClosed(bool closed)
{
    assertWriteEnabled();
    // Only the flag changes and no vertex is added; numSegments and the modulo lookups supply the
    // closing segment.
    mClosed = closed;
}

Tsrn::ErrorStatus TsDbPolyline::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    // Stored at unit length. A zero vector is refused above because it has no direction.
    mNormal = n.normal();
    return Tsrn::eOk;
}

void TsDbPolyline::setElevation(double e)
{
    assertWriteEnabled();
    mElevation = e;
}

Tsrn::ErrorStatus TsDbPolyline::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::getConstantWidth(double& width) const
{
    assertReadEnabled();
    // Set before the loop, so the caller receives the value even when eNotApplicable is returned.
    width = mConstantWidth;
    for (const Vertex& v : mVerts)
        if ((v.startWidth >= 0.0 && v.startWidth != mConstantWidth) || (v.endWidth >= 0.0 && v.endWidth != mConstantWidth))
            return Tsrn::eNotApplicable;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::setConstantWidth(double width)
{
    if (width < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mConstantWidth = width;
    // Every vertex override is dropped, since otherwise old per-vertex widths would still win over
    // the new constant.
    for (Vertex& v : mVerts)
        v.startWidth = v.endWidth = -1.0;
    return Tsrn::eOk;
}

void TsDbPolyline::setPlinegen(bool on)
{
    assertWriteEnabled();
    mPlinegen = on;
}

bool TsDbPolyline::hasBulges() const
{
    assertReadEnabled();
    for (const Vertex& v : mVerts)
        if (v.bulge != 0.0)
            return true;
    return false;
}

bool TsDbPolyline::hasWidth() const
{
    assertReadEnabled();
    if (mConstantWidth != 0.0)
        return true;
    for (const Vertex& v : mVerts)
        if (v.startWidth > 0.0 || v.endWidth > 0.0)
            return true;
    return false;
}

bool TsDbPolyline::isOnlyLines() const
{
    return !hasBulges();
}

Tsrn::ErrorStatus TsDbPolyline::convertFrom(TsDbEntity*& ent, bool transferId)
{
    TsDb2dPolyline* src = TsDb2dPolyline::cast(ent);
    if (src == nullptr)
        return Tsrn::eNotThatKindOfClass;
    // Other polyline types are refused before anything is read or changed.
    if (src->polyType() != TsDb::k2dSimplePoly)
        return Tsrn::eNotApplicable;
    // Taking over the identity needs a source that is in a database and open for write, and a
    // target that is not in a database yet.
    if (transferId && (src->isNotInDatabase() || !src->isWriteEnabled() || !isNotInDatabase()))
        return Tsrn::eInvalidInput;
    std::vector<Vertex> verts;
    TsDbObjectIterator* it = src->vertexIterator();
    for (; !it->done(); it->step()) {
        TsDb2dVertex* v = nullptr;
        // Vertices that cannot be opened are skipped and the rest are still converted.
        if (it->getEntity(v, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsGePoint3d p = v->position();
        verts.push_back({TsGePoint2d(p.x, p.y), v->bulge(), v->startWidth(), v->endWidth()});
        v->close();
    }
    delete it;
    if (src->isNotInDatabase()) {
        // Vertices still waiting to join a database are not reachable by id: read the geometry.
        verts.clear();
        std::vector<TsGePoint3d> grips;
        src->getGripPoints(grips);
        // Grip points come in world coordinates. They are turned into the source's plane so that x
        // and y can be stored; the plane offset is taken from src->elevation() below.
        const TsGeMatrix3d toPlane = TsGeMatrix3d::worldToPlane(src->normal());
        for (const TsGePoint3d& g : grips) {
            const TsGePoint3d l = toPlane * g;
            verts.push_back({TsGePoint2d(l.x, l.y), 0.0, -1.0, -1.0});
        }
        if (const auto c = src->geCurve()) {
            const std::size_t segs = src->isClosed() ? verts.size() : verts.size() - 1;
            for (std::size_t i = 0; i < segs; ++i) {
                const double t = static_cast<double>(i);
                // Each bulge is recovered from three points on the curve. Segment 2, for example,
                // is sampled at parameters 2, 2.5 and 3: its start, middle and end.
                verts[i].bulge = TsDbEntityGeometry::bulgeOf(c->evalPoint(t), c->evalPoint(t + 0.5),
                                                             c->evalPoint(t + 1.0), src->normal());
            }
        }
    }
    // This object is not modified before this point, so the rejections above leave it as it was.
    assertWriteEnabled();
    setPropertiesFrom(src);
    mVerts = verts;
    mClosed = src->isClosed();
    mNormal = src->normal();
    mElevation = src->elevation();
    mThickness = src->thickness();
    mPlinegen = src->isLinetypeGenerationOn();
    mConstantWidth = 0.0;
    if (!transferId)
        return Tsrn::eOk;
    // Both ids are copied before src is closed, because takePlaceOf needs the old entity closed
    // and src must not be read after that.
    const TsDbObjectId oldId = src->objectId();
    const TsDbObjectId ownerId = src->ownerId();
    src->close();
    const Tsrn::ErrorStatus es = takePlaceOf(this, oldId, ownerId);
    if (es != Tsrn::eOk)
        return es;
    // The caller's pointer moves to this object, since the entity it named has been closed and
    // erased.
    ent = this;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::convertTo(TsDb2dPolyline*& polyline, bool transferId)
{
    assertReadEnabled();
    if (transferId && (isNotInDatabase() || !isWriteEnabled()))
        return Tsrn::eInvalidInput;
    auto* poly = new TsDb2dPolyline();
    poly->setPropertiesFrom(this);
    poly->setNormal(mNormal);
    poly->setElevation(mElevation);
    poly->setThickness(mThickness);
    poly->setDefaultStartWidth(mConstantWidth);
    poly->setDefaultEndWidth(mConstantWidth);
    if (mClosed)
        poly->makeClosed();
    if (mPlinegen)
        poly->setLinetypeGenerationOn();
    for (const Vertex& v : mVerts) {
        // Widths are resolved here, so the new vertices carry no negative markers. With a constant
        // width of 0.5, a stored -1 becomes 0.5.
        const double sw = v.startWidth >= 0.0 ? v.startWidth : mConstantWidth;
        const double ew = v.endWidth >= 0.0 ? v.endWidth : mConstantWidth;
        poly->appendVertex(new TsDb2dVertex(TsGePoint3d(v.pt.x, v.pt.y, mElevation), v.bulge, sw, ew));
    }
    if (transferId) {
        const TsDbObjectId oldId = objectId();
        const TsDbObjectId ownerId = this->ownerId();
        // The ids and all vertex data have been read by now; this object must be closed before its
        // id can be swapped.
        close();
        const Tsrn::ErrorStatus es = takePlaceOf(poly, oldId, ownerId);
        if (es != Tsrn::eOk) {
            // Once the block has accepted the new entity, the database owns it, so it is deleted
            // only if it never got that far.
            if (poly->isNotInDatabase())
                delete poly;
            polyline = nullptr;
            return es;
        }
    }
    polyline = poly;
    return Tsrn::eOk;
}

std::unique_ptr<TsGeCurve3d> TsDbPolyline::geCurve() const
{
    // Callers must test for null, which is the result for an empty or single-vertex polyline.
    if (numSegments() == 0)
        return nullptr;
    auto curve = std::make_unique<TsDbSegmentCurve>();
    for (unsigned int i = 0; i < numSegments(); ++i)
        curve->append(segmentCurve(i));
    return curve;
}

Tsrn::ErrorStatus TsDbPolyline::reverseCurve()
{
    assertWriteEnabled();
    const std::size_t n = mVerts.size();
    if (n < 2)
        return Tsrn::eOk;
    // Built in a separate list because each new vertex mixes the point of one old vertex with the
    // segment data of another.
    std::vector<Vertex> rev(n);
    if (!mClosed) {
        // Segment i (vertex i to i+1) becomes segment n-2-i, with the bulge negated and widths swapped.
        for (std::size_t i = 0; i < n; ++i)
            rev[i].pt = mVerts[n - 1 - i].pt;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // With n = 4 the points come out as 3, 2, 1, 0 and the segment data as 2, 1, 0. The
            // last vertex starts no segment, so the loop ends one short.
            const Vertex& s = mVerts[n - 2 - i];
            rev[i].bulge = -s.bulge;
            rev[i].startWidth = s.endWidth;
            rev[i].endWidth = s.startWidth;
        }
    } else {
        // Keep vertex 0 first: new vertex i is old vertex (n - i) mod n.
        for (std::size_t i = 0; i < n; ++i) {
            rev[i].pt = mVerts[(n - i) % n].pt;
            // New segment i runs from old vertex n - i back to n - i - 1, which is old segment n -
            // i - 1. With n = 4 the points are 0, 3, 2, 1 and the segments 3, 2, 1, 0. Adding 2n
            // keeps the unsigned subtraction from going below zero.
            const Vertex& s = mVerts[(2 * n - i - 1) % n];
            rev[i].bulge = -s.bulge;
            rev[i].startWidth = s.endWidth;
            rev[i].endWidth = s.startWidth;
        }
    }
    mVerts = rev;
    return Tsrn::eOk;
}

bool TsDbPolyline::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    for (unsigned int i = 0; i < numSegments(); ++i) {
        std::unique_ptr<TsGeCurve3d> s(segmentCurve(i));
        // Markers start at 1, so segment 0 is drawn with marker 1.
        wd->subEntityTraits().setSelectionMarker(i + 1);
        TsDbEntityGeometry::drawSegment(wd, *s, mNormal);
    }
    // A single vertex has no segments; it is drawn as a zero-length line so that it still produces
    // output.
    if (mVerts.size() == 1) {
        const TsGePoint3d p[2] = {toWorld(mVerts[0].pt), toWorld(mVerts[0].pt)};
        wd->geometry().polyline(2, p, &mNormal);
    }
    return true;
}

Tsrn::ErrorStatus TsDbPolyline::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                              std::vector<int>&) const
{
    assertReadEnabled();
    for (const Vertex& v : mVerts) {
        gripPoints.push_back(toWorld(v.pt));
        osnapModes.push_back(TsDb::kOsModeEnd);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    // All indices are checked before any vertex moves, so one bad index leaves the polyline
    // unchanged.
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= mVerts.size())
            return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    // The offset is turned into plane axes and only its x and y are used. A drag along the normal
    // therefore changes nothing, and mElevation stays shared by all vertices. An index listed
    // twice moves its vertex twice.
    const TsGeVector3d local = TsGeMatrix3d::worldToPlane(mNormal) * offset;
    for (int i : indices) {
        TsGePoint2d& p = mVerts[static_cast<std::size_t>(i)].pt;
        p.set(p.x + local.x, p.y + local.y);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::transformBy(const TsGeMatrix3d& xform)
{
    double s;
    // Bulges describe circular arcs, which stay circular only under uniform scaling, so other
    // transforms are refused before anything changes.
    if (!TsDbEntityGeometry::uniformScale(xform, s))
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // Built from the old normal and elevation, so both members must keep their values until the
    // loop is done.
    const TsDbEntityGeometry::PlaneTransform move(xform, mNormal, mElevation);
    // Gives an empty polyline an elevation too; otherwise the value of vertex 0 replaces it.
    double elevation = move(0.0, 0.0).z;
    for (std::size_t i = 0; i < mVerts.size(); ++i) {
        Vertex& v = mVerts[i];
        const TsGePoint3d l = move(v.pt.x, v.pt.y);
        v.pt.set(l.x, l.y);
        if (i == 0)
            elevation = l.z;
        // Mirroring reverses the side an arc bends to, so the sign of the bulge has to flip.
        if (move.mirrored())
            v.bulge = -v.bulge;
        // Negative widths are markers and must not be scaled. With s = 2, a width of 0.5 becomes 1
        // while -1 stays -1 and follows the scaled constant width.
        if (v.startWidth >= 0.0)
            v.startWidth *= s;
        if (v.endWidth >= 0.0)
            v.endWidth *= s;
    }
    mElevation = elevation;
    mNormal = move.newNormal();
    mConstantWidth *= s;
    mThickness *= s;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::explode(std::vector<TsDbEntity*>& entitySet) const
{
    assertReadEnabled();
    TsDbEntityGeometry::explodeSegments(*this, entitySet);
    return Tsrn::eOk;
}

void TsDbPolyline::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "LWPOLYLINE");
    out += std::string("                  ") + (mClosed ? "Closed" : "Open") + "\n";
    out += "        Constant width    " + formatDouble(mConstantWidth) + "\n";
    for (const Vertex& v : mVerts) {
        out += "          at point  " + formatPoint(toWorld(v.pt)) + "\n";
        if (v.bulge != 0.0)
            out += "             bulge  " + formatDouble(v.bulge) + "\n";
    }
    double len = 0.0;
    // Without segments there is no curve, and the length is listed as 0.
    if (const auto c = geCurve())
        len = c->length();
    out += "            length  " + formatDouble(len) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbPolyline::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Field order is the format: dwgInFields reads the same sequence, so a change here needs the
    // same change there. Widths are written raw, so the -1 markers survive.
    filer->writeBool(mClosed);
    filer->writeBool(mPlinegen);
    filer->writeDouble(mConstantWidth);
    filer->writeDouble(mElevation);
    filer->writeDouble(mThickness);
    filer->writeVector3d(mNormal);
    filer->writeUInt32(static_cast<std::uint32_t>(mVerts.size()));
    for (const Vertex& v : mVerts) {
        filer->writePoint2d(v.pt);
        filer->writeDouble(v.bulge);
        filer->writeDouble(v.startWidth);
        filer->writeDouble(v.endWidth);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPolyline::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint32_t n = 0;
    filer->readBool(&mClosed);
    filer->readBool(&mPlinegen);
    filer->readDouble(&mConstantWidth);
    filer->readDouble(&mElevation);
    filer->readDouble(&mThickness);
    filer->readVector3d(&mNormal);
    filer->readUInt32(&n);
    // The status is checked before n is used, so a failed read does not decide how much is
    // allocated.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n > kMaxVertices)
        return Tsrn::eDwgObjectCorrupt;
    // Vertices are read into a local list and stored only after the final status check, so a
    // failed read keeps the old ones. The scalar fields above are read straight into the members
    // and do not have this protection.
    std::vector<Vertex> verts(n);
    for (Vertex& v : verts) {
        filer->readPoint2d(&v.pt);
        filer->readDouble(&v.bulge);
        filer->readDouble(&v.startWidth);
        filer->readDouble(&v.endWidth);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mVerts = verts;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyline::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbPolyline");
    filer->writeInt32(90, static_cast<std::int32_t>(mVerts.size()));
    // Bit 1 is the closed flag and bit 128 the plinegen flag, so a closed polyline with plinegen
    // on writes 129.
    filer->writeInt16(70, static_cast<std::int16_t>((mClosed ? 1 : 0) | (mPlinegen ? 128 : 0)));
    filer->writeDouble(43, mConstantWidth);
    filer->writeDouble(38, mElevation);
    filer->writeDouble(39, mThickness);
    for (const Vertex& v : mVerts) {
        // Code 10 must come first for each vertex, because dxfInItem starts a new vertex on it and
        // applies the codes that follow to that vertex.
        filer->writePoint2d(10, v.pt);
        // A width that falls back to the constant is left out; on reading, the vertex then keeps
        // the -1 that code 10 gave it.
        if (v.startWidth >= 0.0)
            filer->writeDouble(40, v.startWidth);
        if (v.endWidth >= 0.0)
            filer->writeDouble(41, v.endWidth);
        filer->writeDouble(42, v.bulge);
    }
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDbPolyline::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    // The count is accepted but not used, since the vertices are counted by their code 10 items.
    case 90: return true;
    case 70: mClosed = (item.asInt() & 1) != 0; mPlinegen = (item.asInt() & 128) != 0; return true;
    case 43: mConstantWidth = item.asReal(); return true;
    case 38: mElevation = item.asReal(); return true;
    case 39: mThickness = item.asReal(); return true;
    case 10: {
        const TsGePoint3d p = item.asPoint();
        // Bulge 0 and widths -1 are the values a vertex keeps when no 40, 41 or 42 follows.
        mVerts.push_back({TsGePoint2d(p.x, p.y), 0.0, -1.0, -1.0});
        return true;
    }
    // Codes 40, 41 and 42 act on the latest vertex. Before the first code 10 they are consumed
    // without effect, which avoids calling back() on an empty list.
    case 40: if (!mVerts.empty()) mVerts.back().startWidth = item.asReal(); return true;
    case 41: if (!mVerts.empty()) mVerts.back().endWidth = item.asReal(); return true;
    case 42: if (!mVerts.empty()) mVerts.back().bulge = item.asReal(); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbPolyline::dxfInFields(TsDbDxfFiler* filer)
{
    // A list that carries vertices replaces them all; one without keeps them.
    const std::vector<Vertex> saved = mVerts;
    // dxfInItem only appends, so without this clear a second read would add its vertices behind
    // the old ones.
    mVerts.clear();
    Tsrn::ErrorStatus es = TsDbCurve::dxfInFields(filer);
    if (mVerts.empty())
        mVerts = saved;
    return es;
}

Tsrn::ErrorStatus TsDbPolyline::getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const
{
    assertReadEnabled();
    // The plane follows from the normal and elevation alone, so it is available even with no
    // vertices.
    return TsDbEntityGeometry::elevationPlane(mNormal, mElevation, plane, planarity);
}
