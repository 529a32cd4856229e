/*
 * Fixes sketch nodes in the solver for a while and frees them again. addLock records what it did
 * to a node, and release uses the record to undo just that. DCM_fix works as a toggle, the same
 * call fixing and freeing, so one call too many would fix a node again.
 */
#include "sketch/commands/GeometryLock.h"

GeometryLock::GeometryLock(dimension_system* solver, const DbRef<TsFwConstrainedGeometry>& geometry)
    : mSolver(solver)
{
    if (!geometry.isNull())
        addLock(geometry);
}

GeometryLock::~GeometryLock() { purgeLocks(); }

g_node* GeometryLock::nodeOf(const DbRef<TsFwConstrainedGeometry>& geometry)
{
    DbRef<TsFwConstrainedGeometry> g(geometry.id(), TsDb::kForRead);
    return g.isOpen() ? g->dcmHandle() : nullptr;
}

g_node_status GeometryLock::status(g_node* node) { return mSolver->DCM_status_g(node); }

void GeometryLock::reEvaluate() { mSolver->DCM_re_evaluate(0, nullptr, 1, 1); }

void GeometryLock::addLock(const DbRef<TsFwConstrainedGeometry>& geometry)
{
    g_node* node = nodeOf(geometry);
    if (mSolver == nullptr || node == nullptr)
        return;
    g_node_status s = status(node);
    if (s == G_UNKNOWN) {
        reEvaluate();
        s = status(node);
    }
    if (s == G_WELL_DEFINED)
        return;
    // Assumes there is nothing to undo, which holds for a node that was fixed beforehand; only a
    // fix that stays clears the flag.
    Record record{node, true};
    if (s != G_FIXED) {
        // DCM_fix answers -1 for a node this solver does not know: nothing held.
        if (mSolver->DCM_fix(node) != 1)
            return;
        reEvaluate();
        s = status(node);
        if (s == G_OVER_DEFINED || s == G_NOT_CONSISTENT) {
            mSolver->DCM_fix(node);
            reEvaluate();
        } else {
            record.nothingToRelease = false;
        }
    }
    mRecords.push_back(record);
}

void GeometryLock::release(const Record& record)
{
    if (record.nothingToRelease || mSolver == nullptr)
        return;
    mSolver->DCM_fix(record.node);
    reEvaluate();
}

void GeometryLock::removeLock(const DbRef<TsFwConstrainedGeometry>& geometry)
{
    g_node* node = nodeOf(geometry);
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
        if (it->node != node)
            continue;
        // Copied because erase invalidates the iterator.
        const Record record = *it;
        mRecords.erase(it);
        release(record);
        return;
    }
}

void GeometryLock::purgeLocks()
{
    std::vector<Record> records;
    // The list is emptied before the solver is called, so no record can be released twice.
    records.swap(mRecords);
    for (const Record& r : records)
        release(r);
}
