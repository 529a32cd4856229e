#pragma once
#include <string>
#include <tsdb/entities/TsDbEntity.h>

// Multi-line text. contents() keeps the formatting codes ("\P" paragraph break, "\C<n>;"
// colour change, "\A<n>;" alignment, braces for grouping); text() is the plain text.
// Metrics are those of a fixed-pitch font: a character is 0.8 x the height wide, and
// successive lines are 5/3 x the height x the line spacing factor apart.
class TsDbMText : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbMText);

    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
        kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
        kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9,
    };

    TsDbMText();

    TsGePoint3d location() const;
    Tsrn::ErrorStatus setLocation(const TsGePoint3d& p);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    TsGeVector3d direction() const;
    Tsrn::ErrorStatus setDirection(const TsGeVector3d& d);
    double rotation() const;
    Tsrn::ErrorStatus setRotation(double angle);
    double width() const;
    Tsrn::ErrorStatus setWidth(double w);
    double textHeight() const;
    Tsrn::ErrorStatus setTextHeight(double h);
    AttachmentPoint attachment() const;
    Tsrn::ErrorStatus setAttachment(AttachmentPoint a);
    TsDbObjectId textStyle() const;
    Tsrn::ErrorStatus setTextStyle(const TsDbObjectId& id);
    double lineSpacingFactor() const;
    Tsrn::ErrorStatus setLineSpacingFactor(double f);
    std::string contents() const;
    Tsrn::ErrorStatus setContents(const char* text);
    // Contents without formatting codes; paragraph breaks become line feeds.
    std::string text() const;
    int numLines() const;
    double actualHeight() const;
    double actualWidth() const;
    // The four corners of the text's box, counter-clockwise from the top left.
    void getBoundingPoints(std::vector<TsGePoint3d>& points) const;

    static constexpr const char* kParagraphBreak = "\\P";
    static constexpr const char* kColorChange = "\\C";
    static constexpr const char* kAlignChange = "\\A";

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    std::vector<std::string> lines() const;
    // Top-left corner of the text box in the text's own frame.
    TsGeVector3d xAxis() const;

    TsGePoint3d mLocation;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    TsGeVector3d mDirection{1.0, 0.0, 0.0};
    double mWidth = 0.0;
    double mHeight = 0.2;
    AttachmentPoint mAttachment = kTopLeft;
    TsDbObjectId mStyle;
    double mLineSpacing = 1.0;
    std::string mContents;
};
