#include "feature/FwFeatureReorder.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/FwPartRead.h"
#include "src/FwCurrentDoc.h"
#include "src/FwPartRollback.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwDepId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateBehind.h"
#include "part/TsFwPart.h"

#include <tsrn/TsUtil.h>

namespace {

FwFeatureReorder::BreakableFcn gBreakable = nullptr;
FwFeatureReorder::BreakFcn gBreak = nullptr;

constexpr const char* kShell = "TsFwHollowFeat";

using FwCurrentDoc::activePartId;
using FwCurrentDoc::depMgrId;

int indexIn(const TsDbObjectId& part, const TsDbObjectId& feature)
{
    FwPartRead p(part);
    return p && !feature.isNull() ? p->featureIndex(feature) : -1;
}

int firstVolumeIndex(const TsDbObjectId& part)
{
    FwPartRead p(part);
    return p ? p->firstVolumeFeatureIndex() : -1;
}

bool isShell(const DbRef__TsFwFeature& f) { return FwFeatureIds::featureIsExactly(f, kShell); }

bool contains(const TsMeDGrNodeTsMeDbRefArray& list, const TsDbObjectId& id) { return list.contains(id); }

// The shell's answer whether it can drop its dependency on the predecessor:
// 1 or 0, or the failing call's status.
int shellBreakable(const DbRef__TsFwFeature& shell, const DbRef__TsFwFeature& predecessor)
{
    if (gBreakable == nullptr)
        return 0;
    int breakable = 0;
    const Fw::Status st = gBreakable(shell.id(), predecessor.id(), breakable);
    if (st != Fw::eOk)
        return st;
    return breakable != 0 ? 1 : 0;
}

bool breakShellDependency(const DbRef__TsFwFeature& shell, const DbRef__TsFwFeature& predecessor)
{
    return gBreak != nullptr && gBreak(shell.id(), predecessor.id()) == Fw::eOk;
}

using Search = TsMe::Status (*)(TsMeDGrNodeTsMeDbRefArray&, TsMeDGrNodeTsMeDbRefArray&);
TsMe::Status ancestorsOf(TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out)
{
    return findReorderAncestors(start, out);
}
TsMe::Status descendantsOf(TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out)
{
    return findReorderDescendants(start, out);
}

TsMe::Status closureOf(Search search, const DbRef__TsFwFeature& node, TsMeDGrNodeTsMeDbRefArray& out)
{
    TsMeDGrNodeTsMeDbRefArray start;
    start.append(DbRef<TsMeDGrNode>(node.id()));
    return search(start, out);
}

// The members of a closure that are features standing on the far side of index k
// (after it when `after`), and not in the target's closure, in closure order.
TsFwFeatureTsMeDbRefArray travellers(const TsDbObjectId& part, const TsMeDGrNodeTsMeDbRefArray& closure,
                                     const TsMeDGrNodeTsMeDbRefArray& targetClosure, int k, bool after)
{
    TsFwFeatureTsMeDbRefArray out;
    for (int n = 0; n < closure.length(); ++n) {
        const TsDbObjectId id = closure[n].id();
        if (contains(targetClosure, id) || TsFwFeature::cast(tsmePeekObject(id)) == nullptr)
            continue;
        const int at = indexIn(part, id);
        if (at >= 0 && (after ? at > k : at < k))
            out.append(DbRef__TsFwFeature(id));
    }
    return out;
}

// Takes the features out of the part's list and puts them back, in their order,
// in front of the feature now standing at `anchor` (behind it with `behind`).
void moveFeatures(const TsDbObjectId& partId, const TsFwFeatureTsMeDbRefArray& moved, const TsDbObjectId& anchor,
                  bool behind)
{
    if (moved.length() == 0)
        return;
    DbRef<TsFwPart> part(partId, TsDb::kForWrite);
    if (!part.isOpen())
        return;
    for (int m = 0; m < moved.length(); ++m)
        part->uninstallFeature(moved[m]);
    part->installAtFeatureIdx(part->featureIndex(anchor) + (behind ? 1 : 0), moved);
}

// The dependency id no longer refers to the feature: it gives up the reference,
// the connection, and recomputes.
void dropReference(const TsDbObjectId& depId, const TsDbObjectId& feature)
{
    DbRef<TsFwDepId> id(depId, TsDb::kForWrite);
    if (!id.isOpen())
        return;
    id->removeFeature(DbRef__TsFwFeature(feature));
    id->disconnectNode(DbRef<TsMeDGrNode>(feature));
    id->queueForUpdate();
}

// Moving up: the dependency ids among the travellers give up their secondary
// references to features that now stand at or behind the target.
void dropLaterSecondaries(const TsDbObjectId& part, const TsMeDGrNodeTsMeDbRefArray& ancestors, int k)
{
    for (int n = 0; n < ancestors.length(); ++n) {
        const TsDbObjectId depId = ancestors[n].id();
        const auto* id = TsFwDepId::cast(tsmePeekObject(depId));
        if (id == nullptr)
            continue;
        TsMeDGrNodeTsMeDbRefArray preds;
        id->getPredecessors(&TsFwDepMgr::bSecondaryDepIdEdges, preds);
        for (int p = 0; p < preds.length(); ++p)
            if (TsFwFeature::cast(tsmePeekObject(preds[p].id())) != nullptr && indexIn(part, preds[p].id()) >= k)
                dropReference(depId, preds[p].id());
    }
}

// Moving down: dependency ids that use a moved feature as a secondary reference
// and are tied to it through the feature order give the reference up.
void dropEarlierSecondaries(const TsFwFeatureTsMeDbRefArray& moved)
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    if (mgr == nullptr)
        return;
    for (int m = 0; m < moved.length(); ++m) {
        const TsDbObjectId c = moved[m].id();
        const auto* feature = TsFwFeature::cast(tsmePeekObject(c));
        if (feature == nullptr)
            continue;
        TsMeDGrNodeTsMeDbRefArray succs;
        feature->getSuccessors(&TsFwDepMgr::bSecondaryDepIdEdges, succs);
        for (int s = 0; s < succs.length(); ++s)
            if (TsFwDepId::cast(tsmePeekObject(succs[s].id())) != nullptr &&
                mgr->pathExists(DbRef<TsMeDGrNode>(succs[s].id()), DbRef<TsMeDGrNode>(c),
                                &TsFwDepMgr::bFeatureOrderingEdges))
                dropReference(succs[s].id(), c);
    }
}

void queueForUpdate(const TsDbObjectId& feature)
{
    DbRef__TsFwFeature f(feature, TsDb::kForWrite);
    if (f.isOpen())
        f->queueForUpdate();
}

// The update starts from the nearest construction feature in front of `first`
// that is not excluded: the part goes back to just before it.
void rollBackInFrontOf(const TsDbObjectId& partId, const TsDbObjectId& first)
{
    TsFwFeatureTsMeDbRefArray features;
    {
        FwPartRead part(partId);
        if (!part)
            return;
        features = part->getAllFeatures();
    }
    for (int i = features.find(first) - 1; i >= 0; --i) {
        DbRef__TsFwFeature f(features[i].id(), TsDb::kForRead);
        if (!f.isOpen() || f->isExcluded() || FwFeatureIds::featureIsKindOf(features[i], "TsFwConstructionFeat") != 1)
            continue;
        f.release();
        FwFeatureRollback::rollPartBackBefore(features[i], 0);
        queueForUpdate(features[i].id());
        break;
    }
    queueForUpdate(first);
}

// Shells of the part (with those of its tool bodies), in list order.
void shellsOf(const TsDbObjectId& partId, bool withToolBodies, TsFwFeatureTsMeDbRefArray& out)
{
    FwPartRead part(partId);
    if (!part)
        return;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i)
        if (FwFeatureIds::featureIsKindOf(features[i], kShell) == 1)
            out.append(features[i]);
    if (!withToolBodies)
        return;
    DbRefTsMeValArray<TsFwPart> tools;
    part->getToolBodies(tools);
    for (int t = 0; t < tools.length(); ++t)
        shellsOf(tools[t].id(), true, out);
}

// A combine in front of the part's first shell whose tool body has a shell of its
// own: the part's shell would come to stand behind the tool body's.
bool shellConflict(const TsDbObjectId& partId)
{
    TsFwFeatureTsMeDbRefArray own, all;
    shellsOf(partId, false, own);
    if (own.length() == 0)
        return false;
    shellsOf(partId, true, all);
    if (all.length() <= 1)
        return false;
    DbRefTsMeValArray<TsFwPart> tools;
    {
        FwPartRead part(partId);
        part->getToolBodies(tools);
    }
    const int firstShell = indexIn(partId, own[0].id());
    bool combineInFront = false;
    {
        FwPartRead part(partId);
        for (int i = 0; i < firstShell && !combineInFront; ++i)
            combineInFront = FwFeatureIds::featureIsKindOf(part->getAllFeatures()[i], "TsFwParametricBoolean") == 1;
    }
    if (!combineInFront)
        return false;
    for (int t = 0; t < tools.length(); ++t) {
        TsFwFeatureTsMeDbRefArray toolShells;
        shellsOf(tools[t].id(), true, toolShells);
        if (toolShells.length() > 0)
            return true;
    }
    return false;
}

// The part's list as it was before the reorder: a failed update puts it back
// and recomputes the body in that order.
class OriginalOrder {
public:
    explicit OriginalOrder(const TsDbObjectId& part) : mPart(part)
    {
        FwPartRead p(part);
        if (p)
            mFeatures = p->getAllFeatures();
    }
    // The first feature whose place changed; null when none did.
    TsDbObjectId firstChange() const
    {
        FwPartRead p(mPart);
        if (!p)
            return TsDbObjectId();
        const TsFwFeatureTsMeDbRefArray& now = p->getAllFeatures();
        for (int i = 0; i < mFeatures.length(); ++i)
            if (i >= now.length() || now[i].id() != mFeatures[i].id())
                return mFeatures[i].id();
        return TsDbObjectId();
    }
    void restore() const
    {
        const TsDbObjectId first = firstChange();
        if (first.isNull())
            return;
        {
            DbRef<TsFwPart> part(mPart, TsDb::kForWrite);
            if (!part.isOpen())
                return;
            for (int i = 0; i < mFeatures.length(); ++i)
                part->uninstallFeature(mFeatures[i]);
            part->installAtFeatureIdx(0, mFeatures);
        }
        rollBackInFrontOf(mPart, first);
        if (DbRef<TsFwDepMgr> mgr(depMgrId(), TsDb::kForWrite); mgr.isOpen())
            mgr->updateModel(1, 0, nullptr);
    }

private:
    TsDbObjectId mPart;
    TsFwFeatureTsMeDbRefArray mFeatures;
};

} // namespace

namespace FwFeatureReorder {

void setShellOperations(BreakableFcn breakable, BreakFcn breakDependency)
{
    gBreakable = breakable;
    gBreak = breakDependency;
}

} // namespace FwFeatureReorder

TsMe::Status findReorderAncestors(TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out)
{
    out.removeAll();
    DbRef<TsFwDepMgr> mgr(depMgrId(), TsDb::kForRead);
    if (!mgr.isOpen())
        return TsMe::eFail;
    // Combines would add the nodes tied to their tool bodies here; without the
    // assembly modeller's query they add nothing.
    return static_cast<TsMe::Status>(
        mgr->findAncestralNodes(start, &out, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bPatternFeatureEdges));
}

TsMe::Status findReorderDescendants(const TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out)
{
    out.removeAll();
    DbRef<TsFwDepMgr> mgr(depMgrId(), TsDb::kForRead);
    if (!mgr.isOpen())
        return TsMe::eFail;
    return static_cast<TsMe::Status>(
        mgr->findAffectedNodes(start, &out, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bPatternFeatureEdges));
}

int bIsReorderPossible(const DbRef__TsFwFeature& feature, const DbRef__TsFwFeature& target)
{
    const TsDbObjectId part = activePartId();
    const int i = indexIn(part, feature.id());
    const int j = indexIn(part, target.id());
    if (i == -1 || j == -1)
        return 0;
    const int v = firstVolumeIndex(part);
    if (v != -1 && (v >= i || v >= j))
        return 0;
    if (i == j)
        return 1;
    TsMeDGrNodeTsMeDbRefArray closure;
    if (j > i) {
        if (const TsMe::Status st = closureOf(&descendantsOf, feature, closure); st != TsMe::eOk)
            return st;
        if (!contains(closure, target.id()))
            return 1;
        return isShell(target) ? shellBreakable(target, feature) : 0;
    }
    if (closureOf(&ancestorsOf, feature, closure) != TsMe::eOk)
        return 0;
    if (!contains(closure, target.id()))
        return 1;
    return isShell(feature) ? shellBreakable(feature, target) : 0;
}

TsMe::Status bOnFeatureReorder(DbRef__TsFwFeature feature, DbRef__TsFwFeature target)
{
    const TsDbObjectId part = activePartId();
    const int i = indexIn(part, feature.id());
    const int j = indexIn(part, target.id());
    if (i == -1 || j == -1)
        return TsMe::eFail;
    // A target the command would not offer is refused here too: moving a feature
    // across its own dependency would break the list's order.
    if (const int possible = bIsReorderPossible(feature, target); possible != 1)
        return possible == 0 ? TsMe::eFail : static_cast<TsMe::Status>(possible);
    TsDbDatabase* db = part.database();
    const OriginalOrder original(part);

    TsDbObjectId first;
    if (j != i) {
        const bool up = j < i;
        // The shell is asked first: a refusal changes nothing.
        const DbRef__TsFwFeature& shell = up ? feature : target;
        const DbRef__TsFwFeature& other = up ? target : feature;
        if (isShell(shell) && !breakShellDependency(shell, other))
            return TsMe::eFail;
        // Moving a composite down would take its member features along; the
        // composite feature class offers no member list here.
        const Search search = up ? &ancestorsOf : &descendantsOf;
        TsMeDGrNodeTsMeDbRefArray ofFeature, ofTarget;
        if (const TsMe::Status st = closureOf(search, feature, ofFeature); st != TsMe::eOk)
            return st;
        if (const TsMe::Status st = closureOf(search, target, ofTarget); st != TsMe::eOk)
            return st;
        if (DbRef<TsFwDepMgr> mgr(depMgrId(), TsDb::kForWrite); mgr.isOpen()) {
            auto* behind = new TsFwDepMgrStateBehind(DbRef__TsFwDepMgr(mgr.id()));
            if (mgr->changeState(behind) != Fw::eOk)
                delete behind;
        }
        // Nothing moves when the target is tied to the feature the other way.
        if (up ? !contains(ofTarget, feature.id()) : !contains(ofFeature, target.id())) {
            const TsFwFeatureTsMeDbRefArray moved =
                travellers(part, ofFeature, ofTarget, indexIn(part, target.id()), up);
            moveFeatures(part, moved, target.id(), !up);
            if (up && moved.length() > 0)
                first = moved[0].id();
            if (!up)
                dropEarlierSecondaries(moved);
        }
        if (up) {
            dropLaterSecondaries(part, ofFeature, indexIn(part, target.id()));
        } else {
            FwPartRead p(part);
            if (p && i < p->getAllFeatures().length())
                first = p->getAllFeatures()[i].id();
        }
    }
    if (!first.isNull())
        rollBackInFrontOf(part, first);

    if (shellConflict(part)) {
        tsutPrintf("%s", TsFwAppl::getMessage(1005).c_str());
        original.restore();
        return static_cast<TsMe::Status>(Fw::eGenericError);
    }
    Fw::Status st = Fw::eGenericError;
    if (DbRef<TsFwDepMgr> mgr(depMgrId(), TsDb::kForWrite); mgr.isOpen())
        st = mgr->updateModel(1, 1, nullptr);
    if (st != Fw::eOk) {
        tsutPrintf("%s", TsFwAppl::getMessage(1004).c_str());
        original.restore();
        return static_cast<TsMe::Status>(st);
    }
    for (TsImAppReactor* r : TsFwAppl::notify_begin(db))
        r->onFeatureReordered(feature.id(), target.id(), 0);
    return TsMe::eOk;
}
