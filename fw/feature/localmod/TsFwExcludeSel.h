#pragma once
// One face picked to be left open by a shell: the face in the part's physical body and
// the tangent faces that open with it, as the shell input reported them. The shell input
// decides; a refusal is counted in the exclusion set by reason.
#include "select/FwSelection.h"

#include <gkr/entity_list.h>

#include <vector>

class FACE;
class TsFwShellInput;

class TsFwExcludeSel : public FwSelection {
public:
    TsFwExcludeSel() = default;
    TsFwExcludeSel(const FwSelection& base, FACE* face, const ENTITY_LIST& faces);
    TsFwExcludeSel(const TsFwExcludeSel& other);
    TsFwExcludeSel& operator=(const TsFwExcludeSel& other);
    ~TsFwExcludeSel() override = default;

    CI_Selection* copy() const override { return new TsFwExcludeSel(*this); }
    // 1 keeps the pick: the entity is still in the drawing and the shell input of the
    // set takes the face (the face list then holds its tangent companions). Else the
    // face becomes null and the set counts the reason.
    int verifyCB(CI_SelectionSet* set, int& keep) override;
    // The face opens in the shell input, and the set's value keeps this pick.
    void selectedCB(CI_SelectionSet* set) override;
    // Through the base (the host highlights the part the face lies on), unless
    // highlighting is off.
    void highlightCB(int on, CI_SelectionSet* set) override;

    FACE* face() const { return mFace; }
    const ENTITY_LIST& faceList() const { return mFaces; }
    void allowHighlighting(int on) { mHighlight = on; }
    int highlighting() const { return mHighlight; }

    // The face of the part's physical body the pick names (a face marker, or a face of
    // a picked edge, or the first face under a pick over the model); null for none.
    static FACE* physicalFace(const CI_Selection& pick, const TsDbObjectId& part);
    // Drops the candidates already open in the shell input; when none is left, says so
    // (message 861). Always 1.
    int adjustFacePick(CI_SelectionSet* set, std::vector<FACE*>& candidates) const;

private:
    ENTITY_LIST mFaces;
    FACE* mFace = nullptr;
    int mHighlight = 1;
};
