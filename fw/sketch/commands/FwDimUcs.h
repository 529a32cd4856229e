#pragma once
// What the dimension commands change of the host while the user picks and types:
// the UCS follows the sketch plane while a dimension is placed and its value asked
// for, and the running object snaps are off while objects and points are picked.
// Both are put back on every way out.
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

class TsDbObjectId;

// Running object snaps ("OSMODE") off, and back to the value they had. Calls pair
// up; a call made while the snaps are already off is counted, not saved again, so
// the outermost restore puts back the user's value.
void suspendRunningOsnap();
void restoreRunningOsnap();

class FwRunningOsnapOff {
public:
    FwRunningOsnapOff() { suspendRunningOsnap(); }
    ~FwRunningOsnapOff() { restoreRunningOsnap(); }
    FwRunningOsnapOff(const FwRunningOsnapOff&) = delete;
    FwRunningOsnapOff& operator=(const FwRunningOsnapOff&) = delete;
};

// The sketch's coordinate system in world coordinates: the part-instance matrix of
// its constraint group times its local-to-world matrix. False when the sketch or
// its group does not open.
bool sketchMatrix(const TsDbObjectId& sketch, TsGeMatrix3d& out);

// The UCS of the user, kept when made, and the sketch's coordinate system made
// current on demand; the user's UCS is back when this ends.
class FwDimUcs {
public:
    FwDimUcs();
    ~FwDimUcs() { restore(); }
    FwDimUcs(const FwDimUcs&) = delete;
    FwDimUcs& operator=(const FwDimUcs&) = delete;

    // Makes the matrix the current UCS when it differs from the user's.
    void alignTo(const TsGeMatrix3d& sketch);
    // The user's UCS again, when it was changed.
    void restore();
    bool changed() const { return mChanged; }
    const TsGeMatrix3d& saved() const { return mSaved; }

private:
    TsGeMatrix3d mSaved;
    bool mChanged = false;
};

// A point as a prompt answers it (current UCS) in world coordinates.
TsGePoint3d ucsPointToWorld(const double at[3]);
