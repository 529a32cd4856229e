#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsUtil.h>
#include <win/WinGdi.h>

#include <tsdb/TsDbChangeStamp.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbCircularCurve.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPoint.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsge/TsGeMatrix3d.h>

#include <cctype>
#include <cmath>
#include <sstream>

#include <algorithm>
#include <iterator>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

std::vector<TsEdWatchWinMsgFn>& watchers()
{
    static std::vector<TsEdWatchWinMsgFn> w;
    return w;
}

std::vector<TsEdFilterWinMsgFn>& filters()
{
    static std::vector<TsEdFilterWinMsgFn> f;
    return f;
}

// The document window is a distinct address; the main window is the Windows stand-in's.
int gDocWindow = 2;

// A screen distance given in pixels by a system variable (APERTURE, PICKBOX), in drawing
// units of the current view.
double pixelsInDrawingUnits(const char* var, int defaultPixels)
{
    TsRnSysVars& vars = TsRnSysVars::instance();
    const TsRnSysVars::Var* screen = vars.find("SCREENSIZE");
    const double pixels = screen && screen->value.point[1] > 0 ? screen->value.point[1] : 600.0;
    return vars.getInt(var, defaultPixels) * vars.getReal("VIEWSIZE", 10.0) / pixels;
}

} // namespace

int tsedCmd(const resbuf* args)
{
    std::vector<std::string> words;
    if (!TsRnScript::answerWords(args, words) || words.empty() || words[0].empty())
        return TSRT_ERROR;
    std::string message;
    const TsRnCommandRunner::Outcome o = TsRnCommandRunner::runWith(words, &message);
    if (o == TsRnCommandRunner::kEnded || o == TsRnCommandRunner::kCancelled)
        return TSRT_NORM;
    if (!message.empty())
        tsutPrintf("*** %s\n", message.c_str());
    return TSRT_ERROR;
}

int tsedCommand(int type, ...)
{
    va_list ap;
    va_start(ap, type);
    resbuf* args = tsutBuildListV(type, ap);
    va_end(ap);
    // Values a person cannot type (names) are refused by tsedCmd.
    const int rc = args ? tsedCmd(args) : TSRT_ERROR;
    tsutRelRb(args);
    return rc;
}

HWND tdsw_tsrnMainWnd() { return winMainWindow(); }
HWND tdsw_tsrnDocWnd() { return reinterpret_cast<HWND>(&gDocWindow); }

namespace {
// A hook list holds each function once.
template <class Fn>
bool addHook(std::vector<Fn>& hooks, Fn fn)
{
    if (fn == nullptr || std::find(hooks.begin(), hooks.end(), fn) != hooks.end())
        return false;
    hooks.push_back(fn);
    return true;
}

template <class Fn>
bool removeHook(std::vector<Fn>& hooks, Fn fn)
{
    auto it = std::find(hooks.begin(), hooks.end(), fn);
    if (it == hooks.end())
        return false;
    hooks.erase(it);
    return true;
}
} // namespace

bool tsedRegisterWatchWinMsg(TsEdWatchWinMsgFn fn) { return addHook(watchers(), fn); }
bool tsedRemoveWatchWinMsg(TsEdWatchWinMsgFn fn) { return removeHook(watchers(), fn); }
bool tsedRegisterFilterWinMsg(TsEdFilterWinMsgFn fn) { return addHook(filters(), fn); }
bool tsedRemoveFilterWinMsg(TsEdFilterWinMsgFn fn) { return removeHook(filters(), fn); }

bool tsrnDispatchWinMsg(MSG& msg)
{
    for (TsEdFilterWinMsgFn f : std::vector<TsEdFilterWinMsgFn>(filters()))
        if (f(&msg))
            return true;
    for (TsEdWatchWinMsgFn w : std::vector<TsEdWatchWinMsgFn>(watchers()))
        w(&msg);
    return false;
}

namespace {
double segmentDistance(const TsGePoint3d& p, const TsGePoint3d& a, const TsGePoint3d& b)
{
    const TsGeVector3d ab = b - a;
    const double len2 = ab.dotProduct(ab);
    double t = len2 > 0 ? (p - a).dotProduct(ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(a + ab * t);
}

// The selection marker of the drawn line nearest the pick, within the aperture, as
// the graphics system reports it for a pick; 0 when the entity draws none there.
std::intptr_t markerNear(const TsDbEntity* e, const TsGePoint3d& pick, double aperture)
{
    TsGiRecordingDraw draw;
    draw.drawEntity(e);
    std::intptr_t marker = 0;
    double best = aperture;
    for (const TsGiPrimitive& prim : draw.primitives()) {
        if (prim.marker <= 0 || prim.kind != TsGiPrimitive::kPolyline)
            continue;
        for (std::size_t i = 0; i + 1 < prim.points.size(); ++i) {
            const double d = segmentDistance(pick, prim.points[i], prim.points[i + 1]);
            if (d <= best) {
                best = d;
                marker = prim.marker;
            }
        }
    }
    return marker;
}
} // namespace

int tsedOsnap(const double* point, const char* mode, double* result)
{
    if (point == nullptr || mode == nullptr || result == nullptr)
        return TSRT_ERROR;
    std::vector<TsDb::OsnapMode> modes;
    std::stringstream ss(mode);
    std::string m;
    while (std::getline(ss, m, ',')) {
        while (!m.empty() && (m[0] == '_' || m[0] == ' '))
            m.erase(0, 1);
        for (char& c : m)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m = m.substr(0, 3);
        if (m == "end")
            modes.push_back(TsDb::kOsModeEnd);
        else if (m == "mid")
            modes.push_back(TsDb::kOsModeMid);
        else if (m == "cen")
            modes.push_back(TsDb::kOsModeCen);
        else if (m == "qua")
            modes.push_back(TsDb::kOsModeQuad);
        else if (m == "nea")
            modes.push_back(TsDb::kOsModeNear);
        else if (m == "ins")
            modes.push_back(TsDb::kOsModeIns);
        else if (m == "per")
            modes.push_back(TsDb::kOsModePerp);
        else if (m == "non" || m == "off")
            continue;
        else
            return TSRT_ERROR;
    }
    TsDbDatabase* db = tsrnPickDatabase();
    if (db == nullptr || modes.empty())
        return TSRT_ERROR;
    const double aperture = pixelsInDrawingUnits("APERTURE", 10);
    std::vector<TsDbObjectId> ids;
    if (!tsrnSpaceEntities(db, ids))
        return TSRT_ERROR;
    const TsGePoint3d pick(point[0], point[1], point[2]);
    const TsGePoint3d last = pick;
    double best = aperture;
    bool found = false;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const std::intptr_t marker = markerNear(e, pick, aperture);
        for (TsDb::OsnapMode om : modes) {
            std::vector<TsGePoint3d> snaps;
            std::vector<int> geomIds;
            if (e->getOsnapPoints(om, marker, pick, last, TsGeMatrix3d::kIdentity, snaps, geomIds) != Tsrn::eOk)
                continue;
            for (const TsGePoint3d& p : snaps) {
                const double d = p.distanceTo(pick);
                if (d <= best) {
                    best = d;
                    result[0] = p.x;
                    result[1] = p.y;
                    result[2] = p.z;
                    found = true;
                }
            }
        }
        e->close();
    }
    return found ? TSRT_NORM : TSRT_ERROR;
}

namespace {

// Deeper than blocks nest in any drawing: a longer chain is a cycle.
constexpr int kMaxPickDepth = 16;

// The entities a block reference shows: those of its block, or for an attached
// reference the model space of the drawing loaded for it (none while unloaded).
std::vector<TsDbObjectId> shownEntities(const TsDbBlockReference* ref)
{
    std::vector<TsDbObjectId> ids;
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, ref->blockTableRecord(), TsDb::kForRead) != Tsrn::eOk)
        return ids;
    if (block->isFromExternalReference()) {
        if (TsDbDatabase* xdb = block->xrefDatabase())
            tsrnSpaceEntities(xdb, ids);
    } else {
        ids = block->entityIds(false);
    }
    block->close();
    return ids;
}

// Whether a pick may skip the exact test of entities its cheap bound puts out of
// reach (off for comparing answers), and how many the last pick tested exactly
// (a body asked for its ray hits, an entity drawn to find its marker).
bool gPickBounds = true;
std::size_t gExactTests = 0;
std::size_t gPastBounds = 0; // entities a point pick looked at past their bound

// What a pick ray meets on one entity drawn under a transform (block to world).
struct EntityHit {
    enum Kind {
        kNone,
        kCurve,
        kFace
    } kind = kNone;
    double off = 0;   // distance of a curve from the view line through the pick
    double depth = 0; // where a face lies along the view line
    std::intptr_t marker = 0;
};

// Distance of a world point from the view line through the pick.
double offLine(const TsGePoint3d& p, const TsGePoint3d& pick, const TsGeVector3d& dir)
{
    const TsGeVector3d v = p - pick;
    return (v - dir * v.dotProduct(dir)).length();
}

// toLocal is toWorld's inverse, worked out once for the entities under one transform.
EntityHit hitOn(const TsDbEntity* e, const TsGeMatrix3d& toWorld, const TsGeMatrix3d& toLocal, const TsGePoint3d& pick,
                const TsGeVector3d& dir, double box)
{
    EntityHit hit;
    const TsGePoint3d local = toLocal * pick;
    auto nearest = [&](std::intptr_t marker, const TsGePoint3d& near) {
        std::vector<TsGePoint3d> snaps;
        std::vector<int> geomIds;
        if (e->getOsnapPoints(TsDb::kOsModeNear, marker, near, near, TsGeMatrix3d::kIdentity, snaps, geomIds) !=
            Tsrn::eOk)
            return;
        for (const TsGePoint3d& s : snaps) {
            const double d = offLine(toWorld * s, pick, dir);
            if (hit.kind != EntityHit::kCurve || d < hit.off) {
                hit.kind = EntityHit::kCurve;
                hit.off = d;
                hit.marker = marker;
            }
        }
    };
    if (const auto* body = dynamic_cast<const TsDbModelerEntity*>(e)) {
        // A body answers at the edge under the pick, else at the face the view meets
        // first; the pick box scales with the block transforms.
        const double scale = std::cbrt(std::fabs(toWorld.det()));
        if (!(scale > 0) || !std::isfinite(scale))
            return hit;
        std::intptr_t marker = 0;
        TsGePoint3d at;
        ++gExactTests;
        if (body->markerAtPick(local, toLocal * dir, box / scale, marker, at) != Tsrn::eOk)
            return hit;
        if (marker > 0) {
            nearest(marker, at);
        } else {
            hit.kind = EntityHit::kFace;
            hit.depth = (toWorld * at - pick).dotProduct(dir);
            hit.marker = marker;
        }
        return hit;
    }
    // Near answers off bodies do not hang on the marker: an entity that gives none
    // (a dimension, a text) or none within the box is not drawn to find its marker.
    if (gPickBounds) {
        std::vector<TsGePoint3d> snaps;
        std::vector<int> geomIds;
        if (e->getOsnapPoints(TsDb::kOsModeNear, 0, local, local, TsGeMatrix3d::kIdentity, snaps, geomIds) !=
            Tsrn::eOk)
            return hit;
        const auto within = [&](const TsGePoint3d& s) { return !(offLine(toWorld * s, pick, dir) > box * (1 + 1e-3)); };
        if (std::none_of(snaps.begin(), snaps.end(), within))
            return hit;
    }
    ++gExactTests;
    nearest(markerNear(e, local, box), local);
    return hit;
}

// The kinds of entity a point pick bounds cheaply.
enum class BoundKind { kNone, kCircular, kLine, kPoint, kBody };

// The kind of an entity that is no circle or arc.
BoundKind boundKindOf(const TsDbEntity* e)
{
    if (dynamic_cast<const TsDbLine*>(e) != nullptr)
        return BoundKind::kLine;
    if (dynamic_cast<const TsDbPoint*>(e) != nullptr)
        return BoundKind::kPoint;
    if (dynamic_cast<const TsDbModelerEntity*>(e) != nullptr)
        return BoundKind::kBody;
    return BoundKind::kNone;
}

// Failed casts across the modules' classes cost string compares, and most entities a
// pick opens (dimensions, glyphs, texts) have no cheap bound: run-time classes found
// without one are remembered and not cast again. Only that answer is kept, so a class
// wrongly remembered would cost an exact test, never a wrong pick; the others are
// cast each time.
BoundKind cachedBoundKind(const TsDbEntity* e)
{
    // Circles first: the most common kind, and a sketch entity's run-time class is
    // not free to ask.
    if (dynamic_cast<const TsDbCircularCurve*>(e) != nullptr)
        return BoundKind::kCircular;
    static std::unordered_set<const TsRxClass*> unbounded;
    const TsRxClass* cls = e->isA();
    if (cls != nullptr && unbounded.count(cls) != 0)
        return BoundKind::kNone;
    const BoundKind kind = boundKindOf(e);
    if (kind == BoundKind::kNone && cls != nullptr)
        unbounded.insert(cls);
    return kind;
}

// A sphere holding every point an entity's nearest-point answer can give (a body's
// edges and faces too), in its own coordinates; false for kinds without one cheap to
// read (they are tested exactly).
bool boundingSphere(const TsDbEntity* e, BoundKind kind, TsGePoint3d& centre, double& radius)
{
    switch (kind) {
    case BoundKind::kCircular: {
        const auto* c = static_cast<const TsDbCircularCurve*>(e);
        centre = c->center();
        radius = c->radius() + std::fabs(c->thickness());
        break;
    }
    case BoundKind::kLine: {
        const auto* l = static_cast<const TsDbLine*>(e);
        const TsGePoint3d a = l->startPoint();
        const TsGePoint3d b = l->endPoint();
        centre = a + (b - a) * 0.5;
        radius = a.distanceTo(b) * 0.5 + std::fabs(l->thickness());
        break;
    }
    case BoundKind::kPoint: {
        const auto* p = static_cast<const TsDbPoint*>(e);
        centre = p->position();
        radius = std::fabs(p->thickness());
        break;
    }
    case BoundKind::kBody: {
        // The body's box is kept with it; its edges and the faces a ray meets lie within.
        TsDbExtents box;
        if (static_cast<const TsDbModelerEntity*>(e)->getGeomExtents(box) != Tsrn::eOk)
            return false;
        const TsGePoint3d lo = box.minPoint();
        const TsGePoint3d hi = box.maxPoint();
        centre = lo + (hi - lo) * 0.5;
        radius = lo.distanceTo(hi) * 0.5;
        break;
    }
    case BoundKind::kNone:
        return false;
    }
    return std::isfinite(radius);
}

// What a pick under one transform (block to world) needs for the entities there:
// the inverse, the transform's stretch and a body's reach.
struct ReachUnder {
    const TsGeMatrix3d& toWorld;
    const TsGeMatrix3d toLocal;
    double stretch = 0;   // the Frobenius norm of the linear part, never less than its largest stretch
    double bodyReach = 0; // not positive when a body's reach cannot be told

    ReachUnder(const TsGeMatrix3d& m, double box) : toWorld(m), toLocal(m.inverse())
    {
        double stretch2 = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                stretch2 += m.entry[i][j] * m.entry[i][j];
        stretch = std::sqrt(stretch2);
        // A body looks for edges within the pick box divided by the transform's mean
        // scale, in its own coordinates: in world ones that is at most that times the stretch.
        const double scale = std::cbrt(std::fabs(m.det()));
        if (scale > 0 && std::isfinite(scale))
            bodyReach = box * stretch / scale;
    }
};

// What a pick read of an entity's bound, kept from pick to pick under the entity's
// change stamp: while the stamp holds, the entity is neither opened nor cast to find
// that it lies beyond the pick. A body's box is not kept: its kernel body can change
// without a write open of the entity, so it is read at every pick (its kind is kept).
struct KeptBound {
    std::uint64_t stamp = 0;
    BoundKind kind = BoundKind::kNone;
    bool sphere = false; // the centre and radius hold (kinds read from the entity's own fields)
    TsGePoint3d centre;
    double radius = 0;
};

// Keyed by id; only ids of the entities being scanned are ever looked up, so an entry
// of an id whose database is gone is never read (and a new object under a reused id
// has another stamp).
std::unordered_map<TsDbObjectId, KeptBound>& keptBounds()
{
    static std::unordered_map<TsDbObjectId, KeptBound> kept;
    return kept;
}

std::size_t gOpened = 0;  // entities the last pick opened
std::size_t gScanned = 0; // entities the last pick looked at, nested ones too

// The kept bound of an entity not opened yet, when its stamp still holds.
const KeptBound* keptBoundOf(const TsDbObjectId& id)
{
    const auto& kept = keptBounds();
    const auto it = kept.find(id);
    if (it == kept.end())
        return nullptr;
    const std::uint64_t stamp = tsdbChangeStamp(id);
    return stamp != 0 && stamp == it->second.stamp ? &it->second : nullptr;
}

// The bound of an opened entity: kept when its stamp holds, else read and kept.
KeptBound boundOf(const TsDbEntity* e, const TsDbObjectId& id)
{
    KeptBound& k = keptBounds()[id];
    const std::uint64_t stamp = tsdbChangeStamp(id);
    if (k.stamp == 0 || k.stamp != stamp) {
        k = KeptBound{};
        k.stamp = stamp;
        k.kind = cachedBoundKind(e);
        k.sphere = k.kind != BoundKind::kBody && boundingSphere(e, k.kind, k.centre, k.radius);
    }
    KeptBound b = k;
    if (b.kind == BoundKind::kBody)
        b.sphere = boundingSphere(e, b.kind, b.centre, b.radius);
    return b;
}

// Whether no point of the entity can pass within reach of the view line: its
// bounding sphere, carried to world coordinates, lies wholly beyond. Not finite
// answers keep the exact test.
bool outOfReach(const KeptBound& b, const ReachUnder& under, const TsGePoint3d& pick, const TsGeVector3d& dir,
                double box)
{
    if (!b.sphere)
        return false;
    double reach = box;
    if (b.kind == BoundKind::kBody) {
        if (!(under.bodyReach > 0))
            return false;
        reach = under.bodyReach;
    }
    const double off = offLine(under.toWorld * b.centre, pick, dir) - b.radius * under.stretch;
    // The margin covers rounding between the bound and the exact distance.
    return std::isfinite(off) && off > reach * (1 + 1e-3);
}

struct NearestPick {
    TsGePoint3d pick; // in world coordinates
    TsGeVector3d dir; // the view direction
    double box = 0;   // the pick box
    double best = 0;
    bool found = false;
    bool foundBehind = false;       // the hit is an entity ranked behind the others
    std::vector<TsDbObjectId> path; // outermost first, down to the hit
    std::intptr_t marker = 0;

    // Whether a curve passing `off` from the view line beats the hit so far.
    // The newest entity wins a tie, as the one drawn on top; an entity ranked
    // behind loses one (within rounding) to any other and wins only when nearer.
    bool takes(double off, bool behind) const
    {
        if (!found)
            return off <= best;
        if (behind == foundBehind)
            return off < best;
        const double tie = box * 1e-6;
        return behind ? off < best - tie : off <= best + tie;
    }
    // Where no curve passes within the pick box: the body face nearest the viewer.
    bool faceFound = false;
    double faceDepth = 0;
    std::vector<TsDbObjectId> facePath;
    std::intptr_t faceMarker = 0;

    // Looks at the entities under the transform (block to world); an entity inside a
    // block reference is reached through it. `above` holds the references passed.
    void scan(const std::vector<TsDbObjectId>& ids, const TsGeMatrix3d& toWorld, int depth,
              std::vector<TsDbObjectId>& above)
    {
        const ReachUnder under(toWorld, box);
        // The newest entity wins a tie, as the one drawn on top.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            ++gScanned;
            // No curve beyond the pick box can win, and a face the view line meets
            // lies on it. The bound comes first: it is the cheaper test, and an entity
            // either skips is not answered. One out of reach is skipped whether it
            // opens or not, so an entity whose kept bound puts it there is not opened.
            if (gPickBounds) {
                const KeptBound* kept = keptBoundOf(*it);
                if (kept != nullptr && outOfReach(*kept, under, pick, dir, box))
                    continue;
            }
            TsDbEntity* e = nullptr;
            if (tsdbOpenObject(e, *it, TsDb::kForRead) != Tsrn::eOk)
                continue;
            ++gOpened;
            if ((gPickBounds && outOfReach(boundOf(e, *it), under, pick, dir, box)) ||
                TsEdPickPassOver::passesOver(e)) {
                e->close();
                continue;
            }
            ++gPastBounds;
            const EntityHit hit = hitOn(e, toWorld, under.toLocal, pick, dir, box);
            const bool behind = hit.kind == EntityHit::kCurve && TsEdPickBehind::isBehind(e);
            if (hit.kind == EntityHit::kCurve && takes(hit.off, behind)) {
                best = hit.off;
                found = true;
                foundBehind = behind;
                path = above;
                path.push_back(*it);
                marker = hit.marker;
            } else if (hit.kind == EntityHit::kFace && (!faceFound || hit.depth < faceDepth)) {
                faceFound = true;
                faceDepth = hit.depth;
                facePath = above;
                facePath.push_back(*it);
                faceMarker = hit.marker;
            }
            std::vector<TsDbObjectId> nested;
            TsGeMatrix3d inner;
            if (auto* ref = TsDbBlockReference::cast(e); ref != nullptr && depth < kMaxPickDepth) {
                nested = shownEntities(ref);
                inner = toWorld * ref->blockTransform();
            }
            e->close();
            if (!nested.empty()) {
                above.push_back(*it);
                scan(nested, inner, depth + 1, above);
                above.pop_back();
            }
        }
    }
};

} // namespace

namespace {
std::vector<TsEdPickPassOver::Test>& passOverTests()
{
    static std::vector<TsEdPickPassOver::Test> tests;
    return tests;
}
} // namespace

TsEdPickPassOver::TsEdPickPassOver(Test test) : mTest(test)
{
    if (mTest != nullptr)
        passOverTests().push_back(mTest);
}

TsEdPickPassOver::~TsEdPickPassOver()
{
    if (mTest == nullptr)
        return;
    // Scopes end in the reverse order they began; the newest entry is ours.
    std::vector<Test>& tests = passOverTests();
    const auto it = std::find(tests.rbegin(), tests.rend(), mTest);
    if (it != tests.rend())
        tests.erase(std::next(it).base());
}

namespace {
std::vector<TsEdPickBehind::Test>& behindTests()
{
    static std::vector<TsEdPickBehind::Test> tests;
    return tests;
}
} // namespace

void TsEdPickBehind::add(Test test)
{
    std::vector<Test>& tests = behindTests();
    if (test != nullptr && std::find(tests.begin(), tests.end(), test) == tests.end())
        tests.push_back(test);
}

bool TsEdPickBehind::isBehind(const TsDbEntity* entity)
{
    if (entity == nullptr)
        return false;
    for (Test test : behindTests())
        if (test(entity))
            return true;
    return false;
}

bool TsEdPickPassOver::passesOver(const TsDbEntity* entity)
{
    if (entity == nullptr)
        return false;
    for (Test test : passOverTests())
        if (test(entity))
            return true;
    return false;
}

bool tsrnPickAt(const double* point, TsDbObjectId& picked, std::vector<TsDbObjectId>* nested, std::intptr_t* marker)
{
    if (marker != nullptr)
        *marker = 0;
    TsDbDatabase* db = tsrnPickDatabase();
    if (point == nullptr || db == nullptr)
        return false;
    const TsGePoint3d pick(point[0], point[1], point[2]);
    if (!tsrnPickable(pick))
        return false;
    // Erased entities do not open: the scan passes them without a look of its own.
    std::vector<TsDbObjectId> ids;
    if (!tsrnSpaceEntities(db, ids, true))
        return false;
    const double box = pixelsInDrawingUnits("PICKBOX", 3);
    gExactTests = 0;
    gPastBounds = 0;
    gOpened = 0;
    gScanned = 0;
    NearestPick near;
    near.pick = pick;
    near.dir = tsrnViewDirection();
    near.box = box;
    near.best = box;
    std::vector<TsDbObjectId> above;
    near.scan(ids, TsGeMatrix3d::kIdentity, 0, above);
    // Entries of entities gone from the drawing are let go now and then: the bounds
    // are kept for at most about twice what one pick looks at.
    if (keptBounds().size() > 2 * gScanned + 1024)
        keptBounds().clear();
    const std::vector<TsDbObjectId>& path = near.found ? near.path : near.facePath;
    if (path.empty())
        return false;
    picked = path.front();
    if (nested != nullptr)
        nested->assign(path.begin() + 1, path.end());
    if (marker != nullptr)
        *marker = near.found ? near.marker : near.faceMarker;
    return true;
}

bool tsrnPickBounds(bool on)
{
    const bool was = gPickBounds;
    gPickBounds = on;
    return was;
}

std::size_t tsrnPickExactTests() { return gExactTests; }

std::size_t tsrnPickPastBounds() { return gPastBounds; }

std::size_t tsrnPickOpens() { return gOpened; }

bool tsrnPickable(const TsGePoint3d& p)
{
    constexpr double kFar = 1e10;
    for (double v : {p.x, p.y, p.z})
        if (!std::isfinite(v) || std::fabs(v) > kFar)
            return false;
    return true;
}

std::intptr_t tsrnMarkerAt(const TsDbObjectId& id, const TsGeMatrix3d& toWorld, const double* point)
{
    if (point == nullptr)
        return 0;
    const TsGePoint3d pick(point[0], point[1], point[2]);
    if (!tsrnPickable(pick))
        return 0;
    TsDbEntity* e = nullptr;
    if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const double box = pixelsInDrawingUnits("PICKBOX", 3);
    const EntityHit hit = hitOn(e, toWorld, toWorld.inverse(), pick, tsrnViewDirection(), box);
    e->close();
    return hit.kind == EntityHit::kFace || (hit.kind == EntityHit::kCurve && hit.off <= box) ? hit.marker : 0;
}

TsGeVector3d tsrnViewDirection()
{
    const TsRnSysVars::Var* v = TsRnSysVars::instance().find("VIEWDIR");
    const TsGeVector3d toViewer =
        v ? TsGeVector3d(v->value.point[0], v->value.point[1], v->value.point[2]) : TsGeVector3d(0, 0, 1);
    const double len = toViewer.length();
    return len > 0 && std::isfinite(len) ? -(toViewer / len) : TsGeVector3d(0, 0, -1);
}
