#pragma once
// The point table of a spline path's editable graph. Columns: 1 kind, 2 reference row,
// 3-5 x, y, z (offsets of a relative row), 6 tangent given ("1") or not ("0"), 7-9 tangent x, y, z, 10 tangent
// magnitude (fit points) or weight (control points). Rows from 0.
#include "feature/path3d/pointgraph/TsFwPointTable.h"

#include <tsme/DbRef.h>

class TsFwEditableSplineDAG;
class TsFwFeature;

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
    // 0 ties the row's point to the work point of a TsFwFeatPntCell (5123 for one the
    // input does not offer; 5000 when the curve would not fit), 1 places it relative
    // to a tied row, 2 frees it and the rows placed from it, where they stand; its
    // present kind, another number or a text that is no whole number: 5000.
    Fw::Status setConstraintType(int row, const TsFwCell& cell);
    // Whether tying the row's point to the work point leaves a curve (tried on a copy).
    Fw::Status tryTie(int row, const DbRef<TsFwFeature>& feature) const;

    TsFwEditableSplineDAG* editableGraph() const;
    bool mirrored() const;
};

// What every spline row shares: the kind, the sign of z on a mirrored part and the
// tangent or weight columns 6 to 10.
class TsFwSplineNodeRow : public TsFwNodeAsRow {
public:
    using TsFwNodeAsRow::TsFwNodeAsRow;
    Fw::Status getCell(int column, TsFwCell& cell) const override;
    Fw::Status setCell(int column, TsFwCell& cell) override;

protected:
    // Columns 2 to 5.
    virtual Fw::Status getOwnCell(int column, TsFwCell& cell) const = 0;
    virtual Fw::Status setOwnCell(int column, TsFwCell& cell) = 0;
    TsFwSplineDAGAsTable* table() const { return static_cast<TsFwSplineDAGAsTable*>(mTable); }
    TsFwEditableSplineDAG* graph() const;

private:
    // Whether the tangent switch (column 6) is offered at this row.
    bool tangentSwitchOffered() const;
    Fw::Status getCurveCell(int column, TsFwCell& cell) const;
    Fw::Status setCurveCell(int column, const std::string& text);
};

class TsFwSplineFloatRow : public TsFwSplineNodeRow {
public:
    using TsFwSplineNodeRow::TsFwSplineNodeRow;
    int constraintType() const override { return 2; }
    // The text's value on the axis, then the curve fitted again; 5000 when it is no number.
    Fw::Status setCoordinate(TsFwCell& cell, int axis);

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};

// A point at offsets from a tied row: column 2 that row, 3 to 5 the offsets.
class TsFwSplineConstrRow : public TsFwSplineNodeRow {
public:
    using TsFwSplineNodeRow::TsFwSplineNodeRow;
    int constraintType() const override { return 1; }

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};

// A point tied to a work point: column 2 is the work point (through a
// TsFwFeatPntCell), columns 3 to 5 its place, not editable.
class TsFwSplineFeatPntRow : public TsFwSplineNodeRow {
public:
    using TsFwSplineNodeRow::TsFwSplineNodeRow;
    int constraintType() const override { return 0; }

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};
