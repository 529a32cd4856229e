#pragma once
// The input of the shell command and of a shell edit: offset type, default thickness
// texts, open faces and faces with a thickness of their own. For an edit it holds the
// shell's state when it was filled and records every change against it (bulletins),
// so that applying the input changes only what the user touched. A face stands for its
// whole tangent chain in every lookup. Three modes: create (every choice is new), plain
// edit (thickness texts may change, faces are not picked) and rollback edit (the part
// rolled back to just before the shell; face choices tracked as in create mode).
// The rollback, tool-body and highlight plumbing is the feature traits' own (the input
// is no registered class of its own: it is never filed or made by name).
#include "feature/TsFwFeatureTraits.h"

#include <gkr/entity_list.h>

#include <string>
#include <vector>

class FACE;
class TsFwHollowFeat;

class TsFwShellInput : public TsFwFeatureTraits {
public:
    enum OffsetType { kInside = 0, kOutside = 1, kMidPlane = 2, kUndefined = 3 };
    enum BulletinType { kReclaimed = 0, kChanged = 1, kNew = 2, kCleared = 3 };
    enum InvalidStat {
        kNotOnBody = 0,
        kHasOverride = 1,
        kNoOverride = 2,
        kWouldOpenAll = 3,
        kIsExcluded = 4,
        kNotExcluded = 5,
        kEmptyText = 7,
    };
    using Texts = std::vector<std::string>;

    // A new shell on the part (create mode).
    TsFwShellInput(const DbRef__TsFwPart& part, const TsFwFeatureId& id);
    // The edit of a shell (create mode off when `edit`): the start state is the one given.
    TsFwShellInput(const DbRef__TsFwPart& part, const DbRef__TsFwFeature& shell, int type, const std::string& inner,
                   const std::string& outer, const ENTITY_LIST& open, const Texts& overrideTexts,
                   const ENTITY_LIST& overrideFaces, const TsFwFeatureId& id, bool edit);
    TsFwShellInput(const TsFwShellInput& other);
    TsFwShellInput& operator=(const TsFwShellInput& other);
    ~TsFwShellInput() override;

    Fw::Status makeCopy(TsFwFeatureTraits*& copy) const override;
    // Empties every list; a new shell goes back to "1.0" Inside; an edit leaves a
    // rollback by updating the model and fills the input from the shell again.
    void reset() override;
    // Hands the input to the edited shell (TsFwHollowFeat::apply); 5000 without one.
    Fw::Status apply() const override;
    TsFwShellInput& set(int type, const std::string& inner, const std::string& outer, const ENTITY_LIST& open,
                        const Texts& overrideTexts, const ENTITY_LIST& overrideFaces);

    // --- modes and defaults -------------------------------------------------------------
    bool isCreateMode() const { return mCreateMode; }
    bool isRollbackEdit() const { return isRollbackMode() != 0; }
    int offsetType() const { return mOffsetType; }
    void setOffsetType(int type) { mOffsetType = type; }
    void getDefaultThickness(std::string& inner, std::string& outer) const;
    // Outside takes the outer text, every other type the inner one; a text equal to the
    // stored one after normalising both changes nothing.
    void setDefaultThickness(const std::string& inner, const std::string& outer);
    DbRef__TsFwFeature editedShell() const;
    // Whether applying the input would change the shell.
    bool needUpdating() const;
    // Rolls the part back to just before the edited shell and reads its faces in the
    // rolled-back body; 0 in create mode or when rolled back already.
    Fw::Status rollbackEdit();
    // The tool-body plumbing of the traits: the combine through which the shell is
    // reached, the instance that shows the shell's part, hiding and showing the
    // combine's tool occurrence.
    using TsFwFeatureTraits::blankToolbodyInst;
    using TsFwFeatureTraits::getParBoolFeature;
    using TsFwFeatureTraits::getPartInstance;
    using TsFwFeatureTraits::unblankToolbodyInst;

    // --- open faces -------------------------------------------------------------------------
    bool isExcludedFace(FACE* face) const;
    int getExcludedFaces(ENTITY_LIST& faces, bool withTangents) const;
    void excludeFace(FACE* face);
    // Gives an open face back to the shell: 0, or 5000 (nothing changed) for a face that
    // is not open.
    Fw::Status reclaimExcludedFace(FACE* face);
    bool isReclaimedFromExclusion(FACE* face) const;
    int getNewExcludedFaces(ENTITY_LIST& faces, bool withTangents) const;
    int getReclaimedExcludedFaces(ENTITY_LIST& faces, bool withTangents) const;
    bool doExcludedFacesExist() const;
    bool isValidForExclusion(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const;
    bool isValidForReclaimExcludedFace(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const;

    // --- faces with their own thickness -----------------------------------------------------
    // Gives the face the text; without a face the text waits among the unapplied texts.
    void applyOverrideThickness(const std::string& text, FACE* face);
    int getAllOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const;
    bool getOverrideThickness(FACE* face, std::string& text) const;
    bool getOverrideThickness(const std::string& text, ENTITY_LIST& faces, bool withTangents) const;
    bool doOverrideThicknessExist() const;
    void reclaimOverrideThickness(FACE* face);
    void reclaimOverrideThickness(const std::string& text);
    void reclaimAllOverrideThickness();
    // 1 when something changed, else 0.
    int changeOverrideThickness(const std::string& oldText, const std::string& newText);
    bool isThicknessReclaimed(FACE* face) const;
    bool isThicknessChanged(FACE* face, std::string& oldText, std::string& newText) const;
    bool isOriginalOverrideFace(FACE* face) const;
    bool isValidForThicknessOverride(FACE* face, const std::string& text, InvalidStat& reason,
                                     ENTITY_LIST& faces) const;
    bool isValidForThicknessReclaim(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const;
    int getNewOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const;
    int getReclaimedOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const;
    int getChangedOverrideThickness(ENTITY_LIST& faces, Texts& oldTexts, Texts& newTexts, bool withTangents) const;
    int getUnappliedOverrideThickness(Texts& texts) const;

    // Trailing zero digits after a decimal point dropped ("2.500" -> "2.5").
    static std::string normalizeThicknessText(const std::string& text);
    // The faces tangent-connected to the face, the face left out.
    static void getTangentFaces(FACE* face, ENTITY_LIST& faces);

private:
    bool isFaceOnPartBody(FACE* face, int& count) const;
    static int findFaceOrTangent(FACE* face, const ENTITY_LIST& list);
    int isKey(FACE* face) const;
    bool getOriginalThickness(FACE* face, std::string& text) const;
    void addTriple(FACE* face, const std::string& text, int kind);
    void removeTriple(int i);
    bool editedOverrideTexts(Texts& texts) const;
    void clearLists();

    std::string mInnerText = "1.0";
    std::string mOuterText = "1.0";
    int mOffsetType = kInside;
    bool mCreateMode = true;
    ENTITY_LIST mStartExcluded;
    ENTITY_LIST mExclFaces; // removed entries keep their slot
    std::vector<int> mExclKinds;
    ENTITY_LIST mStartOverrideFaces;
    Texts mStartTexts;
    std::vector<FACE*> mTripleFaces;
    Texts mTripleTexts;
    std::vector<int> mTripleKinds;
    Texts mUnapplied;
};
