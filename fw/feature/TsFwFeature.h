#pragma once
// A parametric feature of a part: a node of the dependency graph whose compute
// makes or changes the part's body. On top of the node it keeps its part, a name
// unique within the part (without regard to case), the index of the part-history
// state its last compute produced and the feature flag bits of the node's flag
// word. Its compute refuses to run behind failed inputs; its post-compute hands
// the kernel changes to the part's history. Only concrete subclasses are filed.
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepNode.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>

#include <cstdint>
#include <string>

class DGrNodeResolveDb;
class FACE;
class TsDbEntity;
class TsDbExtents;
class TsFwFeature;
class TsFwFeatureId;
class TsFwFeatureTraits;
class TsFwHistoryMgr;
class TsFwHistoryState;
class TsFwPartInstance;

using DbRef__TsFwFeature = DbRef<TsFwFeature>;
using TsFwFeatureTsMeDbRefArray = DbRefTsMeValArray<TsFwFeature>;

class TsGiWorldDraw;

// The name of the current host command (the innermost one when commands nest).
std::string currentCommandName();

class TsFwFeature : public TsFwDepNode {
    FW_DECLARE_MEMBERS(TsFwFeature);

    // Feature bits of the node's flag word.
    static constexpr std::uint32_t kUserCreated = 0x00040000;
    static constexpr std::uint32_t kReversed = 0x00080000;
    static constexpr std::uint32_t kConsumed = 0x00200000;
    static constexpr std::uint32_t kArrayBase = 0x00800000;
    static constexpr std::uint32_t kVisibilitySuppressed = 0x02000000;
    static constexpr std::uint32_t kFeatureEdited = 0x08000000;

    // The extended-data application and attribute that hold the editability.
    static constexpr const char* kEditAppName = "KV_EDITFEAT";
    static constexpr const char* kEditAttribute = "EDITABILITY";

    // For filing: no part, no name.
    TsFwFeature();
    // A feature of the part; with install it is appended to the part's feature list.
    TsFwFeature(const DbRef__TsFwPart& part, int userCreated, bool install);
    ~TsFwFeature() override;

    // --- naming -----------------------------------------------------------------
    const char* name() const { return mName.c_str(); }
    // 1004 (and nothing changes) when another feature of the part has the name in
    // any letter case; the application reactors hear of every rename.
    int setName(const char* name);
    // Names a new or copied feature after its user name: "<uiName><n>".
    int makeName();
    void clearName();

    // --- part and history -------------------------------------------------------
    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(mPart); }
    const TsDbObjectId& partId() const { return mPart; }
    std::int32_t historyStateIndex() const { return mHistoryStateIndex; }
    // The part-history state of the last compute; null without one.
    TsFwHistoryState* historyState() const;
    // The part lost its history: no state stands for this feature any more.
    void forgetHistoryState() { setHistoryStateIndex(-1); }
    int cachedFeatureIndex() const { return mCachedFeatureIndex; }
    void setCachedFeatureIndex(int index) { mCachedFeatureIndex = index; }

    // --- feature flags ------------------------------------------------------------
    void toggleReversed();
    int reversedFlag() const { return isFlagBitOn(kReversed) ? 1 : 0; }
    void setArrayBaseFeatureFlag() { setFlagBitOn(kArrayBase); }
    void clearArrayBaseFeatureFlag() { setFlagBitOff(kArrayBase); }
    int bIsArrayBaseFeature() const { return isFlagBitOn(kArrayBase) ? 1 : 0; }
    void setSuppressedVisibility() { setFlagBitOn(kVisibilitySuppressed); }
    bool visibilitySuppressed() const { return isFlagBitOn(kVisibilitySuppressed); }
    // Marks the feature edited, queues it for update when asked, and tells the
    // application the feature was modified.
    void setFeatureEdited(bool queue);
    bool featureEdited() const { return isFlagBitOn(kFeatureEdited); }

    // --- editability (extended data) ---------------------------------------------
    int editability() const;

    // --- composites -----------------------------------------------------------------
    bool isInComposite() const;
    bool isInComposite(DbRef__TsFwFeature& composite) const;

    int copyFields(TsFwFeature* from);
    // The compute prefix of features that change an existing body: 5079 when the
    // part has no body yet.
    Fw::Status computeAndCheckPart(const TsFwComputeContext& context);

    // --- node and object slots -----------------------------------------------------
    // A feature made to be installed joins its part's feature list once it has an id.
    using TsFwDepNode::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Reads the fields as a drawing of that modeller version files them.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void printNodeSpecificData(std::string& out) const override;
    // Repairs a feature without a part by erasing it; always 1.
    virtual int audit(int& errorsFound, int& errorsFixed);
    void setExclusionFlags(std::uint32_t flags, int origin, int notify) override;
    void clearExclusionFlags(std::uint32_t flags, int notify) override;
    bool directlyUnsuppressable() const override { return isBrowserDisplayable(); }
    // 5079 behind a failed or marked input that is not excluded; 5103 when the
    // feature itself is excluded; else 0.
    Fw::Status compute(const TsFwComputeContext& context) override;
    // Hands the kernel changes of the compute to the part's history stream.
    void postCompute() override;
    // The replica keeps the source's name, has no history state and belongs to
    // the resolver's target part, joining its feature list unless a whole new
    // model is being made.
    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;

    // --- the feature's own operations, with the behaviour of the base -----------
    virtual void getAssociatedEntities(std::vector<TsDbObjectId>& out) const;
    virtual void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out);
    virtual void getDeleteGroup(TsFwDepNodeTsMeDbRefArray& group) const;
    // The type name shown to the user and the base of new names (null: none).
    virtual const char* uiName() const { return nullptr; }
    virtual unsigned long customFilter() const { return 0; }
    virtual Fw::Status editDimensions() { return Fw::eNoInput; }
    virtual Fw::Status edit(TsFwFeatureId& id);
    virtual Fw::Status edit(TsFwPartInstance& instance, FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform);
    virtual Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform);
    virtual void undisplayDimensions() {}
    virtual int isEditable() const { return isExcluded() ? 0 : 1; }
    virtual void blank() {}
    virtual void unblank(const TsGeMatrix3d& xform);
    virtual void unblank() {}
    virtual void suppressVisibility() {}
    virtual void restoreSuppressedVisibility() {}
    virtual void list() const;
    virtual bool depIdComputeDelayed() const { return false; }
    virtual int isUserCreated() const { return 1; }
    virtual bool removeSoftDependency(TsFwDepNode*) { return false; }
    virtual unsigned long maskBit() const { return 0; }
    // Fills the traits with the feature's settings for an edit; the base has none: 0.
    virtual Fw::Status getTraits(TsFwFeatureTraits&, int) const { return Fw::eOk; }
    // The base stores nothing: 5000.
    virtual Fw::Status setEditability(int value);
    virtual bool isBrowserDisplayable() const { return isUserCreated() && !isInComposite(); }
    virtual void collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>&) {}
    // What a feature whose display draws the feature's own geometry (a text profile's
    // outline) draws there; the base draws nothing.
    virtual void drawDisplay(TsGiWorldDraw*) const {}
    virtual Tsrn::ErrorStatus setScaleFlag() { return Tsrn::eOk; }
    // Where to show a feature nobody picked: the start of its first edge and
    // its first face (or the faces at that edge); 5000 without an edge.
    virtual Fw::Status makeDefaultPick(TsGePoint3d& point, FACE*& face);
    virtual void highlight(TsFwPartInstance&) {}
    virtual void unhighlight(TsFwPartInstance&) {}
    virtual int makeActive(const TsGeMatrix3d&, const TsDbObjectId&, int, int) { return 0; }
    // The sketches the feature consumes; the base consumes none (5024).
    virtual Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray&) const { return Fw::eNotImplemented; }
    // 1: not offered.
    virtual Tsrn::ErrorStatus getGeomExtents(TsDbExtents&) const { return static_cast<Tsrn::ErrorStatus>(1); }
    virtual bool canSupportMultipleLoops(TsMeDBString&) const { return true; }
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>&) const {}
    virtual bool isColorable() const { return false; }
    virtual int getFeatureColor() const { return -1; }
    virtual void setFeatureColor(int) {}
    virtual bool hasFeatureColor() const { return false; }
    virtual void applyFeatureColor() {}
    virtual void removeFeatureColor() {}
    virtual int checkFeatureColors() const { return 0; }

protected:
    void clearSuppressedVisibility() { setFlagBitOff(kVisibilitySuppressed); }
    void clearFeatureEdited() { setFlagBitOff(kFeatureEdited); }
    Fw::Status setXEditability(int value);
    void setPartIsCombined();
    void setHistoryStateIndex(std::int32_t index);
    void installInPart();
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Completes a replica (this) of the source; a non-zero status fails the replication.
    virtual int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver);
    // Every dependency id of the graph forgets this feature.
    void removeFromDependencyIds();

private:
    std::int32_t mHistoryStateIndex = -1;
    TsDbObjectId mPart;
    TsMeDBString mName;
    int mCachedFeatureIndex = -1; // neither filed nor replicated
    bool mInstallPending = false;
};

namespace FwFeature {
// The application reactors of a database (null: the current drawing's), in attachment order.
std::vector<TsImAppReactor*> appReactors(TsDbDatabase* db);
} // namespace FwFeature
