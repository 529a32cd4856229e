#pragma once
// A spline record as the solver's parametric curve, in sketch coordinates: its
// parameter range and its point and derivatives, read from the record at every
// question (the record follows its host and its control points).
#include <tsdb/TsDbObjectId.h>

namespace FwSketch {
// Whether the record has a curve with a finite, non-empty parameter range.
bool splineIsCurve(const TsDbObjectId& record);
// The parameter range; 1 when the curve is periodic (a record that is not
// bounded), else 0. Without a curve start = end = 0.
int splineLimits(const TsDbObjectId& record, double& start, double& end);
// Point, first and second derivative at t; a null output is not computed.
// Without a curve every output asked for is zero.
void splineEvaluate(const TsDbObjectId& record, double t, double pt[2], double d1[2], double d2[2]);
} // namespace FwSketch
