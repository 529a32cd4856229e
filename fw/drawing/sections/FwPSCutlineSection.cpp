/*
 * Lets a person pick a drawn polyline and makes a section of a view along it. selectCutLineInView
 * asks until the caller's check takes a pick, and polylineSectionDirection reads the looking
 * direction from the id it hands out. makePSCutlineSection then adds two objects in a fixed order:
 * the cut line first, because make needs its id, then the section, and last the link from the cut
 * line back to the section, which needs both ids.
 */
#include "drawing/sections/FwPSCutlineSection.h"

#include "drawing/sections/FwSectionPicks.h"
#include "params/TsFwDefServices.h"
#include "profile/TsFwPSCutline.h"
#include "select/FwSelectionSet.h"

#include <kd/TsKdSection.h>
#include <qit/CI_Command.h>
#include <qit/CI_Msg.h>
#include <qit/CI_SelectionSet.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
constexpr int kDone = 5100;
constexpr int kNothing = 5000;
constexpr int kFailed = -5001;
constexpr int kCancelled = -5002;

// A simple old-style 2D polyline made a lightweight one under its own id and handle
// (and back again: toOld); false (nothing changed) for one that cannot be.
bool convertInPlace(const TsDbObjectId& id, bool toOld)
{
    // Both conversions close the polyline they start from once it is open for write
    // in a database (as here), whatever comes of them.
    if (toOld) {
        TsDbPolyline* lw = nullptr;
        if (tsdbOpenObject(lw, id, TsDb::kForWrite) != Tsrn::eOk)
            return false;
        TsDb2dPolyline* made = nullptr;
        if (lw->convertTo(made, true) != Tsrn::eOk || made == nullptr)
            return false;
        made->close();
        return true;
    }
    TsDb2dPolyline* old = nullptr;
    if (tsdbOpenObject(old, id, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    // Another kind is closed here by hand, because the conversion that would otherwise close it
    // has not run.
    if (old->polyType() != TsDb::k2dSimplePoly) {
        old->close();
        return false;
    }
    auto* made = new TsDbPolyline;
    TsDbEntity* ent = old;
    if (made->convertFrom(ent, true) != Tsrn::eOk) {
        // After a failure the new object is deleted only while it is outside the database; once
        // inside, the database owns it and it may only be closed.
        if (made->isNotInDatabase())
            delete made;
        else
            made->close();
        return false;
    }
    made->close();
    return true;
}

} // namespace

namespace FwSections {

int selectCutLineInView(const std::function<Fw::Status(const TsDbObjectId&)>& check, TsDbObjectId& polyline)
{
    polyline = TsDbObjectId();
    const std::string prompt = std::string("\n") + pickMessage(2379) + ": ";
    for (;;) {
        // The set and the command are built anew on each round, so a refused pick is not carried
        // into the next one.
        FwSelectionSet set(prompt.c_str(), "selSet", 0, 1, CI_Bitfield(static_cast<unsigned>(CI_2DPLINE | CI_LWPLINE)),
                           4, 0);
        // Drawn on the layout, never inside a block reference.
        for (int type : {CI_2DPLINE, CI_LWPLINE})
            set.setEntityFilter(type, {CI_Bitfield(), CI_Bitfield(), CI_BLOCKED_ENT});
        set.activateDynamicSelection(1, 20.0);
        set.setEnterAnswersEmpty(true);
        CI_Command command("tmpCmd", TsFwDefServices);
        command.add(&set);
        const int input = command.getUserInput();
        if (input != 1)
            return input == 0 ? kCancelled : kFailed;
        // Enter ends the command with the same input code as a pick, so the empty selection is
        // what tells the two apart.
        if (set.selections().empty())
            return kNothing;
        const TsDbObjectId picked = set.selections().front()->entity;
        if (picked.isNull())
            return kFailed;
        set.highlightSelections(0);
        // An old-style polyline is checked (and cut along) as a lightweight one under
        // its own handle; refused, it is put back as it was.
        const bool wasOld = DbRef<TsDb2dPolyline>(picked, TsDb::kForRead).isOpen();
        if (wasOld && !convertInPlace(picked, false)) {
            CI_Msg::error("\nOnly a polyline of straight and arc segments can be a cut line.");
            continue;
        }
        if (!DbRef<TsDbPolyline>(picked, TsDb::kForRead).isOpen()) {
            CI_Msg::error("\nThat is no polyline.");
            continue;
        }
        // Only a polyline converted in this round is turned back; one that was lightweight from
        // the start keeps its form.
        if (check(picked) != Fw::eOk) {
            if (wasOld)
                convertInPlace(picked, true);
            continue;
        }
        polyline = picked;
        return kDone;
    }
}

TsGeVector3d polylineSectionDirection(const TsDbObjectId& polyline)
{
    DbRef<TsDbPolyline> p(polyline, TsDb::kForRead);
    TsGePoint2d a, b;
    if (!p.isOpen() || p->numVerts() < 2 || p->getPointAt(0, a) != Tsrn::eOk || p->getPointAt(1, b) != Tsrn::eOk)
        return TsGeVector3d();
    const TsGeVector3d f(b.x - a.x, b.y - a.y, 0);
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !(f.length() > 1e-12))
        return TsGeVector3d();
    // A quarter turn to the left: a first segment from (0,0) to (10,0) gives f = (10,0) and the
    // direction (0,1,0). Later segments and arc bulges have no influence.
    return TsGeVector3d(-f.y, f.x, 0).normal();
}

TsDbObjectId makePSCutlineSection(const TsDbObjectId& view, TsFwPSCutline* cutline,
                                  const std::function<TsKdSection*(const TsDbObjectId& psCutline)>& make)
{
    // Ownership is taken before the checks, so the early returns below also delete the cut line.
    std::unique_ptr<TsFwPSCutline> owned(cutline);
    TsDbDatabase* db = view.database();
    // Read now because undo needs the polyline's id after the cut line has been handed to the
    // database.
    const TsDbObjectId polyline = cutline != nullptr ? cutline->polyline() : TsDbObjectId();
    if (db == nullptr || cutline == nullptr)
        return TsDbObjectId();
    TsDbObjectId psId;
    if (db->addTsDbObject(psId, owned.get()) != Tsrn::eOk)
        return TsDbObjectId();
    // The database owns the object from here on, so the pointer is given up and only closed; later
    // steps reopen it by id.
    owned.release()->close();
    // Erases the cut line, shows the polyline again and returns a null id, so that a failing step
    // can simply return its result.
    const auto undo = [&]() {
        DbRef<TsDbObject> ps(psId, TsDb::kForWrite);
        if (ps.isOpen())
            ps->erase();
        ps.release();
        DbRef<TsDbEntity> pl(polyline, TsDb::kForWrite);
        if (pl.isOpen())
            pl->setVisibility(TsDb::kVisible);
        return TsDbObjectId();
    };
    {
        DbRef<TsFwPSCutline> ps(psId, TsDb::kForWrite);
        if (!ps.isOpen() || ps->polyline2PSCutline(view) != Fw::eOk)
            return undo();
    }
    TsKdSection* section = make(psId);
    TsDbObjectId sectionId;
    if (section == nullptr)
        return undo();
    // A section that was not added still belongs to this function, so it is deleted before the cut
    // line is undone.
    if (db->addTsDbObject(sectionId, section) != Tsrn::eOk) {
        delete section;
        return undo();
    }
    section->close();
    DbRef<TsFwPSCutline> ps(psId, TsDb::kForWrite);
    ps->setOwningSection(sectionId);
    return sectionId;
}

} // namespace FwSections
