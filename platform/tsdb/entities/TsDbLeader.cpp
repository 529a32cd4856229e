/*
 * Holds a leader as a list of world points plus flags for arrow head, hook line and spline, and
 * ids for its dimension style and annotation. geCurve turns the points into a spline or a chain of
 * straight segments, and worldDraw samples that curve when the leader is splined. The arrow size
 * comes from the dimension style at drawing time, so a changed style shows without touching the
 * leader. Grips map one to one to vertices. Both file formats store the points and flags rather
 * than the curve, which is rebuilt on demand.
 */
#include <tsdb/entities/TsDbLeader.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGeNurbCurve3d.h>
#include "src/TsDbEntityGeometry.h"
#include "src/TsDbSegmentCurve.h"

TSRX_DXF_DEFINE_MEMBERS(TsDbLeader, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "LEADER", nullptr);

namespace {
// Upper limit for a vertex count read from a binary record, tested before memory is allocated for
// it.
constexpr std::uint32_t kMaxVertices = 1000000;
}

TsDbLeader::TsDbLeader() = default;

int TsDbLeader::numVertices() const { assertReadEnabled(); return static_cast<int>(mVertices.size()); }
TsDbObjectId TsDbLeader::dimensionStyle() const { assertReadEnabled(); return mDimStyle; }
TsDbObjectId TsDbLeader::annotationObjId() const { assertReadEnabled(); return mAnnotation; }
bool TsDbLeader::hasArrowHead() const { assertReadEnabled(); return mArrowHead; }
bool TsDbLeader::hasHookLine() const { assertReadEnabled(); return mHookLine; }
bool TsDbLeader::isSplined() const { assertReadEnabled(); return mSplined; }
TsGeVector3d TsDbLeader::normal() const { assertReadEnabled(); return mNormal; }

bool TsDbLeader::appendVertex(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mVertices.push_back(p);
    return true;
}

void TsDbLeader::removeLastVertex()
{
    assertWriteEnabled();
    if (!mVertices.empty())
        mVertices.pop_back();
}

// An empty leader answers the origin, which looks the same as a real vertex there; callers that
// care must ask numVertices first. lastVertex and vertexAt do likewise.
TsGePoint3d TsDbLeader::firstVertex() const
{
    assertReadEnabled();
    return mVertices.empty() ? TsGePoint3d::kOrigin : mVertices.front();
}

TsGePoint3d TsDbLeader::lastVertex() const
{
    assertReadEnabled();
    return mVertices.empty() ? TsGePoint3d::kOrigin : mVertices.back();
}

TsGePoint3d TsDbLeader::vertexAt(int i) const
{
    assertReadEnabled();
    if (i < 0 || i >= static_cast<int>(mVertices.size()))
        return TsGePoint3d::kOrigin;
    return mVertices[static_cast<std::size_t>(i)];
}

bool TsDbLeader::setVertexAt(int i, const TsGePoint3d& p)
{
    // The index is tested before the write check, so a refused call changes nothing.
    if (i < 0 || i >= static_cast<int>(mVertices.size()))
        return false;
    assertWriteEnabled();
    mVertices[static_cast<std::size_t>(i)] = p;
    return true;
}

Tsrn::ErrorStatus TsDbLeader::setDimensionStyle(const TsDbObjectId& id)
{
    assertWriteEnabled();
    mDimStyle = id;
    return Tsrn::eOk;
}

// The hook line flag follows the annotation: set here and cleared in detachAnnotation. A null id
// is refused, so detaching goes only through that method.
Tsrn::ErrorStatus TsDbLeader::attachAnnotation(const TsDbObjectId& id)
{
    if (id.isNull())
        return Tsrn::eNullObjectId;
    assertWriteEnabled();
    mAnnotation = id;
    mHookLine = true;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLeader::detachAnnotation()
{
    assertWriteEnabled();
    mAnnotation.setNull();
    mHookLine = false;
    return Tsrn::eOk;
}

void TsDbLeader::enableArrowHead() { assertWriteEnabled(); mArrowHead = true; }
void TsDbLeader::disableArrowHead() { assertWriteEnabled(); mArrowHead = false; }
void TsDbLeader::setToSplineLeader() { assertWriteEnabled(); mSplined = true; }
void TsDbLeader::setToStraightLeader() { assertWriteEnabled(); mSplined = false; }

Tsrn::ErrorStatus TsDbLeader::setNormal(const TsGeVector3d& n)
{
    // A zero vector cannot be normalised, and the arrow head is built from mNormal as a direction.
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

double TsDbLeader::dimasz() const
{
    assertReadEnabled();
    TsDbDimStyleTableRecord* style = nullptr;
    if (mDimStyle.isNull() || tsdbOpenObject(style, mDimStyle, TsDb::kForRead) != Tsrn::eOk)
        return 0.18;
    const double scale = style->dimscale() > 0.0 ? style->dimscale() : 1.0;
    const double size = style->dimasz() * scale;
    // The record was opened for read and must be closed before returning, which is why the size is
    // computed first.
    style->close();
    return size;
}

// Null below two vertices. A spline needs at least three and falls back to straight segments when
// the vertices give no valid one, so callers must not assume the type from the spline flag alone.
std::unique_ptr<TsGeCurve3d> TsDbLeader::geCurve() const
{
    if (mVertices.size() < 2)
        return nullptr;
    if (mSplined && mVertices.size() > 2) {
        auto spline = std::make_unique<TsGeNurbCurve3d>(mVertices);
        if (spline->isValid())
            return spline;
    }
    auto curve = std::make_unique<TsDbSegmentCurve>();
    for (std::size_t i = 0; i + 1 < mVertices.size(); ++i)
        curve->append(new TsGeLineSeg3d(mVertices[i], mVertices[i + 1]));
    return curve;
}

bool TsDbLeader::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    // With fewer than two points there is nothing to draw, and true says the drawing is complete
    // so that no viewport pass follows.
    if (mVertices.size() < 2)
        return true;
    std::vector<TsGePoint3d> pts = mVertices;
    // The sampled points replace the vertices only for the polyline; the arrow below still uses
    // the original first two.
    if (mSplined) {
        if (const auto c = geCurve())
            pts = TsDbEntityGeometry::drawnPoints(wd, *c, mVertices.front());
    }
    wd->geometry().polyline(static_cast<std::uint32_t>(pts.size()), pts.data(), &mNormal);
    if (mArrowHead) {
        // Closed arrow: a triangle of the arrow size along the first segment.
        const double size = dimasz();
        // The tip sits on the first vertex and the base lies one size along the first segment,
        // size / 6 to either side. For size 0.18 the base is 0.18 back and 0.06 wide. The normal
        // keeps the triangle's width in the leader's plane.
        const TsGeVector3d dir = (mVertices[1] - mVertices[0]).normal();
        const TsGeVector3d side = mNormal.crossProduct(dir).normal() * (size / 6.0);
        const TsGePoint3d tip = mVertices[0];
        const TsGePoint3d back = tip + dir * size;
        const TsGePoint3d tri[3] = {tip, back + side, back - side};
        wd->geometry().polygon(3, tri);
    }
    return true;
}

// Grip i is vertex i; moveGripPointsAt depends on this order.
Tsrn::ErrorStatus TsDbLeader::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>&) const
{
    assertReadEnabled();
    for (const TsGePoint3d& p : mVertices) {
        gripPoints.push_back(p);
        osnapModes.push_back(TsDb::kOsModeEnd);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLeader::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    // All indices are checked before anything moves, so one bad index leaves the whole leader
    // unchanged. An index given twice moves its vertex twice.
    for (int i : indices)
        if (i < 0 || i >= static_cast<int>(mVertices.size()))
            return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    for (int i : indices)
        mVertices[static_cast<std::size_t>(i)] += offset;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLeader::transformBy(const TsGeMatrix3d& xform)
{
    // A singular matrix could flatten the normal to zero length, leaving no direction to
    // normalise.
    if (xform.isSingular())
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    for (TsGePoint3d& p : mVertices)
        p.transformBy(xform);
    mNormal = (xform * mNormal).normal();
    return Tsrn::eOk;
}

// Gives one line per pair of neighbouring vertices, so four vertices make three lines, even for a
// splined leader; the arrow head is not included. The caller owns the lines.
Tsrn::ErrorStatus TsDbLeader::explode(std::vector<TsDbEntity*>& entitySet) const
{
    assertReadEnabled();
    // Written as i + 1 < size because size - 1 would wrap to a huge unsigned number for an empty
    // leader.
    for (std::size_t i = 0; i + 1 < mVertices.size(); ++i) {
        auto* line = new TsDbLine(mVertices[i], mVertices[i + 1]);
        line->setPropertiesFrom(this);
        entitySet.push_back(line);
    }
    return Tsrn::eOk;
}

void TsDbLeader::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "LEADER");
    for (const TsGePoint3d& p : mVertices)
        out += "          Vertex: " + formatPoint(p) + "\n";
    tsdbListPrint(out);
}

// The sequence here is the record's layout and must stay in step with dwgInFields: count, points,
// style, annotation, three flags, normal.
Tsrn::ErrorStatus TsDbLeader::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt32(static_cast<std::uint32_t>(mVertices.size()));
    for (const TsGePoint3d& p : mVertices)
        filer->writePoint3d(p);
    filer->writeHardPointerId(mDimStyle);
    filer->writeSoftPointerId(mAnnotation);
    filer->writeBool(mArrowHead);
    filer->writeBool(mHookLine);
    filer->writeBool(mSplined);
    filer->writeVector3d(mNormal);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLeader::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    // The count is trusted for allocation only after the read has succeeded and the limit has been
    // applied.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n > kMaxVertices)
        return Tsrn::eDwgObjectCorrupt;
    std::vector<TsGePoint3d> verts(n);
    for (TsGePoint3d& p : verts)
        filer->readPoint3d(&p);
    // Points and ids are gathered in locals and stored only after the final status check, so a
    // failed read keeps the old vertices, style and annotation.
    TsDbHardPointerId style;
    TsDbSoftPointerId annotation;
    filer->readHardPointerId(&style);
    filer->readSoftPointerId(&annotation);
    filer->readBool(&mArrowHead);
    filer->readBool(&mHookLine);
    filer->readBool(&mSplined);
    filer->readVector3d(&mNormal);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mVertices = verts;
    mDimStyle = style;
    mAnnotation = annotation;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLeader::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // DXF refers to the style by name, so the record is opened just to fetch it; the name stays
    // empty if there is no style or it cannot be opened.
    std::string styleName;
    TsDbSymbolTableRecord* rec = nullptr;
    if (!mDimStyle.isNull() && tsdbOpenObject(rec, mDimStyle, TsDb::kForRead, true) == Tsrn::eOk) {
        styleName = rec->getName();
        rec->close();
    }
    filer->writeSubclassMarker("TsDbLeader");
    filer->writeString(3, styleName);
    filer->writeInt16(71, mArrowHead ? 1 : 0);
    filer->writeInt16(72, mSplined ? 1 : 0);
    filer->writeInt16(75, mHookLine ? 1 : 0);
    filer->writeInt16(76, static_cast<std::int16_t>(mVertices.size()));
    for (const TsGePoint3d& p : mVertices)
        filer->writePoint3d(10, p);
    filer->writeObjectId(340, mAnnotation);
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDbLeader::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    // The name is looked up in the database; an unknown one leaves the current style in place, and
    // the item still counts as handled.
    case 3: if (database()) { const TsDbObjectId id = database()->dimStyleId(item.asString().c_str()); if (!id.isNull()) mDimStyle = id; } return true;
    case 71: mArrowHead = item.asInt() != 0; return true;
    case 72: mSplined = item.asInt() != 0; return true;
    case 75: mHookLine = item.asInt() != 0; return true;
    // The vertex count is accepted but not used, because each group 10 item appends its own point.
    case 76: return true;
    case 10: mVertices.push_back(item.asPoint()); return true;
    case 340: mAnnotation = item.asId(); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbLeader::dxfInFields(TsDbDxfFiler* filer)
{
    // Group 10 items append, so the old vertices must go first: reading three points into a leader
    // of three would otherwise leave six. They are put back when the input brings no points at
    // all.
    const std::vector<TsGePoint3d> saved = mVertices;
    mVertices.clear();
    const Tsrn::ErrorStatus es = TsDbCurve::dxfInFields(filer);
    if (mVertices.empty())
        mVertices = saved;
    return es;
}
