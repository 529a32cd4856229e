/*
 * Stores view notes in a named dictionary of the drawing and finds, updates and files them. Adding
 * a note creates the dictionary when it is absent, while lookups only read it. The lookups by view
 * and by entity and the update pass all go through one function that lists note ids and closes
 * what it opened, so each can then reopen a note in the mode it needs. Reading a note from a file
 * also registers a pass that runs its post-restore step later.
 */
#include "TsKdViewNote.h"
#include "TsKdRestore.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>
#include <cmath>
#include <memory>

TSRX_DXF_DEFINE_MEMBERS(TsKdViewNote, TsDbObject, 25, 0, 0, "TSKDVIEWNOTE", "KD");

namespace {

constexpr const char* kNotesKey = "TSKD_VIEWNOTES";

// Never creates the dictionary; a null id stands for no database, a root dictionary that does not
// open, or no entry.
TsDbObjectId findNotesDictionary(TsDbDatabase* database)
{
    TsDbObjectId id;
    TsDbDictionary* nod = nullptr;
    if (database == nullptr || tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForRead) != Tsrn::eOk)
        return id;
    if (nod->getAt(kNotesKey, id) != Tsrn::eOk)
        id = TsDbObjectId();
    nod->close();
    return id;
}

// Creates the dictionary on first need and returns it open for write, so the caller must close it.
TsDbDictionary* openNotesDictionary(TsDbDatabase* database)
{
    TsDbDictionary* nod = nullptr;
    if (database == nullptr || tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    TsDbObject* found = nullptr;
    TsDbDictionary* notes = nullptr;
    if (nod->getAt(kNotesKey, found, TsDb::kForWrite) == Tsrn::eOk) {
        notes = TsDbDictionary::cast(found);
        // An entry of another type is closed and left in place, and the caller gets null.
        if (notes == nullptr)
            found->close();
    } else {
        notes = new TsDbDictionary;
        TsDbObjectId id;
        // A dictionary the root did not accept has no owner, so it is deleted here.
        if (nod->setAt(kNotesKey, notes, id) != Tsrn::eOk) {
            delete notes;
            notes = nullptr;
        }
    }
    nod->close();
    return notes;
}

bool finitePoint(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Once a drawing holding notes is open as a document, its notes finish their read.
void restoreNotes(TsDbDatabase* db)
{
    // The null view id selects the notes of every view.
    tskdRestoreEach(db, tskdViewNotes(db, TsDbObjectId()),
                    [](TsDbObject* object) {
                        if (auto* note = TsKdViewNote::cast(object))
                            note->postRestore();
                    });
}

} // namespace

TsKdViewNote::~TsKdViewNote() = default;

void TsKdViewNote::setLocation(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mLocation = p;
}

void TsKdViewNote::setHiddenBySuppression(bool on)
{
    assertWriteEnabled();
    mHiddenBySuppression = on;
}

void TsKdViewNote::setVisibleFlag(bool on)
{
    assertWriteEnabled();
    mVisible = on;
}

// Fails without touching the point, so a caller must test the status before using it.
int TsKdViewNote::getAttachPoint(TsGePoint3d&) const { return TsMe::eFail; }

int TsKdViewNote::update(const TsGeMatrix3d*) { return TsMe::eOk; }

int TsKdViewNote::move(const TsGeVector3d& v)
{
    assertWriteEnabled();
    mLocation += v;
    return TsMe::eOk;
}

int TsKdViewNote::constrainedMove(const TsGeVector3d& v) { return move(v); }

int TsKdViewNote::hideSuppress(bool hide)
{
    setHiddenBySuppression(hide);
    return TsMe::eOk;
}

int TsKdViewNote::setVisibility(bool visible)
{
    setVisibleFlag(visible);
    return TsMe::eOk;
}

bool TsKdViewNote::contains(const TsDbObjectId&) const { return false; }

Tsrn::ErrorStatus TsKdViewNote::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mView);
    filer->writePoint3d(mLocation);
    filer->writeBool(mHiddenBySuppression);
    filer->writeBool(mVisible);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewNote::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // All four values go into locals and the filer's status is tested once after them, so a failed
    // read changes none of this class's members.
    TsDbSoftPointerId view;
    TsGePoint3d location;
    bool hidden = false, visible = true;
    filer->readSoftPointerId(&view);
    filer->readPoint3d(&location);
    filer->readBool(&hidden);
    filer->readBool(&visible);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mView = TsDbObjectId(view);
    // A location that is not a number is damage: the note keeps the origin and is placed again.
    mLocation = finitePoint(location) ? location : TsGePoint3d();
    mHiddenBySuppression = hidden;
    mVisible = visible;
    // Only a read from a file registers the restore; other kinds of filer pass through here
    // without it.
    if (filer->filerType() == TsDb::kFileFiler)
        tskdRestoreWhenOpen(&restoreNotes);
    return Tsrn::eOk;
}

int tskdAddViewNote(TsDbDatabase* database, TsKdViewNote* note, TsDbObjectId& id, std::string& why)
{
    id = TsDbObjectId();
    // Takes ownership at once so that each failing return deletes the note; it is released only
    // after the dictionary has accepted it.
    std::unique_ptr<TsKdViewNote> owned(note);
    if (note == nullptr) {
        why = "there is no note";
        return TsMe::eFail;
    }
    TsDbDictionary* notes = openNotesDictionary(database);
    if (notes == nullptr) {
        why = "the drawing's view notes cannot be opened";
        return TsMe::eFail;
    }
    std::string key;
    // The empty key forces a first pass. With 3 entries the first try is NOTE4, and if that is
    // taken, NOTE5. The probing matters because the entry count can fall below the highest number
    // in use once entries are removed.
    for (std::size_t i = notes->numEntries() + 1; key.empty() || notes->has(key.c_str()); ++i)
        key = "NOTE" + std::to_string(i);
    const Tsrn::ErrorStatus es = notes->setAt(key.c_str(), note, id);
    notes->close();
    if (es != Tsrn::eOk) {
        // Cleared again so that a failed add does not hand back an id.
        id = TsDbObjectId();
        why = "the note cannot be added to the drawing";
        return TsMe::eFail;
    }
    owned.release();
    return TsMe::eOk;
}

std::vector<TsDbObjectId> tskdViewNotes(TsDbDatabase* database, const TsDbObjectId& view)
{
    std::vector<TsDbObjectId> out;
    TsDbDictionary* notes = nullptr;
    const TsDbObjectId dict = findNotesDictionary(database);
    if (dict.isNull() || tsdbOpenObject(notes, dict, TsDb::kForRead) != Tsrn::eOk)
        return out;
    // The entries are taken first so the dictionary is closed before any note is opened.
    const auto entries = notes->entries();
    notes->close();
    for (const auto& [name, id] : entries) {
        TsKdViewNote* n = nullptr;
        // An entry that does not open as a note is passed over.
        if (tsdbOpenObject(n, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const bool mine = view.isNull() || n->getView() == view;
        n->close();
        if (mine)
            out.push_back(id);
    }
    // Handles rise as objects are created, so this gives the order made; sorting by name would put
    // NOTE10 before NOTE2.
    std::sort(out.begin(), out.end(),
              [](const TsDbObjectId& a, const TsDbObjectId& b) { return a.handle().value() < b.handle().value(); });
    return out;
}

int tskdUpdateViewNotes(TsDbDatabase* database, const TsDbObjectId& view, std::vector<std::string>& failed)
{
    int count = 0;
    for (const TsDbObjectId& id : tskdViewNotes(database, view)) {
        TsKdViewNote* n = nullptr;
        // A note that does not open for write is skipped and not counted as failed.
        if (tsdbOpenObject(n, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        const int status = n->update(nullptr);
        n->close();
        // One failing note does not stop the rest from being updated.
        if (status != TsMe::eOk) {
            ++count;
            failed.push_back(id.handle().toString() + ": status " + std::to_string(status));
        }
    }
    return count;
}

void tskdMapEntityLayout(const TsDbObjectId& entity, TsDbIdMapping& idMap)
{
    TsDbDatabase* from = entity.database();
    TsDbDatabase* to = idMap.destDb();
    const TsDbObject* e = tsmePeekObject(entity);
    // Within one drawing the layout stays the same, so there is nothing to map.
    if (from == nullptr || to == nullptr || from == to || e == nullptr)
        return;
    const TsDbObjectId space = e->ownerId();
    TsDbIdPair pair(space, TsDbObjectId(), false);
    // A layout that already has a mapping keeps it.
    if (space.isNull() || idMap.compute(pair))
        return;
    // Paper space maps to paper space and model space to model space; an owner that is neither
    // gives a null id and is left unmapped.
    const TsDbObjectId there = space == from->paperSpaceId()   ? to->paperSpaceId()
                               : space == from->modelSpaceId() ? to->modelSpaceId()
                                                               : TsDbObjectId();
    if (!there.isNull())
        idMap.assign(TsDbIdPair(space, there, false, false, true));
}

TsDbObjectId tskdViewNoteOf(TsDbDatabase* database, const TsDbObjectId& entity)
{
    if (entity.isNull())
        return {};
    // Searches the notes of all views and returns the first match in handle order. The base's own
    // test answers false, so only derived notes can match.
    for (const TsDbObjectId& id : tskdViewNotes(database, TsDbObjectId())) {
        TsKdViewNote* note = nullptr;
        if (tsdbOpenObject(note, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const bool mine = note->contains(entity);
        note->close();
        if (mine)
            return id;
    }
    return {};
}
