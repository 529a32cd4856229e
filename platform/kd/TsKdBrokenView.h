#pragma once
// A broken view: a long part with parts of its middle taken out. It looks as its
// parent does, at the parent's scale, and cuts its projection at break positions
// along the view's x or y axis: the pieces between the breaks are its sub-views,
// each clipped to its rectangle of the unbroken view (VPClipper) and moved along the
// axis so that the breaks close to a gap of the view's width. Centre lines and other
// annotations place a model point of sub-view i on the sheet with wcsToSubviewPsdcs.
#include "TsKdDwgView.h"

class TsKdBrokenView : public TsKdDwgView {
    TSRX_DECLARE_MEMBERS(TsKdBrokenView);
    const char* kindName() const override { return "broken"; }

    enum Axis : std::int32_t {
        kAlongX = 0,
        kAlongY = 1
    };
    // A part taken out: from and to (from below to) along the axis, in model units
    // from the view's model reference.
    struct Break {
        double from = 0, to = 0;
    };
    // At most this many breaks.
    static constexpr std::size_t kMaxBreaks = 100;
    // The gap between the pieces on the sheet: above 0, at most this (millimetres).
    static constexpr double kMaxGap = 100;

    Axis axis() const { return mAxis; }
    const std::vector<Break>& breaks() const { return mBreaks; }
    double gap() const { return mGap; }
    // False (nothing changed) for no break or too many, numbers not finite, a break
    // of no length, breaks that overlap or touch, or a gap out of range; breaks are
    // kept in order along the axis.
    bool setBreaks(Axis axis, std::vector<Break> breaks, double gap, std::string* why = nullptr);

    int numSubviews() const override { return static_cast<int>(mBreaks.size()) + 1; }
    bool getViewports(std::vector<VPClipper::Viewport>& out) const override;
    // Sub-view i's rectangle on the sheet of the unbroken view (false for no such sub-view).
    bool getViewportClippingRect(int subView, VPClipper::Viewport& out) const;
    // How far sub-view i moves along the axis on the sheet.
    double subviewShift(int subView) const;
    TsGePoint3d wcsToSubviewPsdcs(const TsGePoint3d& p, int subView) const override;
    // The sub-views a sheet segment of the unbroken view passes through, in order.
    std::vector<int> getSubViewportsAlongLine(const TsGePoint3d& start, const TsGePoint3d& end) const;
    // Where the break symbols stand on the sheet along the axis: for each break the
    // end of the piece before it and the start of the piece after it, moved.
    std::vector<std::pair<double, double>> breakSymbolPositions() const;

protected:
    void writeKind(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus readKind(TsDbDwgFiler* filer) override;

private:
    // Sorts the breaks; false with why for what setBreaks refuses.
    static bool checkBreaks(Axis axis, std::vector<Break>& breaks, double gap, std::string* why);
    double sheetAt(double along) const;

    Axis mAxis = kAlongX;
    std::vector<Break> mBreaks;
    double mGap = 0;
};

// Statuses are the engine's (TsMe): eOk, or eFail with `why` and nothing made.
// A broken view of `parent` placed at `paperPoint`: each pair of sheet points on the
// parent bounds a part to take out (the first pair's larger extent, x or y, gives the
// axis for all); the points must lie within the parent's curves, the parts may not
// overlap; the pieces close to `gap` millimetres. A sectioned, detail or broken
// parent is refused.
int tskdCreateBrokenView(const TsDbObjectId& parent, const std::vector<std::pair<TsGePoint3d, TsGePoint3d>>& parts,
                         double gap, const TsGePoint3d& paperPoint, TsDbObjectId& view, std::string& why);
