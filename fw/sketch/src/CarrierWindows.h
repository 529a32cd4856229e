#pragma once
// Lines sorted by direction and, among those of nearly one direction, by their
// offset across it: the lines within an angle of a given one whose roots lie
// near its carrier are found without trying every pair (a long rack's teeth
// are all parallel, and only a few lie near any one's carrier). What near()
// gives is a superset of those within the angle and distance, never missing
// one: the caller makes the exact test.
#include <cstddef>
#include <vector>

namespace FwSketch {

class CarrierWindows {
public:
    struct Line {
        double x = 0.0, y = 0.0;   // unit direction, or zero for none
        double rx = 0.0, ry = 0.0; // root point
        bool used = true;          // false leaves it out of every answer
    };

    CarrierWindows(std::vector<Line> lines, double angle, double distance);

    // Used lines j > after that may lie within the angle of line i with their
    // roots within the distance of its carrier, ascending.
    void near(std::size_t i, std::size_t after, std::vector<std::size_t>& out) const;

private:
    // Lines whose angles lie within kSpan of the first one's.
    struct Bunch {
        double angle = 0.0;  // the first line's angle, in [0, pi)
        double ux = 1.0, uy = 0.0;
        double reach = 0.0;  // the largest distance of a root from the origin
        std::vector<std::pair<double, std::size_t>> across; // offset across (ux, uy), line
    };
    static constexpr double kSpan = 1e-8;

    std::vector<Line> mLines;
    std::vector<double> mAngle; // by line
    double mWindow, mDistance;
    std::vector<Bunch> mBunches; // by angle
};

} // namespace FwSketch
