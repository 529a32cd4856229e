#pragma once
// The small host entities that show a sketch's constraints: a glyph draws the
// text of one constraint centred on its point, a tag draws a curve's number
// in a circle. Each keeps a reference to what it stands for (not filed: a
// glyph read from a file has none), so a picked glyph leads to its node.
#include "app/FwRxClass.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>

#include <string>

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
};

// A curve's number in a circle that grows a quarter of the size per digit.
class TsFwConstraintDisplayTag : public TsFwConstraintDisplayBase {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstraintDisplayTag);
    using TsFwConstraintDisplayBase::TsFwConstraintDisplayBase;
    TsFwConstraintDisplayTag() = default;
    bool worldDraw(TsGiWorldDraw* wd) const override;
};
