#pragma once
// The node that stands, in this drawing's graph, for the body of a part that
// lies in another drawing (an external reference): the nodes that combine
// that body hang off it through parametric-boolean ordering edges. The
// manager keeps one per foreign body (its bridge map, not filed: nodes enter
// it again when read or restored).
#include "depmgr/TsFwDepNode.h"

class TsMeAuditContext;

class TsFwBridgeNode : public TsFwDepNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBridgeNode);

    TsFwBridgeNode();
    explicit TsFwBridgeNode(const DbRef__TsFwPart& body);
    ~TsFwBridgeNode() override;
    int copyFields(TsFwBridgeNode* from);

    const DbRef__TsFwPart& body() const { return mBody; }

    // The body as a part when it opens as one, else null.
    DbRef__TsFwPart part() const override;
    bool xrefUnloaded() const override;
    // The body's drawing when the body opens as a part, else null.
    TsDbDatabase* xrefDatabase() const override;
    // Nothing uses the body any more.
    int isPurgable() const override;
    // 5101 while the node is suppressed, else 0.
    Fw::Status compute(const TsFwComputeContext& context) override;
    // Reacts to a reload (1: the node waits for the model to be brought up
    // to date) or an unload of the body's drawing.
    int refreshXref(int arg) override;
    // Lifts the suppression that reached nodes through this bridge, in compute
    // order, once the bridge's own is gone (a node keeps its suppression
    // while an input is still excluded).
    static void releaseDependents(const TsFwDepMgr* mgr, const TsDbObjectId& bridge);
    // Takes over the dependents of the body's part when that part lies in the
    // current drawing.
    void acceptConnections();
    // Drops successor links that lead nowhere; the number dropped.
    int audit();
    int audit(TsMeAuditContext& context);
    void postRestore() override;
    void printNodeSpecificData(std::string& out) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    // After an insert brought the body into the node's drawing: the
    // dependents move to the part's own bridge and the node goes.
    static void localizeAfterInsert(const TsDbObjectId& node);

    DbRef__TsFwPart mBody;
};
