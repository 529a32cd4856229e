// The product's command front end: a module the host loads after the part modeller
// (tsrn --module libfw.so --module libfwui.so). It gives users the modeller's commands
// by calling what the modeller's public headers declare; it links against the
// modeller, so a function the modeller renames or stops exporting fails the build.
// Without the modeller's service (the modeller's library present but not loaded as
// a module) it registers nothing and says so.
#include "fwui_kvparam.h"
#include "fwui_kvtable.h"

#include "app/FwCommandHandlers.h"
#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRxEntry.h>
#include <tsrn/TsUtil.h>

#include <string>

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
    TsDbObjectId part;
    const Fw::Status status = makeNewPartFromObject(solid, part, 1, 0);
    if (status != 0) {
        trx->abortTransaction();
        TsRnCommandRunner::fail("KVNEW: the part could not be made (status " + std::to_string(status) + ")");
        return;
    }
    trx->closeTransaction(true);
}

// KVACTIVATE: the picked part becomes the active part.
void cmdKvActivate()
{
    TsDbObjectId picked;
    if (pickObject("\nSelect the part to activate: ", picked) != TSRT_NORM)
        return;
    if (activatePickedPart(picked) != Fw::eOk) {
        tsutPrintf("\nThe selected object is not a part that can be activated.\n");
        TsRnCommandRunner::fail("KVACTIVATE: not a part");
    }
}

// KVUPDATE: brings every part of the drawing up to date.
void cmdKvUpdate() { onUpdateAll(); }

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
    registerKvParam(stack, kCommandGroup);
    registerKvTable(stack, kCommandGroup);
}

void unload() { tsedRegCmds()->removeGroup(kCommandGroup); }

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
