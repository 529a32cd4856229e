#pragma once
// The feature array: repeats its base feature and the features taken into the
// array with it. The base group stays in the part and forms instance 0; the
// array keeps one copy of the group in a dependency graph of its own (the
// sub-model) and recomputes those copies once per further instance, with the
// instance's transform published module-wide and an array parent link
// (array, instance) pushed, so that the faces they make name the instance.
// Abstract: the rectangular and polar kinds give the numbering and placement.
#include "feature/TsFwConstructionFeat.h"

#include <tsme/Int32TsMeValSet.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeDGraphReplicate.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TsMeAuditContext;
class TsGeMatrix3d;

using TsFwFeatureTsMeDbRefArray = DbRefTsMeValArray<TsFwFeature>;

class TsFwFeatureArray : public TsFwConstructionFeat {
    FW_DECLARE_MEMBERS(TsFwFeatureArray);

    // Set by the constructor that takes a part: the instance compute clears the
    // failure state of each copy before computing it.
    static constexpr std::uint32_t kClearCopyFailures = 0x1000000;

    TsFwFeatureArray();
    explicit TsFwFeatureArray(const DbRef__TsFwPart& part);
    ~TsFwFeatureArray() override;
    TsFwFeatureArray(const TsFwFeatureArray&) = delete;
    TsFwFeatureArray& operator=(const TsFwFeatureArray&) = delete;
    // Copies the colour and every member of the array.
    void copyArrayFields(const TsFwFeatureArray& from);

    // --- making -----------------------------------------------------------------
    // Makes `array` (new, of the group's part) the part's last feature: `group`
    // is the base feature first, then the features taken into the array with
    // it, all of the part; the group is copied into a new sub-model (the
    // feature order follows the part's), `setValues` gives the array, open for
    // write, its kind's parameters and references, and the inputs are fixed
    // and connected. The array's id in `out`. On failure nothing of it stays
    // (the parameters `setValues` made are its to erase through `made`) and
    // `array` is deleted or erased.
    using ValueSetter = Fw::Status (*)(TsFwFeatureArray&, void* values, std::vector<TsDbObjectId>& made);
    static Fw::Status make(TsFwFeatureArray* array, const TsFwFeatureTsMeDbRefArray& group, ValueSetter setValues,
                           void* values, TsDbObjectId& out);
    // Why the feature cannot be the base of an array or go into one (empty when
    // it can): an array, a pattern, a split, a feature of another part.
    static std::string whyNotArrayable(const TsDbObjectId& feature, const TsDbObjectId& part);

    // --- building and inspecting ------------------------------------------------
    void setSubModelInfo(const DbRef<TsMeDGraph>& subModel, DGrNodeInputResolveDb* resolver);
    DGrNodeInputResolveDb* pNodeResolver() const { return mResolver; }
    const DbRef<TsMeDGraph>& refSubModel() const { return mSubModel; }
    void setArrayInfo(const DbRef__TsFwFeature& feature);
    void getArrayInfo(DbRef__TsFwFeature& out) const { out = mBaseFeature; }
    void addToFeatureOrder(const DbRef__TsFwFeature& feature);
    const TsFwFeatureTsMeDbRefArray& getFeatureOrder() const { return mFeatureOrder; }
    void addPrimaryInput(const DbRef<TsMeDGrNode>& node);
    void addSecondaryInput(const DbRef<TsMeDGrNode>& node);
    const TsMeDGrNodeTsMeDbRefSet& rsetPrimaryInputs() const { return mPrimaryInputs; }
    const TsMeDGrNodeTsMeDbRefSet& rsetSecondaryInputs() const { return mSecondaryInputs; }
    // Takes the node out of both input sets (an input feature is deleted).
    void removeInputNode(const DbRef<TsMeDGrNode>& node);
    void addIndependentInstance(std::int32_t instance);
    // 1 when the counts have the instance (0 the base always), 0 when not, -1
    // when the counts cannot be read.
    int hasInstance(std::uint32_t instance) const;
    void getIndependentInstances(Int32TsMeValSet& out) const { out = mIndependent; }

    // After the base group was replicated into the sub-model with the stored
    // resolver (placeholders on): the copies lose their connections to outside
    // nodes, the inputs are sorted into primary (they feed the copy of the base
    // feature) and secondary, and the array depends on each input with the
    // edge kind the copies had. The failing step's status; 5000 when the array
    // cannot be connected through an edge.
    Fw::Status fixInputNodes();
    // Flags every node of the sub-model as in an array and has its topology ids
    // put this array before the copies' parent links.
    void insertArrayParentBeforeChildren();
    // The valid terminals of the first copy flagged as the array base.
    void getNewBaseFeatureTerminals(TsFwDepNodeTsMeDbRefArray& out) const;
    // The last copy flagged as the array base; null when none is.
    DbRef__TsFwFeature rNewBaseFeature() const;
    // A copy flagged as the array base, of the sub-model and of the base
    // feature's class (a face draft's edge-repair bit is the same bit).
    bool isNewBase(const TsFwFeature* copy) const;
    // Tells every topology id of the sub-model the instance being computed (-1: none).
    void setArrayInstance(long instance);
    // The instances that topology ids outside the array name (through the
    // first parent link of a surface id owned by this array).
    void getModifiedInstances(Int32TsMeValSet& out) const;
    // Selector of the sub-model walk: nodes that are not features first, then
    // features in the order of the current array's feature order.
    static std::size_t rSelectNode(std::span<const TsDbObjectId> ready);
    // The array whose instances are being computed; null otherwise.
    static TsFwFeatureArray* pParentArrayFeature() { return spCurrentParent; }
    static void pParentArrayFeature(TsFwFeatureArray* array) { spCurrentParent = array; }

    // --- what each kind gives ------------------------------------------------------
    virtual Fw::Status connectFeatureArray() = 0;
    virtual Fw::Status arrayInstanceTransform(std::uint32_t instance, TsGeMatrix3d& out) const = 0;
    virtual int nNumInstances() const = 0;
    // The instance numbers in compute order, instance 0 and the independent ones
    // left out; the status of a count that cannot be read.
    virtual Fw::Status instanceOrder(std::vector<std::uint32_t>& out) const = 0;
    // Module and message numbers of the kind's texts (51 rectangular, 52 polar).
    virtual int messageModule() const = 0;
    // How the user is told of an instance ("Instance 3"; the rectangular kind
    // names its row and column).
    virtual std::string instanceName(std::uint32_t instance) const;

    // Whether a copy computes with the active-array-context flag raised: copies
    // that find terminations, paths or hole positions of their own per instance.
    // `newBase` is the first terminal of the copy of the base feature (null: none).
    static bool needsArrayContext(const TsFwDepNode* copy, const TsFwDepNode* newBase);

    // --- node and feature slots ----------------------------------------------------
    // The common part of every array compute: the base feature must stand (5079),
    // null inputs go, the copies' failures are cleared.
    Fw::Status compute(const TsFwComputeContext& context) override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override;
    unsigned long maskBit() const override { return 16; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    void preAudit() override;
    int audit(TsMeAuditContext& context) override;
    // Moves every copy of the sub-model (their statuses are not checked).
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    // A copy of the array with its part: the base feature and the inputs map
    // to their copies (1000 without one), the sub-model is replicated into a
    // new graph that reads the copied inputs, the feature order follows.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

    // The array's values are not shown on the model: the edit asks for them
    // through the module's interface object (editDimensions) instead.
    Fw::Status displayDimensions(FACE*, const TsGePoint3d&, const TsGeMatrix3d&) override
    {
        return Fw::eGenericError;
    }

    // Gives each parameter its new expression, all or none: when one is
    // refused ("\n%s" with the status text) every parameter changed before it
    // gets its old expression back and that status is answered. 0 when a value
    // changed, 5021 when none did.
    using ParameterText = std::pair<TsDbObjectId, std::string>;
    static Fw::Status setParameterTexts(const std::vector<ParameterText>& texts);
    // A parameter's expression text; empty when it cannot be read.
    static std::string parameterText(const TsDbObjectId& parameter);

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The instance compute every kind runs after the common compute.
    Fw::Status computeInstances();

private:
    // One copy of the sub-model computed for one instance.
    Fw::Status computeCopy(const DbRef<TsMeDGrNode>& node, const TsGeMatrix3d& xform, bool inBaseGroup,
                           const DbRef<TsMeDGrNode>& newBase);
    // Gives the copy's faces in the part body that name no instance of this
    // array the current parent links (the array's link among them).
    void linkCopyFaces(const TsDbObjectId& copy) const;
    // "Failed to compute <copy>. <instance> of <array> cannot be made." and the
    // text of the copy's status.
    void reportFailedCopy(const DbRef<TsMeDGrNode>& node, std::uint32_t instance, Fw::Status status) const;
    void setPrimaryTransforms(const TsGeMatrix3d& xform) const;
    void setSecondaryFlags(bool on) const;
    // The sub-model's nodes in compute order.
    void subModelNodes(TsMeDGrNodeTsMeDbRefArray& out) const;

    static inline TsFwFeatureArray* spCurrentParent = nullptr;

    DbRef__TsFwFeature mBaseFeature;
    DGrNodeInputResolveDb* mResolver = nullptr; // not owned, never filed
    DbRef<TsMeDGraph> mSubModel;
    TsMeDGrNodeTsMeDbRefSet mPrimaryInputs;
    TsMeDGrNodeTsMeDbRefSet mSecondaryInputs;
    TsFwFeatureTsMeDbRefArray mFeatureOrder;
    Int32TsMeValSet mIndependent{16};
};
