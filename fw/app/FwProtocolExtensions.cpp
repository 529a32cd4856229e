/*
 * Attaches implementation objects to run-time classes from two tables of rows and takes them off
 * again. A Holder makes one Member per row, and the Member's lifetime is the extension's: its
 * constructor calls the row's maker and attaches the result, its destructor detaches and deletes
 * it. The tables and the two holder slots are shared by the functions here, so a maker may arrive
 * before or after the holder: before, it waits in the table; after, the row is refreshed at once.
 */
#include "app/FwProtocolExtensions.h"

#include "depid/TsFwDepIdXExclusion.h"
#include "depmgr/TsFwXExclusion.h"
#include "params/FwParamProtocolExt.h"
#include "params/TsFwXParam.h"
#include "params/TsFwParamScopeDataProviderExt.h"
#include "part/TsFwXActivation.h"
#include "part/TsFwXBody.h"
#include "part/TsFwXInPlaceEdit.h"
#include "part/TsFwXOpenToEdit.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

#include <array>
#include <memory>

namespace FwProtocolExtensions {

namespace {

struct Row {
    const char* extended;  // class the extension is attached to
    const char* protocol;  // protocol class it is found under
    Maker maker;           // null until the class of the implementation is loaded
    bool attaches = false; // the maker attaches what it makes (null: nothing made)
};

template <class X>
TsRxObject* make()
{
    return new X;
}

// Rows of the protocol-extension holder, in attachment order.
std::array<Row, kProtocolRows> gProtocolRows = {{
    {"TsFwSketchPointRes", "TsRfXPoint", nullptr},
    {"TsFwSketchLineRes", "TsRfXLine", nullptr},
    {"TsFwSketchCircArcRes", "TsRfXCircArc", nullptr},
    {"TsFwSketchEllipseRes", "TsRfXEllipse", nullptr},
    {"TsFwPartSketchPlaneAxisRes", "TsRfXLine", nullptr},
    {"TsFwDepNode", "TsMeXExclusion", &make<TsFwXExclusion>},
    {"TsFwDepId", "TsMeXExclusion", &make<TsFwDepIdXExclusion>},
    {"TsFwDatumFeat", "TsMeXExclusion", nullptr},
    {"TsFwWorkPointSketch", "TsMeXExclusion", nullptr},
    {"TsDb3dSolid", "TsKdDrawAppXProtocol", nullptr},
    {"TsDbBody", "TsKdDrawAppXProtocol", nullptr},
    {"TsFwPart", "TsKdDrawAppXProtocol", nullptr},
    {"TsDbDimension", "TsKdDimensionXProtocol", nullptr},
    {"TsFwPart", "TsMeXBody", &make<TsFwXBody>},
    {"TsFwPart", "TsMeXActivation", &make<TsFwXActivation>},
    {"TsFwPart", "TsMeXInPlaceEdit", &make<TsFwXInPlaceEdit>},
    {"TsFwPart", "TsMeXOpenToEdit", &make<TsFwXOpenToEdit>},
    {"TsFwParam", "TsMeXParam", &registerParamProtocolExt, true},
    {"TsMeXParam", "TsMeXParam", &make<TsFwXParam>},
    {"TsFwParamMgr", "TsMeXParamMgr", &registerParamMgrProtocolExt, true},
    {"TsFwParamScope", "TsMeXParamScope", &registerParamScopeProtocolExt, true},
    {"KlvxSectionSym", "TsmCEditExt", nullptr},
}};

// Rows of the data-provider holder: each an annotation data provider of its own.
std::array<Row, kDataProviderRows> gDataProviderRows = {{
    {"TsFwPart", "KlvxDataProviderExt", nullptr},
    {"TsFwDepId", "KlvxDataProviderExt", nullptr},
    {"TsFwHoleFeat", "KlvxDataProviderExt", nullptr},
    {"TsFwFillet", "KlvxDataProviderExt", nullptr},
    {"TsFwFeatureArray", "KlvxDataProviderExt", nullptr},
    {"TsFwPatternFeat", "KlvxDataProviderExt", nullptr},
    {"TsFwParamScope", "KlvxDataProviderExt", &make<TsFwParamScopeDataProviderExt>},
}};

Row* rowsOf(Table table, int& count)
{
    if (table == Table::kProtocol) {
        count = kProtocolRows;
        return gProtocolRows.data();
    }
    count = kDataProviderRows;
    return gDataProviderRows.data();
}

// Slot 0 is for the protocol table, slot 1 for the data providers. The slots let setRowMaker and
// isAttached find the current holder; null means none exists.
Holder* gHolders[2] = {nullptr, nullptr};

Holder*& holderOf(Table table) { return gHolders[table == Table::kProtocol ? 0 : 1]; }

} // namespace

// One attached extension: attached when made, removed and deleted when destroyed.
class Member {
public:
    Member(const Row& row) : mExtended(tsrxClassByName(row.extended)), mProtocol(tsrxClassByName(row.protocol))
    {
        // A class that is not registered (its module is not loaded) takes nothing.
        if (mExtended == nullptr || mProtocol == nullptr || row.maker == nullptr)
            return;
        mImpl = row.maker();
        // Such a maker has done the attaching itself; going on to addX would find the same object
        // already in place and delete it.
        if (row.attaches)
            return;
        // Another extension on the class under the protocol stays with its owner.
        if (TsRxObject* previous = mExtended->addX(mProtocol, mImpl)) {
            // addX has already replaced the earlier extension, so that one is put back and the new
            // object is deleted. The row then counts as not attached.
            mExtended->addX(mProtocol, previous);
            delete mImpl;
            mImpl = nullptr;
        }
    }
    ~Member()
    {
        if (mImpl == nullptr)
            return;
        // If another object has since taken the place under the protocol, it stays there, and just
        // this member's implementation is deleted.
        if (mExtended->queryX(mProtocol) == mImpl)
            mExtended->delX(mProtocol);
        delete mImpl;
    }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    bool attached() const { return mImpl != nullptr; }

private:
    TsRxClass* mExtended;
    TsRxClass* mProtocol;
    TsRxObject* mImpl = nullptr;
};

class Holder {
public:
    explicit Holder(Table table) : mTable(table)
    {
        int count = 0;
        const Row* rows = rowsOf(table, count);
        for (int i = 0; i < count; ++i)
            mMembers[i] = std::make_unique<Member>(rows[i]);
    }
    ~Holder()
    {
        for (int i = static_cast<int>(mMembers.size()) - 1; i >= 0; --i)
            mMembers[i].reset();
    }
    // Re-attaches one row after its maker changed.
    void refresh(int index)
    {
        int count = 0;
        const Row* rows = rowsOf(mTable, count);
        // The old member goes first: left in place, its extension would be the previous one that
        // the new member gives way to, and the new maker would attach nothing.
        mMembers[index].reset();
        mMembers[index] = std::make_unique<Member>(rows[index]);
    }
    bool attached(int index) const { return mMembers[index] && mMembers[index]->attached(); }

private:
    Table mTable;
    // Sized for the larger table: a data-provider holder fills the first 7 of the 22 places and
    // the rest stay null.
    std::array<std::unique_ptr<Member>, kProtocolRows> mMembers;
};

Holder* makeHolder(Table table)
{
    Holder*& slot = holderOf(table);
    // A table has one holder at a time. An earlier one is deleted here with its extensions, so a
    // pointer to it must not be used or destroyed afterwards.
    delete slot;
    slot = new Holder(table);
    return slot;
}

void destroyHolder(Holder* holder)
{
    // With its slot cleared, a later setRowMaker just stores the maker instead of refreshing a
    // deleted holder.
    for (Holder*& h : gHolders)
        if (h == holder)
            h = nullptr;
    delete holder;
}

bool setRowMaker(Table table, int row, Maker maker)
{
    int count = 0;
    Row* rows = rowsOf(table, count);
    if (row < 1 || row > count)
        return false;
    // Rows count from 1 for callers and from 0 in the table: protocol row 14 is index 13, the
    // TsMeXBody extension of TsFwPart.
    rows[row - 1].maker = maker;
    // A maker handed in here leaves the attaching to Member, even on a row whose built-in maker
    // attached its own object.
    rows[row - 1].attaches = false;
    if (Holder* holder = holderOf(table))
        holder->refresh(row - 1);
    return true;
}

bool isAttached(Table table, int row)
{
    int count = 0;
    rowsOf(table, count);
    const Holder* holder = holderOf(table);
    return holder != nullptr && row >= 1 && row <= count && holder->attached(row - 1);
}

} // namespace FwProtocolExtensions
