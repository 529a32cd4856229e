#pragma once
// Where an object of an external-reference drawing lies, seen from the drawing
// that refers to it: the chain of reference blocks from that home drawing down
// to the drawing holding the object (one block for a direct reference, more
// for references of references), and the object's handle there. Ids of a
// loaded reference die with it when it is unloaded or reloaded; the anchor
// does not, so a reference kept across those resolves again from it.
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbHandle.h>
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbDatabase;

struct DbXrefAnchor {
    TsDbDatabase* home = nullptr;
    std::vector<TsDbHandle> blocks; // the first in home, each next in the drawing loaded for the one before
    TsDbHandle object;

    // The anchor of id seen from home; false when id lies in home, is null, or
    // its drawing is not loaded (directly or not) as a reference of home.
    static bool make(TsDbDatabase* home, const TsDbObjectId& id, DbXrefAnchor& out);
    // The id the anchor names now; null while a drawing of the chain is not
    // loaded or the object is not in it.
    TsDbObjectId resolve() const;
    // True while a drawing of the chain is not loaded.
    bool unloaded() const;
    // The reference block of home that the chain starts with.
    TsDbObjectId homeBlock() const;

    // Filed as the block count, the first block as a soft pointer of home, the
    // further block handles and the object handle.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    // The drawing loaded for the chain's last block, or null.
    TsDbDatabase* leafDatabase() const;
};
