// The product's command front end: a module the host loads after the part modeller
// (tsrn --module libfw.so --module libfwui.so). It gives users the modeller's commands
// by calling what the modeller's public headers declare; it links against the
// modeller, so a function the modeller renames or stops exporting fails the build.
// Without the modeller's service (the modeller's library present but not loaded as
// a module) it registers nothing and says so.
#include "fwui_kvmirror.h"
#include "fwui_kvpreview.h"
#include "fwui_kvparam.h"
#include "fwui_kvtable.h"
#include "fwui_kvsketch.h"
#include "fwui_kvextrude.h"
#include "fwui_kvrevolve.h"
#include "fwui_kvcombine.h"
#include "fwui_kvrib.h"
#include "fwui_kveditfeat.h"
#include "fwui_kvdwgview.h"
#include "fwui_kvpattern.h"
#include "fwui_kvarray.h"
#include "fwui_kvpath3d.h"
#include "fwui_kvsweep.h"
#include "fwui_kvloft.h"
#include "fwui_kvwork.h"
#include "fwui_kvhole.h"
#include "fwui_kvholenote.h"
#include "fwui_kvthread.h"
#include "fwui_kveval.h"
#include "fwui_kvdraft.h"
#include "fwui_kvfillet.h"
#include "fwui_kvshell.h"
#include "fwui_kvsplit.h"
#include "fwui_kvbend.h"
#include "fwui_kvsurfcut.h"

#include "app/FwCommandHandlers.h"
#include "app/FwDeleteFeature.h"
#include "app/FwFeatureReorderCommand.h"
#include "app/FwKernelFileOut.h"
#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "fwui_value_help.h"
#include "part/TsFwPart.h"
#include "select/FwEntityPick.h"
#include "sketch/FwDimDisplayCommand.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsImService.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeXInPlaceEdit.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRxEntry.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <string>
#include <vector>

#define FWUI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The service the part modeller registers when it loads.
constexpr const char* kModellerService = "FormwellServices";
constexpr const char* kCommandGroup = "FWUI";

// Asks for one object (a pick, a handle, or L for the last one). TSRT_NORM with the
// id, TSRT_NONE on Enter, anything else when the user gave up.
int pickObject(const char* prompt, TsDbObjectId& id)
{
    tds_name ent{};
    const int rc = tsedEntSel(prompt, ent, nullptr);
    if (rc == TSRT_NORM && tsdbGetObjectId(id, ent) != Tsrn::eOk)
        return TSRT_ERROR;
    return rc;
}

using fwui::modellerApi;

// KVNEW: a host 3D solid, or nothing (Enter), becomes a new part, handed to the
// assembly service and made active. A failure undoes whatever the attempt did, so
// the solid stays.
void cmdKvNew()
{
    TsDbObjectId solid;
    const int rc = pickObject("\nSelect a 3D solid to turn into a part <none>: ", solid);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    // Every part is a component of the assembly service's drawing model.
    if (TsFwAppl::assembliesApi() == nullptr) {
        TsRnCommandRunner::fail("KVNEW: the part could not be made: the assembly service is not loaded");
        return;
    }
    TsMeTransactionMgr* trx = TsMeTransactionMgr::of(TsMeService::currentDoc().hostDatabase());
    if (trx == nullptr || trx->openTransaction() != 0) {
        TsRnCommandRunner::fail("KVNEW: no drawing to make the part in");
        return;
    }
    TsFwInternalApi* api = modellerApi();
    if (api == nullptr) {
        trx->abortTransaction();
        TsRnCommandRunner::fail("KVNEW: the part modeller offers no internal interface");
        return;
    }
    // A failure aborts the attempt's transaction from inside the modeller.
    TsDbObjectId part;
    const int status = api->makeNewPartAndComponent(solid, 0, part);
    if (status != TsMe::eOk) {
        TsRnCommandRunner::fail("KVNEW: the part could not be made (status " + std::to_string(status) + ")");
        return;
    }
    trx->closeTransaction(true);
}

// KVACTIVATE: the picked part becomes the active part, also one shown through
// block references (the instance keeps their path).
void cmdKvActivate()
{
    TsFwPartInstance picked;
    if (pickPart(picked, "\nSelect the part to activate: ", 0, 1) != Fw::eOk)
        return;
    if (activatePartInstance(picked) != Fw::eOk) {
        tsutPrintf("\nThe selected object is not a part that can be activated.\n");
        TsRnCommandRunner::fail("KVACTIVATE: not a part");
    }
}

// KVACISOUT: the bodies of the picked parts go to a kernel file, without the
// modeller's attributes (the modeller's command bracket strips what the kernel
// writes while this command runs).
void cmdKvAcisOut()
{
    std::vector<TsDbObjectId> parts;
    for (;;) {
        TsDbObjectId picked;
        const int rc = pickObject(parts.empty() ? "\nSelect a part to write: " : "\nSelect a part to write <done>: ",
                                  picked);
        if (rc == TSRT_NONE)
            break;
        if (rc != TSRT_NORM)
            return;
        DbRef<TsFwPart> part(picked, TsDb::kForRead);
        if (!part.isOpen()) {
            tsutPrintf("\nThe selected object is not a part.\n");
            continue;
        }
        parts.push_back(picked);
    }
    if (parts.empty()) {
        TsRnCommandRunner::fail("KVACISOUT: no part selected");
        return;
    }
    char name[4096] = {};
    if (tsedGetStringB(1, "\nKernel file to write: ", name, sizeof name) != TSRT_NORM || name[0] == '\0') {
        TsRnCommandRunner::fail("KVACISOUT: no file name given");
        return;
    }
    int written = 0;
    if (FwApp::writePartBodies(parts, name, written) != Fw::eOk) {
        TsRnCommandRunner::fail(std::string("KVACISOUT: cannot write ") + name);
        return;
    }
    tsutPrintf("\nPart bodies written: %d, to %s.\n", written, name);
}

// KVUPDATE: brings every part of the drawing up to date.
void cmdKvUpdate() { onUpdateAll(); }

// The one part of a drawing (objects of the modeller's part class), or null.
TsDbObjectId onlyPart(TsDbDatabase* db)
{
    const TsRxClass* partClass = tsrxClassByName("TsFwPart");
    TsDbObjectId found;
    int n = 0;
    for (const TsDbObjectId& id : db->objectIds()) {
        TsDbObject* obj = nullptr;
        if (partClass == nullptr || tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (obj->isKindOf(partClass)) {
            found = id;
            ++n;
        }
        obj->close();
    }
    return n == 1 ? found : TsDbObjectId();
}

// The drawing loaded for a block reference of an attached reference; null for
// anything else, or while the reference is unloaded.
TsDbDatabase* referenceDrawingOf(const TsDbObjectId& insert)
{
    TsDbDatabase* xref = nullptr;
    TsDbBlockReference* ref = nullptr;
    if (tsdbOpenObject(ref, insert, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, ref->blockTableRecord(), TsDb::kForRead) == Tsrn::eOk) {
        if (btr->isFromExternalReference())
            xref = btr->xrefDatabase();
        btr->close();
    }
    ref->close();
    return xref;
}

bool isPart(const TsDbObjectId& id) { return DbRef<TsFwPart>(id, TsDb::kForRead).isOpen(); }


// KVREFEDIT: a part picked inside an attached reference ("INSERT>PART", the part's
// handle in the reference's drawing, a line of its sketch, or a point on it) is
// made the active part through the modeller's path activation, which starts the
// edit of the reference in place. Picking the reference by its handle picks its
// part when it holds one.
void cmdKvRefEdit()
{
    tds_name ent{};
    resbuf* containers = nullptr;
    if (tsedNEntSelP("\nSelect a part of a reference: ", ent, nullptr, 0, nullptr, &containers) != TSRT_NORM)
        return;
    TsDbObjectId picked;
    const bool named = tsdbGetObjectId(picked, ent) == Tsrn::eOk;
    // The part's path: the part, then the block references innermost first.
    TsDbObjectIdArray path(1);
    for (const resbuf* rb = containers; rb != nullptr; rb = rb->rbnext) {
        TsDbObjectId c;
        if (rb->restype == TSRT_ENAME && tsdbGetObjectId(c, rb->resval.rlname) == Tsrn::eOk)
            path.push_back(c);
    }
    tsutRelRb(containers);
    if (!named)
        return;
    TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
    TsDbDatabase* xref = nullptr;
    TsFwInternalApi* api = modellerApi();
    if (path.size() > 1) {
        // An object the modeller knows as a part's (a feature's display, a sketch line) names that part.
        if (isPart(picked))
            path[0] = picked;
        else if (api == nullptr || api->partOfObject(picked, path[0]) != 0 || !isPart(path[0]))
            path[0] = TsDbObjectId();
        if (path[0].isNull()) {
            TsRnCommandRunner::fail("KVREFEDIT: the selected object is not a part");
            return;
        }
        xref = path[0].database();
    } else if ((xref = referenceDrawingOf(picked)) != nullptr) {
        path[0] = onlyPart(xref);
        path.push_back(picked);
        if (path[0].isNull()) {
            TsRnCommandRunner::fail("KVREFEDIT: the reference holds no single part: pick one inside it");
            return;
        }
    }
    if (xref == nullptr || xref == host) {
        TsRnCommandRunner::fail("KVREFEDIT: the selected object is not a part of a loaded reference");
        return;
    }
    const int st = api != nullptr ? api->setActivePartPath(path, 1, 0) : 1000;
    if (st != 0) {
        TsRnCommandRunner::fail("KVREFEDIT: the reference cannot be edited now (status " + std::to_string(st) + ")");
        return;
    }
    tsutPrintf("\nEditing the reference in place: KVREFCLOSE saves or discards the changes.\n");
}

// KVREFCLOSE: ends the edit in place, saving or discarding the changes: through
// the active part's in-place edit when the reference has one, else the
// reference edit alone.
void cmdKvRefClose()
{
    char answer[133] = "";
    tsedInitGet(0, "Save Discard");
    const int rc = tsedGetKword("\nSave or discard the changes to the reference [Save/Discard] <Save>: ", answer);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    const bool save = rc == TSRT_NONE || std::string(answer) != "Discard";
    TsFwInternalApi* api = modellerApi();
    if (api == nullptr) {
        TsRnCommandRunner::fail("KVREFCLOSE: the part modeller is not loaded");
        return;
    }
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    TsDbObjectIdArray path;
    TsMeXInPlaceEdit* edit = nullptr;
    if (working != TsMeService::currentDoc().hostDatabase() && api->activePartPath(working, path) == 0) {
        TsDbObject* part = nullptr;
        if (tsdbOpenObject(part, path.front(), TsDb::kForRead) == Tsrn::eOk) {
            edit = TsMeXInPlaceEdit::cast(part->isA()->queryX(TsMeXInPlaceEdit::desc()));
            part->close();
        }
    }
    const int st = edit != nullptr ? edit->endEdit(path, save) : api->endXrefEdit(save ? 1 : 0);
    if (st != 0)
        TsRnCommandRunner::fail("KVREFCLOSE: no reference edit could be ended (status " + std::to_string(st) + ")");
}

// KVDELFEAT: deletes a picked feature with what depends on it, after asking.
void cmdKvDelFeat() { onDeleteFeat(); }

// KVREORDFEAT: moves a picked feature to the place of another in its part.
void cmdKvReordFeat() { onFeatureReorder(); }

void load()
{
    TsRxDictionary* services = tsrxServiceDictionary();
    if (services == nullptr || services->at(kModellerService) == nullptr) {
        tsutPrintf("\nThe part modeller is not loaded: load libfw.so before libfwui.so. No commands added.\n");
        return;
    }
    TsEdCommandStack* stack = tsedRegCmds();
    stack->addCommand(kCommandGroup, "KVNEW", "KVNEW", TsRx::kModal, &cmdKvNew);
    stack->addCommand(kCommandGroup, "KVACTIVATE", "KVACTIVATE", TsRx::kModal, &cmdKvActivate);
    stack->addCommand(kCommandGroup, "KVUPDATE", "KVUPDATE", TsRx::kModal, &cmdKvUpdate);
    stack->addCommand(kCommandGroup, "KVREFEDIT", "KVREFEDIT", TsRx::kModal, &cmdKvRefEdit);
    stack->addCommand(kCommandGroup, "KVREFCLOSE", "KVREFCLOSE", TsRx::kModal, &cmdKvRefClose);
    stack->addCommand(kCommandGroup, "KVDELFEAT", "KVDELFEAT", TsRx::kModal, &cmdKvDelFeat);
    stack->addCommand(kCommandGroup, "KVREORDFEAT", "KVREORDFEAT", TsRx::kModal, &cmdKvReordFeat);
    stack->addCommand(kCommandGroup, "KVACISOUT", "KVACISOUT", TsRx::kModal, &cmdKvAcisOut);
    registerKvParam(stack, kCommandGroup);
    registerKvMirror(stack, kCommandGroup);
    registerKvTable(stack, kCommandGroup);
    registerKvSketch(stack, kCommandGroup);
    registerKvExtrude(stack, kCommandGroup);
    stack->addCommand(kCommandGroup, "KVDIMDSP", "KVDIMDSP", TsRx::kModal, &onKVDIMDSP);
    fwui::registerKvEqAssist(stack, kCommandGroup);
    registerKvPreview(stack, kCommandGroup);
    registerKvParDim(stack, kCommandGroup);
    registerKvRevolve(stack, kCommandGroup);
    registerKvRib(stack, kCommandGroup);
    registerKvCombine(stack, kCommandGroup);
    registerKvText(stack, kCommandGroup);
    registerKvAddCon(stack, kCommandGroup);
    registerKvEditFeat(stack, kCommandGroup);
    registerKvWorkPt(stack, kCommandGroup);
    registerKvWork(stack, kCommandGroup);
    registerKvPath3d(stack, kCommandGroup);
    registerKvSweep(stack, kCommandGroup);
    registerKvLoft(stack, kCommandGroup);
    registerKvDwgView(stack, kCommandGroup);
    registerKvPattern(stack, kCommandGroup);
    registerKvArray(stack, kCommandGroup);
    registerKvHole(stack, kCommandGroup);
    registerKvHoleNote(stack, kCommandGroup);
    registerKvThread(stack, kCommandGroup);
    registerKvFillet(stack, kCommandGroup);
    registerKvShell(stack, kCommandGroup);
    registerKvDraft(stack, kCommandGroup);
    registerKvSplit(stack, kCommandGroup);
    registerKvBend(stack, kCommandGroup);
    registerKvSurfCut(stack, kCommandGroup);
    registerKvEval(stack, kCommandGroup);
}

void unload()
{
    unregisterKvEditFeat();
    unregisterKvDwgView();
    tsedRegCmds()->removeGroup(kCommandGroup);
}

} // namespace

FWUI_EXPORT int tsrxGetApiVersion() { return TSRX_API_VERSION; }

FWUI_EXPORT int tsrxEntryPoint(unsigned msg, void*)
{
    if (msg == TsRx::kLoadModule)
        load();
    else if (msg == TsRx::kUnloadModule)
        unload();
    return 0;
}
