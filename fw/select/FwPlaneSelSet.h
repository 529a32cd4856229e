#pragma once
// A selection set that asks for exactly one plane: a planar face of the
// active part or a work plane of it, and gives the plane's normal.
#include "select/FwSelectionSet.h"

#include <gkr/geometry.h>

class FACE;
class TsFwDatumPlane;

class FwPlaneSelection : public FwSelection {
public:
    FwPlaneSelection() = default;
    CI_Selection* copy() const override { return new FwPlaneSelection(*this); }
    // Keeps a work plane of the active part or a planar face of it; a refused
    // one is counted by the set (a plane set) under its kind.
    int verifyCB(CI_SelectionSet* set, int& keep) override;

    // What the selection was taken as when it was kept (null before).
    FACE* face() const { return mFace; }
    void getWorkplane(DbRef<TsFwDatumPlane>& out) const { out = mWorkPlane; }
    // The plane's normal in part coordinates: the face's surface normal, else
    // the work plane's; the null vector when the selection is neither.
    unit_vector normal() const;

protected:
    // The work plane of the active part the pick names: 0, or 5000.
    Fw::Status asWorkplane(DbRef<TsFwDatumPlane>& out) const;
    // The planar face of the active part the pick names (through its marker,
    // else the nearest planar face under the pick point); null when none.
    FACE* asFace() const;

private:
    FACE* mFace = nullptr;
    DbRef<TsFwDatumPlane> mWorkPlane;
};

class FwPlaneSelSet : public FwSelectionSet {
public:
    // One item, a planar face or a work plane of the active part.
    FwPlaneSelSet(const char* prompt, const char* prompt2);

    void resetFilterStats() override;
    // Message 1127 when work planes were refused, 1128 when faces were (once
    // each, whatever the count), then the base's.
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;

    // The normal of the first selection; the null vector without one.
    unit_vector normal() const;

    void countRefusedWorkPlane() { ++mWorkPlanesRejected; }
    void countRefusedFace() { ++mFacesRejected; }
    int refusedWorkPlanes() const { return mWorkPlanesRejected; }
    int refusedFaces() const { return mFacesRejected; }

private:
    int mWorkPlanesRejected = 0;
    int mFacesRejected = 0;
};
