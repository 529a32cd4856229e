#pragma once
// A radius value shown as text beside a fillet edge while variable radii are
// edited: the location on the edge, the text, the radius string and the
// parameter, feature and part it stands for. Drawn in the grip colour at a
// size that follows the viewport (PICKBOX), facing the viewer. Only the
// location and the text are filed, for file and undo; a display read back has
// null references until its owner sets them again.
#include "app/FwRxClass.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/TsImSymbolDisplay.h>

#include <string>

class TsFwRadiusDisplay : public TsImSymbolDisplay {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRadiusDisplay);
    TsFwRadiusDisplay() = default;
    TsFwRadiusDisplay(const TsDbObjectId& param, const TsDbObjectId& feature, const TsDbObjectId& part,
                      const TsGePoint3d& location, const std::string& text, const std::string& radius, int clearable,
                      double edgeParam);
    TsFwRadiusDisplay(const TsFwRadiusDisplay& other);
    TsFwRadiusDisplay& operator=(const TsFwRadiusDisplay& other);

    void getOwnerData(TsDbObjectId& param, TsDbObjectId& feature, TsDbObjectId& part) const;
    const TsGePoint3d& location() const { return mLocation; }
    double edgeParam() const { return mEdgeParam; }
    const std::string& displayText() const { return mText; }
    const std::string& radius() const { return mRadius; }
    int clearable() const { return mClearable; }
    double textSize() const { return mSize; }
    void setLocation(const TsGePoint3d& at, double edgeParam);
    // The place along the fillet's chain and the point there; the graphics follow.
    void setEdgeParamAndPosition(double edgeParam, const TsGePoint3d& at);
    void setDisplayText(const std::string& text);
    // The value text typed for this point.
    void setRadius(const std::string& text);

    // The entity's lines, the label and where it stands, then the listing of the
    // feature it belongs to.
    void list() const override;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    void viewportDraw(TsGiViewportDraw* vd) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

    // The text size a viewport of that height or width (the smaller) gives at
    // PICKBOX pixels; the text is 0.18 of it.
    static double sizeFor(double viewportExtent, int pickbox) { return pickbox * 3 * 0.01 * viewportExtent; }

private:
    TsDbObjectId mParam, mFeature, mPart;
    TsGePoint3d mLocation;
    std::string mText, mRadius;
    int mClearable = 0;
    double mEdgeParam = -1.0;
    mutable TsGeVector3d mNormal{0, 0, 1}, mDirection{1, 0, 0};
    mutable double mSize = 1.0;
};
