/*
 * Finds or makes the drawing's dictionary of views. Opening makes a missing one and hands it over
 * open for write, for the caller to close, while finding just answers its id and changes nothing.
 */
#include "TsKdViewDictionary.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>

namespace {
constexpr const char* kViewsKey = "TSKD_VIEWS";
}

TsDbDictionary* tskdOpenViewsDictionary(TsDbDatabase* database)
{
    TsDbDictionary* nod = nullptr;
    if (database == nullptr ||
        tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    TsDbObject* found = nullptr;
    TsDbDictionary* views = nullptr;
    if (nod->getAt(kViewsKey, found, TsDb::kForWrite) == Tsrn::eOk) {
        // The cast is to the base class, so that an older drawing's plain dictionary is accepted
        // too. Any other object under the key gives null.
        views = TsDbDictionary::cast(found);
        if (views == nullptr)
            found->close();
    } else {
        views = new TsKdViewsDictionary;
        TsDbObjectId id;
        if (nod->setAt(kViewsKey, views, id) != Tsrn::eOk) {
            // The failed setAt left the new dictionary without an owner.
            delete views;
            views = nullptr;
        }
    }
    nod->close();
    return views;
}

TsDbObjectId tskdFindViewsDictionary(TsDbDatabase* database)
{
    TsDbObjectId id;
    TsDbDictionary* nod = nullptr;
    if (database == nullptr ||
        tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForRead) != Tsrn::eOk)
        return id;
    if (nod->getAt(kViewsKey, id) != Tsrn::eOk)
        id = TsDbObjectId();
    nod->close();
    return id;
}
