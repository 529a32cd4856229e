/*
 * Declares a text entity that stores its placement, size, style and justification as plain values
 * and derives its baseline direction on demand. Most setters store what they get, but those for
 * height, width factor, normal and the two modes return eInvalidInput for unusable values, so
 * their result is worth checking.
 */
#pragma once
#include <string>
#include <tsdb/entities/TsDbEntity.h>

// Single-line text at a position in the plane of its normal.
class TsDbText : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbText);

    TsDbText();
    // Leaving out the height gives 0.2, because the constructor replaces any height that is not
    // positive.
    TsDbText(const TsGePoint3d& position, const char* text, const TsDbObjectId& style = TsDbObjectId(),
             double height = 0.0, double rotation = 0.0);

    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);
    TsGePoint3d alignmentPoint() const;
    Tsrn::ErrorStatus setAlignmentPoint(const TsGePoint3d& p);
    std::string textString() const;
    Tsrn::ErrorStatus setTextString(const char* text);
    double height() const;
    Tsrn::ErrorStatus setHeight(double h);
    double rotation() const;
    Tsrn::ErrorStatus setRotation(double a);
    double widthFactor() const;
    Tsrn::ErrorStatus setWidthFactor(double f);
    double oblique() const;
    Tsrn::ErrorStatus setOblique(double a);
    TsDbObjectId textStyle() const;
    Tsrn::ErrorStatus setTextStyle(const TsDbObjectId& id);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    int horizontalMode() const;
    Tsrn::ErrorStatus setHorizontalMode(int mode);
    int verticalMode() const;
    Tsrn::ErrorStatus setVerticalMode(int mode);

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    // The using declaration that follows keeps the base overloads visible, which this override
    // would otherwise hide.
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    // Computed on each call and not cached, so it cannot go stale when the normal or rotation
    // changes.
    TsGeVector3d xAxis() const;

    TsGePoint3d mPosition;
    TsGePoint3d mAlignment;
    std::string mText;
    double mHeight = 0.2;
    double mRotation = 0.0;
    double mWidthFactor = 1.0;
    double mOblique = 0.0;
    TsDbObjectId mStyle;
    // Kept at unit length by setNormal and transformBy.
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
    // Valid values run from 0 to 5 here and from 0 to 3 for mVertMode.
    int mHorzMode = 0;
    int mVertMode = 0;
};
