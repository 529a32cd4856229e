// Rolling a part back to the state just before one of its features, and the
// history states that stand for features.
#include "TsFwPart.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwConstructionFeat.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"

#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

const TsFwFeature* peekFeature(const TsDbObjectId& id) { return TsFwFeature::cast(tsmePeekObject(id)); }

bool isDerivedFrom(const TsDbObject* obj, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

// A feature that changes the body: a construction feature, or one whose class
// is not known here (it may well be one).
bool changesBody(const TsDbObject* obj)
{
    return obj != nullptr && (TsFwConstructionFeat::cast(obj) != nullptr || obj->isA() == nullptr);
}

// Runs fn on the manager of the drawing opened for write (or as the caller
// holds it); false when there is none.
template <class Fn>
bool withDepMgr(TsDbDatabase* db, Fn&& fn)
{
    const TsDbObjectId id = TsFwAppl::getDepMgr(db).id();
    if (id.isNull())
        return false;
    TsMeWriteAccess access(id);
    TsFwDepMgr* mgr = TsFwDepMgr::cast(access.object());
    if (mgr == nullptr)
        return false;
    fn(*mgr);
    return true;
}

} // namespace

TsFwHistoryState* TsFwPart::getPreviousHistoryState(const DbRef__TsFwFeature& feature) const
{
    if (historyStream() == nullptr)
        return nullptr;
    const int index = featureIndex(feature);
    for (int i = index - 1; i >= 0; --i) {
        const TsFwFeature* f = peekFeature(mFeatures[i].id());
        if (f != nullptr && changesBody(f) && !f->isExcluded())
            return f->historyState();
    }
    return nullptr;
}

TsFwHistoryState* TsFwPart::getHistoryState(const DbRef__TsFwFeature& feature) const
{
    if (historyStream() == nullptr)
        return nullptr;
    const TsFwFeature* f = peekFeature(feature.id());
    if (f == nullptr)
        return nullptr;
    if (changesBody(f))
        return f->historyState();
    // A feature that leaves the body alone stands for the state of the body
    // when it computed: the one of the construction feature before it.
    const int index = featureIndex(feature);
    if (index < 0)
        return nullptr;
    for (int i = index - 1; i >= 0; --i) {
        const TsFwFeature* g = peekFeature(mFeatures[i].id());
        if (g != nullptr && TsFwConstructionFeat::cast(g) != nullptr && !g->isExcluded())
            return g->historyState();
    }
    return nullptr;
}

void TsFwPart::getAllRootNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    assertReadEnabled();
    out.removeAll();
    for (int i = 0; i < mFeatures.length(); ++i) {
        const TsFwFeature* f = peekFeature(mFeatures[i].id());
        if (f == nullptr)
            continue;
        // Inputs through typed connections count as predecessors too.
        TsMeDGrNodeTsMeDbRefArray predecessors;
        f->getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, predecessors);
        if (predecessors.isEmpty())
            out.append(mFeatures[i].id());
    }
}

void TsFwPart::moveStreamBefore(const DbRef__TsFwFeature& feature, int prune)
{
    // A kernel failure while the stream rolls is trapped here and leaves the
    // body where the stream stopped; the caller goes on from there.
    outcome result;
    FwAcisUtil::FwKernelBulletin block(result, 1);
    try {
        mHistoryStream->changeState(getPreviousHistoryState(feature), prune);
    } catch (...) {
        result = outcome(Fw::eGenericError);
    }
}

Fw::Status TsFwPart::collectAffectedNodes(TsMeDGrNodeTsMeDbRefArray& affected)
{
    if (isHistoryDisabled())
        markHistoryEnabled();
    initHistoryStream();
    TsMeDGrNodeTsMeDbRefArray roots;
    getAllRootNodes(roots);
    int st = TsMe::eOk;
    if (!withDepMgr(database(), [&](TsFwDepMgr& mgr) {
            st = mgr.findAffectedNodes(roots, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
        }))
        return Fw::eGenericError;
    return st == TsMe::eOk ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwPart::rollback(const DbRef__TsFwFeature& feature, TsMeDGrNodeTsMeDbRefArray& computed, int suppress)
{
    assertWriteEnabled();
    checkDistributeHistory();
    // Before the first solid there is no body to roll to: the part drops its
    // history and rebuilds without it, which leaves it without a body rather
    // than naming one the pruned stream disposes of.
    const int first = firstVolumeFeatureIndex();
    const int at = featureIndex(feature);
    if (mHistoryStream != nullptr && first >= 0 && at >= 0 && at <= first)
        discardHistory();
    if (mHistoryStream != nullptr) {
        moveStreamBefore(feature, 1);
    } else {
        // Without history the part is rebuilt up to the feature, which gives
        // it a stream with a state per feature for the next roll-back.
        // Going back to or before the first solid-making feature (the base
        // of a part made from a solid) leaves no body; a feature the array
        // does not hold says nothing about where the solid starts.
        if (first >= 0 && at >= 0 && at <= first)
            setBody(nullptr);
        TsMeDGrNodeTsMeDbRefArray affected;
        if (collectAffectedNodes(affected) != Fw::eOk)
            return Fw::eGenericError;
        int k = affected.find(feature.id());
        if (k < 0)
            k = 0;
        Fw::Status st = Fw::eOk;
        withDepMgr(database(), [&](TsFwDepMgr& mgr) {
            for (int i = 0; i < k && st == Fw::eOk; ++i) {
                st = mgr.computeFragment(DbRef__TsFwDepNode(affected[i].id()), 0, 1, nullptr);
                if (st == Fw::eOk)
                    computed.append(affected[i].id());
            }
            if (st != Fw::eOk)
                return;
            for (int i = k; i < affected.length(); ++i)
                mgr.addChangedNode(DbRef__TsFwDepNode(affected[i].id()));
            mgr.sortChangedNodes(&TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
        });
        keepFreshStream(st == Fw::eOk);
        if (st != Fw::eOk)
            return st;
    }
    if (suppress == 1)
        suppressDisplayFrom(featureIndex(feature));
    return Fw::eOk;
}

Fw::Status TsFwPart::rollback(const DbRef__TsFwFeature& feature, int suppress)
{
    TsMeDGrNodeTsMeDbRefArray computed;
    return rollback(feature, computed, suppress);
}

Fw::Status TsFwPart::rollbackWithoutPrune(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    checkDistributeHistory();
    if (mHistoryStream != nullptr) {
        mHistoryStream->pruneInactiveBranches();
    } else {
        // A failed query leaves nothing to compute; the stream stays at its start.
        TsMeDGrNodeTsMeDbRefArray affected;
        (void)collectAffectedNodes(affected);
        for (int i = 0; i < affected.length(); ++i) {
            // Each node computes through the manager of its own drawing.
            Fw::Status st = Fw::eGenericError;
            const auto* n = TsFwDepNode::cast(tsmePeekObject(affected[i].id()));
            const TsDbObjectId mgrId = n != nullptr ? n->getDepMgr().id() : TsDbObjectId();
            if (mgrId.isNull())
                return Fw::eGenericError;
            TsMeWriteAccess mgr(mgrId);
            if (auto* m = TsFwDepMgr::cast(mgr.object()))
                st = m->computeFragment(DbRef__TsFwDepNode(affected[i].id()), 0, 1, nullptr);
            if (st != Fw::eOk) {
                keepFreshStream(false);
                return st;
            }
        }
        keepFreshStream(true);
        if (mHistoryStream == nullptr)
            return Fw::eOk;
    }
    moveStreamBefore(feature, 0);
    return Fw::eOk;
}

void TsFwPart::keepFreshStream(bool keep)
{
    TsFwHistoryStream* stream = mHistoryStream;
    if (stream == nullptr)
        return;
    const bool attached =
        mPhysicalBody != nullptr && FwHistory::currentHistoryMgr().getAttachedStream(mPhysicalBody) == stream;
    if (attached) {
        if (!keep)
            discardHistory();
        return;
    }
    // A stream no body carries is the part's: the body takes it, or, when the
    // rebuild did not get through (or left no body), the part lets go of it,
    // which deletes it. The next roll-back then rebuilds the part again rather
    // than trusting a stream that does not describe its body.
    if (keep && mPhysicalBody != nullptr) {
        stream->attach(mPhysicalBody);
        return;
    }
    rememberStream(nullptr);
}

void TsFwPart::suppressDisplayFrom(int first)
{
    const int n = mFeatures.length();
    const int marker = mRestoreVisibilityFrom;
    const int last = marker >= 0 ? marker - 1 : n - 1;
    if (first < 0 || first > last)
        return;
    if (marker == -2)
        first = 0;
    int m = last + 1;
    for (int i = first; i <= last; ++i) {
        TsMeWriteAccess access(mFeatures[i].id());
        auto* f = TsFwFeature::cast(access.object());
        if (f == nullptr || f->isExcluded())
            continue;
        f->suppressVisibility();
        if (i < m && f->visibilitySuppressed())
            m = i;
    }
    mRestoreVisibilityFrom = m == n ? -1 : m;
}

Fw::Status TsFwPart::restoreSuppressedVisibility()
{
    assertReadEnabled();
    if (mRestoreVisibilityFrom == -1)
        return Fw::eOk;
    assertWriteEnabled();
    for (int i = mRestoreVisibilityFrom == -2 ? 0 : mRestoreVisibilityFrom; i < mFeatures.length(); ++i) {
        TsMeWriteAccess access(mFeatures[i].id());
        auto* f = TsFwFeature::cast(access.object());
        if (f != nullptr && !f->isExcluded())
            f->restoreSuppressedVisibility();
    }
    mRestoreVisibilityFrom = -1;
    return Fw::eOk;
}
