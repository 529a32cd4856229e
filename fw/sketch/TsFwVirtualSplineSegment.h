#pragma once
// The record of one side of a spline's control polygon. It keeps no end
// points of its own: it reads them from, and writes moved ones into, the
// spline's defining points through the segment node it belongs to, so the
// segments and the spline always agree. Its host line (which may be missing)
// is a construction line in the grip colour that shows the side while the
// spline's support geometry is shown; solver moves of the line itself and
// reads of the host are ignored.
#include "sketch/TsFwVirtualTsrn.h"

class TsFwConstrainedSplineSegment;

class TsFwVirtualSplineSegment : public TsFwVirtualBoundedLineTsrn {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualSplineSegment);

    TsFwVirtualSplineSegment() = default;
    // A nonzero makeLine replaces `id` by a new hidden construction line's,
    // made in the model space of db.
    TsFwVirtualSplineSegment(const TsFwTdsID& id, int makeLine, TsDbDatabase* db);

    // The segment node (the declared kind of the stored reference is wider).
    void setContainer(const DbRef<TsMeObject>& segment);
    TsDbObjectId container() const { return mContainer.id(); }

    TsGePoint3d startPoint() const override;
    TsGePoint3d endPoint() const override;
    TsGePoint3d midPoint() const override;
    TsGePoint3d rootPoint() const override { return startPoint(); }
    // Unit x when the ends coincide.
    TsGeVector3d direction() const override;
    // Onto the spline, not onto the straight side.
    TsGePoint3d project(const TsGePoint3d& p) const override;
    void setStartPoint(const TsGePoint3d& p) override;
    void setEndPoint(const TsGePoint3d& p) override;
    int isConstruction() const override { return 1; }
    int isControlGeometry() const override { return 1; }
    int transform(const TsGeMatrix3d&) override { return 1; }
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    bool geometryHasChanged(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return false; }
    // Moves the construction line onto the side; 1 without a line, 0 when
    // the line does not open.
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    // The same with the side's ends given by the segment node, which cannot be
    // opened again while it commits.
    int commitLine(const TsGeMatrix3d& a, const TsGeMatrix3d& b, const TsGePoint3d& start, const TsGePoint3d& end);
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Broken only without a segment node to read the ends from.
    bool auditNode() override;
    void hide() const;
    void show() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // The colour index of a shown construction line: GRIPCOLOR.
    static short getColor();

private:
    static TsFwTdsID makeGeometry(TsDbDatabase* db);
    void setVisible(bool visible) const;

    DbRef<TsMeObject> mContainer;
};
