#pragma once
// The faces that take the thickness now entered, picked into the shell input of the
// command or edit that owns the set. Refused picks are counted by the input's reason and
// told as the filter messages; "Undo" takes the last face's thickness back.
#include "select/FwSelectionSet.h"

#include <string>

class TsFwShellInput;

class TsFwOvrdExcldSelSet : public FwSelectionSet {
public:
    // Resource messages: one face / several (with the count) per reason.
    static constexpr unsigned kNotEditedPartMessage = 821;
    static constexpr unsigned kIsExcludedMessage = 831;
    static constexpr unsigned kBadFaceMessage = 829;
    static constexpr unsigned kNothingToUndoMessage = 841;
    static constexpr unsigned kNoFaceLeftMessage = 865;
    static constexpr unsigned kSameThicknessMessage = 866;

    using FwSelectionSet::FwSelectionSet;

    // The input picks go into; task 1 is an edit (the part is rolled back on entry).
    void setShellInput(TsFwShellInput* input, int task)
    {
        mInput = input;
        mTask = task;
    }
    TsFwShellInput* shellInput() const { return mInput; }
    // The thickness text the picked faces take.
    const std::string& thickness() const { return mThickness; }
    void setThickness(const std::string& text) { mThickness = text; }

    int enterFieldCB() override;
    void resetFilterStats() override;
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;
    // The last face gives its thickness back and leaves the set: 1; 0 with nothing to undo.
    int undoSelectionCB() override;

    // Counts a refusal by the shell input's reason (any other value: a bad face).
    void countRefusal(int reason);

    int notEditedPartCnt() const { return mNotEditedPart; }
    int isExcludedCnt() const { return mIsExcluded; }
    int badFaceCnt() const { return mBadFace; }
    void setNotEditedPartCnt(int n) { mNotEditedPart = n; }
    void setIsExcludedCnt(int n) { mIsExcluded = n; }
    void setBadFaceCnt(int n) { mBadFace = n; }

private:
    TsFwShellInput* mInput = nullptr;
    int mTask = 0;
    std::string mThickness;
    int mNotEditedPart = 0;
    int mIsExcluded = 0;
    int mBadFace = 0;
};
