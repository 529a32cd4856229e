#pragma once
// Kernel geometry kept as plain values in database objects: the record layout
// of each kind of value in the host's binary filer. Records carry no tag,
// length or version; the owning object decides which comes next. A record
// that cannot be read (short, non-finite numbers, impossible counts) leaves
// an error in the filer's status and the target as it was.
#include <gkr/geometry.h>

class TsDbDwgFiler;

namespace FwAcisUtil {

void writePosition(const position& p, TsDbDwgFiler* filer);
void readPosition(position& p, TsDbDwgFiler* filer);
// Components as they are; a unit vector is written the same way.
void writeVector(const vector& v, TsDbDwgFiler* filer);
// Components as read, not normalised.
void readVectorFromFiler(vector& v, TsDbDwgFiler* filer);
// Read and normalised (directions of surfaces).
void readVector3d(unit_vector& v, TsDbDwgFiler* filer);
void writeParameter(double t, TsDbDwgFiler* filer);
void readParameter(double& t, TsDbDwgFiler* filer);
// A parameter range, start first.
void writeInterval(const double range[2], TsDbDwgFiler* filer);
void readInterval(double range[2], TsDbDwgFiler* filer);
void writeStraightToFiler(const straight& s, TsDbDwgFiler* filer);
void readStraightFromFiler(straight& s, TsDbDwgFiler* filer);
void writeSphere(const sphere& s, TsDbDwgFiler* filer);
void readSphere(sphere& s, TsDbDwgFiler* filer);
void writeTorus(const torus& t, TsDbDwgFiler* filer);
void readTorus(torus& t, TsDbDwgFiler* filer);
// The plane record: root point, normal, u-direction, reversed flag. The
// normal is kept as read (an all-zero normal reads as such).
void writePlane(const plane& p, TsDbDwgFiler* filer);
void readPlane(plane& p, TsDbDwgFiler* filer);
// The ellipse record: centre, normal, major axis, radius ratio, a spare 0.0
// (written so, read and ignored).
void writeEllipse(const ellipse& e, TsDbDwgFiler* filer);
void readEllipse(ellipse& e, TsDbDwgFiler* filer);
// Base ellipse (the ellipse record), sine
// and cosine of the half angle, a reverse byte (written 0: the kernel's cones
// carry no reversal; read and ignored).
void writeCone(const cone& c, TsDbDwgFiler* filer);
void readCone(cone& c, TsDbDwgFiler* filer);
// A kind byte (255 none, 1 plane, 2 cone, 3 sphere, 4 torus) and that
// surface. Reading gives a new surface (the caller owns it), or null for
// 255, an unknown kind or a damaged record (the filer says which).
void writeSurfaceRecord(const surface* s, TsDbDwgFiler* filer);
surface* readSurfaceRecord(TsDbDwgFiler* filer);
// The curve's B-spline form: degree, rational, closed, periodic, control
// points, weights (rational only), knots.
void writeIntcurve(const intcurve& c, TsDbDwgFiler* filer);
// A new curve (the caller owns it), or null when the record is damaged or the
// kernel cannot make a curve of it.
void readIntcurve(intcurve*& c, TsDbDwgFiler* filer);

} // namespace FwAcisUtil
