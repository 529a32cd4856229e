/*
 * Keeps a set of picked faces in step with the shell input the picks go into. Each refusal reaches
 * countRefusal as a reason and raises one counter; getFilterMessages turns the counters into text,
 * and resetFilterStats zeroes them for the next round. Undo changes both sides, first giving the
 * face back to the input and then dropping the pick.
 */
#include "feature/localmod/TsFwExcludeSelSet.h"

#include "feature/localmod/TsFwExcludeSel.h"
#include "feature/localmod/TsFwShellInput.h"

#include "app/TsFwAppl.h"

#include <qit/CI_Msg.h>

#include <string>

int TsFwExcludeSelSet::enterFieldCB()
{
    // The rollback comes before the base enters the field, so picking starts on the rolled back
    // part.
    if (mTask == 1 && mInput != nullptr)
        mInput->rollbackEdit();
    highlightSelections(1);
    return FwSelectionSet::enterFieldCB();
}

void TsFwExcludeSelSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mNotEditedPart = mOverrideFace = mLastFace = mIsExcluded = mBadFace = 0;
}

void TsFwExcludeSelSet::addCountMessage(std::vector<std::string>& messages, int count, unsigned oneText, int single)
{
    if (count <= 0)
        return;
    // Texts come in pairs, the plural one number above the singular: three override refusals give
    // 824 filled with "3", one refusal gives 823.
    if (count == 1 || single != 0)
        messages.push_back(TsFwAppl::getMessage(oneText));
    else
        messages.push_back(TsFwAppl::fillMessage(TsFwAppl::getMessage(oneText + 1), {std::to_string(count)}));
}

void TsFwExcludeSelSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    FwSelectionSet::getFilterMessages(messages, single);
    addCountMessage(messages, mNotEditedPart, kNotEditedPartMessage, single);
    addCountMessage(messages, mOverrideFace, kOverrideFaceMessage, single);
    addCountMessage(messages, mLastFace, kLastFaceMessage, single);
    addCountMessage(messages, mIsExcluded, kIsExcludedMessage, single);
    addCountMessage(messages, mBadFace, kBadFaceMessage, single);
}

CI_Selection* TsFwExcludeSelSet::newSelection(const EntityType*) { return new TsFwExcludeSel; }

void TsFwExcludeSelSet::countRefusal(int reason)
{
    switch (reason) {
    case TsFwShellInput::kNotOnBody:
        ++mNotEditedPart;
        break;
    case TsFwShellInput::kHasOverride:
        ++mOverrideFace;
        break;
    case TsFwShellInput::kWouldOpenAll:
        ++mLastFace;
        break;
    case TsFwShellInput::kIsExcluded:
        ++mIsExcluded;
        break;
    default:
        ++mBadFace;
        break;
    }
}

int TsFwExcludeSelSet::undoSelectionCB()
{
    if (selections().empty()) {
        CI_Msg::message(TsFwAppl::getMessage(kNothingToUndoMessage).c_str());
        return 0;
    }
    // Both the size and the last face are read before the base call below, which removes the pick
    // they come from.
    const bool wasLast = selections().size() == 1;
    auto* last = dynamic_cast<TsFwExcludeSel*>(selections().back().get());
    if (last != nullptr && last->face() != nullptr && mInput != nullptr)
        mInput->reclaimExcludedFace(last->face());
    CI_SelectionSet::undoSelectionCB();
    if (mInput != nullptr && !mInput->doExcludedFacesExist())
        CI_Msg::message(TsFwAppl::getMessage(kNoneExcludedMessage).c_str());
    if (wasLast)
        CI_Msg::message(TsFwAppl::getMessage(kNothingToUndoMessage).c_str());
    return 1;
}
