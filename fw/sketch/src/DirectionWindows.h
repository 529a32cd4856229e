#pragma once
// Directions (of lines, either way along them) sorted by angle, so that the
// ones within an angle of a given one are found without trying every pair:
// the pair rules of the inference would otherwise grow with the square of a
// long polyline's length. Answers are exact: candidates found by angle are
// kept only when |di . dj| >= t, the test the rules make.
#include <cstddef>
#include <vector>

namespace FwSketch {

// The angle of the direction (x, y) either way along it, in [0, pi); 0 for none.
double halfTurnAngle(double x, double y);

class DirectionWindows {
public:
    struct Direction {
        double x = 0.0, y = 0.0; // unit, or zero for none
        bool used = true;        // false leaves it out of every window
    };

    // t = cos(angle): a direction is within the window of another when the
    // absolute dot product of the two is at least t.
    DirectionWindows(std::vector<Direction> directions, double angle, double t);

    // The used directions j > after within the window of i, ascending.
    void near(std::size_t i, std::size_t after, std::vector<std::size_t>& out) const;
    // How many used directions j > i that have not been passed lie in the
    // window of i widened by a hair (every one near() may give, maybe a few
    // more), in a time growing with the logarithm of their number.
    std::size_t countAhead(std::size_t i) const;
    // Takes i out of every count from now on: a walk in index order passes
    // each i before it looks ahead of it.
    void pass(std::size_t i);
    // The widening of countAhead's window (radians).
    static constexpr double kHair = 1e-9;

private:
    // The ranges of sorted positions whose angles lie within `half` of i's.
    template <class F>
    void rangesAbout(std::size_t i, double half, F&& f) const;
    void addAt(std::size_t position, int delta);
    std::size_t prefix(std::size_t end) const; // count at positions [0, end)

    std::vector<Direction> mDirections;
    double mAngle, mT;
    std::vector<double> mSorted;             // angles in [0, pi), ascending
    std::vector<std::size_t> mOrder;         // sorted position -> index
    std::vector<std::size_t> mPosition;      // index -> sorted position
    std::vector<char> mPassed;
    std::vector<int> mTree;                  // Fenwick tree of the unpassed used ones
};

} // namespace FwSketch
