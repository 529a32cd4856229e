#pragma once
// The spreadsheet application stand-in's own model: workbooks of named sheets of
// cells, read from and written to workbook files (XLSX) that an ordinary
// spreadsheet program opens. A cell keeps what was entered (its formula text);
// the text it shows is computed: entries of a text-formatted cell show as they
// stand, a formula ("=...") is evaluated as far as arithmetic and cell
// references go, anything else shows as entered.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xl {

// Largest row and column the application addresses.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
// Largest workbook file the application opens, and largest part inside it.
constexpr unsigned long long kMaxFileBytes = 32ull << 20;
constexpr unsigned long long kMaxPartBytes = 64ull << 20;

struct Cell {
    std::string formula;               // what was entered
    std::string numberFormat = "General";
    bool formulaHidden = false;
    bool locked = true;
};

class Sheet {
public:
    explicit Sheet(std::string name) : mName(std::move(name)) {}
    const std::string& name() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool protectedContents() const { return mProtected; }
    void protect(bool on) { mProtected = on; }

    // Null for a cell nothing was entered in and no format given.
    const Cell* cell(int row, int column) const;
    Cell& cellForWrite(int row, int column);
    void setFormula(int row, int column, const std::string& formula) { cellForWrite(row, column).formula = formula; }
    // The text the cell shows.
    std::string text(int row, int column) const;
    // The cell's number when it shows one.
    bool number(int row, int column, double& out) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return mCells; }

private:
    bool evaluate(const std::string& formula, double& out, int depth) const;
    friend class Evaluator;

    std::string mName;
    bool mProtected = false;
    std::map<std::pair<int, int>, Cell> mCells;
};

class Book {
public:
    // A new workbook with one empty sheet "Sheet1".
    Book();
    // Reads a workbook file; false with the reason in *why when it is missing,
    // not a regular file, too large, not a workbook or damaged.
    static std::unique_ptr<Book> read(const std::string& path, std::string* why);
    // Writes the workbook to the path, replacing the file in one step.
    bool write(const std::string& path, std::string* why) const;

    std::vector<std::unique_ptr<Sheet>>& sheets() { return mSheets; }
    const std::vector<std::unique_ptr<Sheet>>& sheets() const { return mSheets; }
    // The sheet of that name (letter case ignored), or null.
    Sheet* sheet(const std::string& name);
    Sheet& addSheet(const std::string& name);

private:
    std::vector<std::unique_ptr<Sheet>> mSheets;
};

// "B3", "$B$3": row and column (1-based); false for anything else or out of range.
bool parseCellReference(const std::string& ref, int& row, int& column);
std::string cellReference(int row, int column);
// Shortest text that reads back as the same number.
std::string formatNumber(double v);

} // namespace xl
