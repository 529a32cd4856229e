#pragma once
#include <tsdb/entities/TsDbCurve.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGePoint2d.h>

class TsDb2dPolyline;

// Lightweight polyline: 2D vertices in the plane of its normal at its elevation (the
// plane's axes follow the arbitrary-axis rule), each with a bulge and widths; segment i
// runs from vertex i to vertex i + 1 (to vertex 0 for the closing segment). Parameter i
// is vertex i.
class TsDbPolyline : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbPolyline);

    enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

    TsDbPolyline();
    explicit TsDbPolyline(unsigned int numVerts);

    unsigned int numVerts() const;
    // index may be numVerts() to append. Negative widths mean "constant width".
    Tsrn::ErrorStatus addVertexAt(unsigned int index, const TsGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Tsrn::ErrorStatus removeVertexAt(unsigned int index);
    // Keeps the first numVerts vertices when reuse is true, else removes them all.
    Tsrn::ErrorStatus reset(bool reuse, unsigned int numVerts);
    Tsrn::ErrorStatus getPointAt(unsigned int index, TsGePoint2d& pt) const;
    // World position of a vertex.
    Tsrn::ErrorStatus getPointAt(unsigned int index, TsGePoint3d& pt) const;
    Tsrn::ErrorStatus setPointAt(unsigned int index, const TsGePoint2d& pt);
    Tsrn::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Tsrn::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Tsrn::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Tsrn::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    SegType segType(unsigned int index) const;
    Tsrn::ErrorStatus getLineSegAt(unsigned int index, TsGeLineSeg3d& seg) const;
    Tsrn::ErrorStatus getArcSegAt(unsigned int index, TsGeCircArc3d& arc) const;
    // True when the 2D point lies on segment index; param receives its parameter.
    bool onSegAt(unsigned int index, const TsGePoint2d& pt, double& param) const;

    bool isClosed() const override;
    void setClosed(bool closed);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double elevation() const;
    void setElevation(double e);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    Tsrn::ErrorStatus getConstantWidth(double& width) const;
    Tsrn::ErrorStatus setConstantWidth(double width);
    bool hasPlinegen() const;
    void setPlinegen(bool on);
    bool hasBulges() const;
    bool hasWidth() const;
    bool isOnlyLines() const;

    // Takes over a simple 2D polyline. With transferId the 2D polyline must be in a
    // database and open for write: this polyline joins the same block under its id and
    // handle, and the 2D polyline is erased; ent then points at the erased object.
    Tsrn::ErrorStatus convertFrom(TsDbEntity*& ent, bool transferId = true);
    // A new 2D polyline with the same geometry (not in a database unless transferId, as above).
    Tsrn::ErrorStatus convertTo(TsDb2dPolyline*& polyline, bool transferId = true);

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    // The polyline's own plane (normal and elevation), whatever its vertices.
    Tsrn::ErrorStatus getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const override;
    Tsrn::ErrorStatus reverseCurve() override;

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
    struct Vertex {
        TsGePoint2d pt;
        double bulge = 0.0;
        double startWidth = -1.0;
        double endWidth = -1.0;
    };
    TsGePoint3d toWorld(const TsGePoint2d& p) const;
    unsigned int numSegments() const;
    TsGeCurve3d* segmentCurve(unsigned int index) const;

    std::vector<Vertex> mVerts;
    bool mClosed = false;
    bool mPlinegen = false;
    double mConstantWidth = 0.0;
    double mElevation = 0.0;
    double mThickness = 0.0;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    bool mDxfReading = false;
};
