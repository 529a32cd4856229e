/*
 * Writes kernel geometry to a drawing filer and reads it back, field by field. The records carry
 * no field names, so each reader must take its values in exactly the order and width its writer
 * used. Errors travel in the filer's status: the readers of whole shapes collect values into
 * temporaries, check the status and only then touch the caller's object. A surface goes through
 * writeSurfaceRecord and readSurfaceRecord, which put a kind byte ahead of the shape's own record.
 */
#include "acisutil/FwKernelFiling.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <memory>
#include <vector>

namespace FwAcisUtil {

namespace {

// Limits of a B-spline record: anything beyond is damage, not a curve.
constexpr std::int32_t kMaxDegree = 25;
// 1 << 20 is 1,048,576. Counts are checked against it before a vector is sized from them, so a
// corrupt count cannot ask for an enormous allocation.
constexpr std::int32_t kMaxPoints = 1 << 20;

// An error already on the filer is kept, so the first cause is the one reported.
void damaged(TsDbDwgFiler* filer)
{
    if (filer->filerStatus() == Tsrn::eOk)
        filer->setFilerStatus(Tsrn::eInvalidInput);
}

// A finite double, or false with the filer marked damaged.
bool readFinite(TsDbDwgFiler* filer, double& v)
{
    double d = 0.0;
    if (filer->readDouble(&d) != Tsrn::eOk)
        return false;
    if (!std::isfinite(d)) {
        damaged(filer);
        return false;
    }
    // Written on success only, so a default set by the caller survives a failed read.
    v = d;
    return true;
}

bool readTriple(TsDbDwgFiler* filer, double xyz[3])
{
    // Stops at the first bad value and may leave xyz partly unset, so callers use it only when the
    // result is true.
    return readFinite(filer, xyz[0]) && readFinite(filer, xyz[1]) && readFinite(filer, xyz[2]);
}

void writeFlag(bool flag, TsDbDwgFiler* filer) { filer->writeUInt8(flag ? 1 : 0); }

void readFlag(bool& flag, TsDbDwgFiler* filer)
{
    std::uint8_t b = 0;
    // Any nonzero byte counts as true; after a failed read the flag keeps its previous value.
    if (filer->readUInt8(&b) == Tsrn::eOk)
        flag = b != 0;
}

// Both bounds are inclusive. n receives the value as read even when it is out of range, so it must
// not be used after a false result.
bool readCount(TsDbDwgFiler* filer, std::int32_t& n, std::int32_t lo, std::int32_t hi)
{
    if (filer->readInt32(&n) != Tsrn::eOk)
        return false;
    if (n < lo || n > hi) {
        damaged(filer);
        return false;
    }
    return true;
}

} // namespace

void writePosition(const position& p, TsDbDwgFiler* filer)
{
    filer->writeDouble(p.x());
    filer->writeDouble(p.y());
    filer->writeDouble(p.z());
}

void readPosition(position& p, TsDbDwgFiler* filer)
{
    double xyz[3];
    if (readTriple(filer, xyz))
        p = position(xyz[0], xyz[1], xyz[2]);
}

void writeVector(const vector& v, TsDbDwgFiler* filer)
{
    filer->writeDouble(v.x());
    filer->writeDouble(v.y());
    filer->writeDouble(v.z());
}

void readVectorFromFiler(vector& v, TsDbDwgFiler* filer)
{
    double xyz[3];
    if (readTriple(filer, xyz))
        v = vector(xyz[0], xyz[1], xyz[2]);
}

// Scales what was read to unit length, so (0,0,2) becomes (0,0,1). A zero vector has no direction
// and leaves v unchanged without setting an error; an error from an earlier field leaves it
// unchanged too.
void readVector3d(unit_vector& v, TsDbDwgFiler* filer)
{
    vector raw;
    readVectorFromFiler(raw, filer);
    if (filer->filerStatus() == Tsrn::eOk && !raw.is_zero(0.0))
        v = normalise(raw);
}

void writeParameter(double t, TsDbDwgFiler* filer) { filer->writeDouble(t); }

void readParameter(double& t, TsDbDwgFiler* filer) { readFinite(filer, t); }

void writeInterval(const double range[2], TsDbDwgFiler* filer)
{
    writeParameter(range[0], filer);
    writeParameter(range[1], filer);
}

// The two ends are read independently, so the first may already be replaced when the second fails.
void readInterval(double range[2], TsDbDwgFiler* filer)
{
    readParameter(range[0], filer);
    readParameter(range[1], filer);
}

void writeStraightToFiler(const straight& s, TsDbDwgFiler* filer)
{
    writePosition(s.root_point, filer);
    writeVector(s.direction, filer);
    filer->writeDouble(s.param_scale);
}

void readStraightFromFiler(straight& s, TsDbDwgFiler* filer)
{
    position root;
    vector dir;
    readPosition(root, filer);
    readVectorFromFiler(dir, filer);
    double scale = 1.0;
    readFinite(filer, scale);
    if (filer->filerStatus() != Tsrn::eOk)
        return;
    // Starting from a fresh object drops whatever s held beyond the three filed fields.
    s = straight();
    s.root_point = root;
    // The direction is kept as filed, unit length or not.
    s.direction.set_x(dir.x());
    s.direction.set_y(dir.y());
    s.direction.set_z(dir.z());
    s.param_scale = scale;
    // Comes last because the fields above were assigned directly, not through a constructor.
    s.refresh();
}

void writePlane(const plane& p, TsDbDwgFiler* filer)
{
    writePosition(p.root_point, filer);
    writeVector(p.normal, filer);
    writeVector(p.u_deriv, filer);
    writeFlag(p.reverse_v, filer);
}

void readPlane(plane& p, TsDbDwgFiler* filer)
{
    position root;
    vector normal, u;
    bool reversed = false;
    readPosition(root, filer);
    readVectorFromFiler(normal, filer);
    readVectorFromFiler(u, filer);
    readFlag(reversed, filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return;
    plane r;
    r.root_point = root;
    // Set by component so that the normal keeps its filed value, where readVector3d would
    // normalise it.
    r.normal.set_x(normal.x());
    r.normal.set_y(normal.y());
    r.normal.set_z(normal.z());
    r.u_deriv = u;
    r.reverse_v = reversed;
    p = r;
    p.refresh();
}

void writeEllipse(const ellipse& e, TsDbDwgFiler* filer)
{
    writePosition(e.centre, filer);
    writeVector(e.normal, filer);
    writeVector(e.major_axis, filer);
    filer->writeDouble(e.radius_ratio);
    // Fills the slot that readEllipse reads as spare and ignores. It has to stay, since anything
    // after it, such as a cone's sine, would otherwise be read one double too early.
    filer->writeDouble(0.0);
}

void readEllipse(ellipse& e, TsDbDwgFiler* filer)
{
    position centre;
    unit_vector normal;
    vector major;
    double ratio = 1, spare = 0;
    readPosition(centre, filer);
    readVector3d(normal, filer);
    readVectorFromFiler(major, filer);
    readFinite(filer, ratio);
    readFinite(filer, spare);
    if (filer->filerStatus() != Tsrn::eOk)
        return;
    // The ratio is minor over major radius: 1 is a circle, and 0 or anything above 1 is not
    // accepted. A zero major axis would give the ellipse no size or direction.
    if (!(ratio > 0 && ratio <= 1) || major.is_zero(0.0)) {
        damaged(filer);
        return;
    }
    e = ellipse(centre, normal, major, ratio);
}

void writeCone(const cone& c, TsDbDwgFiler* filer)
{
    writeEllipse(c.base, filer);
    filer->writeDouble(c.sine_angle);
    filer->writeDouble(c.cosine_angle);
    // A constant byte that readCone reads and discards; it is part of the record's length.
    writeFlag(false, filer);
}

void readCone(cone& c, TsDbDwgFiler* filer)
{
    ellipse base;
    double sine = 0, cosine = 1;
    bool reversed = false;
    readEllipse(base, filer);
    readFinite(filer, sine);
    readFinite(filer, cosine);
    readFlag(reversed, filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return;
    // No angle has a sine or cosine beyond 1 in magnitude, so such a record is marked damaged and
    // c keeps its old value.
    if (std::fabs(sine) > 1 || std::fabs(cosine) > 1) {
        damaged(filer);
        return;
    }
    c = cone(base, sine, cosine);
}

// The kind byte is 1 for a plane, 2 for a cone, 3 for a sphere and 4 for a torus, followed by that
// shape's record. A null surface or one of another type is filed as 255 alone, with nothing after
// it.
void writeSurfaceRecord(const surface* s, TsDbDwgFiler* filer)
{
    const int kind = s != nullptr ? s->type() : 0;
    switch (kind) {
    case plane_type:
        filer->writeUInt8(1);
        writePlane(static_cast<const plane&>(*s), filer);
        break;
    case cone_type:
        filer->writeUInt8(2);
        writeCone(static_cast<const cone&>(*s), filer);
        break;
    case sphere_type:
        filer->writeUInt8(3);
        writeSphere(static_cast<const sphere&>(*s), filer);
        break;
    case torus_type:
        filer->writeUInt8(4);
        writeTorus(static_cast<const torus&>(*s), filer);
        break;
    default:
        filer->writeUInt8(255);
        break;
    }
}

// The caller owns the surface returned. A null result has two meanings that the filer's status
// tells apart: with eOk the byte named no known kind, as 255 does; otherwise reading failed.
surface* readSurfaceRecord(TsDbDwgFiler* filer)
{
    std::uint8_t kind = 255;
    filer->readUInt8(&kind);
    if (filer->filerStatus() != Tsrn::eOk)
        return nullptr;
    std::unique_ptr<surface> out;
    switch (kind) {
    case 1: {
        auto p = std::make_unique<plane>();
        readPlane(*p, filer);
        out = std::move(p);
        break;
    }
    case 2: {
        auto c = std::make_unique<cone>();
        readCone(*c, filer);
        out = std::move(c);
        break;
    }
    case 3: {
        auto sp = std::make_unique<sphere>();
        readSphere(*sp, filer);
        out = std::move(sp);
        break;
    }
    case 4: {
        auto t = std::make_unique<torus>();
        readTorus(*t, filer);
        out = std::move(t);
        break;
    }
    default:
        return nullptr;
    }
    // On failure the unique_ptr still owns the partly read surface and deletes it.
    return filer->filerStatus() == Tsrn::eOk ? out.release() : nullptr;
}

void writeSphere(const sphere& s, TsDbDwgFiler* filer)
{
    writePosition(s.centre, filer);
    filer->writeDouble(s.radius);
    writeVector(s.uv_oridir, filer);
    writeVector(s.pole_dir, filer);
    writeFlag(s.reverse_v, filer);
}

void readSphere(sphere& s, TsDbDwgFiler* filer)
{
    // Read into a temporary, so an error halfway leaves s whole. A zero direction in the record
    // leaves the default one of r in place.
    sphere r;
    readPosition(r.centre, filer);
    readFinite(filer, r.radius);
    readVector3d(r.uv_oridir, filer);
    readVector3d(r.pole_dir, filer);
    readFlag(r.reverse_v, filer);
    if (filer->filerStatus() == Tsrn::eOk)
        s = r;
}

void writeTorus(const torus& t, TsDbDwgFiler* filer)
{
    writePosition(t.centre, filer);
    writeVector(t.normal, filer);
    filer->writeDouble(t.major_radius);
    filer->writeDouble(t.minor_radius);
    writeVector(t.uv_oridir, filer);
    writeFlag(t.reverse_v, filer);
}

void readTorus(torus& t, TsDbDwgFiler* filer)
{
    torus r;
    readPosition(r.centre, filer);
    // The order differs from the sphere's: the normal comes before the two radii and uv_oridir
    // after them, as writeTorus files them.
    readVector3d(r.normal, filer);
    readFinite(filer, r.major_radius);
    readFinite(filer, r.minor_radius);
    readVector3d(r.uv_oridir, filer);
    readFlag(r.reverse_v, filer);
    if (filer->filerStatus() == Tsrn::eOk)
        t = r;
}

// Files the curve's B-spline form: degree, three flags, point count, points, weights if rational,
// knot count, knots. The weights have no count of their own because there is one for each point,
// so a rational curve with 4 points files 12 coordinates and then 4 weights.
void writeIntcurve(const intcurve& c, TsDbDwgFiler* filer)
{
    int dim = 0, degree = 0, n = 0, k = 0;
    logical rational = 0;
    position* pts = nullptr;
    double* weights = nullptr;
    double* knots = nullptr;
    bs3_curve bs = c.cur();
    if (bs)
        bs3_curve_to_array(bs, dim, degree, rational, n, pts, weights, k, knots);
    filer->writeInt32(degree);
    filer->writeBool(rational == 1);
    filer->writeBool(bs && bs3_curve_closed(bs) == 1);
    filer->writeBool(bs && bs3_curve_periodic(bs) == 1);
    filer->writeInt32(n);
    for (int i = 0; i < n; ++i)
        writePosition(pts[i], filer);
    if (rational == 1)
        for (int i = 0; i < n; ++i)
            filer->writeDouble(weights[i]);
    filer->writeInt32(k);
    for (int i = 0; i < k; ++i)
        filer->writeDouble(knots[i]);
    // The arrays filled by bs3_curve_to_array are released here; without a B-spline they are still
    // null, which delete[] accepts.
    delete[] pts;
    delete[] weights;
    delete[] knots;
}

void readIntcurve(intcurve*& c, TsDbDwgFiler* filer)
{
    // Null from the start, so every early return hands back no curve; on success the caller owns
    // the copy.
    c = nullptr;
    std::int32_t degree = 0, n = 0, k = 0;
    bool rational = false, closed = false, periodic = false;
    if (!readCount(filer, degree, 1, kMaxDegree))
        return;
    filer->readBool(&rational);
    filer->readBool(&closed);
    filer->readBool(&periodic);
    if (!readCount(filer, n, 2, kMaxPoints))
        return;
    std::vector<position> pts(static_cast<std::size_t>(n));
    for (position& p : pts)
        readPosition(p, filer);
    std::vector<double> weights;
    if (rational) {
        weights.resize(static_cast<std::size_t>(n));
        for (double& w : weights)
            readFinite(filer, w);
    }
    // A B-spline has up to points + degree + 1 knots, so the limit is 1,048,576 + 25 + 1 =
    // 1,048,602.
    if (!readCount(filer, k, 2, kMaxPoints + kMaxDegree + 1))
        return;
    std::vector<double> knots(static_cast<std::size_t>(k));
    for (double& t : knots)
        readFinite(filer, t);
    // The loops above do not stop at a bad value, so this check keeps incomplete arrays from
    // reaching the kernel.
    if (filer->filerStatus() != Tsrn::eOk)
        return;

    EDGE* edge = nullptr;
    // The kernel builds the curve as part of an edge, which serves here only as a carrier.
    outcome made = api_mk_ed_int_ctrlpts(degree, rational, closed, periodic, n, pts.data(),
                                         rational ? weights.data() : nullptr, resabs, k, knots.data(),
                                         bs3_curve_knottol(), edge);
    // The equation belongs to the edge's geometry, hence the copy before the edge is deleted.
    // Should the kernel have made a curve of another type, the cast would be wrong, so c stays
    // null.
    if (made.ok() && edge && edge->geometry() && edge->geometry()->equation().type() == intcurve_type)
        c = static_cast<intcurve*>(edge->geometry()->equation().make_copy());
    // Runs whether or not a curve was taken, so the temporary edge does not stay behind in the
    // kernel.
    if (edge)
        api_del_entity(edge);
}

} // namespace FwAcisUtil
