#pragma once
// The options the user chose last for a rib in this document: texts and flags
// the rib command reads and writes; the modeller only makes the record.
#include <string>

class TsFwRibInput {
public:
    TsFwRibInput();

    const std::string& thicknessOper() const { return mThicknessOper; }
    const std::string& thickness1() const { return mThickness1; }
    const std::string& thickness2() const { return mThickness2; }
    bool reverse() const { return mReverse; }
    bool flipDirection() const { return mFlipDirection; }
    void setThicknessOper(const std::string& s) { mThicknessOper = s; }
    void setThickness1(const std::string& s) { mThickness1 = s; }
    void setThickness2(const std::string& s) { mThickness2 = s; }
    void setReverse(bool on) { mReverse = on; }
    void setFlipDirection(bool on) { mFlipDirection = on; }
    bool initializedWithTraitsValues() const { return mInitialized; }
    // For good: only assignment from another record clears it.
    void setInitializedWithTraitsValues() { mInitialized = true; }

private:
    std::string mThicknessOper;
    std::string mThickness1 = "1.0";
    std::string mThickness2 = "1.0";
    bool mReverse = false;
    bool mFlipDirection = false;
    bool mInitialized = false;
};
