#pragma once
#include <cstdint>
#include <memory>
#include <tsdb/entities/TsDbCurve.h>
#include <tsdb/entities/TsDbObjectIterator.h>

class TsDbVertex;
class TsDbVertexList;

// Common part of the polylines whose vertices are objects of their own (2D and 3D): the
// vertex list, with its joining the database, erasing and copying, and the closed flag.
// Not a registered class: both register directly under the curve class.
class TsDbHeavyPolyline : public TsDbCurve {
public:
    ~TsDbHeavyPolyline() override;

    bool isClosed() const override;
    Tsrn::ErrorStatus makeClosed();
    Tsrn::ErrorStatus makeOpen();
    TsDbObjectIterator* vertexIterator() const;
    int numVertices() const;

    // Every vertex is a grip with an end snap.
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entitySet) const override;

    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;

protected:
    explicit TsDbHeavyPolyline(bool closed = false);

    // Appends a vertex. In a database the vertex is added to it and left open for write
    // (the caller closes it); otherwise it joins when this polyline is first closed there.
    Tsrn::ErrorStatus appendVertexObject(TsDbObjectId& newId, TsDbVertex* vertex);
    Tsrn::ErrorStatus subClose() override;
    Tsrn::ErrorStatus subErase(bool erasing) override;

    // World positions of the vertices, in order.
    virtual std::vector<TsGePoint3d> worldVertices() const = 0;
    // The listing: common part, open or closed (after kind, e.g. "3D "), vertex positions.
    void listVertices(const char* kind) const;
    // The binary record of both polylines begins with the curve's fields, the type number
    // and the closed flag, and ends with the vertex list.
    Tsrn::ErrorStatus dwgOutHead(TsDbDwgFiler* filer, std::int16_t type) const;
    Tsrn::ErrorStatus dwgInHead(TsDbDwgFiler* filer, std::int16_t& type);
    Tsrn::ErrorStatus dwgOutVertices(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInVertices(TsDbDwgFiler* filer);

    bool mClosed = false;
    std::unique_ptr<TsDbVertexList> mVertices;
};
