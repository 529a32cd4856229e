/*
 * Stores annotations in one dictionary per drawing and finds them again by view, by class or for
 * the whole drawing. Adding starts from the view, which gives the database, and then opens or
 * makes the dictionary. The queries and the erasing share one walk, which collects the ids sorted
 * by handle and then opens each object to check its type and view. Reading from a file also
 * registers a later pass that calls postRestore on each annotation.
 */
#include "TsKdViewAnnotation.h"

#include "TsKdDwgView.h"
#include "TsKdRestore.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <memory>
#include <string>

TSRX_DXF_DEFINE_MEMBERS(TsKdViewAnnotation, TsDbObject, 25, 0, 0, "TSKDVIEWANNOTATION", "KD");

namespace {
constexpr const char* kAnnotationsKey = "TSKD_ANNOTATIONS";

// Looks the dictionary up without making it, so a query on a drawing that has no annotations
// changes nothing. A null database, a failed open or a missing entry gives a null id.
TsDbObjectId findDictionary(TsDbDatabase* database)
{
    TsDbObjectId id;
    TsDbDictionary* nod = nullptr;
    if (database == nullptr ||
        tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForRead) != Tsrn::eOk)
        return id;
    if (nod->getAt(kAnnotationsKey, id) != Tsrn::eOk)
        id = TsDbObjectId();
    nod->close();
    return id;
}

// Answers the dictionary open for write, made if the entry is missing, and the caller must close
// it. The named-object dictionary is opened for write as well because a new entry may have to be
// set in it.
TsDbDictionary* openDictionary(TsDbDatabase* database)
{
    TsDbDictionary* nod = nullptr;
    if (database == nullptr ||
        tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    TsDbObject* found = nullptr;
    TsDbDictionary* dict = nullptr;
    if (nod->getAt(kAnnotationsKey, found, TsDb::kForWrite) == Tsrn::eOk) {
        dict = TsDbDictionary::cast(found);
        // An object of another type under the key is closed and left in place, and the caller gets
        // null rather than a replacement dictionary.
        if (dict == nullptr)
            found->close();
    } else {
        dict = new TsDbDictionary;
        TsDbObjectId id;
        if (nod->setAt(kAnnotationsKey, dict, id) != Tsrn::eOk) {
            // The new dictionary was not taken by the database, so it still belongs to this
            // function and must be deleted here.
            delete dict;
            dict = nullptr;
        }
    }
    nod->close();
    return dict;
}

// Every annotation id of the drawing, in the order they were made.
std::vector<TsDbObjectId> allAnnotations(TsDbDatabase* database)
{
    std::vector<TsDbObjectId> out;
    TsDbDictionary* dict = nullptr;
    const TsDbObjectId id = findDictionary(database);
    if (id.isNull() || tsdbOpenObject(dict, id, TsDb::kForRead) != Tsrn::eOk)
        return out;
    std::unique_ptr<TsDbDictionaryIterator> it(dict->newIterator());
    dict->close();
    for (; !it->done(); it->next())
        out.push_back(it->objectId());
    // The dictionary's own order follows its keys, where "A10" can come before "A2". Handles are
    // given out in rising order, so sorting by them restores the order of creation.
    std::sort(out.begin(), out.end(),
              [](const TsDbObjectId& a, const TsDbObjectId& b) { return a.handle().value() < b.handle().value(); });
    return out;
}
} // namespace

void TsKdViewAnnotation::hideSuppress(bool on)
{
    assertWriteEnabled();
    mHideSuppressed = on;
}

namespace {

// Once a drawing holding annotations is open as a document, they finish their read.
void restoreAnnotations(TsDbDatabase* db)
{
    tskdRestoreEach(db, tskdGetDrawingAnnotations(db), [](TsDbObject* object) {
        if (auto* annotation = TsKdViewAnnotation::cast(object))
            annotation->postRestore();
    });
}

} // namespace

Tsrn::ErrorStatus TsKdViewAnnotation::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mView);
    filer->writeBool(mHideSuppressed);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewAnnotation::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The fields are read into locals first, so a filer error leaves the view and the hide flag as
    // they were. The order must match dwgOutFields: the view id, then the flag.
    TsDbSoftPointerId view;
    bool hidden = false;
    filer->readSoftPointerId(&view);
    filer->readBool(&hidden);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mView = TsDbObjectId(view);
    mHideSuppressed = hidden;
    // Only a read from a drawing file asks for the later pass; reads through other kinds of filer
    // end here.
    if (filer->filerType() == TsDb::kFileFiler)
        tskdRestoreWhenOpen(&restoreAnnotations);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus tskdAddAnnotation(const TsDbObjectId& view, TsKdViewAnnotation* annotation, TsDbObjectId& id)
{
    // Cleared first so that the early failures answer a null id; a failed setAt clears it again
    // below.
    id = TsDbObjectId();
    const TsKdDwgView* v = tskdPeekView(view);
    if (annotation == nullptr || v == nullptr)
        return Tsrn::eInvalidInput;
    TsDbDatabase* database = v->database();
    TsDbDictionary* dict = openDictionary(database);
    if (dict == nullptr)
        return Tsrn::eInvalidInput;
    // Keys only need to be unique; the handle order is the annotation order. They are
    // counted on from the last one given (not from the dictionary's size, which copies
    // every entry: a view's 10^4 marks were made in quadratic time).
    static std::size_t next = 0;
    std::string key;
    // The empty key forces the first round. The counter is shared by all drawings and starts at
    // zero in each session, so keys already filed are stepped over: with A1 to A3 present, a fresh
    // counter stops at A4.
    while (key.empty() || dict->has(key.c_str()))
        key = "A" + std::to_string(++next);
    const Tsrn::ErrorStatus es = dict->setAt(key.c_str(), annotation, id);
    // Only the dictionary is closed here. After success the annotation is still open and the
    // caller closes it; after failure the caller still owns it and must delete it.
    dict->close();
    if (es != Tsrn::eOk)
        id = TsDbObjectId();
    return es;
}

std::vector<TsDbObjectId> tskdGetAllAnnotations(const TsDbObjectId& view, const TsRxClass* cls)
{
    std::vector<TsDbObjectId> out;
    if (view.isNull())
        return out;
    for (const TsDbObjectId& id : allAnnotations(view.database())) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const auto* a = TsKdViewAnnotation::cast(o);
        if (a != nullptr && a->getView() == view && (cls == nullptr || o->isA()->isDerivedFrom(cls)))
            out.push_back(id);
        o->close();
    }
    return out;
}

std::vector<TsDbObjectId> tskdGetDrawingAnnotations(TsDbDatabase* database, const TsRxClass* cls)
{
    std::vector<TsDbObjectId> out;
    for (const TsDbObjectId& id : allAnnotations(database)) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (TsKdViewAnnotation::cast(o) != nullptr && (cls == nullptr || o->isA()->isDerivedFrom(cls)))
            out.push_back(id);
        o->close();
    }
    return out;
}

void tskdEraseViewAnnotations(const TsDbObjectId& view, bool erasing)
{
    if (view.isNull())
        return;
    for (const TsDbObjectId& id : allAnnotations(view.database())) {
        TsDbObject* o = nullptr;
        // The last argument lets erased objects open too, without which erased annotations could
        // not be brought back.
        if (tsdbOpenObject(o, id, TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        const auto* a = TsKdViewAnnotation::cast(o);
        // Annotations already in the wanted state are passed over, so a repeated call does not
        // erase or unerase them twice.
        if (a != nullptr && a->getView() == view && o->isErased() != erasing)
            o->erase(erasing);
        o->close();
    }
}

const TsKdDwgView* tskdPeekView(const TsDbObjectId& view)
{
    if (view.isNull() || view.isErased())
        return nullptr;
    return TsKdDwgView::cast(tsmePeekObject(view));
}
