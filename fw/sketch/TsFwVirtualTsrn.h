#pragma once
// Records bound to host curve entities the user drew: a line, circle, arc,
// full ellipse or elliptical arc. Each reads its entity into sketch
// coordinates (initCache), tells whether the entity was edited since
// (geometryHasChanged), writes the solved geometry back (commitUpdate) and
// makes the entity again when the sketch is shown after being hidden
// (sketchCreate, as the module's own sketch entity classes).
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualLine.h"

class TsFwVirtualBoundedLineTsrn : public TsFwHostBound<TsFwVirtualBoundedLine> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualBoundedLineTsrn);

    TsFwVirtualBoundedLineTsrn() = default;
    explicit TsFwVirtualBoundedLineTsrn(const TsFwTdsID& id) { mId = id; }

    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The cached geometry, moved by m, into the drag preview.
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;

private:
    // The entity's end points in sketch coordinates; false without an entity.
    bool read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGePoint3d& start, TsGePoint3d& end,
              unsigned int* construction) const;
};

class TsFwVirtualCircleTsrn : public TsFwHostBound<TsFwVirtualCircle> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualCircleTsrn);

    TsFwVirtualCircleTsrn() = default;
    explicit TsFwVirtualCircleTsrn(const TsFwTdsID& id) { mId = id; }

    // The circle's construction bit comes from its entity's linetype alone.
    void setConstruction() override {}
    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The cached geometry, moved by m, into the drag preview.
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;

private:
    bool read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGeCircArc3d& carrier, unsigned int* construction) const;
};

class TsFwVirtualArcTsrn : public TsFwHostBound<TsFwVirtualArc> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualArcTsrn);

    TsFwVirtualArcTsrn() = default;
    explicit TsFwVirtualArcTsrn(const TsFwTdsID& id) { mId = id; }

    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    // A mirroring placement turns the written arc's normal over; an arc
    // of (almost) no sweep is reported and still written.
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The cached geometry, moved by m, into the drag preview.
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;

private:
    bool read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGeCircArc3d& carrier, TsGePoint3d& start,
              TsGePoint3d& end, unsigned int* construction) const;
};

class TsFwVirtualEllipseTsrn : public TsFwHostBound<TsFwVirtualEllipse> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualEllipseTsrn);

    TsFwVirtualEllipseTsrn() = default;
    explicit TsFwVirtualEllipseTsrn(const TsFwTdsID& id) { mId = id; }

    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    // A record whose ratio went above 1 keeps its orientation while the
    // entity's ratio stays below 1.
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The cached geometry, moved by m, into the drag preview.
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;

private:
    bool read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGePoint3d& c, TsGeVector3d& n, TsGeVector3d& axis,
              double& ratio, unsigned int* construction) const;
};

class TsFwVirtualBoundedEllipseTsrn : public TsFwHostBound<TsFwVirtualBoundedEllipse> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualBoundedEllipseTsrn);

    TsFwVirtualBoundedEllipseTsrn() = default;
    explicit TsFwVirtualBoundedEllipseTsrn(const TsFwTdsID& id) { mId = id; }

    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    // The cached arc's normal points to +z (start and end swapped to keep it).
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    // A mirroring placement writes the parameters (-e, -s).
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The cached geometry, moved by m, into the drag preview.
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;

private:
    struct Cache {
        TsGePoint3d centre, start, end;
        TsGeVector3d normal, axis;
        double ratio = 1.0;
    };
    bool read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, Cache& out, unsigned int* construction) const;
};
