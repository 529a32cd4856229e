/*
 * Lets the user settle at the command line which candidate a termination uses. setup has to
 * succeed before run, because it fixes the count and the selection that Next cycles through. The
 * edges are fetched from the trim body again for each display, and the accepted index travels
 * through runIntersectionResolver to setLoop.
 */
#include "feature/volume/TsFwIntersectionResolver.h"

#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwTrimBrep.h"

#include <gkr/api.h>

#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <cstring>

bool TsFwIntersectionResolverDlg::setup()
{
    // Reset first, so a failed set-up leaves a count of 0 and OnPartNext then does nothing.
    mSelection = -1;
    mCount = 0;
    DbRef<TsFwPart> part;
    TsFwIntersectionGraphs* set = nullptr;
    if (mpTrimBody == nullptr || mpTrimBody->getPart(part) != Fw::Status(0) || part.isNull() ||
        mpTrimBody->getIntersectionGraphs(set) != Fw::Status(0) || set->numberOfIntersectionGraphs() < 1)
        return false;
    mCount = set->numberOfIntersectionGraphs();
    mSelection = 0;
    showCandidate();
    return true;
}

void TsFwIntersectionResolverDlg::OnPartNext()
{
    if (mCount <= 0)
        return;
    // With 3 candidates the selection runs 0, 1, 2 and then 0 again. The check above keeps the
    // divisor from being zero.
    mSelection = (mSelection + 1) % mCount;
    showCandidate();
}

void TsFwIntersectionResolverDlg::showCandidate() const
{
    TsFwIntersectionGraphs* set = nullptr;
    ENTITY_LIST edges;
    if (mpTrimBody == nullptr || mpTrimBody->getIntersectionGraphs(set) != Fw::Status(0) ||
        set->getIntersectionGraphEdgesAtIndex(mSelection, edges) != Fw::Status(0))
        return;
    box extent;
    bool any = false;
    // The comma expression rewinds the list before the first next.
    for (ENTITY* e = (edges.init(), edges.next()); e != nullptr; e = edges.next()) {
        // The cast is unchecked, so the candidate lists must hold nothing but edges.
        const box b = get_edge_box(static_cast<EDGE*>(e));
        // The first box is assigned rather than merged, so the initial state of extent never
        // enters the result.
        if (any)
            extent |= b;
        else
            extent = b;
        any = true;
    }
    tsutPrintf("\nCandidate %d of %d: %d edges", mSelection + 1, mCount, edges.iteration_count());
    if (any)
        tsutPrintf(" from (%g, %g, %g) to (%g, %g, %g)", extent.low().x(), extent.low().y(), extent.low().z(),
                   extent.high().x(), extent.high().y(), extent.high().z());
}

Fw::Status TsFwIntersectionResolverDlg::run()
{
    for (;;) {
        char answer[133] = {};
        tsedInitGet(0, "Next Accept");
        const int rc = tsedGetKword("\nTermination [Next/Accept] <Accept>: ", answer);
        // An empty reply counts as the default, Accept.
        if (rc == TSRT_NONE || (rc == TSRT_NORM && std::strcmp(answer, "Accept") == 0))
            return Fw::Status(0);
        if (rc == TSRT_NORM && std::strcmp(answer, "Next") == 0) {
            OnPartNext();
            continue;
        }
        return Fw::eCancelled;
    }
}

Fw::Status runIntersectionResolver(TsFwTrimBrep* trimBody, int& chosen)
{
    TsFwIntersectionResolverDlg dialog(trimBody);
    if (!dialog.setup())
        return Fw::Status(5000);
    const Fw::Status st = dialog.run();
    if (st != Fw::Status(0))
        return st;
    chosen = dialog.getSelection();
    return st;
}

namespace FwVolume {
Fw::Status chooseTerminationCandidate(TsFwTrimBrep& trimBody)
{
    if (trimBody.isNeedToResolveLoopAmbiguities() == 0)
        return Fw::Status(0);
    int chosen = -1;
    if (const Fw::Status st = runIntersectionResolver(&trimBody, chosen); st != Fw::Status(0))
        return st;
    // The dialog is gone by now and kept only the index, so setLoop is free to release the
    // candidate set.
    return trimBody.setLoop(chosen);
}
} // namespace FwVolume
