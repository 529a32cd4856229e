#pragma once
// The point table of a spline path's editable graph. Columns: 1 kind, 2 reference row,
// 3-5 x, y, z, 6 tangent given ("1") or not ("0"), 7-9 tangent x, y, z, 10 tangent
// magnitude (fit points) or weight (control points). Rows from 0.
#include "feature/path3d/pointgraph/TsFwPointTable.h"

class TsFwEditableSplineDAG;

class TsFwSplineDAGAsTable : public TsFwDGraphAsTable {
public:
    static constexpr int kColumns = 10;
    static Fw::Status make(TsFwDGraphAsTable*& table, const std::vector<TsFwPositionGraphNode*>& nodes,
                           TsFwEditableSplineDAG* graph);
    explicit TsFwSplineDAGAsTable(TsFwEditableSplineDAG* graph);

    Fw::Status setCellAt(int row, int column, TsFwCell& cell) override;
    // A point between its neighbours (or beyond an end), then the curve fitted again.
    Fw::Status insertRowBefore(int row) override;
    // 5000 below two fit points or the curve's order of control points; a path left
    // with three points or fewer is opened.
    Fw::Status removeRowAt(int row) override;
    Fw::Status makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row) override;
    // Every point of a spline is free (kind 2): another kind has no row or work point
    // to be tied to here (5000).
    Fw::Status setConstraintType(int row, const TsFwCell& cell);

    TsFwEditableSplineDAG* editableGraph() const;
    bool mirrored() const;
};

class TsFwSplineFloatRow : public TsFwNodeAsRow {
public:
    using TsFwNodeAsRow::TsFwNodeAsRow;
    Fw::Status getCell(int column, TsFwCell& cell) const override;
    Fw::Status setCell(int column, TsFwCell& cell) override;
    int constraintType() const override { return 2; }
    // The text's value on the axis, then the curve fitted again; 5000 when it is no number.
    Fw::Status setCoordinate(TsFwCell& cell, int axis);

private:
    TsFwSplineDAGAsTable* table() const { return static_cast<TsFwSplineDAGAsTable*>(mTable); }
    // Whether the tangent switch (column 6) is offered at this row.
    bool tangentSwitchOffered() const;
};
