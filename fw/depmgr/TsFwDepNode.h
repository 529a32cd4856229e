#pragma once
// Abstract node of a drawing's dependency graph: features, parameters and
// topology ids derive from it. On top of the engine node it keeps its manager,
// the exclusion state (suppressed or versioned, by the user or through another
// node) with the rules that spread and lift it, and the compute-failed record.
// When A is connected to B, A depends on B (B is A's input).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwComputeFailedInfo.h"

#include "app/TsFwVersion.h"

#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGraph.h>

#include <cstdint>
#include <memory>
#include <vector>

class TsFwComputeContext;
class TsFwDepMgr;
class TsFwDepNode;
class TsFwFeatureComputeData;
class TsFwPart;
class TsGeMatrix3d;

using DbRef__TsFwDepNode = DbRef<TsFwDepNode>;
using DbRef__TsFwDepMgr = DbRef<TsFwDepMgr>;
using DbRef__TsFwPart = DbRef<TsFwPart>;
using TsFwDepNodeTsMeDbRefArray = DbRefTsMeValArray<TsFwDepNode>;

class TsFwDepNode : public TsMeDGrNode {
    FW_DECLARE_MEMBERS(TsFwDepNode);

    // Flag bits of the dependency node.
    static constexpr std::uint32_t kExternalDependents = 0x0200;
    static constexpr std::uint32_t kPatternTransform = 0x0400;
    static constexpr std::uint32_t kSuppressed = 0x0800;
    static constexpr std::uint32_t kInArray = 0x1000;
    static constexpr std::uint32_t kComputeFailed = 0x2000;
    static constexpr std::uint32_t kMarked = 0x4000;
    static constexpr std::uint32_t kVersioned = 0x8000;
    static constexpr std::uint32_t kCombineExcluded = 0x10000;
    static constexpr std::uint32_t kComputeExcluded = 0x20000;
    static constexpr std::uint32_t kExcluded = 0x8800;
    static constexpr std::uint32_t kExcludedThroughOther = 0x30000;
    static constexpr std::uint32_t kAllExclusion = 0x38800;

    TsFwDepNode();
    ~TsFwDepNode() override;

    DbRef__TsFwDepMgr getDepMgr() const { return DbRef__TsFwDepMgr(mDepMgr); }
    void setDepMgr(const DbRef__TsFwDepMgr& mgr);
    const TsDbObjectId& depMgrId() const { return mDepMgr; }
    // Ask the manager to recompute / erase this node at the next update.
    Fw::Status queueForUpdate();
    Fw::Status queueForErase();

    // Makes this node depend on `input`; 5007 (and nothing changes) when
    // `input` already depends on this node. complete false starts the
    // connection of a node not yet in the database.
    Fw::Status connectDepNode(const DbRef__TsFwDepNode& input, bool complete = true);
    int copyFields(TsFwDepNode* from);

    // Flag accessors.
    bool hasExternalDependents() const { return isFlagBitOn(kExternalDependents); }
    void setExternalDependents() { setFlagBitOn(kExternalDependents); }
    void clearExternalDependents() { setFlagBitOff(kExternalDependents); }
    bool hasPatternTransform() const { return isFlagBitOn(kPatternTransform); }
    void setPatternTransformFlag() { setFlagBitOn(kPatternTransform); }
    void clearPatternTransformFlag() { setFlagBitOff(kPatternTransform); }
    bool isInArray() const { return isFlagBitOn(kInArray); }
    void setIsInArray() { setFlagBitOn(kInArray); }
    void clearIsInArray() { setFlagBitOff(kInArray); }
    bool computeFailed() const { return isFlagBitOn(kComputeFailed); }
    void setComputeFailed() { setFlagBitOn(kComputeFailed); }
    void clearComputeFailed() { setFlagBitOff(kComputeFailed); }
    bool nodeMarked() const { return isFlagBitOn(kMarked); }
    void setMarkedNode() { setFlagBitOn(kMarked); }
    void clearMarkedNode() { setFlagBitOff(kMarked); }
    bool isVersioned() const { return isFlagBitOn(kVersioned); }
    bool isSuppressed() const { return isFlagBitOn(kSuppressed); }
    bool isExcluded() const { return isFlagBitOn(kExcluded); }
    bool computeExcluded() const { return isFlagBitOn(kComputeExcluded); }
    bool combineExcluded() const { return isFlagBitOn(kCombineExcluded); }
    bool userExcluded() const { return !isFlagBitOn(kExcludedThroughOther); }
    void setSuppressed(int origin, int pass) { setExclusionFlags(kSuppressed, origin, pass); }
    void setVersioned(int origin, int pass) { setExclusionFlags(kVersioned, origin, pass); }
    // 0 when excluded, failed or marked (an update skips such nodes), else 1.
    int computedSuccessfully() const;

    // Exclusion.
    std::uint32_t exclusionFlags(int withOrigin) const;
    static std::uint32_t oppositeExclusionFlag(std::uint32_t flags);
    Fw::Status unsuppress(int queue, int pass);
    void setUnsuppressFailedMode(int pass);
    int getUnsuppressGroup(std::uint32_t kind, TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out) const;
    static void clearExclusionFlags(const TsMeDGrNodeTsMeDbRefArray& nodes, std::vector<std::int32_t>& saved);
    static void restoreExclusionFlags(TsMeDGrNodeTsMeDbRefArray& nodes, const std::vector<std::int32_t>& saved);

    // Compute failure.
    const TsFwComputeFailedInfo* computeFailedInfo() const { return mFailedInfo.get(); }
    void clearComputeFailedInfo();

    // Engine object and node operations.
    using TsMeObject::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Reads the fields as a drawing of that modeller version files them.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void printNodeSpecificData(std::string& out) const override;

    // Lets every node of db's graph that stands for a part of one of the given
    // external-reference blocks refresh itself (refreshXref(arg)); answers the
    // number of blocks taken into account. A resolved reference whose drawing
    // holds no model of release 3 or later is not.
    static int refreshXrefs(TsDbDatabase* db, const TsDbObjectIdArray& blocks, int arg);

    // Operations the dependency node adds, in their order.
    virtual TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag);
    virtual int refreshXref(int arg);
    virtual Fw::Status transformBy(const TsGeMatrix3d& xform);
    virtual void orphaned();
    virtual int getEquivalentNode(DGrNodeResolveDb* resolver, const DbRef__TsFwDepNode& node,
                                  DbRef__TsFwDepNode* out);
    virtual int resolveAsInput(DGrNodeResolveDb* resolver, const DbRef__TsFwDepNode& node, int* a, int* b,
                               DbRef__TsFwDepNode* out);
    virtual void setPatternTransform(const TsGeMatrix3d& xform);
    virtual TsGeMatrix3d matPatternTransform() const;
    virtual int isPurgable() const;
    virtual TsMeDBString userName() const;
    virtual void debugDepNode() const;
    virtual DbRef__TsFwPart part() const = 0;
    virtual bool xrefUnloaded() const;
    virtual TsDbDatabase* xrefDatabase() const;
    virtual bool notifying(int kind) const;

protected:
    // The manager's update prepares each compute through it.
    friend class TsFwDepMgr;
    virtual Fw::Status make(TsFwFeatureComputeData*& data);
    virtual Fw::Status getExcludedPredecessors(TsFwDepNodeTsMeDbRefArray& out) const;

public:
    virtual void setExclusionFlags(std::uint32_t flags, int origin, int pass);
    virtual void clearExclusionFlags(std::uint32_t flags, int pass);
    virtual bool directlyUnsuppressable() const;
    virtual Fw::Status compute(const TsFwComputeContext& context) = 0;
    virtual void postCompute();
    virtual bool computeDelayed() const;
    virtual bool removeAsSoftDependency();
    virtual void addComputeFailedInfo(Fw::Status status);

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // A clone into the current document's drawing is in progress.
    static bool cloneIntoCurrentDrawing();
    int determineUnsuppressFailureMode() const;

private:
    TsDbObjectId mDepMgr;
    std::unique_ptr<TsFwComputeFailedInfo> mFailedInfo;
};
