/*
 * Links the faces picked for one thickness to the shell input that stores it. Entering the field
 * asks the input to roll the part back when the task is an edit, refused faces are counted by
 * reason until the statistics are reset, and undo takes the thickness back from the input as well
 * as dropping the selection.
 */
#include "feature/localmod/TsFwOvrdExcldSelSet.h"

#include "feature/localmod/TsFwExcludeSelSet.h"
#include "feature/localmod/TsFwOvrdExcldSel.h"
#include "feature/localmod/TsFwShellInput.h"

#include "app/TsFwAppl.h"

#include <gkr/entity_list.h>
#include <qit/CI_Msg.h>

int TsFwOvrdExcldSelSet::enterFieldCB()
{
    if (mTask == 1 && mInput != nullptr)
        mInput->rollbackEdit();
    highlightSelections(1);
    return FwSelectionSet::enterFieldCB();
}

void TsFwOvrdExcldSelSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mNotEditedPart = mIsExcluded = mBadFace = 0;
}

void TsFwOvrdExcldSelSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    FwSelectionSet::getFilterMessages(messages, single);
    TsFwExcludeSelSet::addCountMessage(messages, mNotEditedPart, kNotEditedPartMessage, single);
    TsFwExcludeSelSet::addCountMessage(messages, mIsExcluded, kIsExcludedMessage, single);
    TsFwExcludeSelSet::addCountMessage(messages, mBadFace, kBadFaceMessage, single);
}

CI_Selection* TsFwOvrdExcldSelSet::newSelection(const EntityType*) { return new TsFwOvrdExcldSel; }

void TsFwOvrdExcldSelSet::countRefusal(int reason)
{
    if (reason == TsFwShellInput::kNotOnBody)
        ++mNotEditedPart;
    else if (reason == TsFwShellInput::kIsExcluded)
        ++mIsExcluded;
    else
        ++mBadFace;
}

int TsFwOvrdExcldSelSet::undoSelectionCB()
{
    if (selections().empty()) {
        CI_Msg::message(TsFwAppl::getMessage(kNothingToUndoMessage).c_str());
        return 0;
    }
    const bool wasLast = selections().size() == 1;
    // The thickness must be reclaimed before the base class undoes the pick, because the face is
    // read from the selection that is about to go.
    auto* last = dynamic_cast<TsFwOvrdExcldSel*>(selections().back().get());
    if (last != nullptr && last->face() != nullptr && mInput != nullptr)
        mInput->reclaimOverrideThickness(last->face());
    CI_SelectionSet::undoSelectionCB();
    // True with an empty list means that the input still knows the text but no face carries it, so
    // both results lead to the message.
    ENTITY_LIST left;
    if (mInput != nullptr && (!mInput->getOverrideThickness(mThickness, left, true) || left.iteration_count() == 0))
        CI_Msg::message(TsFwAppl::getMessage(kNoFaceLeftMessage).c_str());
    if (wasLast)
        CI_Msg::message(TsFwAppl::getMessage(kNothingToUndoMessage).c_str());
    return 1;
}
