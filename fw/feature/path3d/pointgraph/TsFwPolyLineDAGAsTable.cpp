/*
 * Shows the corners of a polyline path as rows of text cells and turns each edited cell back into
 * a change of the point graph. Columns 1 to 5 (kind, reference, three coordinates) go to the row
 * class chosen by the node's class, while the shared row class derives 6 to 8 (length, azimuth,
 * elevation of the segment to the next corner) and 9 (fillet radius). A table row and its node
 * share one list index, so a change of kind, an insertion or a removal alters the graph first and
 * the row list right after. In a mirrored part, columns 5 and 8 are negated as text on the way in
 * and out.
 */
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"

#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "part/TsFwPart.h"

#include <gkr/tolerances.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;
// Tells a column that has no meaning for the row from an edit or read that failed.
const Fw::Status kNotApplicable = Fw::Status(1002);

// Padded to four places, so 7 becomes "   7"; parseInt skips the leading blanks, which lets a
// shown kind or row number be given back unchanged.
std::string kindText(int kind)
{
    char text[16];
    std::snprintf(text, sizeof text, "%4d", kind);
    return text;
}

// A zero vector comes back as zero instead of being divided by its length; setLength relies on
// this to detect coinciding corners.
TsGeVector3d unit(const TsGeVector3d& v)
{
    const double l = v.length();
    return l > 0 ? v / l : TsGeVector3d(0, 0, 0);
}

// Where the row stands in its path.
struct Place {
    // With these defaults both tests below fail, so a row without a graph has neither segment nor
    // fillet.
    int index = -1, count = 0;
    bool closed = false;
    // A segment belongs to the corner it starts from. With 4 corners an open path has segments at
    // 0 to 2, a closed one also at 3, running back to corner 0.
    bool segmentApplies() const { return count > 1 && index >= 0 && (closed || index < count - 1); }
    // A fillet needs a neighbour on both sides: with 4 corners, 1 and 2 in an open path and all
    // four in a closed one.
    bool filletApplies() const { return count > 1 && index >= 0 && (closed || (index > 0 && index < count - 1)); }
    // Wraps at the end, so index 3 of 4 gives 0. Ask segmentApplies or filletApplies first, since
    // a count of 0 would divide by zero.
    int next() const { return (index + 1) % count; }
    int previous() const { return index == 0 ? count - 1 : index - 1; }
};

Place placeOf(const TsFwPolyLineDAG* g, const TsMeDirectedGraphNode* node)
{
    Place p;
    if (g == nullptr)
        return p;
    g->indexOfNode(node, p.index);
    p.count = g->numNodes();
    p.closed = g->isClosed();
    return p;
}

// The text a user typed as a number in the active part: 5000 when it does not evaluate.
Fw::Status valueOf(const std::string& text, double& v) { return FwPointValues::evaluate(text.c_str(), v); }

// Null counts as not tied, so a neighbour that was not looked up can be passed.
bool tiedToWorkPoint(const TsMeDirectedGraphNode* n) { return n != nullptr && n->isKindOf(TsFwCnstrFeatPntGNode::desc()); }

// A moved node keeps its new place: an absolute one as its coordinates, a relative
// one as its offsets from its reference.
void moveNode(TsFwPolyLineDAG* g, TsFwPositionGraphNode* n, const TsGePoint3d& to)
{
    if (auto* xyz = g->attribOf<TsFwXYZGNodeAttrib>(n)) {
        xyz->setValue(0, to.x);
        xyz->setValue(1, to.y);
        xyz->setValue(2, to.z);
        n->setPosition(to);
        return;
    }
    // The position has to be in place before the offsets are taken from it.
    n->setPosition(to);
    if (n->isKindOf(TsFwCnstrRelativeGNode::desc()))
        static_cast<TsFwCnstrRelativeGNode*>(n)->setOffsetFromPrevious();
}
} // namespace

namespace FwPointCells {
// The whole text must be one integer, with blanks allowed around it: " 12 " gives 12, while "",
// "1.5" and "12x" are refused. On refusal out keeps its value.
bool parseInt(const std::string& text, int& out)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* s = text.c_str() + first;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // The explicit bounds keep the later cast to int exact where long is wider than int and strtol
    // itself sees no overflow.
    if (end == s || errno != 0 || v < -1000000000L || v > 1000000000L)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    out = static_cast<int>(v);
    return true;
}
} // namespace FwPointCells

// --- the table -------------------------------------------------------------------------

TsFwPolyLineDAGAsTable::TsFwPolyLineDAGAsTable(TsFwEditablePolyLineDAG* graph) : TsFwDGraphAsTable(graph) {}

// The cast holds because the constructor accepts only an editable graph.
TsFwEditablePolyLineDAG* TsFwPolyLineDAGAsTable::editableGraph() const
{
    return static_cast<TsFwEditablePolyLineDAG*>(mGraph);
}

// Rows follow the order of nodes, which must be the graph's list order for row numbers to match.
// If one node gets no row the partial table is deleted and table stays null.
Fw::Status TsFwPolyLineDAGAsTable::make(TsFwDGraphAsTable*& table, const std::vector<TsFwPositionGraphNode*>& nodes,
                                        TsFwEditablePolyLineDAG* graph)
{
    table = nullptr;
    auto* made = new (std::nothrow) TsFwPolyLineDAGAsTable(graph);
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

// Counts as not mirrored without an input, when the input is not on a logical body, or when the
// part cannot be opened for reading.
bool TsFwPolyLineDAGAsTable::mirrored() const
{
    const TsFwPolyLinePath3dTraits* input = editableGraph() != nullptr ? editableGraph()->input() : nullptr;
    if (input == nullptr || input->isOnLogicalBody() == 0)
        return false;
    DbRef<TsFwPart> part(input->getPart().id(), TsDb::kForRead);
    return part.isOpen() && part->isMirrored();
}

// The input is marked dirty before the edit is tried, so a refused edit marks it too.
Fw::Status TsFwPolyLineDAGAsTable::setCellAt(int row, int column, TsFwCell& cell)
{
    if (TsFwPolyLinePath3dTraits* input = editableGraph()->input())
        input->setTraitsIsDirty(true);
    return TsFwDGraphAsTable::setCellAt(row, column, cell);
}

// Compares the exact class, so a node of a class derived from one of these three gets no row and
// the call fails.
Fw::Status TsFwPolyLineDAGAsTable::makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row)
{
    row = nullptr;
    if (node == nullptr)
        return Fw::eGenericError;
    if (node->isA() == TsFwCnstrRelRowGNode::desc())
        row = new (std::nothrow) TsFwPolyLineConstrRow(node, this);
    else if (node->isA() == TsFwAbsPosGNode::desc())
        row = new (std::nothrow) TsFwPolyLineAbsPosRow(node, this);
    else if (node->isA() == TsFwCnstrFeatPntGNode::desc())
        row = new (std::nothrow) TsFwPolyLineFeatPntRow(node, this);
    return row != nullptr ? Fw::eOk : Fw::eGenericError;
}

// Kind 0 is a work point, 1 a point relative to another, 2 an absolute point. The graph puts a new
// node in the old one's place and the row is then swapped at the same index. Asking for the kind
// the row already has is an error.
Fw::Status TsFwPolyLineDAGAsTable::setConstraintType(int row, const TsFwCell& cell)
{
    std::string text;
    cell.getString(text);
    int kind = -1;
    // A kind that is no whole number is refused (it is not kind 0).
    if (row < 0 || row >= getNumRows() || !FwPointCells::parseInt(text, kind))
        return Fw::eGenericError;
    TsFwNodeAsRow* r = mRows[static_cast<std::size_t>(row)];
    if (kind == r->constraintType() || kind < 0 || kind > 2)
        return Fw::eGenericError;
    TsFwPositionGraphNode* made = nullptr;
    TsFwEditablePolyLineDAG* g = editableGraph();
    if (kind == 0) {
        // The work point travels in the cell, so a plain text cell reading "0" is refused before
        // the graph is touched.
        if (!cell.isKindOf(TsFwFeatPntCell::desc()))
            return Fw::eGenericError;
        const DbRef<TsFwFeature>& feature = static_cast<const TsFwFeatPntCell&>(cell).getFeature();
        if (Fw::Status st = g->changeToFeaturePoint(feature, r->getNode(), made); st != Fw::eOk)
            return st;
        // The work point may lie elsewhere than the old corner, so positions, fillets and curve
        // are worked out again before the row is swapped.
        g->evaluate();
        return substituteRowsInListAt({{row, made}});
    }
    const Fw::Status st = kind == 1 ? g->changeToConstrained(r->getNode(), made) : g->changeToAbsolute(r->getNode(), made);
    if (st != Fw::eOk || made == nullptr)
        return Fw::eGenericError;
    return substituteRowsInListAt({{row, made}});
}

// The node enters the graph first and its row then goes in at the same index, which keeps both
// lists in step.
Fw::Status TsFwPolyLineDAGAsTable::insertRowBefore(int row)
{
    TsFwEditablePolyLineDAG* g = editableGraph();
    if (TsFwPolyLinePath3dTraits* input = g->input())
        input->setTraitsIsDirty(true);
    TsFwPositionGraphNode* node = nullptr;
    if (g->insertNodeBefore(row, node) != Fw::eOk || node == nullptr)
        return Fw::eGenericError;
    return addRowToListBefore(row, node);
}

Fw::Status TsFwPolyLineDAGAsTable::removeRowAt(int row)
{
    TsFwEditablePolyLineDAG* g = editableGraph();
    if (TsFwPolyLinePath3dTraits* input = g->input())
        input->setTraitsIsDirty(true);
    if (row < 0 || row >= getNumRows())
        return Fw::eGenericError;
    // The row is held by pointer, because its node is gone from the graph by the time the row
    // leaves the list.
    TsFwNodeAsRow* gone = mRows[static_cast<std::size_t>(row)];
    TsFwPositionGraphNode* node = gone->getNode();
    std::vector<std::pair<int, TsFwPositionGraphNode*>> replaced;
    if (g->removeCorner(node, replaced) != Fw::eOk)
        return Fw::eGenericError;
    g->fitFillets();
    // The swaps come while the removed row is still in the list, so the indexes in replaced count
    // it. Removing row 2 with a replaced node at row 4 swaps row 4 first, which then moves up to
    // 3.
    if (substituteRowsInListAt(replaced) != Fw::eOk)
        return Fw::eGenericError;
    return removeRowFromList(gone);
}

// --- the rows -------------------------------------------------------------------------------

Fw::Status TsFwPolyLineNodeRow::getCell(int column, TsFwCell& cell) const
{
    if (column < 1 || column > TsFwPolyLineDAGAsTable::kColumns)
        return Fw::eGenericError;
    if (column <= 5) {
        const Fw::Status st = getOwnCell(column, cell);
        // Undoes the negation setCell adds in a mirrored part, so the user reads back the sign
        // that was typed. Empty text stays empty.
        if (st == Fw::eOk && column == 5 && table()->mirrored()) {
            std::string t;
            cell.getString(t);
            if (!t.empty()) {
                TsFwNodeAsRow::removeNegation(t);
                cell.setString(t);
            }
        }
        return st;
    }
    const auto* g = static_cast<const TsFwPolyLineDAG*>(getGraph());
    const Place at = placeOf(g, mNode);
    const TsFwFilletGNodeAttrib* f = g != nullptr ? g->filletOf(mNode) : nullptr;
    // Columns 6 to 8 describe the segment leaving this corner, 9 the corner itself. The first
    // corner of an open path therefore has a length but no radius, and the last has neither.
    if (column < 9 ? !at.segmentApplies() : !at.filletApplies()) {
        cell.setEditablity(false);
        return kNotApplicable;
    }
    if (f == nullptr)
        return Fw::eGenericError;
    // Stays null for the radius column, which does not depend on the next corner.
    TsFwPositionGraphNode* next = nullptr;
    if (column < 9)
        g->nodeAt(at.next(), next);
    // A segment between two work points is where they put it.
    cell.setEditablity(column == 9 || !(tiedToWorkPoint(mNode) && tiedToWorkPoint(next)));
    std::string text;
    switch (column) {
    case 6:
        text = FwPointValues::format(f->segmentLength());
        break;
    case 7:
        text = FwPointValues::format(f->azimuth() * kToDegrees);
        break;
    case 8:
        text = FwPointValues::format(f->elevation() * kToDegrees);
        if (table()->mirrored())
            TsFwNodeAsRow::removeNegation(text);
        break;
    default: {
        // The radius is shown as its stored text rather than a formatted number, so an expression
        // survives being read and written back. Text that is not valid is still shown, with the
        // cell marked.
        TsMeDBString r;
        f->getString(r);
        text = r.str();
        if (!f->isValid())
            cell.setStatus(TsFwCell::kInvalid);
    }
    }
    cell.setString(text);
    return Fw::eOk;
}

Fw::Status TsFwPolyLineNodeRow::setCell(int column, TsFwCell& given)
{
    if (column < 1 || column > TsFwPolyLineDAGAsTable::kColumns)
        return Fw::eGenericError;
    // Kind and reference take the caller's cell as it is (a work point rides on it).
    if (column <= 2)
        return setOwnCell(column, given);
    // The caller's cell is not changed: a mirrored text is converted on a copy.
    TsFwCell cell = given;
    std::string text;
    cell.getString(text);
    // The sign is changed in the text, not in a number, because the text may be an expression and
    // is what gets stored for a coordinate.
    if ((column == 5 || column == 8) && !text.empty() && table()->mirrored()) {
        TsFwNodeAsRow::addNegation(text);
        cell.setString(text);
    }
    if (column <= 5)
        return setOwnCell(column, cell);
    if (column == 6)
        return setLength(text);
    if (column == 9)
        return setRadius(text);
    return setAngle(column, text);
}

// Keeps the segment's direction and slides one end along it. From (0,0,0) to (3,4,0) the direction
// is (0.6,0.8,0), so length 10 puts the next corner at (6,8,0). Length 0 is accepted and puts both
// corners on one point.
Fw::Status TsFwPolyLineNodeRow::setLength(const std::string& text)
{
    auto* g = static_cast<TsFwPolyLineDAG*>(getGraph());
    const Place at = placeOf(g, mNode);
    if (g == nullptr || !at.segmentApplies())
        return Fw::eGenericError;
    double length = 0;
    if (valueOf(text, length) != Fw::eOk || length < 0)
        return Fw::eGenericError;
    TsFwPositionGraphNode* next = nullptr;
    g->nodeAt(at.next(), next);
    // With both ends held by work points there is no corner left to move.
    if (tiedToWorkPoint(mNode) && tiedToWorkPoint(next))
        return Fw::eGenericError;
    const TsGePoint3d P = mNode->position(), N = next->position();
    const TsGeVector3d d = unit(N - P);
    // Coinciding corners give no direction to measure the length along.
    if (d.length() == 0)
        return Fw::eGenericError;
    // The next corner normally moves. This one moves backwards from it instead when the graph has
    // a path from the next node to this one, or when a work point holds the next.
    if (g->pathExists(next, mNode) || tiedToWorkPoint(next))
        moveNode(g, mNode, N - d * length);
    else
        moveNode(g, next, P + d * length);
    return g->evaluate();
}

// Turns the segment to a new azimuth (column 7) or elevation (column 8), keeping its length and
// the other angle, then moves one end to match.
Fw::Status TsFwPolyLineNodeRow::setAngle(int column, const std::string& text)
{
    auto* g = static_cast<TsFwPolyLineDAG*>(getGraph());
    const Place at = placeOf(g, mNode);
    TsFwFilletGNodeAttrib* f = g != nullptr ? g->filletOf(mNode) : nullptr;
    if (g == nullptr || f == nullptr || !at.segmentApplies())
        return Fw::eGenericError;
    double degrees = 0;
    if (valueOf(text, degrees) != Fw::eOk)
        return Fw::eGenericError;
    TsFwPositionGraphNode* next = nullptr;
    g->nodeAt(at.next(), next);
    if (tiedToWorkPoint(mNode) && tiedToWorkPoint(next))
        return Fw::eGenericError;
    const TsGePoint3d P = mNode->position(), N = next->position();
    const TsGeVector3d w = N - P;
    const double length = w.length();
    // A segment without length has no direction to turn, so the edit is accepted without any
    // change.
    if (length <= 1e-10)
        return Fw::eOk;
    double azimuth = f->azimuth(), elevation = f->elevation();
    const double keptAzimuth = f->azimuth();
    if (column == 7) {
        // The elevation is taken from the points themselves: the angle between the segment and its
        // horizontal part, signed by z. For (3,0,-4) the dot product is 0.6, giving -53.13
        // degrees. A vertical segment has no horizontal part and gets plus or minus 90. The min
        // guards acos, which returns NaN if rounding lifts the product above 1.
        TsGeVector3d h = w;
        h.z = 0;
        elevation = h.length() < 1e-10 ? (w.z < 0 ? -kPi / 2 : kPi / 2)
                                       : std::copysign(std::acos(std::min(unit(h).dotProduct(unit(w)), 1.0)), w.z);
        azimuth = degrees * kDegree;
    } else {
        elevation = degrees * kDegree;
    }
    // Azimuth turns from x towards y, elevation lifts towards z. Length 10 with azimuth 90 and
    // elevation 30 gives (0, 8.66, 5).
    const TsGeVector3d v = (TsGeVector3d(std::cos(azimuth), std::sin(azimuth), 0) * std::cos(elevation) +
                            TsGeVector3d(0, 0, 1) * std::sin(elevation)) *
                           length;
    // Work points decide first: the end that is held stays and the other moves. The path between
    // the nodes counts only when both ends are free.
    if (tiedToWorkPoint(next))
        moveNode(g, mNode, N - v);
    else if (tiedToWorkPoint(mNode) || !g->pathExists(next, mNode))
        moveNode(g, next, P + v);
    else
        moveNode(g, mNode, N - v);
    const Fw::Status st = g->evaluate();
    // Evaluating works out the segment angles again, and a vertical segment has no azimuth to find
    // in its points. Putting the old one back lets a later elevation edit tilt the segment in the
    // same direction as before.
    if (column == 8)
        f->setAzimuth(keptAzimuth);
    return st;
}

// Checks that the arc fits between its neighbours before storing anything, so a refused radius
// leaves the old text and setback in place.
Fw::Status TsFwPolyLineNodeRow::setRadius(const std::string& text)
{
    auto* g = static_cast<TsFwPolyLineDAG*>(getGraph());
    const Place at = placeOf(g, mNode);
    if (g == nullptr)
        return Fw::eGenericError;
    if (!at.filletApplies())
        return kNotApplicable;
    double r = 0;
    if (valueOf(text, r) != Fw::eOk || r < 0)
        return Fw::eGenericError;
    TsFwPositionGraphNode *prev = nullptr, *next = nullptr;
    g->nodeAt(at.previous(), prev);
    g->nodeAt(at.next(), next);
    // Only a fillet that stores its radius as text can take the typed expression.
    auto* f = dynamic_cast<TsFwFilletStringGNodeAttrib*>(g->filletOf(mNode));
    const TsFwFilletGNodeAttrib* fp = g->filletOf(prev);
    const TsFwFilletGNodeAttrib* fn = g->filletOf(next);
    if (f == nullptr || fp == nullptr || fn == nullptr)
        return Fw::eGenericError;
    double setback = 0;
    // Radius 0 is a sharp corner: its setback is 0, and neither the corner's angle nor the room on
    // its segments matters.
    if (r > 0) {
        double factor = 0;
        if (FwPointValues::filletSetbackFactor(mNode->position(), prev->position(), next->position(), factor) !=
            Fw::eOk)
            return Fw::eGenericError;
        // Setback is the length the arc takes from each adjoining segment. The previous corner's
        // fillet holds the length of the incoming segment, this one's that of the outgoing. With
        // factor 1, length 10 and a neighbour's setback of 6, radius 3 leaves 1 and fits, while
        // radius 5 leaves -1 and is refused. Arcs that just touch pass within resabs.
        setback = r * factor;
        // The arc must not overlap the fillets of the neighbouring corners.
        if (fp->segmentLength() - fp->setback() - setback < -resabs ||
            f->segmentLength() - fn->setback() - setback < -resabs)
            return Fw::eGenericError;
    }
    if (f->setString(text.c_str()) != Fw::eOk)
        return Fw::eGenericError;
    f->setSetback(setback);
    // No corner has moved, so rebuilding the curve from the new setback is enough and the
    // positions need no evaluation.
    return g->buildCurve();
}

Fw::Status TsFwPolyLineConstrRow::getOwnCell(int column, TsFwCell& cell) const
{
    const auto* node = static_cast<const TsFwCnstrRelRowGNode*>(mNode);
    cell.setEditablity(true);
    if (column == 1) {
        cell.setString(kindText(1));
        return Fw::eOk;
    }
    if (column == 2) {
        // The reference is shown as its row number, looked up at each read, so it follows
        // insertions and removals.
        int index = -1;
        if (getGraph() == nullptr || getGraph()->indexOfNode(node->referenceNode(), index) != Fw::eOk)
            return Fw::eGenericError;
        cell.setString(kindText(index));
        return Fw::eOk;
    }
    TsMeDBString t;
    // Columns 3 to 5 map to coordinates 0 to 2.
    if (node->coordinateString(t, column - 3) != Fw::eOk)
        return Fw::eGenericError;
    cell.setString(t.str());
    return Fw::eOk;
}

Fw::Status TsFwPolyLineConstrRow::setOwnCell(int column, TsFwCell& cell)
{
    auto* g = static_cast<TsFwEditablePolyLineDAG*>(getGraph());
    auto* node = static_cast<TsFwCnstrRelRowGNode*>(mNode);
    std::string text;
    cell.getString(text);
    if (column == 1) {
        // Starts at -1, an index setConstraintType refuses. That call swaps this row out of the
        // table, so nothing here uses the row after it.
        int row = -1;
        table()->findIndexForRow(this, row);
        return table()->setConstraintType(row, cell);
    }
    if (column == 2) {
        int index = -1;
        if (!FwPointCells::parseInt(text, index) || g->relateToRow(node, index) != Fw::eOk)
            return Fw::eGenericError;
        // The corner stays where it is and only its offsets change: at x 10, related to a row at x
        // 4, it gets offset 6.
        return node->setOffsetFromPrevious();
    }
    if (node->setOffsetString(text.c_str(), column - 3) != Fw::eOk)
        return Fw::eGenericError;
    return g->evaluate();
}

Fw::Status TsFwPolyLineAbsPosRow::getOwnCell(int column, TsFwCell& cell) const
{
    // An absolute point has no reference, so the cell is locked.
    if (column == 2) {
        cell.setEditablity(false);
        return kNotApplicable;
    }
    cell.setEditablity(true);
    if (column == 1) {
        cell.setString(kindText(2));
        return Fw::eOk;
    }
    const TsFwXYZGNodeAttrib* xyz = getGraph() != nullptr ? getGraph()->attribOf<TsFwXYZGNodeAttrib>(mNode) : nullptr;
    if (xyz == nullptr)
        return Fw::eGenericError;
    TsMeDBString t;
    // Gives the stored text of the coordinate, so an expression is shown as it was entered.
    xyz->getString(column - 3, t);
    cell.setString(t.str());
    return Fw::eOk;
}

Fw::Status TsFwPolyLineAbsPosRow::setOwnCell(int column, TsFwCell& cell)
{
    if (column == 2)
        return kNotApplicable;
    if (column == 1) {
        int row = -1;
        table()->findIndexForRow(this, row);
        return table()->setConstraintType(row, cell);
    }
    TsFwXYZGNodeAttrib* xyz = getGraph() != nullptr ? getGraph()->attribOf<TsFwXYZGNodeAttrib>(mNode) : nullptr;
    std::string text;
    cell.getString(text);
    // A text that does not evaluate is refused, not kept silently as before.
    if (xyz == nullptr || xyz->setString(column - 3, text.c_str()) != Fw::eOk)
        return Fw::eGenericError;
    // Corners placed relative to this one follow it, and the fillets and curve are made anew.
    return getGraph()->evaluate();
}

Fw::Status TsFwPolyLineFeatPntRow::getOwnCell(int column, TsFwCell& cell) const
{
    const auto* node = static_cast<const TsFwCnstrFeatPntGNode*>(mNode);
    if (column == 1) {
        cell.setEditablity(true);
        cell.setString(kindText(0));
        return Fw::eOk;
    }
    if (column == 2) {
        // The work point is handed over as an object in the cell and the text is left empty, so
        // the caller has to pass a cell of the kind that can carry it.
        if (!cell.isKindOf(TsFwFeatPntCell::desc()))
            return Fw::eGenericError;
        DbRef<TsFwFeature> feature;
        node->getFeature(feature);
        cell.setEditablity(true);
        cell.setString("");
        static_cast<TsFwFeatPntCell&>(cell).setFeature(feature);
        return Fw::eOk;
    }
    // The coordinates come from the work point, so they are shown as plain numbers and cannot be
    // edited.
    const TsGePoint3d p = node->position();
    const double v[3] = {p.x, p.y, p.z};
    cell.setEditablity(false);
    cell.setString(FwPointValues::format(v[column - 3]));
    return Fw::eOk;
}

Fw::Status TsFwPolyLineFeatPntRow::setOwnCell(int column, TsFwCell& cell)
{
    if (column >= 3)
        return kNotApplicable;
    int row = -1;
    table()->findIndexForRow(this, row);
    if (column == 1)
        return table()->setConstraintType(row, cell);
    if (!cell.isKindOf(TsFwFeatPntCell::desc()))
        return Fw::eGenericError;
    // Only a work point the input offers: a later one would make the path depend on
    // a feature that depends on it.
    auto* g = table()->editableGraph();
    const DbRef<TsFwFeature>& feature = static_cast<const TsFwFeatPntCell&>(cell).getFeature();
    // Has its own status, so the caller can tell a work point that is not allowed from a general
    // failure.
    if (!g->hasFeaturePoint(feature))
        return Fw::Status(5123);
    if (static_cast<TsFwCnstrFeatPntGNode*>(mNode)->bindToFeature(feature) != Fw::eOk)
        return Fw::eGenericError;
    // The corner takes the position of its new work point, and whatever is placed relative to it
    // follows.
    return g->evaluate();
}
