#pragma once
// What the drawing's audit hands each object it audits: whether errors are to be
// fixed, and the errors the objects found and fixed, each with its line.
#include <string>
#include <vector>

class TsDbAuditInfo {
public:
    explicit TsDbAuditInfo(bool fix) : mFix(fix) {}

    bool fixErrors() const { return mFix; }
    // One error found, as the audit prints it, and whether it was fixed.
    void errorFound(std::string text, bool fixed)
    {
        mLines.push_back(std::move(text));
        mFixed += fixed ? 1 : 0;
    }
    int numErrors() const { return static_cast<int>(mLines.size()); }
    int numFixes() const { return mFixed; }
    const std::vector<std::string>& lines() const { return mLines; }

private:
    bool mFix;
    int mFixed = 0;
    std::vector<std::string> mLines;
};
