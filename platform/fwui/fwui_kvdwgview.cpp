// KVDWGVIEW: a drawing view of a part and the model dimensions it shows. The
// drawing manager makes the view looking along the direction given and asks the
// part for its client dimensions; each is built as a host dimension, listed with
// its handle, type and measurement.
#include "fwui_kvdwgview.h"

#include "fwui_gref.h"
#include "fwui_input.h"

#include "part/TsFwPart.h"

#include <kd/TsKdClientDims.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>
#include <tsrn/TsApDocManager.h>

#include <string>

namespace {

void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail("KVDWGVIEW: " + text);
}

void cmdKvDwgView()
{
    tds_name ent{};
    if (tsedEntSel("\nSelect a part to view: ", ent, nullptr) != TSRT_NORM)
        return;
    TsDbObjectId part;
    if (tsdbGetObjectId(part, ent) != Tsrn::eOk || !DbRef<TsFwPart>(part, TsDb::kForRead).isOpen()) {
        refuse("The object is not a part.");
        return;
    }
    TsGeVector3d direction(0, 0, -1);
    if (!fwui::askNormal("\nView direction <0,0,-1>: ", direction))
        return;
    // The drawing module keeps the reference module's object in every drawing it shows.
    if (!fwui::ensureGrefModule(tsrnCurrentDatabase())) {
        refuse("The drawing's reference module could not be set up.");
        return;
    }
    TsDbObjectId view;
    if (tskdCreateView(tsrnCurrentDatabase(), part, direction, view) != TsMe::eOk) {
        refuse("The view could not be made.");
        return;
    }
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    if (tskdRetrieveClientDimensions(view, defs) != TsMe::eOk) {
        refuse("The part offers the view no dimensions.");
        return;
    }
    tsutPrintf("\nThe view shows %d model dimension%s.", static_cast<int>(defs.size()), defs.size() == 1 ? "" : "s");
    for (const auto& def : defs) {
        DbRef<TsDbDimension> d(def->dimension(), TsDb::kForRead);
        if (!d.isOpen())
            continue;
        tsutPrintf("\n  %s: type %d, measurement %.4f", d->getDbHandle().toString().c_str(), def->type(),
                   d->measurement());
    }
    tsutPrintf("\n");
}

} // namespace

void registerKvDwgView(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVDWGVIEW", "KVDWGVIEW", TsRx::kModal, &cmdKvDwgView);
}
