#pragma once
// Centre lines of a part's faces in a drawing view: the centre mark of a circle
// seen end-on (TsFwBullsEyeCl) and the axis line of a cylinder or cone seen from
// the side (TsFwLineCl). They remember the feature whose face they mark (or, for
// a host solid, a geometric reference) and the body instance they were made for,
// so that the view's next update finds, updates or erases them.
#include "app/FwRxClass.h"
#include "feature/TsFwFeatureId.h"

#include <kd/TsKdCtrline.h>
#include <tsge/TsGeCircArc3d.h>

#include <memory>

class TsRfGeom;

class TsFwCtrline : public TsKdCtrline {
public:
    FW_DECLARE_MEMBERS(TsFwCtrline);

    // The drawing manager's type of the module's centre lines.
    static constexpr std::int32_t kType = 8;

    TsFwCtrline();
    TsFwCtrline(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance, int hidden);
    ~TsFwCtrline() override;

    const TsFwFeatureId& featureId() const { return mFeatureId; }
    void setFeatureId(const TsFwFeatureId& id);
    TsDbObjectId bodyInstanceRef() const { return mBodyInstance; }
    void setBodyInstanceRef(const TsDbObjectId& id);
    int hidden() const { return mHidden; }
    void setHidden(int hidden);
    bool lengthsEdited() const { return mLengthsEdited != 0; }
    bool featureBased() const { return mFeatureBased != 0; }
    void setFeatureBased(int on);
    const TsRfGeom* geomRef() const { return mGeomRef.get(); }
    void setGeomRef(std::unique_ptr<TsRfGeom> ref);

    bool isExcluded() const override { return false; }
    void clearEntityRef(const TsDbObjectId& entity) override;
    void setLengthsEdited() override { mLengthsEdited = 1; }
    // Backs up, lifts a hide suppression and rebuilds the lines in the sub-view.
    int refreshGeometry(int subView) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The view's scale and whether the defaults scale with it (k: the scale or 1).
    bool viewScale(double& s, double& k) const;

private:
    TsFwFeatureId mFeatureId;
    TsDbObjectId mBodyInstance;
    std::unique_ptr<TsRfGeom> mGeomRef;
    std::int32_t mHidden = 0;
    std::int32_t mLengthsEdited = 0;
    std::int32_t mFeatureBased = 1;
};

class TsFwBullsEyeCl : public TsFwCtrline {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBullsEyeCl);

    TsFwBullsEyeCl() = default;
    // Makes the mark's lines at once (on the properties' layer).
    TsFwBullsEyeCl(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance, int hidden,
                   const TsGeCircArc3d& circle, int fillet, int subView, const KlvxKdObjPropData& props);

    const TsGeCircArc3d& circle() const { return mCircle; }
    void setCircle(const TsGeCircArc3d& circle);
    bool filletMark() const { return mFillet != 0; }
    double drawnRadius() const { return mDrawnRadius; }
    // The cross (segments 0, 1) and, but for a fillet's mark, the four lines
    // reaching out beyond the circle (2 to 5).
    int buildGeometry(int mode, int subView, const KlvxKdObjPropData& props) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGeCircArc3d mCircle;
    std::int32_t mFillet = 0;
    double mDrawnRadius = 0;
};

class TsFwLineCl : public TsFwCtrline {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwLineCl);

    TsFwLineCl() = default;
    TsFwLineCl(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance, int hidden,
               const TsGePoint3d& start, const TsGePoint3d& end, int subView, const KlvxKdObjPropData& props);

    TsGePoint3d startPoint() const { return mStart; }
    TsGePoint3d endPoint() const { return mEnd; }
    void setPoints(const TsGePoint3d& start, const TsGePoint3d& end);
    // One line along the axis, reaching the overshoot beyond both ends (in a broken
    // view one for each piece of the view it passes through).
    int buildGeometry(int mode, int subView, const KlvxKdObjPropData& props) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // The line's pieces in a view of several sub-views (sheet ends of the whole line).
    int buildPieces(const TsKdDwgView& view, const TsGePoint3d& p1, const TsGePoint3d& p2, bool create,
                    const KlvxKdObjPropData& props);

    TsGePoint3d mStart, mEnd;
};
