#pragma once
// The choice between the candidates of a termination face met in several
// places, asked at the command line: the candidates are shown one at a time
// (how many edges outline each, and their extent) and the user steps to the
// next one or accepts the one shown.
#include "depmgr/FwStatus.h"

class TsFwTrimBrep;

class TsFwIntersectionResolverDlg {
public:
    explicit TsFwIntersectionResolverDlg(TsFwTrimBrep* trimBody) : mpTrimBody(trimBody) {}

    // Reads the trim body's candidate set and shows candidate 0; false (the
    // selection stays -1) without a trim body, a part or a candidate set.
    bool setup();
    // Shows the next candidate, after the last the first again.
    void OnPartNext();
    int getSelection() const { return mSelection; }
    int candidateCount() const { return mCount; }
    // Asks until the user accepts (0) or cancels (eCancelled).
    Fw::Status run();

private:
    void showCandidate() const;

    TsFwTrimBrep* mpTrimBody = nullptr; // not owned
    int mCount = 0;
    int mSelection = -1;
};

// Shows the resolver for the trim body and answers the accepted candidate in
// `chosen`; a failed set-up or a cancel is a failure and leaves `chosen` as it was.
Fw::Status runIntersectionResolver(TsFwTrimBrep* trimBody, int& chosen);

namespace FwVolume {
// While a face termination is defined: when the face is met in several places
// (`isNeedToResolveLoopAmbiguities`), the user chooses one through the resolver
// and the trim body keeps it (`setLoop`); 0 when there was nothing to choose.
Fw::Status chooseTerminationCandidate(TsFwTrimBrep& trimBody);
} // namespace FwVolume
