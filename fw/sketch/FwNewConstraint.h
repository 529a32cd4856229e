#pragma once
// Adds a new, empty constraint record of class C to the drawing; the caller
// puts it into a group. A null id when the drawing refuses it.
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObjectId.h>

namespace FwSketch {

template <class C>
TsDbObjectId newConstraint(TsDbDatabase* db)
{
    auto* c = new C;
    TsDbObjectId id;
    if (db == nullptr || db->addTsDbObject(id, c) != Tsrn::eOk) {
        delete c;
        return TsDbObjectId();
    }
    c->close();
    return id;
}

} // namespace FwSketch
