#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"

#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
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
const Fw::Status kNotApplicable = Fw::Status(1002);
constexpr double kMaxCoordinate = 1e10;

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
    const char* s = text.c_str();
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    if (end != s) {
        while (*end == ' ')
            ++end;
        if (*end == '\0') {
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

TsFwEditableSplineDAG* TsFwSplineDAGAsTable::editableGraph() const { return static_cast<TsFwEditableSplineDAG*>(mGraph); }

Fw::Status TsFwSplineDAGAsTable::make(TsFwDGraphAsTable*& table, const std::vector<TsFwPositionGraphNode*>& nodes,
                                      TsFwEditableSplineDAG* graph)
{
    table = nullptr;
    auto* made = new (std::nothrow) TsFwSplineDAGAsTable(graph);
    if (made == nullptr)
        return Fw::eGenericError;
    for (TsFwPositionGraphNode* n : nodes)
        if (made->addRowToListBefore(made->getNumRows(), n) != Fw::eOk) {
            delete made;
            return Fw::eGenericError;
        }
    table = made;
    return Fw::eOk;
}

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
    if (TsFwSplinePath3dTraits* input = editableGraph()->input())
        input->setTraitsIsDirty(true);
    return TsFwDGraphAsTable::setCellAt(row, column, cell);
}

Fw::Status TsFwSplineDAGAsTable::makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row)
{
    row = nullptr;
    if (node == nullptr || node->isA() != TsFwFloatSplineGNode::desc())
        return Fw::eGenericError;
    row = new (std::nothrow) TsFwSplineFloatRow(node, this);
    return row != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwSplineDAGAsTable::insertRowBefore(int row)
{
    TsFwEditableSplineDAG* g = editableGraph();
    if (TsFwSplinePath3dTraits* input = g->input())
        input->setTraitsIsDirty(true);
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
    const int before = getNumRows();
    TsFwNodeAsRow* r = mRows[static_cast<std::size_t>(row)];
    if (g->removeSplineNode(r->getNode()) != Fw::eOk)
        return Fw::eGenericError;
    removeRowFromList(r);
    if (before > 3)
        g->refitCurve();
    else if (g->isClosed())
        g->setIsClosed(false);
    else
        g->refitCurve();
    return Fw::eOk;
}

Fw::Status TsFwSplineDAGAsTable::setConstraintType(int row, const TsFwCell& cell)
{
    std::string text;
    cell.getString(text);
    int kind = -1;
    if (row < 0 || row >= getNumRows() || !FwPointCells::parseInt(text, kind))
        return Fw::eGenericError;
    // Kind 2 is the row's own; a tie to a row needs a tied point to refer to and a tie
    // to a work point a work-point cell, and a spline offers neither.
    return Fw::eGenericError;
}

// --- the floating row ----------------------------------------------------------------------

bool TsFwSplineFloatRow::tangentSwitchOffered() const
{
    const auto* g = static_cast<const TsFwSplineDAG*>(getGraph());
    int index = -1;
    if (g == nullptr || g->isControlPts() || g->indexOfNode(mNode, index) != Fw::eOk)
        return false;
    if (g->isClosed())
        return index == 0;
    return index == 0 || index == g->numNodes() - 1;
}

Fw::Status TsFwSplineFloatRow::getCell(int column, TsFwCell& cell) const
{
    const auto* g = static_cast<const TsFwSplineDAG*>(getGraph());
    if (g == nullptr || column < 1 || column > TsFwSplineDAGAsTable::kColumns)
        return Fw::eGenericError;
    auto notApplicable = [&] {
        cell.setEditablity(false);
        return kNotApplicable;
    };
    auto show = [&](const std::string& text, bool editable) {
        cell.setString(text);
        cell.setEditablity(editable);
        return Fw::eOk;
    };
    if (column == 1)
        return show(kindText(constraintType()), true);
    if (column == 2)
        return notApplicable();
    if (column <= 5) {
        const TsGePoint3d p = mNode->position();
        std::string text = FwPointValues::format(column == 3 ? p.x : column == 4 ? p.y : p.z);
        if (column == 5 && table()->mirrored())
            TsFwNodeAsRow::removeNegation(text);
        return show(text, true);
    }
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
        const bool first = index == 0, last = index == g->numNodes() - 1 && !g->isClosed();
        if (!first && !last)
            return notApplicable();
        TsGeVector3d d;
        g->evaluateDerivative(first ? g->curve().startParam() : g->curve().endParam(), d);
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
    return show(text, !t->isFree());
}

Fw::Status TsFwSplineFloatRow::setCoordinate(TsFwCell& cell, int axis)
{
    auto* g = static_cast<TsFwEditableSplineDAG*>(getGraph());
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
        g->refitCurve();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwSplineFloatRow::setCell(int column, TsFwCell& given)
{
    auto* g = static_cast<TsFwEditableSplineDAG*>(getGraph());
    if (g == nullptr || column < 1 || column > TsFwSplineDAGAsTable::kColumns)
        return Fw::eGenericError;
    // The caller's cell is not changed: a mirrored text is converted on a copy.
    TsFwCell cell = given;
    std::string text;
    cell.getString(text);
    if ((column == 5 || column == 9) && !text.empty() && table()->mirrored()) {
        TsFwNodeAsRow::addNegation(text);
        cell.setString(text);
    }
    if (column == 1) {
        int index = -1;
        if (table()->findIndexForRow(this, index) != Fw::eOk)
            return Fw::eGenericError;
        return table()->setConstraintType(index, cell);
    }
    if (column == 2)
        return kNotApplicable;
    if (column <= 5)
        return setCoordinate(cell, column - 3);
    if (column == 10 && g->isControlPts()) {
        auto* w = g->attribOf<TsFwWeightStringGNodeAttrib>(mNode);
        if (w == nullptr)
            return kNotApplicable;
        double old = 1;
        w->getValue(old);
        if (w->setString(text) != Fw::eOk)
            return Fw::eGenericError;
        if (g->refitCurve() != Fw::eOk) {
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
    if (g->isClosed() && index != 0)
        return kNotApplicable;
    const Fw::Status st = column == 10 ? t->setMagnitudeString(text) : t->setDirectionString(column - 7, text);
    if (st != Fw::eOk)
        return Fw::eGenericError;
    return g->refitCurve() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
}
