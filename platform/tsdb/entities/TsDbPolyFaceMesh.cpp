/*
 * Stores a polyface mesh as two lists of child objects, corner vertices and face records, where
 * faces refer to corners by signed, 1-based index. The append methods fill the lists, so corners
 * must go in before the faces that name them. points() and faces() flatten the lists into plain
 * arrays, which worldDraw joins into edges, while extents come from points() alone. copyFrom,
 * subClose and subErase pass the mesh's own life cycle on to both lists, and the DWG methods file
 * vertices before faces.
 */
#include <tsdb/entities/TsDbPolyFaceMesh.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbVertexList.h"

#include <array>
#include <cstdlib>

TSRX_DXF_DEFINE_MEMBERS(TsDbPolyFaceMesh, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "POLYLINE", nullptr);
// Corner vertices and face records share the DXF name VERTEX, so the name alone does not tell them
// apart; their dxfOutFields write different subclass markers and different code 70 values.
TSRX_DXF_DEFINE_MEMBERS(TsDbPolyFaceMeshVertex, TsDbVertex, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "VERTEX",
                        nullptr);
TSRX_DXF_DEFINE_MEMBERS(TsDbFaceRecord, TsDbVertex, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "VERTEX", nullptr);

// Vertex

TsDbPolyFaceMeshVertex::TsDbPolyFaceMeshVertex() = default;
TsDbPolyFaceMeshVertex::TsDbPolyFaceMeshVertex(const TsGePoint3d& position) : mPosition(position) {}
TsGePoint3d TsDbPolyFaceMeshVertex::position() const { assertReadEnabled(); return mPosition; }
Tsrn::ErrorStatus TsDbPolyFaceMeshVertex::setPosition(const TsGePoint3d& p) { assertWriteEnabled(); mPosition = p; return Tsrn::eOk; }

Tsrn::ErrorStatus TsDbPolyFaceMeshVertex::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    mPosition.transformBy(xform);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyFaceMeshVertex::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mPosition);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPolyFaceMeshVertex::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbVertex::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Must read in the order dwgOutFields writes: base fields first, then the point.
    filer->readPoint3d(&mPosition);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPolyFaceMeshVertex::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbVertex");
    filer->writeSubclassMarker("TsDbPolyFaceMeshVertex");
    filer->writePoint3d(10, mPosition);
    // The value is 192 here and plain 128 in a face record.
    filer->writeInt16(70, 128 | 64);
    return filer->filerStatus();
}

bool TsDbPolyFaceMeshVertex::dxfInItem(const TsResBufItem& item)
{
    if (item.code == 10) {
        mPosition = item.asPoint();
        return true;
    }
    // Code 70 is accepted without being stored, because dxfOutFields writes it as a constant.
    return item.code == 70 || TsDbVertex::dxfInItem(item);
}

// Face record

TsDbFaceRecord::TsDbFaceRecord() = default;
TsDbFaceRecord::TsDbFaceRecord(short vtx0, short vtx1, short vtx2, short vtx3) : mIndex{vtx0, vtx1, vtx2, vtx3} {}

Tsrn::ErrorStatus TsDbFaceRecord::getVertexAt(int faceIndex, short& vtxIndex) const
{
    assertReadEnabled();
    if (faceIndex < 0 || faceIndex > 3)
        return Tsrn::eInvalidIndex;
    // The stored sign only carries edge visibility, so it is dropped here: a stored -2 gives
    // vertex 2. Use isEdgeVisibleAt to get the sign back.
    vtxIndex = static_cast<short>(std::abs(mIndex[faceIndex]));
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbFaceRecord::setVertexAt(int faceIndex, short vtxIndex)
{
    if (faceIndex < 0 || faceIndex > 3)
        return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    // Stored as given, sign included: pass -2 to name vertex 2 and hide the edge that starts
    // there. There is no check against the mesh here; that happens in appendFaceRecord.
    mIndex[faceIndex] = vtxIndex;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbFaceRecord::isEdgeVisibleAt(int faceIndex, bool& visible) const
{
    assertReadEnabled();
    if (faceIndex < 0 || faceIndex > 3)
        return Tsrn::eInvalidIndex;
    // A zero index, meaning an unused corner, also reports an invisible edge.
    visible = mIndex[faceIndex] > 0;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbFaceRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Raw signed values are filed, so edge visibility survives the round trip without a field of
    // its own.
    for (short i : mIndex)
        filer->writeInt16(i);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbFaceRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbVertex::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    for (short& i : mIndex)
        filer->readInt16(&i);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbFaceRecord::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbFaceRecord");
    // A face record has no position of its own; the origin is a filler that dxfInItem accepts and
    // ignores.
    filer->writePoint3d(10, TsGePoint3d::kOrigin);
    filer->writeInt16(70, 128);
    for (int i = 0; i < 4; ++i)
        filer->writeInt16(71 + i, mIndex[i]);
    return filer->filerStatus();
}

bool TsDbFaceRecord::dxfInItem(const TsResBufItem& item)
{
    if (item.code >= 71 && item.code <= 74) {
        // Codes 71 to 74 map to corners 0 to 3, so code 73 sets mIndex[2].
        mIndex[item.code - 71] = static_cast<short>(item.asInt());
        return true;
    }
    return item.code == 10 || item.code == 70 || TsDbVertex::dxfInItem(item);
}

// Mesh

TsDbPolyFaceMesh::TsDbPolyFaceMesh()
    : mVertices(std::make_unique<TsDbVertexList>()), mFaces(std::make_unique<TsDbVertexList>())
{
}

TsDbPolyFaceMesh::~TsDbPolyFaceMesh() = default;

short TsDbPolyFaceMesh::numVertices() const { assertReadEnabled(); return static_cast<short>(mVertices->size()); }
short TsDbPolyFaceMesh::numFaces() const { assertReadEnabled(); return static_cast<short>(mFaces->size()); }

Tsrn::ErrorStatus TsDbPolyFaceMesh::appendVertex(TsDbPolyFaceMeshVertex* vertex)
{
    TsDbObjectId id;
    return appendVertex(id, vertex);
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::appendVertex(TsDbObjectId& newId, TsDbPolyFaceMeshVertex* vertex)
{
    // Face records hold indices as short, so 32767 is the highest vertex number a face could name.
    // The limit also keeps the short returned by numVertices from overflowing.
    if (mVertices->size() >= 32767)
        return Tsrn::eInvalidInput;
    return mVertices->append(this, newId, vertex);
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::appendFaceRecord(TsDbFaceRecord* face)
{
    TsDbObjectId id;
    return appendFaceRecord(id, face);
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::appendFaceRecord(TsDbObjectId& newId, TsDbFaceRecord* face)
{
    if (face == nullptr)
        return Tsrn::eNullObjectPointer;
    // getVertexAt returns the index without its sign, so hidden edges are checked too. With three
    // vertices, (1, 2, 3, 0) passes because 0 is an unused corner, while (1, 2, -4, 0) is refused
    // because 4 is greater than 3.
    for (int i = 0; i < 4; ++i) {
        short v = 0;
        face->getVertexAt(i, v);
        if (v > static_cast<short>(mVertices->size()))
            return Tsrn::eInvalidInput;
    }
    return mFaces->append(this, newId, face);
}

TsDbObjectIterator* TsDbPolyFaceMesh::vertexIterator() const
{
    assertReadEnabled();
    std::vector<TsDbObjectId> ids = mVertices->ids();
    const std::vector<TsDbObjectId> faces = mFaces->ids();
    ids.insert(ids.end(), faces.begin(), faces.end());
    // Allocated with new and already started, so the caller can read from it at once and has to
    // delete it.
    auto* it = new TsDbObjectIterator(ids);
    it->start();
    return it;
}

std::vector<TsGePoint3d> TsDbPolyFaceMesh::points() const
{
    std::vector<TsGePoint3d> out;
    // List order is kept, because a face index n refers to element n - 1 of this result.
    mVertices->forEach([&](const TsDbVertex* v) {
        if (const auto* m = TsDbPolyFaceMeshVertex::cast(v))
            out.push_back(m->position());
    });
    return out;
}

std::vector<std::array<short, 4>> TsDbPolyFaceMesh::faces() const
{
    std::vector<std::array<short, 4>> out;
    mFaces->forEach([&](const TsDbVertex* v) {
        if (const auto* f = TsDbFaceRecord::cast(v)) {
            std::array<short, 4> idx{};
            for (int i = 0; i < 4; ++i) {
                short s = 0;
                f->getVertexAt(i, s);
                bool visible = true;
                f->isEdgeVisibleAt(i, visible);
                // Puts the sign back that getVertexAt removed, giving negative values for hidden
                // edges. An unused corner is 0 and reported invisible, and negating it leaves it
                // 0.
                idx[static_cast<std::size_t>(i)] = visible ? s : static_cast<short>(-s);
            }
            out.push_back(idx);
        }
    });
    return out;
}

bool TsDbPolyFaceMesh::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const std::vector<TsGePoint3d> pts = points();
    for (const auto& f : faces()) {
        // Unused corners and indices beyond the vertex count are left out, so the lookups below
        // stay in range and a triangle closes on its third corner. For (1, 2, 3, 0) the edges are
        // 1-2, 2-3 and 3-1.
        std::vector<int> corners;
        for (short s : f)
            if (s != 0 && std::abs(s) <= static_cast<int>(pts.size()))
                corners.push_back(s);
        // Visible edges only: the edge from corner i to corner i + 1.
        for (std::size_t i = 0; i < corners.size() && corners.size() > 1; ++i) {
            // The sign belongs to the edge leaving this corner. Face (1, -2, 3, 4) draws 1-2, 3-4
            // and 4-1 and skips 2-3.
            if (corners[i] < 0)
                continue;
            // Takes the absolute value because the far corner may be negative for its own edge,
            // and subtracts 1 because face indices start at 1.
            const TsGePoint3d edge[2] = {pts[static_cast<std::size_t>(std::abs(corners[i]) - 1)],
                                         pts[static_cast<std::size_t>(std::abs(corners[(i + 1) % corners.size()]) - 1)]};
            wd->geometry().polyline(2, edge);
        }
    }
    return true;
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    // Only the vertices move; face records hold indices, which a transform does not change.
    return mVertices->forEachForWrite([&](TsDbVertex* v) { v->transformBy(xform); });
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    TsDbExtents e;
    for (const TsGePoint3d& p : points())
        e.addPoint(p);
    // Without vertices the caller's extents are left untouched and an error is returned.
    if (e.isEmpty())
        return Tsrn::eInvalidExtents;
    extents = e;
    return Tsrn::eOk;
}

void TsDbPolyFaceMesh::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "POLYLINE");
    out += "              Polyface mesh: " + std::to_string(mVertices->size()) + " vertices, " +
           std::to_string(mFaces->size()) + " faces\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::copyFrom(const TsRxObject* other)
{
    Tsrn::ErrorStatus es = TsDbEntity::copyFrom(other);
    const auto* src = TsDbPolyFaceMesh::cast(other);
    // The child lists are replaced only while this mesh is outside a database. Both start as new
    // lists, so nothing held before the copy is mixed with the source's children.
    if (es == Tsrn::eOk && src && isNotInDatabase()) {
        mVertices = std::make_unique<TsDbVertexList>();
        mVertices->copyPendingFrom(*src->mVertices);
        mFaces = std::make_unique<TsDbVertexList>();
        mFaces->copyPendingFrom(*src->mFaces);
    }
    return es;
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::subClose()
{
    Tsrn::ErrorStatus es = TsDbEntity::subClose();
    // Children appended earlier can only be flushed once the mesh itself has a database; until
    // then they stay in the lists.
    if (database()) {
        mVertices->flush(this);
        mFaces->flush(this);
    }
    return es;
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsDbEntity::subErase(erasing);
    // If the base class refuses, the children keep their state, so mesh and children do not
    // diverge.
    if (es != Tsrn::eOk)
        return es;
    // The flag is passed through, so a call with erasing false reaches the children as well.
    mVertices->eraseAll(erasing);
    mFaces->eraseAll(erasing);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mVertices->dwgOut(filer);
    mFaces->dwgOut(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Same order as dwgOutFields. A failure in the vertex list stops the read before the faces,
    // since the filer would no longer be positioned at them.
    es = mVertices->dwgIn(filer);
    if (es != Tsrn::eOk)
        return es;
    return mFaces->dwgIn(filer);
}

Tsrn::ErrorStatus TsDbPolyFaceMesh::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbPolyFaceMesh");
    filer->writeInt16(66, 1);
    filer->writePoint3d(10, TsGePoint3d::kOrigin);
    filer->writeInt16(70, 64);
    // Only the counts are written here, not the vertices or faces themselves.
    filer->writeInt16(71, static_cast<std::int16_t>(mVertices->size()));
    filer->writeInt16(72, static_cast<std::int16_t>(mFaces->size()));
    return filer->filerStatus();
}
