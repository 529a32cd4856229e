#pragma once
// One segment of a host polyline in a sketch, solved as a bounded line or an
// arc of its own. It reads its geometry from the vertex records at its ends
// and writes the solved geometry back by setting their positions (and, for an
// arc, the bulge of its start vertex) and letting the container and the two
// vertices write the polyline. Whatever concerns the polyline as a whole is
// passed to the container.
#include "depid/TsFwTdsID.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualLine.h"

#include <vector>

class TsFwVirtualContainer;

template <class Base>
class TsFwPlineSegment : public Base {
public:
    static constexpr std::uint32_t kConstruction = 1;
    static constexpr std::uint32_t kBulgePositive = 2; // arc: the start bulge was positive when read
    static constexpr std::uint32_t kHighlighted = 4;   // in memory only
    static constexpr std::uint32_t kReverseSweep = 8;  // arc: write the opposite sweep

    using Base::Base;

    void setPlineVertex(const TsDbObjectId& container, const TsDbObjectId& start, const TsDbObjectId& end);
    // The host vertex entities named by the vertex ids (null ids when unknown).
    void getVertexId(TsDbObjectId& start, TsDbObjectId& end) const;
    int matchingVirtualVertex(const TsDbObjectId& a, const TsDbObjectId& b) const;
    const TsDbObjectId& container() const { return mContainer; }
    const TsDbObjectId& startVertex() const { return mStartVertex; }
    const TsDbObjectId& endVertex() const { return mEndVertex; }
    std::uint32_t flags() const { return mFlags; }
    void setFlags(unsigned long flags) { mFlags = static_cast<std::uint32_t>(flags); }
    void setVertexIds(const TsFwTdsID& start, const TsFwTdsID& end)
    {
        mStartId = start;
        mEndId = end;
    }
    // Records of drawings before 1.2.0.15 name their polyline and no container.
    void setPolylineId(const TsFwTdsID& polyline) { mPlineId = polyline; }
    // Adds the polyline entity the segment belongs to.
    void getContainer(std::vector<TsDbObjectId>& set) const;

    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override { return (mFlags & kConstruction) != 0 ? 1 : 0; }
    int isReadOnly() const override { return 0; }
    void blank() override;
    void unblank() override;
    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    Fw::Status sketchErase() override;
    Fw::Status sketchEntity(DbRef<TsDbEntity>& out) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool auditNode() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Reads container, start and end vertex caches; false when the segment is not bound.
    bool readVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b);
    // Sets the vertex records from the solved geometry before they write.
    virtual void setVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b) = 0;
    // The segment's part of a copy: flags, ids emptied, references mapped.
    void replicateSegment(SketchResolverDb* resolver, const TsFwPlineSegment& from);
    // Captures the polyline's properties in the source container before it is copied.
    static void captureSourceContainer(const TsFwPlineSegment& from);
    // The construction bit from the polyline's linetype (never cleared here).
    void testConstruction();
    bool containerExists() const;

    TsFwTdsID mStartId;
    TsFwTdsID mEndId;
    mutable TsFwTdsID mPlineId;
    std::uint32_t mFlags = 0;
    TsDbObjectId mContainer;
    TsDbObjectId mStartVertex;
    TsDbObjectId mEndVertex;
};

class TsFwVirtualLinePlineTsrn : public TsFwPlineSegment<TsFwVirtualBoundedLine> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualLinePlineTsrn);

    TsFwVirtualLinePlineTsrn() = default;
    TsFwVirtualLinePlineTsrn(const TsDbObjectId& container, const TsDbObjectId& start, const TsDbObjectId& end);

    Fw::Status sketchCapture() override;
    void highlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    void unhighlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    // As its polyline's container is.
    bool highlightIs(bool on) const override;
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

protected:
    void setVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
};

class TsFwVirtualArcPlineTsrn : public TsFwPlineSegment<TsFwVirtualArc> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualArcPlineTsrn);

    TsFwVirtualArcPlineTsrn() = default;
    TsFwVirtualArcPlineTsrn(const TsDbObjectId& container, const TsDbObjectId& start, const TsDbObjectId& end);

    Fw::Status sketchCapture() override;
    // The arc's own highlight reaches its start vertex, which draws nothing.
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    bool highlightIs(bool) const override { return true; }
    // Always counter-clockwise about +z from start to end: a negative bulge
    // exchanges the stored ends.
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

protected:
    void setVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
};
