#pragma once
// A centre line the person drew on a view for one of the bodies it shows (the
// stand-in's body instance is the shown object itself): a line segment, an axis
// drawn from start to end, or a circle, whose centre gets a centre mark. Kept in
// the view's model space with the view, so it follows the model and the view's
// placement; the automatic centre-line pass of the modeller matches it as it
// matches the faces' centre lines.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>

struct TsKdCustomCenterline {
    // The host geometry kinds of the two curves.
    enum Kind : std::int32_t {
        kCircArc = 11,
        kLineSeg = 23
    };
    TsDbObjectId body;
    Kind kind = kLineSeg;
    // A line's ends; a circle's centre is `start`.
    TsGePoint3d start, end;
    TsGeVector3d normal{0, 0, 1};
    double radius = 0;

    // Finite numbers, a line of some length, a circle of a radius above 0 and up to
    // 1e6 about a normal of some length.
    bool isValid() const;
};
