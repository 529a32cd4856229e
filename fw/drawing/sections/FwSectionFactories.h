#pragma once
// The section factories the drawing views ask for sections of the module's kinds:
// the offset factory (type 3) and the breakout factory (type 5), registered with
// the drawing-view library at load (FwSections::installFactories).
#include "part/TsFwPartInstance.h"

#include <kd/TsKdSectionFactory.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsKdBaseViewOr;
class TsKdSection;

class TsFwOffsetSectionFactory : public TsKdSectionFactory {
public:
    TsFwOffsetSectionFactory() : TsKdSectionFactory(3) {}
    int sectionType() const override { return 3; }
    // One cut line (a TsFwCutLine): the section of the part occurrence `path`
    // leads to (the active part's without one); null for none, two entities, a cut
    // line that is not one or a path that leads to no valid occurrence.
    TsDbObjectId makeSection(const TsDbObjectId& view, const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                             const std::vector<TsDbObjectId>* path, bool refuse) override;
    // A view that is no base, auxiliary or orthographic view makes nothing (message
    // 2312). With `paperSpace` the section view's cut line is a polyline drawn over
    // its parent (asked until one suits the view), for the part the last request
    // left; the cut-line picks are the front end's.
    // A base view made from a cut line (its orientation's profile) is cut along that
    // cut line, for the part the last request left (the active part's without one).
    TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace) override;
    const TsFwPartInstance& instance() const { return mInstance; }

    // What the front end picked for a base view's orientation: the cut line and
    // the direction (model space) the view is to be seen from; used once.
    void setBaseViewPick(const TsDbObjectId& cutLine, const TsGeVector3d& direction);
    // A TsFwBaseViewOrientOffset of the picked cut line and direction, added to the
    // cut line's drawing: 5100; -5002 with nothing picked, -5001 when the cut line
    // is no cut line or the direction no vector.
    int makeBaseViewOrientation(const TsDbObjectId& filter, TsDbObjectId& orientation) override;

private:
    TsFwPartInstance mInstance;
    TsDbObjectId mPickedCut;
    TsGeVector3d mPickedDirection;
};

class TsFwBreakoutSectionFactory : public TsKdSectionFactory {
public:
    TsFwBreakoutSectionFactory() : TsKdSectionFactory(5) {}
    int sectionType() const override { return 5; }
    // The plane the breakout cuts down to and the direction it sweeps in; kept
    // between requests.
    void setDepthPlane(const TsGePoint3d& point, const TsGeVector3d& normal);
    // One break line: the breakout of the view down to the factory's plane, which
    // must face the view; null otherwise.
    TsDbObjectId makeSection(const TsDbObjectId& view, const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                             const std::vector<TsDbObjectId>* path, bool refuse) override;
    // A view that is neither a base nor an orthographic view makes nothing. A base
    // view turned by a break line (its orientation's profile) is broken out along it
    // down to the factory's plane, swept along the factory's direction; null without
    // a plane or when the plane does not face that direction.
    TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace) override;

    // The break line the front end picked for a base view (the depth plane set
    // before); used once.
    void setBaseViewPick(const TsDbObjectId& breakLine);
    // The breakout's direction: the break line's sketch normal shown at its centroid
    // laid on the depth plane, reversed when the user flips it (promptFlipDirection);
    // 5100, or -5001 without a depth plane or a wire, or after a cancel.
    int chooseDirection(const TsDbObjectId& breakLine, bool& flipped);
    // A TsFwBaseViewOr of the picked break line, looking square at its plane from the
    // side the direction question (chooseDirection) leaves: 5100; -5002 nothing
    // picked or the question cancelled; -5001 no break line, no depth plane or a
    // plane that does not face the break line.
    int makeBaseViewOrientation(const TsDbObjectId& filter, TsDbObjectId& orientation) override;
    const TsGeVector3d& direction() const { return mDirection; }

private:
    TsFwPartInstance mInstance;
    TsDbObjectId mPickedBreak;
    TsGePoint3d mPlanePoint;
    TsGeVector3d mPlaneNormal;
    bool mHasPlane = false;
    TsGeVector3d mDirection;
    bool mDirectionCancelled = false;
};

namespace FwSections {
// Adds the section to the view's drawing; null (and the section deleted) when it
// cannot be.
TsDbObjectId addSectionToView(const TsDbObjectId& view, TsKdSection* section);
// The profile takes one more section: a use, the section's flag, consumed.
void takeSectionProfile(const TsDbObjectId& profile);
// Registers the factories once (they live as long as the module).
void installFactories();
// Fills `instance` for the part the profile belongs to: the path's occurrence
// (its first id replaced by the part), else the active part's; false when that is
// no valid occurrence.
bool sectionInstance(const TsDbObjectId& profile, const std::vector<TsDbObjectId>* path, TsFwPartInstance& instance);
// The occurrence of the profile's own part: the active part's when that is the
// profile's part, else the part itself; false when that is no valid occurrence.
bool profileInstance(const TsDbObjectId& profile, TsFwPartInstance& instance);
// A TsFwBaseViewOrientOffset of the cut line looking along `d` (model space, toward
// the viewer), added to the cut line's drawing, `instance` set to the cut line's
// part: 5100; -5002 for a null cut line; -5001 for no cut line or no vector.
int cutLineOrientation(const TsDbObjectId& cut, const TsGeVector3d& d, TsFwPartInstance& instance,
                       TsDbObjectId& orientation);
// The profile a base view was turned by (its TsFwBaseViewOr's), with `instance`
// made its part's occurrence unless it is one already; null for a view turned by
// none or a profile that does not open.
TsDbObjectId baseViewProfile(const TsDbObjectId& view, TsFwPartInstance& instance);
// Adds a new base-view orientation to `db`: true with its id; false with `o`
// deleted and `orientation` null.
bool addOrientation(TsDbDatabase* db, TsKdBaseViewOr* o, TsDbObjectId& orientation);
} // namespace FwSections
