#pragma once
// Point quadtrees of the drawing manager: nodes are points of the sheet (x, y) with
// the caller's data; a search hands every group of nodes that coincide within the
// tolerance to the subclass's group step, once, in the order the nodes were added.
// Cells are split while they hold many nodes, so coincidences are found without
// comparing every pair. `dual_quadtree` does the same for sheet lines: each line is
// taken to its dual point (direction angle, signed distance from the origin).
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The tolerance of a search: the same everywhere in the stand-in.
class nTree_tol {
public:
    explicit nTree_tol(double tol) : mTol(tol) {}
    double tolerance(const TsGePoint3d&) const { return mTol; }

private:
    double mTol;
};

class quadTree_node {
public:
    quadTree_node() = default;
    quadTree_node(const TsGePoint3d& p, void* data) : point(p), data(data) {}
    // Quadrants 0 to 3 about the centre: +x+y, -x+y, -x-y, +x-y.
    bool inQuadrant(int q, const TsGePoint3d& centre) const
    {
        const bool right = point.x >= centre.x, up = point.y >= centre.y;
        switch (q) {
        case 0: return right && up;
        case 1: return !right && up;
        case 2: return !right && !up;
        case 3: return right && !up;
        default: return false;
        }
    }
    bool compare(const quadTree_node& other, const nTree_tol& tol) const
    {
        const double t = tol.tolerance(point);
        return std::fabs(point.x - other.point.x) <= t && std::fabs(point.y - other.point.y) <= t;
    }

    TsGePoint3d point;
    void* data = nullptr;
};

template <class Node>
class quadtree {
public:
    virtual ~quadtree() = default;
    // The centre of quadrant q of a cell (centre c, offset d); other q: c.
    virtual TsGePoint3d compute_quadrant_midpoint(int q, const TsGePoint3d& c, double d) const
    {
        switch (q) {
        case 0: return {c.x + d, c.y + d, c.z};
        case 1: return {c.x - d, c.y + d, c.z};
        case 2: return {c.x - d, c.y - d, c.z};
        case 3: return {c.x + d, c.y - d, c.z};
        default: return c;
        }
    }
    // One group of coinciding nodes (groups of one too).
    virtual void processGroup(std::vector<Node*> group) = 0;

    void append_node(const Node& n) { mNodes.push_back(n); }
    std::size_t size() const { return mNodes.size(); }
    const std::vector<Node>& nodes() const { return mNodes; }
    void clear() { mNodes.clear(); }

    // Groups the nodes within `tol` of one another. Cells of 15 nodes or more are
    // split (up to depth 8, while the cell is over 3 tolerances across).
    void search(double tol)
    {
        if (mNodes.empty())
            return;
        TsGePoint3d lo(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0);
        TsGePoint3d hi(-lo.x, -lo.y, 0);
        double sx = 0, sy = 0;
        std::vector<Node*> all;
        for (Node& n : mNodes) {
            lo.x = std::min(lo.x, n.point.x), lo.y = std::min(lo.y, n.point.y);
            hi.x = std::max(hi.x, n.point.x), hi.y = std::max(hi.y, n.point.y);
            sx += n.point.x, sy += n.point.y;
            all.push_back(&n);
        }
        const double half = 0.5 * std::hypot(hi.x - lo.x, hi.y - lo.y);
        const double count = static_cast<double>(mNodes.size());
        // Off the mean a little, so that regular layouts do not sit on cell borders.
        const TsGePoint3d centre(sx / count + 0.02 * half, sy / count + 0.02 * half, 0);
        const nTree_tol t(tol);
        cell(all, centre, half, 0, t);
    }

protected:
    void cell(std::vector<Node*>& nodes, const TsGePoint3d& centre, double half, int depth, const nTree_tol& tol)
    {
        if (nodes.size() < 15 || depth > 8 || half < 3 * tol.tolerance(centre) || !std::isfinite(half)) {
            group(nodes, tol);
            return;
        }
        for (int q = 0; q < 4; ++q) {
            std::vector<Node*> in;
            for (Node* n : nodes)
                if (n->inQuadrant(q, centre))
                    in.push_back(n);
            if (in.size() >= 2)
                cell(in, compute_quadrant_midpoint(q, centre, half / 2), half / 2, depth + 1, tol);
        }
    }
    void group(const std::vector<Node*>& nodes, const nTree_tol& tol)
    {
        std::vector<char> taken(nodes.size(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (taken[i])
                continue;
            std::vector<Node*> g{nodes[i]};
            for (std::size_t j = i + 1; j < nodes.size(); ++j)
                if (!taken[j] && nodes[i]->compare(*nodes[j], tol)) {
                    taken[j] = 1;
                    g.push_back(nodes[j]);
                }
            processGroup(std::move(g));
        }
    }

    std::vector<Node> mNodes;
};

// A sheet line (a point on it and its direction) with the caller's data, and its
// dual point.
class dual_quadTree_node : public quadTree_node {
public:
    dual_quadTree_node() = default;
    dual_quadTree_node(const TsGePoint3d& onLine, const TsGeVector3d& direction, void* d);
    TsGePoint3d linePoint;
    TsGeVector3d lineDirection;
};

class dual_quadtree : public quadtree<dual_quadTree_node> {
public:
    // The line through `point` along `direction` (sheet x, y); false (nothing added)
    // for a direction of no length on the sheet or numbers not finite.
    bool append_node(const TsGePoint3d& point, const TsGeVector3d& direction, void* data);
    // Groups the lines that coincide: distances from the origin within `tol`, and
    // directions within `tol` / 1000 radians.
    void search(double tol);
};
