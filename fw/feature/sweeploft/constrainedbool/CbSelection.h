#pragma once
// Which crossings the constrained boolean keeps, decided on copies of the tool
// and the blank and recorded by position (a LoopSelection), so that the choice
// can be tried on fresh copies and then applied to the real bodies, whose
// intersection graph is another one with the same order.
//
// The graph is the one withCrossingGraph builds for the termination face and the
// start face together. In a LoopSelection here:
// - keptWires: positions, in that graph's wire list, of the wires of the end loops;
// - startKeptLoops / termKeptLoops: the position of the chosen loop among the
//   ordered crossings of the start / termination face (the loop that ends the
//   stretch on that side; the tool's cells between the ends are found from it);
// - the branch lists: for an end loop on a branched wire, the ring positions of the
//   wire's branch loops inside the stretch (kept) and outside it (dropped).
#include "feature/sweeploft/constrainedbool/CbBranchLoops.h"
#include "feature/sweeploft/constrainedbool/CbList.h"
#include "feature/sweeploft/constrainedbool/CbLoops.h"

#include <gkr/api.h>

namespace Cb {

// The ends of the stretch as the caller recorded them.
struct StretchEnds {
    FACE* startCap = nullptr;
    FACE* endCap = nullptr;
    FACE* startFace = nullptr;  // null, or a start index below 0: no start loop
    int startIndex = -1;
    int startCount = 0;
    FACE* termFace = nullptr;
    int termIndex = 0;
    int termCount = 0;
    bool withStart() const { return startFace != nullptr && startIndex >= 0; }
};

// A copy of the tool and of the blank with the ends found in them, deleted with
// it. Fresh until something is imprinted on them: the selection only reads its
// copies, so the trial may take them over while they are fresh.
class SelectionCopies {
public:
    SelectionCopies() = default;
    SelectionCopies(const SelectionCopies&) = delete;
    SelectionCopies& operator=(const SelectionCopies&) = delete;
    ~SelectionCopies() { release(); }
    // Fresh copies of the bodies (those held already while they are fresh).
    outcome make(BODY* fromTool, BODY* fromBlank, const StretchEnds& from);
    void release();
    BODY* tool = nullptr;
    BODY* blank = nullptr;
    StretchEnds ends;
    bool fresh = false;
};

// The kept loops of each end wire sorted by lateral value, and the end loop's
// number among its wire's around-tool loops (for redistributing branch loops once
// the keep tests have run). Filled for branched end wires only.
struct EndOrder {
    SortedKeptLoops sorted;
    int number = -1;
};
struct SelectionOrder {
    EndOrder start, term;
};

// Files the branch loops of the end wires of the graph (only a branched wire has
// any; the end loops are the recorded positions among the faces' crossings):
// those inside the stretch kept, those outside dropped, and each end's kept loops
// sorted along the tool. A coedge is linked where the tool passes through the
// blank along its edge.
void fileBranchLoops(const CrossingGraph& g, const StretchEnds& e, BODY* tool, BODY* blank, LoopSelection& sel,
                     SelectionOrder& order);

outcome copyBodyForSelection(BODY* body, BODY*& copy);
// The face of the copy at the place of the face in its own body; null for a
// null face or a copy of another shape.
FACE* getFaceInCopy(FACE* face, BODY* copy);

// Finds the chosen loops on copies of the bodies and records them: the counts
// must match (NUMBER_START_INTS_CHANGED), an index must lie below its count, and
// start and termination must be two loops (SAME_INTERSECTION_WIRE_FROM_TO).
// The bodies are not changed; the copies stay fresh.
// `then` runs on the copies' graph once the selection is made.
outcome selectIntersectionLoops(BODY* tool, BODY* blank, const StretchEnds& ends, LoopSelection& sel,
                                SelectionCopies& copies,
                                const std::function<outcome(CrossingGraph&)>& then = nullptr,
                                SelectionOrder* order = nullptr);

// The end loops of a graph of the bodies found again by the recorded positions;
// INVALID_INTERSECTION_LOOPS when a recorded loop is not on a kept wire (the
// graph is not the one the selection was made on).
outcome selectedLoops(const CrossingGraph& g, const StretchEnds& ends, const LoopSelection& sel, CrossingLoop* start,
                      CrossingLoop& term);

// A trial of the selection on fresh copies: the graph pruned to the kept wires is
// imprinted on the blank's copy, and every kept loop must part the faces of the
// blank it lies on (TERM_ON_FACE_COVERING_HOLE when the two sides of one of its
// edges stay joined, as around a hole of the face).
outcome checkXsectWire2(BODY* tool, BODY* blank, const StretchEnds& ends, const LoopSelection& sel,
                        SelectionCopies& copies);

// Both on one set of copies and one graph of them: the copies are still fresh
// when the selection is made (it only reads them), so the trial needs neither
// new copies nor a new graph. FEATURE_NO_EFFECT when nothing is kept.
outcome selectAndTry(BODY* tool, BODY* blank, const StretchEnds& ends, LoopSelection& sel,
                     SelectionOrder* order = nullptr);

} // namespace Cb
