#pragma once
// The values the user typed last for a bend in this document: the combination's
// name and the three values as texts the bend command reads and writes.
#include <string>

class TsFwBendInput {
public:
    TsFwBendInput();

    const std::string& combination() const { return mCombination; }
    const std::string& radius() const { return mRadius; }
    const std::string& angle() const { return mAngle; }
    const std::string& width() const { return mWidth; }
    void setCombination(const std::string& s) { mCombination = s; }
    void setRadius(const std::string& s) { mRadius = s; }
    void setAngle(const std::string& s) { mAngle = s; }
    void setWidth(const std::string& s) { mWidth = s; }
    bool initializedWithTraitsValues() const { return mInitialized; }
    // Records that the record was filled from an existing bend's traits.
    void setInitializedWithTraitsValues() { mInitialized = true; }

private:
    std::string mCombination;
    std::string mRadius = "1.0";
    std::string mAngle = "90.0";
    std::string mWidth = "1.5708"; // the initial radius times the initial angle in radians
    bool mInitialized = false;
};
