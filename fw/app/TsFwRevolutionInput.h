#pragma once
// The options the user chose last for a revolution in this document: texts the
// revolve command reads and writes; the modeller only makes the record.
#include <string>

class TsFwRevolutionInput {
public:
    TsFwRevolutionInput();

    std::string angle() const { return mAngle; }
    std::string operation() const { return mOperation; }
    std::string termination() const { return mTermination; }
    std::string toOption() const { return mToOption; }
    std::string fromOption() const { return mFromOption; }
    void setAngle(const std::string& s) { mAngle = s; }
    void setOperation(const std::string& s) { mOperation = s; }
    void setTermination(const std::string& s) { mTermination = s; }
    void setToOption(const std::string& s) { mToOption = s; }
    void setFromOption(const std::string& s) { mFromOption = s; }
    bool initializedWithTraitsValues() const { return mInitialized; }
    // For good: only assignment from another record clears it.
    void setInitializedWithTraitsValues() { mInitialized = true; }

private:
    std::string mAngle;
    std::string mOperation;
    std::string mTermination;
    std::string mToOption = "toPlnkwd _toPlnkwd";
    std::string mFromOption = "fmPlnkwd _fmPlnkwd";
    bool mInitialized = false;
};
