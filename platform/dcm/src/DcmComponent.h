// One independently solvable part of a sketch: its unknowns, its equations in
// priority order, and the numerics that solve and classify them.
#pragma once

#include "DcmNodes.h"

#include <Eigen/Core>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <span>
#include <utility>
#include <vector>

namespace dcm
{

struct Block {
    enum Kind { Dimension, Fix, Target };
    Kind kind = Dimension;
    d_node* dn = nullptr;
    g_node* gn = nullptr;
    long seq = 0;
    int row0 = 0;
    int nrows = 0;
};

// The rows of a part's Jacobian brought one at a time, in priority order, into
// an upper echelon form by Givens rotations. A row that rotates down to nothing
// lies in the span of the rows before it: it is redundant, and of every
// dependency it is the one latest in priority. The unknowns are taken in a
// fill-reducing order, so a chain of geometry keeps a factor about as sparse as
// itself.
class Echelon {
public:
    using Entry = std::pair<int, double>; // (unknown or position, value)
    // Rows one after another in one list: a part's rows are many and short.
    struct Rows {
        std::vector<Entry> entries;
        std::vector<int> start{0}; // row i is entries [start[i], start[i + 1])
        std::size_t size() const { return start.size() - 1; }
        std::span<const Entry> operator[](std::size_t i) const
        {
            return {entries.data() + start[i], static_cast<std::size_t>(start[i + 1] - start[i])};
        }
    };

    Echelon() = default;
    Echelon(std::vector<int> position, double tol);

    // Adds a row given as (unknown, value); false when it adds nothing.
    bool add(std::span<const Entry> row);
    int rank() const { return rank_; }
    int unknowns() const { return static_cast<int>(position_.size()); }
    double tolerance() const { return tol_; }
    // Whether adding the same rows with tolerance tol would take the same steps.
    bool sameStepsAt(double tol) const { return tol >= tol_ && tol < smallestPivot_; }
    // Goes on at tol (where sameStepsAt(tol)) over `unknowns` unknowns, its
    // own unknown i now numbered from[i]; the others are taken last in the order.
    void carryOn(const std::vector<int>& from, int unknowns, double tol);
    // Entries rotated since made or carried on: rows that the order chosen for
    // other rows suits badly fill in, and this tells how badly.
    std::size_t work() const { return work_; }
    // Null vectors of the rows added: probes.rows() = unknowns - rank, one row
    // per free unknown (in order of position), the rest solved for. Row i of
    // the result is unknown i's share of each.
    Eigen::MatrixXd nullCombinations(const Eigen::MatrixXd& probes) const;

private:
    void rotate(std::vector<Entry>& r, size_t s);

    std::vector<int> position_;
    double tol_ = 0;
    double smallestPivot_ = HUGE_VAL;      // the smallest lead that became a pivot
    std::vector<std::vector<Entry>> rows_; // by the position they lead at
    int rank_ = 0;
    std::size_t work_ = 0;
    std::vector<Entry> a_, merged_, rest_;
};

// Classifications kept to be carried on: the rows each brought in and their
// echelon form. Equations that hold the same rows in the same order (a
// dimension added to a part, its geometry where it was) go on from there
// instead of starting over. The rows are compared by the unknowns they name
// (geometry and helpers), wherever those are numbered now. Rows of unknowns
// the kept rows do not touch may come between them (a part joined to the one
// kept, whose dimensions are older than the join): such rows never meet the
// kept ones in the form, so bringing them in afterwards takes the same steps.
class EchelonCache {
public:
    // An unknown by what it belongs to: a node and which of its values.
    using UnknownId = std::uintptr_t;
    struct Entry {
        Echelon::Rows rows;
        std::vector<char> redundant;
        Echelon echelon;
        std::vector<UnknownId> ids; // of each unknown
        std::vector<char> touched;  // by unknown: some row has it
    };
    // The entry that fits `rows` (over unknowns `ids`) best and whose steps
    // hold at tol, if any; at[j] is where its row j is among `rows`, from[i]
    // what its unknown i is numbered now.
    Entry* find(const Echelon::Rows& rows, const std::vector<UnknownId>& ids, double tol,
                std::vector<int>& at, std::vector<int>& from);
    void keep(Entry e);
    void clear() { entries_.clear(); }

private:
    static constexpr std::size_t kEntries = 4;
    std::deque<Entry> entries_;
};

struct ComponentResult {
    bool converged = false;
    bool aborted = false;
    std::vector<double> x;        // final unknowns (start values when not converged)
    std::vector<double> residual; // per row at x (or at the best point tried)
    std::vector<char> redundant;  // per row: depends on rows before it
    std::vector<char> determined; // per unknown
    int rank = 0;
};

class Component
{
public:
    std::vector<g_node*> geos; // geometry with unknowns
    std::vector<d_node*> dims; // dimensions, adding order
    double L = 1;              // length scale of angle unknowns
    bool hasTargets = false;
    EchelonCache* echelons = nullptr; // classifications to carry on, if any

    // As made, keeping the room its lists had (parts are laid out again
    // every pass).
    void reset();
    // Lays out unknowns and rows; dimensions must be prepared.
    void build();
    int unknowns() const { return n_; }
    int rows() const { return m_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<double>& start() const { return x0_; }

    // Solves (solve == true) or only classifies at the start values.
    ComponentResult run(bool solve, bool abortable);

    double tolerance() const { return 1e-10 * L; }

    // Everything a run reads, in a form two builds can be compared by: the
    // same key gives the same result. False for a part that reads a
    // parametric curve, whose shape only its evaluator knows.
    struct Key {
        bool solve = false;
        std::vector<double> nums;
        std::vector<const void*> ptrs;
        bool operator==(const Key&) const = default;
    };
    bool key(bool solve, Key& out) const;
    // Whether key() would give k, without making the key.
    bool hasKey(const Key& k) const;
    // Whether a run reads nothing but its nodes and their values: false for a
    // part with a parametric curve or a tangency at a contact point.
    bool keyable() const;

private:
    // Feeds everything a run reads to sink.num(double) and sink.ptr(const
    // void*), in the order of a Key, while sink.going().
    template <class Sink> void walkKey(Sink& sink) const;
    void evaluate(const std::vector<double>& x, std::vector<double>& F, void* jacobian) const;
    // On success F and jacobian (when given) hold the rows and their
    // derivatives at the x reached, as evaluate() gives them.
    bool newton(std::vector<double>& x, const std::vector<char>& active, bool abortable, bool& aborted,
                std::vector<double>* F = nullptr, void* jacobian = nullptr) const;
    // F and jacobian, when given, are evaluate()'s at x (taken, not copied).
    void classify(const std::vector<double>& x, ComponentResult& out, std::vector<double>* F = nullptr,
                  void* jacobian = nullptr) const;

    int n_ = 0;
    int m_ = 0;
    std::vector<Block> blocks_;
    std::vector<double> x0_;
};

// The last few results of runs, by key: a sketch command checks a dimension,
// adds it, tries the sketch and solves it for good, and each of those solves
// the same equations from the same place.
class RunMemo
{
public:
    // The result kept for the part as it is now, if any (a keyable part).
    const ComponentResult* find(const Component& c, bool solve) const;
    void keep(Component::Key k, const ComponentResult& r);
    void clear() { entries_.clear(); }

private:
    static constexpr std::size_t kEntries = 4;
    std::deque<std::pair<Component::Key, ComponentResult>> entries_;
};

} // namespace dcm
