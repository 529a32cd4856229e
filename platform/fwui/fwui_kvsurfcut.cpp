/*
 * Gathers a cutting surface, an operation and a side at the command line and makes a surface cut
 * feature of the active part from them. The feature is made only after the last question, so a
 * cancel on the way has nothing to take back. The edit of an existing cut asks the same two option
 * questions but makes nothing: it only rewrites the caller's two integers.
 */
#include "fwui_kvsurfcut.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/toolbody/TsFwSurfCut.h"
#include "part/TsFwPart.h"

#include <tsdb/entities/TsDbBody.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>

#include <string>
#include <strings.h>

namespace {

constexpr const char* kCommand = "KVSURFCUT";

// The host surface body picked: asked again after a pick of anything else; null when
// cancelled.
TsDbObjectId pickSurface()
{
    for (;;) {
        tds_name ent = {0, 0};
        double pt[3] = {0, 0, 0};
        const int rc = tsedEntSel("\nSelect the cutting surface: ", ent, pt);
        // Cancel and error both leave the loop with a null id; other results that give no usable
        // body fall through to the message and the next prompt.
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return TsDbObjectId();
        TsDbObjectId id;
        if (rc == TSRT_NORM && tsdbGetObjectId(id, ent) == Tsrn::eOk) {
            DbRef<TsDbBody> body(id, TsDb::kForRead);
            // A body entity can open and still hold no geometry, so both are tested.
            if (body.isOpen() && body->body() != nullptr)
                return id;
        }
        tsutPrintf("\nThat is not a surface body.");
    }
}

// KVSURFCUT: cuts the active part by a host surface body (keeping the side the surface
// faces, or with Reverse the other) or unites the region a closed surface bounds.
void cmdKvSurfCut()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto cancel = [] { fwui::endCancelled(kCommand); };
    if (!fwui::partHasBody(part))
        return fwui::endRefused(kCommand, "the active part has no solid to cut");
    const TsDbObjectId surface = pickSurface();
    if (surface.isNull())
        return cancel();
    const std::string op = fwui::askKeyword("\nOperation [Cut/Unite] <Cut>: ", "Cut Unite", "Cut");
    if (op.empty())
        return cancel();
    const std::string side = fwui::askKeyword("\nReverse the side kept [Yes/No] <No>: ", "Yes No", "No");
    if (side.empty())
        return cancel();
    const auto operation = strcasecmp(op.c_str(), "Unite") == 0 ? TsFwSurfCut::kUnite : TsFwSurfCut::kCut;
    TsDbObjectId made;
    const Fw::Status st = TsFwSurfCut::make(DbRef__TsFwPart(part.id()), surface, strcasecmp(side.c_str(), "Yes") == 0,
                                            operation, TsDbObjectId(), made);
    if (st != Fw::eOk)
        return fwui::endRefused(kCommand, "the surface cut could not be made (status " + std::to_string(st) + ")");
    // The feature already exists here, but its geometry can still fail to compute; success alone
    // reaches the bracket's end below.
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the surface cut could not be computed; nothing is made");
    tsutPrintf("\nSurface cut made.");
    FwCommandBracket::end();
}

} // namespace

// Both answers are collected before either reference is written, so 5014 leaves the caller's
// values untouched. With kUnite and a reversed of 1, the prompts offer Unite and Yes. Any nonzero
// reversed counts as Yes, and comes back as exactly 1 or 0.
int askSurfCutEdit(int& operation, int& reversed)
{
    const char* was = operation == TsFwSurfCut::kUnite ? "Unite" : "Cut";
    const std::string op = fwui::askKeyword(("\nOperation [Cut/Unite] <" + std::string(was) + ">: ").c_str(),
                                            "Cut Unite", was);
    if (op.empty())
        return 5014;
    const char* side = reversed != 0 ? "Yes" : "No";
    const std::string answer = fwui::askKeyword(
        ("\nReverse the side kept [Yes/No] <" + std::string(side) + ">: ").c_str(), "Yes No", side);
    if (answer.empty())
        return 5014;
    operation = strcasecmp(op.c_str(), "Unite") == 0 ? TsFwSurfCut::kUnite : TsFwSurfCut::kCut;
    reversed = strcasecmp(answer.c_str(), "Yes") == 0 ? 1 : 0;
    return 0;
}

void registerKvSurfCut(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvSurfCut);
}
