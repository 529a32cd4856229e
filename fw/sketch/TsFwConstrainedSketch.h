#pragma once
// The sketch as a feature of a part: a node of the dependency graph on its
// sketch plane that owns one constraint group. Its compute places the group
// on the plane's current placement and solves it; profiles, paths and other
// sketched features derive from it and are filed under their own names.
#include "feature/TsFwSketchFeat.h"
#include "sketch/TsFwConstraintGroup.h"

class TsFwConstrainedSketch : public TsFwSketchFeat {
    FW_DECLARE_MEMBERS(TsFwConstrainedSketch);

    // Feature mask bit of sketches among a part's features.
    static constexpr unsigned long kSketchMask = 0x40000;
    // Node flag: an inconsistent solve re-reads the host geometry instead of failing.
    static constexpr std::uint32_t kRereadOnInconsistent = 0x400000;

    TsFwConstrainedSketch();
    TsFwConstrainedSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                          const DbRef<TsFwConstraintGroup>& group);
    ~TsFwConstrainedSketch() override;

    const DbRef<TsFwConstraintGroup>& refConstraintGroup() const { return mGroup; }
    bool allEntitiesErased() const { return mAllEntitiesErased != 0; }

    // Places the group on the sketch plane and solves it. 5002 (the group
    // keeps its placement) when the plane is missing or degenerate; an
    // under-constrained sketch is fine, an over-constrained one is reported
    // by name and computes; an inconsistent one fails unless the node asks
    // for its host geometry to be re-read.
    Fw::Status compute(const TsFwComputeContext& context) override;
    int makeActive(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show, int) override;
    // Hides the sketch for good: a feature made from it took it over.
    void consume();
    unsigned long maskBit() const override { return kSketchMask; }
    bool canAppend() const { return true; }
    // Moves the sketch plane of the group; the group's failure is answered.
    Fw::Status transformBy(const TsGeMatrix3d& m) override;
    void postRestore() override;
    // The feature's own audit, then its group's.
    int audit(int& errorsFound, int& errorsFixed) override;
    void printNodeSpecificData(std::string& out) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // --- the sketch's host entities (told by its reactor) ---------------------------
    // Makes the sketch's reactor when its group has none and attaches it to
    // the group and to the group's host entities.
    Fw::Status plantReactor();
    // A host entity of the sketch changed: the sketch is solved again at the
    // next update, after reading the changed entities.
    Fw::Status objectModified(const TsDbObject* object);
    // A host entity of the sketch was erased; 5014 when the sketch refuses.
    Fw::Status objectErased(const TsDbObject* object, bool erasing);
    // A host entity of the sketch was copied; a copy made outside a copy of
    // the sketch stays a plain entity.
    Fw::Status objectCopied(const TsDbObject* object, const TsDbObject* copy);
    // The transaction in which a host entity changed is ending.
    void transactionEnding(const TsDbObject* object);

    // The geometry nodes of every sketch of the part (cleared first).
    static void getConstrainedGeometryOnPart(const DbRef__TsFwPart& part, TsFwConstrainedGeometryTsMeDbRefArray& out);
    // The one sketch both name: the other when one is null, null when they differ.
    static DbRef<TsFwConstrainedSketch> getCommonSketch(const DbRef<TsFwConstrainedSketch>& s1,
                                                        const DbRef<TsFwConstrainedSketch>& s2);

protected:
    // Erasing the sketch erases its group; unerasing or undo leaves the group alone.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The copy of a sketch gets a copy of the source's group.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    // The plane's placement when it can place a sketch (5002 otherwise).
    Fw::Status planeTransform(TsGeMatrix3d& out) const;

    DbRef<TsFwConstraintGroup> mGroup;
    int mAllEntitiesErased = 0;
};
