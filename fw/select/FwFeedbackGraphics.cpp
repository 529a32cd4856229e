/*
 * Draws edges and plane arrows as temporary graphics, and erases display entities. The edge
 * functions share one path: the kernel samples the edge, a matrix may carry the samples, and
 * polylines, vectors or host lines are made from them. Erasing ends in a flush, which lets the
 * host redraw inside a bulletin board of its own and then takes the kernel back to the bulletin
 * noted before the drawing. A guard object closes the board and restores the host setting even
 * when the drawing throws.
 */
#include "select/FwFeedbackGraphics.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/edge_samples.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbUtil.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsImPline.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

namespace FwSelect {

std::vector<TsGePoint3d> edgeSamples(EDGE* edge)
{
    std::vector<position> samples;
    std::vector<TsGePoint3d> points;
    if (edge == nullptr || !api_edge_sample_points(edge, samples).ok())
        return points;
    points.reserve(samples.size());
    for (const position& p : samples)
        points.emplace_back(p.x(), p.y(), p.z());
    return points;
}

namespace {

// Samples of the edge carried by m. An affine map keeps samples evenly spaced in
// parameter, so this is the sampling of the transformed edge without moving it.
std::vector<TsGePoint3d> edgeSamples(EDGE* edge, const TsGeMatrix3d* m)
{
    std::vector<TsGePoint3d> points = FwSelect::edgeSamples(edge);
    if (m != nullptr)
        for (TsGePoint3d& p : points)
            p.transformBy(*m);
    // A single coordinate that is not finite drops the whole edge, so no broken polyline reaches
    // the screen.
    for (const TsGePoint3d& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return {};
    return points;
}

void drawEdgeset(const ENTITY_LIST& edges, const TsGeMatrix3d* m, short color, TsImPline*& out)
{
    const int n = edges.count();
    if (n == 0)
        return;
    // The pointer is overwritten, so an earlier array has to go through clear_edgeset first.
    // Entries that are skipped below keep an empty polyline, which leaves out[i] matching
    // edges[i].
    out = new TsImPline[n];
    for (int i = 0; i < n; ++i) {
        auto* edge = dynamic_cast<EDGE*>(edges[i]);
        if (edge == nullptr)
            continue;
        const std::vector<TsGePoint3d> points = edgeSamples(edge, m);
        if (points.empty())
            continue;
        out[i].setPoints(points);
        out[i].setColor(color);
        out[i].setCloseEnds(0);
        out[i].draw();
    }
}

void drawEdge(EDGE* edge, short color, const TsGeMatrix3d* m, TsImPline& pline)
{
    const std::vector<TsGePoint3d> points = edgeSamples(edge, m);
    if (points.size() < 2)
        return;
    pline.setPoints(points);
    pline.setColor(color);
    pline.draw();
}

} // namespace

void draw_edgeset(const ENTITY_LIST& edges, short color, TsImPline*& out) { drawEdgeset(edges, nullptr, color, out); }

void draw_edgeset(const ENTITY_LIST& edges, const TsGeMatrix3d& m, short color, TsImPline*& out)
{
    drawEdgeset(edges, &m, color, out);
}

void clear_edgeset(TsImPline*& plines)
{
    delete[] plines;
    plines = nullptr;
}

void draw_edge(EDGE* edge, short color, TsImPline& pline) { drawEdge(edge, color, nullptr, pline); }

void draw_edge(EDGE* edge, short color, const TsGeMatrix3d& m, TsImPline& pline) { drawEdge(edge, color, &m, pline); }

void draw_edge(EDGE* edge, short color, int makeLines, std::vector<TsDbObjectId>* lines)
{
    if (makeLines != 0 && lines == nullptr)
        return;
    const std::vector<TsGePoint3d> points = edgeSamples(edge, nullptr);
    // The colour first, then per segment its two ends (vectors only).
    std::vector<resbuf> list(1);
    list[0].restype = TSRT_SHORT;
    list[0].resval.rint = color;
    resbuf world{}, user{};
    world.restype = user.restype = TSRT_SHORT;
    world.resval.rint = 0;
    user.resval.rint = 1;
    TsDbDatabase* db = tsrnCurrentDatabase();
    // Each inner sample is sent twice, as the end of one segment and the start of the next: 3
    // samples give 2 segments, 4 points and, with the colour, 5 list nodes.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TsGePoint3d& a = points[i - 1];
        const TsGePoint3d& b = points[i];
        if (makeLines != 0) {
            auto* line = new TsDbLine(a, b);
            line->setColorIndex(color);
            TsDbObjectId id;
            if (db == nullptr || DbUtil::addMspaceEntity(db, line, id) != Tsrn::eOk) {
                // A line that was not added still belongs to this function and is deleted; an
                // added one belongs to the database and is only closed.
                delete line;
                continue;
            }
            line->close();
            lines->push_back(id);
            continue;
        }
        for (const TsGePoint3d* p : {&a, &b}) {
            resbuf at{};
            at.restype = TSRT_3DPOINT;
            const double in[3] = {p->x, p->y, p->z};
            // The vectors are sent in one call at the end, so a failed conversion means that
            // nothing of the edge is drawn.
            if (tsedTrans(in, &world, &user, 0, at.resval.rpoint) != TSRT_NORM)
                return;
            list.push_back(at);
        }
    }
    // The nodes are linked only now, because push_back may move them in memory and would leave
    // earlier links dangling.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        list[i].rbnext = &list[i + 1];
    list.back().rbnext = nullptr;
    tsedGrVecs(list.data(), nullptr);
}

void draw_plane_outline_arrows(const plane& pl, const TsGePoint3d corners[4], TsImLinearArrow arrows[5], int flip)
{
    if (corners == nullptr || arrows == nullptr)
        return;
    const double sign = flip != 0 ? -1.0 : 1.0;
    const TsGeVector3d normal(pl.normal.x() * sign, pl.normal.y() * sign, pl.normal.z() * sign);
    for (int i = 0; i < 5; ++i) {
        // With corner 0 at (0, 0, 0) and corner 2 at (4, 2, 0), the fifth arrow stands at (2, 1,
        // 0).
        arrows[i].setPosition(i < 4 ? corners[i] : corners[0] + (corners[2] - corners[0]) * 0.5);
        arrows[i].setNormal(normal);
        arrows[i].setScale(0.15);
    }
    TsImLinearArrow::drawGroup(arrows, 5);
}

void eraseDisplays(DbRefTsMeValArray<TsDbEntity>& displays)
{
    for (int i = 0; i < displays.length(); ++i) {
        TsDbObject* display = nullptr;
        const TsDbObjectId id = displays[i].id();
        // An entry that is null, already erased or cannot be opened is passed over, and the rest
        // are still erased.
        if (id.isNull() || id.isErased() || tsdbOpenObject(display, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        display->erase();
        display->close();
    }
    displays.removeAll();
    FwFlushGraphics();
}

void undisplayConstraints(DbRefTsMeValArray<TsDbEntity>& displays) { eraseDisplays(displays); }

namespace {

// Puts the host and the kernel back however the flush ends: the board it opened is
// closed (kept on the normal path, rolled back after an exception) and the host's
// delete-bulletins setting is restored.
class FlushGuard {
public:
    FlushGuard()
    {
        api_bb_begin();
        mBoardOpen = true;
    }
    ~FlushGuard()
    {
        if (mBoardOpen) {
            outcome failed(GKR_KERNEL_EXCEPTION);
            // A failing outcome makes the kernel roll the board back instead of keeping it. This
            // runs only if closeBoard was not reached.
            api_bb_end(failed);
        }
        if (mHeld)
            tsdbAcisSetDeleteBulletins(mSaved);
    }
    FlushGuard(const FlushGuard&) = delete;
    FlushGuard& operator=(const FlushGuard&) = delete;

    void holdDeleteBulletins()
    {
        // The old value is read before the switch, as it is what the destructor or finish puts
        // back.
        mSaved = tsdbAcisGetDeleteBulletins();
        mHeld = true;
        tsdbAcisSetDeleteBulletins(false);
    }
    void closeBoard()
    {
        outcome ok;
        // Cleared before the call, so that if ending the board throws, the destructor does not end
        // it a second time.
        mBoardOpen = false;
        api_bb_end(ok);
    }
    // The normal end: the setting back, then the host drops the modeller's bulletins.
    void finish()
    {
        // If the setting was not held, the modeller's bulletins are left alone as well.
        if (!mHeld)
            return;
        mHeld = false;
        tsdbAcisSetDeleteBulletins(mSaved);
        tsdbAcisDeleteModelerBulletins();
    }

private:
    bool mBoardOpen = false;
    bool mHeld = false;
    bool mSaved = false;
};

bool silhouettesShown()
{
    resbuf rb{};
    return tsedGetVar("DISPSILH", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 1;
}

} // namespace

void FwFlushGraphics()
{
    try {
        FlushGuard guard;
        BULLETIN_BOARD* current = nullptr;
        // The mark has to be taken after the guard opens its board and before the flush, since the
        // rollback below undoes what was recorded after it.
        BULLETIN* mark = TsFwHistoryMgr::getLastBulletinInCurrentBB(current);
        if (silhouettesShown())
            guard.holdDeleteBulletins();
        TsApDocManager& docs = TsApDocManager::instance();
        docs.flushGraphics(docs.curDocument());
        TsFwHistoryMgr& history = FwHistory::currentHistoryMgr();
        history.deleteIsolineCreationBulletins(mark);
        history.rollbackToBulletin(mark);
        // The board is closed before finish drops the modeller's bulletins.
        guard.closeBoard();
        guard.finish();
    } catch (...) {
        // The guard has put the host and the kernel back; a flush reports nothing.
    }
}

} // namespace FwSelect
