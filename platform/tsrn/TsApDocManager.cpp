/*
 * Holds the session's open drawings, decides which one is current and tells reactors, modules and
 * the editor about changes. New and opened drawings both enter through adopt, which stores the
 * document, makes it current and announces it; closeDocument takes it out again. The current
 * document and the working database are set together, and the drawing variables are brought in
 * step before reactors hear which document became current. Locks keep a stack of earlier modes in
 * the document, and reactors can veto them through flags that notifyAll collects.
 */
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnUndoNames.h>
#include <tsrn/TsRnXrefs.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDxfIn.h>
#include <tsdb/TsDbProxyObject.h>
#include <tsdb/TsRxClass.h>
#include <fileio/FileIoCheck.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Walks a copy of the list, because a reactor may add or remove reactors while it is called. One
// removed meanwhile is skipped without being touched, and one added waits for the next event. A
// veto does not stop the round: the rest are still called, and the answer is true if any reactor
// called had its flag set.
template <typename F>
bool notifyAll(std::vector<TsApDocManagerReactor*>& reactors, F f)
{
    bool vetoed = false;
    std::vector<TsApDocManagerReactor*> copy = reactors;
    for (TsApDocManagerReactor* r : copy) {
        if (std::find(reactors.begin(), reactors.end(), r) == reactors.end())
            continue;
        f(r);
        vetoed = vetoed || r->isVetoing();
    }
    return vetoed;
}

// Whether the reader kept this object as a proxy only because no loaded module
// registers its class: the object is whole and is written back as it was read.
bool keptForUnloadedModule(TsDbDatabase* db, const TsDbLoadProblem& p)
{
    static const std::string kNote = "is not registered; kept as a proxy";
    // A class that is registered by now rules this case out. The message is compared by its
    // ending, and the size test before it keeps the subtraction from going below zero.
    if (tsrxClassByName(p.className.c_str()) != nullptr || p.message.size() < kNote.size() ||
        p.message.compare(p.message.size() - kNote.size(), kNote.size(), kNote) != 0)
        return false;
    TsDbObjectId id;
    TsDbObject* obj = nullptr;
    if (db->getTsDbObjectId(id, false, p.handle) != Tsrn::eOk ||
        tsdbOpenObject(obj, id, TsDb::kForRead, true) != Tsrn::eOk)
        return false;
    const auto* proxy = TsDbProxyObject::cast(obj);
    // The proxy must stand for the very class the problem names. The result is worked out before
    // the object is closed.
    const bool kept = proxy != nullptr && proxy->originalClassName() == p.className;
    obj->close();
    return kept;
}

// Says what the reader repaired or left out (the next save makes it final), apart from
// the objects of modules not loaded, which are no damage: they are counted by class.
void reportOpen(const std::string& fileName, TsDbDatabase* db)
{
    std::vector<const TsDbLoadProblem*> damage;
    std::vector<std::pair<std::string, int>> proxies;
    for (const TsDbLoadProblem& p : db->loadProblems()) {
        if (!keptForUnloadedModule(db, p)) {
            damage.push_back(&p);
            continue;
        }
        // A linear search over a vector keeps the classes in the order they first appear in the
        // load problems.
        auto it = std::find_if(proxies.begin(), proxies.end(), [&](const auto& c) { return c.first == p.className; });
        if (it == proxies.end())
            proxies.emplace_back(p.className, 1);
        else
            ++it->second;
    }
    std::string text;
    if (!damage.empty()) {
        text += "Drawing " + fileName + " was damaged; " + std::to_string(damage.size()) +
                " problem(s) repaired on open:\n";
        for (const TsDbLoadProblem* p : damage)
            text += "  " + p->message + "\n";
    }
    for (const auto& [cls, n] : proxies)
        text += std::to_string(n) + (n == 1 ? " object" : " objects") + " of class " + cls +
                " kept as a proxy: its module is not loaded\n";
    TsRnOutput::instance().write(text);
}

} // namespace

void TsApDocManagerReactor::veto() { mVeto = true; }

TsApDocument::TsApDocument(std::unique_ptr<TsDbDatabase> db, const std::string& fileName, const std::string& title)
    : mDb(std::move(db)), mFileName(fileName), mTitle(title)
{
}

TsApDocument::~TsApDocument() = default;

void TsApDocument::setFileName(const std::string& fileName)
{
    mFileName = fileName;
    // The title is the last part of the path: "/work/plan.dwg" gives "plan.dwg".
    mTitle = fs::path(fileName).filename().string();
}

TsAp::DocLockMode TsApDocument::lockMode(bool) const { return mLock; }

TsApDocManager& TsApDocManager::instance()
{
    static TsApDocManager m;
    return m;
}

TsApDocManager* tsDocManagerPtr() { return &TsApDocManager::instance(); }

TsDbDatabase* tsrnCurrentDatabase()
{
    TsApDocument* d = TsApDocManager::instance().curDocument();
    return d ? d->database() : nullptr;
}

// Chooses between the current document's drawing and the working database, which may have been set
// to something else. A working database that is not a reference of this document is passed over in
// favour of the document's own drawing.
TsDbDatabase* tsrnPickDatabase()
{
    TsDbDatabase* own = tsrnCurrentDatabase();
    TsDbDatabase* working = tsdbWorkingDatabase();
    if (own == nullptr || working == nullptr || working == own)
        return own;
    // Only a drawing loaded as one of the document's own references is edited in place.
    const TsDbObjectId block = working->xrefBlockId();
    return !block.isNull() && block.database() == own ? working : own;
}

TsApDocument* TsApDocManager::document(const TsDbDatabase* db) const
{
    for (const auto& d : mDocs)
        if (d->database() == db)
            return d.get();
    return nullptr;
}

std::vector<TsApDocument*> TsApDocManager::documents() const
{
    std::vector<TsApDocument*> r;
    for (const auto& d : mDocs)
        r.push_back(d.get());
    return r;
}

// Keeps the drawing-name variables in step with the current document.
static void syncDocVars(TsApDocument* doc)
{
    TsRnSysVars& v = TsRnSysVars::instance();
    if (doc == nullptr) {
        v.setInternal("DWGNAME", TsRnVarValue::ofString(""));
        v.setInternal("DWGPREFIX", TsRnVarValue::ofString(""));
        v.setInternal("DWGTITLED", TsRnVarValue::ofShort(0));
        v.setInternal("DBMOD", TsRnVarValue::ofShort(0));
        return;
    }
    v.setInternal("DWGNAME", TsRnVarValue::ofString(doc->docTitle()));
    std::string prefix;
    if (doc->isTitled()) {
        // "/work/a/plan.dwg" gives "/work/a/". A file directly under the root already has the
        // prefix "/", which must not be doubled.
        prefix = fs::absolute(doc->fileName()).parent_path().string();
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
    }
    v.setInternal("DWGPREFIX", TsRnVarValue::ofString(prefix));
    v.setInternal("DWGTITLED", TsRnVarValue::ofShort(doc->isTitled() ? 1 : 0));
    v.setInternal("DBMOD", TsRnVarValue::ofShort(doc->database() && doc->database()->isDbModified() ? 1 : 0));
}

void tsrnSyncDocumentVariables() { syncDocVars(TsApDocManager::instance().curDocument()); }

// Takes ownership of the document and makes it current. Reactors hear of the start before the
// document is in the list, and of its creation only when the current document, the working
// database and the variables agree, so they can query any of these. Modules come last and find the
// drawing fully set up.
TsApDocument* TsApDocManager::adopt(std::unique_ptr<TsApDocument> doc)
{
    // Taken before the move, after which doc is null.
    TsApDocument* raw = doc.get();
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentCreateStarted(raw); });
    mDocs.push_back(std::move(doc));
    TsApDocument* previous = mCurrent;
    if (previous)
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentToBeDeactivated(previous); });
    mCurrent = raw;
    tsdbSetWorkingDatabase(raw->database());
    // UNDO Control None holds for every drawing of the session.
    if ((TsRnSysVars::instance().getInt("UNDOCTL", 5) & 1) == 0)
        raw->database()->setUndoRecording(false);
    syncDocVars(raw);
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentCreated(raw); });
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentBecameCurrent(raw); });
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentActivated(raw); });
    // Modules learn about the drawing.
    for (TsRnModule* m : TsRnModules::instance().modules())
        TsRnModules::instance().send(m, TsRx::kDrawingLoaded);
    return raw;
}

TsApDocument* TsApDocManager::newDocument(std::string* error)
{
    auto db = std::make_unique<TsDbDatabase>(true);
    // The counter does not go down when a drawing closes, so titles are not used twice within a
    // session: Drawing1.dwg, Drawing2.dwg and so on.
    const std::string title = "Drawing" + std::to_string(++mNewCount) + ".dwg";
    // Whatever the database did while being set up must not count as an edit or be open to undo.
    db->setDbModified(false);
    db->clearUndo();
    return adopt(std::make_unique<TsApDocument>(std::move(db), std::string(), title));
}

// Answers null on failure, with the reason in error when the caller passed one. Until adopt the
// database belongs to this function alone, so a file that cannot be read leaves the open documents
// and the current one as they were.
TsApDocument* TsApDocManager::openDocument(const std::string& fileName, std::string* error)
{
    std::error_code ec;
    // The size is the reader's to judge; a folder or a device is refused here by name.
    std::string why;
    switch (FileIoCheck::check(fileName, UINTMAX_MAX, &why)) {
    case FileIoCheck::kOk:
        break;
    case FileIoCheck::kMissing:
        if (error)
            *error = "cannot open drawing " + fileName + ": no such file";
        return nullptr;
    default:
        if (error)
            *error = "cannot open drawing " + why;
        return nullptr;
    }
    const std::string full = fs::absolute(fileName, ec).string();
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginDwgOpen(full.c_str()); });
    // A DXF file gives its entities to a new drawing.
    std::string ext = fs::path(full).extension().string();
    // The unsigned char matters: tolower is undefined for negative values, which bytes outside
    // ASCII can have. Thanks to the lower case ".DXF" is recognised too.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool dxf = ext == ".dxf";
    auto db = std::make_unique<TsDbDatabase>(dxf);
    std::string dxfWhy;
    const Tsrn::ErrorStatus es = dxf ? tsdbReadDxfFile(db.get(), full, dxfWhy) : db->readDwgFile(full.c_str());
    if (es != Tsrn::eOk) {
        if (error) {
            const std::string& why = dxf ? dxfWhy : db->lastErrorMessage();
            *error = "cannot open drawing " + fileName + ": " + why;
            // When the reader gives no reason of its own, the text of the status code stands in
            // for it.
            if (why.empty())
                *error += Tsrn::errorStatusText(es);
        }
        return nullptr;
    }
    reportOpen(fileName, db.get());
    TsRnXrefs::resolveAll(db.get());
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->endDwgOpen(full.c_str()); });
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->dwgFileOpened(db.get(), full.c_str()); });
    // Comes after the references are resolved and the editor's reactors have run, so that changes
    // made while opening do not mark the drawing as modified or land in its undo history.
    db->setDbModified(false);
    db->clearUndo();
    // The database is moved into the document next, but openComplete still needs its address.
    TsDbDatabase* raw = db.get();
    auto doc = std::make_unique<TsApDocument>(std::move(db), full, fs::path(full).filename().string());
    TsApDocument* d = adopt(std::move(doc));
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->openComplete(raw); });
    return d;
}

Tsrn::ErrorStatus TsApDocManager::closeDocument(TsApDocument* doc)
{
    auto it = std::find_if(mDocs.begin(), mDocs.end(), [&](const auto& d) { return d.get() == doc; });
    if (it == mDocs.end())
        return Tsrn::eInvalidInput;
    // The modules see the drawing go while it is still current.
    TsApDocument* previous = mCurrent;
    mCurrent = doc;
    tsdbSetWorkingDatabase(doc->database());
    for (TsRnModule* m : TsRnModules::instance().modules())
        TsRnModules::instance().send(m, TsRx::kDrawingUnloaded);
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
    // Copied because documentDestroyed is sent when the document no longer exists.
    const std::string name = doc->fileName();
    // Taking ownership first keeps the document alive past its list entry, until the current
    // document and the working database have moved on.
    std::unique_ptr<TsApDocument> owned = std::move(*it);
    mDocs.erase(it);
    // Closing a document in the background gives the current place back to the earlier one. If the
    // current one closes, the last in the list follows: of A, B and C, closing C while it is
    // current leaves B current.
    mCurrent = previous == doc ? (mDocs.empty() ? nullptr : mDocs.back().get()) : previous;
    tsdbSetWorkingDatabase(mCurrent ? mCurrent->database() : nullptr);
    TsDbDatabase* closing = owned->database();
    owned.reset();
    TsRnXrefs::release(closing);
    TsRnUndoNames::forget(closing);
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentDestroyed(name.c_str()); });
    syncDocVars(mCurrent);
    if (mCurrent)
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentBecameCurrent(mCurrent); });
    return Tsrn::eOk;
}

void TsApDocManager::closeAll()
{
    // A document in the list is never refused by closeDocument, so each turn shortens the list and
    // the loop ends.
    while (!mDocs.empty())
        closeDocument(mDocs.back().get());
}

void TsApDocManager::resetSession()
{
    closeAll();
    // The next new drawing is called Drawing1.dwg again.
    mNewCount = 0;
    mActivationBlocks = 0;
    mAppContext = 0;
}

// Asks the reactors twice, before and after the change, and a veto in either round ends with
// eVetoed and the old mode in force. The old mode goes on the document's stack, so locks can nest:
// two locks need two unlocks, and the first unlock brings back the mode of the outer lock.
Tsrn::ErrorStatus TsApDocManager::lockDocument(TsApDocument* doc, TsAp::DocLockMode mode, const char* globalCmdName,
                                               const char* localCmdName, bool)
{
    // Accepts only a document this manager holds. The test reads the document itself, so doc must
    // point to one that still exists.
    if (doc == nullptr || document(doc->database()) != doc)
        return Tsrn::eInvalidInput;
    const char* cmd = globalCmdName ? globalCmdName : "";
    const TsAp::DocLockMode old = doc->mLock;
    // The flags stay set in the reactors, so one raised during an earlier event would otherwise
    // count against this lock.
    for (auto* r : mReactors)
        r->mVeto = false;
    bool vetoed = notifyAll(mReactors, [&](TsApDocManagerReactor* r) {
        r->documentLockModeWillChange(doc, old, mode, old, cmd);
    });
    if (!vetoed) {
        doc->mLockStack.push_back(old);
        doc->mLock = mode;
        vetoed = notifyAll(mReactors, [&](TsApDocManagerReactor* r) {
            r->documentLockModeChanged(doc, old, mode, mode, cmd);
        });
        if (vetoed) {
            // The mode was already in force when the second round vetoed it, so it is taken back
            // from the stack.
            doc->mLock = doc->mLockStack.back();
            doc->mLockStack.pop_back();
        }
    }
    for (auto* r : mReactors)
        r->mVeto = false;
    if (vetoed) {
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentLockModeChangeVetoed(doc, cmd); });
        return Tsrn::eVetoed;
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApDocManager::unlockDocument(TsApDocument* doc)
{
    // Without a lock to undo there is no earlier mode to return to.
    if (doc == nullptr || doc->mLockStack.empty())
        return Tsrn::eNotApplicable;
    const TsAp::DocLockMode old = doc->mLock;
    doc->mLock = doc->mLockStack.back();
    doc->mLockStack.pop_back();
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) {
        r->documentLockModeChanged(doc, old, doc->mLock, doc->mLock, "");
    });
    for (auto* r : mReactors)
        r->mVeto = false;   // a veto of an unlock means nothing
    return Tsrn::eOk;
}

// Without activate this is the quiet switch: it sends no activation events and also works while
// activation is disabled. With activate the work goes to activateDocument and mode is not used. If
// a lock is asked for, the answer is the lock's result; the document stays current even when the
// lock is vetoed.
Tsrn::ErrorStatus TsApDocManager::setCurDocument(TsApDocument* doc, TsAp::DocLockMode mode, bool activate)
{
    if (doc == nullptr || document(doc->database()) != doc)
        return Tsrn::eInvalidInput;
    if (activate)
        return activateDocument(doc);
    mCurrent = doc;
    tsdbSetWorkingDatabase(doc->database());
    syncDocVars(doc);
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
    if (mode != TsAp::kNone)
        return lockDocument(doc, mode);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApDocManager::activateDocument(TsApDocument* doc, bool)
{
    if (doc == nullptr || document(doc->database()) != doc)
        return Tsrn::eInvalidInput;
    // Tested before the next check, so a block is reported even for the document that is already
    // current.
    if (mActivationBlocks > 0)
        return Tsrn::eNotApplicable;
    if (doc == mCurrent)
        return Tsrn::eOk;
    TsApDocument* previous = mCurrent;
    // The events before the switch still see the old document as current, and those after it see
    // the new one with its variables in place.
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentToBeActivated(doc); });
    if (previous)
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentToBeDeactivated(previous); });
    mCurrent = doc;
    tsdbSetWorkingDatabase(doc->database());
    syncDocVars(doc);
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
    notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentActivated(doc); });
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApDocManager::disableDocumentActivation()
{
    // Blocks are counted and only the outermost pair is announced: two disables and two enables
    // send one false and one true.
    if (++mActivationBlocks == 1)
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentActivationModified(false); });
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApDocManager::enableDocumentActivation()
{
    // Keeps the count from going below zero when there is no block to lift.
    if (mActivationBlocks == 0)
        return Tsrn::eNotApplicable;
    if (--mActivationBlocks == 0)
        notifyAll(mReactors, [&](TsApDocManagerReactor* r) { r->documentActivationModified(true); });
    return Tsrn::eOk;
}

void TsApDocManager::executeInApplicationContext(void (*fn)(void*), void* data)
{
    if (fn == nullptr)
        return;
    // A count rather than a flag, so that a nested call does not end the context of the outer one.
    ++mAppContext;
    fn(data);
    --mAppContext;
}

Tsrn::ErrorStatus TsApDocManager::sendStringToExecute(TsApDocument* doc, const char* text, bool, bool, bool)
{
    if (doc == nullptr || text == nullptr || document(doc->database()) != doc)
        return Tsrn::eInvalidInput;
    if (doc != mCurrent)
        activateDocument(doc);
    // The text runs next, before the rest of the script: it goes to the front.
    TsRnInput& in = TsRnInput::instance();
    // The queue is emptied first, so that the second takeItems holds only what this text produced.
    // With c and d waiting, a text that gives a and b leaves a, b, c, d. If the text cannot be
    // loaded, its items are dropped and the waiting ones go back unchanged.
    std::deque<TsRnInputItem> rest = in.takeItems();
    const bool ok = in.loadScript(text);
    std::deque<TsRnInputItem> mine = in.takeItems();
    if (ok)
        rest.insert(rest.begin(), mine.begin(), mine.end());
    in.restoreItems(std::move(rest));
    return ok ? Tsrn::eOk : Tsrn::eInvalidInput;
}

void TsApDocManager::addReactor(TsApDocManagerReactor* reactor)
{
    // Null and repeated reactors are ignored, so a reactor hears an event once however often it
    // was added.
    if (reactor && std::find(mReactors.begin(), mReactors.end(), reactor) == mReactors.end())
        mReactors.push_back(reactor);
}

void TsApDocManager::removeReactor(TsApDocManagerReactor* reactor)
{
    // Takes effect at once, even within a running notification, as notifyAll looks at this list
    // before each call.
    mReactors.erase(std::remove(mReactors.begin(), mReactors.end(), reactor), mReactors.end());
}

void TsApDocManager::flushGraphics(TsApDocument*)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    display.record("flush");
    display.flush();
}

void tsrnSendDrawingLoadedToModule(TsRnModule* module)
{
    // Each drawing is the current one while the module hears of it.
    TsApDocManager& dm = TsApDocManager::instance();
    TsApDocument* previous = dm.curDocument();
    // documents() answers a copy, so a drawing the module opens meanwhile does not disturb the
    // loop and is not visited by it.
    for (TsApDocument* d : dm.documents()) {
        if (d != dm.curDocument())
            dm.setCurDocument(d);
        TsRnModules::instance().send(module, TsRx::kDrawingLoaded);
    }
    // Gives the current place back to the document that had it, unless the loop happened to end on
    // that one.
    if (previous != nullptr && previous != dm.curDocument())
        dm.setCurDocument(previous);
}
