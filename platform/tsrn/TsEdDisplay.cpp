/*
 * Turns display requests into text events that can be counted and, when the log is on, echoed to
 * the output. The tsed functions check their arguments and then record what was asked, while
 * entity highlighting arrives through an observer that the first instance() call installs.
 * graphics() is the path for events that are also echoed; record() alone only stores them.
 * Temporary vectors and transients are kept beside the events, and reset() drops all three.
 */
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbHighlightObserver.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsge/TsGeMatrix3d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Types without a case, the null type among them, read as "whole".
const char* subentKind(TsDb::SubentType type)
{
    switch (type) {
    case TsDb::kFaceSubentType:
        return "face";
    case TsDb::kEdgeSubentType:
        return "edge";
    case TsDb::kVertexSubentType:
        return "vertex";
    default:
        return "whole";
    }
}

// The path's ids outermost first; a path without ids names the entity itself.
void logHighlight(const TsDbEntity& entity, const TsDbFullSubentPath& path, bool on)
{
    // Handles are joined with ">", so a path through 1F and then 2C reads "1F>2C".
    std::string ids;
    for (const TsDbObjectId& id : path.objectIds())
        ids += (ids.empty() ? "" : ">") + id.handle().toString();
    if (ids.empty())
        ids = entity.objectId().handle().toString();
    const TsDbSubentId& sub = path.subentId();
    // For the null type the stored index is ignored and 0 is written, which gives lines such as
    // "highlight 1F whole 0".
    const bool whole = sub.type() == TsDb::kNullSubentType;
    TsEdDisplay::instance().graphics(std::string(on ? "highlight " : "unhighlight ") + ids + " " +
                                     subentKind(sub.type()) + " " +
                                     std::to_string(whole ? 0 : static_cast<long long>(sub.index())));
}

} // namespace

TsEdDisplay& TsEdDisplay::instance()
{
    static TsEdDisplay d;
    // A static initialiser runs once, so the observer is set a single time. Highlight changes made
    // before the first instance() call are not logged.
    static const bool observing = (tsdbSetHighlightObserver(logHighlight), true);
    (void)observing;
    return d;
}

std::string TsEdDisplay::number(double v)
{
    char buf[64];
    // The test for 0 catches negative zero itself. A small negative such as -0.00001 still rounds
    // to "-0.0000", which the comparison below puts right.
    std::snprintf(buf, sizeof buf, "%.4f", v == 0 ? 0.0 : v); // no "-0.0000"
    std::string s = buf;
    return s == "-0.0000" ? "0.0000" : s;
}

std::string TsEdDisplay::point(const TsGePoint3d& p) { return number(p.x) + "," + number(p.y) + "," + number(p.z); }

void TsEdDisplay::reset()
{
    // The key counter is not set back here, so transients added after a reset go on with higher
    // keys.
    mEvents.clear();
    mLogOn = false;
    mPictureFile.clear();
    mTransients.clear();
    mVectors.clear();
}

void TsEdDisplay::graphics(const std::string& text)
{
    // Stored whether or not the log is on; the switch governs only the echo to the output.
    record("graphics " + text);
    if (mLogOn) {
        TsRnOutput& out = TsRnOutput::instance();
        out.endLine();
        out.write("[graphics] " + text + "\n");
    }
}

void TsEdDisplay::setLogOn(bool on)
{
    // Switching the log off also forgets the picture file, so switching it on again does not
    // resume writing pictures by itself.
    mLogOn = on;
    if (!on)
        mPictureFile.clear();
}

bool TsEdDisplay::writePicture(const std::string& file, std::string& why) const
{
    // The writer is optional. Without one the reason is given here; otherwise the writer has to
    // fill in why itself.
    if (!mPictureWriter) {
        why = "the host draws no pictures";
        return false;
    }
    return mPictureWriter(file, why);
}

void TsEdDisplay::flush()
{
    // The flush event is recorded even when no picture follows. A picture needs both the log on
    // and a file name, and a failure to write it is only reported as text, since flush returns
    // nothing.
    graphics("flush");
    if (!mLogOn || mPictureFile.empty())
        return;
    std::string why;
    if (!writePicture(mPictureFile, why))
        TsRnOutput::instance().write("GRAPHLOG cannot write " + mPictureFile + ": " + why + "\n");
}

int TsEdDisplay::addTransient(const TsEdTransient& t)
{
    // Each call uses up a key, so a key is not handed out again here even if its transient has
    // gone.
    const int key = mNextKey++;
    mTransients.emplace(key, t);
    return key;
}

void TsEdDisplay::glyph(const char* verb, const TsDbEntity& entity, const TsGePoint3d& at, const std::string& text)
{
    const char* cls = entity.isA() != nullptr ? entity.isA()->name() : "TsDbEntity";
    // Only x and y are written, to four decimals, as in 1.0000,2.0000; the height is left out.
    graphics(std::string("glyph ") + verb + " " + cls + " " + entity.objectId().handle().toString() + " " +
             number(at.x) + "," + number(at.y) + " \"" + text + "\"");
}

void TsEdDisplay::tempEntity(const TsDbEntity& entity, bool added)
{
    const char* cls = entity.isA() != nullptr ? entity.isA()->name() : "TsDbEntity";
    std::string line =
        std::string(added ? "temp add " : "temp remove ") + cls + " " + entity.objectId().handle().toString();
    if (added) {
        // The entity is drawn into a recorder to learn where it lies and what text it shows. A
        // removal skips this and logs only class and handle.
        TsGiRecordingDraw draw;
        draw.drawEntity(&entity);
        const TsGiPrimitive* text = nullptr;
        // The box starts inside out, with lo at the largest double and hi at its negative, so the
        // first point taken sets both. If nothing is taken, lo stays above hi, which the test
        // further down uses to detect an empty drawing.
        double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max()};
        double hi[3] = {-lo[0], -lo[1], -lo[2]};
        auto take = [&](const TsGePoint3d& q) {
            const double c[3] = {q.x, q.y, q.z};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
        };
        for (const TsGiPrimitive& p : draw.primitives()) {
            if (p.kind == TsGiPrimitive::kText && text == nullptr)
                text = &p;
            // These kinds add only their centre and not their extent: a circle about 5,5 with
            // radius 100 widens the box just to 5,5.
            if (p.kind == TsGiPrimitive::kCircle || p.kind == TsGiPrimitive::kCircularArc ||
                p.kind == TsGiPrimitive::kText)
                take(p.center);
            for (const TsGePoint3d& q : p.points)
                take(q);
        }
        // The first text's position wins over the box. Without text the middle of the box is used:
        // points 0,0,0 and 4,2,0 give "2.0000,1.0000,0.0000". With neither, the point keeps its
        // default value.
        TsGePoint3d at;
        if (text != nullptr)
            at = text->center;
        else if (lo[0] <= hi[0])
            at.set((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
        line += " " + point(at);
        if (text != nullptr)
            line += " \"" + text->text + "\"";
    }
    graphics(line);
}

int TsEdDisplay::count(const std::string& kind) const
{
    int n = 0;
    // The kind must end at a space or at the end of the event: "graphics" counts "graphics flush",
    // but "graph" does not. Several words work too, as in "graphics vectors".
    for (const std::string& e : mEvents)
        if (e.compare(0, kind.size(), kind) == 0 && (e.size() == kind.size() || e[kind.size()] == ' '))
            ++n;
    return n;
}

int tsedRedraw(const tds_name ent, int mode)
{
    if (mode < 0 || mode > 4)
        return TSRT_ERROR;
    std::string what = "all";
    TsDbObjectId id;
    // A null name or one with both parts 0 means the whole drawing. Any other name must resolve
    // before something is recorded, so a bad one leaves no event.
    if (ent != nullptr && !(ent[0] == 0 && ent[1] == 0)) {
        if (tsdbGetObjectId(id, ent) != Tsrn::eOk || id.isNull())
            return TSRT_ERROR;
        what = id.handle().toString();
    }
    TsEdDisplay& display = TsEdDisplay::instance();
    display.record("redraw " + what + " " + std::to_string(mode));
    TsDbEntity* e = nullptr;
    // An entity that cannot be opened is passed over: the event stands and the result is still
    // TSRT_NORM. Modes 0 and 2, and mode 1 for a single entity, go no further than the record.
    if ((mode == 3 || mode == 4) && !id.isNull() && tsdbOpenObject(e, id, TsDb::kForRead) == Tsrn::eOk) {
        // The entity's own highlight state, which the display log hears of.
        if (mode == 3)
            e->highlight();
        else
            e->unhighlight();
        e->close();
    } else if (mode == 1 && id.isNull()) {
        display.clearVectors(); // a full redraw leaves no temporary vectors
    }
    return TSRT_NORM;
}

int tsedUpdateDisplay()
{
    TsEdDisplay::instance().record("update");
    return TSRT_NORM;
}

int tsedGrVecs(const resbuf* vlist, tds_matrix)
{
    // Runs of segments of one colour, each a line of the log.
    std::vector<std::vector<TsEdVector>> runs;
    // Fetched once, so every point of the list is converted with the same coordinate system.
    TsGeMatrix3d ucs;
    tsedGetCurrentUCS(ucs);
    short color = 7;
    bool haveFrom = false;
    TsGePoint3d from;
    int n = 0;
    for (const resbuf* r = vlist; r; r = r->rbnext) {
        // A colour holds until the next one. It is read when a segment's second point arrives, so
        // a colour placed between two endpoints already applies to that segment.
        if (r->restype == TSRT_SHORT) {
            color = r->resval.rint;
            continue;
        }
        if (r->restype != TSRT_POINT && r->restype != TSRT_3DPOINT)
            continue;
        const double* q = r->resval.rpoint;
        // Checked before the display is touched, so a bad point anywhere in the list means that no
        // vector is added. The third coordinate is examined only for 3D points.
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || (r->restype == TSRT_3DPOINT && !std::isfinite(q[2])))
            return TSRT_ERROR;
        // Vectors come in user coordinates; the display keeps them in world ones.
        TsGePoint3d p(q[0], q[1], r->restype == TSRT_3DPOINT ? q[2] : 0.0);
        p.transformBy(ucs);
        ++n;
        if (!haveFrom) {
            from = p;
            haveFrom = true;
            continue;
        }
        haveFrom = false;
        // A run ends where the colour changes: segments coloured 1, 1, 2, 1 make three runs, of 2,
        // 1 and 1 segments. No run is ever empty, which makes front() valid here and below.
        if (runs.empty() || runs.back().front().color != color)
            runs.emplace_back();
        runs.back().push_back({from, p, color});
    }
    // Points pair up into segments, so an odd count such as 5 leaves a start without an end and
    // the whole list is refused.
    if (n % 2 != 0)
        return TSRT_ERROR;
    TsEdDisplay& display = TsEdDisplay::instance();
    display.record("grvecs " + std::to_string(n / 2));
    for (const std::vector<TsEdVector>& run : runs) {
        display.addVectors(run);
        display.graphics("vectors " + std::to_string(run.size()) + " colour " + std::to_string(run.front().color));
    }
    return TSRT_NORM;
}

int tsedGrDraw(const double* from, const double* to, int color, int highlight)
{
    if (from == nullptr || to == nullptr)
        return TSRT_ERROR;
    TsEdDisplay::instance().record("grdraw " + std::to_string(color));
    return TSRT_NORM;
}

int tsedTextScr()
{
    TsEdDisplay::instance().record("textscr");
    return TSRT_NORM;
}

int tsedGraphScr()
{
    TsEdDisplay::instance().record("graphscr");
    return TSRT_NORM;
}

// Model and paper space inside a layout only (TILEMODE 0); CVPORT tells which.
static int switchSpace(short viewport, const char* what)
{
    TsRnSysVars& v = TsRnSysVars::instance();
    // Refused before CVPORT is written, so a failed switch changes neither the variable nor the
    // log.
    if (v.getInt("TILEMODE", 1) != 0)
        return TSRT_ERROR;
    v.setInternal("CVPORT", TsRnVarValue::ofShort(viewport));
    TsEdDisplay::instance().record(what);
    return TSRT_NORM;
}

// The viewport numbers are fixed: 2 for model space and 1 for paper space, whatever CVPORT held
// before.
int tsedMspace() { return switchSpace(2, "mspace"); }
int tsedPspace() { return switchSpace(1, "pspace"); }
