// SVGOUT: the model space drawn through the entities' own drawing code and written as
// an SVG picture (arcs and circles as polylines; y upward as in the drawing). The same
// writer draws a layout's paper space on its sheet with curves its caller adds.
#include "src/HostCommon.h"

#include <tsrn/TsRnSvg.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbDimension.h>

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnHost.h>

#include <tsdb/TsDbDatabase.h>
#include <fileio/FileIoReplace.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace HostCmd {
namespace {

// Colours of the first palette indices; others draw black.
const char* colorOf(short index)
{
    // Indices 0 and 7 both come out black, which shows on the white rectangle writePicture lays
    // under the picture. A negative index or one of 10 and above falls back to black instead of
    // reading past the table.
    static const char* kColors[] = {"#000000", "#ff0000", "#ffff00", "#00ff00", "#00ffff",
                                    "#0000ff", "#ff00ff", "#000000", "#808080", "#c0c0c0"};
    return index >= 0 && index < 10 ? kColors[index] : "#000000";
}

// What the display shows highlighted is drawn in this colour.
const char* const kHighlightColor = "#ff8000";

// The primitive as 2D points (curves as polylines).
std::vector<TsGePoint3d> pointsOf(const TsGiPrimitive& p, bool& closed)
{
    // Decides between an SVG polygon and a polyline later on; an arc stays open.
    closed = p.kind == TsGiPrimitive::kPolygon || p.kind == TsGiPrimitive::kCircle;
    if (p.kind == TsGiPrimitive::kPolyline || p.kind == TsGiPrimitive::kPolygon ||
        p.kind == TsGiPrimitive::kXline || p.kind == TsGiPrimitive::kRay)
        return p.points;
    // Text yields just its anchor, enough for the finite check and the fit; writePicture takes the
    // string and height from the primitive itself.
    if (p.kind == TsGiPrimitive::kText)
        return {p.center};
    // What is left is a circle or is treated as an arc; a circle takes a full turn whatever its
    // sweepAngle holds.
    const double sweep = p.kind == TsGiPrimitive::kCircle ? 2 * std::numbers::pi : p.sweepAngle;
    // A zero normal or start vector cannot be normalised, so world Z and X stand in for them.
    TsGeVector3d n = p.normal.length() > 0 ? p.normal.normal() : TsGeVector3d(0, 0, 1);
    TsGeVector3d s = p.kind == TsGiPrimitive::kCircle ? n.perpVector() : p.startVector;
    s = s.length() > 0 ? s.normal() : TsGeVector3d(1, 0, 0);
    // s and t span the curve's plane: with n = (0,0,1) and s = (1,0,0), t is (0,1,0), so a
    // positive sweep runs counterclockwise seen from the tip of n.
    const TsGeVector3d t = n.crossProduct(s);
    // One segment for each 5 degrees, but at least 8: a full circle gets 72, a quarter arc 18, and
    // a 10 degree arc 8 instead of 2.
    const int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * std::numbers::pi) * 72)));
    std::vector<TsGePoint3d> pts;
    // Both ends are included, giving steps + 1 points, so an arc ends exactly at its sweep and a
    // circle repeats its first point.
    for (int i = 0; i <= steps; ++i) {
        const double a = sweep * i / steps;
        pts.push_back(p.center + (s * std::cos(a) + t * std::sin(a)) * p.radius);
    }
    return pts;
}

// Six significant digits: 1234.5678 is written as 1234.57, and 1234567 as 1.23457e+06, a form SVG
// also reads.
std::string number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// One shape of the picture: points in world coordinates with its colour, and the
// class and dash of a sheet's curve.
struct Shape {
    std::vector<TsGePoint3d> points;
    // Borrowed from the recording draw in writePicture, so that object must outlive the shapes and
    // record nothing more while they exist.
    const TsGiPrimitive* primitive = nullptr; // null for temporary graphics
    std::string color;
    bool closed = false;
    // When empty, the stroke width is written on the element itself; otherwise the sheet's style
    // block supplies it.
    std::string cssClass;
    bool dashed = false;
    // When not empty, the shape is written as text at points[0] and its outline is not drawn.
    std::string text;
    double textHeight = 0;
};

// Whether the display shows the primitive highlighted: its entity, or the space's
// entity that drew it, is highlighted whole, or the edge it draws is.
bool highlighted(const TsGiPrimitive& p, const TsDbObjectId& drawnBy)
{
    // The two ids differ when the primitive belongs to an entity nested in the one the space
    // holds; highlighting either is enough. A null id or one that cannot be opened counts as not
    // highlighted.
    for (const TsDbObjectId& id : {drawnBy, p.entity}) {
        TsDbEntity* e = nullptr;
        if (id.isNull() || tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        bool on = e->isHighlighted();
        // Marker 0 stands for no edge here, so it never matches a highlighted edge.
        for (const TsDbFullSubentPath& path : e->highlightedSubents())
            on = on || (path.subentId().type() == TsDb::kEdgeSubentType && p.marker != 0 &&
                        path.subentId().index() == p.marker);
        e->close();
        if (on)
            return true;
    }
    return false;
}

// A null id or an object that cannot be opened counts as no dimension.
bool isDimension(const TsDbObjectId& id)
{
    TsDbObject* o = nullptr;
    if (id.isNull() || tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const bool dim = TsDbDimension::cast(o) != nullptr;
    o->close();
    return dim;
}

// A space of db as an SVG picture: model space (a null space) fitted to what it shows,
// or a record's entities and the extra curves on a sheet of the given size; with the
// screen, also the temporary graphics and vectors of the display, and highlighted
// items in a second colour.
bool writePicture(TsDbDatabase* db, const TsDbObjectId& space, const std::vector<TsRnSvgCurve>& extra,
                  const TsRnSvgSheet* sheet, const std::string& file, bool withScreen, std::string& why)
{
    std::vector<TsDbObjectId> ids;
    if (space.isNull()) {
        if (!tsrnSpaceEntities(db, ids)) {
            why = "cannot open model space";
            return false;
        }
    } else {
        TsDbBlockTableRecord* record = nullptr;
        if (tsdbOpenObject(record, space, TsDb::kForRead) != Tsrn::eOk) {
            why = "cannot open the layout";
            return false;
        }
        // The ids are held in our own list, so the record can be closed before its entities are
        // opened and drawn.
        ids = record->entityIds(false);
        record->close();
    }
    TsGiRecordingDraw draw;
    std::vector<TsDbObjectId> drawnBy; // the entity of each primitive
    for (const auto& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        draw.drawEntity(e);
        e->close();
        // Keeps drawnBy parallel to the primitives. If entity A records 3 and B then records 2,
        // the resizes to 3 and 5 give A A A B B; an entity that records nothing adds nothing. The
        // lookups by index below rely on this.
        drawnBy.resize(draw.primitives().size(), id);
    }
    // Every number of the picture must be finite: a point that is not a number, or a
    // drawing too large for its size to be one, gives no picture.
    auto finite = [](const TsGePoint3d& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); };
    std::vector<Shape> shapes;
    for (std::size_t i = 0; i < draw.primitives().size(); ++i) {
        const TsGiPrimitive& p = draw.primitives()[i];
        Shape shape;
        shape.points = pointsOf(p, shape.closed);
        shape.primitive = &p;
        // Radius and height are tested apart from the points, since a text's height goes into the
        // file without passing through any point. One bad value refuses the whole picture and
        // names the entity by handle.
        if (!std::isfinite(p.radius) || !std::isfinite(p.height) ||
            !std::all_of(shape.points.begin(), shape.points.end(), finite)) {
            why = "entity " + drawnBy[i].handle().toString() + " has a coordinate that is not a finite number";
            return false;
        }
        shape.color = withScreen && highlighted(p, drawnBy[i]) ? kHighlightColor : colorOf(p.color);
        // Only a sheet's picture carries the style block that defines this class, so elsewhere a
        // dimension keeps its written stroke width.
        if (sheet != nullptr && isDimension(drawnBy[i]))
            shape.cssClass = "dim";
        shapes.push_back(std::move(shape));
    }
    for (const TsRnSvgCurve& c : extra) {
        if (!std::all_of(c.points.begin(), c.points.end(), finite)) {
            why = "a curve of the sheet has a coordinate that is not a finite number";
            return false;
        }
        // The points must not be empty because a text curve reads points[0] when it is written.
        if (!std::isfinite(c.textHeight) || c.points.empty()) {
            why = "a curve of the sheet has no points or a text height that is not a number";
            return false;
        }
        // The values follow the order of Shape's fields; reordering the struct would change their
        // meaning here.
        shapes.push_back({c.points, nullptr, "#000000", c.closed, c.cssClass, c.dashed, c.text, c.textHeight});
    }
    if (withScreen) {
        const TsEdDisplay& display = TsEdDisplay::instance();
        // Unlike an entity, a temporary graphic with a bad point is left out and the picture goes
        // on. These shapes come last, so SVG paints them over the drawing.
        for (const auto& [key, t] : display.transients())
            if (std::all_of(t.points.begin(), t.points.end(), finite))
                shapes.push_back({t.points, nullptr, colorOf(t.color), t.closed});
        for (const TsEdVector& v : display.vectors())
            shapes.push_back({{v.from, v.to}, nullptr, colorOf(v.color), false});
    }
    // The limits start inverted, so the first point sets all four; if there is no point they stay
    // inverted, which the test below detects.
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const Shape& shape : shapes)
        for (const auto& q : shape.points) {
            minX = std::min(minX, q.x);
            minY = std::min(minY, q.y);
            maxX = std::max(maxX, q.x);
            maxY = std::max(maxY, q.y);
        }
    // An empty drawing gets a unit square, because subtracting the inverted limits would overflow.
    if (minX > maxX) {
        minX = minY = 0;
        maxX = maxY = 1;
    }
    // Five percent of the longer side, plus a little so that a single point still has a size. A
    // 200 by 100 drawing gets a margin of 10 and becomes 220 by 120.
    const double margin = std::max(maxX - minX, maxY - minY) * 0.05 + 1e-6;
    minX -= margin;
    minY -= margin;
    maxX += margin;
    maxY += margin;
    if (sheet != nullptr) {
        // The sheet as the paper shows it, whatever lies off it.
        minX = minY = 0;
        maxX = sheet->width;
        maxY = sheet->height;
    }
    // On a sheet one unit is a millimetre, so this is 0.35 mm. Otherwise the line scales with the
    // picture: 220 wide gives 0.44.
    const double stroke = sheet != nullptr ? 0.35 : std::max(maxX - minX, maxY - minY) / 500.0;
    // Finite coordinates can still overflow here: from -1e308 to 1e308 the width is infinite. A
    // lone point at 1e20 swallows its margin in rounding, and the resulting 0/0 is refused as
    // well. Nothing has been written yet.
    if (!std::isfinite(maxX - minX) || !std::isfinite(maxY - minY) || !std::isfinite(800 * (maxY - minY) / (maxX - minX))) {
        why = "the drawing is too large to draw";
        return false;
    }
    std::ostringstream svg;
    if (sheet != nullptr)
        svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // SVG's y axis points down, so every y is negated and the top edge becomes -maxY: a sheet 210
    // high starts at y = -210 and runs 210 down.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << number(minX) << " " << number(-maxY) << " "
        << number(maxX - minX) << " " << number(maxY - minY) << "\" ";
    // The size in millimetres equals the viewBox numbers, which makes the widths and dashes of the
    // style block millimetres too.
    if (sheet != nullptr)
        svg << "width=\"" << number(sheet->width) << "mm\" height=\"" << number(sheet->height) << "mm\">\n"
            << "<style>.visible{stroke-width:0.5}.hidden{stroke-width:0.35;stroke-dasharray:3,1.5}"
               ".dim{stroke-width:0.25}</style>\n";
    else
        svg << "width=\"800\" height=\"" << number(800 * (maxY - minY) / (maxX - minX)) << "\">\n";
    // Painted first, so it lies beneath all shapes and fills the viewBox.
    svg << "<rect x=\"" << number(minX) << "\" y=\"" << number(-maxY) << "\" width=\"" << number(maxX - minX)
        << "\" height=\"" << number(maxY - minY) << "\" fill=\"white\"/>\n";
    // These two characters cannot stand unescaped in XML text content.
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
        return out;
    };
    for (const Shape& shape : shapes) {
        const TsGiPrimitive* p = shape.primitive;
        if (!shape.text.empty()) {
            svg << "<text class=\"" << shape.cssClass << "\" x=\"" << number(shape.points[0].x) << "\" y=\""
                << number(-shape.points[0].y) << "\" font-size=\"" << number(shape.textHeight) << "\" fill=\""
                << shape.color << "\">" << escaped(shape.text) << "</text>\n";
            continue;
        }
        if (p != nullptr && p->kind == TsGiPrimitive::kText) {
            svg << "<text" << (shape.cssClass.empty() ? "" : " class=\"" + shape.cssClass + "\"") << " x=\""
                << number(p->center.x) << "\" y=\"" << number(-p->center.y) << "\" font-size=\""
                << number(p->height) << "\" fill=\"" << shape.color << "\">";
            for (char c : p->text)
                svg << (c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c));
            svg << "</text>\n";
            continue;
        }
        // A polygon joins its last point to the first by itself; a polyline stays open.
        svg << "<" << (shape.closed ? "polygon" : "polyline");
        if (!shape.cssClass.empty())
            svg << " class=\"" << shape.cssClass << "\"";
        svg << " fill=\"none\" stroke=\"" << shape.color << "\"";
        if (shape.cssClass.empty())
            svg << " stroke-width=\"" << number(stroke) << "\"";
        if (shape.dashed)
            svg << " stroke-dasharray=\"3,1.5\"";
        svg << " points=\"";
        for (size_t i = 0; i < shape.points.size(); ++i)
            svg << (i ? " " : "") << number(shape.points[i].x) << "," << number(-shape.points[i].y);
        svg << "\"/>\n";
    }
    svg << "</svg>\n";
    // A failure leaves no partial picture.
    return FileIoReplace::write(file, svg.str(), &why);
}

void cmdSvgOut()
{
    TsApDocument* doc = requireDocument();
    if (doc == nullptr)
        return;
    // Enter accepts this name: plan.dwg offers plan.svg beside the drawing, while an untitled
    // drawing offers its title without a folder.
    const std::string def =
        fs::path(doc->isTitled() ? doc->fileName() : doc->docTitle()).replace_extension(".svg").string();
    char buf[4096];
    const int rc = tsedGetStringB(1, ("Enter file name <" + def + ">: ").c_str(), buf, sizeof buf);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    const std::string file = rc == TSRT_NONE ? def : std::string(buf);
    std::string why;
    // Without the screen, the exported file shows neither highlighting nor temporary graphics.
    if (!writePicture(doc->database(), TsDbObjectId(), {}, nullptr, file, false, why))
        fail("cannot write " + file + ": " + why);
}

} // namespace

void registerPictureCommands()
{
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "SVGOUT", "SVGOUT", TsRx::kNoUndoMarker, cmdSvgOut);
    // The database is looked up at each call, so the writer follows whichever drawing is current
    // then. Unlike SVGOUT, it includes what the screen adds.
    TsEdDisplay::instance().setPictureWriter([](const std::string& file, std::string& why) {
        TsDbDatabase* db = tsrnCurrentDatabase();
        if (db == nullptr) {
            why = "no drawing is open";
            return false;
        }
        return writePicture(db, TsDbObjectId(), {}, nullptr, file, true, why);
    });
}

} // namespace HostCmd

bool tsrnWriteSheetSvg(TsDbDatabase* db, const TsDbObjectId& space, const std::vector<TsRnSvgCurve>& curves,
                       const TsRnSvgSheet& sheet, const std::string& file, std::string& why)
{
    // A null space must be stopped here, since writePicture would take it for model space.
    if (db == nullptr || space.isNull()) {
        why = "no layout";
        return false;
    }
    // Width and height become the viewBox, and the width is a divisor in the size check, so zero
    // is refused along with negative and non-finite values.
    if (!std::isfinite(sheet.width) || !std::isfinite(sheet.height) || !(sheet.width > 0) || !(sheet.height > 0)) {
        why = "the sheet has no size";
        return false;
    }
    return HostCmd::writePicture(db, space, curves, &sheet, file, false, why);
}
