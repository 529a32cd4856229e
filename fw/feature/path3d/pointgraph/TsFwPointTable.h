#pragma once
// A point graph shown as a table: one row per node in list order, one cell per
// property of the point. Cells carry texts between the table and its user; the row
// kinds (one per node class) read and write the columns.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <string>
#include <utility>
#include <vector>

class TsFwPointListDAG;
class TsFwPositionGraphNode;
class TsFwDGraphAsTable;
class TsMeDirectedGraphNode;

class TsFwCell : public TsRxObject {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCell);

    enum TsFwCellStatus : int { kFilled = 1, kInvalid = 2, kMade = 3 };
    TsFwCell() = default;
    TsFwCell(const TsFwCell&) = default;
    TsFwCell& operator=(const TsFwCell&) = default;

    virtual void getString(std::string& out) const { out = mText; }
    virtual void setString(const std::string& text) { mText = text; }
    bool isEditable() const { return mEditable; }
    void setEditablity(bool on) { mEditable = on; }
    TsFwCellStatus getStatus() const { return mStatus; }
    void setStatus(TsFwCellStatus s) { mStatus = s; }

private:
    bool mEditable = false;
    TsFwCellStatus mStatus = kMade;
    std::string mText;
};

class TsFwNodeAsRow {
public:
    TsFwNodeAsRow() = default;
    TsFwNodeAsRow(TsFwPositionGraphNode* node, TsFwDGraphAsTable* table) : mNode(node), mTable(table) {}
    virtual ~TsFwNodeAsRow() = default;

    // 1002 for a cell that does not apply to the row; 5000 for a column outside the table.
    virtual Fw::Status getCell(int column, TsFwCell& cell) const = 0;
    virtual Fw::Status setCell(int column, TsFwCell& cell) = 0;
    // 0 tied to a work point, 1 relative to another row, 2 free.
    virtual int constraintType() const = 0;

    TsFwPositionGraphNode* getNode() const { return mNode; }
    TsFwPointListDAG* getGraph() const;

    // "-(" + text + ")".
    static Fw::Status addNegation(std::string& text);
    // The text with its sign changed: "-5" -> "5", "5" -> "-5", "-(a+b)" -> "a+b",
    // anything else -> "-(" + text + ")".
    static Fw::Status removeNegation(std::string& text);

protected:
    TsFwPositionGraphNode* mNode = nullptr;
    TsFwDGraphAsTable* mTable = nullptr;
};

class TsFwDGraphAsTable {
public:
    explicit TsFwDGraphAsTable(TsFwPointListDAG* graph) : mGraph(graph) {}
    TsFwDGraphAsTable(const TsFwDGraphAsTable&) = delete;
    TsFwDGraphAsTable& operator=(const TsFwDGraphAsTable&) = delete;
    virtual ~TsFwDGraphAsTable() { clearAllRows(); }

    int getNumRows() const { return static_cast<int>(mRows.size()); }
    // Row indices from 0, columns from 1; the cell's status becomes 1 first.
    virtual Fw::Status getCellAt(int row, int column, TsFwCell& cell) const;
    virtual Fw::Status setCellAt(int row, int column, TsFwCell& cell);
    virtual Fw::Status insertRowBefore(int row) = 0;
    virtual Fw::Status removeRowAt(int row) = 0;
    virtual Fw::Status makeRowForNode(TsFwPositionGraphNode* node, TsFwNodeAsRow*& row) = 0;

    Fw::Status addRowToListBefore(int index, TsFwPositionGraphNode* node);
    Fw::Status substituteRowsInListAt(const std::vector<std::pair<int, TsFwPositionGraphNode*>>& rows);
    void clearAllRows();
    Fw::Status findIndexForRow(const TsFwNodeAsRow* row, int& index) const;
    Fw::Status findGraphNodeRowIndex(const TsMeDirectedGraphNode* node, int& index) const;
    TsFwPointListDAG* getGraph() const { return mGraph; }

protected:
    Fw::Status removeRowFromList(TsFwNodeAsRow* row);
    std::vector<TsFwNodeAsRow*> mRows;
    TsFwPointListDAG* mGraph = nullptr;
};
