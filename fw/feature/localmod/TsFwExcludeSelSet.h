#pragma once
// The faces a shell leaves open, picked into the shell input of the command or edit that
// owns the set. Refused picks are counted by the input's reason and told as the filter
// messages; "Undo" gives the last face back to the shell.
#include "select/FwSelectionSet.h"

class TsFwShellInput;

class TsFwExcludeSelSet : public FwSelectionSet {
public:
    // Resource messages: one face / several (with the count) per reason.
    static constexpr unsigned kNotEditedPartMessage = 821;
    static constexpr unsigned kOverrideFaceMessage = 823;
    static constexpr unsigned kLastFaceMessage = 825;
    static constexpr unsigned kIsExcludedMessage = 827;
    static constexpr unsigned kBadFaceMessage = 829;
    static constexpr unsigned kNothingToUndoMessage = 841;
    static constexpr unsigned kNoneExcludedMessage = 811;
    static constexpr unsigned kAllExcludedMessage = 861;

    using FwSelectionSet::FwSelectionSet;

    // The input picks go into; task 1 is an edit (the part is rolled back on entry).
    void setShellInput(TsFwShellInput* input, int task)
    {
        mInput = input;
        mTask = task;
    }
    TsFwShellInput* shellInput() const { return mInput; }

    int enterFieldCB() override;
    void resetFilterStats() override;
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;
    // The last face goes back to the shell and leaves the set: 1; 0 with nothing to undo.
    int undoSelectionCB() override;

    // Counts a refusal by the shell input's reason (any other value: a bad face).
    void countRefusal(int reason);

    int notEditedPartCnt() const { return mNotEditedPart; }
    int overrideFaceCnt() const { return mOverrideFace; }
    int lastFaceCnt() const { return mLastFace; }
    int isExcludedCnt() const { return mIsExcluded; }
    int badFaceCnt() const { return mBadFace; }
    void setNotEditedPartCnt(int n) { mNotEditedPart = n; }
    void setOverrideFaceCnt(int n) { mOverrideFace = n; }
    void setLastFaceCnt(int n) { mLastFace = n; }
    void setIsExcludedCnt(int n) { mIsExcluded = n; }
    void setBadFaceCnt(int n) { mBadFace = n; }

    // One counter's text: none for 0, the one-face text for 1 (or any count with
    // `single`), else the several-faces text with the count.
    static void addCountMessage(std::vector<std::string>& messages, int count, unsigned oneText, int single);

private:
    TsFwShellInput* mInput = nullptr;
    int mTask = 0;
    int mNotEditedPart = 0;
    int mOverrideFace = 0;
    int mLastFace = 0;
    int mIsExcluded = 0;
    int mBadFace = 0;
};
