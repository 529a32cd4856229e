/*
 * Ties the sections of a design table to one spreadsheet and keeps them in step. The sections
 * stand in mSections, and mMaster, one of them, supplies the version names; create, update and
 * activate go through the list and stop at the first failure. Spreadsheet work follows one order:
 * write access to mSpreadsheet, attachLink, create or open, the sections' own work, then release.
 * Trouble is kept as a single conflict object in mConflict with mState at kConflict, and
 * resetState clears both before the table is read again. Reactors are told as versions and
 * conflicts come and go.
 */
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwSpreadsheet.h"
#include "params/TsFwTableConflict.h"
#include "params/TsFwTableSection.h"

#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/FileUtil.h>
#include <tsme/MeUtil.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsEdInput.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

FW_DEFINE_DATABASE(TsFwMetaTable, TsMeObject, "FWMETATABLE")

namespace {

// Returned when a section is not in the table or cannot be opened as a section.
constexpr Fw::Status kNoSection = static_cast<Fw::Status>(5095);
// Returned by ensureValidFilePath once it has posted the missing-file conflict; edit tests for
// this value to let the user find the file.
constexpr Fw::Status kMissingFile = static_cast<Fw::Status>(5092);
// Largest section count dwgInFields accepts from a record.
constexpr std::int32_t kMaxSections = 64;

// The pointer is good only as long as the access object lives, so callers keep both in the same
// scope. Null means the object is not a section, and most loops then pass over it.
TsFwTableSection* sectionForWrite(TsMeWriteAccess& access)
{
    return TsFwTableSection::cast(access.object());
}

std::string attachMessage() { return messageOrDefault("The spreadsheet application cannot be reached.", 228, 3); }

} // namespace

TsFwMetaTable::~TsFwMetaTable() = default;

// The two flags handed on are 1 for arrangement 1 and for orientation 2, and 0 for any other
// value.
Fw::Status TsFwMetaTable::create(const TblDrvSetupData& setup, const DbRef<TsFwSpreadsheet>& spreadsheet,
                                 DbRef<TsFwMetaTable>& table)
{
    auto* t = new TsFwMetaTable(spreadsheet, setup.arrangement == 1 ? 1 : 0, setup.orientation == 2 ? 1 : 0);
    if (t->addToDatabase(1, nullptr) == nullptr) {
        delete t;
        // The spreadsheet object was made for this table, so it is erased when the table cannot be
        // added; otherwise it would stay in the drawing with no table using it.
        FwObjectUtil::eraseObject(spreadsheet.id());
        return static_cast<Fw::Status>(5082);
    }
    table = DbRef<TsFwMetaTable>(t->objectId());
    t->close();
    return Fw::eOk;
}

bool TsFwMetaTable::holds(const TsDbObjectId& section) const
{
    return std::find(mSections.begin(), mSections.end(), section) != mSections.end();
}

// Checks the rule the rest of the class relies on: each id leads to a live section, and the master
// is one of them. An empty list is intact only with a null master; sections A and B with master C
// are not.
bool TsFwMetaTable::sectionsIntact() const
{
    for (const TsDbObjectId& id : mSections) {
        const TsDbObject* s = id.isNull() ? nullptr : tsmePeekObject(id);
        if (s == nullptr || s->isErased() || TsFwTableSection::cast(s) == nullptr)
            return false;
    }
    return mSections.empty() ? mMaster.isNull() : holds(mMaster.id());
}

// Restores what sectionsIntact checks. From A, B, C with B erased and B as master, A and C remain
// in their order and A becomes master. If nothing remains, the master becomes null.
void TsFwMetaTable::dropMissingSections()
{
    assertWriteEnabled();
    backup();
    std::vector<TsDbObjectId> kept;
    for (const TsDbObjectId& id : mSections) {
        const TsDbObject* s = id.isNull() ? nullptr : tsmePeekObject(id);
        if (s != nullptr && !s->isErased() && TsFwTableSection::cast(s) != nullptr)
            kept.push_back(id);
    }
    mSections = std::move(kept);
    if (!holds(mMaster.id()))
        mMaster = mSections.empty() ? DbRef<TsFwTableSection>() : DbRef<TsFwTableSection>(mSections.front());
}

// Finds the spreadsheet object and attaches it to its application. The pointer comes from a
// read-only peek with const cast away, so the caller must already hold write access on
// mSpreadsheet, as the callers here do. A failed attach is posted as a conflict, and there is then
// nothing to release.
Fw::Status TsFwMetaTable::attachLink(TsFwSpreadsheet*& link)
{
    link = TsFwSpreadsheet::cast(const_cast<TsDbObject*>(tsmePeekObject(mSpreadsheet.id())));
    if (link == nullptr)
        return Fw::eGenericError;
    const Fw::Status st = link->attach();
    if (st != Fw::eOk)
        postError(attachMessage(), st);
    return st;
}

// Keeps the active name if the master still has that version, otherwise takes the first. With "M8"
// active and versions "M6" and "M10", the result is "M6"; with no versions the old name is
// returned unchanged.
std::string TsFwMetaTable::versionToActivate() const
{
    std::vector<std::string> names;
    getVersions(names);
    if (std::find(names.begin(), names.end(), mActiveVersionName) != names.end())
        return mActiveVersionName;
    return names.empty() ? mActiveVersionName : names.front();
}

// Writes a new spreadsheet from the sections. The old data is reset first, then the sections fill
// the sheet, and only then are versions announced, the sheet shown and a version activated.
Fw::Status TsFwMetaTable::create()
{
    assertWriteEnabled();
    backup();
    resetData(0);
    TsMeWriteAccess linkAccess(mSpreadsheet.id());
    TsFwSpreadsheet* link = nullptr;
    if (const Fw::Status st = attachLink(link); st != Fw::eOk)
        return st;
    // Once attached, the link must be released on each way out; this keeps the early returns to
    // one line.
    auto fail = [&](Fw::Status st) {
        link->release(0, 0);
        return st;
    };
    if (const Fw::Status st = link->create(); st != Fw::eOk)
        return fail(st);
    // Goes through a copy of the list, because a section's work may reach back into the table, and
    // a change to mSections would invalidate the iterators of a loop over it.
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mSections)) {
        TsMeWriteAccess access(id);
        TsFwTableSection* s = sectionForWrite(access);
        if (s == nullptr)
            continue;
        if (const Fw::Status st = s->create(); st != Fw::eOk)
            return fail(st);
    }
    notifyNewVersions();
    if (const Fw::Status st = link->display(); st != Fw::eOk)
        return fail(st);
    activate(versionToActivate(), 1, 1);
    if (const Fw::Status st = link->release(1, 0); st != Fw::eOk)
        return st;
    // Activating a version can post a conflict, and kLoaded must not cover that up.
    if (mState != kConflict) {
        mState = kLoaded;
        std::int64_t time = 0;
        // Taken after the release, so the stored time is that of the file as the link left it. A
        // later update with checkTime compares against it.
        if (getTimeStamp(time) == Fw::eOk)
            setLastUpdateTime(time);
    }
    return Fw::eOk;
}

// Reads the spreadsheet again. With checkTime nonzero it first compares the file's time with the
// stored one and, if they differ, only posts a pending update; with 0 it reads at once.
Fw::Status TsFwMetaTable::update(int checkTime)
{
    assertWriteEnabled();
    backup();
    // The old conflict has to go first, since getTimeStamp refuses to work while one is posted.
    resetState();
    resetData(0);
    if (const Fw::Status st = ensureValidFilePath(); st != Fw::eOk)
        return st;
    if (checkTime != 0) {
        std::int64_t time = 0;
        if (const Fw::Status st = getTimeStamp(time); st != Fw::eOk)
            return st;
        // Any difference counts, not just a later time, so an older copy put in the file's place
        // is noticed too.
        if (time != mLastUpdate) {
            std::string path;
            if (const auto* link = TsFwSpreadsheet::cast(tsmePeekObject(mSpreadsheet.id())))
                const_cast<TsFwSpreadsheet*>(link)->fullPath(path);
            std::string shortPath;
            if (FileUtil::getShortPath(path, shortPath))
                path = shortPath;
            char buf[1024];
            std::snprintf(buf, sizeof buf,
                          messageOrDefault("The spreadsheet %s changed since the design table was read.", 228, 2),
                          path.c_str());
            setUpdatePending(buf);
            return Fw::eOk;
        }
    }
    // A record naming sections that are not there (a damaged drawing) waits for
    // the user when the drawing opens; an update the user asks for drops them.
    if (!sectionsIntact()) {
        if (checkTime != 0) {
            setUpdatePending(messageOrDefault("The design table's settings changed.", 228, 6));
            return Fw::eOk;
        }
        dropMissingSections();
    }
    TsMeWriteAccess linkAccess(mSpreadsheet.id());
    TsFwSpreadsheet* link = nullptr;
    if (const Fw::Status st = attachLink(link); st != Fw::eOk)
        return st;
    // From here each early return releases the link first, with the same arguments as the normal
    // end.
    if (const Fw::Status st = link->open(false); st != Fw::eOk) {
        link->release(0, 1);
        return st;
    }
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mSections)) {
        TsMeWriteAccess access(id);
        TsFwTableSection* s = sectionForWrite(access);
        if (s == nullptr)
            continue;
        if (const Fw::Status st = s->update(0); st != Fw::eOk) {
            link->release(0, 1);
            return st;
        }
    }
    if (const Fw::Status st = link->release(0, 1); st != Fw::eOk)
        return st;
    std::int64_t time = 0;
    // If a section posted a conflict while reading, no time is returned and the old one stays.
    if (getTimeStamp(time) == Fw::eOk)
        setLastUpdateTime(time);
    // Counterpart of the erase notice that resetData gave earlier: reactors lose the old versions
    // first and get the new ones once the sections are read.
    notifyNewVersions();
    // A table whose sheet names no version has nothing to activate.
    std::vector<std::string> names;
    getVersions(names);
    const Fw::Status activated = names.empty() ? Fw::eOk : activate(versionToActivate(), 1, 1);
    // A conflict posted during activation stays visible; otherwise the table counts as loaded even
    // when activate returned an error, which goes to the caller.
    if (mState != kConflict)
        mState = kLoaded;
    return activated;
}

Fw::Status TsFwMetaTable::edit(int row, int column) { return edit(mMaster, row, column); }

// Opens the spreadsheet for the user at a cell of one section. The section must belong to this
// table, otherwise 5095 is returned.
Fw::Status TsFwMetaTable::edit(const DbRef<TsFwTableSection>& sectionRef, int row, int column)
{
    const auto* section = TsFwTableSection::cast(tsmePeekObject(sectionRef.id()));
    if (section == nullptr || !holds(sectionRef.id()))
        return kNoSection;
    // Only a missing file gives the user a chance to act, through the conflict that
    // ensureValidFilePath has just posted. If the file is not found or the conflict not resolved,
    // the call ends with eOk and no sheet is opened.
    if (const Fw::Status st = ensureValidFilePath(); st != Fw::eOk) {
        if (st != kMissingFile)
            return st;
        // The user may find the file now; the edit goes on only when it is found.
        const auto* conflict = TsFwTableConflict::cast(tsmePeekObject(mConflict.id()));
        if (conflict == nullptr || conflict->resolveNow() == 0)
            return Fw::eOk;
        if (resolveConflict() != Fw::eOk)
            return Fw::eOk;
    }
    // Row 0 stands for no particular cell: the section supplies both numbers, so the column passed
    // in does not count either.
    if (row == 0)
        section->startingCell(row, column);
    const std::string sheet = section->sheetName();
    TsMeWriteAccess linkAccess(mSpreadsheet.id());
    TsFwSpreadsheet* link = nullptr;
    if (const Fw::Status st = attachLink(link); st != Fw::eOk)
        return st;
    if (const Fw::Status st = link->open(true); st != Fw::eOk) {
        link->release(0, 0);
        return st;
    }
    // A cell is selected only if the section's sheet could be activated; if not, the spreadsheet
    // is still displayed.
    if (link->activateSheet(sheet) == Fw::eOk)
        if (const Fw::Status st = link->selectCell(row, column); st != Fw::eOk) {
            link->release(0, 0);
            return st;
        }
    // The result of display is kept, because the release that follows must not hide it from the
    // caller.
    const Fw::Status shown = link->display();
    link->release(0, 0);
    return shown;
}

// Adds one more section to a table and its spreadsheet without rewriting the others. A section
// already held is left alone and reported as eOk.
Fw::Status TsFwMetaTable::append(const DbRef<TsFwTableSection>& section)
{
    if (holds(section.id()))
        return Fw::eOk;
    // Tested before resetState, which would erase the conflict and with it the reason for
    // refusing.
    if (mState == kConflict)
        return Fw::eGenericError;
    // The section joins the table before the spreadsheet is touched, so a failure further down
    // leaves it in mSections and the state short of kLoaded.
    addSection(section, 0);
    resetState();
    TsMeWriteAccess linkAccess(mSpreadsheet.id());
    TsFwSpreadsheet* link = nullptr;
    if (const Fw::Status st = attachLink(link); st != Fw::eOk)
        return st;
    if (const Fw::Status st = link->open(false); st != Fw::eOk) {
        link->release(0, 0);
        return st;
    }
    TsMeWriteAccess access(section.id());
    TsFwTableSection* s = sectionForWrite(access);
    Fw::Status st = s != nullptr ? s->append() : kNoSection;
    if (st == Fw::eOk)
        st = link->display();
    if (st != Fw::eOk) {
        link->release(0, 0);
        return st;
    }
    if (const Fw::Status released = link->release(1, 0); released != Fw::eOk)
        return released;
    mState = kLoaded;
    return Fw::eOk;
}

// Lets the sections write their data into the open spreadsheet. The first error ends the loop, but
// the release still takes place, and that first error is returned ahead of one from the release.
Fw::Status TsFwMetaTable::populateSpreadsheet()
{
    TsMeWriteAccess linkAccess(mSpreadsheet.id());
    TsFwSpreadsheet* link = nullptr;
    if (const Fw::Status st = attachLink(link); st != Fw::eOk)
        return st;
    Fw::Status st = link->open(false);
    for (std::size_t i = 0; st == Fw::eOk && i < mSections.size(); ++i) {
        TsMeWriteAccess access(mSections[i]);
        if (TsFwTableSection* s = sectionForWrite(access))
            st = s->populateSpreadsheet();
    }
    const Fw::Status released = link->release(0, 0);
    return st != Fw::eOk ? st : released;
}

// Stops at the first section with an invalid version, so later ones are not looked at.
Fw::Status TsFwMetaTable::validateVersions()
{
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mSections)) {
        TsMeWriteAccess access(id);
        TsFwTableSection* s = sectionForWrite(access);
        if (s == nullptr)
            continue;
        if (const Fw::Status st = s->validateVersions(); st != Fw::eOk)
            return st;
    }
    return Fw::eOk;
}

// Sections are addressed by version name, not id, since each has version objects of its own. The
// name is stored only after the whole list has accepted it; on an error the old name stays, while
// sections before the failing one are already switched.
Fw::Status TsFwMetaTable::activate(const std::string& name, int apply, int notify)
{
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mSections)) {
        TsMeWriteAccess access(id);
        TsFwTableSection* s = sectionForWrite(access);
        if (s == nullptr)
            continue;
        if (const Fw::Status st = s->activate(name, apply); st != Fw::eOk)
            return st;
    }
    assertWriteEnabled();
    backup();
    mActiveVersionName = name;
    if (notify != 0) {
        // Reactors get the master's version; the id stays null if there is no master.
        TsDbObjectId active;
        if (const auto* master = TsFwTableSection::cast(tsmePeekObject(mMaster.id())))
            active = master->activeVersion();
        for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
            r->onTableVersionActivated(objectId(), active, 0);
    }
    return Fw::eOk;
}

// Reports the master's versions to each reactor, as added or as erased. Callers changing the
// master or clearing its data must send the erase notice first, while the old versions can still
// be read.
void TsFwMetaTable::notifyVersions(bool added) const
{
    const auto* master = TsFwTableSection::cast(tsmePeekObject(mMaster.id()));
    if (master == nullptr || master->versions().empty())
        return;
    // A copy, so that a reactor which changes the master's versions does not disturb the loops.
    const std::vector<TsDbObjectId> versions = master->versions();
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        for (const TsDbObjectId& v : versions) {
            if (added)
                r->onTableVersionAdded(objectId(), v, 0);
            else
                r->onTableVersionErased(objectId(), v, 0);
        }
}

// Having no conflict counts as resolved.
Fw::Status TsFwMetaTable::resolveConflict()
{
    if (mConflict.isNull())
        return Fw::eOk;
    TsMeWriteAccess access(mConflict.id());
    auto* c = TsFwTableConflict::cast(access.object());
    return c != nullptr ? c->resolveConflict() : Fw::eOk;
}

// Null is an error, while a section already held is eOk, so adding twice does no harm. The notify
// flag matters only when the section becomes master.
Fw::Status TsFwMetaTable::addSection(const DbRef<TsFwTableSection>& section, int notify)
{
    if (section.isNull())
        return Fw::eGenericError;
    if (holds(section.id()))
        return Fw::eOk;
    assertWriteEnabled();
    backup();
    mSections.push_back(section.id());
    // The first section in the list becomes the master, which keeps the rule that a table with
    // sections has one. It is pushed beforehand, so setMasterSection finds it held and does not
    // add it again.
    if (mSections.size() == 1)
        setMasterSection(section, notify);
    TsMeWriteAccess access(section.id());
    // Gives the section its reference back to this table; a feature section, for one, is
    // constructed without it.
    if (TsFwTableSection* s = sectionForWrite(access))
        s->setTable(DbRef<TsFwMetaTable>(objectId()));
    return Fw::eOk;
}

// Makes a section the master and adds it to the list if needed, so the master is one of mSections.
// Naming the present master again changes nothing and sends no notice.
Fw::Status TsFwMetaTable::setMasterSection(const DbRef<TsFwTableSection>& section, int notify)
{
    if (section.isNull())
        return Fw::eGenericError;
    if (section.id() == mMaster.id())
        return Fw::eOk;
    assertWriteEnabled();
    backup();
    // Has to come before mMaster changes, because the versions to report are read from the old
    // master.
    notifyEraseVersions();
    if (!holds(section.id())) {
        mSections.push_back(section.id());
        TsMeWriteAccess access(section.id());
        if (TsFwTableSection* s = sectionForWrite(access))
            s->setTable(DbRef<TsFwMetaTable>(objectId()));
    }
    mMaster = section;
    if (notify != 0)
        notifyNewVersions();
    return Fw::eOk;
}

// Takes the section off the list but does not erase the object, unlike the overload that takes a
// class.
Fw::Status TsFwMetaTable::removeSection(const DbRef<TsFwTableSection>& section, int notify)
{
    if (!holds(section.id()))
        return Fw::eOk;
    assertWriteEnabled();
    backup();
    // Cleared here so that the test below can tell that a new master is needed: removing A from A,
    // B, C with master A makes B the master, while removing C leaves A in place.
    if (mMaster.id() == section.id())
        mMaster = DbRef<TsFwTableSection>();
    mSections.erase(std::remove(mSections.begin(), mSections.end(), section.id()), mSections.end());
    if (mMaster.isNull() && !mSections.empty())
        setMasterSection(DbRef<TsFwTableSection>(mSections.front()), notify);
    return Fw::eOk;
}

// Removes and erases the sections of one class; a null class matches every section that can be
// opened.
Fw::Status TsFwMetaTable::removeSection(const TsRxClass* cls, int notify)
{
    // The matching ids are collected first, so erasing from mSections does not disturb the search.
    std::vector<TsDbObjectId> gone;
    getSections(cls, gone);
    if (gone.empty())
        return Fw::eOk;
    assertWriteEnabled();
    backup();
    for (const TsDbObjectId& id : gone) {
        if (mMaster.id() == id)
            mMaster = DbRef<TsFwTableSection>();
        mSections.erase(std::remove(mSections.begin(), mSections.end(), id), mSections.end());
        FwObjectUtil::eraseObject(id);
    }
    if (!mSections.empty())
        setMasterSection(DbRef<TsFwTableSection>(mSections.front()), notify);
    return Fw::eOk;
}

// Appends to out without clearing it. Ids that lead to no object are left out.
Fw::Status TsFwMetaTable::getSections(const TsRxClass* cls, std::vector<TsDbObjectId>& out) const
{
    for (const TsDbObjectId& id : mSections) {
        const TsDbObject* s = tsmePeekObject(id);
        if (s != nullptr && (cls == nullptr || s->isKindOf(cls)))
            out.push_back(id);
    }
    return Fw::eOk;
}

// For sections A, B, C the one before C is B. A has none and gives eGenericError, and a section
// outside the table gives 5095; in both cases previous is left untouched.
Fw::Status TsFwMetaTable::previousSection(const TsDbObjectId& section, TsDbObjectId& previous) const
{
    const auto it = std::find(mSections.begin(), mSections.end(), section);
    if (it == mSections.end())
        return kNoSection;
    if (it == mSections.begin())
        return Fw::eGenericError;
    previous = *(it - 1);
    return Fw::eOk;
}

void TsFwMetaTable::setConcatenated(int value)
{
    // Compared as true or false, so going from 1 to 2 is no change and posts nothing.
    if ((value != 0) == (mConcatenated != 0))
        return;
    assertWriteEnabled();
    backup();
    mConcatenated = value != 0 ? 1 : 0;
    // The setting concerns how several sections are laid out together, so a table with one section
    // or none needs no update.
    if (mSections.size() > 1)
        setUpdatePending(messageOrDefault("The design table's settings changed.", 228, 6));
}

void TsFwMetaTable::setVersionsAcrossTop(int value)
{
    if ((value != 0) == (mVersionsAcrossTop != 0))
        return;
    assertWriteEnabled();
    backup();
    mVersionsAcrossTop = value != 0 ? 1 : 0;
    // Unlike the concatenated setting, this one affects a single section too.
    if (!mSections.empty())
        setUpdatePending(messageOrDefault("The design table's settings changed.", 228, 6));
}

Fw::Status TsFwMetaTable::getActiveVersion(std::string& name) const
{
    name = mActiveVersionName;
    return Fw::eOk;
}

// The master speaks for the whole table. Without one, names is left as it came and the result is
// still eOk.
Fw::Status TsFwMetaTable::getVersions(std::vector<std::string>& names) const
{
    if (const auto* master = TsFwTableSection::cast(tsmePeekObject(mMaster.id())))
        master->getVersions(names);
    return Fw::eOk;
}

// A table is global when the database's parameter manager names it as its own table.
int TsFwMetaTable::isGlobal() const
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(database()).id()));
    return mgr != nullptr && mgr->table().id() == objectId() ? 1 : 0;
}

// Takes over the conflict object, which must come from new: it is deleted here if the database
// refuses it and belongs to the database otherwise. The caller must not use the pointer
// afterwards.
Fw::Status TsFwMetaTable::postConflict(TsFwTableConflict* conflict)
{
    assertWriteEnabled();
    backup();
    if (conflict == nullptr)
        return Fw::eGenericError;
    conflict->setTable(DbRef<TsFwMetaTable>(objectId()));
    // The new conflict is added before the old one is erased, so a failure here leaves the old one
    // in force.
    if (conflict->addToDatabase(0, database()) == nullptr) {
        delete conflict;
        return Fw::eGenericError;
    }
    const TsDbObjectId id = conflict->objectId();
    conflict->close();
    // One conflict at a time: the new one takes the place of the old.
    if (!mConflict.isNull())
        FwObjectUtil::eraseObject(mConflict.id());
    mConflict.setId(id);
    mState = kConflict;
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        r->onTableConflictPosted(objectId(), 0);
    return Fw::eOk;
}

// The first error stays. Later ones, often only its consequences, are dropped with eOk until
// resetState clears the conflict.
Fw::Status TsFwMetaTable::postError(const std::string& message, Fw::Status status)
{
    if (!mConflict.isNull())
        return Fw::eOk;
    return postConflict(new TsFwTableError(DbRef<TsFwMetaTable>(objectId()), status, message));
}

// Unlike postError this replaces an error already posted, but not an earlier pending update, whose
// message is kept.
Fw::Status TsFwMetaTable::setUpdatePending(const std::string& message)
{
    if (!mConflict.isNull()) {
        const TsDbObject* c = tsmePeekObject(mConflict.id());
        if (c == nullptr || TsFwUpdatePending::cast(c) != nullptr)
            return Fw::eOk;
    }
    return postConflict(new TsFwUpdatePending(DbRef<TsFwMetaTable>(objectId()), Fw::eOk, message));
}

Fw::Status TsFwMetaTable::setLastUpdateTime(std::int64_t time)
{
    assertWriteEnabled();
    backup();
    mLastUpdate = time;
    return Fw::eOk;
}

Fw::Status TsFwMetaTable::setActiveVersionName(const std::string& name)
{
    // With a master the name follows from activate, so setting it directly is refused.
    if (!mMaster.isNull())
        return Fw::eGenericError;
    assertWriteEnabled();
    backup();
    mActiveVersionName = name;
    return Fw::eOk;
}

// Returns the table to not loaded and erases its conflict. Reactors hear of it only if there was a
// conflict to clear.
void TsFwMetaTable::resetState()
{
    assertWriteEnabled();
    backup();
    mState = kNotLoaded;
    if (!mConflict.isNull()) {
        FwObjectUtil::eraseObject(mConflict.id());
        mConflict = DbRef<TsFwTableConflict>();
        for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
            r->onTableReset(objectId(), 0);
    }
}

void TsFwMetaTable::resetData(int keep)
{
    // Sent before the sections are reset, while the master still has the versions to report.
    notifyEraseVersions();
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mSections)) {
        TsMeWriteAccess access(id);
        if (TsFwTableSection* s = sectionForWrite(access))
            s->resetData(keep);
    }
}

// Reads the file's modification time in nanoseconds: 5 seconds and 7 nanoseconds give 5000000007.
// Fails while a conflict is posted, for an empty path and for a file that cannot be opened.
Fw::Status TsFwMetaTable::getTimeStamp(std::int64_t& time) const
{
    if (!mConflict.isNull())
        return Fw::eGenericError;
    auto* link = TsFwSpreadsheet::cast(const_cast<TsDbObject*>(tsmePeekObject(mSpreadsheet.id())));
    if (link == nullptr)
        return Fw::eGenericError;
    std::string path;
    if (const Fw::Status st = link->fullPath(path); st != Fw::eOk)
        return st;
    // Non-blocking: a FIFO named as the workbook must not hang the host.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fw::eGenericError;
    struct stat st{};
    // Asks the open descriptor rather than the path, so the answer is about the very file that was
    // opened. A directory, FIFO or device is refused.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok)
        return Fw::eGenericError;
    // Nanoseconds: a file written again within the same second is a changed file.
    time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return Fw::eOk;
}

// Either accepts the stored path, replaces it with one found by file name, or posts a missing-file
// conflict and returns 5092.
Fw::Status TsFwMetaTable::ensureValidFilePath()
{
    auto* link = TsFwSpreadsheet::cast(const_cast<TsDbObject*>(tsmePeekObject(mSpreadsheet.id())));
    if (link == nullptr)
        return Fw::eGenericError;
    std::string path;
    if (const Fw::Status st = link->fullPath(path); st != Fw::eOk)
        return st;
    if (FileUtil::isUserFileNameValid(path))
        return Fw::eOk;
    // The same file name on the host's support paths takes the file's place.
    const std::string name = FileUtil::stripPathInformation(path);
    char found[1024] = {};
    if (!name.empty() && tsedFindFile(name.c_str(), found, sizeof found) == TSRT_NORM) {
        // The link was only peeked at so far; storing the new path needs write access.
        TsMeWriteAccess access(mSpreadsheet.id());
        if (auto* l = TsFwSpreadsheet::cast(access.object()))
            return l->setFullPath(found);
    }
    const std::string message = messageOrDefault("The design table's spreadsheet file is missing: ", 228, 1) + path;
    // Goes straight to postConflict, so it takes the place of a conflict already posted, where
    // postError would have kept the old one.
    postConflict(new TsFwMissingLink(DbRef<TsFwMetaTable>(objectId()), kMissingFile, message, path));
    return kMissingFile;
}

// The table takes its spreadsheet, sections and conflict with it when erased. During undo, a
// transaction abort or an unerase only the table itself is handled, since those bring each object
// back through its own record.
Tsrn::ErrorStatus TsFwMetaTable::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        const Tsrn::ErrorStatus es = TsMeObject::subErase(erasing);
        if (es != Tsrn::eOk)
            return es;
        FwObjectUtil::eraseObject(mSpreadsheet.id());
        // Must come before the sections are erased, because the versions are read from the master.
        notifyEraseVersions();
        for (const TsDbObjectId& id : mSections)
            FwObjectUtil::eraseObject(id);
        FwObjectUtil::eraseObject(mConflict.id());
        return Tsrn::eOk;
    }
    return TsMeObject::subErase(erasing);
}

// Writes the fields in the order dwgInFields reads them; a change to one needs the same change in
// the other.
Tsrn::ErrorStatus TsFwMetaTable::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mSpreadsheet.dwgOutFields(filer);
    filer->writeBool(mConcatenated != 0);
    filer->writeBool(mVersionsAcrossTop != 0);
    // Seconds as 32 bits, then the nanoseconds within the second.
    filer->writeUInt32(static_cast<std::uint32_t>(mLastUpdate / 1000000000));
    // A time of 5000000007 is written as 5 and then 7, and put together again on reading.
    filer->writeInt32(static_cast<std::int32_t>(mLastUpdate % 1000000000));
    filer->writeInt32(static_cast<std::int32_t>(mSections.size()));
    for (const TsDbObjectId& id : mSections)
        filer->writeSoftPointerId(id);
    mMaster.dwgOutFields(filer);
    MeUtil::writeTsMeString(filer, mActiveVersionName);
    // The state is not saved to a file, so a table from an opened drawing starts as not loaded.
    // The conflict reference goes only into undo records, where the state must get its object
    // back.
    if (filer->filerType() != TsDb::kFileFiler) {
        filer->writeInt32(mState);
        if (filer->filerType() == TsDb::kUndoFiler)
            mConflict.dwgOutFields(filer);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwMetaTable::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mSpreadsheet.dwgInFields(filer);
    bool concatenated = false, across = true;
    std::uint32_t time = 0;
    std::int32_t nanos = 0, n = 0;
    filer->readBool(&concatenated);
    filer->readBool(&across);
    filer->readUInt32(&time);
    filer->readInt32(&nanos);
    // A negative count or one above 64 is refused before mSections is cleared.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxSections) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mSections.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        mSections.push_back(id);
    }
    mMaster.dwgInFields(filer);
    MeUtil::readTsMeString(filer, mActiveVersionName);
    mConcatenated = concatenated ? 1 : 0;
    mVersionsAcrossTop = across ? 1 : 0;
    // A nanosecond part outside 0 to 999999999 would spill into the seconds, so it is taken as 0.
    mLastUpdate = static_cast<std::int64_t>(time) * 1000000000 + (nanos >= 0 && nanos < 1000000000 ? nanos : 0);
    mState = kNotLoaded;
    if (filer->filerType() != TsDb::kFileFiler) {
        filer->readInt32(&mState);
        if (filer->filerType() == TsDb::kUndoFiler)
            mConflict.dwgInFields(filer);
    }
    return filer->filerStatus();
}

// --- cloning -----------------------------------------------------------------------

Tsrn::ErrorStatus TsFwMetaTable::cloneParts(bool wblock, TsDbIdMapping& idMap) const
{
    // Clones the sections in order and then the spreadsheet, stopping at the first error, so a
    // copied table does not share them with its source.
    Tsrn::ErrorStatus es = Tsrn::eOk;
    for (std::size_t i = 0; es == Tsrn::eOk && i < mSections.size(); ++i)
        es = TsFwTableSection::cloneReferenced(mSections[i], wblock, idMap);
    return es == Tsrn::eOk ? TsFwTableSection::cloneReferenced(mSpreadsheet.id(), wblock, idMap) : es;
}

// Copies the table and then its parts. The copy may come back null without an error, and then
// there is nothing to mark.
Tsrn::ErrorStatus TsFwMetaTable::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                           int isPrimary) const
{
    Tsrn::ErrorStatus es = TsMeObject::deepClone(owner, clone, idMap, isPrimary);
    if (es == Tsrn::eOk)
        es = cloneParts(false, idMap);
    auto* copy = TsFwMetaTable::cast(clone);
    if (es != Tsrn::eOk || copy == nullptr)
        return es;
    // A clone the editor reactor is following takes its context from there; otherwise the id
    // mapping supplies it.
    const TsDb::DeepCloneType type =
        TsFwEditorReactor::dcInProgress() ? TsFwEditorReactor::dcContext() : idMap.deepCloneContext();
    // An inserted table must be updated in its new drawing. A copy of a table in conflict gets a
    // pending update of its own, because mConflict travels only through undo records and the copy
    // would have the state without the object.
    if (type == TsDb::kDcInsert || type == TsDb::kDcInsertCopy)
        copy->setUpdatePending(messageOrDefault("The design table was inserted: update it.", 228, 4));
    else if (mState == kConflict)
        copy->setUpdatePending(messageOrDefault("The design table was copied from a table in conflict.", 228, 7));
    return Tsrn::eOk;
}

// Same steps as deepClone, with the parts cloned in wblock mode.
Tsrn::ErrorStatus TsFwMetaTable::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                             int isPrimary) const
{
    Tsrn::ErrorStatus es = TsMeObject::wblockClone(owner, clone, idMap, isPrimary);
    if (es == Tsrn::eOk)
        es = cloneParts(true, idMap);
    auto* copy = TsFwMetaTable::cast(clone);
    if (es != Tsrn::eOk || copy == nullptr)
        return es;
    const TsDb::DeepCloneType type =
        TsFwEditorReactor::dcInProgress() ? TsFwEditorReactor::dcContext() : idMap.deepCloneContext();
    // Only a table brought in by binding or inserting an external reference is marked; other
    // wblock copies are left as they are.
    if (type == TsDb::kDcXrefBind || type == TsDb::kDcXrefInsert)
        copy->setUpdatePending(messageOrDefault("The design table came from an external reference: update it.", 228, 5));
    return Tsrn::eOk;
}
