#pragma once
// The module's protocol extensions: implementations attached to run-time
// classes under protocol classes, through which other modules reach the
// module's objects with queryX. Two holders, one for the protocol extensions
// and one for the annotation data providers, each with one member per row of
// its table. A holder attaches its rows in row order when it is made (load)
// and removes them in reverse order when it is destroyed (unload, before the
// classes are removed).
//
// A row whose implementation lives in a folder above the core is given its
// maker by that folder at load (setRowMaker); a row without a maker attaches
// nothing.
class TsRxObject;

namespace FwProtocolExtensions {

// Makes a new implementation object; the holder owns it while attached.
using Maker = TsRxObject* (*)();

// Number of rows of each table.
constexpr int kProtocolRows = 22;
constexpr int kDataProviderRows = 7;

enum class Table {
    kProtocol,
    kDataProvider
};

class Holder;

// Makes the holder of the table (the caller owns it) and attaches every row
// that has a maker.
Holder* makeHolder(Table table);
// Removes every attached row of the holder, the last row first, deletes each
// implementation, then the holder. Null does nothing.
void destroyHolder(Holder* holder);

// Gives a row (1-based) its maker. When the table's holder exists the row is
// attached at once; a null maker removes the row's extension. False for a row
// number outside the table.
bool setRowMaker(Table table, int row, Maker maker);

// Whether the row's extension is attached now (for checks).
bool isAttached(Table table, int row);

} // namespace FwProtocolExtensions
