/*
 * Sorts the loops of an end wire that are not in its ordered list, the branch loops, into kept and
 * dropped ones. classifyBranchLoops decides by where their shared edges lie along the lateral
 * curves. sortKeptLoops then merges kept around-tool loops and kept branch loops into three
 * parallel lists in ascending value. redistributeBranchLoops walks those lists from the end loops
 * and moves branch loops between kept and dropped, so its sorted input must match the lists passed
 * with it.
 */
#include "feature/sweeploft/constrainedbool/CbBranchLoops.h"

#include <gkr/tolerances.h>

#include <algorithm>

namespace Cb {

// The returned function holds a reference to the curves, so they must outlive it.
MidValue midValueOn(const LateralCurves& curves)
{
    return [&curves](const HalfEdge& h, double& v) {
        position mid = edge_mid_pos(h.edge);
        // The edge midpoint is in the body's own space; without the body's transform a moved body
        // would be measured in the wrong place.
        if (BODY* b = h.edge->body(); b != nullptr && b->transform() != nullptr)
            mid = mid * *b->transform();
        return closestLateralValue(mid, curves, v);
    };
}

std::vector<int> EndWire::branchLoops() const
{
    // Indices come out ascending, and each refers to rings, not to ordered.
    std::vector<int> out;
    for (int k = 0; k < (int)rings.size(); ++k)
        if (std::find(ordered.begin(), ordered.end(), k) == ordered.end())
            out.push_back(k);
    return out;
}

// A partner is the same edge run the other way. Indices outside rings are passed over. If `which`
// holds the half-edge's own ring, an edge that ring runs both ways matches too.
bool EndWire::partnerOn(const HalfEdge& h, const std::vector<int>& which) const
{
    for (int k : which)
        if (k >= 0 && k < (int)rings.size())
            for (const HalfEdge& o : rings[k])
                if (o.edge == h.edge && o.forward != h.forward)
                    return true;
    return false;
}

// 1 when every edge is linked, 2 when none is, 3 for a mixture and also for a ring without edges.
int branchLoopKind(const Ring& ring, const LinkTest& linked)
{
    bool set = false, empty = false;
    for (const HalfEdge& h : ring)
        (linked(h) ? set : empty) = true;
    return set && !empty ? 1 : empty && !set ? 2 : 3;
}

void classifyBranchLoops(BranchSpan span, const EndWire& wire, const std::vector<int>& endRings, double v, double w,
                         const MidValue& value, const LinkTest& linked, CbList32& kept, CbList32& dropped)
{
    const std::vector<int> branch = wire.branchLoops();
    for (int k : branch) {
        const Ring& ring = wire.rings[k];
        // A loop sharing an unlinked edge with an end ring goes into neither list.
        const bool touchesEnd = std::any_of(ring.begin(), ring.end(), [&](const HalfEdge& h) {
            return !linked(h) && wire.partnerOn(h, endRings);
        });
        if (touchesEnd)
            continue;
        int side = 0;  // 1 inside, -1 outside
        bool mixed = false;
        for (const HalfEdge& h : ring) {
            double x = 0;
            // Only edges shared between branch loops vote, and only when a value can be found for
            // them.
            if (!wire.partnerOn(h, branch) || !value(h, x))
                continue;
            int here = 0;
            // Values within resabs of a limit give no vote. With v = 2, an edge at 3 is inside for
            // FromStart and outside for ToTermination; w counts for Between alone, which needs v
            // below w to find anything inside.
            switch (span) {
            case BranchSpan::FromStart:
                here = x > v + resabs ? 1 : x < v - resabs ? -1 : 0;
                break;
            case BranchSpan::ToTermination:
                here = x < v - resabs ? 1 : x > v + resabs ? -1 : 0;
                break;
            case BranchSpan::Between:
                here = x > v + resabs && x < w - resabs ? 1 : x < v - resabs || x > w + resabs ? -1 : 0;
                break;
            }
            if (here == 0)
                continue;
            if (side != 0 && here != side) {
                mixed = true;
                break;
            }
            side = here;
        }
        // Edges voting for both sides, or no vote at all, leave the loop unclassified.
        if (mixed || side == 0)
            continue;
        (side > 0 ? kept : dropped).append(k);
    }
}

int SortedKeptLoops::entryOfLoop(int number) const
{
    // The kind must be tested as well: positions holds ordered-loop numbers for kind 0 but ring
    // indices for the others, so equal numbers can mean different loops.
    for (int i = 0; i < count(); ++i)
        if (kinds.get(i) == 0 && positions.get(i) == number)
            return i;
    return -1;
}

void sortKeptLoops(const EndWire& wire, const std::vector<double>& orderedValues, const CbList32& keptLoops,
                   const CbList32& keptBranch, const MidValue& value, const LinkTest& linked, double noValue,
                   SortedKeptLoops& out)
{
    out.positions.clear();
    out.kinds.clear();
    out.values.clear();
    // Around-tool loops go in first, so on equal values they stay ahead of branch loops.
    for (int n = 0; n < (int)orderedValues.size(); ++n)
        if (keptLoops.contains(n)) {
            out.values.append(orderedValues[n]);
            out.positions.append(n);
            out.kinds.append(0);
        }
    const std::vector<int> branch = wire.branchLoops();
    for (int i = 0; i < keptBranch.count(); ++i) {
        const int k = keptBranch.get(i);
        if (k < 0 || k >= (int)wire.rings.size())
            continue;
        double sum = 0;
        int n = 0;
        for (const HalfEdge& h : wire.rings[k]) {
            double x = 0;
            if (wire.partnerOn(h, branch) && value(h, x)) {
                sum += x;
                ++n;
            }
        }
        // The loop is placed by the mean over its shared edges: values 2 and 4 give 3. noValue
        // decides the place of a loop without any.
        out.values.append(n > 0 ? sum / n : noValue);
        out.positions.append(k);
        out.kinds.append(branchLoopKind(wire.rings[k], linked));
    }
    // Insertion sort: equal values keep their order.
    for (int i = 1; i < out.count(); ++i)
        for (int j = i; j > 0 && out.values.get(j - 1) > out.values.get(j); --j) {
            // All three lists swap together, since one index describes one loop.
            std::swap(out.values.at(j - 1), out.values.at(j));
            std::swap(out.positions.at(j - 1), out.positions.at(j));
            std::swap(out.kinds.at(j - 1), out.kinds.at(j));
        }
}

namespace {

void addOnce(CbList32& list, int item)
{
    if (!list.contains(item))
        list.append(item);
}

// Without kept around-tool loops: kind 1 dropped, kind 2 kept.
void withoutKeptLoops(const SortedKeptLoops& s, CbList32& dropped, CbList32& kept)
{
    for (int i = 0; i < s.count(); ++i) {
        if (s.kinds.get(i) == 1)
            addOnce(dropped, s.positions.get(i));
        else if (s.kinds.get(i) == 2)
            addOnce(kept, s.positions.get(i));
    }
}

// From entry `from` (exclusive) by `step` up to `stop` (exclusive, or off the
// lists). Returns the first around-tool entry met, -1 for none. With
// untilAround the walk ends there.
int walk(const SortedKeptLoops& s, int from, int step, int stop, CbList32& dropped, CbList32& kept,
         bool onlyKind1After, bool untilAround)
{
    int around = -1;
    for (int i = from + step; i >= 0 && i < s.count() && i != stop; i += step) {
        const int kind = s.kinds.get(i), at = s.positions.get(i);
        if (kind == 0) {
            if (around < 0)
                around = i;
            if (untilAround)
                break;
            continue;
        }
        // Before the first around-tool entry kind 1 is dropped and kind 2 kept; beyond it kind 1
        // is kept, and kind 2 unless onlyKind1After. Kinds 1, 0, 1 in walking order thus drop the
        // first and keep the last. Kind 3 joins neither list.
        if (around < 0) {
            if (kind == 1)
                addOnce(dropped, at);
            else if (kind == 2)
                addOnce(kept, at);
        } else if (kind == 1 || (kind == 2 && !onlyKind1After)) {
            addOnce(kept, at);
        }
    }
    return around;
}

// One end on its own wire: from its entry towards higher or lower values.
void redistributeEnd(const SortedKeptLoops& s, int number, bool upwards, bool onlyKind1After,
                     const CbList32& keptLoops, CbList32& keptBranch, CbList32& droppedBranch)
{
    CbList32 fresh;
    if (keptLoops.empty()) {
        withoutKeptLoops(s, droppedBranch, fresh);
    } else {
        const int at = s.entryOfLoop(number);
        // Without an entry to start from, both branch lists stay as they were.
        if (at < 0)
            return;
        // The stop -2 is never reached, so the walk runs off the end of the lists.
        walk(s, at, upwards ? 1 : -1, -2, droppedBranch, fresh, onlyKind1After, false);
    }
    // The kept list is replaced, whereas the dropped list only grows.
    keptBranch.assign(fresh);
}

} // namespace

void redistributeBranchLoops(const EndsKept& e, const CbList32& f, CbList32& g, CbList32& h,
                             const SortedKeptLoops& sortedStart, const CbList32& l, CbList32& m, CbList32& o,
                             const SortedKeptLoops& sortedTerm)
{
    if (!e.withStart) {
        if (!e.keepTerm && !m.empty())
            redistributeEnd(sortedTerm, e.termNumber, false, false, l, m, o);
        return;
    }
    if (!e.sameWire) {
        if (!e.keepStart && !g.empty())
            redistributeEnd(sortedStart, e.startNumber, e.startFirst, !e.startFirst, f, g, h);
        if (!e.keepTerm && !m.empty())
            redistributeEnd(sortedTerm, e.termNumber, !e.startFirst, false, l, m, o);
        return;
    }
    // From here both ends share one wire, and sortedStart alone serves both.
    if ((e.keepStart && e.keepTerm) || g.empty())
        return;
    CbList32 fresh;
    const int si = sortedStart.entryOfLoop(e.startNumber), ti = sortedStart.entryOfLoop(e.termNumber);
    if (f.empty()) {
        withoutKeptLoops(sortedStart, h, fresh);
    } else if (si < 0 || ti < 0) {
        return;
    } else if (e.keepStart) {
        // Walks from the end not kept towards the kept one.
        walk(sortedStart, ti, si < ti ? -1 : 1, si, h, fresh, false, false);
    } else if (e.keepTerm) {
        walk(sortedStart, si, ti < si ? -1 : 1, ti, h, fresh, false, false);
    } else {
        const int step = si < ti ? 1 : -1;
        // The first walk ends at the nearest around-tool entry and the second comes back from the
        // other end to it. With ends at 0 and 5 and around-tool entry 2, they cover 1, then 4 and
        // 3. Without such an entry both cover the whole gap, and addOnce prevents duplicates.
        const int around = walk(sortedStart, si, step, ti, h, fresh, false, true);
        walk(sortedStart, ti, -step, around >= 0 ? around : si, h, fresh, false, false);
    }
    g.assign(fresh);
    // One wire has one result, so the termination's lists become copies of the start's.
    m.assign(g);
    o.assign(h);
}

} // namespace Cb
