// KVCENTERLINE: the view by its handle, then Line (two points on the sheet: an axis
// line between them), Circle (a centre and a radius on the sheet: a centre mark),
// Erase (one of the view's own centre lines by its number) or List. The points are
// laid into the view's model space on the view's plane, so the centre line follows
// the view when it moves; the view is updated at once and its own centre lines listed.
#include "fwui_kvcenterline.h"

#include "fwui_input.h"

#include "part/TsFwPart.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdViews.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr const char* kCommand = "KVCENTERLINE";

// Set by registerKvCenterline. While it is empty the command ends without asking anything.
std::function<bool(TsDbDatabase*, TsDbObjectId&)> gAskView;

// Tells the user and also marks the command as failed for the command runner. A cancelled question
// does not come here; the command simply returns then.
void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail(std::string(kCommand) + ": " + text);
}

// The part the view shows: its viewed object, else the part of its first curve.
TsDbObjectId shownPart(const TsKdDwgView& view)
{
    if (DbRef<TsFwPart>(view.viewedObject(), TsDb::kForRead).isOpen())
        return view.viewedObject();
    std::vector<TsKdViewEntity*> entities;
    view.getDisplay()->getViewEntities(entities);
    for (const TsKdViewEntity* e : entities) {
        // The last id of a curve's source path is tried as a part, and the first one that opens is
        // taken. The result is null when no curve leads to a part.
        const std::vector<TsDbObjectId>& path = e->sourceSubentPath().objectIds();
        if (!path.empty() && DbRef<TsFwPart>(path.back(), TsDb::kForRead).isOpen())
            return path.back();
    }
    return TsDbObjectId();
}

void list(const TsKdDwgView& view)
{
    const std::vector<TsKdCustomCenterline>& all = view.customCenterlines();
    tsutPrintf("\nView %s: %zu centre line%s of your own.", view.objectId().handle().toString().c_str(), all.size(),
               all.size() == 1 ? "" : "s");
    // Numbers are shown from 1, and Erase takes the same numbers back, so the order of the view's
    // list must not be changed here.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TsKdCustomCenterline& c = all[i];
        const TsGePoint3d a = view.modelToPaper(c.start);
        if (c.kind == TsKdCustomCenterline::kLineSeg) {
            const TsGePoint3d b = view.modelToPaper(c.end);
            tsutPrintf("\n  %zu: line %.4f,%.4f to %.4f,%.4f", i + 1, a.x, a.y, b.x, b.y);
        } else {
            // The radius is kept in model size and shown in sheet size: 10 in a view at scale 0.5
            // is listed as 5.
            tsutPrintf("\n  %zu: circle at %.4f,%.4f radius %.4f", i + 1, a.x, a.y, c.radius * view.scale());
        }
    }
    tsutPrintf("\n");
}

void cmdKvCenterline()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    TsDbObjectId viewId;
    if (db == nullptr || !gAskView || !gAskView(db, viewId))
        return;
    const std::string k = fwui::askKeyword("\nCentre line [Line/Circle/Erase/List] <Line>: ", "Line Circle Erase List",
                                           "Line");
    if (k.empty())
        return;
    {
        // The braces close this read reference before the view is opened for writing below. List
        // ends here and neither changes nor updates the view.
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        if (!v.isOpen()) {
            refuse("The view cannot be read.");
            return;
        }
        if (k == "List") {
            list(*v.get());
            return;
        }
    }
    if (k == "Erase") {
        DbRef<TsKdDwgView> v(viewId, TsDb::kForWrite);
        // A view that does not open for writing counts as having no centre lines, so both cases
        // end in the same refusal.
        const std::size_t n = v.isOpen() ? v->customCenterlines().size() : 0;
        if (n == 0) {
            refuse("The view has no centre lines of your own.");
            return;
        }
        double number = 1;
        if (!fwui::askNumber(("\nNumber of the centre line to erase (1-" + std::to_string(n) + ") <1>: ").c_str(), 1,
                             static_cast<double>(n), 1, "", 1, number))
            return;
        // askNumber lets fractions within the range through, so 2.5 is caught here, before the
        // removal is tried. The number is then lowered by one to give the index.
        if (number != std::floor(number) || !v->removeCustomCenterline(static_cast<std::size_t>(number) - 1)) {
            refuse("The number is a whole number from 1 to " + std::to_string(n) + ".");
            return;
        }
    } else {
        TsKdCustomCenterline c;
        {
            DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
            // The part is looked up before any point is asked, so a view without one is refused at
            // once.
            c.body = shownPart(*v.get());
            if (c.body.isNull()) {
                refuse("The view shows no part to draw centre lines for.");
                return;
            }
            TsGePoint3d p, q;
            if (k == "Line") {
                if (!fwui::askPoint("\nFirst point of the centre line on the sheet: ", nullptr, p) ||
                    !fwui::askPoint("\nSecond point: ", nullptr, q))
                    return;
                c.kind = TsKdCustomCenterline::kLineSeg;
                // Only x and y of the picked point are used; z is set to 0 so that the point lies
                // on the sheet before it is carried into model space.
                c.start = v->paperToModel(TsGePoint3d(p.x, p.y, 0));
                c.end = v->paperToModel(TsGePoint3d(q.x, q.y, 0));
            } else {
                double radius = 5;
                if (!fwui::askPoint("\nCentre of the circle on the sheet: ", nullptr, p) ||
                    !fwui::askNumber("\nRadius on the sheet <5>: ", 1e-6, 1e6, 1, "", 5, radius))
                    return;
                c.kind = TsKdCustomCenterline::kCircArc;
                c.start = v->paperToModel(TsGePoint3d(p.x, p.y, 0));
                // The circle faces along the view's direction, so it appears as a true circle in
                // this view.
                c.normal = v->getZDirection();
                // The reverse of what list does: a radius of 5 on the sheet at scale 0.5 is stored
                // as 10.
                c.radius = radius / v->scale();
            }
        }
        // Catches what the questions let through, such as the same point given twice, before the
        // view is opened for writing.
        if (!c.isValid()) {
            refuse(c.kind == TsKdCustomCenterline::kLineSeg ? "The two points are the same or not on the sheet."
                                                            : "The circle is not on the sheet.");
            return;
        }
        // Opened for writing only now, after the reading reference used during the questions has
        // been closed at the end of its block.
        DbRef<TsKdDwgView> v(viewId, TsDb::kForWrite);
        if (!v.isOpen() || !v->addCustomCenterline(c)) {
            refuse("The view cannot be changed.");
            return;
        }
    }
    std::string why;
    // Both the erasing and the adding branch have closed their write reference by this point, and
    // the update opens the view by its id.
    if (tskdUpdateView(viewId, why) != TsMe::eOk) {
        refuse("The view could not be updated: " + why + ".");
        return;
    }
    // The view is opened again after the update, so the list shows the sheet positions as they now
    // are.
    DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
    if (v.isOpen())
        list(*v.get());
}

} // namespace

void registerKvCenterline(TsEdCommandStack* stack, const char* group,
                          std::function<bool(TsDbDatabase*, TsDbObjectId&)> askView)
{
    // Stored before the command is added, so the command cannot be started without its way of
    // asking for a view.
    gAskView = std::move(askView);
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvCenterline);
}
