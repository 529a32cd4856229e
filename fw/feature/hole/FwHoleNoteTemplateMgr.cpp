/*
 * Keeps a drawing's hole-note templates as two parallel lists, names and texts, where a template's
 * index is its identity and the first six slots are the standard ones. Removing a template empties
 * its slot instead of closing the gap, so the indexes held by hole notes stay right. The lists are
 * filed with the drawing, and after a restore the standard slots are written anew and an older
 * drawing is queued for migration. The manager is reached through a name object in the named
 * objects dictionary, or stands there directly in an older layout, which can be converted. The
 * repository functions at the end find, create, convert and remove that pair.
 */
#include "FwHoleNoteTemplateMgr.h"

#include "FwHoleNoteFragment.h"
#include "FwHoleNoteMigration.h"
#include "TsFwHoleNote.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"

#include <kd/TsKdViewNote.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

FW_DEFINE_DATABASE(FwHoleNoteTemplateMgr, TsMeObject, "FWHNTMPLT")
FW_DEFINE_DATABASE(FwHoleNoteTemplateMgrName, TsDbObject, "KV_HNTEMPLATE_MGR_NAME")

namespace {

constexpr int kMsgTemplates = 200;
// Drawings before this kept template names in the notes, not indexes.
const TsFwVersion kIndexedNotes(1, 0, 0, 10);
// Drawings before this keep their own templates; they go to the note standard.
const TsFwVersion kMigratedTemplates(6, 0, 0, 15);

struct Standard {
    const char* name;
    int nameMsg;
    const char* text;
    int textMsg;
};

// The order is a contract: the position here is the template's index in the manager, and
// standardName() computes it from hole kind and termination. Through comes before blind within
// each pair. The literals are what is used when the message file has no text for the number beside
// them.
const Standard kStandards[FwHoleNoteTemplateMgr::kStandardCount] = {
    {"THRU_DRILL", 6, "{%%c %%KVDIA THRU}", 7},
    {"BLIND_DRILL", 8, "{%%c %%KVDIA X %%KVDEP DEEP}", 9},
    {"THRU_CBORE", 10, "{%%c %%KVDIA THRU}\\P{CBORE %%c %%KVCDIA X %%KVCBDEP DEEP}", 11},
    {"BLIND_CBORE", 12, "{%%c %%KVDIA X %%KVDEP DEEP}\\P{CBORE %%c %%KVCDIA X %%KVCBDEP DEEP}", 13},
    {"THRU_CSINK", 14, "{%%c %%KVDIA THRU}\\P{CSINK %%c %%KVCDIA X %%KVCSANG%%d}", 15},
    {"BLIND_CSINK", 16, "{%%c %%KVDIA X %%KVDEP DEEP}\\P{CSINK %%c %%KVCDIA X %%KVCSANG%%d}", 17},
};

bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// The count is checked before the list is sized, so a damaged record cannot ask for a huge
// allocation. The error is also set on the filer, because dwgInFields() answers with the filer's
// status and not with this result. `out` changes only when every string was read.
Tsrn::ErrorStatus readStrings(TsDbDwgFiler* filer, std::vector<std::string>& out)
{
    std::uint32_t count = 0;
    filer->readUInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (count > FwHoleNoteTemplateMgr::kMaxTemplates) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    std::vector<std::string> list(count);
    for (std::string& s : list)
        filer->readString(&s);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    out = std::move(list);
    return Tsrn::eOk;
}

// Writes a 32-bit count and then the strings, the layout readStrings() expects; the two have to
// change together.
void writeStrings(TsDbDwgFiler* filer, const std::vector<std::string>& list)
{
    filer->writeUInt32(static_cast<std::uint32_t>(list.size()));
    for (const std::string& s : list)
        filer->writeString(s);
}

} // namespace

// A new manager has the six standard templates from the start; reading a record later replaces
// both lists.
FwHoleNoteTemplateMgr::FwHoleNoteTemplateMgr() { setDefaults(); }

FwHoleNoteTemplateMgr::~FwHoleNoteTemplateMgr() = default;

// Termination 0 is blind and 2 is through; other values, or a kind outside 1..3, give an empty
// name.
std::string FwHoleNoteTemplateMgr::standardName(int holeKind, int termination)
{
    if (holeKind < 1 || holeKind > 3 || (termination != 0 && termination != 2))
        return {};
    // Through first: THRU_DRILL, BLIND_DRILL, ...
    const int index = (holeKind - 1) * 2 + (termination == 0 ? 1 : 0);
    // The messages run blind first, the reverse of the table. Kind 2 with termination 0 gives
    // index 3, BLIND_CBORE, and message 7; with termination 2 it gives index 2, THRU_CBORE, and
    // message 8.
    const int msg = 5 + (holeKind - 1) * 2 + (termination == 0 ? 0 : 1);
    return messageOrDefault(kStandards[index].name, 197, msg);
}

Fw::Status FwHoleNoteTemplateMgr::getTemplateText(int index, std::string& text) const
{
    if (!inRange(index, mTexts.size()))
        return Fw::eGenericError;
    text = mTexts[static_cast<std::size_t>(index)];
    return Fw::eOk;
}

bool FwHoleNoteTemplateMgr::hasTemplate(const std::string& name) const
{
    return std::find(mNames.begin(), mNames.end(), name) != mNames.end();
}

// Being standard is a matter of position: the name has to be found in slots 0 to 5.
bool FwHoleNoteTemplateMgr::isStandardTemplate(const std::string& name) const
{
    const int i = findTemplate(name, false);
    return i >= 0 && i < kStandardCount;
}

// The comparison covers the length of the prefix, so a name shorter than the prefix does not
// match, and a name that is just the prefix counts as edited.
int FwHoleNoteTemplateMgr::isEditedTemplateName(const std::string& name)
{
    return name.compare(0, std::char_traits<char>::length(kEditedPrefix), kEditedPrefix) == 0 &&
                   name.size() >= std::char_traits<char>::length(kEditedPrefix)
               ? 1
               : 0;
}

bool FwHoleNoteTemplateMgr::isEditedTemplate(int index) const
{
    return inRange(index, mNames.size()) && isEditedName(mNames[static_cast<std::size_t>(index)]);
}

// Standard templates and templates that a hole note still refers to are refused. The user count is
// taken last, as it opens every view note of the drawing.
Fw::Status FwHoleNoteTemplateMgr::removeTemplate(const std::string& name)
{
    const int i = findTemplate(name, false);
    if (i < 0 || i < kStandardCount || countUsers(i) != 0)
        return Fw::eGenericError;
    assertWriteEnabled();
    backup();
    // The slot is emptied, not erased from the lists: with templates at 6, 7 and 8, removing 7
    // leaves 8 where the notes expect it. addTemplate() may fill slot 7 later.
    mNames[static_cast<std::size_t>(i)].clear();
    mTexts[static_cast<std::size_t>(i)].clear();
    return Fw::eOk;
}

// Rewrites slots 0 to 5 whatever they hold and leaves the later ones alone. The lists grow only
// when they are shorter than six, so own templates are never cut off.
void FwHoleNoteTemplateMgr::setDefaults()
{
    if (mNames.size() < kStandardCount) {
        mNames.resize(kStandardCount);
        mTexts.resize(kStandardCount);
    }
    for (int i = 0; i < kStandardCount; ++i) {
        mNames[static_cast<std::size_t>(i)] =
            messageOrDefault(kStandards[i].name, kMsgTemplates, kStandards[i].nameMsg);
        mTexts[static_cast<std::size_t>(i)] =
            messageOrDefault(kStandards[i].text, kMsgTemplates, kStandards[i].textMsg);
    }
}

// Rebuilds the list of hole notes from the drawing's view notes and drops the users found before,
// so counts do not add up from call to call. Each object is closed at once, since callers open the
// notes again.
void FwHoleNoteTemplateMgr::collectHoleNotes()
{
    mNotes.clear();
    mUsers.clear();
    for (const TsDbObjectId& id : tskdViewNotes(database(), TsDbObjectId())) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (TsFwHoleNote::cast(o) != nullptr)
            mNotes.push_back(id);
        o->close();
    }
}

// An empty name is refused first, because it would otherwise match a freed slot. The old names are
// the list as an early drawing had it, kept by dwgInFields() so that a note that stored a name can
// be matched to an index.
int FwHoleNoteTemplateMgr::findTemplate(const std::string& name, bool inOldNames) const
{
    if (name.empty())
        return -1;
    const std::vector<std::string>& list = inOldNames ? mOldNames : mNames;
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Unlike getTemplateText(), an index out of range is no error here: the name comes back empty and
// the status is eOk, so callers have to test the name.
Fw::Status FwHoleNoteTemplateMgr::getTemplateName(int index, std::string& name) const
{
    name.clear();
    if (inRange(index, mNames.size()))
        name = mNames[static_cast<std::size_t>(index)];
    return Fw::eOk;
}

int FwHoleNoteTemplateMgr::countUsers(int index)
{
    // Index -1 stands for no template, as findTemplate() answers it; it has no users and the
    // drawing is not searched.
    if (index == -1)
        return 0;
    collectHoleNotes();
    for (const TsDbObjectId& id : mNotes) {
        TsFwHoleNote* n = nullptr;
        if (tsdbOpenObject(n, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (n->getIndex() == index)
            mUsers.push_back(id);
        n->close();
    }
    return static_cast<int>(mUsers.size());
}

// Answers the index of the template, or -1 for an empty name or a text that is too long, in which
// case nothing has been touched. A name already in the list keeps its index and gets the new text,
// so names stay unique and notes using that template stay attached to it.
int FwHoleNoteTemplateMgr::addTemplate(const std::string& name, const std::string& text)
{
    if (name.empty() || text.size() > FwHoleNote::kMaxTemplateLength)
        return -1;
    assertWriteEnabled();
    // The state before the change is recorded first; a backup after the edit would hold the new
    // text.
    backup();
    const int existing = findTemplate(name, false);
    if (existing >= 0) {
        mTexts[static_cast<std::size_t>(existing)] = text;
        return existing;
    }
    // A freed slot is taken again before the list grows.
    for (std::size_t i = kStandardCount; i < mNames.size(); ++i)
        if (mNames[i].empty()) {
            mNames[i] = name;
            mTexts[i] = text;
            return static_cast<int>(i);
        }
    mNames.push_back(name);
    mTexts.push_back(text);
    return static_cast<int>(mNames.size() - 1);
}

Fw::Status FwHoleNoteTemplateMgr::setTemplateText(int index, const std::string& text)
{
    if (!inRange(index, mTexts.size()) || text.size() > FwHoleNote::kMaxTemplateLength)
        return Fw::eGenericError;
    assertWriteEnabled();
    backup();
    mTexts[static_cast<std::size_t>(index)] = text;
    return Fw::eOk;
}

Tsrn::ErrorStatus FwHoleNoteTemplateMgr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The purge filer is asked only for references, so this branch writes pointer ids and no
    // strings, and dwgInFields() leaves early for the same filer. Freed slots and texts that do
    // not parse add no reference.
    if (filer->filerType() == TsDb::kPurgeFiler) {
        // The dimension styles templates name stay referenced.
        FwHoleNote::ParseDefaults d;
        d.dimStyle = database() != nullptr ? database()->dimstyle() : TsDbObjectId();
        d.styleByName = [this](const std::string& n) {
            return database() != nullptr ? database()->dimStyleId(n.c_str()) : TsDbObjectId();
        };
        for (std::size_t i = 0; i < mNames.size(); ++i) {
            std::vector<FwHoleNoteFragment> frags;
            if (mNames[i].empty() || FwHoleNote::parseTemplate(mTexts[i], d, frags) != Fw::eOk)
                continue;
            for (const FwHoleNoteFragment& f : frags)
                if (f.kind != FwHoleNoteFragment::kLiteral && !f.dimStyle.isNull())
                    filer->writeHardPointerId(f.dimStyle);
        }
        return filer->filerStatus();
    }
    // Names go first and texts second; reading relies on this order.
    writeStrings(filer, mNames);
    writeStrings(filer, mTexts);
    return filer->filerStatus();
}

// Both lists are read into locals and moved in together, so a failed read leaves the manager with
// the templates it had.
Tsrn::ErrorStatus FwHoleNoteTemplateMgr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Every filer carries the templates: a copy written into another drawing keeps them.
    if (filer->filerType() == TsDb::kPurgeFiler)
        return filer->filerStatus();
    std::vector<std::string> names, texts;
    if (readStrings(filer, names) != Tsrn::eOk || readStrings(filer, texts) != Tsrn::eOk)
        return filer->filerStatus();
    // Names and texts go in pairs; a damaged record with more of one keeps the pairs.
    if (names.size() != texts.size()) {
        // With 8 names and 7 texts, the first 7 pairs are kept. Lists of unequal length would
        // break the lookups that take an index from the names and use it on the texts.
        const std::size_t n = std::min(names.size(), texts.size());
        names.resize(std::max<std::size_t>(n, 0));
        texts.resize(n);
    }
    mNames = std::move(names);
    mTexts = std::move(texts);
    // Only reading from a file records the old names; a copy or another kind of filer leaves them
    // as they were.
    if (filer->filerType() == TsDb::kFileFiler) {
        TsDbDatabase* db = filer->database() != nullptr ? filer->database() : database();
        if (TsFwAppl::getDatabaseVersion(db) < kIndexedNotes)
            mOldNames = mNames;
    }
    return Tsrn::eOk;
}

// The standard slots take the current message texts again, and lists read with fewer than six
// pairs grow back to six, so indexes 0 to 5 can be relied on afterwards. The migration is only
// queued here and does its work at the end of the command.
void FwHoleNoteTemplateMgr::postRestore()
{
    setDefaults();
    TsDbDatabase* db = database();
    if (TsFwAppl::getDatabaseVersion(db) < kMigratedTemplates) {
        if (FwHoleNote::migrationWanted())
            FwHoleNote::queueTemplateMigration(db);
        return;
    }
}

// --- the name object ------------------------------------------------------------------

FwHoleNoteTemplateMgrName::~FwHoleNoteTemplateMgrName() = default;

void FwHoleNoteTemplateMgrName::setManager(const TsDbObjectId& mgr)
{
    assertWriteEnabled();
    mMgr = mgr;
}

Tsrn::ErrorStatus FwHoleNoteTemplateMgrName::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Every filer but the purge filer names the manager, so that a clone of the name
    // (WBLOCK) takes the manager along and refers to its copy.
    if (filer->filerType() != TsDb::kPurgeFiler)
        filer->writeHardOwnershipId(mMgr);
    return filer->filerStatus();
}

// Nothing is read for the purge filer because dwgOutFields() writes no manager id for it. The id
// goes through a local, so a failed read leaves the old one in place.
Tsrn::ErrorStatus FwHoleNoteTemplateMgrName::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kPurgeFiler)
        return filer->filerStatus();
    TsDbHardOwnershipId mgr;
    filer->readHardOwnershipId(&mgr);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mMgr = TsDbObjectId(mgr);
    return Tsrn::eOk;
}

// --- the repository -------------------------------------------------------------------

namespace FwHoleNote {

// Takes both layouts: the entry may be the manager itself or a name object pointing to it. The id
// found is then opened and its class checked, so a caller gets either the id of a real manager or
// a null id. With `quiet` false, a missing repository is reported to the person.
TsDbObjectId findTemplateMgr(TsDbDatabase* db, bool quiet)
{
    TsDbObjectId entry;
    if (db == nullptr || DbUtil::findNamedObject(db, kRepositoryKey, entry) != Tsrn::eOk || entry.isNull()) {
        if (!quiet)
            tsutPrintf("%s", messageOrDefault("\nUnable to locate holenote repository in current drawing.", 200, 32));
        return {};
    }
    TsDbObject* o = nullptr;
    if (tsdbOpenObject(o, entry, TsDb::kForRead) != Tsrn::eOk)
        return {};
    TsDbObjectId mgr;
    if (FwHoleNoteTemplateMgr::cast(o) != nullptr)
        mgr = entry;
    else if (auto* name = FwHoleNoteTemplateMgrName::cast(o))
        mgr = name->manager();
    o->close();
    TsDbObject* m = nullptr;
    if (mgr.isNull() || tsdbOpenObject(m, mgr, TsDb::kForRead) != Tsrn::eOk)
        return {};
    const bool ok = FwHoleNoteTemplateMgr::cast(m) != nullptr;
    m->close();
    return ok ? mgr : TsDbObjectId();
}

TsDbObjectId findOrCreateTemplateMgr(TsDbDatabase* db)
{
    const TsDbObjectId found = findTemplateMgr(db, true);
    if (!found.isNull() || db == nullptr)
        return found;
    TsDbObjectId probe;
    if (DbUtil::findNamedObject(db, kRepositoryKey, probe) == Tsrn::eOk && !probe.isNull())
        return {}; // an entry that is no repository is left alone
    TsDbDictionary* nod = nullptr;
    if (tsdbOpenObject(nod, db->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return {};
    // The name object goes in first because the manager needs its id as owner.
    auto* name = new FwHoleNoteTemplateMgrName;
    TsDbObjectId nameId;
    if (nod->setAt(kRepositoryKey, name, nameId) != Tsrn::eOk) {
        // An object the dictionary did not take still belongs to this function and is deleted.
        // Once it is in the drawing, as in the failure below, it is erased and closed instead.
        delete name;
        nod->close();
        return {};
    }
    nod->close();
    // The manager belongs to its name object, so it goes with it.
    auto* mgr = new FwHoleNoteTemplateMgr;
    TsDbObjectId mgrId;
    if (mgr->addToDatabase(TsMeDatabaseContext(db, nameId), mgrId) != Tsrn::eOk) {
        delete mgr;
        name->erase();
        name->close();
        return {};
    }
    mgr->close();
    // The name object is still open from setAt(), which setManager() needs as it asserts write
    // access.
    name->setManager(mgrId);
    name->close();
    return mgrId;
}

// Changes the older layout, with the manager directly under the key, to the one with a name object
// between. Having no repository, or one already in the new layout, is success with nothing done,
// so repeated calls do no harm.
Fw::Status convertOlderRepository(TsDbDatabase* db)
{
    TsDbObjectId entry;
    if (db == nullptr || DbUtil::findNamedObject(db, kRepositoryKey, entry) != Tsrn::eOk || entry.isNull())
        return Fw::eOk;
    {
        // The block ends the read access before the manager is opened for write further down.
        DbRef<TsDbObject> o(entry, TsDb::kForRead);
        if (!o.isOpen() || FwHoleNoteTemplateMgr::cast(o.get()) == nullptr)
            return Fw::eOk;
    }
    DbRef<TsDbDictionary> nod(db->namedObjectsDictionaryId(), TsDb::kForWrite);
    if (!nod.isOpen())
        return Fw::eGenericError;
    TsDbObjectId removed;
    // The key has to be free before the name object can take it. From here until setAt() succeeds
    // the manager is under no key, hence the way back below.
    if (nod->remove(kRepositoryKey, removed) != Tsrn::eOk)
        return Fw::eGenericError;
    auto* name = new FwHoleNoteTemplateMgrName(entry);
    TsDbObjectId nameId;
    if (nod->setAt(kRepositoryKey, name, nameId) != Tsrn::eOk) {
        delete name;
        // The manager goes back under its key: nothing is lost.
        DbRef<TsDbObject> mgr(entry, TsDb::kForWrite);
        TsDbObjectId back;
        if (mgr.isOpen())
            nod->setAt(kRepositoryKey, mgr.get(), back);
        return Fw::eGenericError;
    }
    name->close();
    DbRef<TsDbObject> mgr(entry, TsDb::kForWrite);
    if (!mgr.isOpen())
        return Fw::eGenericError;
    // The manager's owner changes from the dictionary to the name object, matching the ownership
    // id that the name object files.
    mgr->setOwnerId(nameId);
    return Fw::eOk;
}

// Refuses when the drawing has no manager or still has hole notes.
Fw::Status removeHoleNoteRepository(TsDbDatabase* db)
{
    const TsDbObjectId mgrId = findTemplateMgr(db, true);
    FwHoleNoteTemplateMgr* mgr = nullptr;
    if (mgrId.isNull() || tsdbOpenObject(mgr, mgrId, TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eGenericError;
    mgr->collectHoleNotes();
    // Any hole note collected blocks the removal, whichever template it uses; this is broader than
    // the test per index in removeTemplate().
    const bool used = !mgr->notes().empty();
    mgr->close();
    if (used)
        return Fw::eGenericError;
    TsDbDictionary* nod = nullptr;
    if (tsdbOpenObject(nod, db->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eGenericError;
    TsDbObjectId entry;
    // The key is taken out before anything is erased, so a failure here leaves the repository
    // whole. `entry` receives the id of what stood under the key.
    const Tsrn::ErrorStatus es = nod->remove(kRepositoryKey, entry);
    nod->close();
    if (es != Tsrn::eOk)
        return Fw::eGenericError;
    // Normally this is the name object and then its manager. In the older layout both ids are the
    // same object, and an id that no longer opens is passed over.
    for (const TsDbObjectId& id : {entry, mgrId}) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
    }
    return Fw::eOk;
}

} // namespace FwHoleNote
