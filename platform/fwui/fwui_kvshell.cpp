#include "fwui_kvshell.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/localmod/FwBlendSize.h"
#include "feature/localmod/TsFwHollowFeat.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <string>
#include <vector>
#include <strings.h>

namespace {
constexpr const char* kShell = "KVSHELL";

// The wall thickness: a number or an expression of the part's parameters that gives a
// length above 0; refused and asked again otherwise. False on cancel.
bool askThickness(const TsDbObjectId& scope, std::string& out)
{
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, "\nWall thickness: ", text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        if (rc == TSRT_NONE || text[0] == '\0') {
            tsutPrintf("\nType a number or an expression of the part's parameters.");
            continue;
        }
        const Fw::Status st = FwLocalMod::checkBlendSizeText(text, scope, FwLocalMod::SizeKind::kLength);
        if (st == Fw::eOk) {
            out = text;
            return true;
        }
        if (st != Fw::eBadInput)
            tsutPrintf("\n\"%s\" gives no value: type a number or an expression of the part's parameters.", text);
    }
}

void cmdKvShell()
{
    if (!FwCommandBracket::begin())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kShell, why); };
    DbRef<TsFwPart> part = fwui::activePart();
    if (part.isNull())
        return fail("no active part");
    if (TsFwHollowFeat::validatePart(DbRef__TsFwPart(part.id())) != Fw::eOk)
        return fail("the active part cannot take a shell");
    TsDbObjectId scope;
    int faceCount = 0;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen() || p->getBody() == nullptr)
            return fail("the part has no solid");
        scope = p->paramScope().id();
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        faceCount = faces.iteration_count();
    }
    const std::string kind = fwui::askKeyword("\nWall [Inside/Outside/Midplane] <Inside>: ", "Inside Outside Midplane",
                                              "Inside");
    if (kind.empty())
        return fwui::endCancelled(kShell);
    const auto type = strcasecmp(kind.c_str(), "Outside") == 0    ? TsFwHollowFeat::kOutside
                      : strcasecmp(kind.c_str(), "Midplane") == 0 ? TsFwHollowFeat::kMidPlane
                                                                  : TsFwHollowFeat::kInside;
    std::string thickness;
    if (!askThickness(scope, thickness))
        return fwui::endCancelled(kShell);
    // Open faces, one pick at a time until Enter; a face picked twice is kept once,
    // and the last face of the body cannot be opened.
    ENTITY_LIST open;
    for (;;) {
        FACE* face = nullptr;
        const std::string why = fwui::pickPartFace(part, "open", face);
        if (!why.empty()) {
            if (TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted())
                return fwui::endCancelled(kShell);
            if (why.find("not a face of the active part") != std::string::npos) {
                tsutPrintf("\nThat face is not a face of the active part.");
                continue;
            }
            break;
        }
        if (open.lookup(face) >= 0) {
            tsutPrintf("\nThat face is open already.");
            continue;
        }
        if (open.iteration_count() + 1 >= faceCount) {
            tsutPrintf("\nEvery face of the part cannot be open.");
            continue;
        }
        open.add(face);
    }
    DbRef<TsFwHollowFeat> made;
    if (TsFwHollowFeat::make(made, DbRef__TsFwPart(part.id()), open, type == TsFwHollowFeat::kOutside ? "" : thickness,
                             type == TsFwHollowFeat::kOutside ? thickness : "", {}, ENTITY_LIST(), type) != Fw::eOk)
        return fail("the shell could not be made");
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(TsMeService::currentDoc().workingDatabase()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            st = mgr->updateModel(1, 1, nullptr);
    }
    if (st != Fw::eOk)
        return fail("the shell cannot be computed; nothing is made");
    FwCommandBracket::end();
    tsutPrintf("\nShell made: %s, thickness %s, %d open face%s.", kind.c_str(), thickness.c_str(),
               open.iteration_count(), open.iteration_count() == 1 ? "" : "s");
}
} // namespace

void registerKvShell(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVSHELL", "KVSHELL", TsRx::kModal, &cmdKvShell);
}
