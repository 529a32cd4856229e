// Matching a re-found loop with an old one and carrying the old loop's
// segment numbers over, so that faces named after the tags keep their names.
#include "profile/TsFwProfileDescriptor.h"

#include "depid/TsFwGeometryID.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwVirtualPoint.h"

#include <algorithm>
#include <vector>

namespace {
// The origin of an entry's geometry; null when its node has no record.
const TsFwGeometryID* originOf(const DbRef<TsFwConstrainedGeometry>& entry,
                               std::vector<DbRef<TsFwVirtualGeometry>>& keepOpen)
{
    DbRef<TsFwConstrainedGeometry> node(entry.id(), TsDb::kForRead);
    if (!node.isOpen())
        return nullptr;
    // The returned pointer belongs to the opened record, so the reference goes into the caller's
    // vector, which must live as long as the pointer is used.
    keepOpen.emplace_back(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return keepOpen.back().isOpen() ? &keepOpen.back()->getGeometryID() : nullptr;
}

// A null origin may be the shared null object itself or merely equal to it. Callers set both
// aside, since two entries without an origin would otherwise look the same.
bool isNullId(const TsFwGeometryID& id)
{
    return &id == &TsFwGeometryID::nullID() || id.isEqual(TsFwGeometryID::nullID()) != 0;
}

bool isPoint(const DbRef<TsFwConstrainedGeometry>& entry)
{
    DbRef<TsFwConstrainedGeometry> node(entry.id(), TsDb::kForRead);
    return node.isOpen() && TsFwConstrainedPoint::cast(node.get()) != nullptr;
}

// The geometry joined to a node through its constraints, in connection order.
std::vector<TsDbObjectId> connectedGeometry(const TsDbObjectId& node)
{
    std::vector<TsDbObjectId> out;
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    if (!g.isOpen())
        return out;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    g->getConnectedConstraints(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray held;
        c->getConnectedGeometry(held);
        // The node itself and repeats are skipped. First-seen order is kept because migrateIndexTo
        // settles on the first neighbour that fits.
        for (int k = 0; k < held.length(); ++k)
            if (held[k].id() != node && std::find(out.begin(), out.end(), held[k].id()) == out.end())
                out.push_back(held[k].id());
    }
    return out;
}

// The implicit point types by which the point node sits on the curve record.
std::vector<int> typesOn(const TsDbObjectId& pointNode, const TsDbObjectId& curveRecord)
{
    std::vector<int> types;
    DbRef<TsFwConstrainedPoint> p(pointNode, TsDb::kForRead);
    if (!p.isOpen())
        return types;
    DbRefTsMeValArray<TsFwVirtualPoint> points;
    p->getPointList(points);
    for (int i = 0; i < points.length(); ++i) {
        DbRef<TsFwVirtualPoint> vp(points[i].id(), TsDb::kForRead);
        // Other kinds of point, and implicit points on other curves, say nothing about which end
        // of this curve the node sits at.
        const auto* ip = vp.isOpen() ? TsFwVirtualImplicitPoint::cast(vp.get()) : nullptr;
        if (ip != nullptr && ip->refTsFwVirtualCurve().id() == curveRecord)
            types.push_back(static_cast<int>(ip->type()));
    }
    return types;
}

// A node that does not open gives a null id.
TsDbObjectId recordOf(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId();
}
} // namespace

// Compares origins as a set, so the start and direction of the loops do not matter.
int TsFwProfileDescriptor::operator==(const TsFwProfileDescriptor& other) const
{
    if (length() != other.length() || mIndex.length() != other.mIndex.length())
        return 0;
    std::vector<DbRef<TsFwVirtualGeometry>> open;
    std::vector<const TsFwGeometryID*> mine;
    for (int i = 0; i < length(); ++i)
        if (const TsFwGeometryID* id = originOf(mGeometry[i], open); id != nullptr && !isNullId(*id))
            mine.push_back(id);
    for (int i = 0; i < other.length(); ++i) {
        const TsFwGeometryID* id = originOf(other.mGeometry[i], open);
        // An entry of the other loop without a record makes the loops unequal, while a null origin
        // is merely passed over.
        if (id == nullptr)
            return 0;
        if (isNullId(*id))
            continue;
        bool found = false;
        for (const TsFwGeometryID* m : mine)
            found = found || m->isEqual(*id) != 0;
        if (!found)
            return 0;
    }
    return 1;
}

// In the lenient case entries without a record or origin are skipped, and the first shared origin
// is enough. Loops with no origins at all give 0 there.
int TsFwProfileDescriptor::isMatch(const TsFwProfileDescriptor& other, int sameLoopCount) const
{
    if (sameLoopCount == 0)
        return *this == other;
    std::vector<DbRef<TsFwVirtualGeometry>> open;
    std::vector<const TsFwGeometryID*> mine;
    for (int i = 0; i < length(); ++i)
        if (const TsFwGeometryID* id = originOf(mGeometry[i], open); id != nullptr && !isNullId(*id))
            mine.push_back(id);
    for (int i = 0; i < other.length(); ++i) {
        const TsFwGeometryID* id = originOf(other.mGeometry[i], open);
        if (id == nullptr || isNullId(*id))
            continue;
        for (const TsFwGeometryID* m : mine)
            if (m->isEqual(*id) != 0)
                return 1;
    }
    return 0;
}

// Runs on the old loop and changes next. Curve pairs must already be in the match lists. Curves
// are numbered first, then points by way of the matched curves; the point pairs this adds are
// needed to find the old start, and replaced curves come last because they rely on the points'
// numbers and final order.
void TsFwProfileDescriptor::migrateIndexTo(TsFwProfileDescriptor& next, TsFwConstrainedGeometryTsMeDbRefArray& oldMatches,
                                           TsFwConstrainedGeometryTsMeDbRefArray& newMatches) const
{
    // Starting above both loops keeps fresh numbers clear of those in use: maxima of 7 and 5 make
    // the first fresh number 8.
    int runningMax = std::max(maxIndex(), next.maxIndex());

    // Curves: the number of the old curve they match, else a fresh one.
    for (int i = 0; i < next.length(); ++i) {
        if (isPoint(next.mGeometry[i]))
            continue;
        // Entry k of one list pairs with entry k of the other. The old curve must also be an entry
        // of this loop, otherwise q is -1 and a fresh number is taken.
        const int k = newMatches.find(next.mGeometry[i].id());
        const int q = k >= 0 && k < oldMatches.length() ? mGeometry.find(oldMatches[k].id()) : -1;
        next.setIndex(i, q >= 0 ? index(q) : ++runningMax);
    }

    // Points: the number of the old point at the same end of a matched curve.
    std::vector<int> given;
    for (int v = 0; v < next.length(); ++v) {
        if (!isPoint(next.mGeometry[v]))
            continue;
        const TsDbObjectId vId = next.mGeometry[v].id();
        int settledBy = -1;
        for (const TsDbObjectId& c : connectedGeometry(vId)) {
            const int k = newMatches.find(c);
            if (k < 0 || k >= oldMatches.length())
                continue;
            // The point types on the new curve are compared with those on the old one; one type in
            // common means the same end.
            const std::vector<int> types = typesOn(vId, recordOf(c));
            const TsDbObjectId oldCurve = oldMatches[k].id();
            const TsDbObjectId oldRecord = recordOf(oldCurve);
            for (const TsDbObjectId& candidate : connectedGeometry(oldCurve)) {
                if (!isPoint(DbRef<TsFwConstrainedGeometry>(candidate)))
                    continue;
                bool sameEnd = false;
                for (int t : typesOn(candidate, oldRecord))
                    sameEnd = sameEnd || std::find(types.begin(), types.end(), t) != types.end();
                if (!sameEnd)
                    continue;
                // The candidate may sit on the old curve without being an entry of the old loop.
                // Then settledBy is -1 and the next connected curve is tried.
                settledBy = mGeometry.find(candidate);
                if (settledBy >= 0) {
                    oldMatches.append(candidate);
                    newMatches.append(vId);
                }
                break;
            }
            if (settledBy >= 0)
                break;
        }
        // An old number goes to one point only. A second point that settles on the same number
        // gets a fresh one, so the two vertices do not share a tag.
        const int s = settledBy >= 0 ? index(settledBy) : 0;
        if (settledBy >= 0 && std::find(given.begin(), given.end(), s) == given.end()) {
            next.setIndex(v, s);
            given.push_back(s);
        } else {
            runningMax = next.upGradeVertexIndex(v, runningMax);
        }
    }

    // A closed loop starts where the old one started, running the same way.
    const int n = next.length();
    // A curve in last place marks next as closed; an open chain is not turned here.
    if (length() > 1 && n > 1 && !isPoint(next.mGeometry[n - 1])) {
        const int k = oldMatches.find(mGeometry[0].id());
        const int c = k >= 0 && k < newMatches.length() ? next.mGeometry.find(newMatches[k].id()) : -1;
        if (c >= 0) {
            std::vector<TsDbObjectId> ids;
            std::vector<std::int32_t> values;
            for (int i = 0; i < n; ++i) {
                ids.push_back(next.mGeometry[(c + i) % n].id());
                values.push_back(next.mIndex.length() > (c + i) % n ? next.mIndex[(c + i) % n] : 0);
            }
            // Against the old order when the matched entries after the start
            // run backwards through the old loop.
            int forward = 0, backward = 0;
            // Old positions are followed from the start at 0. For old entries P0 C1 P2 C3 met as
            // 3, 2, 1, the step to 3 counts forward and the next two backward, so 2 against 1
            // turns the loop. Met as 1, 2, 3 it stays, and a tie also leaves it.
            int lastPos = 0;
            for (int i = 1; i < n; ++i) {
                const int m = newMatches.find(ids[i]);
                const int pos = m >= 0 && m < oldMatches.length() ? mGeometry.find(oldMatches[m].id()) : -1;
                if (pos < 0)
                    continue;
                (pos > lastPos ? forward : backward) += 1;
                lastPos = pos;
            }
            if (backward > forward) {
                // The first entry stays put so that the start found above is kept; ids and values
                // are reversed alike to remain paired.
                std::reverse(ids.begin() + 1, ids.end());
                std::reverse(values.begin() + 1, values.end());
            }
            next.mGeometry.removeAll();
            next.mIndex.removeAll();
            for (int i = 0; i < n; ++i) {
                next.mGeometry.append(ids[i]);
                next.mIndex.append(values[i]);
            }
        }
    }

    // A curve replaced between two points that kept their numbers keeps the old curve's number.
    if (length() != n)
        return;
    // Compares whole stored values and gives the first old position holding the value, or -1.
    const auto oldPos = [&](int value) {
        for (int i = 0; i < mIndex.length(); ++i)
            if (mIndex[i] == value)
                return i;
        return -1;
    };
    for (int i = 1; i < n; ++i) {
        // A curve whose number occurs in the old loop has already been carried over; the fresh
        // ones remain.
        if (isPoint(next.mGeometry[i]) || oldPos(next.mIndex[i]) >= 0)
            continue;
        // The last curve of a closed loop ends at entry 0.
        const int f = i + 1 < n ? i + 1 : 0;
        if (!isPoint(next.mGeometry[i - 1]) || !isPoint(next.mGeometry[f]))
            continue;
        // Both neighbours need a number known to the old loop, otherwise the replaced curve cannot
        // be located.
        const int m = oldPos(next.mIndex[i - 1]);
        const int o = oldPos(next.mIndex[f]);
        if (m < 0 || o < 0)
            continue;
        // Old points two places apart enclose one curve. In an old loop of eight, positions 2 and
        // 4 give entry 3, and 6 and 0 give entry 7 across the wrap. The other branch covers the
        // same pairs met in opposite order.
        if (o - m == 2 || (o == 0 && length() == m + 2))
            next.mIndex[i] = mIndex[m + 1];
        else if (m - o == 2 || (m == 0 && length() == o + 2))
            next.mIndex[i] = mIndex[o + 1];
    }
}

// A loop of another class has no entries to compare and gives 0.
int TsFwProfileDescriptor::matchesLoop(const FwSketchLoop& old, int sameLoopCount) const
{
    const auto* other = dynamic_cast<const TsFwProfileDescriptor*>(&old);
    return other != nullptr ? isMatch(*other, sameLoopCount) : 0;
}

// When next is of another class, it and both match lists are left untouched.
void TsFwProfileDescriptor::carryIndicesTo(FwSketchLoop& next, TsFwConstrainedGeometryTsMeDbRefArray& oldMatches,
                                           TsFwConstrainedGeometryTsMeDbRefArray& newMatches) const
{
    if (auto* other = dynamic_cast<TsFwProfileDescriptor*>(&next))
        migrateIndexTo(*other, oldMatches, newMatches);
}
