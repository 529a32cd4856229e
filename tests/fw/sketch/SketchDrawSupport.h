#pragma once
// A sketch drawn from host entities: lines, circles and arcs in model space,
// each read into a record and a curve node of the fixture's group;
// construction geometry is drawn with the "CENTER" linetype.
#include "SketchFixture.h"

#include <tsdb/entities/TsDbEntity.h>

#include <vector>

struct SketchDrawing : SketchFixture {
    // The curve node of a new host line, circle or arc (angles in radians).
    TsDbObjectId line(double x1, double y1, double x2, double y2, bool construction = false);
    TsDbObjectId circle(double cx, double cy, double r, bool construction = false);
    TsDbObjectId arc(double cx, double cy, double r, double start, double end);
    // An elliptical arc (axis along x) between two parameters.
    TsDbObjectId ellipticalArc(double cx, double cy, double major, double ratio, double start, double end);
    // Four lines of an axis-parallel rectangle, bottom, right, top, left.
    std::vector<TsDbObjectId> rectangle(double x, double y, double w, double h);
    // The record behind a node.
    TsDbObjectId recordOf(const TsDbObjectId& node) const;

private:
    TsDbObjectId constructionLinetype();
    TsDbObjectId mCenter;
};
