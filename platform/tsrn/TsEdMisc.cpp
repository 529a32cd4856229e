#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsUtil.h>
#include <win/WinGdi.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsge/TsGeMatrix3d.h>

#include <cctype>
#include <cmath>
#include <sstream>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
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

struct NearestPick {
    TsGePoint3d pick; // in world coordinates
    double box;       // the pick box
    double best;
    bool found = false;
    TsDbObjectId picked;
    std::vector<TsDbObjectId> inner; // outermost first, below `picked`

    // Looks at the entities under the transform (block to world); an entity
    // inside a block reference is reached through it. True when one of them
    // beat the best so far.
    bool scan(const std::vector<TsDbObjectId>& ids, const TsGeMatrix3d& toWorld, int depth,
              std::vector<TsDbObjectId>& hitPath)
    {
        bool improved = false;
        const TsGePoint3d local = toWorld.inverse() * pick;
        // The newest entity wins a tie, as the one drawn on top.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            TsDbEntity* e = nullptr;
            if (tsdbOpenObject(e, *it, TsDb::kForRead) != Tsrn::eOk)
                continue;
            std::vector<TsGePoint3d> snaps;
            std::vector<int> geomIds;
            // A body answers near its edge at the marker of the line it draws nearest.
            const std::intptr_t marker = markerNear(e, local, box);
            if (e->getOsnapPoints(TsDb::kOsModeNear, marker, local, local, TsGeMatrix3d::kIdentity, snaps, geomIds) ==
                Tsrn::eOk)
                for (const TsGePoint3d& s : snaps) {
                    const TsGePoint3d p = toWorld * s;
                    const double d = std::hypot(p.x - pick.x, p.y - pick.y);
                    if (d < best || (!found && d <= best)) {
                        best = d;
                        found = true;
                        improved = true;
                        hitPath = {*it};
                    }
                }
            std::vector<TsDbObjectId> nested;
            TsGeMatrix3d inner;
            if (auto* ref = TsDbBlockReference::cast(e); ref != nullptr && depth < kMaxPickDepth) {
                nested = shownEntities(ref);
                inner = toWorld * ref->blockTransform();
            }
            e->close();
            std::vector<TsDbObjectId> below;
            if (!nested.empty() && scan(nested, inner, depth + 1, below)) {
                improved = true;
                hitPath = {*it};
                hitPath.insert(hitPath.end(), below.begin(), below.end());
            }
        }
        return improved;
    }
};

} // namespace

bool tsrnPickAt(const double* point, TsDbObjectId& picked, std::vector<TsDbObjectId>* nested)
{
    TsDbDatabase* db = tsrnPickDatabase();
    if (point == nullptr || db == nullptr)
        return false;
    std::vector<TsDbObjectId> ids;
    if (!tsrnSpaceEntities(db, ids))
        return false;
    const double box = pixelsInDrawingUnits("PICKBOX", 3);
    NearestPick near{TsGePoint3d(point[0], point[1], point[2]), box, box};
    std::vector<TsDbObjectId> path;
    near.scan(ids, TsGeMatrix3d::kIdentity, 0, path);
    if (!near.found || path.empty())
        return false;
    picked = path.front();
    if (nested != nullptr)
        nested->assign(path.begin() + 1, path.end());
    return true;
}
