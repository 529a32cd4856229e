#pragma once
// Whether a paper-space polyline can be the cut line of a section view. The
// plain validator takes straight segments whose first and last are parallel
// and do not run along the section's viewing direction as the parent view
// shows it; the aligned one takes exactly two straight legs that open away
// from the viewing direction on one side of it.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeVector3d.h>

class PSCutlineValidator {
public:
    virtual ~PSCutlineValidator() = default;
    // 0 when the polyline suits the section view `view`, else 5000 after
    // showing the reason as an error when `report` is set.
    Fw::Status validate(const TsDbObjectId& polyline, const TsDbObjectId& view, bool report) const;
    // The same for a section looking along `direction` as the parent view shows
    // it (paper x and y; zero refuses), before its view is made.
    virtual Fw::Status validateAlong(const TsDbObjectId& polyline, const TsGeVector3d& direction,
                                     bool report) const;

protected:
    static Fw::Status refuse(unsigned message, const char* defaultText, bool report);
};

class AlignedPSCutlineValidator : public PSCutlineValidator {
public:
    Fw::Status validateAlong(const TsDbObjectId& polyline, const TsGeVector3d& direction,
                             bool report) const override;
};

namespace FwProfile {
// The message that refuses two legs of an aligned cut line, A and B from
// their common end, against the viewing direction d: 2336 same direction,
// 2337 on opposite sides of d, 2338 opening the same way across d; 0 accepts
// (also when a leg runs along d).
unsigned alignedLegsMessage(const TsGeVector3d& a, const TsGeVector3d& b, const TsGeVector3d& d);
// Default texts of those messages.
const char* alignedMessageText(unsigned message);
} // namespace FwProfile
