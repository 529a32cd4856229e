// One evaluation, step by step: read the geometry and dimensions, split them
// into independent parts, choose the parts to solve, solve them, decide the
// statuses, and report (or, for dry runs, only answer).
#pragma once

#include "DcmComponent.h"
#include "DcmSystem.h"

#include <dcm/DcmCallbacks.h>

#include <span>
#include <vector>

namespace dcm
{

// Length scale of a set of geometry: the size of what it spans, at least 1.
double lengthScale(g_node* const* geos, std::size_t n);
inline double lengthScale(const std::vector<g_node*>& geos) { return lengthScale(geos.data(), geos.size()); }

class EvalPass
{
public:
    EvalPass(dimension_system::Impl& sys, const EvalRequest& req, const DCM_callbacks& cb);
    ~EvalPass();
    EvalPass(const EvalPass&) = delete;
    EvalPass& operator=(const EvalPass&) = delete;

    // False when a requested move cannot be made (nothing is done then).
    bool read();
    // After read(): whether the counts the last applied evaluation kept still
    // hold (no node, fix, place, value or direction changed since).
    bool appliedStillHolds();
    // Those counts, as balance() would give them.
    EvalOutcome appliedBalance() const;
    // Contact points of tangencies (before partition()).
    void findContacts();
    void partition();
    void choose();
    // Prepares the dimensions (after choose()).
    void prepare();
    void solve();
    // The counts of DCM_constraint_balance, from a classifying pass.
    EvalOutcome balance() const;
    void decide();
    // The answer of a dry pass about its extra dimension.
    EvalOutcome dryAnswer() const;
    // Records the undo state, applies statuses, reports the solved geometry.
    EvalOutcome apply();

private:
    struct PartResult {
        bool ran = false;
        bool ok = false;
        ComponentResult r;
    };
    struct Branch {
        d_node* d;
        bool set;
        double b0, b1;
    };

    // Whether part c changed since it was last solved (its geometry, held
    // geometry it reads, its dimensions or their values).
    bool changedSinceSolved(int c) const;
    // The same, worked out once a pass.
    bool changed(int c);
    // Part c's counts kept from when it was last solved, if they still hold.
    const PartShare* keptShare(int c);
    // Reads each dimension's type, value and direction (once a pass); a dry
    // pass that solves reads values and directions later, of what it prepares.
    void readDimensions();
    bool valuesLater() const;
    void readValue(d_node* d);
    // Part c's share of the counts: its rank beyond helpers and fixes, and its
    // redundant dimension rows.
    void partBalance(int c, int& second, int& third) const;
    void decideHeld();
    void decidePart(int c);

    dimension_system::Impl& sys_;
    const EvalRequest& req_;
    const DCM_callbacks& cb_;
    std::vector<d_node*> all_;
    std::vector<Branch> branches_; // restored after a dry pass
    std::vector<d_node*> heldOnly_;
    std::vector<Component> comps_;
    std::vector<std::span<g_node*>> members_; // each part's slice of memberList_
    std::vector<g_node*> memberList_;
    std::vector<char> compBad_;
    std::vector<char> solveIt_;
    std::vector<signed char> changed_; // -1 not yet worked out
    std::vector<PartResult> results_;
    bool allOk_ = true;
    bool moveFollowed_ = true;
    bool dimensionsRead_ = false;
    int second_ = 0, third_ = 0;
};

} // namespace dcm
