#pragma once
// The viewport clipper of the drawing manager: the viewports of one view on the
// sheet (a rectangle, or a circle for a detail), set up with init for a view and
// dropped with terminate. A view has one viewport, the sheet, unless its kind gives
// its own (TsKdDwgView::getViewports: a detail's circle, a broken view's pieces).
#include <tsge/TsGePoint3d.h>

#include <vector>

class TsKdDwgView;

class VPClipper {
public:
    struct Viewport {
        bool circle = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // rectangle
        TsGePoint3d centre;                      // circle
        double radius = 0;
    };
    // A piece of a clipped circle: from start to end angle (radians, counter-clockwise).
    struct Arc {
        double start = 0, end = 0;
    };

    static void init(const TsKdDwgView* view);
    static void terminate();
    // Viewports for a test or a kind of view that has its own.
    static void setViewports(std::vector<Viewport> viewports);
    static const std::vector<Viewport>& viewports();

    // Shortens the sheet segment start-end in place to its part inside viewport
    // `index` (every viewport with -1: the first that holds some of it); false
    // when none of it is inside.
    static bool clipLine(TsGePoint3d& start, TsGePoint3d& end, int index);
    // The pieces of the sheet circle inside viewport `index`; `whole` when all of
    // it is. False when none is inside.
    static bool clipCircle(const TsGePoint3d& centre, double radius, int index, std::vector<Arc>& arcs,
                           bool& whole);
    // Whether the sheet point lies in viewport `index`.
    static bool contains(int index, const TsGePoint3d& sheetPoint);
    // Whether the model point lies in a viewport of the view set up, and in which.
    static bool pointInVP(const TsGePoint3d& modelPoint, int& index);
};
