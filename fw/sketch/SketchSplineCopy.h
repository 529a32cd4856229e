#pragma once
// Copying a host spline into a new sketch spline entity: with the source's fit
// points and end tangents (order 4, fit tolerance 0) when it has fit data,
// else with its NURBS definition; the copy takes the source's properties and
// is in no database (the caller adds it).
class TsDbEntity;
class TsDbSpline;

// Always 0; *out is null for a null source or one whose data cannot be read.
int copySplineDefinition(const TsDbSpline* source, TsDbEntity** out);
