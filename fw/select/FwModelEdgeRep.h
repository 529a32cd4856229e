#pragma once
// A picked model edge: the kernel edge (null for an empty pick), the view
// transform and point of the pick and, for the outline of a curved face picked
// in a view, the face and the outline edges computed for that view. The edge
// and face belong to the body; the outline edges are transient and belong to
// the representation, which releases them when the last copy of it is cleared
// or destroyed.
#include <gkr/transf.h>

#include <memory>

class CI_Selection;
class EDGE;
class ENTITY_LIST;
class FACE;
class TsFwPickList;

class FwModelEdgeRep {
public:
    FwModelEdgeRep() = default;
    ~FwModelEdgeRep() { clear(); }
    FwModelEdgeRep(const FwModelEdgeRep&) = default;
    FwModelEdgeRep& operator=(const FwModelEdgeRep&) = default;

    // No edge and no face; this copy's share of the outline edges is given up
    // (they are released with the last share).
    void clear();
    // The edge alone: transform, point and outline stay as they were.
    void set(EDGE* edge);
    void set(EDGE* edge, const transf& view, const position& pickPoint);
    // An outline edge of the face: the representation's list takes the outline
    // edges in order (a list it already had is emptied first, releasing the
    // edges the new list does not hold) and owns them from then on.
    void set(EDGE* edge, const transf& view, const position& pickPoint, FACE* face, const ENTITY_LIST& silhouettes);
    // The same, the view and point taken from a pick: a pick list's own view and
    // point, or a toolkit selection's point in the current view.
    void set(const TsFwPickList& picks, EDGE* edge);
    void set(const CI_Selection& selection, EDGE* edge);
    void set(const TsFwPickList& picks, EDGE* edge, FACE* face, const ENTITY_LIST& silhouettes);
    void set(const CI_Selection& selection, EDGE* edge, FACE* face, const ENTITY_LIST& silhouettes);
    // Only the pick point (a silhouette named at one of its ends).
    void setPickPosition(const position& pickPoint) { mPickPoint = pickPoint; }

    EDGE* edge() const { return mEdge; }
    FACE* face() const { return mFace; }
    transf viewTransf() const { return mView; }
    position pickPosition() const { return mPickPoint; }
    // A silhouette exactly when both the face and the list are present.
    bool isSilhouette() const { return mFace != nullptr && mList != nullptr; }
    // The outline edges; asked for only while isSilhouette() holds.
    const ENTITY_LIST& elist() const { return *mList; }

private:
    EDGE* mEdge = nullptr;
    transf mView;
    position mPickPoint;
    FACE* mFace = nullptr;
    std::shared_ptr<ENTITY_LIST> mList;
};
