#pragma once
// The dependency node that stands for the solid body of one part. Dependency ids
// reach the part's current kernel body through it; it depends on the part's base
// feature, so it follows the start of the part's feature chain in the graph.
// Only the file and undo filers carry its part reference.
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepNode.h"

class BODY;

class TsFwBodyId : public TsFwDepNode {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBodyId);

    TsFwBodyId() = default;
    // Keeps the part and makes the part's base feature its input (when it has one).
    explicit TsFwBodyId(DbRef<TsFwPart>& part);
    TsFwBodyId(const TsFwBodyId& other);
    TsFwBodyId& operator=(const TsFwBodyId& other);
    ~TsFwBodyId() override;

    // The part's current kernel body (null when the part does not open).
    const BODY* body() const;
    DbRef<TsFwPart> part() const override { return DbRef<TsFwPart>(mPart.id()); }
    // Points the node at another part (records undo).
    void setPart(const DbRef<TsFwPart>& part);
    int copyFields(TsFwBodyId* target);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A replica made for another part (the resolver's target part) becomes that
    // part's body id.
    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;
    void printNodeSpecificData(std::string& out) const override;

protected:
    // Nothing to compute: the body belongs to the part.
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }

private:
    DbRef<TsFwPart> mPart;
};

using DbRef__TsFwBodyId = DbRef<TsFwBodyId>;
