/*
 * Holds a picked edge with its view and pick point and, for an outline pick, the face and a shared
 * list of silhouette edges. The overloads taking a pick list or a toolkit selection only convert
 * the view and point and pass them to the two that store them. Copies share one list through a
 * shared_ptr, so refilling it from one copy shows in the others.
 */
#include "select/FwModelEdgeRep.h"

#include "part/FwPartPick.h"

#include <qit/CI_SelectionSet.h>

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <tsme/TsMeSilhouette.h>

namespace {
// Deleter of the shared list: runs when the last share goes and releases each remaining edge
// before the list. Null entries are skipped.
void loseAll(ENTITY_LIST* list)
{
    for (int i = 0; i < list->count(); ++i)
        if ((*list)[i] != nullptr)
            loseSilhouetteEdge(static_cast<EDGE*>((*list)[i]));
    delete list;
}

position pointOf(const CI_Selection& s) { return position(s.pickPoint[0], s.pickPoint[1], s.pickPoint[2]); }
} // namespace

void FwModelEdgeRep::clear()
{
    mEdge = nullptr;
    mFace = nullptr;
    mList.reset();
}

void FwModelEdgeRep::set(EDGE* edge) { mEdge = edge; }

void FwModelEdgeRep::set(EDGE* edge, const transf& view, const position& pickPoint)
{
    mEdge = edge;
    mView = view;
    mPickPoint = pickPoint;
}

void FwModelEdgeRep::set(EDGE* edge, const transf& view, const position& pickPoint, FACE* face,
                         const ENTITY_LIST& silhouettes)
{
    set(edge, view, pickPoint);
    mFace = face;
    // Created once, with loseAll as its deleter; later outlines refill the same object.
    if (mList == nullptr)
        mList = std::shared_ptr<ENTITY_LIST>(new ENTITY_LIST, loseAll);
    // Handing back this representation's own elist() must stop here, since clearing the list below
    // would empty the source too.
    if (&silhouettes == mList.get())
        return;
    // Edges the new list does not hold again are released; the list is emptied
    // and refilled in place, so that copies sharing it see the same edges.
    for (int i = 0; i < mList->count(); ++i) {
        ENTITY* old = (*mList)[i];
        if (old != nullptr && silhouettes.lookup(old) < 0)
            loseSilhouetteEdge(static_cast<EDGE*>(old));
    }
    mList->clear();
    for (int i = 0; i < silhouettes.count(); ++i)
        mList->add(silhouettes[i]);
}

void FwModelEdgeRep::set(const TsFwPickList& picks, EDGE* edge)
{
    set(edge, makeTransf(picks.viewTransform), makePosition(picks.pickPoint));
}

void FwModelEdgeRep::set(const CI_Selection& selection, EDGE* edge)
{
    set(edge, makeTransf(fwGetCurrentViewTransform()), pointOf(selection));
}

void FwModelEdgeRep::set(const TsFwPickList& picks, EDGE* edge, FACE* face, const ENTITY_LIST& silhouettes)
{
    set(edge, makeTransf(picks.viewTransform), makePosition(picks.pickPoint), face, silhouettes);
}

void FwModelEdgeRep::set(const CI_Selection& selection, EDGE* edge, FACE* face, const ENTITY_LIST& silhouettes)
{
    set(edge, makeTransf(fwGetCurrentViewTransform()), pointOf(selection), face, silhouettes);
}
