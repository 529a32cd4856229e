/*
 * Declares a curve entity built from an ordered list of vertices, with a style id, an annotation
 * id, a normal and a few flags beside it. Style and annotation are held as object ids, not
 * pointers. Drawing, grips, transformation, explode and the DWG and DXF field pairs override the
 * curve and entity bases. The drawing and output calls are const, while those that read fields,
 * move grips or transform change the object.
 */
#pragma once
#include <tsdb/entities/TsDbCurve.h>

// Leader: a chain of vertices from the arrow head (first vertex) to the annotation,
// drawn with the dimension style's arrow size.
class TsDbLeader : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbLeader);

    TsDbLeader();

    int numVertices() const;
    // Like setVertexAt, this answers with a bool and not an error status, so check it before
    // relying on the new vertex count.
    bool appendVertex(const TsGePoint3d& p);
    void removeLastVertex();
    TsGePoint3d firstVertex() const;
    TsGePoint3d lastVertex() const;
    TsGePoint3d vertexAt(int i) const;
    bool setVertexAt(int i, const TsGePoint3d& p);
    TsDbObjectId dimensionStyle() const;
    Tsrn::ErrorStatus setDimensionStyle(const TsDbObjectId& id);
    TsDbObjectId annotationObjId() const;
    Tsrn::ErrorStatus attachAnnotation(const TsDbObjectId& id);
    Tsrn::ErrorStatus detachAnnotation();
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    bool hasHookLine() const;
    bool isSplined() const;
    void setToSplineLeader();
    void setToStraightLeader();
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    // Arrow size (the style's arrow size times its overall scale; 0.18 without a style).
    double dimasz() const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entitySet) const override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    std::vector<TsGePoint3d> mVertices;
    TsDbObjectId mDimStyle;
    TsDbObjectId mAnnotation;
    bool mArrowHead = true;
    // The public interface can query this flag but has no setter for it, unlike the arrow head and
    // spline flags.
    bool mHookLine = false;
    bool mSplined = false;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
};
