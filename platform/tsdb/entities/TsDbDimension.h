#pragma once
#include <string>
#include <vector>
#include <tsdb/TsDbDimVars.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeCircArc3d.h>

class TsDbDimStyleTableRecord;

// Base of the dimensions: text (position, rotation, override), dimension style with
// per-dimension overrides, plane (normal, elevation), and the anonymous block that holds
// the dimension's graphics after recomputeDimBlock.
class TsDbDimension : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbDimension);

    TsDbDimension();
    ~TsDbDimension() override;

    // The value the dimension measures (a length, or an angle in radians).
    virtual double measurement() const = 0;
    // Text of a value as the style formats it: decimal places (DIMDEC, DIMADEC for
    // angles), linear scale (DIMLFAC), zero suppression (DIMZIN 4 leading, 8 trailing);
    // dimensionText replaces "<>" by the value, "." suppresses the text, another text
    // stands as it is, and an empty one means the value alone.
    Tsrn::ErrorStatus formatMeasurement(std::string& out, double measurement, const char* dimensionText = nullptr) const;
    bool isAngular() const { return angular(); }

    TsGePoint3d textPosition() const;
    Tsrn::ErrorStatus setTextPosition(const TsGePoint3d& p);
    bool isUsingDefaultTextPosition() const;
    Tsrn::ErrorStatus useDefaultTextPosition();
    double textRotation() const;
    Tsrn::ErrorStatus setTextRotation(double a);
    std::string dimensionText() const;
    Tsrn::ErrorStatus setDimensionText(const char* text);
    TsDbObjectId dimensionStyle() const;
    Tsrn::ErrorStatus setDimensionStyle(const TsDbObjectId& id);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double elevation() const;
    Tsrn::ErrorStatus setElevation(double e);
    double horizontalRotation() const;
    Tsrn::ErrorStatus setHorizontalRotation(double a);
    TsDbObjectId dimBlockId() const;
    Tsrn::ErrorStatus setDimBlockId(const TsDbObjectId& id);
    TsGePoint3d dimBlockPosition() const;

    // Style values with this dimension's overrides applied, by DXF group code.
    double dimReal(int code) const;
    int dimInt(int code) const;
    TsDbObjectId dimId(int code) const;
    Tsrn::ErrorStatus setDimReal(int code, double v);
    Tsrn::ErrorStatus setDimInt(int code, int v);
    Tsrn::ErrorStatus setDimId(int code, const TsDbObjectId& id);
    // Copies the effective style values into a record / takes a record's values as overrides.
    Tsrn::ErrorStatus getDimstyleData(TsDbDimStyleTableRecord* record) const;
    Tsrn::ErrorStatus setDimstyleData(TsDbDimStyleTableRecord* record);
    Tsrn::ErrorStatus setDimstyleData(const TsDbObjectId& styleId);
    double dimlfac() const { return dimReal(144); }
    Tsrn::ErrorStatus setDimlfac(double v) { return setDimReal(144, v); }
    int dimdec() const { return dimInt(271); }
    Tsrn::ErrorStatus setDimdec(int v) { return setDimInt(271, v); }

    // Builds (or rebuilds) the anonymous block "*D<handle>" with the dimension's lines,
    // arrows and text; the dimension must be in a database.
    Tsrn::ErrorStatus recomputeDimBlock(bool forceUpdate = true);
    // For a dimension whose block already shows it: the block stays as it is, and
    // the handles its rebuild would take are taken all the same, so that entities
    // made afterwards are named as they would be after a rebuild. A missing or
    // erased block is rebuilt.
    Tsrn::ErrorStatus keepDimBlock();

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entitySet) const override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    // What the dimension draws, in world coordinates.
    struct Graphics {
        std::vector<std::pair<TsGePoint3d, TsGePoint3d>> lines;
        std::vector<TsGeCircArc3d> arcs;
        std::vector<std::pair<TsGePoint3d, TsGeVector3d>> arrows; // tip, direction into the tip
        TsGePoint3d textPoint;
        std::string text;
    };
    virtual void buildGraphics(Graphics& g) const = 0;
    // Default text position (middle of the dimension line and the like).
    virtual TsGePoint3d defaultTextPosition() const = 0;
    virtual void transformDefinitionPoints(const TsGeMatrix3d& xform) = 0;
    virtual int dxfType() const = 0;
    virtual void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const = 0;
    virtual bool angular() const { return false; }
    bool dxfInItem(const TsResBufItem& item) override;
    std::string measurementText() const;
    TsGePoint3d effectiveTextPosition() const;
    double arrowSize() const;
    TsGeVector3d planeX() const; // horizontal direction of the dimension's plane
    std::vector<TsDbEntity*> makeEntities() const;
    // Extension lines from x1 and x2 to the dimension line through dimLinePoint along dir,
    // the dimension line with its arrows, and the text.
    void linearGraphics(Graphics& g, const TsGePoint3d& x1, const TsGePoint3d& x2, const TsGePoint3d& dimLinePoint,
                        const TsGeVector3d& dir) const;
    static TsGePoint3d linearTextPoint(const TsGePoint3d& x1, const TsGePoint3d& x2, const TsGePoint3d& dimLinePoint,
                                       const TsGeVector3d& dir);
    // Arc of radius |arcPoint - center| between the two directions, on the side of arcPoint.
    void angularGraphics(Graphics& g, const TsGePoint3d& center, const TsGeVector3d& d1, const TsGeVector3d& d2,
                         const TsGePoint3d& arcPoint, const TsGePoint3d& x1, const TsGePoint3d& x2) const;
    static TsGePoint3d angularTextPoint(const TsGePoint3d& center, const TsGeVector3d& d1, const TsGeVector3d& d2,
                                        const TsGePoint3d& arcPoint, const TsGeVector3d& normal);
    static double angleBetween(const TsGeVector3d& d1, const TsGeVector3d& d2, const TsGePoint3d& center,
                               const TsGePoint3d& arcPoint, const TsGeVector3d& normal);

    TsGeVector3d mNormal{0.0, 0.0, 1.0};

private:
    TsGePoint3d mTextPosition;
    bool mDefaultTextPosition = true;
    double mTextRotation = 0.0;
    std::string mDimensionText;
    TsDbObjectId mDimStyle;
    double mElevation = 0.0;
    double mHorizontalRotation = 0.0;
    TsDbObjectId mDimBlock;
    TsDbDimVars mOverrides;
};
