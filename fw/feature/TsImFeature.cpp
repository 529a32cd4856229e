/*
 * Draws features as polylines held in a separate display object in the database. In exact mode the
 * feature's edges are turned into polylines; in approximate mode its extents become a wire box.
 * The constructors obtain the display first, since every method that adds points needs its id.
 * Changes go through withDisplay, which opens the display for a single step and closes it again.
 */
#include "feature/TsImFeature.h"

#include "feature/FwFeatureListUtil.h"
#include "feature/TsImFeatureDisplay.h"

#include <tsdb/entities/TsDbExtents.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/VectorizeCurve.h>

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int kFullCurveSegments = 100;

TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
} // namespace

// Returns false without calling f when there is no display or it cannot be opened. The display
// stays open for writing while f runs, so f should work on the reference it gets and not call
// methods such as clear that open the display again.
template <class F>
bool TsImFeature::withDisplay(F f) const
{
    TsImFeatureDisplay* display = nullptr;
    if (displayId().isNull() || tsdbOpenObject(display, displayId(), TsDb::kForWrite) != Tsrn::eOk)
        return false;
    f(*display);
    display->close();
    return true;
}

TsImFeature::TsImFeature(bool approximate) : mApproximate(approximate) { obtainDisplay(nullptr); }

// The delegated constructor has obtained the display before the body asks for points.
TsImFeature::TsImFeature(const DbRef__TsFwFeature& feature, bool approximate) : TsImFeature(approximate)
{
    setPointsFromFeature(feature, true);
}

TsImFeature::TsImFeature(const TsFwFeatureTsMeDbRefArray& features, bool approximate) : TsImFeature(approximate)
{
    setPointsFromFeatures(features, true);
}

TsImFeature::TsImFeature(const TsImFeature& other) : TsImSymbol(other), mApproximate(other.mApproximate)
{
    TsImFeatureDisplay* source = nullptr;
    // The source stays open from here until its content has been copied. If it cannot be opened,
    // the new symbol gets a display without copied content.
    const bool opened =
        !other.displayId().isNull() && tsdbOpenObject(source, other.displayId(), TsDb::kForRead) == Tsrn::eOk;
    obtainDisplay(opened ? source : nullptr);
    if (opened) {
        withDisplay([&](TsImFeatureDisplay& d) { d.copy(*source); });
        source->close();
    }
}

TsImFeature& TsImFeature::operator=(const TsImFeature& other)
{
    TsImSymbol::operator=(other);
    mApproximate = other.mApproximate;
    return *this;
}

TsImFeature::~TsImFeature() { clear(); }

void TsImFeature::obtainDisplay(const TsImSymbolDisplay* other)
{
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    const TsDbObjectId space = TsImSymbolDisplay::currSpace();
    // When the base class obtains no display there is nothing to link back to this symbol.
    if (!TsImSymbol::obtainDisplay(db, space, TsImFeatureDisplay::desc(), other))
        return;
    withDisplay([&](TsImFeatureDisplay& d) { d.setParentSymbol(this); });
}

bool TsImFeature::setPointsFromFeature(const DbRef__TsFwFeature& feature, bool clearFirst)
{
    if (feature.isNull())
        return false;
    if (!mApproximate) {
        ENTITY_LIST edges;
        // Returning before setPointsFromEdgeList leaves the earlier lines in place when the
        // feature has no edges, as clearing happens only there.
        if (getFeatureEdges(feature, edges) < 1)
            return false;
        setPointsFromEdgeList(edges, clearFirst);
        return true;
    }
    TsDbExtents extents;
    if (!FwFeatureListUtil::featureExtents(feature, extents))
        return false;
    return setPointsFromExtents(extents, clearFirst);
}

bool TsImFeature::setPointsFromFeatures(const TsFwFeatureTsMeDbRefArray& features, bool clearFirst)
{
    // Approximate mode draws one box around all the features together, and those without extents
    // are left out of it.
    if (mApproximate) {
        TsDbExtents merged;
        bool any = false;
        for (int i = 0; i < features.length(); ++i) {
            TsDbExtents e;
            if (FwFeatureListUtil::featureExtents(features[i], e)) {
                merged.addExt(e);
                any = true;
            }
        }
        return any && setPointsFromExtents(merged, clearFirst);
    }
    bool result = false;
    // Clearing is limited to index 0, as clearing for each feature would leave only the last one's
    // lines.
    for (int i = 0; i < features.length(); ++i)
        if (setPointsFromFeature(features[i], clearFirst && i == 0))
            result = true;
    return result;
}

void TsImFeature::setPointsFromEdgeList(const ENTITY_LIST& edges, bool clearFirst)
{
    if (clearFirst)
        clear();
    for (int i = 0; i < edges.count(); ++i)
        if (auto* edge = dynamic_cast<EDGE*>(edges[i]))
            setPointsFromEdge(edge);
}

void TsImFeature::setPointsFromEdge(const EDGE* edge)
{
    if (!edge || displayId().isNull())
        return;
    auto points = std::make_unique<TsImFeatureDisplay::Polyline>();
    points->reserve(8);
    const CURVE* geometry = edge->geometry();
    // An edge without geometry gets type -1, matches no branch and adds nothing.
    const int type = geometry ? geometry->equation().type() : -1;
    if (type == straight_type) {
        points->push_back(toPoint(edge->start_pos()));
        points->push_back(toPoint(edge->end_pos()));
    } else if (type == ellipse_type || type == intcurve_type) {
        const curve& c = geometry->equation();
        double start = edge->start_param(), end = edge->end_param();
        // A reversed edge counts its parameters against the curve, so both are negated and
        // swapped: -2 to -0.5 becomes 0.5 to 2.
        if (edge->sense() == REVERSED) {
            const double s = start;
            start = -end;
            end = -s;
        }
        // An edge that crosses the seam of a closed curve ends below its start. On a period of
        // 6.28, 5 to 1 becomes 5 to 7.28.
        if (end < start)
            end += c.param_period();
        const double range = c.param_range().length();
        // The number of segments follows the edge's share of the curve's range. A third of it
        // gives 33.3, rounded up to 34 segments and 35 sample slots. A range of zero gives 0, so
        // nothing is sampled.
        const double segments = range > 0 ? std::ceil((end - start) * kFullCurveSegments / range) : 0;
        // Checked while still a double, so that neither the conversion to int nor the buffer size
        // can get out of hand; a NaN fails the test too.
        if (segments >= 1 && segments <= 1e6) {
            const int n = static_cast<int>(segments);
            std::vector<position> sampled(static_cast<std::size_t>(n) + 1);
            const int got = vectorize_curve(c, n, start, end, sampled.data());
            // The whole run, its start included, so that an arc's image reaches its end points.
            if (got > 1)
                for (int i = 0; i < got; ++i)
                    points->push_back(toPoint(sampled[static_cast<std::size_t>(i)]));
        }
    }
    if (points->empty())
        return;
    // The display takes over the points; if it cannot be opened, they are freed with the local
    // pointer.
    withDisplay([&](TsImFeatureDisplay& d) { d.appendPolyline(std::move(points)); });
}

bool TsImFeature::setPointsFromExtents(const TsDbExtents& extents, bool clearFirst)
{
    if (clearFirst)
        clear();
    const TsGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // Corners 0 to 3 go round the side at the lowest y, and 4 to 7 lie on the side at the highest
    // y, with 4 opposite 3 and 7 opposite 0.
    const TsGePoint3d p[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
        {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
    };
    // Each run traces one side of the box by corner index. The first is left open, as its missing
    // edge from 3 to 0 is drawn by the second run.
    const std::vector<std::vector<int>> runs = {
        {0, 1, 2, 3}, {0, 3, 4, 7, 0}, {2, 3, 4, 5, 2}, {4, 5, 6, 7, 4}, {1, 2, 5, 6, 1}, {0, 1, 6, 7, 0},
    };
    return withDisplay([&](TsImFeatureDisplay& d) {
        for (const auto& run : runs) {
            auto polyline = std::make_unique<TsImFeatureDisplay::Polyline>();
            for (int k : run)
                polyline->push_back(p[k]);
            d.appendPolyline(std::move(polyline));
        }
    });
}

// Does nothing when there is no display, so the destructor can call it in any state.
void TsImFeature::clear()
{
    withDisplay([](TsImFeatureDisplay& d) { d.clear(); });
}

bool TsImFeature::isEmpty() const
{
    TsImFeatureDisplay* display = nullptr;
    // A missing display, or one that cannot be opened, counts as empty.
    if (displayId().isNull() || tsdbOpenObject(display, displayId(), TsDb::kForRead) != Tsrn::eOk)
        return true;
    const bool empty = display->polylines() == nullptr;
    display->close();
    return empty;
}

bool TsImFeature::transformBy(const TsGeMatrix3d& xform)
{
    // This value remains when the display cannot be opened, so the method then returns false.
    Tsrn::ErrorStatus es = Tsrn::eNotApplicable;
    withDisplay([&](TsImFeatureDisplay& d) { es = d.transformBy(xform); });
    return es == Tsrn::eOk;
}
