#pragma once
// Common part of the plain states that keep a list of nodes apart from the
// changed-node list: the nodes a deletion erases (FeatureDeleted), or the
// nodes whose dependents must be recomputed (UpdateOnly, UnsuppressOnly,
// UpdateFailure). Those nodes are erased by the update before the computes.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrNodeListState : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrNodeListState(const DbRef__TsFwDepMgr& mgr);
    ~TsFwDepMgrNodeListState() override;

    const TsFwDepNodeTsMeDbRefArray& nodes() const { return mNodes; }
    // The node joins the list (once).
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;
    // The parts of the listed nodes first (any drawing), then those of the
    // changed nodes.
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts) override;
    // The first feature of the part among the listed nodes, else among the
    // changed nodes.
    DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart& part) const override;
    int purgeAllowed() const override { return 1; }
    // Each part rolls back; then the listed nodes leave the changed-node list.
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    // The listed nodes are erased and the parts' history streams discarded.
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override;
    // After the last compute the nodes nothing uses any more go.
    Fw::Status cleanup() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The listed nodes join the changed-node list, which becomes their
    // closure; then the listed nodes the closure reaches are taken out of it
    // again, in update order, and become the list.
    Fw::Status closureApart(const TsMeDGrNodeTsMeDbRefArray& head = {});
    // Erases the listed nodes, the last first; with cut, each is disconnected
    // from its successors before (a failing look-up of them is returned). The
    // parts that lost features then lay their ordering chains again: the
    // feature after an erased one lost its link with it, and a later update
    // could compute it before the body it works on.
    Fw::Status eraseListed(bool cut);
    static void mendOrderingChains(const TsFwPartTsMeDbRefSet& parts);
    void removeListedFromChanged();
    static void discardHistories(const TsFwPartTsMeDbRefSet& parts);

    TsFwDepNodeTsMeDbRefArray mNodes;
};
