#pragma once
// A section's cut line drawn in paper space over its parent view: it owns the
// host lightweight polyline that shows it and keeps one record per vertex
// whose x and y may be bound to projected view geometry, with each segment
// classed horizontal, vertical or free so that a bound coordinate carries on
// to the neighbours. Binding needs the drawing views' geometric references,
// which this system does not have yet: a bound anchor read from a file is
// refused, and binding answers 5000 (no parent view).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/TsMeObject.h>

#include <cstdint>
#include <deque>

class TsGeVector3d;

class TsFwPSCutline : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPSCutline);

    enum AnchorKind : std::int32_t { kFree = 0, kBound = 1, kNotSet = 4 };
    enum SegmentKind : std::int32_t { kHorizontal = 0, kVertical = 1, kOther = 2 };
    struct Anchor {
        std::int32_t kind = kNotSet;
        double coordinate = 0;
        bool valid = false; // computed or carried over in the current update; not filed
    };
    struct Vertex {
        Anchor x, y;
    };

    TsFwPSCutline() = default;
    explicit TsFwPSCutline(const TsDbObjectId& polyline) : mPolyline(polyline) {}

    const std::deque<Vertex>& vertices() const { return mVertices; }
    const std::deque<std::int32_t>& segmentKinds() const { return mSegmentKinds; }
    const TsDbObjectId& polyline() const { return mPolyline; }
    void setOwningSection(const TsDbObjectId& section);
    const TsDbObjectId& owningSection() const { return mSection; }

    // Rebuilds the vertices (all free) and segment kinds (within 3 degrees of
    // an axis counts as on it) from the polyline, hides the polyline, then binds
    // what it can to the view; 5000 when a vertex cannot be read.
    Fw::Status polyline2PSCutline(const TsDbObjectId& view);
    // Every vertex moves by the vector and becomes free.
    void move(const TsGeVector3d& offset);
    void invalidateVertices();
    // Bound coordinates are taken from the view (none can be yet), then
    // horizontal and vertical segments carry valid coordinates to their other end.
    void updateVertexCoordinates(const TsDbObjectId& view);
    // False without owning section or polyline (the drawing views that would
    // check it are not built).
    bool cutlineValid() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // 5000 without a parent view.
    virtual Fw::Status inferVertexConstraints(const TsDbObjectId& view);

private:
    std::deque<Vertex> mVertices;
    std::deque<std::int32_t> mSegmentKinds;
    TsDbObjectId mPolyline;
    TsDbObjectId mSection;
};
