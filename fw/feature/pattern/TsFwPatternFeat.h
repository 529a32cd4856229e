#pragma once
// The pattern feature: repeats construction features of its part (the
// instanced features, which make the seed instance at their own place in the
// history) at every other instance of the instance schedule it owns. Its
// compute recomputes the instanced features as tool bodies into a body that
// stands in for the part's body, copies the collected body to every instance
// and meets the part with it in one boolean per group of compatible features;
// a feature that cannot be a tool body is computed once per instance on the
// part. Patterns may pattern patterns (start index and resume id, below).
#include "depmgr/FwSoftDependents.h"
#include "feature/TsFwConstructionFeat.h"

#include <cstdint>
#include <string>

class BODY;
class FACE;
class TsFwParam;
class TsFwPatternTraits;
class TsFwComputeContext;
class TsFwInstanceSchedule;
class TsFwParentFeatureIdList;
class TsFwPatternComputeData;
class TsMeAuditContext;

// Each instanced feature reaches the pattern twice: through a pattern-feature
// edge, which decides whether deleting the feature takes the pattern along,
// and directly, so that walks that pass no edge node still see the pattern
// after its features. The delete closure hides the direct links meanwhile.
class TsFwPatternFeat : public TsFwConstructionFeat, public FwFeaturePatternRole {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPatternFeat);

    // How a feature meets the body: the volume operation types, plus 5 for a
    // feature without a boolean of its own (it goes with anything).
    static constexpr int kNoBoolean = 5;
    // Written in place of a schedule's class name when there is no schedule.
    static constexpr const char* kNoScheduleName = "/*MSG0*/kDefaultFeat";
    // Statuses passed only between a nested pattern and its caller.
    static constexpr Fw::Status kStoppedAtOperationChange = Fw::Status(5138);
    static constexpr Fw::Status kContinuePerInstance = Fw::Status(5139);
    static constexpr Fw::Status kInstanceFailedStrict = Fw::Status(5140);
    static constexpr Fw::Status kAllInstancesFailed = Fw::Status(5146);
    static constexpr Fw::Status kNotPatternable = Fw::Status(5147);

    TsFwPatternFeat();
    TsFwPatternFeat(const DbRef__TsFwPart& part, bool install);
    ~TsFwPatternFeat() override;
    TsFwPatternFeat(const TsFwPatternFeat&) = delete;
    TsFwPatternFeat& operator=(const TsFwPatternFeat&) = delete;

    // --- operation types and patternability -------------------------------------
    // The operation type of any feature: a volume feature's own (a cut of the
    // alternate kind counts as a cut), 5 for local modifications and cosmetic
    // features, a pattern's current one, 7 for anything else.
    static int operationType(const TsFwFeature* feature);
    static bool operationTypesAreCompatible(const TsFwFeature* feature, int current);
    static bool isFeaturePatternable(const TsFwFeature* feature, Fw::Status& status);
    // 5147 when a member is refused, the list is empty, or nothing in it is a
    // volume feature or a pattern.
    static bool isFeatureCollectionPatternable(const TsFwConstructionFeatTsMeDbRefArray& features, Fw::Status& status);

    // --- data ------------------------------------------------------------------------
    const TsFwConstructionFeatTsMeDbRefArray& instancedFeatures() const;
    // Sets the list (in the part's order when all are found before the pattern)
    // with both links of each new feature; features that leave lose theirs.
    // 5007 and nothing changes when a feature is the pattern itself or depends
    // on it; 5000 when a link cannot be made or dropped.
    Fw::Status setInstancedFeatures(const TsFwConstructionFeatTsMeDbRefArray& features);
    // True for an instanced feature and, through nested patterns (exactly of
    // this class), for the features they include.
    bool includesFeature(const TsDbObjectId& feature) const;

    // --- links ------------------------------------------------------------------------
    Fw::Status removeInstancedFeaturesDirectConnections() override;
    Fw::Status restoreInstancedFeaturesDirectConnections() override;
    // 5000 when the feature is not instanced or a link is missing; otherwise
    // both links go and the feature leaves the list.
    Fw::Status disconnectAndRemoveInstancedFeature(const TsDbObjectId& feature) override;
    // Takes an input node (an axis, a work point) away from the pattern and,
    // with erase, erases it; an instanced feature is never erased by its own
    // pattern (5007).
    Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase);
    // Appends every instanced feature; with recursive, each pattern's own
    // instanced features right after it. 0.
    Fw::Status getInstancedFeatures(TsFwConstructionFeatTsMeDbRefArray& out, bool recursive) const;
    TsFwInstanceSchedule* schedule() const;
    // Takes the schedule (the old one is deleted).
    void setSchedule(TsFwInstanceSchedule* schedule);
    bool allInstancedFeaturesHaveSameColor(int& color) const;
    // True when fewer than 3 instances are left unsuppressed.
    bool lastUnsuppressedInstance() const;
    int instancedFeaturesMarked() const;
    bool isPatternFlagBitOn(std::uint32_t bits) const { return (mFlags & bits) != 0; }
    void setPatternFlagBitOn(std::uint32_t bits);
    void setPatternFlagBitOff(std::uint32_t bits);
    // Puts the list in the order of the part's features; 5000 (list kept) when
    // some feature is not found before the pattern.
    Fw::Status orderInstancedFeatures();

    // --- creation and edit (TsFwPatternEdit.cpp) ------------------------------------
    // A new pattern of the traits' part, at the end of its features. A failure
    // leaves nothing of it in the drawing.
    static Fw::Status make(const TsFwPatternTraits& traits, DbRef<TsFwPatternFeat>& out);
    // Takes over a copy of the traits: the instanced features (5147 when they
    // cannot be patterned) and the schedule (an existing pattern keeps its kind:
    // 5000). An existing pattern is queued for update.
    Fw::Status applyTraits(const TsFwPatternTraits& traits, bool isNew);
    // Fills pattern traits (5000 for other traits) with the features and the
    // schedule's traits.
    Fw::Status getTraits(TsFwFeatureTraits& traits, int mode) const override;
    // The pattern edit of the user-interface module (5000 without one).
    Fw::Status edit(TsFwFeatureId& id) override;
    // Suppresses the nodes built on the topology of a suppressed instance (the
    // successors through pattern-instance edges carrying its id) and what depends
    // on them, queued for update; 0 when there are none, else the suppression's status.
    Fw::Status suppressInstanceDependentFeatures();
    // Creates (parameter null: a new parameter of the part, an input of the
    // pattern) or changes a parameter driving the schedule. 5032 for an empty
    // expression, 5005 for one that does not evaluate or cannot be set.
    Fw::Status setParameter(const std::string& expression, DbRef<TsFwParam>& parameter);
    // A new parameter of the part under the scope's next name, its value the
    // expression; 5032 for an empty expression, the make's status otherwise.
    static Fw::Status makePartParameter(const TsDbObjectId& part, const std::string& expression,
                                        DbRef<TsFwParam>& out);
    // The pattern and instance a face of an instance is named by (the first
    // link of its name); false for a face of no pattern instance.
    static bool instanceOfFace(FACE* face, TsDbObjectId& pattern, std::uint32_t& instance);

    // --- node and feature slots -------------------------------------------------------
    // Excluded instanced features keep the pattern excluded only when none of
    // them is active, and never block it as versioned (5102).
    void clearExclusionFlags(std::uint32_t flags, int pass) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // The objects the record refers to beyond the construction feature's.
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    // Asks for the engine's audit: instanced features that are no feature of
    // the part leave the list, and the schedule audits itself (suppressed ids
    // outside its counts).
    void preAudit() override;
    int audit(TsMeAuditContext& context) override;
    // The class name a drawing gave for a schedule of unknown kind; empty otherwise.
    const std::string& unknownScheduleName() const { return mUnknownScheduleName; }
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void list() const override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    unsigned long maskBit() const override { return 0x1000000; }
    void blank() override;
    void unblank() override;
    Fw::Status consume();
    Fw::Status unconsume();
    // Forwarded to every instanced feature, in list order.
    Fw::Status pushParentFeatures(TsFwParentFeatureIdList& list);
    Fw::Status popParentFeatures(TsFwParentFeatureIdList& list);

    // --- compute ------------------------------------------------------------------------
    // A record with one failure counter per instanced feature; the caller owns it.
    Fw::Status make(TsFwFeatureComputeData*& data) override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    // The pattern computed for one instance of an enclosing pattern: only its
    // start-index feature, for its instances from the resume id on.
    virtual Fw::Status computeAsInstance(const TsFwComputeContext& context);
    int startIndex() const { return mStartIndex; }
    std::uint32_t resumeInstanceId() const { return mResumeInstId; }
    // The operation type of the instanced feature at the start index.
    int currOperationType() const;
    void initializeStartIndex();
    // 5139 while features remain (or the nested pattern at the start index has
    // more of its own), else 0.
    Fw::Status incrementStartIndex();

    // Appends a copy of the list in front of the parent links of every
    // SURFACE_ID tag of the body's surfaces. 0.
    static Fw::Status pushParentsOnStags(BODY* body, const TsFwParentFeatureIdList& list);

protected:
    Fw::Status getExcludedPredecessors(TsFwDepNodeTsMeDbRefArray& out) const override;
    // Removes both links of an instanced feature (the list is left alone); 5000
    // when either is missing.
    Fw::Status disconnectInstancedFeature(const TsDbObjectId& feature);

private:
    // The collected tool body stands in for the part's body from push to pop.
    Fw::Status pushToolBody(BODY* body);
    Fw::Status popToolBody(BODY*& collected);
    Fw::Status applyCurrentToolBody(const TsFwComputeContext& context, int operationType);
    Fw::Status computeFeatureAsToolBody(int index, Fw::Status& result);
    Fw::Status computeFeaturePerInstance(int index, const TsFwComputeContext& context, std::uint32_t fromId,
                                         bool includeSeed, bool strict, bool& anyFailed);
    Fw::Status computeCleanUp(const TsFwComputeContext& context, Fw::Status& result);
    void beginPatternFragmentCompute(const DbRef__TsFwFeature& feature);
    void endPatternFragmentCompute(Fw::Status status, const DbRef__TsFwFeature& feature);
    void setParentFeatureLists(int index, const TsFwComputeContext& context, std::uint32_t id);
    void clearParentFeatureLists(int index, const TsFwComputeContext& context, std::uint32_t id);
    // The instance's transform times the context's; the parameter's status when
    // the schedule cannot place the instance.
    Fw::Status instanceTransform(std::uint32_t id, const TsFwComputeContext& context, TsGeMatrix3d& out) const;
    // Computes instanced feature `index` once, placed at instance `id`; the
    // feature's own status goes to `computed`, a transform that fails is answered.
    Fw::Status computeAtInstance(int index, const TsFwComputeContext& context, std::uint32_t id,
                                 Fw::Status& computed);
    DbRef__TsFwFeature instancedFeature(int index) const;

    std::uint32_t mFlags = 0;
    TsFwConstructionFeatTsMeDbRefArray mInstancedFeatures;
    TsFwInstanceSchedule* mpSchedule = nullptr;
    // Transient, during one update.
    int mStartIndex = 0;
    std::uint32_t mResumeInstId = 0;
    TsFwFeatureComputeData* mpFragmentData = nullptr;
    TsFwPatternComputeData* mpComputeData = nullptr;
    // Read from a drawing whose schedule kind is unknown (not filed again).
    std::string mUnknownScheduleName;
};
