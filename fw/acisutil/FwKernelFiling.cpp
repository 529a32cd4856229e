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
constexpr std::int32_t kMaxPoints = 1 << 20;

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
    v = d;
    return true;
}

bool readTriple(TsDbDwgFiler* filer, double xyz[3])
{
    return readFinite(filer, xyz[0]) && readFinite(filer, xyz[1]) && readFinite(filer, xyz[2]);
}

void writeFlag(bool flag, TsDbDwgFiler* filer) { filer->writeUInt8(flag ? 1 : 0); }

void readFlag(bool& flag, TsDbDwgFiler* filer)
{
    std::uint8_t b = 0;
    if (filer->readUInt8(&b) == Tsrn::eOk)
        flag = b != 0;
}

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
    s = straight();
    s.root_point = root;
    // The direction is kept as filed, unit length or not.
    s.direction.set_x(dir.x());
    s.direction.set_y(dir.y());
    s.direction.set_z(dir.z());
    s.param_scale = scale;
    s.refresh();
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
    readVector3d(r.normal, filer);
    readFinite(filer, r.major_radius);
    readFinite(filer, r.minor_radius);
    readVector3d(r.uv_oridir, filer);
    readFlag(r.reverse_v, filer);
    if (filer->filerStatus() == Tsrn::eOk)
        t = r;
}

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
    delete[] pts;
    delete[] weights;
    delete[] knots;
}

void readIntcurve(intcurve*& c, TsDbDwgFiler* filer)
{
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
    if (!readCount(filer, k, 2, kMaxPoints + kMaxDegree + 1))
        return;
    std::vector<double> knots(static_cast<std::size_t>(k));
    for (double& t : knots)
        readFinite(filer, t);
    if (filer->filerStatus() != Tsrn::eOk)
        return;

    EDGE* edge = nullptr;
    outcome made = api_mk_ed_int_ctrlpts(degree, rational, closed, periodic, n, pts.data(),
                                         rational ? weights.data() : nullptr, resabs, k, knots.data(),
                                         bs3_curve_knottol(), edge);
    if (made.ok() && edge && edge->geometry() && edge->geometry()->equation().type() == intcurve_type)
        c = static_cast<intcurve*>(edge->geometry()->equation().make_copy());
    if (edge)
        api_del_entity(edge);
}

} // namespace FwAcisUtil
