// Drawing-file and drawing-structure commands of the host: NEW, OPEN, SAVE, SAVEAS,
// QSAVE, CLOSE, QUIT, DXFOUT, WBLOCK, BLOCK, PURGE, AUDIT, SETVAR.
#include "src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbFileFormat.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbStructureCheck.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsEdFindFile.h>
#include <tsge/TsGeScale3d.h>
#include <win/WinFile.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace HostCmd {
namespace {

// Set by cmdQuit alone, once no document is left open. It stays true until clearQuit resets it, so
// asking quitRequested does not use it up.
bool gQuit = false;

// Asks for a file name; Enter takes the default. False when nothing usable came.
bool askFileName(const std::string& prompt, const std::string& def, std::string& name)
{
    char buf[4096];
    // The default is shown between angle brackets, as in "Save drawing as <plan.dwg>: "; without
    // one the prompt ends in a plain colon. A cancel or an input error returns false without a
    // message of its own.
    const int rc = tsedGetStringB(1, (def.empty() ? prompt + ": " : prompt + " <" + def + ">: ").c_str(), buf,
                                  sizeof buf);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return false;
    // On a bare Enter the answer is the default and buf is not read. If that default is empty too,
    // as it is for OPEN and WBLOCK, the check below reports it, so a caller that gets true has a
    // name that is not empty.
    name = rc == TSRT_NONE ? def : std::string(buf);
    if (name.empty()) {
        fail("no file name given");
        return false;
    }
    return true;
}

// A keyword answer, in any case, at least its first letter.
bool isKeyword(const std::string& answer, const std::string& keyword)
{
    // An empty answer would pass the loop without a comparison and match every keyword, so it is
    // turned away here. The length test also keeps the loop inside the keyword: "o" and "OLD"
    // match "Older", while "older2" does not.
    if (answer.empty() || answer.size() > keyword.size())
        return false;
    for (std::size_t i = 0; i < answer.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(answer[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

// Adds ext only to a name that has no extension. "plan" becomes "plan.dwg", but "plan.dxf" stays
// as it is, and so does "plan.v2", because ".v2" counts as an extension.
std::string withExtension(std::string name, const char* ext)
{
    if (fs::path(name).extension().empty())
        name += ext;
    return name;
}

// Writes the drawing in the older layout: the reactors take out, inside a
// transaction, what that layout has no place for; the transaction is rolled back
// once the file is written, so the open drawing keeps everything.
Tsrn::ErrorStatus saveOlder(TsDbDatabase* db, const std::string& file)
{
    // The transaction must be running before the reactors are told, since their removals are
    // undone only by rolling it back. If it cannot start, nothing has been changed and nothing is
    // written.
    Tsrn::ErrorStatus es = db->startTransaction();
    if (es != Tsrn::eOk)
        return es;
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->downgradeSave(db); });
    es = tsdbSaveAs(db, file.c_str(), TsDb::kOlderFormat);
    // The rollback runs whether or not the write succeeded; es already holds the result of the
    // write and is what the caller gets.
    db->abortTransaction();
    return es;
}

// The shared save path of SAVE, SAVEAS, QSAVE and the question asked on closing. The write runs as
// a callback inside announceSave, and its status comes back through es. The document's name and
// modified flag change only after a successful write, so after a failure the document still counts
// as unsaved under its old name.
bool saveDocument(TsApDocument* doc, const std::string& file, TsDb::DwgFormat format = TsDb::kCurrentFormat)
{
    TsDbDatabase* db = doc->database();
    Tsrn::ErrorStatus es = Tsrn::eOk;
    const bool saved = TsEditor::instance().announceSave(db, file.c_str(), 0, [&] {
        es = format == TsDb::kOlderFormat ? saveOlder(db, file) : db->saveAs(file.c_str());
        return es == Tsrn::eOk;
    });
    // es starts as eOk and only the callback changes it. A false result with es still eOk
    // therefore means that the write itself did not fail, and it is reported as a refusal rather
    // than as a file error.
    if (!saved && es == Tsrn::eOk) {
        fail("the save of " + file + " was refused");
        return false;
    }
    if (es != Tsrn::eOk) {
        // The database's own message is preferred because it can say more than the status; the
        // general text for the status code is used only when that message is empty.
        std::string why = db->lastErrorMessage();
        if (why.empty())
            why = Tsrn::errorStatusText(es);
        fail("cannot save " + file + ": " + why);
        return false;
    }
    // The name is stored as an absolute path, so a later QSAVE writes to the same file even if the
    // current directory has changed since.
    doc->setFileName(fs::absolute(file).string());
    // Clearing the flag is what lets closeOne close the document without asking about changes.
    db->setDbModified(false);
    tsrnSyncDocumentVariables();
    return true;
}

// newDocument reports failure by a null pointer and puts the reason in error, which is shown as it
// stands.
void cmdNew()
{
    std::string error;
    if (TsApDocManager::instance().newDocument(&error) == nullptr)
        fail(error);
}

void cmdOpen()
{
    std::string name;
    if (!askFileName("Enter name of drawing to open", "", name))
        return;
    std::string error;
    if (TsApDocManager::instance().openDocument(name, &error) == nullptr)
        fail(error);
}

void cmdSaveAs()
{
    TsApDocument* doc = requireDocument();
    if (doc == nullptr)
        return;
    std::string name;
    // An untitled document has no file yet, so its title is offered as the default instead. If
    // accepted, it gets ".dwg" below when it has no extension.
    const std::string def = doc->isTitled() ? doc->fileName() : doc->docTitle();
    if (!askFileName("Save drawing as [Format]", def, name))
        return;
    // "Format" chooses the layout first; a file of that name is given with its extension.
    TsDb::DwgFormat format = TsDb::kCurrentFormat;
    // The size test demands the whole word, because isKeyword alone would also take "f" or "form".
    // Typing "form" therefore saves to form.dwg, while "format" in any case leads to the layout
    // question.
    if (name.size() == 6 && isKeyword(name, "Format")) {
        char buf[64];
        const int rc = tsedGetStringB(0, "Drawing format [Current/Older] <Current>: ", buf, sizeof buf);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return;
        if (rc != TSRT_NONE && isKeyword(buf, "Older"))
            format = TsDb::kOlderFormat;
        else if (rc != TSRT_NONE && *buf != '\0' && !isKeyword(buf, "Current")) {
            fail(std::string("no drawing format ") + buf);
            return;
        }
        if (!askFileName("Save drawing as", def, name))
            return;
    }
    saveDocument(doc, withExtension(name, ".dwg"), format);
}

// Writes to the known file without a question. An untitled document has no such file and takes the
// full SAVEAS dialogue instead. Since no format is passed, a titled document is written in the
// current layout, even if its last save used the older one.
void cmdQSave()
{
    TsApDocument* doc = requireDocument();
    if (doc == nullptr)
        return;
    if (!doc->isTitled()) {
        cmdSaveAs();
        return;
    }
    saveDocument(doc, doc->fileName());
}

// Closes one document, asking about unsaved changes. False when cancelled or failed.
bool closeOne(TsApDocument* doc)
{
    TsDbDatabase* db = doc->database();
    // Only a modified database leads to the question. A document without a database, or one
    // without changes, goes straight to closeDocument.
    if (db != nullptr && db->isDbModified()) {
        const std::string answer = tsrnMessageBox(("Save changes to " + std::string(doc->docTitle()) + "?").c_str(),
                                                  "tsrn", "YESNOCANCEL", "NO");
        if (answer == "CANCEL") {
            // The cancel came from the message box and not from an input prompt, so it is reported
            // to the input object here.
            TsRnInput::instance().countCancel();
            return false;
        }
        // A failed save, or no file name given, returns before closeDocument, so the document
        // stays open with its changes. The answer "NO" skips this block and the changes are
        // dropped with the document.
        if (answer == "YES") {
            if (doc->isTitled()) {
                if (!saveDocument(doc, doc->fileName()))
                    return false;
            } else {
                std::string name;
                if (!askFileName("Save drawing as", doc->docTitle(), name) ||
                    !saveDocument(doc, withExtension(name, ".dwg")))
                    return false;
            }
        }
    }
    TsApDocManager::instance().closeDocument(doc);
    return true;
}

void cmdClose()
{
    TsApDocument* doc = requireDocument();
    if (doc == nullptr)
        return;
    closeOne(doc);
}

void cmdQuit()
{
    // Each successful closeOne must take the document out of the manager, or the loop would meet
    // it again. The first cancel or failed save stops the command: with three documents and a
    // cancel at the second, one is closed, two stay open and gQuit remains false.
    while (TsApDocument* doc = TsApDocManager::instance().curDocument())
        if (!closeOne(doc))
            return;
    gQuit = true;
}

void cmdDxfOut()
{
    TsApDocument* doc = requireDocument();
    if (doc == nullptr)
        return;
    // The default is the drawing's name with its extension exchanged, so "plan.dwg" offers
    // "plan.dxf".
    std::string def = fs::path(doc->isTitled() ? doc->fileName() : doc->docTitle()).replace_extension(".dxf").string();
    std::string name;
    if (!askFileName("Enter file name", def, name))
        return;
    name = withExtension(name, ".dxf");
    // Reactors are told before the export starts, so whatever they do to the database in
    // beginDxfOut is done before it is written. Unlike a save, the export leaves the document's
    // name and modified flag alone.
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginDxfOut(doc->database()); });
    const Tsrn::ErrorStatus es = doc->database()->dxfOut(name.c_str());
    if (es != Tsrn::eOk)
        fail("cannot write " + name + ": " + Tsrn::errorStatusText(es));
}

void cmdWblock()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::string file;
    if (!askFileName("Enter name of output file", "", file))
        return;
    file = withExtension(file, ".dwg");
    char buf[512];
    const int rc = tsedGetStringB(0,
                                  "Enter name of existing block or [= (block=output file)/* (whole drawing)] "
                                  "<define new drawing>: ",
                                  buf, sizeof buf);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    // One of three sources fills out: "*" takes the whole drawing, a name or "=" takes one block,
    // and an empty answer takes objects picked by the user. The status of whichever call ran is
    // checked once, further down.
    TsDbDatabase* out = nullptr;
    Tsrn::ErrorStatus es;
    const std::string answer = rc == TSRT_NONE ? std::string() : std::string(buf);
    if (answer == "*") {
        es = db->wblock(out);
    } else if (!answer.empty()) {
        // With "=" the block is named after the output file, without folder and extension:
        // "parts/door.dwg" looks for the block "door".
        const std::string blockName = answer == "=" ? fs::path(file).stem().string() : answer;
        const TsDbObjectId blockId = db->blockId(blockName.c_str());
        if (blockId.isNull()) {
            fail("no block named " + blockName);
            return;
        }
        es = db->wblock(out, blockId);
    } else {
        TsGePoint3d base;
        if (getPoint("Specify insertion base point: ", base) != TSRT_NORM)
            return;
        std::vector<TsDbObjectId> ids;
        if (!selectObjects(ids))
            return;
        es = db->wblock(out, ids);
    }
    // The new database belongs to this function. It is handed to the owner before any check, so
    // each return below frees it, also when wblock failed after creating one.
    std::unique_ptr<TsDbDatabase> owned(out);
    if (es != Tsrn::eOk || out == nullptr) {
        fail(std::string("wblock failed: ") + Tsrn::errorStatusText(es));
        return;
    }
    es = out->saveAs(file.c_str());
    if (es != Tsrn::eOk)
        fail("cannot save " + file + ": " + out->lastErrorMessage());
}

void cmdBlock()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    char buf[512];
    const int rc = tsedGetStringB(0, "Enter block name: ", buf, sizeof buf);
    // Enter gets a message, while a cancel or input error ends the command silently.
    if (rc != TSRT_NORM) {
        if (rc == TSRT_NONE)
            fail("no block name given");
        return;
    }
    const std::string name = buf;
    // A leading "*" is refused in addition to the general name check, so "*U1" cannot be made
    // here. This and the test for an existing block come first, before the user is asked for a
    // point and objects.
    if (!TsDbSymbolTableRecord::isValidName(name.c_str(), false) || name[0] == '*') {
        fail("invalid block name: " + name);
        return;
    }
    if (!db->blockId(name.c_str()).isNull()) {
        fail("block " + name + " already exists");
        return;
    }
    TsGePoint3d base;
    if (getPoint("Specify insertion base point: ", base) != TSRT_NORM)
        return;
    std::vector<TsDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    TsDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, TsDb::kForWrite) != Tsrn::eOk) {
        fail("cannot open the block table");
        return;
    }
    // The record has to be in the table before anything is copied, because its id is the owner
    // that deepCloneObjects copies into. Until add succeeds the record belongs to this function
    // and is deleted on failure; afterwards it is only closed.
    auto* btr = new TsDbBlockTableRecord;
    btr->setName(name.c_str());
    btr->setOrigin(base);
    TsDbObjectId btrId;
    const Tsrn::ErrorStatus es = table->add(btrId, btr);
    // The table was opened for write and is closed before the result is looked at, so the failure
    // path does not leave it open.
    table->close();
    if (es != Tsrn::eOk) {
        delete btr;
        fail(std::string("cannot add block ") + name + ": " + Tsrn::errorStatusText(es));
        return;
    }
    btr->close();
    TsDbIdMapping idMap;
    const Tsrn::ErrorStatus cs = db->deepCloneObjects(ids, btrId, idMap);
    if (cs != Tsrn::eOk) {
        fail(std::string("cannot copy the objects into the block: ") + Tsrn::errorStatusText(cs));
        return;
    }
    // The originals are erased only after every step of the copy succeeded, so a failed clone
    // leaves them in the drawing. The block now holds the copies, and no reference to it is placed
    // here. An object that cannot be opened for write is passed over.
    for (const auto& id : ids) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite) == Tsrn::eOk) {
            obj->erase();
            obj->close();
        }
    }
}

// The block of that name; a drawing file of that name found on the support paths is
// inserted as a new block first. Null id (after a failure message) when neither exists.
TsDbObjectId blockForInsert(TsDbDatabase* db, const std::string& name)
{
    // A block already in the drawing wins over a file of the same name, so the disk is searched
    // only when the lookup fails.
    TsDbObjectId id = db->blockId(name.c_str());
    if (!id.isNull())
        return id;
    char found[4096];
    const std::string file = fs::path(name).extension().empty() ? name + ".dwg" : name;
    if (tsedFindFile(file.c_str(), found, sizeof found) != TSRT_NORM) {
        fail("no block or drawing named " + name);
        return TsDbObjectId();
    }
    // The file is read into a database of its own, which lasts only for this call; insert then
    // brings its contents into db.
    TsDbDatabase source(false);
    Tsrn::ErrorStatus es = source.readDwgFile(found);
    if (es != Tsrn::eOk) {
        fail("cannot read drawing " + std::string(found) + ": " + source.lastErrorMessage());
        return TsDbObjectId();
    }
    // The new block takes the file's bare name: "parts/bolt.dwg" becomes the block "bolt".
    const std::string blockName = fs::path(name).stem().string();
    es = db->insert(id, blockName.c_str(), &source);
    if (es != Tsrn::eOk) {
        fail(std::string("cannot insert ") + found + ": " + Tsrn::errorStatusText(es));
        return TsDbObjectId();
    }
    return id;
}

void cmdInsert()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    char buf[512];
    int rc = tsedGetStringB(1, "Enter block name: ", buf, sizeof buf);
    if (rc != TSRT_NORM) {
        if (rc == TSRT_NONE)
            fail("no block name given");
        return;
    }
    // blockForInsert has already told the user why when it returns a null id, so no second message
    // is given.
    const TsDbObjectId block = blockForInsert(db, buf);
    if (block.isNull())
        return;
    TsGePoint3d at;
    if (getPoint("Specify insertion point: ", at) != TSRT_NORM)
        return;
    double xs = 1.0, ys, rotation = 0.0;
    // Zero is ruled out for the X factor here and again for the Y factor below, each time just
    // before its prompt.
    tsedInitGet(TSRSG_NOZERO, nullptr);
    rc = tsedGetReal("Enter X scale factor <1>: ", &xs);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    if (rc == TSRT_NONE)
        xs = 1.0;
    // ys has no value until this line. Y follows X unless another number is typed: X 2 and Enter
    // for Y gives 2 and 2.
    ys = xs;
    tsedInitGet(TSRSG_NOZERO, nullptr);
    rc = tsedGetReal("Enter Y scale factor <use X scale factor>: ", &ys);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    if (rc == TSRT_NONE)
        ys = xs;
    // The insertion point is handed to the angle prompt as its base point.
    double base[3] = {at.x, at.y, at.z};
    rc = tsedGetAngle(base, "Specify rotation angle <0>: ", &rotation);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    if (rc == TSRT_NONE)
        rotation = 0.0;
    // The reference belongs to this function until appendEntity takes it, so it is deleted if a
    // factor or the angle is refused. Z has no prompt and uses the X factor: X 2 and Y 3 give 2,
    // 3, 2.
    auto* ref = new TsDbBlockReference(at, block);
    if (ref->setScaleFactors(TsGeScale3d(xs, ys, xs)) != Tsrn::eOk || ref->setRotation(rotation) != Tsrn::eOk) {
        delete ref;
        fail("invalid scale or rotation");
        return;
    }
    appendEntity(db, ref);
}

// Unused blocks, layers and linetypes are erased.
void cmdPurge()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::string what;
    if (!askOption("Blocks LAyers LTypes All", "Enter type of unused objects to purge [Blocks/LAyers/LTypes/All] <All>: ",
                   "ALL", what))
        return;
    // What the entities of every block use.
    std::set<TsDbObjectId> usedLayers, usedLinetypes;
    TsDbBlockTable* bt = nullptr;
    if (db->getBlockTable(bt, TsDb::kForRead) != Tsrn::eOk) {
        fail("cannot open the block table");
        return;
    }
    const std::vector<TsDbObjectId> blocks = bt->recordIds(false);
    // Only the ids are kept, and the table is closed before the records are opened one by one. The
    // same list serves the search for unused blocks below.
    bt->close();
    for (const auto& b : blocks) {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, b, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const std::vector<TsDbObjectId> ents = btr->entityIds(false);
        btr->close();
        for (const auto& e : ents) {
            TsDbEntity* ent = nullptr;
            if (tsdbOpenObject(ent, e, TsDb::kForRead) != Tsrn::eOk)
                continue;
            usedLayers.insert(ent->layerId());
            usedLinetypes.insert(ent->linetypeId());
            ent->close();
        }
    }
    // These stay even if no entity uses them: layer zero and the three built-in linetypes, and the
    // layer and linetype that new entities currently get.
    usedLayers.insert(db->layerZero());
    usedLayers.insert(db->clayer());
    usedLinetypes.insert(db->byLayerLinetype());
    usedLinetypes.insert(db->byBlockLinetype());
    usedLinetypes.insert(db->continuousLinetype());
    usedLinetypes.insert(db->celtype());
    int purged = 0;
    auto purgeRecord = [&](const TsDbObjectId& id, const char* kind) {
        TsDbSymbolTableRecord* rec = nullptr;
        if (tsdbOpenObject(rec, id, TsDb::kForWrite) != Tsrn::eOk)
            return;
        // The name is read before the erase because the message needs it afterwards. Only a
        // successful erase is reported and counted; the record is closed in either case.
        const std::string name = rec->getName();
        if (rec->erase() == Tsrn::eOk) {
            TsRnOutput::instance().write(std::string("Deleting ") + kind + " \"" + name + "\".\n");
            ++purged;
        }
        rec->close();
    };
    if (what == "BLOCKS" || what == "ALL") {
        for (const auto& b : blocks) {
            TsDbBlockTableRecord* btr = nullptr;
            if (tsdbOpenObject(btr, b, TsDb::kForRead) != Tsrn::eOk)
                continue;
            std::vector<TsDbObjectId> refs;
            btr->getBlockReferenceIds(refs);
            // Layouts and anonymous blocks are kept even without references, since a layout is not
            // normally inserted by one. The record, open for read here, is closed before
            // purgeRecord opens it again for write.
            const bool unused = !btr->isLayout() && !btr->isAnonymous() && refs.empty();
            btr->close();
            if (unused)
                purgeRecord(b, "block");
        }
    }
    // Erases the records of one symbol table that are not in the given set; layers and linetypes
    // share it. The ids are copied and the table closed first, so no record is erased while the
    // table is being read.
    auto purgeTable = [&](TsDbObjectId tableId, const std::set<TsDbObjectId>& used, const char* kind) {
        TsDbSymbolTable* t = nullptr;
        if (tsdbOpenObject(t, tableId, TsDb::kForRead) != Tsrn::eOk)
            return;
        const std::vector<TsDbObjectId> recs = t->recordIds(false);
        t->close();
        for (const auto& r : recs)
            if (!used.count(r))
                purgeRecord(r, kind);
    };
    if (what == "LAYERS" || what == "ALL")
        purgeTable(db->layerTableId(), usedLayers, "layer");
    if (what == "LTYPES" || what == "ALL")
        purgeTable(db->linetypeTableId(), usedLinetypes, "linetype");
    if (purged == 0)
        TsRnOutput::instance().write("No unreferenced objects found.\n");
}

// Reports what opening the drawing repaired, then checks the spaces, the lists of the
// blocks and the blocks that block references insert.
void cmdAudit()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    bool cancelled, failed;
    const bool fix = askYesNo("Fix any errors detected? [Yes/No] <N>: ", false, &cancelled, &failed);
    if (cancelled || failed)
        return;
    TsRnOutput& out = TsRnOutput::instance();
    int audited = 0, errors = 0, fixed = 0;
    // What opening the drawing repaired or left out stays an error of the drawing.
    for (const TsDbLoadProblem& p : db->loadProblems()) {
        out.write("Repaired on open: " + p.message + "\n");
        ++errors;
    }
    // Objects first prepare for the audit (an object may drop others it no
    // longer needs, so the list is taken again afterwards).
    for (const auto& id : db->objectIds(false)) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        obj->preAudit();
        obj->close();
    }
    // The spaces of the header and the lists of the blocks.
    for (const TsDbStructureFault& f : TsDbStructureCheck::run(db, fix)) {
        std::string text = f.text();
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        out.write(text + "\n");
        ++errors;
        fixed += f.repaired ? 1 : 0;
    }
    TsDbAuditInfo info(fix);
    for (const auto& id : db->objectIds(false)) {
        TsDbObject* obj = nullptr;
        // An object the audit of another erased (a duplicate linked away) is gone.
        if (id.isErased())
            continue;
        ++audited;
        if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk) {
            out.write("Object " + id.handle().toString() + " cannot be opened\n");
            ++errors;
            continue;
        }
        // A block reference must insert a block that is there, and not a layout.
        std::string bad;
        if (auto* ref = TsDbBlockReference::cast(obj)) {
            const TsDbObjectId bid = ref->blockTableRecord();
            TsDbObject* block = nullptr;
            // The tests run from left to right, so the block is opened only for an id that is
            // neither null nor erased. It is open only in the else branch, which is why the close
            // stands there.
            if (bid.isNull() || bid.isErased() || tsdbOpenObject(block, bid, TsDb::kForRead) != Tsrn::eOk) {
                bad = "its block is missing";
            } else {
                auto* btr = TsDbBlockTableRecord::cast(block);
                if (btr == nullptr)
                    bad = "object " + bid.handle().toString() + " it inserts is not a block";
                else if (btr->isLayout())
                    bad = "it inserts the layout " + std::string(btr->getName());
                block->close();
            }
        }
        // The object's own audit runs even when its block was found bad. The object is then
        // closed, because erasing it below needs a new opening for write.
        obj->audit(&info);
        obj->close();
        if (bad.empty())
            continue;
        ++errors;
        out.write("Block reference " + id.handle().toString() + ": " + bad + (fix ? "; erased\n" : "\n"));
        if (fix && tsdbOpenObject(obj, id, TsDb::kForWrite) == Tsrn::eOk) {
            if (obj->erase() == Tsrn::eOk)
                ++fixed;
            obj->close();
        }
    }
    for (const std::string& line : info.lines())
        out.write(line + "\n");
    // Errors counted here and those in info are kept apart until now. Two problems from loading,
    // one repaired structure fault and three errors fixed through info give "Total errors found 6
    // fixed 4"; load problems add to the errors but not to the fixes.
    errors += info.numErrors();
    fixed += info.numFixes();
    out.write("Auditing... " + std::to_string(audited) + " objects audited\nTotal errors found " +
              std::to_string(errors) + " fixed " + std::to_string(fixed) + "\n");
}

void cmdSetvar()
{
    char buf[512];
    const int rc = tsedGetStringB(0, "Enter variable name or [?]: ", buf, sizeof buf);
    if (rc != TSRT_NORM)
        return;
    // Names are compared in upper case, so the user may type them in any case. "?" lists the names
    // held in the table with their values.
    const std::string name = winUpper(buf);
    if (name == "?") {
        for (const std::string& n : TsRnSysVars::instance().names())
            TsRnOutput::instance().write(n + "  " + TsRnSysVars::instance().find(n)->value.display() + "\n");
        return;
    }
    // A name is accepted if the table holds it or if a provider answers for it, so a variable need
    // not be in the table to be set.
    if (!TsRnSysVars::instance().has(name) && TsRnSysVars::instance().providerFor(name) == nullptr) {
        fail("unknown variable name: " + name);
        return;
    }
    std::string message;
    // The variable's name is run like a command, and the runner does the rest. Only a failed or
    // unknown outcome brings a message; other outcomes end quietly.
    const TsRnCommandRunner::Outcome o = TsRnCommandRunner::run(name, &message);
    if (o == TsRnCommandRunner::kFailed || o == TsRnCommandRunner::kUnknown)
        fail(message);
}

} // namespace

bool quitRequested() { return gQuit; }
void clearQuit() { gQuit = false; }

void registerFileCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    // The commands that create, open or close documents also carry the session flag. BLOCK, INSERT
    // and PURGE, which change the drawing's contents, are registered without kNoUndoMarker.
    const int session = TsRx::kSession | TsRx::kNoUndoMarker;
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "NEW", "NEW", session, cmdNew);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "OPEN", "OPEN", session, cmdOpen);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "CLOSE", "CLOSE", session, cmdClose);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "QUIT", "QUIT", session, cmdQuit);
    // SAVE and SAVEAS share one function, so SAVE also asks for a name; QSAVE is the one that can
    // write without asking.
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SAVE", "SAVE", TsRx::kNoUndoMarker, cmdSaveAs);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SAVEAS", "SAVEAS", TsRx::kNoUndoMarker, cmdSaveAs);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "QSAVE", "QSAVE", TsRx::kNoUndoMarker, cmdQSave);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DXFOUT", "DXFOUT", TsRx::kNoUndoMarker, cmdDxfOut);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "WBLOCK", "WBLOCK", TsRx::kNoUndoMarker, cmdWblock);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "BLOCK", "BLOCK", TsRx::kModal, cmdBlock);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "INSERT", "INSERT", TsRx::kModal, cmdInsert);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "PURGE", "PURGE", TsRx::kModal, cmdPurge);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "AUDIT", "AUDIT", TsRx::kNoUndoMarker, cmdAudit);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SETVAR", "SETVAR", TsRx::kNoUndoMarker, cmdSetvar);
}

} // namespace HostCmd
