#pragma once
// What an audit of the host hands each object it audits: the running counts
// of errors found and fixed, and whether errors are to be fixed.
#include <tsme/TsMeObject.h>

class TsMeAuditContext {
public:
    explicit TsMeAuditContext(bool fix = true) : mFix(fix) {}

    bool fixErrors() const { return mFix; }
    void errorsFound(int n) { mFound += n; }
    void errorsFixed(int n) { mFixed += n; }
    int numErrors() const { return mFound; }
    int numFixes() const { return mFixed; }
    // The problems the engine's own audits describe.
    TsMeAuditReport& report() { return mReport; }

private:
    bool mFix;
    int mFound = 0;
    int mFixed = 0;
    TsMeAuditReport mReport;
};
