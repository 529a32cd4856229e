/*
 * Adds a part reference to the engine's graph node and files it with the node, so the link from
 * node to part is saved and restored with it.
 */
#pragma once
// A node of a part graph: one part.
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepNode.h"

class TsFwPartGraphNode : public TsMeDGrNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPartGraphNode);

    // Leaves the part reference at its default until dwgInFields fills it.
    TsFwPartGraphNode();
    explicit TsFwPartGraphNode(const DbRef__TsFwPart& part);
    ~TsFwPartGraphNode() override;

    const DbRef__TsFwPart& part() const { return mPart; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef__TsFwPart mPart;
};
