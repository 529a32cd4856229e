/*
 * Handles the cut of a section in two independent steps. pickAlignedCutLine loops over picks,
 * checking class, prior use and leg shape, until one is accepted or the user cancels, and restores
 * paper space if it had left it. paperSpacePolylineFrom converts a picked entity to a polyline,
 * adds it to paper space and swaps ids, so that references to the picked id then reach the
 * polyline. Both depend on handles being closed before the same object is used again.
 */
#include "profile/FwSectionCut.h"

#include "profile/FwProfileKernel.h"
#include "profile/FwSectionUses.h"
#include "profile/PSCutlineValidator.h"
#include "profile/TsFwCutLine.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <kd/TsKdSpace.h>
#include <qit/CI_Msg.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>

namespace {
constexpr int kPicked = 5100;
constexpr int kPickError = -5001;
constexpr int kCancelled = -5002;

void showError(unsigned message, const char* defaultText)
{
    CI_Msg::error(FwProfile::resourceOrDefault(message, defaultText).c_str());
}

TsGeVector3d vec(const position& p) { return TsGeVector3d(p.x(), p.y(), p.z()); }

// The message refusing the wire as two legs of an aligned cut; 0 accepts.
unsigned checkLegs(BODY* wire, const TsGeVector3d& d)
{
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    if (edges.count() != 2)
        return 2334;
    EDGE* e[2] = {static_cast<EDGE*>(edges[0]), static_cast<EDGE*>(edges[1])};
    TsGeVector3d s[2], t[2];
    // An arc is longer than its chord: a half circle of radius 1 measures about 3.14 against 2 and
    // is refused. The tolerance grows with the edge, so a leg of length 1000 may differ by 0.001,
    // while edges shorter than 1 get a fixed 1e-6.
    for (int i = 0; i < 2; ++i) {
        s[i] = vec(e[i]->start_pos());
        t[i] = vec(e[i]->end_pos());
        // A straight edge is as long as the distance between its ends.
        if (std::fabs(e[i]->length() - (t[i] - s[i]).length()) > 1e-6 * std::max(1.0, e[i]->length()))
            return 2335;
    }
    // The common end, and each leg from it to its other end.
    const double tol = 1e-6;
    TsGeVector3d common, a, b;
    bool found = false;
    // The edges may run either way, so all four pairings of ends are tried. Legs (0,0)-(5,0) and
    // (5,0)-(5,3) meet at i = 1, j = 0: the common point is (5,0), a is (-5,0) and b is (0,3),
    // both pointing away from the corner.
    for (int i = 0; i < 2 && !found; ++i)
        for (int j = 0; j < 2 && !found; ++j) {
            const TsGeVector3d p = i == 0 ? s[0] : t[0], q = j == 0 ? s[1] : t[1];
            if ((p - q).length() < tol) {
                common = p;
                a = (i == 0 ? t[0] : s[0]) - common;
                b = (j == 0 ? t[1] : s[1]) - common;
                found = true;
            }
        }
    if (!found)
        return 2334;
    return FwProfile::alignedLegsMessage(a, b, d);
}
} // namespace

namespace FwProfile {

int pickAlignedCutLine(TsFwSectionCutPicker& picker, TsDbObjectId& cutLine, const TsGeVector3d& viewDirection,
                       const TsFwPartInstance& instance, bool drawingSpace)
{
    // The cut line is a sketch of the model: it is picked in model space.
    const bool wasInPaperSpace = !tskdInModelSpace();
    // The state at entry is kept because the way back at the end applies only if this call made
    // the switch.
    if (wasInPaperSpace)
        tskdToModelSpace();
    const std::string prompt = resourceOrDefault(2329, "\nSelect cutting line: ");
    int answer = kCancelled;
    // Leaves only through a cancel or an accepted pick; both use break, not return, so that the
    // space is restored below.
    for (;;) {
        bool modelSpace = true;
        TsDbObjectId picked;
        const int code = picker.pickCutLineEntity(prompt.c_str(), picked, instance, modelSpace);
        if (code == kCancelled) {
            answer = code;
            break;
        }
        if (code == kPickError) {
            showError(2331, "\nNothing was selected.");
            continue;
        }
        // A refused pick followed by a cancel leaves the refused id here, so callers must go by
        // the returned code.
        cutLine = picked;
        bool usedBySection = false;
        {
            DbRef<TsFwCutLine> cut(picked, TsDb::kForRead);
            if (!cut.isOpen() || TsFwCutLine::cast(cut.get()) == nullptr) {
                showError(2333, "\nSelect a cutting line sketch.");
                continue;
            }
            // Copied out so that the read handle closes with this scope, before the picker is
            // asked for the wire.
            usedBySection = cut->isFlagBitOn(kUsedBySection);
        }
        if (usedBySection) {
            showError(2332, "\nThat cutting line is already used by a section.");
            continue;
        }
        TsGeMatrix3d matrix;
        BODY* wire = picker.cutLineWire(picked, instance, drawingSpace, matrix);
        if (wire == nullptr) {
            showError(2333, "\nSelect a cutting line sketch.");
            continue;
        }
        const unsigned refusal = checkLegs(wire, viewDirection);
        // The wire is owned here and is needed only for the check, so it goes before the verdict
        // is acted on.
        api_del_entity(wire);
        if (refusal != 0) {
            showError(refusal, alignedMessageText(refusal));
            continue;
        }
        answer = code;
        break;
    }
    if (wasInPaperSpace && tskdInModelSpace())
        tskdToDrawingSpaceUpdateViews();
    return answer;
}

TsDbObjectId paperSpacePolylineFrom(const TsDbObjectId& picked)
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        return TsDbObjectId();
    // Until the append succeeds no database owns the polyline, so each early exit above that point
    // deletes it; afterwards it has to be erased instead.
    auto* polyline = new TsDbPolyline(0);
    {
        DbRef<TsDbEntity> entity(picked, TsDb::kForRead);
        TsDbEntity* e = entity.get();
        if (e == nullptr || polyline->convertFrom(e, false) != Tsrn::eOk) {
            delete polyline;
            return TsDbObjectId();
        }
    }
    TsDbObjectId id;
    {
        DbRef<TsDbBlockTableRecord> space(db->paperSpaceId(), TsDb::kForWrite);
        if (!space.isOpen() || space->appendTsDbEntity(id, polyline) != Tsrn::eOk) {
            delete polyline;
            return TsDbObjectId();
        }
    }
    // The append leaves the polyline open, and it must be closed before it can be opened for write
    // by its id below.
    polyline->close();
    {
        DbRef<TsDbPolyline> p(id, TsDb::kForWrite);
        if (!p.isOpen() || p->swapIdWith(picked) != Tsrn::eOk) {
            // The handle is released first so that the polyline can be reopened and erased; the
            // picked entity keeps its id.
            p.release();
            DbRef<TsDbPolyline> undo(id, TsDb::kForWrite);
            if (undo.isOpen())
                undo->erase();
            return TsDbObjectId();
        }
    }
    // The picked entity now carries the polyline's former id.
    DbRef<TsDbEntity> old(id, TsDb::kForWrite);
    if (old.isOpen())
        old->erase();
    old.release();
    // Confirms that the picked id now really names a polyline before it is handed out.
    DbRef<TsDbPolyline> result(picked, TsDb::kForRead);
    return result.isOpen() && TsDbPolyline::cast(result.get()) != nullptr ? picked : TsDbObjectId();
}

} // namespace FwProfile
