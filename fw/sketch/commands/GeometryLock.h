#pragma once
// Holds chosen geometry of a sketch in place in its solver for one constraint
// addition, so that the solver satisfies the new constraint by moving the rest.
// A node is fixed only when that helps: geometry the solver already determines,
// or that is fixed already, is left alone (the latter recorded but never
// freed), and a fix that over-defines the sketch or makes it inconsistent is
// taken back at once. Every node the lock fixed is freed by removeLock,
// purgeLocks or the destructor, exactly once. Nothing is stored in the drawing.
#include "sketch/TsFwConstrainedGeometry.h"

#include <dcm/dimension_system.h>

#include <vector>

class GeometryLock {
public:
    explicit GeometryLock(dimension_system* solver,
                          const DbRef<TsFwConstrainedGeometry>& geometry = DbRef<TsFwConstrainedGeometry>());
    ~GeometryLock();
    GeometryLock(const GeometryLock&) = delete;
    GeometryLock& operator=(const GeometryLock&) = delete;

    void addLock(const DbRef<TsFwConstrainedGeometry>& geometry);
    // Releases and forgets the first record of the geometry's node; none: nothing.
    void removeLock(const DbRef<TsFwConstrainedGeometry>& geometry);
    // Releases every record in the order they were made, then forgets them.
    void purgeLocks();
    // Forgets every record without touching the solver: for a solver that was
    // rebuilt while the lock lived (its fixes went with the old one).
    void abandon() { mRecords.clear(); }

    dimension_system* solver() const { return mSolver; }
    std::size_t size() const { return mRecords.size(); }

private:
    struct Record {
        g_node* node = nullptr;
        bool nothingToRelease = false;
    };
    static g_node* nodeOf(const DbRef<TsFwConstrainedGeometry>& geometry);
    g_node_status status(g_node* node);
    void reEvaluate();
    void release(const Record& record);

    dimension_system* mSolver = nullptr; // the constraint group's; not owned
    std::vector<Record> mRecords;
};
