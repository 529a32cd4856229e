#pragma once
// Holder of the user-interface module's interface object: that module stores
// it when it loads; asking for it while none is stored loads that module first.
#include <tsme/DbRef.h>

#include <vector>

class TsFwConstrainedPoint;
class TsFwConstraintGroup;
class TsFwPath2d;
class TsFwProfileDescriptor;
class TsFwRibTraits;
class TsFwExtrusionTraits;
class TsFwPatternTraits;
class plane;
class TsFwFeatureId;
class TsFwHoleInput;
class FACE;
class FwChamferInput;
class FwRectArrayInput;
class FwPolarArrayInput;
class TsFwFaceTaperTraits;
class TsFwSplitFeatTraits;
class TsFwBendTraits;
class TsFwShellInput;

namespace Klvx::Fw {

// What the user picked as a hole's new termination: a face of the part's body, or
// (face null) a work plane. Made by the user-interface module, deleted by the caller.
struct HoleTerminationPick {
    virtual ~HoleTerminationPick() = default;
    FACE* face = nullptr;
    TsDbObjectId plane;
};

class TrxApi {
public:
    static void set(TrxApi* api);
    // The stored object; may still be null when the module never stored one.
    static TrxApi* get();

    // The user's choice of a section cut line in the sketch: its descriptors
    // go to out. 0 when nothing was chosen (the base offers no choice).
    virtual int selectCutLine(const DbRef<TsFwConstraintGroup>&, std::vector<TsFwProfileDescriptor*>&) { return 0; }
    // The user's choice of a sweep path: its descriptor goes to out and the
    // point picked as its start to pickedStart (set on the path too).
    virtual int selectPath(const DbRef<TsFwConstraintGroup>&, const plane&, std::vector<TsFwProfileDescriptor*>&,
                           TsFwPath2d*, DbRef<TsFwConstrainedPoint>&)
    {
        return 0;
    }
    // The user's edit of a rib's traits: 0 when they are to be applied (the
    // base offers no dialog and answers 5000).
    virtual int editRib(TsFwRibTraits&) { return 5000; }
    // The same for an extrusion's traits.
    virtual int editExtrusion(TsFwExtrusionTraits&) { return 5000; }
    // The same for a pattern's traits (its features and schedule).
    virtual int editPattern(TsFwPatternTraits&) { return 5000; }
    // The user's edit of a feature through the module's feature dialog (the
    // base has none: 5000).
    virtual int editFeature(const TsDbObjectId&, TsFwFeatureId&, int) { return 5000; }
    // The user's edit of a hole's settings: 0 when they are to be applied (the base
    // offers no dialog: 5000).
    virtual int editHole(TsFwHoleInput&) { return 5000; }
    // The user's edit of a cosmetic thread (the feature, its id, 1): 0 when the
    // thread's new settings were applied (the base offers no dialog: 5000).
    virtual int editExternalThread(const TsDbObjectId&, TsFwFeatureId&, int) { return 5000; }
    // The user's pick of a hole's termination face or work plane, the hole standing on
    // the plane given; the pick goes to result (null when none was made).
    virtual int pickHoleTermination(const plane&, TsFwHoleInput&, HoleTerminationPick*& result)
    {
        result = nullptr;
        return 5000;
    }
    // The user's chamfer sizes (kind, distances, angle) in the chamfer dialog: 0
    // when accepted, the record then holding the answer (the base has none: 5000).
    virtual int chamferDialog(FwChamferInput&) { return 5000; }
    // The user's counts and spacings of a rectangular feature array, and the
    // count and angle of a polar one: 0 when accepted, the record then holding
    // the answer (the base has none: 5000).
    virtual int editRectArray(FwRectArrayInput&) { return 5000; }
    virtual int editPolarArray(FwPolarArrayInput&) { return 5000; }
    // The face-draft edit: the user changes the draft's input in place; 0 when accepted
    // (the base has none: 5000).
    virtual int editFaceDraft(TsFwFaceTaperTraits&) { return 5000; }
    // The edit of a split faces: 0 applies the traits as the dialog left them.
    virtual int editSplitFaces(TsFwSplitFeatTraits&) { return 5000; }
    // The bend's edit: the traits filled from the feature, changed in place.
    virtual int editBend(TsFwBendTraits&) { return 5000; }
    // The surface cut's edit: its operation (1 cut, 2 unite) and whether the other side
    // is kept, changed in place; 0 when accepted (the base has none: 5000).
    virtual int editSurfCut(int& /*operation*/, int& /*reversed*/) { return 5000; }
    // The shell edit: the user's choices recorded in the input (dialogs allowed when
    // `doDialog`); 0 when confirmed (the base has none: 5000).
    virtual int editShell(TsFwShellInput&, int /*doDialog*/, const TsFwFeatureId&) { return 5000; }

protected:
    virtual ~TrxApi() = default;
};

} // namespace Klvx::Fw
