/*
 * Keeps a list of row objects in step with the nodes of a point graph and passes cell reads and
 * writes on to the row concerned. The derived table makes the rows through makeRowForNode; the
 * list owns them and deletes them when they are replaced, removed or cleared. The nodes themselves
 * are not deleted here. Two text helpers change the sign of an expression held as text.
 */
#include "feature/path3d/pointgraph/TsFwPointTable.h"

#include <algorithm>

FW_DEFINE_DATABASE(TsFwCell, TsRxObject, "FWCELL")

TsFwPointListDAG* TsFwNodeAsRow::getGraph() const { return mTable != nullptr ? mTable->getGraph() : nullptr; }

Fw::Status TsFwNodeAsRow::addNegation(std::string& text)
{
    text = "-(" + text + ")";
    return Fw::eOk;
}

// The sign is taken off a trimmed copy first, and the rest decides what it meant. "-5" leaves the
// number 5 and gives "5"; "-a+b" leaves neither a number nor a bracketed text, so the minus
// belongs to a alone and the result is "-(-a+b)".
Fw::Status TsFwNodeAsRow::removeNegation(std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    std::string s = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    bool negated = false;
    if (!s.empty() && s[0] == '-') {
        negated = true;
        s.erase(0, 1);
    }
    const bool number = s.find_first_not_of("0123456789.") == std::string::npos;
    std::string kept = text;
    if (number)
        kept = s;
    else if (s.size() >= 2 && s.front() == '(' && s.back() == ')' &&
             std::count(s.begin() + 1, s.end() - 1, '(') == std::count(s.begin() + 1, s.end() - 1, ')'))
        kept = s.substr(1, s.size() - 2);
    else
        negated = false;
    if (negated)
        text = kept;
    else
        text = number ? "-" + kept : "-(" + kept + ")";
    return Fw::eOk;
}

Fw::Status TsFwDGraphAsTable::getCellAt(int row, int column, TsFwCell& cell) const
{
    if (row < 0 || row >= getNumRows())
        return Fw::eGenericError;
    // Set before the row is asked, so that a row kind can still put another status in its place.
    cell.setStatus(TsFwCell::kFilled);
    return mRows[static_cast<std::size_t>(row)]->getCell(column, cell);
}

Fw::Status TsFwDGraphAsTable::setCellAt(int row, int column, TsFwCell& cell)
{
    if (row < 0 || row >= getNumRows())
        return Fw::eGenericError;
    return mRows[static_cast<std::size_t>(row)]->setCell(column, cell);
}

Fw::Status TsFwDGraphAsTable::addRowToListBefore(int index, TsFwPositionGraphNode* node)
{
    // An index equal to the row count is allowed and appends.
    if (index < 0 || index > getNumRows())
        return Fw::eGenericError;
    TsFwNodeAsRow* row = nullptr;
    if (makeRowForNode(node, row) != Fw::eOk || row == nullptr)
        return Fw::eGenericError;
    mRows.insert(mRows.begin() + index, row);
    return Fw::eOk;
}

// The new row is made before the old one is deleted, so a failing pair leaves its row as it was;
// the pairs before it stay replaced.
Fw::Status TsFwDGraphAsTable::substituteRowsInListAt(const std::vector<std::pair<int, TsFwPositionGraphNode*>>& rows)
{
    for (const auto& [index, node] : rows) {
        TsFwNodeAsRow* row = nullptr;
        if (makeRowForNode(node, row) != Fw::eOk || row == nullptr)
            return Fw::eGenericError;
        if (index < 0 || index >= getNumRows()) {
            delete row;
            return Fw::eGenericError;
        }
        delete mRows[static_cast<std::size_t>(index)];
        mRows[static_cast<std::size_t>(index)] = row;
    }
    return Fw::eOk;
}

void TsFwDGraphAsTable::clearAllRows()
{
    for (TsFwNodeAsRow* r : mRows)
        delete r;
    mRows.clear();
}

Fw::Status TsFwDGraphAsTable::findIndexForRow(const TsFwNodeAsRow* row, int& index) const
{
    auto it = std::find(mRows.begin(), mRows.end(), row);
    index = it == mRows.end() ? -1 : static_cast<int>(it - mRows.begin());
    return index < 0 ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwDGraphAsTable::findGraphNodeRowIndex(const TsMeDirectedGraphNode* node, int& index) const
{
    index = -1;
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (reinterpret_cast<const void*>(mRows[i]->getNode()) == reinterpret_cast<const void*>(node)) {
            index = static_cast<int>(i);
            return Fw::eOk;
        }
    return Fw::eGenericError;
}

Fw::Status TsFwDGraphAsTable::removeRowFromList(TsFwNodeAsRow* row)
{
    auto it = std::find(mRows.begin(), mRows.end(), row);
    if (it == mRows.end())
        return Fw::eGenericError;
    mRows.erase(it);
    delete row;
    return Fw::eOk;
}
