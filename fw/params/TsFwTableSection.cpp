/*
 * Carries one section of a design table between a spreadsheet and the drawing. update() reads: it
 * drops the old versions, locates the corner cell, reads the version and variable names along the
 * two axes and stores one TsFwParamVersion per version; populateSpreadsheet() writes the same
 * layout back. Cell positions follow from the corner and from the table's orientation, so locate()
 * must come before names or values are touched. Table and spreadsheet are reached through mTable,
 * and failures met while reading are mostly posted there as conflicts as well as returned.
 */
#include "params/TsFwTableSection.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwSpreadsheet.h"
#include "params/TsFwTableConflict.h"

#include "app/FwObjectUtil.h"
#include "app/msgfile/MessageFile.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

FW_DEFINE_RUNTIME(TsFwTableSection, TsMeObject)

namespace {

// The answer when mTable is null or leads to no design table, or when the table has no spreadsheet
// to work on.
constexpr Fw::Status kNoTable = static_cast<Fw::Status>(5095);
// findVersion()'s answer for an unknown name. activate() and validate() may still turn it into
// success for sections that accept having no version.
constexpr Fw::Status kNoVersion = static_cast<Fw::Status>(5097);
constexpr Fw::Status kNullReference = static_cast<Fw::Status>(5032);
constexpr Fw::Status kEmptyCell = static_cast<Fw::Status>(5090);
constexpr Fw::Status kBadValue = static_cast<Fw::Status>(5005);
// More entries than a sheet holds means a damaged record.
constexpr std::int32_t kMaxEntries = 1 << 20;

// The text may hold at most two "%s" and no other conversion. With a single "%s" the second
// argument is ignored, and a result over 1023 characters is cut.
std::string format(const char* text, const std::string& a, const std::string& b = std::string())
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, text, a.c_str(), b.c_str());
    return buf;
}

// The text must have "%s" before "%d", because the arguments are passed in that order.
std::string formatStatus(const char* text, const std::string& a, Fw::Status st)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, text, a.c_str(), static_cast<int>(st));
    return buf;
}

std::string upper(std::string s)
{
    // toupper() is undefined for negative values, which a plain char can hold for letters outside
    // ASCII, hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Null when the id leads to no version object, so callers test the result before using it.
const TsFwParamVersion* peekVersion(const TsDbObjectId& id)
{
    return TsFwParamVersion::cast(tsmePeekObject(id));
}

} // namespace

TsFwTableSection::TsFwTableSection(const DbRef<TsFwMetaTable>& table, std::string sheetName, std::string startingCell)
    : mTable(table), mSheetName(std::move(sheetName)), mStartingCell(std::move(startingCell))
{
}

TsFwTableSection::~TsFwTableSection() = default;

// Sets both texts without backup() and without marking the table for update, unlike setSheetName()
// and setStartingCell().
void TsFwTableSection::restoreLayout(std::string sheetName, std::string startingCell)
{
    mSheetName = std::move(sheetName);
    mStartingCell = std::move(startingCell);
}

Fw::Status TsFwTableSection::setTable(const DbRef<TsFwMetaTable>& table)
{
    assertWriteEnabled();
    backup();
    mTable = table;
    return Fw::eOk;
}

Fw::Status TsFwTableSection::startingCell(int& row, int& column) const
{
    // The corner as locate() last left it. update() and populateSpreadsheet() set it to 0, 0
    // before they look for it again.
    row = mStartRow;
    column = mStartColumn;
    return Fw::eOk;
}

void TsFwTableSection::setSheetName(const std::string& name)
{
    // An unchanged name returns before the write check, so setting it again needs no write access
    // and causes no pending update.
    if (name == mSheetName)
        return;
    assertWriteEnabled();
    backup();
    mSheetName = name;
    if (TsFwMetaTable* t = tableForWrite())
        t->setUpdatePending(messageOrDefault("The design table's sheet or starting cell changed.", 227, 11));
}

void TsFwTableSection::setStartingCell(const std::string& cell)
{
    if (cell == mStartingCell)
        return;
    assertWriteEnabled();
    backup();
    mStartingCell = cell;
    if (TsFwMetaTable* t = tableForWrite())
        t->setUpdatePending(messageOrDefault("The design table's sheet or starting cell changed.", 227, 11));
}

Fw::Status TsFwTableSection::getVersions(std::vector<std::string>& names) const
{
    // Names are appended, in the section's version order. An id that leads to no version is
    // skipped, so the list can be shorter than mVersions.
    for (const TsDbObjectId& id : mVersions)
        if (const TsFwParamVersion* v = peekVersion(id))
            names.push_back(v->name());
    return Fw::eOk;
}

Fw::Status TsFwTableSection::getActiveVersion(std::string& name) const
{
    // Having no active version is not an error: the name comes back empty with eOk.
    const TsFwParamVersion* v = peekVersion(mActiveVersion);
    name = v != nullptr ? v->name() : std::string();
    return Fw::eOk;
}

Fw::Status TsFwTableSection::findVersion(const std::string& name, TsDbObjectId& out) const
{
    // The comparison is exact, so "Long" does not find "LONG", although readNames() refuses two
    // names that differ only in case. On a miss `out` is left as it was.
    for (const TsDbObjectId& id : mVersions)
        if (const TsFwParamVersion* v = peekVersion(id); v != nullptr && v->name() == name) {
            out = id;
            return Fw::eOk;
        }
    return kNoVersion;
}

Fw::Status TsFwTableSection::addVersion(const TsDbObjectId& version)
{
    assertWriteEnabled();
    backup();
    if (version.isNull())
        return kNullReference;
    mVersions.push_back(version);
    return Fw::eOk;
}

Fw::Status TsFwTableSection::createVersion(const std::string& name)
{
    // The variables are brought up to date before their values are collected. If either step
    // fails, no version object is made.
    if (const Fw::Status st = populateVariables(); st != Fw::eOk)
        return st;
    std::vector<std::string> values;
    if (const Fw::Status st = getVariables(values); st != Fw::eOk)
        return st;
    auto* v = new TsFwParamVersion(name, std::move(values));
    // Until the database takes the object it belongs to this method and must be deleted here.
    // Afterwards it belongs to the database and is closed instead, with its id fetched while the
    // pointer may still be used.
    if (v->addToDatabase(0, database()) == nullptr) {
        delete v;
        return static_cast<Fw::Status>(5082);
    }
    const TsDbObjectId id = v->objectId();
    v->close();
    return addVersion(id);
}

Fw::Status TsFwTableSection::activate(const std::string& name, int apply)
{
    TsDbObjectId version;
    if (findVersion(name, version) != Fw::eOk) {
        // An unknown name is accepted only by a section that allows a null version and is not the
        // master. Its active version then becomes the null id, meaning that none is active.
        if (nullVersionOk() == 0 || isMaster())
            return kNoVersion;
        version = TsDbObjectId();
    }
    // Activating the version that is already active stops here, before the write check and the
    // backup.
    if (version == mActiveVersion)
        return Fw::eOk;
    return activate(version, apply);
}

// Only records the id; the apply argument has no effect at this level.
Fw::Status TsFwTableSection::activate(const TsDbObjectId& version, int)
{
    assertWriteEnabled();
    backup();
    mActiveVersion = version;
    return Fw::eOk;
}

Fw::Status TsFwTableSection::validate(const std::string& name)
{
    TsDbObjectId version;
    // A missing version is valid where the section accepts a null one. Unlike activate(), this
    // makes no exception for the master section.
    if (findVersion(name, version) != Fw::eOk)
        return nullVersionOk() != 0 ? Fw::eOk : Fw::eGenericError;
    return validate(version);
}

Fw::Status TsFwTableSection::validateVersions()
{
    // With no table, or a table without version names, the list stays empty and the name check
    // below is skipped.
    std::vector<std::string> tableNames;
    if (const auto* t = TsFwMetaTable::cast(tsmePeekObject(mTable.id())))
        t->getVersions(tableNames);
    // Copies are taken so that neither the loop nor the restored active version depends on what
    // validate() does to the members. The active version is put back once all versions have
    // passed.
    const TsDbObjectId active = mActiveVersion;
    const std::vector<TsDbObjectId> versions = mVersions;
    for (const TsDbObjectId& id : versions) {
        const TsFwParamVersion* v = peekVersion(id);
        if (v == nullptr)
            continue;
        if (!tableNames.empty() && std::find(tableNames.begin(), tableNames.end(), v->name()) == tableNames.end())
            return Fw::eGenericError;
        if (const Fw::Status st = validate(v->name()); st != Fw::eOk)
            return st;
    }
    assertWriteEnabled();
    backup();
    mActiveVersion = active;
    return Fw::eOk;
}

// The version objects are erased before their ids are dropped, because afterwards the section
// could no longer reach them. The sheet name, starting cell and corner are kept, and the argument
// is not used here.
void TsFwTableSection::resetData(int)
{
    assertWriteEnabled();
    backup();
    mHiddenRows.clear();
    mHiddenColumns.clear();
    for (const TsDbObjectId& id : mVersions)
        FwObjectUtil::eraseObject(id);
    mVersions.clear();
    mActiveVersion = TsDbObjectId();
}

std::string TsFwTableSection::name() const { return messageOrDefault("design table section", 227, 10); }

// --- where things stand in the sheet ---------------------------------------------------

bool TsFwTableSection::acrossTop() const
{
    // Without a table the versions are taken to run across the top, so the layout methods always
    // have an orientation.
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(mTable.id()));
    return t == nullptr || t->versionsAcrossTop() != 0;
}

bool TsFwTableSection::isMaster() const
{
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(mTable.id()));
    return t != nullptr && t->masterSection().id() == objectId();
}

// The lists are kept by sheet direction, not by meaning. With versions across the top, hidden
// variables are rows and hidden versions are columns; with versions down the side it is the other
// way round.
std::vector<int>& TsFwTableSection::hiddenOf(bool variableAxis)
{
    // Variables run down the corner's column when versions run across the top.
    return variableAxis == acrossTop() ? mHiddenRows : mHiddenColumns;
}

const std::vector<int>& TsFwTableSection::hiddenOf(bool variableAxis) const
{
    return variableAxis == acrossTop() ? mHiddenRows : mHiddenColumns;
}

bool TsFwTableSection::contains(const std::vector<int>& list, int n)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

// k counts lines of the sheet from the corner, hidden ones included. With the corner at row 3,
// column 2 and versions across the top, variable 0 is named in row 4, column 2 and version 0 in
// row 3, column 3.
void TsFwTableSection::nameCell(bool variables, int k, int& row, int& column) const
{
    const bool down = variables == acrossTop();
    row = down ? mStartRow + 1 + k : mStartRow;
    column = down ? mStartColumn : mStartColumn + 1 + k;
}

// i is the version line and j the variable line, both from 0 and with hidden lines counted. With
// the corner at row 3, column 2, i = 1 and j = 2 give row 6, column 4 when versions run across the
// top, and row 5, column 5 otherwise.
void TsFwTableSection::valueCell(int i, int j, int& row, int& column) const
{
    if (acrossTop()) {
        row = mStartRow + 1 + j;
        column = mStartColumn + 1 + i;
    } else {
        row = mStartRow + 1 + i;
        column = mStartColumn + 1 + j;
    }
}

int TsFwTableSection::variableCountWithHidden() const
{
    return variableCount() + static_cast<int>(hiddenOf(true).size());
}

// The line just past the last variable, used as the corner of the section that follows. With the
// corner in row 3, four variables and one hidden row, the names fill rows 4 to 8 and the result is
// row 9. The next section's names begin one line further on, so the name cell in row 9 can stay
// empty, and that is what ends readNames() for this section.
void TsFwTableSection::firstAdjacentCell(int& row, int& column) const
{
    if (acrossTop()) {
        row = mStartRow + variableCount() + static_cast<int>(mHiddenRows.size()) + 1;
        column = mStartColumn;
    } else {
        row = mStartRow;
        column = mStartColumn + variableCount() + static_cast<int>(mHiddenColumns.size()) + 1;
    }
}

// Gives a writable pointer without opening anything, so it is meant for use within an operation
// that the table itself runs.
TsFwMetaTable* TsFwTableSection::tableForWrite() const
{
    if (mTable.isNull())
        return nullptr;
    // The table runs the operation and holds itself open for write.
    return TsFwMetaTable::cast(const_cast<TsDbObject*>(tsmePeekObject(mTable.id())));
}

TsFwSpreadsheet* TsFwTableSection::spreadsheet() const
{
    const TsFwMetaTable* t = tableForWrite();
    // The link is open for write while the table's operation runs.
    return t != nullptr ? TsFwSpreadsheet::cast(const_cast<TsDbObject*>(tsmePeekObject(t->spreadsheet().id())))
                        : nullptr;
}

Fw::Status TsFwTableSection::postError(const std::string& message, Fw::Status status)
{
    TsFwMetaTable* t = tableForWrite();
    // Without a table the answer is kNoTable, not the status passed in. Callers that must report
    // the original failure return their own status.
    return t != nullptr ? t->postError(message, status) : kNoTable;
}

// Takes over the conflict: it is deleted here when there is no table and handed to the table
// otherwise. The caller must not use the pointer afterwards.
Fw::Status TsFwTableSection::postConflict(TsFwTableConflict* conflict)
{
    TsFwMetaTable* t = tableForWrite();
    if (t == nullptr) {
        delete conflict;
        return kNoTable;
    }
    return t->postConflict(conflict);
}

Fw::Status TsFwTableSection::setTableActiveVersionName(const std::string& name)
{
    if (mTable.isNull())
        return kNoTable;
    // Opens the table for write itself, so unlike tableForWrite() it does not rely on the table
    // being open already.
    TsMeWriteAccess access(mTable.id());
    auto* t = TsFwMetaTable::cast(access.object());
    return t != nullptr ? t->setActiveVersionName(name) : kNoTable;
}

Fw::Status TsFwTableSection::setLastTableUpdate(std::int64_t time)
{
    if (mTable.isNull())
        return kNoTable;
    TsMeWriteAccess access(mTable.id());
    auto* t = TsFwMetaTable::cast(access.object());
    return t != nullptr ? t->setLastUpdateTime(time) : kNoTable;
}

// --- reading -------------------------------------------------------------------------

Fw::Status TsFwTableSection::locate()
{
    TsFwMetaTable* t = tableForWrite();
    TsFwSpreadsheet* link = spreadsheet();
    if (t == nullptr || link == nullptr)
        return kNoTable;
    // The master section, and each section of a table that is not concatenated, stands at its own
    // sheet and starting cell. The sheet is activated before the cell is looked up.
    if (isMaster() || t->concatenated() == 0) {
        if (const Fw::Status st = link->activateSheet(mSheetName); st != Fw::eOk) {
            postError(formatStatus(messageOrDefault("The sheet %s cannot be found (%d).", 227, 8), mSheetName, st), st);
            return st;
        }
        if (const Fw::Status st = link->findCell(mStartingCell, mStartRow, mStartColumn); st != Fw::eOk) {
            postError(formatStatus(messageOrDefault("The starting cell %s cannot be found (%d).", 227, 9),
                                   mStartingCell, st),
                      st);
            return st;
        }
        return Fw::eOk;
    }
    // Other sections of a concatenated table follow directly on the one before, on that section's
    // sheet. Their own sheet name and starting cell do not decide the place.
    TsDbObjectId previous;
    if (const Fw::Status st = t->previousSection(objectId(), previous); st != Fw::eOk)
        return st;
    const auto* prev = TsFwTableSection::cast(tsmePeekObject(previous));
    if (prev == nullptr)
        return Fw::eGenericError;
    if (const Fw::Status st = link->activateSheet(prev->sheetName()); st != Fw::eOk) {
        postError(formatStatus(messageOrDefault("The sheet %s cannot be found (%d).", 227, 8), mSheetName, st), st);
        return st;
    }
    // This relies on the previous section's corner, variable count and hidden lines being current,
    // so the sections must be handled in table order.
    prev->firstAdjacentCell(mStartRow, mStartColumn);
    return Fw::eOk;
}

Fw::Status TsFwTableSection::readVariableNames(std::vector<std::string>& names) { return readNames(names, true); }

Fw::Status TsFwTableSection::readVersionNames(std::vector<std::string>& names) { return readNames(names, false); }

Fw::Status TsFwTableSection::readNames(std::vector<std::string>& names, bool variables)
{
    TsFwSpreadsheet* link = spreadsheet();
    if (link == nullptr)
        return kNoTable;
    // Hidden lines are left out only on a protected sheet. On an unprotected one they are read
    // like the rest, and the hidden list is not touched.
    const bool protectedSheet = link->activeSheetProtected() != 0;
    std::vector<int>& hidden = hiddenOf(variables);
    if (protectedSheet)
        hidden.clear();
    // Walks outward from the corner until the first empty cell. The hidden test comes first, so a
    // hidden line never ends the list, even when its cell is empty.
    for (int k = 0;; ++k) {
        int row = 0, column = 0;
        nameCell(variables, k, row, column);
        if (protectedSheet && link->isHidden(row, column) != 0) {
            // Stores the sheet's own row or column number, not k, because populateVersions()
            // compares the entries with the cells it computes.
            hidden.push_back(variables == acrossTop() ? row : column);
            continue;
        }
        if (link->isEmpty(row, column) != 0)
            return Fw::eOk;
        std::string text;
        // Posts a conflict that carries the current cell, so that resolving it can open the sheet
        // there, and hands the status back for the caller to return.
        auto post = [&](Fw::Status st, const std::string& message, const std::string& name) {
            auto* c = new TsFwInvalidName(mTable, st, message, name);
            c->setCell(row, column);
            postConflict(c);
            return st;
        };
        if (link->getValue(row, column, text) != Fw::eOk)
            return post(Fw::eGenericError,
                        variables ? messageOrDefault("A variable name cannot be read.", 227, 1)
                                  : messageOrDefault("A version name cannot be read.", 227, 4),
                        text);
        // Case is ignored: "Width" after "WIDTH" is a duplicate. Names read before the failure
        // stay in the caller's list.
        for (const std::string& earlier : names)
            if (upper(earlier) == upper(text))
                return post(Fw::eGenericError,
                            format(variables ? messageOrDefault("The variable %s is named twice.", 227, 2)
                                             : messageOrDefault("The version %s is named twice.", 227, 5),
                                   text),
                            text);
        // Only variable names are checked by validateName(). A version may have any name that is
        // readable and not a duplicate.
        if (variables)
            if (const Fw::Status st = validateName(text); st != Fw::eOk)
                return post(st, format(messageOrDefault("%s cannot be driven by the table.", 227, 3), text), text);
        names.push_back(text);
    }
}

// n is the number of visible variables. mVersions must be empty on entry, since its size serves as
// the index of the next version name; update() sees to this through resetData().
Fw::Status TsFwTableSection::populateVersions(const std::vector<std::string>& versionNames, int n)
{
    TsFwSpreadsheet* link = spreadsheet();
    if (mTable.isNull() || link == nullptr)
        return kNoTable;
    assertWriteEnabled();
    backup();
    const std::vector<int>& hiddenVersions = hiddenOf(false);
    const std::vector<int>& hiddenVariables = hiddenOf(true);
    // Hidden lines are added because the loops step through sheet lines, not through names.
    // Visible versions in columns 3, 4 and 6 with column 5 hidden make four lines, of which the
    // third is skipped.
    const int versionLines = static_cast<int>(versionNames.size() + hiddenVersions.size());
    const int variableLines = n + static_cast<int>(hiddenVariables.size());
    for (int i = 0; i < versionLines; ++i) {
        int r0 = 0, c0 = 0;
        nameCell(false, i, r0, c0);
        if (contains(hiddenVersions, acrossTop() ? c0 : r0))
            continue;
        std::vector<std::string> values;
        for (int j = 0; j < variableLines; ++j) {
            int row = 0, column = 0;
            valueCell(i, j, row, column);
            if (contains(hiddenVariables, acrossTop() ? row : column))
                continue;
            if (link->isEmpty(row, column) != 0) {
                // Where empty cells are allowed, nullValue() fills the place so that later values
                // keep the index of their variable. Otherwise the first empty cell ends the
                // reading.
                if (emptyCellsOk() == 0) {
                    auto* c = new TsFwEmptyCell(mTable, kEmptyCell,
                                                format(messageOrDefault("A cell of the %s is empty.", 227, 6), name()),
                                                "");
                    c->setCell(row, column);
                    postConflict(c);
                    return kEmptyCell;
                }
                values.push_back(nullValue());
                continue;
            }
            std::string text;
            if (const Fw::Status st = link->getValue(row, column, text); st != Fw::eOk)
                return st;
            if (validateValue(text) != Fw::eOk) {
                auto* c = new TsFwInvalidEquation(
                    mTable, kBadValue, format(messageOrDefault("%s is no valid value of the %s.", 227, 7), text, name()),
                    text);
                c->setCell(row, column);
                postConflict(c);
                return kBadValue;
            }
            values.push_back(text);
        }
        // Values are matched to variables by index alone, so a version with more or fewer than n
        // values is refused.
        if (static_cast<int>(values.size()) != n)
            return Fw::eGenericError;
        // Guards the index into versionNames below in case more visible lines turn up than there
        // are names.
        if (mVersions.size() >= versionNames.size())
            return Fw::eGenericError;
        auto* v = new TsFwParamVersion(versionNames[mVersions.size()], std::move(values));
        if (v->addToDatabase(0, database()) == nullptr) {
            delete v;
            return static_cast<Fw::Status>(5082);
        }
        mVersions.push_back(v->objectId());
        v->close();
    }
    // Each name must have produced a version; fewer versions than names is also a failure.
    return mVersions.size() == versionNames.size() ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwTableSection::update(int checkOnly)
{
    assertWriteEnabled();
    backup();
    TsFwMetaTable* t = tableForWrite();
    if (t == nullptr)
        return kNoTable;
    // The old versions go before anything is read, so a later failure leaves the section without
    // versions rather than with outdated ones.
    resetData(0);
    mStartRow = 0;
    mStartColumn = 0;
    if (const Fw::Status st = locate(); st != Fw::eOk)
        return st;
    std::vector<std::string> versionNames;
    if (isMaster() || t->concatenated() == 0) {
        if (const Fw::Status st = readVersionNames(versionNames); st != Fw::eOk)
            return st;
        // A sheet with no version names is a valid, empty section: the update ends here and the
        // variables are not read.
        if (versionNames.empty())
            return Fw::eOk;
    } else {
        // A following section of a concatenated table has no version names of its own and shares
        // those the table holds.
        t->getVersions(versionNames);
    }
    std::vector<std::string> names;
    if (const Fw::Status st = readVariableNames(names); st != Fw::eOk)
        return st;
    // The section takes over the variable names before any value is read, and their number then
    // fixes how many values each version must have.
    if (const Fw::Status st = populateVariables(names); st != Fw::eOk)
        return st;
    if (const Fw::Status st = populateVersions(versionNames, static_cast<int>(names.size())); st != Fw::eOk) {
        // Erases the versions made before the failure, so that no partly read set remains.
        resetData(1);
        return st;
    }
    // A check-only run still replaces the stored versions with those of the sheet; it leaves out
    // only their validation.
    if (checkOnly == 0)
        if (const Fw::Status st = validateVersions(); st != Fw::eOk) {
            resetData(1);
            return st;
        }
    return Fw::eOk;
}

Fw::Status TsFwTableSection::populateSpreadsheet()
{
    TsFwMetaTable* t = tableForWrite();
    TsFwSpreadsheet* link = spreadsheet();
    if (t == nullptr || link == nullptr)
        return kNoTable;
    mStartRow = 0;
    mStartColumn = 0;
    if (const Fw::Status st = locate(); st != Fw::eOk)
        return st;
    std::vector<std::string> names;
    if (const Fw::Status st = getVariableNames(names); st != Fw::eOk)
        return st;
    for (std::size_t j = 0; j < names.size(); ++j) {
        int row = 0, column = 0;
        nameCell(true, static_cast<int>(j), row, column);
        if (const Fw::Status st = link->setFormula(row, column, names[j]); st != Fw::eOk)
            return st;
    }
    // In a concatenated table only the master writes version names. The other sections write just
    // their variable names and values, under the names already there.
    const bool ownNames = isMaster() || t->concatenated() == 0;
    for (std::size_t i = 0; i < mVersions.size(); ++i) {
        const TsFwParamVersion* v = peekVersion(mVersions[i]);
        // A version that cannot be read leaves its line unwritten; those after it keep their
        // places because i still advances.
        if (v == nullptr)
            continue;
        if (ownNames) {
            int row = 0, column = 0;
            nameCell(false, static_cast<int>(i), row, column);
            if (const Fw::Status st = link->setFormula(row, column, v->name()); st != Fw::eOk)
                return st;
        }
        for (std::size_t j = 0; j < names.size(); ++j) {
            int row = 0, column = 0;
            valueCell(static_cast<int>(i), static_cast<int>(j), row, column);
            // Values go through setSpreadsheetFormula(), while names are written straight to the
            // link. A version with fewer values than there are variables gives empty texts for the
            // rest.
            if (const Fw::Status st = setSpreadsheetFormula(row, column, v->value(j)); st != Fw::eOk)
                return st;
        }
    }
    return Fw::eOk;
}

Fw::Status TsFwTableSection::create()
{
    TsFwSpreadsheet* link = spreadsheet();
    if (mTable.isNull() || link == nullptr)
        return kNoTable;
    Fw::Status st = link->addSheet(mSheetName);
    // This one answer of addSheet() does not end the method: the section goes on with the sheet of
    // that name. Any other failure is returned.
    if (st == static_cast<Fw::Status>(5093))
        st = link->activateSheet(mSheetName);
    if (st != Fw::eOk)
        return st;
    const std::string first = messageOrDefault("Version1", 227, 12);
    // The first version must exist and be active before the sheet is filled, since
    // populateSpreadsheet() writes only the versions in mVersions.
    if ((st = createVersion(first)) != Fw::eOk || (st = activate(first, 0)) != Fw::eOk)
        return st;
    return populateSpreadsheet();
}

Fw::Status TsFwTableSection::append()
{
    if (mTable.isNull())
        return kNoTable;
    assertWriteEnabled();
    backup();
    // Unlike create(), this adds neither a sheet nor a version; it writes what the section already
    // holds at the place locate() finds.
    return populateSpreadsheet();
}

// --- life of the object ------------------------------------------------------------

int TsFwTableSection::audit(TsMeAuditContext&) { return mTable.isNull() ? 0 : 1; }

Tsrn::ErrorStatus TsFwTableSection::subErase(bool erasing)
{
    // The versions are erased along with the section only for an ordinary erase, and only after
    // the base class has agreed to it. Unerasing, undo and an aborting transaction take the plain
    // path below and leave the versions alone.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        const Tsrn::ErrorStatus es = TsMeObject::subErase(erasing);
        if (es != Tsrn::eOk)
            return es;
        for (const TsDbObjectId& id : mVersions)
            FwObjectUtil::eraseObject(id);
        return Tsrn::eOk;
    }
    return TsMeObject::subErase(erasing);
}

Tsrn::ErrorStatus TsFwTableSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields() reads these fields in exactly this order, so a change here needs the same
    // change there.
    mTable.dwgOutFields(filer);
    MeUtil::writeTsMeString(filer, mSheetName);
    MeUtil::writeTsMeString(filer, mStartingCell);
    // The versions go with every filer (not only copies and undo): an object
    // this engine files is in the saved drawing anyway, and the update on
    // opening replaces them.
    filer->writeInt32(static_cast<std::int32_t>(mVersions.size()));
    for (const TsDbObjectId& id : mVersions)
        filer->writeSoftPointerId(id);
    filer->writeSoftPointerId(mActiveVersion);
    filer->writeInt32(mStartRow);
    filer->writeInt32(mStartColumn);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwTableSection::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mTable.dwgInFields(filer);
    MeUtil::readTsMeString(filer, mSheetName);
    MeUtil::readTsMeString(filer, mStartingCell);
    std::int32_t n = 0;
    // The count is checked before the loop trusts it. A negative one, or one above 1048576, marks
    // the filer as failed and leaves the current versions untouched.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxEntries) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    // An object can be read into more than once, for example by undo, and the ids must not pile
    // up.
    mVersions.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        mVersions.push_back(id);
    }
    TsDbSoftPointerId active;
    filer->readSoftPointerId(&active);
    mActiveVersion = active;
    filer->readInt32(&mStartRow);
    filer->readInt32(&mStartColumn);
    return filer->filerStatus();
}

// --- cloning -----------------------------------------------------------------------

Tsrn::ErrorStatus TsFwTableSection::cloneReferenced(const TsDbObjectId& id, bool wblock, TsDbIdMapping& idMap)
{
    // A version that is null or erased is no obstacle to copying the section, so it counts as
    // done.
    if (id.isNull() || id.isErased())
        return Tsrn::eOk;
    TsDbIdPair pair(id, TsDbObjectId(), false);
    // A version that already has a clone in this operation is not cloned a second time.
    if (idMap.compute(pair) && !pair.value().isNull())
        return Tsrn::eOk;
    TsDbObject* source = nullptr;
    if (const Tsrn::ErrorStatus es = tsdbOpenObject(source, id, TsDb::kForRead); es != Tsrn::eOk)
        return es;
    TsDbObject* clone = nullptr;
    const Tsrn::ErrorStatus es = wblock ? source->wblockClone(idMap.destDb(), clone, idMap, 0)
                                        : source->deepClone(nullptr, clone, idMap, 0);
    // A clone call can succeed without making an object, hence the null test. The source is closed
    // whatever the result.
    if (clone != nullptr)
        clone->close();
    source->close();
    return es;
}

Tsrn::ErrorStatus TsFwTableSection::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                              int isPrimary) const
{
    Tsrn::ErrorStatus es = TsMeObject::deepClone(owner, clone, idMap, isPrimary);
    // The versions are filed as soft pointers, which do not bring their targets along in a copy,
    // so each is cloned here through the same id map. The first failure stops the loop and is
    // returned.
    for (std::size_t i = 0; es == Tsrn::eOk && i < mVersions.size(); ++i)
        es = cloneReferenced(mVersions[i], false, idMap);
    return es;
}

Tsrn::ErrorStatus TsFwTableSection::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                int isPrimary) const
{
    Tsrn::ErrorStatus es = TsMeObject::wblockClone(owner, clone, idMap, isPrimary);
    // The same for a copy into another drawing, where the flag makes cloneReferenced() use
    // wblockClone() with the map's destination database.
    for (std::size_t i = 0; es == Tsrn::eOk && i < mVersions.size(); ++i)
        es = cloneReferenced(mVersions[i], true, idMap);
    return es;
}
