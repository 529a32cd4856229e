#pragma once
#include <memory>
#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsdb/entities/TsDbEntity.h>

#include <vector>

class ENTITY;
class TsDbModelerGeometry;

// Common part of the entities holding a kernel body (3D solids, sheet or solid bodies)
// through an opaque pointer. The body is filed through the kernel's hooks; without the
// kernel the filed bytes are kept and written back unchanged, and operations that need
// the kernel answer eNotImplemented. Not a registered class: each subclass registers
// itself directly under the entity class.
class TsDbModelerEntity : public TsDbEntity {
public:
    ~TsDbModelerEntity() override;

    // The kernel body (null when there is none, or the kernel is not loaded).
    ENTITY* body() const;
    // Takes ownership of the body; the previous one is deleted through the kernel.
    virtual Tsrn::ErrorStatus setBody(ENTITY* body);
    // Hands the entity another body and gives the one it held back to the caller,
    // who owns it from then on (nothing is deleted). The host discards what it
    // derived from the old body.
    ENTITY* exchangeBody(ENTITY* body);
    bool isNull() const;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    void list() const override;
    // Snap points of the edge drawn with the selection marker (end, mid, centre,
    // nearest; the geometry id is the marker). Without a marker there is no edge to
    // snap to: eOk and no point. eInvalidInput for a marker naming no edge.
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
    // Paths to the faces or edges behind a selection marker (through the kernel's hook):
    // the insert stack, then this entity, then the sub-entity. An edge marker gives the
    // edge or the faces along it, a face marker (negative) that face only.
    Tsrn::ErrorStatus getSubentPathsAtGsMarker(TsDb::SubentType type, std::intptr_t gsMark,
                                               const TsGePoint3d& pickPoint, const TsGeMatrix3d& viewXform,
                                               int& numPaths, TsDbFullSubentPath*& subentPaths, int numInserts = 0,
                                               const TsDbObjectId* entityAndInsertStack = nullptr) const override;

    // What the line through the pick along the view direction (both in this entity's
    // coordinates) meets on the body, nearest the viewer first: edges passing within
    // edgeRadius (none asked for 0) and the faces it crosses. eOk (perhaps with no hit:
    // an empty body has none); eInvalidInput for a point, direction or radius not finite
    // or beyond 1e10, a direction of no length, or a body the kernel cannot test;
    // eNotImplemented without the kernel or a body.
    Tsrn::ErrorStatus rayHits(const TsGePoint3d& pick, const TsGeVector3d& viewDir, double edgeRadius,
                              std::vector<TsDbBodyRayHit>& edges, std::vector<TsDbBodyRayHit>& faces) const;
    // The selection marker of what lies under a pick, as a pick reports it: the edge
    // within radius nearest the viewer (its marker as drawn), else the first face the
    // view line crosses (face i as the marker -i); `at` is the point of the line nearest
    // it. eNotApplicable when nothing of the body lies there; otherwise as rayHits.
    Tsrn::ErrorStatus markerAtPick(const TsGePoint3d& pick, const TsGeVector3d& viewDir, double radius,
                                   std::intptr_t& marker, TsGePoint3d& at) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    // listTitle heads the entity's listing.
    explicit TsDbModelerEntity(const char* listTitle);
    // Files the entity with this body in place of the one it holds (an owner that shows
    // one body and keeps another files the one it keeps); null files no body.
    Tsrn::ErrorStatus dwgOutFieldsWithBody(TsDbDwgFiler* filer, ENTITY* body) const;

private:
    const char* mListTitle;
    std::unique_ptr<TsDbModelerGeometry> mGeometry;
};
