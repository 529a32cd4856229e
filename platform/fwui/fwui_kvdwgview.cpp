// KVDWGVIEW: drawing views of a part or host solid on the current layout, with the
// model dimensions the part offers a base view. A pick makes a base view looking along
// a direction typed (Enter: the top view) at the sheet's centre, scale 1; the keywords
// make base, projected, auxiliary and isometric views placed by a point on the sheet,
// and set how the views made next show hidden curves and tangent edges and which
// hidden-line method they use. Each view made is listed with its handle and kind.
#include "fwui_kvdwgview.h"

#include "fwui_gref.h"
#include "fwui_input.h"
#include "fwui_kvcenterline.h"
#include "fwui_kvdetail.h"
#include "fwui_kvdwgout.h"
#include "fwui_kvsection.h"

#include "fwui_value_help.h"

#include "app/TsFwInternalApi.h"
#include "drawing/protocols/TsKdActivePartViewEntFilter.h"
#include "part/TsFwPart.h"

#include <kd/TsKdClientDims.h>
#include <kd/TsKdDimensionXProtocol.h>
#include <kd/TsKdViewDatumPlane.h>
#include <kd/TsKdViewPick.h>
#include <kd/TsKdViewEntityReactor.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdSectionFollow.h>
#include <kd/TsKdViews.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/TsRxClass.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnLayouts.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr const char* kCommand = "KVDWGVIEW";

// How far from an edge of a view (paper millimetres) a pick may lie.
constexpr double kEdgePickTolerance = 2.0;

// What the next views are made with; kept for the session (automatic centre
// lines on).
TsKdViewOptions makeOptions()
{
    TsKdViewOptions o;
    o.centerLines = true;
    return o;
}
TsKdViewOptions gOptions = makeOptions();
// The last view made: the parent offered on Enter.
TsDbObjectId gLastView;

void refuse(const std::string& text, const char* command = kCommand)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail(std::string(command) + ": " + text);
}

// The current layout's paper-space record.
bool currentLayout(TsDbDatabase* db, TsDbObjectId& record)
{
    return tsrnLayoutRecord(db, tsrnCurrentLayout(db), record);
}

void tellView(const TsDbObjectId& id)
{
    DbRef<TsKdDwgView> v(id, TsDb::kForRead);
    if (!v.isOpen())
        return;
    const TsKdCurveCounts shown = tskdCountCurves(v.get(), false), hidden = tskdCountCurves(v.get(), true);
    tsutPrintf("\nView %s: %s, %d visible and %d hidden curves.", id.handle().toString().c_str(), v->kindName(),
               shown.total(), hidden.total());
}

// A part, or a host solid or body with a kernel body; "Active" answers true with a
// null object (the view shows the active part through its filter). False after a
// refusal or cancel.
bool pickViewed(const char* prompt, TsDbObjectId& out)
{
    tds_name ent{};
    tsedInitGet(0, "Active");
    const int rc = tsedEntSel(prompt, ent, nullptr);
    if (rc == TSRT_KWORD) {
        out = TsDbObjectId();
        return true;
    }
    if (rc != TSRT_NORM)
        return false;
    TsDbObjectId id;
    bool modeler = false;
    if (tsdbGetObjectId(id, ent) == Tsrn::eOk) {
        DbRef<TsDbEntity> e(id, TsDb::kForRead);
        modeler = e.isOpen() && dynamic_cast<TsDbModelerEntity*>(e.get()) != nullptr;
    }
    if (!modeler) {
        refuse("The object is not a part or solid.");
        return false;
    }
    out = id;
    return true;
}

// The parent view by its handle (Enter: the last view made); false after a refusal.
// The refusals name `command` (another command asking for a view through this).
bool askParent(TsDbDatabase* db, TsDbObjectId& out, const char* what = "Parent view handle",
               const char* command = kCommand)
{
    const std::string last = gLastView.isNull() ? std::string() : gLastView.handle().toString();
    char text[133] = {};
    const int rc = tsedGetString(0, ("\n" + std::string(what) + (last.empty() ? std::string() : " <" + last + ">") + ": ").c_str(),
                                 text);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return false;
    if (rc == TSRT_NONE || text[0] == '\0') {
        if (gLastView.isNull()) {
            refuse("No view has been made to project from.", command);
            return false;
        }
        out = gLastView;
        return true;
    }
    char* end = nullptr;
    const unsigned long long h = std::strtoull(text, &end, 16);
    TsDbObjectId id;
    if (end == text || *end != '\0' || db->getTsDbObjectId(id, false, TsDbHandle(h)) != Tsrn::eOk ||
        !DbRef<TsKdDwgView>(id, TsDb::kForRead).isOpen()) {
        refuse("There is no view with handle " + std::string(text) + ".", command);
        return false;
    }
    out = id;
    return true;
}

// The place of a view on the sheet; false after a cancel.
bool askPlace(const char* prompt, TsGePoint3d& at) { return fwui::askPoint(prompt, nullptr, at); }

void made(int rc, const TsDbObjectId& view, const std::string& why)
{
    if (rc != TsMe::eOk) {
        refuse("The view could not be made: " + why + ".");
        return;
    }
    gLastView = view;
    tellView(view);
    tsutPrintf("\n");
}

void retrieveDimensions(const TsDbObjectId& view)
{
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    if (tskdRetrieveClientDimensions(view, defs) != TsMe::eOk)
        return;
    tsutPrintf("\nThe view shows %d model dimension%s.", static_cast<int>(defs.size()), defs.size() == 1 ? "" : "s");
    for (const auto& def : defs) {
        DbRef<TsDbDimension> d(def->dimension(), TsDb::kForRead);
        if (!d.isOpen())
            continue;
        tsutPrintf("\n  %s: type %d, measurement %.4f", d->getDbHandle().toString().c_str(), def->type(),
                   d->measurement());
    }
    // Their paper-space dimensions on the layout, in the same order.
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    if (!v.isOpen() || v->paperDimensions().empty())
        return;
    std::string placed;
    for (const TsDbObjectId& d : v->paperDimensions())
        placed += (placed.empty() ? "" : ", ") + d.handle().toString();
    tsutPrintf("\n  On the layout: %s.", placed.c_str());
}

// A base view: the object, a direction, a scale and a place on the current layout.
void makeBase(TsDbDatabase* db, const TsDbObjectId& object, const TsGeVector3d& direction, double scale,
              const TsGePoint3d& at)
{
    TsDbObjectId layout;
    if (!currentLayout(db, layout)) {
        refuse("The current layout does not exist.");
        return;
    }
    // The drawing module keeps the reference module's object in every drawing it shows.
    if (!fwui::ensureGrefModule(db)) {
        refuse("The drawing's reference module could not be set up.");
        return;
    }
    TsDbObjectId view;
    std::string why;
    // Without an object the view shows the active part through its filter.
    const int rc = object.isNull() ? tskdCreateFilteredBaseView(db, new TsKdActivePartViewEntFilter, direction, scale,
                                                                at, layout, gOptions, view, why)
                                   : tskdCreateBaseView(db, object, direction, scale, at, layout, gOptions, view, why);
    if (rc != TsMe::eOk) {
        made(rc, view, why);
        return;
    }
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    const TsDbObjectId shown = v.isOpen() ? v->viewedObject() : TsDbObjectId();
    v.release();
    if (DbRef<TsFwPart>(shown, TsDb::kForRead).isOpen())
        retrieveDimensions(view);
    made(rc, view, why);
}

// A dimension's display mode in views, through the dimension class's protocol.
void setDimensionDisplay()
{
    tds_name ent{};
    if (tsedEntSel("\nSelect a dimension: ", ent, nullptr) != TSRT_NORM)
        return;
    TsDbObjectId id;
    if (tsdbGetObjectId(id, ent) != Tsrn::eOk)
        id = TsDbObjectId();
    DbRef<TsDbDimension> dim(id, TsDb::kForWrite);
    if (!dim.isOpen()) {
        refuse("The object is not a dimension.");
        return;
    }
    double mode = 0;
    if (!fwui::askNumber("\nDisplay mode 0 text, 1 name, 2 name=expression <0>: ", 0, 2, 1, "", 0, mode))
        return;
    if (mode != std::floor(mode)) {
        refuse("The display mode is 0, 1 or 2.");
        return;
    }
    auto* protocol = TsKdDimensionXProtocol::cast(dim->isA()->queryX(TsKdDimensionXProtocol::desc()));
    if (protocol == nullptr) {
        refuse("Dimensions offer no display modes while the modeller is not loaded.");
        return;
    }
    protocol->setDimViewDisplay(dim.get(), static_cast<int>(mode));
    tsutPrintf("\nDimension %s: \"%s\".\n", id.handle().toString().c_str(), dim->dimensionText().c_str());
}

// The host's hatch settings through the drawing manager's dialog.
void editHatch()
{
    TsFwInternalApi* api = fwui::modellerApi();
    if (api == nullptr) {
        refuse("The modeller is not loaded.");
        return;
    }
    tsutPrintf(api->editHatchSettings(nullptr) ? "\nHatch settings written.\n" : "\nHatch settings unchanged.\n");
}

bool onOff(const char* what, bool dflt, bool& out)
{
    const std::string k = fwui::askKeyword((std::string("\n") + what + " [On/Off] <" + (dflt ? "On" : "Off") + ">: ").c_str(),
                                           "On Off", dflt ? "On" : "Off");
    if (k.empty())
        return false;
    out = k == "On";
    return true;
}

// The work planes of the view's part that the view sees edge-on, shown as lines that
// follow their planes.
void showWorkPlanes(TsDbDatabase* db)
{
    TsDbObjectId id;
    if (!askParent(db, id, "View handle"))
        return;
    std::vector<std::string> names;
    std::vector<TsDbObjectId> planes;
    const int rc = tskdAddViewDatumPlanes(id, names, &planes);
    if (rc == 3) {
        refuse("The view cannot be changed.");
        return;
    }
    if (rc != 0) {
        refuse("The view sees no work plane edge-on that it does not show yet.");
        return;
    }
    std::string list;
    // A work plane without a name goes by its handle.
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (list.empty() ? "" : ", ") + (names[i].empty() ? planes[i].handle().toString() : names[i]);
    tsutPrintf("\nView %s shows %zu work plane%s: %s.\n", id.handle().toString().c_str(), names.size(),
               names.size() == 1 ? "" : "s", list.c_str());
}

void cmdKvDwgView()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    for (;;) {
        tsedInitGet(0, "Base Projected Auxiliary Iso Section Detail Broken Hidden Tangent Hlr Centerlines Threads "
                       "Dimdisplay HAtch Workplanes");
        tds_name ent{};
        double pt[3] = {0, 0, 0};
        const int rc = tsedEntSel("\nSelect a part to view or "
                                  "[Base/Projected/Auxiliary/Iso/Section/Detail/Broken/Hidden/Tangent/Hlr/Centerlines/"
                                  "Threads/Dimdisplay/HAtch/Workplanes]: ",
                                  ent, pt);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR || rc == TSRT_NONE)
            return;
        if (rc == TSRT_NORM) {
            TsDbObjectId part;
            if (tsdbGetObjectId(part, ent) != Tsrn::eOk || !DbRef<TsFwPart>(part, TsDb::kForRead).isOpen()) {
                refuse("The object is not a part.");
                return;
            }
            TsGeVector3d direction(0, 0, -1);
            if (!fwui::askNormal("\nView direction <0,0,-1>: ", direction))
                return;
            TsDbObjectId layout;
            currentLayout(db, layout);
            const TsRnSheetSize sheet = tsrnLayoutSheet(db, layout);
            makeBase(db, part, direction, 1, TsGePoint3d(sheet.width / 2, sheet.height / 2, 0));
            return;
        }
        char kw[133] = {};
        tsedGetInput(kw);
        const std::string k = kw;
        if (k == "Hidden") {
            bool on = gOptions.hiddenLineMode != 0;
            if (!onOff("Hidden lines", on, on))
                return;
            gOptions.hiddenLineMode = on ? 1 : 0;
            continue;
        }
        if (k == "Centerlines" || k == "Threads") {
            // For a view there is (its centre lines or thread annotations made or erased at once).
            const bool threads = k == "Threads";
            TsDbObjectId id;
            if (!askParent(db, id, "View handle"))
                return;
            bool on = false;
            {
                DbRef<TsKdDwgView> v(id, TsDb::kForRead);
                on = v.isOpen() && (threads ? v->threadDisplay() : v->automaticCenterLines());
            }
            if (!onOff(threads ? "Thread display" : "Automatic centre lines", on, on))
                return;
            {
                DbRef<TsKdDwgView> v(id, TsDb::kForWrite);
                if (!v.isOpen()) {
                    refuse("The view cannot be changed.");
                    return;
                }
                if (threads)
                    v->setThreadDisplay(on);
                else
                    v->setAutomaticCenterLines(on);
            }
            std::string why;
            if (tskdUpdateView(id, why) != TsMe::eOk) {
                refuse("The view could not be updated: " + why + ".");
                return;
            }
            tellView(id);
            tsutPrintf("\n");
            return;
        }
        if (k == "Tangent") {
            if (!onOff("Tangent edges", gOptions.tangentEdges, gOptions.tangentEdges))
                return;
            continue;
        }
        if (k == "Hlr") {
            const bool exact = gOptions.method == TsKdDwgView::kHlrExact;
            const std::string m = fwui::askKeyword(
                (std::string("\nHidden-line method [Exact/Polygonal] <") + (exact ? "Exact" : "Polygonal") + ">: ").c_str(),
                "Exact Polygonal", exact ? "Exact" : "Polygonal");
            if (m.empty())
                return;
            gOptions.method = m == "Polygonal" ? TsKdDwgView::kHlrPolygonal : TsKdDwgView::kHlrExact;
            continue;
        }
        if (k == "Dimdisplay") {
            setDimensionDisplay();
            return;
        }
        if (k == "HAtch") {
            editHatch();
            return;
        }
        if (k == "Workplanes") {
            showWorkPlanes(db);
            return;
        }
        if (k == "Base") {
            TsDbObjectId object;
            if (!pickViewed("\nSelect a part or solid or [Active]: ", object))
                return;
            TsGeVector3d direction(0, 0, -1);
            double scale = 1;
            TsGePoint3d at;
            if (!fwui::askNormal("\nView direction <0,0,-1>: ", direction) ||
                !fwui::askNumber("\nScale <1>: ", 1e-6, 1000, 1, "", 1, scale) ||
                !askPlace("\nPlace the view on the sheet: ", at))
                return;
            makeBase(db, object, direction, scale, at);
            return;
        }
        if (k == "Section" || k == "Detail" || k == "Broken") {
            const auto parent = [&](TsDbObjectId& p) { return askParent(db, p); };
            TsDbObjectId view;
            if (k == "Section" ? kvDwgViewSection(db, parent, view)
                               : k == "Detail" ? kvDwgViewDetail(db, parent, view) : kvDwgViewBroken(db, parent, view)) {
                gLastView = view;
                tsutPrintf("\n");
            }
            return;
        }
        if (k == "Projected" || k == "Auxiliary" || k == "Iso") {
            TsDbObjectId parent;
            if (!askParent(db, parent))
                return;
            TsDbObjectId view;
            std::string why;
            TsGePoint3d at;
            int made_rc = TsMe::eFail;
            if (k == "Projected") {
                if (!askPlace("\nPlace the projected view: ", at))
                    return;
                made_rc = tskdCreateProjectedView(parent, at, view, why);
            } else if (k == "Auxiliary") {
                const std::string by = fwui::askKeyword("\nAuxiliary view square to [Angle/Edge] <Angle>: ", "Angle Edge", "Angle");
                if (by.empty())
                    return;
                double radians = 0;
                if (by == "Edge") {
                    TsGePoint3d on;
                    if (!askPlace("\nPick a straight edge of the parent view: ", on))
                        return;
                    if (tskdPickViewEdgeAngle(parent, on, kEdgePickTolerance, radians, why) != TsMe::eOk) {
                        refuse("The view could not be made: " + why + ".");
                        return;
                    }
                } else {
                    double degrees = 0;
                    if (!fwui::askNumber("\nAngle of the edge on the sheet in degrees <0>: ", -360, 360, 1, "", 0, degrees))
                        return;
                    radians = degrees * std::numbers::pi / 180;
                }
                if (!askPlace("\nPlace the auxiliary view: ", at))
                    return;
                made_rc = tskdCreateAuxView(parent, radians, at, view, why);
            } else {
                double corner = 1;
                if (!fwui::askNumber("\nCorner 1-8 <1>: ", 1, 8, 1, "", 1, corner) ||
                    !askPlace("\nPlace the isometric view: ", at))
                    return;
                if (corner != std::floor(corner)) {
                    refuse("The corner is a whole number from 1 to 8.");
                    return;
                }
                made_rc = tskdCreateIsoView(parent, static_cast<int>(corner), at, view, why);
            }
            // A projected view of a part shows the model dimensions it offers that side;
            // isometric views carry none.
            if (made_rc == TsMe::eOk && k == "Projected") {
                DbRef<TsKdDwgView> v(view, TsDb::kForRead);
                const TsDbObjectId object = v.isOpen() ? v->viewedObject() : TsDbObjectId();
                v.release();
                if (DbRef<TsFwPart>(object, TsDb::kForRead).isOpen())
                    retrieveDimensions(view);
            }
            made(made_rc, view, why);
            return;
        }
        return;
    }
}

// At the end of a command that changed parts' shapes (KVUPDATE) the views showing
// them are projected again; a view that cannot be keeps its last curves and says so.
// A drawing just opened brings its sections up to date first.
class ViewUpdater : public TsEditorReactor {
public:
    void openComplete(TsDbDatabase* db) override { tskdPostRestoreSections(db); }
    void commandEnded(const char*) override { update(); }
    void commandFailed(const char*) override { update(); }
    void commandCancelled(const char*) override { update(); }

private:
    static void update()
    {
        const std::vector<TsDbObjectId> parts = TsKdViewEntityReactor::partsShapeChanged();
        TsKdViewEntityReactor::clearPartsShapeChanged();
        TsDbDatabase* db = tsrnCurrentDatabase();
        if (db == nullptr)
            return;
        std::vector<std::string> failed;
        if (!parts.empty())
            tskdUpdateViewsOf(db, parts, failed);
        // A cut line edited on its own changes no part's shape.
        tskdUpdateChangedSections(db, failed);
        // A work plane moved on its own changes no part's shape either.
        tskdFollowViewDatumPlanes(db);
        for (const std::string& f : failed)
            tsutPrintf("\nView %s; it keeps its last curves.", f.c_str());
    }
};

ViewUpdater gUpdater;

} // namespace

void registerKvDwgView(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVDWGVIEW", "KVDWGVIEW", TsRx::kModal, &cmdKvDwgView);
    registerKvDwgOut(stack, group);
    registerKvSection(stack, group);
    registerKvCenterline(stack, group, [](TsDbDatabase* db, TsDbObjectId& view) { return askParent(db, view, "View handle", "KVCENTERLINE"); });
    tsedEditor()->addReactor(&gUpdater);
}

void unregisterKvDwgView()
{
    tsedEditor()->removeReactor(&gUpdater);
    gLastView = TsDbObjectId();
    gOptions = makeOptions();
}
