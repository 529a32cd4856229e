#pragma once
// The work point at the start of a 2D path: a dependant of the path that
// sits where the path starts and is shown and hidden with it.
#include "feature/work/TsFwDatumPoint.h"

class TsFwDatumPointPathStart : public TsFwDatumPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPointPathStart);

    TsFwDatumPointPathStart() = default;
    TsFwDatumPointPathStart(const DbRef__TsFwPart& part, bool install) : TsFwDatumPoint(part, install) {}

    // The start of the path it depends on, in model space; false without one.
    bool placedPoint(position& out) const override;
    // Hidden and remembered (flag 0x2000000) until restored; twice acts once.
    void suppressVisibility() override;
    void restoreSuppressedVisibility() override;
};
