// The state behind a dimension_system.
#pragma once

#include "DcmComponent.h"
#include "DcmNodes.h"

#include <dcm/dimension_system.h>

#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dcm
{

struct Move {
    g_node* g = nullptr;
    double T[3][3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int radiusKind = 0; // 0 none, 2 circle, 3 ellipse major, 4 ellipse minor
    double radius = 0;
};

struct EvalRequest {
    bool full = false;
    std::vector<g_node*> filter;
    std::vector<Move> moves;
    bool drag = false;       // a fixed or fully determined moved node fails the move
    bool dry = false;        // compute only: no callbacks, no status or cache changes
    d_node* extra = nullptr; // a dimension tried by a dry run
    bool classifyOnly = false;
};

struct EvalOutcome {
    int result = 0;
    d_node_status extraStatus = D_UNKNOWN;
    int first = 0, second = 0, third = 0;
};

struct SavedG {
    g_node* g;
    g_node_status status;
    bool dirty;
    GeoState solved;
    bool solvedValid;
};

struct SavedD {
    d_node* d;
    d_node_status status;
    bool solvedValid;
    int solvedType;
    double solvedValue;
    int solvedDirected;
    double solvedDir[2];
};

// The counts of DCM_constraint_balance as the last applied evaluation left
// them (every part solved then or unchanged since): they hold while nothing
// changes.
struct AppliedBalance {
    bool valid = false;
    long changes = 0; // the system's change count they were taken at
    int second = 0, third = 0;
};

struct UndoRecord {
    bool valid = false;
    std::vector<std::pair<g_node*, GeoState>> before; // geometry the evaluation changed
    std::vector<SavedG> g;
    std::vector<SavedD> d;
    std::vector<std::pair<g_node*, PartShare>> shares; // as they were before, in order replaced
};

} // namespace dcm

struct dimension_system::Impl {
    std::vector<std::unique_ptr<g_node>> geos;
    std::vector<std::unique_ptr<d_node>> dims;
    std::unordered_set<const void*> live; // handles of both kinds, for quick validation
    // Erased nodes are kept until the system is emptied, so a stale handle the
    // caller still holds can never name a newer node at the same address.
    std::vector<std::unique_ptr<g_node>> erasedGeos;
    std::vector<std::unique_ptr<d_node>> erasedDims;
    long seq = 0;
    // Counts every change of nodes, fixes and solved states other than an
    // applied evaluation's own.
    long changes = 0;
    // Moves on whenever statuses are decided or restored, or a hold changes:
    // a node's dimensions and their geometry marked unknown before are then
    // marked again at its next touch (g_node::markedAt).
    long marks = 0;
    int nonAlgebraic = 0;
    dcm::UndoRecord undo;
    dcm::RunMemo memo;
    // The last classifications, carried on when equations are added to them.
    dcm::EchelonCache echelons;
    dcm::AppliedBalance applied;
    // The parts of the last pass, taken by the next for the room they have.
    std::vector<dcm::Component> spareParts;

    g_node* find(g_node* g) const;
    d_node* find(d_node* d) const;
    d_node* addDim(void* ad, g_node* const* g, int n, bool radius);
    void eraseDim(d_node* d);
    void touch(g_node* g, bool spread);
    dcm::EvalOutcome evaluate(const dcm::EvalRequest& req);
    int undoLast();
    void writeDebug(std::FILE* f) const;
};
