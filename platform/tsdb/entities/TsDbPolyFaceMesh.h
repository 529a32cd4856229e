/*
 * Declares the mesh entity whose corners and faces live in two private child lists, reached
 * through append methods, counts and one combined iterator. Drawing and extents work on plain
 * arrays taken from those lists.
 */
#pragma once
#include <array>
#include <memory>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbFaceRecord.h>
#include <tsdb/entities/TsDbObjectIterator.h>
#include <tsdb/entities/TsDbPolyFaceMeshVertex.h>

// A forward declaration is enough here because the lists are held by pointer.
class TsDbVertexList;

// Mesh of faces over shared corner points; vertices and face records are objects the
// mesh owns, vertices first.
class TsDbPolyFaceMesh : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbPolyFaceMesh);

    TsDbPolyFaceMesh();
    // Has to be defined where TsDbVertexList is complete, since unique_ptr needs the full type to
    // delete it.
    ~TsDbPolyFaceMesh() override;

    short numVertices() const;
    short numFaces() const;
    Tsrn::ErrorStatus appendVertex(TsDbPolyFaceMeshVertex* vertex);
    // Also hands back the id of the appended vertex; the other overload discards it.
    Tsrn::ErrorStatus appendVertex(TsDbObjectId& newId, TsDbPolyFaceMeshVertex* vertex);
    // Face records may only name vertices already appended (eInvalidInput otherwise).
    Tsrn::ErrorStatus appendFaceRecord(TsDbFaceRecord* face);
    Tsrn::ErrorStatus appendFaceRecord(TsDbObjectId& newId, TsDbFaceRecord* face);
    // Vertices, then face records.
    TsDbObjectIterator* vertexIterator() const;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    void list() const override;

    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subClose() override;
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    std::vector<TsGePoint3d> points() const;
    // Entries are 1-based, negative for a hidden edge and 0 for an unused corner.
    std::vector<std::array<short, 4>> faces() const;

    std::unique_ptr<TsDbVertexList> mVertices;
    std::unique_ptr<TsDbVertexList> mFaces;
};
