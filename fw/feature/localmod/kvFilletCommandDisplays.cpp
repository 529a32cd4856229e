// The fillet command's radius displays: labels on the chain's vertices and on
// intermediate radius points while a fillet is defined, each holding the radius
// text the user gave for its place.
#include "feature/localmod/kvFilletCommand.h"

#include "feature/localmod/FwFilletChain.h"
#include "feature/localmod/TsFwFillet.h"

#include "app/TsFwAppl.h"
#include "select/FwFeedbackGraphics.h"
#include "select/FwTopologyPick.h"
#include "select/TsFwRadiusDisplay.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbObject.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The kernel's position and the drawing's TsGePoint3d are separate types, so points cross between
// them here. Only the coordinates are copied and no transform is applied; callers that draw in
// model space apply mTransform themselves.
TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
position toPosition(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

// With erase false only the temporary graphic goes and the object stays in the database. The null
// and erased test comes first because a display may already be gone by the time the command cleans
// up.
void eraseDisplay(const TsDbObjectId& id, bool erase)
{
    if (id.isNull() || id.isErased())
        return;
    DbUtil::removeEntTempGraphic(id);
    TsDbObject* o = nullptr;
    if (erase && tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
        o->erase();
        o->close();
    }
}

// A display of the command (no parameter, feature or part) added to model space as
// a temporary graphic; null when it cannot be added.
TsDbObjectId addDisplay(const TsGePoint3d& at, const std::string& text, const std::string& radius, double edgeParam)
{
    // The three null ids are the missing parameter, feature and part.
    auto* d = new TsFwRadiusDisplay(TsDbObjectId(), TsDbObjectId(), TsDbObjectId(), at, text, radius, 0, edgeParam);
    TsDbObjectId id;
    if (DbUtil::addMspaceEntity(tsrnCurrentDatabase(), d, id) != Tsrn::eOk) {
        // The database did not take the object, so it is still owned here and must be deleted.
        // After a successful add the database owns it, and it may only be closed.
        delete d;
        return TsDbObjectId();
    }
    d->close();
    DbUtil::makeEntTempGraphic(id);
    return id;
}

// Runs f on the display while it is open for write, then closes it. A display that cannot be
// opened is skipped silently, so callers get no sign that nothing was changed.
template <class F>
void withDisplay(const TsDbObjectId& id, F&& f)
{
    TsFwRadiusDisplay* d = nullptr;
    if (tsdbOpenObject(d, id, TsDb::kForWrite) == Tsrn::eOk) {
        f(*d);
        d->close();
    }
}

// Gives -1 for a display that cannot be opened, which is also the value makeRadiusDisplays stores
// for a display at a vertex. Callers therefore treat a negative result as "not an intermediate
// point".
double edgeParamOf(const TsDbObjectId& id)
{
    TsFwRadiusDisplay* d = nullptr;
    double p = -1;
    if (tsdbOpenObject(d, id, TsDb::kForRead) == Tsrn::eOk) {
        p = d->edgeParam();
        d->close();
    }
    return p;
}

std::string radiusOf(const TsDbObjectId& id)
{
    TsFwRadiusDisplay* d = nullptr;
    std::string r;
    if (tsdbOpenObject(d, id, TsDb::kForRead) == Tsrn::eOk) {
        r = d->radius();
        d->close();
    }
    return r;
}

} // namespace

int kvFilletCommand::makeRadiusDisplays()
{
    // The old displays go first, so a later return of 0 leaves either none or only the new ones
    // added so far. Those are already in mDisplays, where destroyRadiusDisplays can find them.
    destroyRadiusDisplays(1);
    // The transform is kept because addRadiusDisplays needs the same one to place its points
    // beside these displays.
    mTransform = FwSelect::activePartInstance().cachedTransform();
    const std::string prefix = TsFwAppl::getMessage(729);
    std::vector<TsGePoint3d> points;
    std::string value = kNotGiven;
    std::string label = prefix + (mKind == TsFwFillet::kTwoEnds ? "0" : "*");
    if (mKind == TsFwFillet::kPerChain) {
        for (int i = 0; i < mEdges.count(); ++i)
            if (auto* e = dynamic_cast<EDGE*>(mEdges[i]))
                points.push_back(toPoint(e->mid_pos()));
        value = radius(1, mKind, 0);
        label = prefix + radius(1, mKind, 1);
    } else {
        FwLocalMod::FilletChain chain;
        if (!chain.build(mEdges))
            return 0;
        for (const position& v : chain.vertices)
            points.push_back(toPoint(v));
    }
    for (TsGePoint3d at : points) {
        at.transformBy(mTransform);
        // The edge parameter -1 marks a display that is no intermediate point; delRadiusDisplay
        // and radiusPointsFromDisplays rely on it.
        const TsDbObjectId id = addDisplay(at, label, value, -1.0);
        if (id.isNull())
            return 0;
        mDisplays.push_back(id);
    }
    FwSelect::FwFlushGraphics();
    return 1;
}

// Rebuilds the chain from the edge list on each call, so it follows the present edges. The point
// comes back without mTransform applied. A value that is not finite, or a chain that cannot be
// built, gives false and leaves the point untouched.
bool kvFilletCommand::evalPoint(double x, TsGePoint3d& point) const
{
    FwLocalMod::FilletChain chain;
    position p;
    if (!std::isfinite(x) || !chain.build(mEdges) || !chain.pointAt(x, p))
        return false;
    point = toPoint(p);
    return true;
}

int kvFilletCommand::addRadiusDisplays(EDGE* edge, const TsGePoint3d& picked)
{
    FwLocalMod::FilletChain chain;
    if (edge == nullptr || !chain.build(mEdges))
        return 0;
    // The chain's segment whose ends are the edge's, either way round.
    const auto same = [](const position& a, const position& b) { return (a - b).len() < resabs; };
    int segment = -1;
    bool reversed = false;
    for (int i = 0; i + 1 < chain.vertexCount() && segment < 0; ++i) {
        if (same(chain.vertices[i], edge->start_pos()) && same(chain.vertices[i + 1], edge->end_pos()))
            segment = i;
        else if (same(chain.vertices[i], edge->end_pos()) && same(chain.vertices[i + 1], edge->start_pos()))
            segment = i, reversed = true;
    }
    if (segment < 0 || edge->geometry() == nullptr)
        return 0;
    const curve& c = edge->geometry()->equation();
    position foot;
    double t = edge->start_param();
    c.point_perp(toPosition(picked), foot, &t);
    const double t0 = edge->start_param(), t1 = edge->end_param();
    // On a periodic curve the foot's parameter can lie whole periods away from the edge's range.
    // With a range of 5 to 7, a period of 6.28 and a foot at 0.5, one step up gives 6.78, which
    // lies 0.89 of the way along the edge.
    if (c.periodic() && c.param_period() > 0) {
        while (t < std::min(t0, t1))
            t += c.param_period();
        while (t > std::max(t0, t1))
            t -= c.param_period();
    }
    double value = std::fabs(t1 - t0) > 0 ? (t - t0) / (t1 - t0) : 0.5;
    // Written as a negated range test so that a NaN also falls back to the middle of the edge.
    if (!(value >= 0 && value <= 1))
        value = 0.5;
    // Positions are counted along the chain, so an edge that runs against it has its fraction
    // turned round: 0.3 becomes 0.7.
    if (reversed)
        value = 1 - value;

    const std::string prefix = TsFwAppl::getMessage(729);
    const bool perChain = mKind == TsFwFillet::kPerChain;
    TsGePoint3d at;
    if (!evalPoint(segment + value, at))
        return 0;
    at.transformBy(mTransform);
    // The display is drawn before the prompt, so the user sees the place being asked about. It
    // joins mDisplays only once a percentage is accepted; until then a cancel has just this one
    // object to erase, and the spacing test cannot compare it with itself.
    const TsDbObjectId id = addDisplay(at, prefix + (perChain ? radius(1, mKind, 1) : std::string("*")),
                                       perChain ? radius(1, mKind, 0) : std::string(kNotGiven), -1.0);
    FwSelect::FwFlushGraphics();
    if (id.isNull())
        return 0;
    for (;;) {
        // A pick close to a vertex is pulled inside the permitted range: 0.02 is offered as 5
        // percent.
        value = std::clamp(value, 0.05, 0.95);
        const int offered = static_cast<int>(std::lround(value * 100));
        char prompt[200];
        std::snprintf(prompt, sizeof prompt, TsFwAppl::getMessage(719).c_str(), offered);
        char text[133] = {};
        const int rc = tsedGetString(0, prompt, text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR) {
            eraseDisplay(id, true);
            FwSelect::FwFlushGraphics();
            return 1;
        }
        // An empty answer takes the offered whole percentage, not the exact pick: a pick at 0.333
        // is stored as 0.33.
        double percent = offered;
        if (rc == TSRT_NORM && text[0] != '\0') {
            char* end = nullptr;
            percent = std::strtod(text, &end);
            // Trailing characters are refused as well as text that is no number, so "30x" asks
            // again with the same offer.
            if (end == text || *end != '\0' || !(percent >= 5 && percent <= 95)) {
                tsutPrintf("\nThe value must be a number from 5 to 95.");
                continue;
            }
        }
        value = percent / 100;
        // Positions are segment plus fraction, so 30 percent along segment 2 is compared as 2.3,
        // and points on other segments are covered by the same test. Vertex displays hold -1 and
        // are passed over. After a refusal the loop offers the refused percentage again.
        const bool taken = std::any_of(mDisplays.begin(), mDisplays.end(), [&](const TsDbObjectId& other) {
            const double p = edgeParamOf(other);
            return p >= 0 && std::fabs(p - (segment + value)) < TsFwFillet::mEdgeParamTol;
        });
        if (!taken)
            break;
        tsutPrintf("%s", TsFwAppl::getMessage(731).c_str());
    }
    if (!evalPoint(segment + value, at))
        at = TsGePoint3d();
    at.transformBy(mTransform);
    // Replaces the -1 the display was made with, which turns it into an intermediate point, and
    // moves it to the accepted place.
    withDisplay(id, [&](TsFwRadiusDisplay& d) { d.setEdgeParamAndPosition(segment + value, at); });
    mDisplays.push_back(id);
    return 1;
}

// The index counts from 0 while the current number counts from 1. Deleting index 2 removes number
// 3: a current 3 becomes -1, a current 5 becomes 4, and a current 2 stays.
void kvFilletCommand::delRadiusDisplay(int index)
{
    if (index < 0 || index >= static_cast<int>(mDisplays.size()))
        return;
    if (!(edgeParamOf(mDisplays[index]) > 0))
        return;
    eraseDisplay(mDisplays[index], true);
    mDisplays.erase(mDisplays.begin() + index);
    // The current number never names a removed display: it follows its display.
    if (mCurrentDisplay == index + 1)
        mCurrentDisplay = -1;
    else if (mCurrentDisplay > index + 1)
        --mCurrentDisplay;
    FwSelect::FwFlushGraphics();
}

void kvFilletCommand::destroyRadiusDisplays(int erase)
{
    for (const TsDbObjectId& id : mDisplays)
        eraseDisplay(id, erase != 0);
    // Noted before the list is emptied, so that the graphics are flushed only when there was
    // something to remove.
    const bool any = !mDisplays.empty();
    mDisplays.clear();
    mCurrentDisplay = -1;
    if (any)
        FwSelect::FwFlushGraphics();
}

bool kvFilletCommand::checkRadiusDisplays()
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(mDisplays.size()) && found < 0; ++i)
        if (radiusOf(mDisplays[i]) != kNotGiven)
            found = i;
    if (found < 0)
        return false;
    if (found > 0 && mKind != TsFwFillet::kTwoEnds) {
        // The given radius nearest the chain's start among those before the found one.
        int from = found;
        double least = 0;
        for (int i = 0; i < found; ++i) {
            const double p = edgeParamOf(mDisplays[i]);
            if (p >= 0 && radiusOf(mDisplays[i]) != kNotGiven && (from == found || p < least))
                from = i, least = p;
        }
        const std::string r = radiusOf(mDisplays[from]);
        setDisplayRadius(0, r);
    }
    return true;
}

// Also true when there is no current display, so a true result does not mean that
// currentRadiusDisplay gives a usable id.
bool kvFilletCommand::isRadiusDisplayAtVertex() const
{
    const TsDbObjectId current = currentRadiusDisplay();
    return current.isNull() || !(edgeParamOf(current) > 0);
}

TsDbObjectId kvFilletCommand::currentRadiusDisplay() const
{
    // A current number of 0 or -1 names no display.
    if (mCurrentDisplay < 1 || mCurrentDisplay > static_cast<int>(mDisplays.size()))
        return TsDbObjectId();
    return mDisplays[mCurrentDisplay - 1];
}

// Stores the number counted from 1, or 0 for a display that is not in the list, which
// currentRadiusDisplay then reports as a null id.
void kvFilletCommand::setRadiusDisplay(const TsDbObjectId& display)
{
    const auto it = std::find(mDisplays.begin(), mDisplays.end(), display);
    mCurrentDisplay = it == mDisplays.end() ? 0 : static_cast<int>(it - mDisplays.begin()) + 1;
}

void kvFilletCommand::setDisplayRadius(int index, const std::string& text)
{
    if (index < 0 || index >= static_cast<int>(mDisplays.size()))
        return;
    withDisplay(mDisplays[index], [&](TsFwRadiusDisplay& d) {
        d.setRadius(text);
        // The stored radius keeps the "0." text while the label shows "*" in its place, so code
        // that tests for a missing radius must read the radius and not the label.
        d.setDisplayText(TsFwAppl::getMessage(729) + (text == kNotGiven ? std::string("*") : text));
    });
}

void kvFilletCommand::setChainRadius(int chain, const std::string& text)
{
    // The displays stand at the middles of the edges, in edge order.
    const std::vector<int> chains = edgeChains();
    // Counts only the entries that are edges, as makeRadiusDisplays does when it adds one display
    // for each, so the number stays in step with mDisplays even if the list holds something else.
    int display = 0;
    for (int i = 0; i < mEdges.count(); ++i) {
        if (dynamic_cast<EDGE*>(mEdges[i]) == nullptr)
            continue;
        if (chains[i] == chain)
            setDisplayRadius(display, text);
        ++display;
    }
}

void kvFilletCommand::radiusPointsFromDisplays()
{
    mPointPositions.clear();
    mPointTexts.clear();
    // In order along the chain: the fillet takes its first and last as the chain's ends.
    std::vector<std::pair<double, std::string>> points;
    int vertex = 0;
    for (const TsDbObjectId& id : mDisplays) {
        const double p = edgeParamOf(id);
        // Vertex displays are numbered by their order in mDisplays, which holds them in chain
        // order ahead of the points added later. Three vertices followed by points at 1.3 and 0.6
        // give 0, 1, 2, 1.3, 0.6, which the sort turns into 0, 0.6, 1, 1.3, 2.
        points.emplace_back(p >= 0 ? p : static_cast<double>(vertex++), radiusOf(id));
    }
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [p, text] : points) {
        mPointPositions.push_back(p);
        mPointTexts.push_back(text);
    }
}
