// KVDWGOUT: a layout's sheet written as an SVG picture (through the host's writer) or
// a PNG (through the graphics system, edges mode, no texts), with the layout's views
// as the paper shows them (visible curves solid, hidden ones dashed, the dimensions of
// each view: its paper-space dimensions, or its model dimensions carried onto the
// sheet by the view's mapping), and the count lines of each view and the total.
#include "fwui_kvdwgout.h"
#include "fwui_kvdetail.h"
#include "fwui_threadcurves.h"

#include "drawing/annotations/TsFwCtrline.h"

#include <kd/TsKdBrokenView.h>
#include <kd/TsKdDetailView.h>
#include <kd/TsKdViewAnnotation.h>
#include <kd/TsKdViewDatumPlane.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViews.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsgs/TsGs.h>
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsView.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnLayouts.h>
#include <tsrn/TsRnSvg.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kCommand = "KVDWGOUT";

void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail(std::string(kCommand) + ": " + text);
}

bool endsWith(const std::string& s, const char* ext)
{
    const size_t n = std::strlen(ext);
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, ext) == 0;
}

// The view's name in the count line: the side it shows, else its kind.
std::string viewName(const TsKdDwgView* v)
{
    struct Side {
        double x, y, z;
        const char* name;
    };
    static const Side kSides[] = {{0, 0, -1, "top"}, {0, 1, 0, "front"},  {-1, 0, 0, "right"},
                                  {1, 0, 0, "left"}, {0, -1, 0, "back"}, {0, 0, 1, "bottom"}};
    const TsGeVector3d d = v->viewDirection();
    if (!TsKdIsoView::cast(v) && !TsKdAuxView::cast(v) && !TsKdDetailView::cast(v) && !TsKdBrokenView::cast(v))
        for (const Side& s : kSides)
            if (std::fabs(d.x - s.x) < 1e-9 && std::fabs(d.y - s.y) < 1e-9 && std::fabs(d.z - s.z) < 1e-9)
                return s.name;
    return v->kindName();
}

std::string breakdown(const TsKdCurveCounts& c)
{
    std::string parts;
    const auto add = [&](int n, const char* what) {
        if (n > 0)
            parts += (parts.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
    };
    add(c.lines, "lines");
    add(c.circles, "circles");
    add(c.arcs, "arcs");
    add(c.ellipses, "ellipses");
    add(c.splines, "splines");
    return std::to_string(c.total()) + (parts.empty() ? "" : " (" + parts + ")");
}

// The host dimension drawn and carried onto the sheet by `toPaper` (the view's
// mapping for a model dimension, the identity for one on the layout).
void drawDimension(const TsGeMatrix3d& toPaper, double scale, const TsDbObjectId& id, std::vector<TsRnSvgCurve>& out)
{
    DbRef<TsDbEntity> dim(id, TsDb::kForRead);
    if (!dim.isOpen())
        return;
    TsGiRecordingDraw draw;
    draw.drawEntity(dim.get());
    for (const TsGiPrimitive& p : draw.primitives()) {
        TsRnSvgCurve c;
        c.cssClass = "dim";
        if (p.kind == TsGiPrimitive::kText) {
            c.points = {toPaper * p.center};
            c.text = p.text;
            c.textHeight = std::isfinite(p.height) && p.height > 0 ? p.height * scale : 2.5;
        } else if (p.kind == TsGiPrimitive::kPolyline || p.kind == TsGiPrimitive::kPolygon) {
            for (const TsGePoint3d& q : p.points)
                c.points.push_back(toPaper * q);
            c.closed = p.kind == TsGiPrimitive::kPolygon;
        } else {
            continue;
        }
        out.push_back(std::move(c));
    }
}

// The view's centre marks and centre lines as the sheet shows them (hidden and
// clipped ones left out), drawn in their own class; their count line.
std::string drawCenterLines(const TsKdDwgView* v, std::vector<TsRnSvgCurve>& out)
{
    int marks = 0, lines = 0;
    std::string details;
    char text[160];
    for (const TsDbObjectId& id : tskdGetAllAnnotations(v->objectId(), TsKdCtrline::desc())) {
        DbRef<TsKdCtrline> cl(id, TsDb::kForRead);
        if (!cl.isOpen() || cl->isHideSuppressed() || !cl->isVisible() || cl->isClipped())
            continue;
        const auto* mark = TsFwBullsEyeCl::cast(cl.get());
        TsGePoint3d centre = mark != nullptr ? v->modelToPaper(mark->circle().center()) : TsGePoint3d();
        // Where the mark stands on the sheet: the middle of its cross (a broken view moves it).
        if (DbRef<TsDbLine> cross(mark != nullptr && !cl->entities().empty() ? cl->entities()[0] : TsDbObjectId(),
                                  TsDb::kForRead);
            cross.isOpen())
            centre = cross->startPoint() + (cross->endPoint() - cross->startPoint()) * 0.5;
        centre.z = 0; // on the sheet
        double longest = 0, reach = 0;
        for (const TsDbObjectId& e : cl->entities()) {
            DbRef<TsDbLine> line(e, TsDb::kForRead);
            if (!line.isOpen() || line->visibility() != TsDb::kVisible)
                continue;
            TsRnSvgCurve c;
            c.points = {line->startPoint(), line->endPoint()};
            c.cssClass = "centre";
            c.dashed = true;
            out.push_back(std::move(c));
            longest = std::max(longest, line->startPoint().distanceTo(line->endPoint()));
            reach = std::max({reach, line->startPoint().distanceTo(centre), line->endPoint().distanceTo(centre)});
        }
        if (mark != nullptr) {
            // How far its lines reach from the centre on the sheet.
            ++marks;
            std::snprintf(text, sizeof text, "\n  centre mark at %.4f,%.4f radius %.4f reach %.4f", centre.x,
                          centre.y, mark->circle().radius(), reach);
            details += text;
        } else if (TsFwLineCl::cast(cl.get()) != nullptr) {
            ++lines;
            std::snprintf(text, sizeof text, "\n  centre line length %.4f", longest);
            details += text;
        }
    }
    return " centre marks " + std::to_string(marks) + " centre lines " + std::to_string(lines) + details;
}

// The work planes the view shows edge-on: a line each across what the view draws
// (x0..x1, y0..y1 on the sheet), in its own class; a line per plane for the count
// (nothing when the view shows none).
std::string drawWorkPlanes(const TsKdDwgView* v, double x0, double y0, double x1, double y1,
                           std::vector<TsRnSvgCurve>& out)
{
    std::string details;
    char text[200];
    int shown = 0;
    for (const TsDbObjectId& id : tskdGetAllAnnotations(v->objectId(), TsKdViewDatumPlane::desc())) {
        DbRef<TsKdViewDatumPlane> wp(id, TsDb::kForRead);
        TsGePoint3d p;
        TsGeVector3d a;
        if (!wp.isOpen() || wp->isHideSuppressed() || !wp->sheetLine(*v, p, a))
            continue;
        // A work plane without a name goes by its handle.
        const std::string name =
            !wp->name().empty() ? wp->name() : wp->plane()->source().handle().toString();
        std::snprintf(text, sizeof text, "\n  work plane %s through %.4f,%.4f along %.4f,%.4f", name.c_str(), p.x,
                      p.y, a.x, a.y);
        details += text;
        ++shown;
        // Where the line crosses the box the view draws in (a little beyond it).
        double lo = -1e300, hi = 1e300;
        const double m = 2;
        const double from[2] = {x0 - m, y0 - m}, to[2] = {x1 + m, y1 + m}, at[2] = {p.x, p.y}, dir[2] = {a.x, a.y};
        bool inside = x1 >= x0;
        for (int i = 0; i < 2 && inside; ++i) {
            if (std::fabs(dir[i]) < 1e-12) {
                inside = at[i] >= from[i] && at[i] <= to[i];
                continue;
            }
            const double t0 = (from[i] - at[i]) / dir[i], t1 = (to[i] - at[i]) / dir[i];
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        if (!inside || lo > hi)
            continue;
        TsRnSvgCurve c;
        c.points = {p + a * lo, p + a * hi};
        c.cssClass = "workplane";
        c.dashed = true;
        out.push_back(std::move(c));
    }
    return shown == 0 ? std::string() : " work planes " + std::to_string(shown) + details;
}

// The section line of a sectioned view: its type, label, hatch and what the cut
// said; a symbol on the layout is listed by its label.
std::string sectionLine(const TsKdDwgView* v, const TsDbObjectId& layout, std::vector<std::string>& symbols)
{
    DbRef<TsKdSection> s(v->getSection(), TsDb::kForRead);
    char area[64];
    std::snprintf(area, sizeof area, "%.4f", v->hatchArea());
    std::string line = "  section ";
    if (s.isOpen()) {
        line += "type " + std::to_string(s->sectionType()) + (s->isHalfCut() ? " half" : "") +
                (s->label().empty() ? "" : " label " + s->label());
        // A radial section's cut turned into the view since the drawing was read (an
        // aligned section turns each leg by its own angle: none is printed).
        const int type = s->sectionType();
        const bool radial =
            type == TsKdSection::kRadial || type == TsKdSection::kRadialCutLine || type == TsKdSection::kRadialWorkPlane;
        if (radial && s->sectionRotationValid()) {
            const TsGeMatrix3d m = s->getSectionRotation(TsGePoint3d());
            const double c = std::clamp((m(0, 0) + m(1, 1) + m(2, 2) - 1) / 2, -1.0, 1.0);
            char turned[64];
            std::snprintf(turned, sizeof turned, " turned %.4f degrees", std::acos(c) * 180 / 3.14159265358979323846);
            line += turned;
        }
        DbRef<TsDbEntity> symbol(s->sectionSymbol(), TsDb::kForRead);
        DbRef<TsKdDwgView> parent(v->parentView(), TsDb::kForRead);
        if (symbol.isOpen() && parent.isOpen() && parent->getLayoutId() == layout) {
            std::string name = s->label().empty() ? "?" : s->label();
            // Its length on the sheet, end to end along its points.
            if (const auto* pl = TsDbPolyline::cast(symbol.get())) {
                double length = 0;
                TsGePoint3d a, b;
                for (unsigned i = 0; i + 1 < pl->numVerts(); ++i)
                    if (pl->getPointAt(i, a) == Tsrn::eOk && pl->getPointAt(i + 1, b) == Tsrn::eOk)
                        length += a.distanceTo(b);
                char text[64];
                std::snprintf(text, sizeof text, " %u points %.4f long", pl->numVerts(), length);
                name += text;
            }
            symbols.push_back(name);
        }
    } else {
        line += "missing";
    }
    line += std::string(": hatch regions ") + std::to_string(v->hatchRegions()) + " area " + area + " lines " +
            std::to_string(v->hatchLines().size());
    if (!v->sectionNote().empty())
        line += " (" + v->sectionNote() + ")";
    return line;
}

// PNG pictures: pixels per millimetre of the sheet, and the dashes of hidden curves.
constexpr int kPngPixelsPerMm = 4;
constexpr double kDash = 3.0, kGap = 1.5;

// The sheet rendered by the graphics system in edges mode: the layout's own entities
// and the view curves (drawn as lines of a scratch drawing, hidden ones in dashes),
// white background. Texts are not drawn (the graphics system draws none).
bool writeSheetPng(TsDbDatabase* db, const TsDbObjectId& record, const std::vector<TsRnSvgCurve>& curves,
                   const std::string& file, std::string& why)
{
    std::vector<TsDbObjectId> shown;
    {
        DbRef<TsDbBlockTableRecord> sheet(record, TsDb::kForRead);
        if (!sheet.isOpen()) {
            why = "the layout does not open";
            return false;
        }
        std::unique_ptr<TsDbBlockTableRecordIterator> it(sheet->newIterator());
        for (; it != nullptr && !it->done(); it->step())
            shown.push_back(it->objectId());
    }
    TsDbDatabase scratch;
    TsDbBlockTableRecord* space = nullptr;
    if (tsdbOpenObject(space, scratch.modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        why = "no scratch drawing";
        return false;
    }
    const auto line = [&](const TsGePoint3d& a, const TsGePoint3d& b) {
        auto* l = new TsDbLine(a, b);
        TsDbObjectId id;
        if (space->appendEntityObject(id, l) == Tsrn::eOk) {
            l->close();
            shown.push_back(id);
        } else {
            delete l;
        }
    };
    for (const TsRnSvgCurve& c : curves) {
        if (!c.text.empty())
            continue;
        const std::size_t n = c.points.size();
        for (std::size_t i = 0; i + 1 < n + (c.closed ? 1 : 0); ++i) {
            const TsGePoint3d a = c.points[i], b = c.points[(i + 1) % n];
            const double len = (b - a).length();
            if (!c.dashed || len <= kDash) {
                line(a, b);
                continue;
            }
            const TsGeVector3d u = (b - a) / len;
            for (double t = 0; t < len; t += kDash + kGap)
                line(a + u * t, a + u * std::min(t + kDash, len));
        }
    }
    space->close();
    TsGsManager* gs = tsgsGetGsManager();
    TsGsDevice* device = gs->createDevice(nullptr);
    TsGsModel* model = gs->createModel();
    TsGsView* view = gs->viewFactory()->createView();
    const TsRnSheetSize size = tsrnLayoutSheet(db, record);
    const TsGePoint3d centre(size.width / 2, size.height / 2, 0);
    bool ok = device->onSize(static_cast<int>(std::lround(size.width * kPngPixelsPerMm)),
                             static_cast<int>(std::lround(size.height * kPngPixelsPerMm))) == Tsrn::eOk &&
              view->setView(centre + TsGeVector3d(0, 0, 100), centre, TsGeVector3d(0, 1, 0), size.width,
                            size.height) == Tsrn::eOk &&
              view->setMode(TsGsView::kWireframe) == Tsrn::eOk && device->add(view);
    if (!ok)
        why = "the picture could not be set up";
    if (ok) {
        for (const TsDbObjectId& id : shown)
            view->add(id, model);
        device->update();
        ok = device->writePng(file, &why) == Tsrn::eOk;
    }
    gs->viewFactory()->deleteView(view);
    gs->destroyModel(model);
    gs->destroyDevice(device);
    return ok;
}

void cmdKvDwgOut()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr) {
        refuse("No drawing is open.");
        return;
    }
    const std::string current = tsrnCurrentLayout(db);
    char text[512] = {};
    int rc = tsedGetStringB(0, ("\nLayout <" + current + ">: ").c_str(), text, sizeof text);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    const std::string layout = rc == TSRT_NONE || text[0] == '\0' ? current : std::string(text);
    TsDbObjectId record;
    if (!tsrnLayoutRecord(db, layout, record)) {
        refuse("There is no layout named " + layout + "; nothing written.");
        return;
    }
    char file[4096] = {};
    rc = tsedGetStringB(1, "\nFile name (.svg or .png): ", file, sizeof file);
    if (rc != TSRT_NORM || file[0] == '\0')
        return;
    const std::string name = file;
    if (!endsWith(name, ".svg") && !endsWith(name, ".png")) {
        refuse("The file name must end in .svg or .png; nothing written.");
        return;
    }
    // The layout's views, those marked for update brought up to date first: one that
    // cannot be is named and nothing is written.
    std::vector<TsDbObjectId> views;
    for (const TsDbObjectId& id : tskdViews(db)) {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        if (!v.isOpen() || v->getLayoutId() != record)
            continue;
        const bool stale = v->needsUpdate();
        v.release();
        std::string why;
        if (stale && tskdUpdateView(id, why) != TsMe::eOk) {
            refuse("View " + id.handle().toString() + " failed to update: " + why + "; nothing written.");
            return;
        }
        views.push_back(id);
    }
    std::vector<TsRnSvgCurve> curves;
    std::vector<std::string> lines;
    std::vector<std::string> symbols;
    int n = 0, allVisible = 0, allHidden = 0, allDims = 0;
    for (const TsDbObjectId& id : views) {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        if (!v.isOpen())
            continue;
        std::vector<TsKdViewEntity*> entities;
        v->getDisplay()->getViewEntities(entities);
        std::vector<TsGePoint3d> pts;
        for (const TsKdViewEntity* e : entities) {
            e->points(pts);
            TsRnSvgCurve c;
            for (const TsGePoint3d& p : pts)
                c.points.push_back(v->modelToPaper(p));
            c.cssClass = e->isHidden() ? "hidden" : "visible";
            c.dashed = e->isHidden();
            curves.push_back(std::move(c));
        }
        // The hatch of a sectioned view's cut faces.
        for (const auto& [a, b] : v->hatchLines()) {
            TsRnSvgCurve c;
            c.points = {v->modelToPaper(a), v->modelToPaper(b)};
            c.cssClass = "hatch";
            curves.push_back(std::move(c));
        }
        const std::string centres = drawCenterLines(v.get(), curves);
        const std::string threads = drawThreadCurves(v.get(), curves);
        // The view's paper-space dimensions are the layout's own entities (the writer
        // draws them); a view without them has its model dimensions carried onto the sheet.
        int dims = 0;
        if (!v->paperDimensions().empty()) {
            for (const TsDbObjectId& d : v->paperDimensions())
                dims += DbRef<TsDbEntity>(d, TsDb::kForRead).isOpen() ? 1 : 0;
        } else {
            for (const TsDbObjectId& d : v->clientDimensions()) {
                const size_t before = curves.size();
                drawDimension(v->modelToPaper(), v->scale(), d, curves);
                dims += curves.size() > before;
            }
        }
        // The size of what the view draws on the sheet.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const TsKdViewEntity* e : entities) {
            e->points(pts);
            for (const TsGePoint3d& p : pts) {
                const TsGePoint3d q = v->modelToPaper(p);
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            }
        }
        char size[96] = "0 x 0";
        if (x1 >= x0)
            std::snprintf(size, sizeof size, "%.4f x %.4f", x1 - x0, y1 - y0);
        const std::string planes = drawWorkPlanes(v.get(), x0, y0, x1, y1, curves);
        const TsKdCurveCounts shown = tskdCountCurves(v.get(), false), hidden = tskdCountCurves(v.get(), true);
        allVisible += shown.total();
        allHidden += hidden.total();
        allDims += dims;
        const std::string number = std::to_string(++n);
        lines.push_back("view " + number + " " + viewName(v.get()) + ": visible " + breakdown(shown) +
                        " hidden " + breakdown(hidden) + " dims " + std::to_string(dims) + " hlr " +
                        (v->hlrMethod() == TsKdDwgView::kHlrPolygonal ? "polygonal" : "exact") + " size " + size +
                        "\nview " + number + centres + (threads.empty() ? "" : "\nview " + number + threads) +
                        (planes.empty() ? "" : "\nview " + number + planes));
        if (v->isSectioned())
            lines.push_back(sectionLine(v.get(), record, symbols));
        if (const std::string kind = kvDwgOutViewKind(db, v.get(), curves); !kind.empty())
            lines.push_back(kind.substr(1));
    }
    std::string why;
    const TsRnSheetSize sheet = tsrnLayoutSheet(db, record);
    const bool written = endsWith(name, ".png")
                             ? writeSheetPng(db, record, curves, name, why)
                             : tsrnWriteSheetSvg(db, record, curves, {sheet.width, sheet.height}, name, why);
    if (!written) {
        refuse("Cannot write " + name + ": " + why + "; nothing written.");
        return;
    }
    for (const std::string& l : lines)
        tsutPrintf("\n%s", l.c_str());
    if (!symbols.empty()) {
        std::string labels;
        for (const std::string& s : symbols)
            labels += (labels.empty() ? "" : ", ") + s;
        tsutPrintf("\nsection symbols %d (%s)", static_cast<int>(symbols.size()), labels.c_str());
    }
    tsutPrintf("\ntotal: views %d visible %d hidden %d dims %d\n", n, allVisible, allHidden, allDims);
}

} // namespace

void registerKvDwgOut(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVDWGOUT", "KVDWGOUT", TsRx::kModal | TsRx::kNoUndoMarker, &cmdKvDwgOut);
}
