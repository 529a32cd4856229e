#pragma once
// A shell of a part: the part's solid hollowed to a wall of a default thickness
// (inside, outside or across its faces), with open faces the wall leaves out and
// groups of faces that take a thickness of their own. Open faces and faces with
// their own thickness are persistent face ids; each distinct thickness text is
// one part parameter. Its compute hands the body to the kernel's shelling and
// names every face of the result again.
#include "feature/localmod/TsFwLocalModFeat.h"

#include "depmgr/FwSoftDependents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ENTITY_LIST;
class FACE;
class TsFwFaceId;
class TsFwParam;
class TsFwShellInput;

class TsFwHollowFeat : public TsFwLocalModFeat, public FwRelaxableDependent {
    FW_DECLARE_DATABASE_MEMBERS(TsFwHollowFeat);

    enum TypeOffset : std::uint8_t { kInside = 0, kOutside = 1, kMidPlane = 2, kUndefined = 3 };
    using FaceIds = DbRefTsMeValArray<TsFwFaceId>;

    static constexpr Fw::Status kRefused = Fw::Status(5000);
    static constexpr Fw::Status kKernelFailed = Fw::Status(5001);
    static constexpr Fw::Status kBroken = Fw::Status(5014);
    static constexpr Fw::Status kNoAlloc = Fw::Status(6);
    static constexpr Fw::Status kNoFaceId = Fw::Status(16);
    static constexpr Fw::Status kNotImplemented = Fw::Status(5024);

    TsFwHollowFeat();
    TsFwHollowFeat(const TsFwHollowFeat& other);
    ~TsFwHollowFeat() override;

    // Makes a shell on the part from the command's data: the open faces, the
    // default thickness text (inner for Inside and Mid-Plane, outer for Outside)
    // and, unless Mid-Plane, text i for override face i. The shell is in the
    // drawing on 0; on failure nothing of it is left and `out` is unchanged.
    static Fw::Status make(DbRef<TsFwHollowFeat>& out, const DbRef__TsFwPart& part, const ENTITY_LIST& excluded,
                           const std::string& innerText, const std::string& outerText,
                           const std::vector<std::string>& overrideTexts, const ENTITY_LIST& overrideFaces,
                           TypeOffset type);
    // 5000 with a message when the part has no volume or has a shell already.
    static Fw::Status validatePart(const DbRef__TsFwPart& part);

    // --- queries ----------------------------------------------------------------
    TypeOffset offsetType() const { return static_cast<TypeOffset>(mOffsetType); }
    bool doOpenFacesExist() const { return !mExcluded.isEmpty(); }
    // The open faces that resolve in the current body, in order; always 0.
    Fw::Status getOpenFaces(ENTITY_LIST& faces) const;
    void getOpenFaces(FaceIds& ids) const { ids = mExcluded; }
    // Faces with their own thickness and the thickness text of each; texts of ids
    // that do not resolve follow after all the faces. Always 0.
    Fw::Status getOverrideThickness(std::vector<std::string>& texts, ENTITY_LIST& faces) const;
    // The same with the texts evaluated (negated when asked); an evaluation failure is returned.
    Fw::Status getOverrideThickness(std::vector<double>& values, ENTITY_LIST& faces, bool negate) const;
    // One (parameter, face id) pair per face of every group, groups in order.
    void getOverrideThickness(DbRefTsMeValArray<TsFwParam>& params, FaceIds& ids) const;
    void getDefaultOffsets(DbRef<TsFwParam>& inner, DbRef<TsFwParam>& outer) const;
    Fw::Status getAllFaceIds(FaceIds& ids) const;
    int overrideCount() const { return mOverrideParams.length(); }
    const DbRef<TsFwParam>& overrideParam(int i) const { return mOverrideParams[i]; }
    const FaceIds& overrideFaces(int i) const { return *mOverrideFaces[i]; }
    const DbRef<TsFwParam>& innerThickness() const { return mInner; }
    const DbRef<TsFwParam>& outerThickness() const { return mOuter; }
    // The default offsets handed to the kernel: inner <= 0 <= outer.
    Fw::Status kernelOffsets(double& inner, double& outer) const;

    // --- open faces and overrides ------------------------------------------------
    // The face is open or tangent-connected to an open face.
    Fw::Status isExcludedFace(FACE* face, bool& excluded) const;
    // The thickness (the group parameter's value) of a face that has its own.
    Fw::Status hasOverrideThickness(FACE* face, double& value, bool& found) const;
    // Gives the face the thickness text (joining, or making, the group with that text).
    Fw::Status addOverrideThickness(const std::string& text, FACE* face);
    // Adds the face id to the group whose parameter has the same text, else
    // appends the parameter as a new group.
    Fw::Status addOverrideThickness(const DbRef<TsFwParam>& param, const DbRef<TsFwFaceId>& id);
    // Takes the face out of group i; when the group empties, hands out its
    // parameter and removes the group. Nothing is disconnected.
    Fw::Status removeOverrideThickness(int i, FACE* face, DbRef<TsFwFaceId>& id, DbRef<TsFwParam>& param);
    Fw::Status removeAndDisconnectOverrideThickness(const DbRef<TsFwFaceId>& id);
    Fw::Status removeAndDisconnectOverrideThickness(int i, FACE* face);
    Fw::Status removeAndDisconnectOverrideThickness(const std::string& text, FACE* face);
    Fw::Status removeAndDisconnectOverrideThickness(const std::string& text);
    Fw::Status clearAllOverrides();
    Fw::Status removeExcludedFace(FACE* face, DbRef<TsFwFaceId>& id);
    Fw::Status removeAndDisconnectExcludedFace(const DbRef<TsFwFaceId>& id);
    Fw::Status removeAndDisconnectExcludedFace(FACE* face);
    // Index of the group whose parameter's text is exactly `text`, else -1.
    int getOverride(const std::string& text) const;
    // The group holding the face (-1 for none) and its face id.
    Fw::Status getOverrideForFace(FACE* face, int& group, DbRef<TsFwFaceId>& id) const;

    // --- edit ---------------------------------------------------------------------------------
    // 5050 (with a message) while updates are pending; else the user-interface module's
    // shell edit on an input filled from the shell, applied when confirmed.
    Fw::Status edit(TsFwFeatureId& id) override;
    // Turns the input's recorded changes into changes of the shell; stops at the first failure.
    Fw::Status apply(const TsFwShellInput& input);
    // The input filled from the shell's present state.
    TsFwShellInput& reset(TsFwShellInput& input) const;

    // --- dependencies on the faces' makers ----------------------------------------------------
    // 1 when the shell may give up its dependency on the node (never on the base feature);
    // 5000 when a face id of the shell does not hang on exactly one predecessor.
    Fw::Status predecessorDependencyBreakable(const TsDbObjectId& node, int& breakable) const;
    // The open faces and override faces that hang on the node leave the shell.
    Fw::Status breakPredecessorDependency(const TsDbObjectId& node) override;
    // Cuts (restores) the edge from one of the shell's face ids; the id stays in the lists.
    Fw::Status relaxDependency(const TsDbObjectId& node) override;
    Fw::Status resetRelaxedDependency(const TsDbObjectId& node) override;
    // Open faces whose ids failed leave the shell; 5079 for any other failed predecessor.
    Fw::Status processComputeFailedPredNode();

    // --- feature protocol -----------------------------------------------------------
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 32; }
    bool depIdComputeDelayed() const override { return true; }
    Fw::Status editDimensions() override { return kNotImplemented; }
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void list() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    Fw::Status compute(const TsFwComputeContext& context) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore() override;
    // The copy's shell data from the source's (the copy made by the feature copy).
    // With the flag set only the offset type is taken; a copy other than the source
    // itself then keeps no faces or thicknesses. 0; 15 for no source; 1000 when a
    // face id or parameter of the source has no replica.
    int replicateNode(DGrNodeResolveDb* resolver, const TsFwHollowFeat& source, int flag);
    using TsFwLocalModFeat::replicateNode;

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    TsFwHollowFeat(const DbRef__TsFwPart& part, TypeOffset type);
    Fw::Status setDefaultDist(const std::string& text, DbRef<TsFwParam>& param);
    Fw::Status addExcludedFace(FACE* face);
    // A face id for a face of the part's body, entered into the drawing.
    Fw::Status enterFaceId(FACE* face, DbRef<TsFwFaceId>& id);
    // A new part parameter with the next free name, connected as an input.
    Fw::Status newParam(const std::string& text, DbRef<TsFwParam>& param);
    // Cuts the node's edge to the shell, then its other edges, and erases it.
    Fw::Status disconnectAndErase(const TsDbObjectId& node);
    void removeGroup(int i);
    Fw::Status computeShell(const TsFwComputeContext& context);
    bool reachesShell(const TsDbObjectId& node) const;

    FaceIds mExcluded;
    DbRef<TsFwParam> mInner;
    DbRef<TsFwParam> mOuter;
    std::uint8_t mOffsetType = kUndefined;
    DbRefTsMeValArray<TsFwParam> mOverrideParams;
    std::vector<std::unique_ptr<FaceIds>> mOverrideFaces;
};

using DbRef__TsFwHollowFeat = DbRef<TsFwHollowFeat>;
