/*
 * Turns a user's pick into a face to be excluded from the shell. verifyCB finds the picked face,
 * has the shell input judge it and keeps it in mFace; selectedCB then passes it on to the input.
 * Both reach the input through the selection set that owns the pick, and without one nothing is
 * excluded.
 */
#include "feature/localmod/TsFwExcludeSel.h"

#include "feature/localmod/TsFwExcludeSelSet.h"
#include "feature/localmod/TsFwShellInput.h"

#include "app/TsFwAppl.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"
#include "select/FwSelectionSet.h"
#include "select/FwTopologyPick.h"

#include <gkr/topology.h>
#include <qit/CI_Msg.h>

TsFwExcludeSel::TsFwExcludeSel(const FwSelection& base, FACE* face, const ENTITY_LIST& faces)
    : FwSelection(base), mFaces(faces), mFace(face)
{
}

TsFwExcludeSel::TsFwExcludeSel(const TsFwExcludeSel& other) = default;
TsFwExcludeSel& TsFwExcludeSel::operator=(const TsFwExcludeSel& other) = default;

FACE* TsFwExcludeSel::physicalFace(const CI_Selection& pick, const TsDbObjectId& partId)
{
    TsFwPickList picks;
    convCISel2TsFwPickList(pick, picks);
    FACE* face = nullptr;
    TsFwPartInstance instance;
    // Only a face marker or one face of an edge names a face without asking the user.
    if (getFaceFromPick(picks, face, instance, 255, 0, 0, 0, 0) != Fw::eOk || face == nullptr)
        return nullptr;
    // The part must be open for toPhysical, which turns the picked face into the one the caller
    // compares and stores.
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    if (!part.isOpen())
        return nullptr;
    // A face of another part stays as it is: the shell input refuses it as not its own.
    if (!partId.isNull() && instance.part().id() != partId)
        return face;
    return static_cast<FACE*>(part->toPhysical(face));
}

// Removes faces that are excluded already. A null candidate is kept on purpose, so that verifyCB
// can count it as a refusal. The message appears when the filter has emptied a list that held
// something.
int TsFwExcludeSel::adjustFacePick(CI_SelectionSet* set, std::vector<FACE*>& candidates) const
{
    auto* owner = dynamic_cast<TsFwExcludeSelSet*>(set);
    const TsFwShellInput* input = owner != nullptr ? owner->shellInput() : nullptr;
    if (input == nullptr)
        return 1;
    std::vector<FACE*> kept;
    for (FACE* f : candidates)
        if (f == nullptr || !input->isExcludedFace(f))
            kept.push_back(f);
    if (kept.empty() && !candidates.empty())
        CI_Msg::message(TsFwAppl::getMessage(TsFwExcludeSelSet::kAllExcludedMessage).c_str());
    candidates.swap(kept);
    return 1;
}

int TsFwExcludeSel::verifyCB(CI_SelectionSet* set, int& keep)
{
    // Cleared before any check, so a refused pick cannot leave an earlier face for selectedCB to
    // exclude.
    keep = 0;
    mFace = nullptr;
    mFaces.clear();
    auto* owner = dynamic_cast<TsFwExcludeSelSet*>(set);
    TsFwShellInput* input = owner != nullptr ? owner->shellInput() : nullptr;
    if (input == nullptr)
        return 0;
    const TsDbObjectId part = input->getPart().id();
    std::vector<FACE*> candidates{physicalFace(*this, part)};
    adjustFacePick(set, candidates);
    if (candidates.empty())
        return 0;
    // A variable of its own, so the general check cannot set keep before the face has passed.
    int generalKeep = 0;
    if (ComSelection::verifyCB(set, generalKeep) == 0 || generalKeep == 0)
        return 0;
    FACE* face = candidates.front();
    TsFwShellInput::InvalidStat reason = TsFwShellInput::kNotOnBody;
    // The input also receives mFaces here, so it is cleared again on refusal. A missing face is
    // counted as -1, other refusals by their reason.
    if (face == nullptr || !input->isValidForExclusion(face, reason, mFaces)) {
        owner->countRefusal(face == nullptr ? -1 : reason);
        mFaces.clear();
        return 0;
    }
    mFace = face;
    keep = 1;
    return 1;
}

void TsFwExcludeSel::selectedCB(CI_SelectionSet* set)
{
    FwSelection::selectedCB(set);
    auto* owner = dynamic_cast<TsFwExcludeSelSet*>(set);
    // mFace is set when verifyCB has accepted the pick, so a null one means there is nothing to
    // exclude.
    if (mFace != nullptr && owner != nullptr && owner->shellInput() != nullptr)
        owner->shellInput()->excludeFace(mFace);
}

void TsFwExcludeSel::highlightCB(int on, CI_SelectionSet* set)
{
    if (mHighlight != 0)
        FwSelection::highlightCB(on, set);
}
