#pragma once
// The point table of a polyline path's editable graph. Columns: 1 kind, 2 reference
// row, 3-5 x, y, z (offsets for a relative row), 6 length, 7 azimuth and 8 elevation
// (degrees) of the segment to the next point, 9 fillet radius. Rows from 0.
#include "feature/path3d/pointgraph/TsFwPointTable.h"

class TsFwEditablePolyLineDAG;

class TsFwPolyLineDAGAsTable : public TsFwDGraphAsTable {
public:
    static constexpr int kColumns = 9;
    static Fw::Status make(TsFwDGraphAsTable*& table, const std::vector<TsFwPositionGraphNode*>& nodes,
                           TsFwEditablePolyLineDAG* graph);
    explicit TsFwPolyLineDAGAsTable(TsFwEditablePolyLineDAG* graph);

    Fw::Status setCellAt(int row, int column, TsFwCell& cell) override;
    Fw::Status insertRowBefore(int row) override;
    // The node leaves the path; points placed relative to it keep their place
    // relative to the row before it.
    Fw::Status removeRowAt(int row) override;
    Fw::Status makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row) override;
    // 0 ties the row's point to the work point of a TsFwFeatPntCell (5123 for one the
    // input does not offer), 1 makes it relative to an independent point, 2 absolute,
    // where it stands; its present kind, another number or a text that is no whole
    // number: 5000.
    Fw::Status setConstraintType(int row, const TsFwCell& cell);

    TsFwEditablePolyLineDAG* editableGraph() const;
    // A texts's sign is changed on a mirrored part worked on its logical body.
    bool mirrored() const;
};

// What every polyline row shares: columns 6 to 9.
class TsFwPolyLineNodeRow : public TsFwNodeAsRow {
public:
    using TsFwNodeAsRow::TsFwNodeAsRow;
    Fw::Status getCell(int column, TsFwCell& cell) const override;
    Fw::Status setCell(int column, TsFwCell& cell) override;

protected:
    virtual Fw::Status getOwnCell(int column, TsFwCell& cell) const = 0;
    virtual Fw::Status setOwnCell(int column, TsFwCell& cell) = 0;
    TsFwPolyLineDAGAsTable* table() const { return static_cast<TsFwPolyLineDAGAsTable*>(mTable); }

private:
    Fw::Status setLength(const std::string& text);
    Fw::Status setAngle(int column, const std::string& text);
    Fw::Status setRadius(const std::string& text);
};

class TsFwPolyLineConstrRow : public TsFwPolyLineNodeRow {
public:
    using TsFwPolyLineNodeRow::TsFwPolyLineNodeRow;
    int constraintType() const override { return 1; }

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};

// A point tied to a work point: column 2 is the work point (through a
// TsFwFeatPntCell), columns 3 to 5 its place, not editable.
class TsFwPolyLineFeatPntRow : public TsFwPolyLineNodeRow {
public:
    using TsFwPolyLineNodeRow::TsFwPolyLineNodeRow;
    int constraintType() const override { return 0; }

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};

class TsFwPolyLineAbsPosRow : public TsFwPolyLineNodeRow {
public:
    using TsFwPolyLineNodeRow::TsFwPolyLineNodeRow;
    int constraintType() const override { return 2; }

protected:
    Fw::Status getOwnCell(int column, TsFwCell& cell) const override;
    Fw::Status setOwnCell(int column, TsFwCell& cell) override;
};

namespace FwPointCells {
// A whole integer with nothing else around it (no number, a fraction, letters: false).
bool parseInt(const std::string& text, int& out);
} // namespace FwPointCells
