#pragma once
// The options the user chose last for a sweep in this document: texts the sweep
// command reads and writes; the modeller only makes the record.
#include <string>

class TsFwSweepInput {
public:
    TsFwSweepInput() = default;

    std::string operation() const { return mOperation; }
    std::string termination() const { return mTermination; }
    std::string method() const { return mMethod; }
    std::string draftAngle() const { return mDraftAngle; }
    void setOperation(const std::string& s) { mOperation = s; }
    void setTermination(const std::string& s) { mTermination = s; }
    void setMethod(const std::string& s) { mMethod = s; }
    void setDraftAngle(const std::string& s) { mDraftAngle = s; }
    // Whether the remembered options came from a sweep input object already.
    bool initializedWithTraitsValues() const { return mInitialized != 0; }
    // For good: only assignment from another record clears it.
    void setInitializedWithTraitsValues() { mInitialized = 1; }

private:
    std::string mOperation = "Join";
    std::string mTermination = "Path";
    std::string mMethod = "Normal";
    std::string mDraftAngle = "0.0";
    unsigned char mInitialized = 0;
};
