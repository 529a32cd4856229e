#pragma once
// A host polyline in a sketch. The sketch solves each of its segments as a line
// or arc of its own (TsFwVirtualPlineTsrn.h); the container stands for the
// polyline as a whole and owns one vertex record per polyline vertex, in order,
// so that the solved segments can be written back into one entity. Heavy (2D)
// and lightweight polylines are read; only lightweight ones are written or made.
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TdsName.h>

class TsDb2dPolyline;
class TsDb2dVertex;
class TsDbPolyline;

// The host's entity coordinate system of a normal at an elevation.
TsGeMatrix3d fwNormalToMatrix3d(const TsGeVector3d& normal, double elevation);

class TsFwVirtualVertex : public TsFwVirtualGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualVertex);

    TsFwVirtualVertex() = default;

    // A new record of a heavy vertex (its position and bulge as the host has them).
    static TsFwVirtualVertex* make(const TsDbObjectId& polyline, const TsDbObjectId& vertex, int number);
    // A new record of vertex `index` of a lightweight polyline.
    static TsFwVirtualVertex* make(const TsDbObjectId& polyline, int index);
    // Binds the record to vertex `index` of a lightweight polyline (or to none).
    Tsrn::ErrorStatus setVertex(const TsDbObjectId& polyline, int index);
    void copyFields(TsFwVirtualVertex* other) const;

    TsGePoint3d position() const { return mPosition; }
    void setPosition(const TsGePoint3d& p) { mPosition = p; }
    double bulge() const { return mBulge; }
    void setBulge(double b) { mBulge = b; }
    unsigned int vertexNum() const { return mVertexNum; }
    const TsDbObjectId& heavyVertex() const { return mHeavyVertex; }
    const TsDbObjectId& lightPolyline() const { return mLight; }

    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override { return 1; }
    int transform(const TsGeMatrix3d& m) override;
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    bool highlightIs(bool) const override { return true; }
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mHeavyPolyline;
    TsDbObjectId mHeavyVertex;
    TsDbObjectId mLight;
    std::uint32_t mVertexNum = 0;
    std::uint32_t mReserved = 0;
    TsGePoint3d mPosition;
    double mBulge = 0.0;
};

class TsFwVirtualContainer : public TsFwVirtualGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualContainer);

    static constexpr std::uint32_t kHighlighted = 4; // in memory only

    TsFwVirtualContainer() = default;

    // A new container with a vertex record per vertex, all added to the
    // polyline's database; null when the polyline does not open.
    static TsDbObjectId make(const TsDbObjectId& polyline);
    void copyFields(TsFwVirtualContainer* other) const;

    bool existsAsEntity() const { return !mHeavy.isNull() || !mLight.isNull(); }
    // Gives the polyline up (properties captured, erased through the automatic
    // erase) and unbinds every vertex; 1.
    virtual int erasePline();
    virtual const TsDbObjectId& heavyHeader() const { return mHeavy; }
    virtual Fw::Status addVertex(const TsDbObjectId& v);
    virtual Fw::Status removeVertex(const TsDbObjectId& v);
    virtual Fw::Status collectVertices(std::vector<TsGePoint3d>& points, std::vector<double>& bulges) const;
    virtual Fw::Status virtualVertices(std::vector<TsDbObjectId>& out) const;
    virtual TsDbObjectId virtualVertexFromRealVertex(const TsDbObjectId& hostVertex) const;
    virtual TsDbObjectId virtualVertexFromVertexNum(unsigned int n) const;
    virtual double elevation() const { return mElevation; }
    virtual void setElevation(const double& e) { mElevation = e; }
    virtual TsGeVector3d normal() const { return mNormal; }
    virtual void setNormal(const TsGeVector3d& n) { mNormal = n; }
    virtual int openClosed() const { return mClosed; }
    const TsDbObjectId& lightPolyline() const { return mLight; }
    std::uint32_t flags() const { return mFlags; }

    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override { return 1; }
    int transform(const TsGeMatrix3d& m) override;
    void blank() override;
    void unblank() override;
    void highlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    void unhighlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool highlightIs(bool on) const override { return mLight.isNull() || ((mFlags & kHighlighted) != 0) == on; }
    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    Fw::Status sketchErase() override;
    Fw::Status sketchCapture() override;
    Fw::Status sketchEntity(DbRef<TsDbEntity>& out) override;
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    // The polyline the container stands for: the heavy one when set, else the light one.
    TsDbObjectId hostPolyline() const { return !mHeavy.isNull() ? mHeavy : mLight; }
    // A new lightweight polyline through the points; null when none can be made.
    TsDbPolyline* makePolyline(const std::vector<TsGePoint3d>& points, const std::vector<double>& bulges) const;
    void capture(const TsDbObjectId& entity);

    std::uint32_t mFlags = 0;
    TsDbObjectId mHeavy;
    std::vector<TsDbObjectId> mVertices;
    TsDbObjectId mLight;
    int mClosed = 0;
    TsGeVector3d mNormal{0, 0, 1};
    double mElevation = 0.0;
};
