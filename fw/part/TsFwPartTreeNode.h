#pragma once
// A node of the browser's part tree: one part under its parent node.
#include "app/FwRxClass.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeTree.h>

class TsFwPart;

class TsFwPartTreeNode : public TsMeTreeNode {
    FW_DECLARE_MEMBERS(TsFwPartTreeNode);

    TsFwPartTreeNode() = default;
    ~TsFwPartTreeNode() override = default;

    const DbRef<TsFwPart>& part() const { return mPart; }
    void setPart(const DbRef<TsFwPart>& part);

    // The node's connections for every filer; the part only for files and undo.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsFwPart> mPart;
};
