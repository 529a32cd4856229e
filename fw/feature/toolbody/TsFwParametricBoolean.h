#pragma once
// The combine: a boolean between the part it belongs to and an occurrence of
// another part, the tool part. It subtracts the tool's body from the part,
// unites the two, intersects them, or makes the tool's body the part's base
// body. The tool part stays a part of its own; the combine copies its body at
// each compute, placed by the relative placement of the two occurrences, and
// names the copied faces after the tool's faces with itself as an extra parent.
// The tool part's bridge node feeds the combine through a parametric-boolean
// ordering edge, so the tool is brought up to date first.
#include "feature/TsFwVolumeFeat.h"
#include "part/TsFwPartInstance.h"

class TsMeAuditContext;

class TsFwParametricBoolean : public TsFwVolumeFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwParametricBoolean);

    TsFwParametricBoolean();
    // The combine of `blank`'s part with the tool occurrence; marks the part combined.
    TsFwParametricBoolean(const TsFwPartInstance& blank, const TsFwPartInstance& tool, OperationType operation);
    ~TsFwParametricBoolean() override;

    // --- kind ----------------------------------------------------------------------
    OperationType operationType() const override;
    void setOperationType(OperationType operation) override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0x80; }

    // --- occurrences -------------------------------------------------------------------
    // The stored instance (current false) or one rebuilt from it through the
    // assembly modeller's path conversion (the stored one without it).
    TsFwPartInstance toolBodyInst(bool current = false) const;
    TsFwPartInstance blankBodyInst(bool current = false) const;
    const DbRef<TsFwPart>& rToolBody() const;
    const TsGeMatrix3d& partDefToWorld() const;
    // 5000 (nothing stored) for an instance of another part than the combine's.
    Fw::Status setNewBasePartInstance(const TsFwPartInstance& instance);
    // Replaces the tool (and that of the copies a feature array of the part makes),
    // rewires the bridge-node edge, tells the reactors with notify and queues the
    // combine with queueUpdate.
    Fw::Status setNewToolPartInstance(const TsFwPartInstance& instance, bool queueUpdate, bool notify);
    // Shows the tool again, tells the reactors and forgets the tool.
    void releaseToolBody();

    // The tool's placement in the blank part's definition space: identity for
    // the base operation.
    void getOffsetTransform(TsGeMatrix3d& m) const;
    // The product of the offset transforms of a chain of combines, last applied
    // first; a null or erased link ends the chain with identity.
    static TsGeMatrix3d computeTransform(const std::vector<TsDbObjectId>& combines);

    // --- visibility --------------------------------------------------------------------
    void blank() override;
    void unblank() override;
    void unblank(const TsGeMatrix3d& xform) override;
    void suppressVisibility() override;
    void restoreSuppressedVisibility() override;

    // --- placement ---------------------------------------------------------------------
    // With flagB: the tool is activated under xform x inverse(blank) x tool
    // (kept as partDefToWorld), owned by `owner` when that is model space, else
    // by the tool part's block. 5072 without a tool object.
    int makeActive(const TsGeMatrix3d& xform, const TsDbObjectId& owner, int flagA, int flagB) override;
    // The combine's part moved: the tool follows (not for an arrayed copy,
    // during a deep clone, or when the tool is itself being moved).
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    // The tool's drawing was reloaded: the tool part and path are re-seated; 1.
    int refreshXref(int flag) override;
    bool xrefUnloaded() const override;
    // The tool's drawing when it is another than the combine's, else null.
    TsDbDatabase* xrefDatabase() const override;

    // --- node and object slots -------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    // The construction feature's insertion, then the ordering edge from the tool's bridge.
    TsFwParametricBoolean* addToDatabase(int persistent);
    TsFwParametricBoolean* addToDatabase(TsMeDatabaseContext& context);
    void postRestore() override;
    int audit(TsMeAuditContext& context) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void list() const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    // The tool's bridge node now, made when there is none; null without a tool.
    TsDbObjectId toolBridge() const;
    // Anchors a tool part of another drawing in this one's reference to it.
    void anchorToolPart();
    // The first predecessor through parametric-boolean ordering edges.
    TsDbObjectId orderingPredecessor() const;
    void connectToBridge(const TsDbObjectId& bridge);
    // Flags the compute failed and, unless a tool body is being edited, puts the
    // model into UpdateFailure; true when the model state was changed.
    bool markBroken();

    OperationType mOperation = kBase;
    TsFwPartInstance mBlankInstance;
    TsFwPartInstance mToolInstance;
    TsGeMatrix3d mPartDefToWorld;
};

using DbRef__TsFwParametricBoolean = DbRef<TsFwParametricBoolean>;
