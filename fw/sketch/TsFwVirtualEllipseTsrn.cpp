// Host-bound full ellipses and elliptical arcs.
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualTsrn.h"

#include "app/TsFwEditorReactor.h"

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwVirtualEllipseTsrn, TsFwVirtualEllipse, "TSRNELLIPSETSRN")
FW_DEFINE_DATABASE(TsFwVirtualBoundedEllipseTsrn, TsFwVirtualBoundedEllipse, "TSRNELLSEGTSRN")

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Hands back an open entity that the caller must close, or nullptr when the id resolves to no
// object or the open fails. On nullptr there is nothing to close.
TsDbEllipse* openEllipse(const TsFwTdsID& id, TsDb::OpenMode mode)
{
    TsDbEllipse* e = nullptr;
    const TsDbObjectId oid = FwHostBinding::entityId(id);
    if (oid.isNull() || tsdbOpenObject(e, oid, mode) != Tsrn::eOk)
        return nullptr;
    return e;
}

// Applies first, then second, to a copy. Argument order therefore carries the matrix-pair
// convention: the read methods pass (b, a) to get A x (B x value), and commitUpdate passes (a, b)
// to get B x (A x value). Swapping them breaks any pair that does not commute.
TsGePoint3d mapped(const TsGeMatrix3d& first, const TsGeMatrix3d& second, TsGePoint3d p)
{
    p.transformBy(first);
    p.transformBy(second);
    return p;
}

TsGeVector3d mapped(const TsGeMatrix3d& first, const TsGeMatrix3d& second, TsGeVector3d v)
{
    v.transformBy(first);
    v.transformBy(second);
    return v;
}

// Drops z rather than projecting along a direction, so cached points lie exactly on the sketch
// plane z = 0.
TsGePoint3d flat(const TsGePoint3d& p) { return TsGePoint3d(p.x, p.y, 0.0); }

// Asked by commitUpdate before it opens anything for write. A refusal there returns 1, the same
// answer as having nothing to write, so it does not count as a failed update.
bool mayWrite(const TsFwTdsID& id)
{
    return isHostEntityUpdatable(id.tdsName()) != 0 && TsFwEditorReactor::dcAcrossDatabases() == 0;
}

// Exact comparison without a tolerance: even a tiny solved change differs and gets written.
bool same(const TsGePoint3d& a, const TsGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const TsGeVector3d& a, const TsGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Writes the solved ellipse (with its parameter range when given). Every solve
// writes the whole sketch back: an entity already holding what the host would
// keep of these values is not set again, so it records no undo and tells no
// reactor.
bool writeEllipse(TsDbEllipse* e, const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& axis, double ratio,
                  const double* start = nullptr, const double* end = nullptr)
{
    // Comparing against this scratch ellipse, not the raw arguments, cancels whatever adjustment
    // the host makes when storing values. It must go through the same calls as e below, set with
    // the full range and then the two parameters, or the exact comparison would miss entities that
    // are already up to date.
    TsDbEllipse wanted; // outside the drawing: kept as the host keeps it, nothing recorded
    if (wanted.set(c, n, axis, ratio, 0.0, kTwoPi) != Tsrn::eOk)
        return false;
    if (start != nullptr && end != nullptr) {
        wanted.setStartParam(*start);
        wanted.setEndParam(*end);
    }
    if (same(e->center(), wanted.center()) && same(e->normal(), wanted.normal()) &&
        same(e->majorAxis(), wanted.majorAxis()) && e->radiusRatio() == wanted.radiusRatio() &&
        e->startParam() == wanted.startParam() && e->endParam() == wanted.endParam())
        return true;
    if (e->set(c, n, axis, ratio, 0.0, kTwoPi) != Tsrn::eOk)
        return false;
    if (start != nullptr && end != nullptr) {
        e->setStartParam(*start);
        e->setEndParam(*end);
    }
    return true;
}

// Gate before a host ellipse is set or built. It refuses a ratio above 1, so callers must pass the
// axis and ratio from hostDefinition or getPerpendicularDefinition, not the cached pair.
bool sound(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r)
{
    return sketchFinite(c) && sketchFinite(n) && sketchFinite(a) && std::isfinite(r) && r > 0.0 && r <= 1.0 &&
           n.length() > 1e-12 && a.length() > 1e-12;
}
} // namespace

// --- full ellipse --------------------------------------------------------------------

bool TsFwVirtualEllipseTsrn::read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGePoint3d& c, TsGeVector3d& n,
                                  TsGeVector3d& axis, double& ratio, unsigned int* construction) const
{
    TsDbEllipse* e = openEllipse(mId, TsDb::kForRead);
    if (e == nullptr)
        return false;
    c = e->center();
    n = e->normal();
    const TsGeVector3d major = e->majorAxis();
    const double h = e->radiusRatio();
    if (construction != nullptr)
        *construction = testConstructionLinetype(e);
    e->close();
    // The host gives its major axis, but the cache may hold the minor one with a ratio above 1.
    // Staying in the cached form keeps an unchanged ellipse from looking as if its axis had
    // turned. With major (4,0,0), normal (0,0,1) and h = 0.5, the axis becomes (0,-2,0) and the
    // ratio 2, so the second radius is again 4. A circle (h = 1) needs no exchange.
    if (radiusRatio() > 1.0 && h < 1.0) {
        ratio = 1.0 / h;
        axis = major.crossProduct(n) * h;
    } else {
        ratio = h;
        axis = major;
    }
    c = flat(mapped(b, a, c));
    n = mapped(b, a, n);
    axis = mapped(b, a, axis);
    return true;
}

int TsFwVirtualEllipseTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGePoint3d c;
    TsGeVector3d n, axis;
    double ratio = 1.0;
    unsigned int construction = 0;
    // The read works on locals and comes before assertWriteEnabled, so a missing or unreadable
    // entity returns 0 with the cache as it was. It also looks at the cached ratio to choose the
    // axis form, so setCache must come after it.
    if (!hasEntity() || !read(a, b, c, n, axis, ratio, &construction))
        return 0;
    assertWriteEnabled();
    orFlags(construction);
    setCache(c, n, axis, ratio);
    return 1;
}

bool TsFwVirtualEllipseTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGePoint3d c;
    TsGeVector3d n, axis;
    double ratio = 1.0;
    // An entity that cannot be read counts as unchanged, so false does not prove that the cache
    // matches the host.
    if (!hasEntity() || !read(a, b, c, n, axis, ratio, nullptr))
        return false;
    return !c.isEqualTo(centerPoint()) || !n.isEqualTo(normal()) || !axis.isEqualTo(majorAxis());
}

int TsFwVirtualEllipseTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || !mayWrite(mId))
        return 1;
    TsDbEllipse* e = openEllipse(mId, TsDb::kForWrite);
    if (e == nullptr)
        return 0;
    const TsGeMatrix3d m = b * a;
    // The third column of B x A is where the sketch's z axis lands in the host drawing. The host
    // normal is taken from there, not from the cached normal.
    const TsGeVector3d hostNormal(m.entry[0][2], m.entry[1][2], m.entry[2][2]);
    TsGeVector3d axis;
    double ratio = 1.0;
    hostDefinition(axis, ratio);
    const TsGePoint3d c = mapped(a, b, centerPoint());
    axis = mapped(a, b, axis);
    // Checked after mapping, because the matrices can change lengths or bring in non-finite
    // values. The sound test must stay first: it rules out a near-zero hostNormal before that is
    // normalised. Its result is only stored, so the close below runs on success and failure alike.
    const bool ok = sound(c, hostNormal, axis, ratio) && writeEllipse(e, c, hostNormal.normal(), axis, ratio);
    e->close();
    return ok ? 1 : 0;
}

Fw::Status TsFwVirtualEllipseTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    if (hasEntity())
        return Fw::eOk;
    TsGeVector3d axis;
    double ratio = 1.0;
    hostDefinition(axis, ratio);
    // Unlike commitUpdate, this builds from the cache in sketch coordinates and applies no
    // matrices. The check precedes the allocation, so a refused ellipse leaves nothing to free.
    if (!sound(centerPoint(), normal(), axis, ratio))
        return static_cast<Fw::Status>(6);
    auto* e = new TsFwEllipse(centerPoint(), normal().normal(), axis, ratio, 0.0, kTwoPi);
    return FwHostBinding::append(owner, e, entityInfo(), mId);
}

int TsFwVirtualEllipseTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    // The base copy goes first: TsFwVirtualGeometry's version assigns the whole entityInfo from
    // the source, which could overwrite properties captured earlier. Capture is skipped when the
    // source is not of this class.
    TsFwVirtualEllipse::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualEllipseTsrn::cast(&source))
        FwHostBinding::capture(from->mId, entityInfo(), from->database());
    return replicateBinding(resolver, source);
}

// --- elliptical arc ------------------------------------------------------------------

bool TsFwVirtualBoundedEllipseTsrn::read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, Cache& out,
                                         unsigned int* construction) const
{
    TsDbEllipse* e = openEllipse(mId, TsDb::kForRead);
    if (e == nullptr)
        return false;
    const TsGePoint3d c = e->center();
    const TsGeVector3d n = e->normal(), axis = e->majorAxis();
    out.ratio = e->radiusRatio();
    // The ends are turned into points while the host's own axis, normal and ratio are at hand,
    // since the cache bounds an arc by points and not by parameters.
    TsGePoint3d start = pointOn(c, n, axis, out.ratio, e->startParam());
    TsGePoint3d end = pointOn(c, n, axis, out.ratio, e->endParam());
    if (construction != nullptr)
        *construction = testConstructionLinetype(e);
    e->close();
    // A mirroring placement reverses the sense of the arc, so the ends trade places to keep it
    // counter-clockwise. The normal test below may swap them again: a mirror in z does both, which
    // cancels out, while a half turn about x only flips the normal and swaps once.
    if (b.det() < 0.0)
        std::swap(start, end);
    out.centre = flat(mapped(b, a, c));
    out.normal = mapped(b, a, n);
    out.axis = mapped(b, a, axis);
    start = mapped(b, a, start);
    end = mapped(b, a, end);
    if (out.normal.z < 0.0) {
        out.normal.z = -out.normal.z;
        std::swap(start, end);
    }
    out.start = flat(start);
    out.end = flat(end);
    return true;
}

int TsFwVirtualBoundedEllipseTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    Cache cache;
    unsigned int construction = 0;
    if (!hasEntity() || !read(a, b, cache, &construction))
        return 0;
    assertWriteEnabled();
    orFlags(construction);
    setCache(cache.centre, cache.normal, cache.axis, cache.ratio);
    setEnds(cache.start, cache.end);
    return 1;
}

bool TsFwVirtualBoundedEllipseTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    Cache cache;
    if (!hasEntity() || !read(a, b, cache, nullptr))
        return false;
    return !cache.centre.isEqualTo(centerPoint()) || !cache.normal.isEqualTo(normal()) ||
           !cache.axis.isEqualTo(majorAxis()) || cache.ratio != radiusRatio() || !cache.start.isEqualTo(startPoint()) ||
           !cache.end.isEqualTo(endPoint());
}

int TsFwVirtualBoundedEllipseTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || !mayWrite(mId))
        return 1;
    TsDbEllipse* e = openEllipse(mId, TsDb::kForWrite);
    if (e == nullptr)
        return 0;
    const TsGeMatrix3d m = b * a;
    const TsGeVector3d hostNormal(m.entry[0][2], m.entry[1][2], m.entry[2][2]);
    TsGeVector3d axis;
    double ratio = 1.0, s = 0.0, t = 0.0;
    getPerpendicularDefinition(axis, ratio, s, t);
    // Under a mirroring placement the point at parameter t lands at -t on the host ellipse, and
    // the direction reverses. Negating and exchanging the ends restores start-to-end order: 0.5 to
    // 2.0 becomes -2.0 to -0.5, with the sweep still 1.5.
    if (b.det() < 0.0) {
        const double s0 = s;
        s = -t;
        t = -s0;
    }
    const TsGePoint3d c = mapped(a, b, centerPoint());
    axis = mapped(a, b, axis);
    const bool ok = sound(c, hostNormal, axis, ratio) && std::isfinite(s) && std::isfinite(t) &&
                    writeEllipse(e, c, hostNormal.normal(), axis, ratio, &s, &t);
    e->close();
    return ok ? 1 : 0;
}

Fw::Status TsFwVirtualBoundedEllipseTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    if (hasEntity())
        return Fw::eOk;
    TsGeVector3d axis;
    double ratio = 1.0, s = 0.0, t = 0.0;
    // Both parameters are measured against the axis returned here, which may differ from the
    // cached one, so the four values must be used together.
    getPerpendicularDefinition(axis, ratio, s, t);
    if (!sound(centerPoint(), normal(), axis, ratio))
        return static_cast<Fw::Status>(6);
    auto* e = new TsFwEllipse(centerPoint(), normal().normal(), axis, ratio, s, t);
    return FwHostBinding::append(owner, e, entityInfo(), mId);
}

int TsFwVirtualBoundedEllipseTsrn::replicateVirtualGeometry(SketchResolverDb* resolver,
                                                            const TsFwVirtualGeometry& source)
{
    TsFwVirtualBoundedEllipse::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualBoundedEllipseTsrn::cast(&source))
        FwHostBinding::capture(from->mId, entityInfo(), from->database());
    return replicateBinding(resolver, source);
}

// --- drag preview --------------------------------------------------------------------

namespace {
// A host ellipse outside any database, moved by m and drawn.
void drawEllipse(TsGiWorldDraw* wd, const TsGeMatrix3d& m, const TsGePoint3d& c, const TsGeVector3d& n,
                 const TsGeVector3d& axis, double ratio, double s, double e)
{
    if (wd == nullptr || !sound(c, n, axis, ratio))
        return;
    TsDbEllipse preview(c, n.normal(), axis, ratio, 0.0, kTwoPi);
    // The exact comparison works because the full ellipse's drawRubber passes these very
    // constants; its preview keeps the range given at construction.
    if (s != 0.0 || e != kTwoPi) {
        preview.setStartParam(s);
        preview.setEndParam(e);
    }
    if (preview.transformBy(m) == Tsrn::eOk)
        preview.worldDraw(wd);
}
} // namespace

// Draws from the cache alone, so the preview follows the solver's current values without opening
// or changing the host entity.
void TsFwVirtualEllipseTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    TsGeVector3d axis;
    double ratio = 1.0;
    hostDefinition(axis, ratio);
    drawEllipse(wd, m, centerPoint(), normal(), axis, ratio, 0.0, kTwoPi);
}

void TsFwVirtualBoundedEllipseTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    TsGeVector3d axis;
    double ratio = 1.0, s = 0.0, e = 0.0;
    getPerpendicularDefinition(axis, ratio, s, e);
    drawEllipse(wd, m, centerPoint(), normal(), axis, ratio, s, e);
}
