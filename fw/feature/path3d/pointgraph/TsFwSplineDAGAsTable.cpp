/*
 * Presents the points of an editable spline graph as a grid, one row object per node, and turns
 * cell edits, insertions and removals into changes of the graph and its curve. The shared row
 * class handles the kind, the sign of z on a mirrored part and columns 6 to 10, and leaves columns
 * 2 to 5 to the row class chosen from the node's class. Changing a kind makes a new node, so the
 * graph is changed first and the row list is then brought into step with it. A tie to a work point
 * is tried on a copy of the graph, while a typed coordinate, offset or weight is set, fitted and
 * put back if no curve results.
 */
#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"

#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "part/TsFwPart.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Tells the caller that a column has no meaning for this row or cannot be edited there, as
// distinct from eGenericError for bad input or a failed change.
const Fw::Status kNotApplicable = Fw::Status(1002);
// Largest magnitude accepted for a typed coordinate of a floating point; the limit itself still
// passes.
constexpr double kMaxCoordinate = 1e10;

// Right-aligns the number in four characters, so kind 2 becomes three spaces and "2". Reference
// row numbers are formatted the same way.
std::string kindText(int kind)
{
    char text[16];
    std::snprintf(text, sizeof text, "%4d", kind);
    return text;
}

// A number as typed, or an expression in the active part; 5000 for anything that is
// not a finite number (never read as 0).
Fw::Status valueOf(const std::string& text, double& v)
{
    // The plain number is tried first and must use up the whole text apart from trailing spaces:
    // "12.5 " gives 12.5 here, while "2+3" stops at the plus sign and goes to the expression
    // evaluator.
    const char* s = text.c_str();
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    if (end != s) {
        while (*end == ' ')
            ++end;
        if (*end == '\0') {
            // strtod also accepts "inf" and "nan" and returns infinity for "1e999", so the result
            // has to be checked before it can reach a point.
            if (!std::isfinite(d))
                return Fw::eGenericError;
            v = d;
            return Fw::eOk;
        }
    }
    return FwPointValues::evaluate(text.c_str(), v);
}
} // namespace

// --- the table -------------------------------------------------------------------------

TsFwSplineDAGAsTable::TsFwSplineDAGAsTable(TsFwEditableSplineDAG* graph) : TsFwDGraphAsTable(graph) {}

// The cast holds because the constructor takes nothing but a TsFwEditableSplineDAG. A null graph
// stays null.
TsFwEditableSplineDAG* TsFwSplineDAGAsTable::editableGraph() const { return static_cast<TsFwEditableSplineDAG*>(mGraph); }

// Builds a table with one row per node, in the order given, and hands it to the caller, who then
// owns it. On failure table is null and the partly built table has been deleted.
Fw::Status TsFwSplineDAGAsTable::make(TsFwDGraphAsTable*& table, const std::vector<TsFwPositionGraphNode*>& nodes,
                                      TsFwEditableSplineDAG* graph)
{
    table = nullptr;
    auto* made = new (std::nothrow) TsFwSplineDAGAsTable(graph);
    if (made == nullptr)
        return Fw::eGenericError;
    // Inserting before getNumRows() appends, so row i stands for nodes[i].
    for (TsFwPositionGraphNode* n : nodes)
        if (made->addRowToListBefore(made->getNumRows(), n) != Fw::eOk) {
            delete made;
            return Fw::eGenericError;
        }
    table = made;
    return Fw::eOk;
}

// True only when the input lies on a logical body and its part can be opened for reading and is
// mirrored. A missing graph or input, or a part that does not open, counts as not mirrored, and z
// is then shown and stored unchanged.
bool TsFwSplineDAGAsTable::mirrored() const
{
    const TsFwSplinePath3dTraits* input = editableGraph() != nullptr ? editableGraph()->input() : nullptr;
    if (input == nullptr || input->isOnLogicalBody() == 0)
        return false;
    DbRef<TsFwPart> part(input->getPart().id(), TsDb::kForRead);
    return part.isOpen() && part->isMirrored();
}

Fw::Status TsFwSplineDAGAsTable::setCellAt(int row, int column, TsFwCell& cell)
{
    // The input is marked before the edit is tried, so an edit that is then refused leaves it
    // marked too.
    if (TsFwSplinePath3dTraits* input = editableGraph()->input())
        input->setTraitsIsDirty(true);
    return TsFwDGraphAsTable::setCellAt(row, column, cell);
}

Fw::Status TsFwSplineDAGAsTable::makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row)
{
    row = nullptr;
    if (node == nullptr)
        return Fw::eGenericError;
    // The node's class is compared exactly, not with isKindOf: a node of a class derived from one
    // of these three gets no row and the call fails. A new node class therefore needs its own
    // branch here.
    if (node->isA() == TsFwFloatSplineGNode::desc())
        row = new (std::nothrow) TsFwSplineFloatRow(node, this);
    else if (node->isA() == TsFwCnstrRelRowGNode::desc())
        row = new (std::nothrow) TsFwSplineConstrRow(node, this);
    else if (node->isA() == TsFwCnstrFeatPntGNode::desc())
        row = new (std::nothrow) TsFwSplineFeatPntRow(node, this);
    return row != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwSplineDAGAsTable::insertRowBefore(int row)
{
    TsFwEditableSplineDAG* g = editableGraph();
    if (TsFwSplinePath3dTraits* input = g->input())
        input->setTraitsIsDirty(true);
    // A row equal to the row count is valid here and appends a point beyond the end; removeRowAt
    // must refuse that same number.
    if (row < 0 || row > getNumRows())
        return Fw::eGenericError;
    TsFwPositionGraphNode* node = nullptr;
    if (g->insertNodeBefore(row, node) != Fw::eOk)
        return Fw::eGenericError;
    g->refitCurve();
    return addRowToListBefore(row, node);
}

Fw::Status TsFwSplineDAGAsTable::removeRowAt(int row)
{
    TsFwEditableSplineDAG* g = editableGraph();
    if (TsFwSplinePath3dTraits* input = g->input())
        input->setTraitsIsDirty(true);
    if (row < 0 || row >= getNumRows())
        return Fw::eGenericError;
    // Counted before the node leaves the graph. A closed path of four rows keeps three and stays
    // closed; one of three rows would keep two, too few for a closed curve, so it is opened.
    const int before = getNumRows();
    TsFwNodeAsRow* r = mRows[static_cast<std::size_t>(row)];
    std::vector<std::pair<int, TsFwPositionGraphNode*>> replaced;
    if (g->removeSplineNode(r->getNode(), replaced) != Fw::eOk)
        return Fw::eGenericError;
    if (before > 3)
        g->refitCurve();
    else if (g->isClosed())
        g->setIsClosed(false);
    else
        g->refitCurve();
    // The removed row is still in the list at this point. The replacements are addressed by row
    // number, and taking the row out first would shift the numbers of the rows behind it.
    if (substituteRowsInListAt(replaced) != Fw::eOk)
        return Fw::eGenericError;
    return removeRowFromList(r);
}

// Works on a local clone that is dropped on return, so the live graph and its rows stay as they
// are whatever the outcome. The row number finds the matching node in the clone, since the live
// node pointer does not belong to it.
Fw::Status TsFwSplineDAGAsTable::tryTie(int row, const DbRef<TsFwFeature>& feature) const
{
    TsFwEditableSplineDAG trial;
    TsFwPositionGraphNode *node = nullptr, *made = nullptr;
    if (editableGraph()->cloneInto(trial) != Fw::eOk || trial.nodeAt(row, node) != Fw::eOk)
        return Fw::eGenericError;
    // A point that is already tied is bound to the other work point. Any other kind must first be
    // turned into a tied node.
    if (node->isA() == TsFwCnstrFeatPntGNode::desc()) {
        if (static_cast<TsFwCnstrFeatPntGNode*>(node)->bindToFeature(feature) != Fw::eOk)
            return Fw::eGenericError;
    } else if (Fw::Status st = trial.changeNodeToFeaturePoint(feature, node, made); st != Fw::eOk) {
        // The status is passed on as it is, so this function can return codes other than
        // eGenericError.
        return st;
    }
    return trial.evaluate() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
}

// Each branch ends by putting rows for the new nodes in place of the old ones; without that, a row
// would keep pointing at a node the graph has replaced.
Fw::Status TsFwSplineDAGAsTable::setConstraintType(int row, const TsFwCell& cell)
{
    std::string text;
    cell.getString(text);
    int kind = -1;
    // A kind that is no whole number is refused (it is not kind 0).
    if (row < 0 || row >= getNumRows() || !FwPointCells::parseInt(text, kind))
        return Fw::eGenericError;
    TsFwNodeAsRow* r = mRows[static_cast<std::size_t>(row)];
    // Asking for the kind the row already has is an error, not a silent success: "0" on a tied row
    // is refused, as is "3" on any row.
    if (kind == r->constraintType() || kind < 0 || kind > 2)
        return Fw::eGenericError;
    TsFwEditableSplineDAG* g = editableGraph();
    TsFwPositionGraphNode* made = nullptr;
    if (kind == 0) {
        // The work point comes with the cell object and not with its text, so a plain cell cannot
        // ask for kind 0.
        if (!cell.isKindOf(TsFwFeatPntCell::desc()))
            return Fw::eGenericError;
        const DbRef<TsFwFeature>& feature = static_cast<const TsFwFeatPntCell&>(cell).getFeature();
        if (!g->canConstrainToFeature(feature))
            return Fw::Status(5123);
        // A tie that leaves no curve (the point onto a tied neighbour) changes nothing.
        if (tryTie(row, feature) != Fw::eOk)
            return Fw::eGenericError;
        if (Fw::Status st = g->changeNodeToFeaturePoint(feature, r->getNode(), made); st != Fw::eOk)
            return st;
        g->evaluate();
        return substituteRowsInListAt({{row, made}});
    }
    if (kind == 1) {
        if (g->changeNodeToRelative(r->getNode(), made) != Fw::eOk || made == nullptr)
            return Fw::eGenericError;
        return substituteRowsInListAt({{row, made}});
    }
    // Freeing one point can replace several rows. If row 2 is placed from tied row 1, freeing row
    // 1 yields a pair for each, and both rows have to be substituted.
    std::vector<std::pair<int, TsFwPositionGraphNode*>> replaced;
    if (g->changeNodesToFloating(r->getNode(), replaced) != Fw::eOk)
        return Fw::eGenericError;
    return substituteRowsInListAt(replaced);
}

// --- the rows ---------------------------------------------------------------------------------

TsFwEditableSplineDAG* TsFwSplineNodeRow::graph() const { return static_cast<TsFwEditableSplineDAG*>(getGraph()); }

// Fit points only. An open path of five points offers the switch at rows 0 and 4; a closed one
// offers it at row 0 alone, because the curve starts and ends there.
bool TsFwSplineNodeRow::tangentSwitchOffered() const
{
    const TsFwSplineDAG* g = graph();
    int index = -1;
    if (g == nullptr || g->isControlPts() || g->indexOfNode(mNode, index) != Fw::eOk)
        return false;
    if (g->isClosed())
        return index == 0;
    return index == 0 || index == g->numNodes() - 1;
}

Fw::Status TsFwSplineNodeRow::getCell(int column, TsFwCell& cell) const
{
    if (graph() == nullptr || column < 1 || column > TsFwSplineDAGAsTable::kColumns)
        return Fw::eGenericError;
    if (column == 1) {
        cell.setString(kindText(constraintType()));
        cell.setEditablity(true);
        return Fw::eOk;
    }
    if (column > 5)
        return getCurveCell(column, cell);
    const Fw::Status st = getOwnCell(column, cell);
    // Only z changes sign on a mirrored part. setCell applies the opposite conversion to columns 5
    // and 9, so the two must be changed together or a value read and written back would flip.
    if (st == Fw::eOk && column == 5 && table()->mirrored()) {
        std::string text;
        cell.getString(text);
        if (!text.empty()) {
            TsFwNodeAsRow::removeNegation(text);
            cell.setString(text);
        }
    }
    return st;
}

// Serves columns 6 to 10. With control points these are the weight and, at the ends, a read-only
// direction taken from the curve; with fit points they are the stored tangent of the node.
Fw::Status TsFwSplineNodeRow::getCurveCell(int column, TsFwCell& cell) const
{
    const TsFwSplineDAG* g = graph();
    auto notApplicable = [&] {
        cell.setEditablity(false);
        return kNotApplicable;
    };
    auto show = [&](const std::string& text, bool editable) {
        cell.setString(text);
        cell.setEditablity(editable);
        return Fw::eOk;
    };
    if (g->isControlPts()) {
        if (column == 6)
            return notApplicable();
        if (column == 10) {
            const auto* w = g->attribOf<TsFwWeightGNodeAttrib>(mNode);
            if (w == nullptr)
                return notApplicable();
            std::string text;
            w->getString(text);
            return show(text, true);
        }
        // The curve's unit direction at its ends.
        int index = -1;
        g->indexOfNode(mNode, index);
        // On a closed curve the last control point is not treated as an end, so only row 0 shows a
        // direction.
        const bool first = index == 0, last = index == g->numNodes() - 1 && !g->isClosed();
        if (!first && !last)
            return notApplicable();
        TsGeVector3d d;
        g->evaluateDerivative(first ? g->curve().startParam() : g->curve().endParam(), d);
        // A zero derivative has no direction. It is left as the zero vector, which avoids a
        // division by zero.
        if (d.length() > 0)
            d = d / d.length();
        std::string text = FwPointValues::format(column == 7 ? d.x : column == 8 ? d.y : d.z);
        if (column == 9 && table()->mirrored())
            TsFwNodeAsRow::removeNegation(text);
        return show(text, false);
    }
    const TsFwTangentStringGNodeAttrib* t = g->tangentOf(mNode);
    if (t == nullptr)
        return notApplicable();
    if (column == 6)
        return show(t->isFree() ? "0" : "1", tangentSwitchOffered());
    std::string text;
    if (column == 10)
        t->getMagnitudeString(text);
    else
        t->getString(column - 7, text);
    if (column == 9 && table()->mirrored())
        TsFwNodeAsRow::removeNegation(text);
    // The values of a free tangent are shown but locked; column 6 has to be switched to "1" before
    // they can be edited.
    return show(text, !t->isFree());
}

Fw::Status TsFwSplineNodeRow::setCell(int column, TsFwCell& given)
{
    if (graph() == nullptr || column < 1 || column > TsFwSplineDAGAsTable::kColumns)
        return Fw::eGenericError;
    // Kind and reference take the caller's cell as it is (a work point rides on it).
    if (column == 1) {
        int index = -1;
        if (table()->findIndexForRow(this, index) != Fw::eOk)
            return Fw::eGenericError;
        return table()->setConstraintType(index, given);
    }
    // This must come before the copy below: copying into a plain TsFwCell would slice off the work
    // point that a TsFwFeatPntCell carries.
    if (column == 2)
        return setOwnCell(column, given);
    // The caller's cell is not changed: a mirrored text is converted on a copy.
    TsFwCell cell = given;
    std::string text;
    cell.getString(text);
    if ((column == 5 || column == 9) && !text.empty() && table()->mirrored()) {
        TsFwNodeAsRow::addNegation(text);
        cell.setString(text);
    }
    if (column <= 5)
        return setOwnCell(column, cell);
    // The text is passed, not the cell, and it already has the sign converted for column 9.
    return setCurveCell(column, text);
}

Fw::Status TsFwSplineNodeRow::setCurveCell(int column, const std::string& text)
{
    TsFwEditableSplineDAG* g = graph();
    if (column == 10 && g->isControlPts()) {
        auto* w = g->attribOf<TsFwWeightStringGNodeAttrib>(mNode);
        if (w == nullptr)
            return kNotApplicable;
        double old = 1;
        w->getValue(old);
        if (w->setString(text) != Fw::eOk)
            return Fw::eGenericError;
        if (g->refitCurve() != Fw::eOk) {
            // The old weight is put back and the curve rebuilt a second time, so that weight and
            // curve agree again after the refusal.
            w->setValue(old);
            g->refitCurve();
            return Fw::eGenericError;
        }
        return Fw::eOk;
    }
    TsFwTangentStringGNodeAttrib* t = g->tangentOf(mNode);
    if (g->isControlPts() || t == nullptr)
        return kNotApplicable;
    if (column == 6) {
        int on = 0;
        if (!tangentSwitchOffered())
            return kNotApplicable;
        if (!FwPointCells::parseInt(text, on))
            return Fw::eGenericError;
        // Zero frees the tangent and every other whole number makes it a given one, so "7" acts
        // like "1". Setting the present state again succeeds without a new fit.
        const bool free = on == 0;
        if (free == t->isFree())
            return Fw::eOk;
        t->setFree(free);
        t->setPreviousFree(free);
        return g->refitCurve() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
    }
    if (t->isFree())
        return kNotApplicable;
    int index = -1;
    g->indexOfNode(mNode, index);
    // On a closed path a given tangent can be edited at the first point only. On an open path
    // interior points pass this check too, provided their tangent is not free.
    if (g->isClosed() && index != 0)
        return kNotApplicable;
    // Columns 7, 8 and 9 become components 0, 1 and 2.
    const Fw::Status st = column == 10 ? t->setMagnitudeString(text) : t->setDirectionString(column - 7, text);
    if (st != Fw::eOk)
        return Fw::eGenericError;
    return g->refitCurve() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
}

// --- the floating row ----------------------------------------------------------------------

Fw::Status TsFwSplineFloatRow::getOwnCell(int column, TsFwCell& cell) const
{
    if (column == 2) {
        cell.setEditablity(false);
        return kNotApplicable;
    }
    const TsGePoint3d p = mNode->position();
    cell.setString(FwPointValues::format(column == 3 ? p.x : column == 4 ? p.y : p.z));
    cell.setEditablity(true);
    return Fw::eOk;
}

Fw::Status TsFwSplineFloatRow::setOwnCell(int column, TsFwCell& cell)
{
    if (column == 2)
        return kNotApplicable;
    return setCoordinate(cell, column - 3);
}

// Changes one axis and keeps the other two: "12.5" on axis 1 moves (1, 2, 3) to (1, 12.5, 3). The
// text is fully checked before the node is touched, so bad input needs no undoing.
Fw::Status TsFwSplineFloatRow::setCoordinate(TsFwCell& cell, int axis)
{
    TsFwEditableSplineDAG* g = graph();
    std::string text;
    cell.getString(text);
    double v = 0;
    if (g == nullptr || axis < 0 || axis > 2 || valueOf(text, v) != Fw::eOk || std::fabs(v) > kMaxCoordinate)
        return Fw::eGenericError;
    const TsGePoint3d old = mNode->position();
    TsGePoint3d p = old;
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
    mNode->setPosition(p);
    // A point on its neighbour gives no curve: the edit is refused, the point stays.
    if (g->refitCurve() != Fw::eOk) {
        mNode->setPosition(old);
        // The second fit brings the curve back to the restored point.
        g->refitCurve();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

// --- the relative row ----------------------------------------------------------------------

Fw::Status TsFwSplineConstrRow::getOwnCell(int column, TsFwCell& cell) const
{
    const auto* node = static_cast<const TsFwCnstrRelRowGNode*>(mNode);
    if (column == 2) {
        int index = -1;
        // The reference is shown by its index in the graph, which is also its row number counted
        // from 0. A node whose reference is not in the graph gives an error.
        if (graph()->indexOfNode(node->referenceNode(), index) != Fw::eOk)
            return Fw::eGenericError;
        cell.setString(kindText(index));
    } else {
        TsMeDBString t;
        if (node->coordinateString(t, column - 3) != Fw::eOk)
            return Fw::eGenericError;
        cell.setString(t.str());
    }
    cell.setEditablity(true);
    return Fw::eOk;
}

Fw::Status TsFwSplineConstrRow::setOwnCell(int column, TsFwCell& cell)
{
    TsFwEditableSplineDAG* g = graph();
    auto* node = static_cast<TsFwCnstrRelRowGNode*>(mNode);
    std::string text;
    cell.getString(text);
    if (column == 2) {
        // The point stays where it is: its offsets are taken from the new reference.
        int index = -1;
        if (!FwPointCells::parseInt(text, index) || g->relateToRow(node, index) != Fw::eOk)
            return Fw::eGenericError;
        // The new reference must be set first, because the offsets are measured from it. The point
        // does not move, so no new fit follows.
        return node->setOffsetFromPrevious() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
    }
    // The old offset is kept as text, so what is put back after a refusal is the entry as it was
    // stored.
    TsMeDBString old;
    node->offsetString(column - 3, old);
    if (node->setOffsetString(text.c_str(), column - 3) != Fw::eOk)
        return Fw::eGenericError;
    // An offset that puts the point onto its neighbour leaves no curve: refused.
    if (g->evaluate() != Fw::eOk) {
        node->setOffsetString(old, column - 3);
        g->evaluate();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

// --- the work-point row --------------------------------------------------------------------

Fw::Status TsFwSplineFeatPntRow::getOwnCell(int column, TsFwCell& cell) const
{
    const auto* node = static_cast<const TsFwCnstrFeatPntGNode*>(mNode);
    if (column == 2) {
        // The caller has to supply a TsFwFeatPntCell for column 2, even for reading, since the
        // work point is returned in the cell object itself.
        if (!cell.isKindOf(TsFwFeatPntCell::desc()))
            return Fw::eGenericError;
        DbRef<TsFwFeature> feature;
        node->getFeature(feature);
        cell.setEditablity(true);
        cell.setString("");
        static_cast<TsFwFeatPntCell&>(cell).setFeature(feature);
        return Fw::eOk;
    }
    const TsGePoint3d p = node->position();
    // The position comes from the work point, so the coordinates can be read here but are changed
    // only by moving or replacing that point.
    cell.setEditablity(false);
    cell.setString(FwPointValues::format(column == 3 ? p.x : column == 4 ? p.y : p.z));
    return Fw::eOk;
}

Fw::Status TsFwSplineFeatPntRow::setOwnCell(int column, TsFwCell& cell)
{
    if (column >= 3)
        return kNotApplicable;
    if (!cell.isKindOf(TsFwFeatPntCell::desc()))
        return Fw::eGenericError;
    // Only a work point the input offers: a later one would make the path depend on
    // a feature that depends on it.
    TsFwEditableSplineDAG* g = graph();
    const DbRef<TsFwFeature>& feature = static_cast<const TsFwFeatPntCell&>(cell).getFeature();
    if (!g->canConstrainToFeature(feature))
        return Fw::Status(5123);
    int row = -1;
    // tryTie takes a row number, so the row looks up its own first. The live node is bound only
    // after the copy has produced a curve.
    if (table()->findIndexForRow(this, row) != Fw::eOk || table()->tryTie(row, feature) != Fw::eOk)
        return Fw::eGenericError;
    if (static_cast<TsFwCnstrFeatPntGNode*>(mNode)->bindToFeature(feature) != Fw::eOk)
        return Fw::eGenericError;
    return g->evaluate();
}
