#pragma once
// The sweep path drawn in a sketch: one chain of sketch geometry, open or
// closed, with the point it starts at. A sweep asks it for its wire (begun at
// the start point), its start position and tangent, and whether it is closed.
// The point the user picked in the latest path selection is kept in memory
// only; it re-finds the start point after the sketch is re-defined.
#include "profile/TsFwProfile2d.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwDatumPointPathStart;
class position;
class unit_vector;

class TsFwPath2d : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPath2d);

    TsFwPath2d() = default;
    TsFwPath2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
               const TsFwProfileDescriptorTsMePtrList& descriptors);

    void getStartPoint(DbRef<TsFwConstrainedPoint>& out) const { out = mStartPoint; }
    void setStartPoint(const DbRef<TsFwConstrainedPoint>& point);
    const DbRef<TsFwConstrainedPoint>& pickedStartPoint() const { return mPickedStartPoint; }
    void setPickedStartPoint(const DbRef<TsFwConstrainedPoint>& point) { mPickedStartPoint = point; }

    // 1 when the path's chain closes on itself.
    int closed() const;
    // The wire of the whole path, begun at the start point (loop and visitor are
    // not used); 5000 without a descriptor.
    Fw::Status getWire(BODY*& out, int checkSelfIntersection, SketchVisitor* visitor, int loop) override;
    // Where the path starts and its direction there, in model space; the
    // wire's status when it cannot be built or crosses itself.
    Fw::Status getPathStart(position& out, unit_vector* tangent);
    // The user-interface module chooses the path; 0 without it.
    int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);

    // The sketch's re-definition; then the start point is the new group's
    // first point where the picked start point (else the start point) was.
    // The start point stays when no point is there; 1 unless the base refuses.
    int migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops) override;
    // 1 when a volume feature depends on the path.
    int wasConsumed() const override;
    bool isPathSketch() const override { return true; }

    // The path-start work point follows the path's visibility and consumption.
    void consume() override;
    void unconsume() override;
    void blank() override;
    void unblank() override;
    void suppressVisibility() override;
    void restoreSuppressedVisibility() override;

    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_2DPATH_SKETCH; }

    // The loops' answer, then the start point's.
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // The profile's references, then the start point.
    void scanRefs(std::vector<TsDbObjectId>& refs) const override;
    // The chain, then the start points' copies.
    int replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map) override;

protected:
    // The copy's start point is the counterpart of the source's.
    // Erasing the path erases its start point.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    // The first dependant that is the path-start work point; 0 without one.
    int datumPointPathStart(DbRef<TsFwDatumPointPathStart>& out) const;
    // Calls f on the path-start work point, opened for write, when there is one.
    template <class F>
    bool withPathStart(F f) const;

    DbRef<TsFwConstrainedPoint> mStartPoint;
    DbRef<TsFwConstrainedPoint> mPickedStartPoint;
};
