#pragma once
// One face picked to take a thickness of its own in a shell: the face in the part's
// physical body, its tangent companions and the thickness text it was given, as the
// shell input of the override set reported them.
#include "select/FwSelection.h"

#include <gkr/entity_list.h>

#include <string>
#include <vector>

class FACE;

class TsFwOvrdExcldSel : public FwSelection {
public:
    TsFwOvrdExcldSel() = default;
    TsFwOvrdExcldSel(const FwSelection& base, FACE* face, const ENTITY_LIST& faces, const std::string& thickness);
    TsFwOvrdExcldSel(const TsFwOvrdExcldSel& other);
    TsFwOvrdExcldSel& operator=(const TsFwOvrdExcldSel& other);
    ~TsFwOvrdExcldSel() override = default;

    CI_Selection* copy() const override { return new TsFwOvrdExcldSel(*this); }
    // 1 keeps the pick: the entity is still in the drawing and the shell input takes the
    // face at the set's thickness (the selection keeps that text). Else the face becomes
    // null and the set counts the reason. A face the set holds already takes the new
    // thickness in the selection that holds it (0: no second selection).
    int verifyCB(CI_SelectionSet* set, int& keep) override;
    // The face takes the thickness in the shell input (a face that had another one
    // changes to this one).
    void selectedCB(CI_SelectionSet* set) override;
    void highlightCB(int on, CI_SelectionSet* set) override;
    // Drops the candidates that carry the set's thickness already (exact text); when none
    // is left, says so (message 866). Always 1.
    int adjustFacePick(CI_SelectionSet* set, std::vector<FACE*>& candidates) const;

    FACE* face() const { return mFace; }
    const ENTITY_LIST& faceList() const { return mFaces; }
    const std::string& thickness() const { return mThickness; }
    void setThickness(const std::string& text) { mThickness = text; }
    void allowHighlighting(int on) { mHighlight = on; }

private:
    ENTITY_LIST mFaces;
    FACE* mFace = nullptr;
    std::string mThickness;
    int mHighlight = 1;
};
