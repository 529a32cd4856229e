#pragma once
// A detail view: a circle of a parent view shown enlarged. It looks along the
// parent's direction with the parent's x axis; the circle's centre (a model point on
// the view's plane) is its model reference, placed at its point on the sheet. Its
// curves are its projection clipped to the circle (VPClipper), so it draws nothing
// the parent's circle does not hold; the parent's sheet shows the circle and label.
#include "TsKdDwgView.h"

#include <string>

class TsKdDetailView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdDetailView);
    const char* kindName() const override { return "detail"; }

    // The circle: its centre on the view's plane (model space) and its radius in model units.
    TsGePoint3d detailCentre() const { return mCentre; }
    double detailRadius() const { return mRadius; }
    const std::string& label() const { return mLabel; }
    // False (nothing changed) for a centre not finite or a radius not above 0 and finite.
    bool setDetail(const TsGePoint3d& centre, double radius, const std::string& label);
    // One viewport: the circle on the sheet (none when the record was damaged).
    bool getViewports(std::vector<VPClipper::Viewport>& out) const override;

protected:
    void writeKind(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readKind(TsDbDwgFiler* filer) override;

private:
    TsGePoint3d mCentre;
    double mRadius = 0;
    std::string mLabel;
};

// Statuses are the engine's (TsMe): eOk, or eFail with `why` and nothing made.
// A detail of `parent`: the circle of `radius` (sheet millimetres of the parent)
// about `centre` (a sheet point on the parent, within the parent's curves' reach),
// shown at `scale` (above 0, at most 1000) with its centre at `paperPoint`. The radius
// must be above 0, finite and at most 1e6 times the parent's size on the sheet. A
// sectioned or broken parent is refused. The view takes the next free label A, B, ...
int tskdCreateDetailView(const TsDbObjectId& parent, const TsGePoint3d& centre, double radius, double scale,
                         const TsGePoint3d& paperPoint, TsDbObjectId& view, std::string& why);

// The sheet box of a view's curves (false when it has none).
bool tskdViewSheetBox(const TsKdDwgView& view, double& x0, double& y0, double& x1, double& y1);
