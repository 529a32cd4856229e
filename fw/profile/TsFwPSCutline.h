#pragma once
// A section's cut line drawn in paper space over its parent view: it owns the
// host lightweight polyline that shows it and keeps one record per vertex
// whose x and y may be bound to projected geometry of the parent view (a
// circle's centre, a line's end or middle), with each segment classed
// horizontal, vertical or free so that a bound coordinate carries on to the
// neighbours and the cut follows the model.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <kd/TsRfGeom.h>
#include <tsme/TsMeObject.h>

#include <cstdint>
#include <deque>
#include <memory>

class BODY;
class TsGeVector3d;
class TsRfGeom;
class PSCutlineValidator;

class TsFwPSCutline : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPSCutline);

    enum AnchorKind : std::int32_t {
        kFree = 0,
        kBound = 1,
        kNotSet = 4
    };
    enum SegmentKind : std::int32_t {
        kHorizontal = 0,
        kVertical = 1,
        kOther = 2
    };
    struct Anchor {
        std::int32_t kind = kNotSet;
        std::unique_ptr<TsRfGeom> reference; // kind kBound only
        double coordinate = 0;
        bool valid = false; // computed or carried over in the current update; not filed
        Anchor() = default;
        Anchor(std::int32_t k, double c) : kind(k), coordinate(c) {}
        Anchor(const Anchor& other);
        Anchor& operator=(const Anchor& other);
        Anchor(Anchor&&) noexcept = default;
        Anchor& operator=(Anchor&&) noexcept = default;
        ~Anchor();
    };
    struct Vertex {
        Anchor x, y;
    };

    TsFwPSCutline() = default;
    explicit TsFwPSCutline(const TsDbObjectId& polyline) : mPolyline(polyline) {}
    TsFwPSCutline(const TsFwPSCutline& other);
    TsFwPSCutline& operator=(const TsFwPSCutline& other);

    const std::deque<Vertex>& vertices() const { return mVertices; }
    const std::deque<std::int32_t>& segmentKinds() const { return mSegmentKinds; }
    const TsDbObjectId& polyline() const { return mPolyline; }
    void setOwningSection(const TsDbObjectId& section);
    const TsDbObjectId& owningSection() const { return mSection; }

    // Rebuilds the vertices (all free) and segment kinds (within 3 degrees of
    // an axis counts as on it) from the polyline, hides the polyline, then binds
    // what it can to the view's parent; 5000 when a vertex cannot be read or
    // the view has no parent.
    Fw::Status polyline2PSCutline(const TsDbObjectId& view);
    // Rewrites the polyline from the vertices (updated with the view) and shows it.
    Tsrn::ErrorStatus PSCutline2Polyline(const TsDbObjectId& view);
    // Every vertex moves by the vector and becomes free.
    void move(const TsGeVector3d& offset);
    void invalidateVertices();
    // Bound coordinates are taken from the view's geometry, then horizontal and
    // vertical segments carry them to their other end.
    void updateVertexCoordinates(const TsDbObjectId& view);
    // Whether the owning section's view accepts the polyline (the refusal is shown).
    bool cutlineValid() const;
    // The cut line's wire in model space (the caller owns it), or null.
    BODY* getWireBody();
    // A new validator for this kind of cut line; the caller deletes it.
    virtual PSCutlineValidator* getValidator() const;

    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // Coordinates closer than this (drawing units) are equal: APERTURE pixels
    // of the view size over the screen height.
    static double pickTolerance();

protected:
    // Binds at most one x and one y coordinate to the parent view's geometry;
    // 5000 without a parent view.
    virtual Fw::Status inferVertexConstraints(const TsDbObjectId& view);
    std::deque<Vertex>& vertexRecords() { return mVertices; }

private:
    std::deque<Vertex> mVertices;
    std::deque<std::int32_t> mSegmentKinds;
    TsDbObjectId mPolyline;
    TsDbObjectId mSection;
};

// The cut line of an aligned section: two segments whose bend may be tied to
// a circle's centre in the parent view.
class TsFwAlignedSecPSCutline : public TsFwPSCutline {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAlignedSecPSCutline);

    TsFwAlignedSecPSCutline() = default;
    explicit TsFwAlignedSecPSCutline(const TsDbObjectId& polyline) : TsFwPSCutline(polyline) {}

    PSCutlineValidator* getValidator() const override;
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override { return TsFwPSCutline::dwgInFields(filer); }
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override { return TsFwPSCutline::dwgOutFields(filer); }

protected:
    // Binds both coordinates of the middle vertex to the first circle whose
    // centre lies within the pick tolerance of it; 5000 without a parent view
    // or when the reference cannot be made.
    Fw::Status inferVertexConstraints(const TsDbObjectId& view) override;
};
