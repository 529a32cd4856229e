#pragma once
// The small host entities that show a sketch's constraints: a glyph draws the
// text of one constraint centred on its point, a tag draws a curve's number
// in a circle. Each keeps a reference to what it stands for (not filed: a
// glyph read from a file has none), so a picked glyph leads to its node.
#include "app/FwRxClass.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>

#include <string>
#include <vector>

class TsFwConstraintDisplayBase : public TsDbEntity {
    FW_DECLARE_MEMBERS(TsFwConstraintDisplayBase);

    TsFwConstraintDisplayBase() = default;
    TsFwConstraintDisplayBase(const TsDbObjectId& reference, const TsGePoint3d& point, const TsGeVector3d& normal,
                              const TsGeVector3d& direction, double size, const std::string& text);

    const TsDbObjectId& reference() const { return mReference; }
    const TsGePoint3d& point() const { return mPoint; }
    const TsGeVector3d& normal() const { return mNormal; }
    const TsGeVector3d& direction() const { return mDirection; }
    const std::string& text() const { return mText; }
    double size() const { return mSize; }

    void viewportDraw(TsGiViewportDraw*) const override {}
    std::uint32_t setAttributes(TsGiDrawableTraits* traits) const override;
    bool isPlanar() const override { return false; }
    Tsrn::ErrorStatus getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A pick finds a shown glyph anywhere on its text (or a tag in its circle):
    // the near snap answers the pick point itself there, nothing elsewhere.
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark, const TsGePoint3d& pickPoint,
                                     const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                     std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;

    // Whether this glyph entity can stand for the new glyph `other`: the same
    // item (a glyph also of the same class and text, a tag also a tag).
    virtual bool isSameItem(const TsFwConstraintDisplayBase& other) const;
    // Takes the item, place, direction, text and size of another glyph.
    void takeFields(const TsFwConstraintDisplayBase& other);
    void setFields(const TsDbObjectId& reference, const TsGePoint3d& point, const TsGeVector3d& normal,
                   const TsGeVector3d& direction, double size, const std::string& text);
    // Half the width and half the height the glyph covers around its point.
    virtual double halfWidth() const;
    // A glyph or tag: what the curve picks of the commands that show glyphs
    // look past (to the curve beneath).
    static bool isGlyphEntity(const TsDbEntity* entity) { return cast(entity) != nullptr; }
    double halfHeight() const { return 0.75 * mSize; }

protected:
    // Draws the text from `at` in the glyph font at the glyph's size.
    void drawText(TsGiWorldDraw* wd, const TsGePoint3d& at) const;

private:
    TsDbObjectId mReference;
    TsGePoint3d mPoint;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    TsGeVector3d mDirection{0.0, 0.0, 1.0};
    std::string mText;
    double mSize = -1.0;
};

// A constraint's glyph: its text centred on the point (a character taken as
// half the height wide).
class TsFwConstraintDisplay : public TsFwConstraintDisplayBase {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstraintDisplay);
    using TsFwConstraintDisplayBase::TsFwConstraintDisplayBase;
    TsFwConstraintDisplay() = default;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    bool isSameItem(const TsFwConstraintDisplayBase& other) const override;
};

// A curve's number in a circle that grows a quarter of the size per digit.
class TsFwConstraintDisplayTag : public TsFwConstraintDisplayBase {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstraintDisplayTag);
    using TsFwConstraintDisplayBase::TsFwConstraintDisplayBase;
    TsFwConstraintDisplayTag() = default;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    bool isSameItem(const TsFwConstraintDisplayBase& other) const override;
    double halfWidth() const override { return radius(); }
    double radius() const { return ((static_cast<double>(text().size()) - 1.0) * 0.25 + 0.75) * size(); }
};
