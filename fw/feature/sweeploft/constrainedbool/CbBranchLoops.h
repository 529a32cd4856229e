#pragma once
// The branch loops of an end wire: the rings of a branched intersection wire
// that do not go around the tool. Which of them lie inside the kept stretch
// (between the end loops along the tool) and which outside is read from the
// lateral values of their coedges that border other branch loops; the kept ones
// are sorted with the wire's kept around-tool loops by lateral value, and when an
// end loop is dropped by its keep test the sorted lists decide anew which branch
// loops stay.
//
// A coedge's link is set where the tool passes through the blank along its edge
// and empty where the two only touch (LinkTest answers it).
#include "feature/sweeploft/constrainedbool/CbList.h"
#include "feature/sweeploft/constrainedbool/CbLoops.h"

#include <functional>
#include <vector>

namespace Cb {

using LinkTest = std::function<bool(const HalfEdge&)>;
// The lateral value of the middle of a coedge; false when it has none.
using MidValue = std::function<bool(const HalfEdge&, double&)>;
MidValue midValueOn(const LateralCurves& curves);

// An end wire as the selection sees it: its rings (a ring's position is its place
// here) and the ring positions of its around-tool loops in lateral order.
struct EndWire {
    std::vector<Ring> rings;
    std::vector<int> ordered;
    // The rings that are not around-tool loops, in ring order.
    std::vector<int> branchLoops() const;
    // Whether the other way along the half edge lies on one of the rings.
    bool partnerOn(const HalfEdge& h, const std::vector<int>& rings) const;
};

// 1: every coedge's link set; 2: every link empty; 3: mixed.
int branchLoopKind(const Ring& ring, const LinkTest& linked);

enum class BranchSpan {
    FromStart,      // the stretch lies after v along the tool
    ToTermination,  // the stretch lies before v
    Between,        // the stretch lies between v and w
};

// Files each branch loop wholly inside the stretch under kept and each wholly
// outside under dropped (ring positions). A loop with coedges on both sides, or
// none decided (values within resabs of an end decide nothing), is in neither; so
// is one that touches an end loop (endRings) along a coedge without link.
void classifyBranchLoops(BranchSpan span, const EndWire& wire, const std::vector<int>& endRings, double v, double w,
                         const MidValue& value, const LinkTest& linked, CbList32& kept, CbList32& dropped);

// The kept loops of an end wire by lateral value: around-tool loops (kind 0,
// their numbers in lateral order) and kept branch loops (kinds 1 to 3, their ring
// positions). A branch loop's value is the mean over its coedges that border
// other branch loops; one with none is placed last (the value of a loop that
// meets no lateral curve). Equal values keep their order.
struct SortedKeptLoops {
    CbList32 positions;
    CbList32 kinds;
    CbListReal values;
    int count() const { return positions.count(); }
    // The entry of the around-tool loop with the number; -1 when absent.
    int entryOfLoop(int number) const;
};
void sortKeptLoops(const EndWire& wire, const std::vector<double>& orderedValues, const CbList32& keptLoops,
                   const CbList32& keptBranch, const MidValue& value, const LinkTest& linked, double noValue,
                   SortedKeptLoops& out);

// What the keep tests left of the two ends, for redistributing branch loops.
struct EndsKept {
    bool withStart = false;
    bool sameWire = false;
    bool startFirst = true;
    bool keepStart = true;
    bool keepTerm = true;
    int startNumber = -1;  // the end loops' numbers among their wires' around-tool loops
    int termNumber = -1;
};
// Where an end loop was dropped and its wire keeps branch loops, walks from the
// dropped loop into the stretch: before the first around-tool loop, kind-1 loops
// are dropped and kind-2 loops kept; after it, kind 1 and 2 are kept. A wire
// without kept around-tool loops drops every kind-1 loop and keeps every kind 2.
void redistributeBranchLoops(const EndsKept& e, const CbList32& f, CbList32& g, CbList32& h,
                             const SortedKeptLoops& sortedStart, const CbList32& l, CbList32& m, CbList32& o,
                             const SortedKeptLoops& sortedTerm);

} // namespace Cb
