/*
 * Turns a face pick into a thickness override on a shell input. verifyCB clears the selection,
 * reduces the pick to a physical face, lets adjustFacePick drop it if it already has the set's
 * thickness, and has the input check the rest. An accepted face is stored with its thickness, and
 * selectedCB then applies both to the input. The set must be a TsFwOvrdExcldSelSet with a shell
 * input, or verifyCB refuses the pick.
 */
#include "feature/localmod/TsFwOvrdExcldSel.h"

#include "feature/localmod/TsFwExcludeSel.h"
#include "feature/localmod/TsFwOvrdExcldSelSet.h"
#include "feature/localmod/TsFwShellInput.h"

#include "app/TsFwAppl.h"

#include <gkr/topology.h>
#include <qit/CI_Msg.h>

TsFwOvrdExcldSel::TsFwOvrdExcldSel(const FwSelection& base, FACE* face, const ENTITY_LIST& faces,
                                   const std::string& thickness)
    : FwSelection(base), mFaces(faces), mFace(face), mThickness(thickness)
{
}

TsFwOvrdExcldSel::TsFwOvrdExcldSel(const TsFwOvrdExcldSel& other) = default;
TsFwOvrdExcldSel& TsFwOvrdExcldSel::operator=(const TsFwOvrdExcldSel& other) = default;

int TsFwOvrdExcldSel::adjustFacePick(CI_SelectionSet* set, std::vector<FACE*>& candidates) const
{
    auto* owner = dynamic_cast<TsFwOvrdExcldSelSet*>(set);
    const TsFwShellInput* input = owner != nullptr ? owner->shellInput() : nullptr;
    if (input == nullptr)
        return 1;
    std::vector<FACE*> kept;
    for (FACE* f : candidates) {
        std::string now;
        // Thicknesses are compared as text: with "2" set, a face at "2" is dropped but one at
        // "2.0" stays. A null candidate also stays, so that verifyCB can count it as a refusal.
        if (f == nullptr || !input->getOverrideThickness(f, now) || now != owner->thickness())
            kept.push_back(f);
    }
    if (kept.empty() && !candidates.empty())
        CI_Msg::message(TsFwAppl::getMessage(TsFwOvrdExcldSelSet::kSameThicknessMessage).c_str());
    candidates.swap(kept);
    return 1;
}

int TsFwOvrdExcldSel::verifyCB(CI_SelectionSet* set, int& keep)
{
    keep = 0;
    mFace = nullptr;
    mFaces.clear();
    auto* owner = dynamic_cast<TsFwOvrdExcldSelSet*>(set);
    TsFwShellInput* input = owner != nullptr ? owner->shellInput() : nullptr;
    if (input == nullptr)
        return 0;
    int generalKeep = 0;
    if (ComSelection::verifyCB(set, generalKeep) == 0 || generalKeep == 0)
        return 0;
    std::vector<FACE*> candidates{TsFwExcludeSel::physicalFace(*this, input->getPart().id())};
    adjustFacePick(set, candidates);
    if (candidates.empty())
        return 0;
    FACE* face = candidates.front();
    TsFwShellInput::InvalidStat reason = TsFwShellInput::kNotOnBody;
    if (face == nullptr || !input->isValidForThicknessOverride(face, owner->thickness(), reason, mFaces)) {
        // -1 stands for a pick that gave no face; otherwise the input's own reason is counted.
        owner->countRefusal(face == nullptr ? -1 : reason);
        mFaces.clear();
        return 0;
    }
    // A face the set holds already (itself or as a companion) changes that selection's
    // thickness in place: one override per face, and Undo takes back the whole pick.
    for (const auto& held : set->selections()) {
        auto* other = dynamic_cast<TsFwOvrdExcldSel*>(held.get());
        if (other == nullptr || other->mFace == nullptr ||
            (other->mFace != face && other->mFaces.lookup(face) < 0))
            continue;
        other->mThickness = owner->thickness();
        input->applyOverrideThickness(other->mThickness, other->mFace);
        // `keep` is still 0 and mFace still null, so this pick adds no second selection for the
        // face.
        mFaces.clear();
        return 0;
    }
    mFace = face;
    mThickness = owner->thickness();
    keep = 1;
    return 1;
}

void TsFwOvrdExcldSel::selectedCB(CI_SelectionSet* set)
{
    FwSelection::selectedCB(set);
    auto* owner = dynamic_cast<TsFwOvrdExcldSelSet*>(set);
    // mFace is null unless verifyCB accepted the pick, so a refused one changes nothing in the
    // input.
    if (mFace != nullptr && owner != nullptr && owner->shellInput() != nullptr)
        owner->shellInput()->applyOverrideThickness(mThickness, mFace);
}

void TsFwOvrdExcldSel::highlightCB(int on, CI_SelectionSet* set)
{
    // A zero mHighlight blocks switching the highlight off as well as on.
    if (mHighlight != 0)
        FwSelection::highlightCB(on, set);
}
