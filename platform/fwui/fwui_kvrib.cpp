/*
 * Runs the rib command as one dialogue that ends in a new feature. The answers are gathered first:
 * the open profile, the thickness kind, one or two thicknesses and the flip. Only then are the rib
 * traits filled and the feature made from them. Once the part is found, an early exit goes through
 * one of two lambdas, fail for a refusal and cancel for an ended prompt. The document's rib input
 * supplies the defaults and takes the answers back after success.
 */
#include "fwui_kvrib.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwRibInput.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/extrude/TsFwRibTraits.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwSketchFromSelection.h"

#include <tsdb/TdsName.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cstdlib>
#include <string>
#include <strings.h>

namespace {
// KVRIB: an open profile of the active part grows a wall of the given thickness
// over the region between the profile and the part, joined to the part.
void cmdKvRib()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVRIB");
    if (part.isNull())
        return;
    // A refusal fails the command; a cancel ends it and the script goes on.
    auto fail = [](const std::string& why) { fwui::endRefused("KVRIB", why); };
    auto cancel = [] { fwui::endCancelled("KVRIB"); };
    // Tested before the first question, because the rib is always a join and needs a body to join
    // to.
    if (!fwui::partHasBody(part))
        return fail("the part has no solid to grow a rib from");
    std::string why;
    const TsDbObjectId profile =
        fwui::makeOpenProfile(part, "the curves close a loop: a rib needs an open profile", why);
    // The text in why separates the two endings: exactly "cancelled" ends quietly, while other
    // text is reported as a refusal.
    if (profile.isNull())
        return why == "cancelled" ? cancel() : fail(why);
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    TsFwRibInput fallback;
    // A reference, so the setters at the end write into the document's own record; without one
    // they fill the local fallback, which is lost on return.
    TsFwRibInput& last = info != nullptr ? info->ribInput() : fallback;
    const std::string lastSide = last.initializedWithTraitsValues() ? last.thicknessOper() : std::string("Single");
    const std::string side =
        fwui::askKeyword(("\nThickness [Single/Both/Midplane] <" + lastSide + ">: ").c_str(), "Single Both Midplane",
                         lastSide.c_str());
    if (side.empty())
        return cancel();
    const auto type = strcasecmp(side.c_str(), "Both") == 0       ? TsFwThinInfo::kTwoSides
                      : strcasecmp(side.c_str(), "Midplane") == 0 ? TsFwThinInfo::kMidplane
                                                                  : TsFwThinInfo::kOneSide;
    double lo = 0, hi = 0;
    TsFwRibTraits::getMinMaxThicknessValues(lo, hi);
    // Read even when the record was never initialized; strtod gives 0 for text that holds no
    // number.
    double t1 = std::strtod(last.thickness1().c_str(), nullptr);
    double t2 = std::strtod(last.thickness2().c_str(), nullptr);
    const std::string p1 = "\nThickness <" + TsFwParam::printNumber(t1) + ">: ";
    if (!fwui::askNumber(p1.c_str(), lo, hi, 1.0, "", t1, t1))
        return cancel();
    // For the other kinds t2 keeps its remembered value and is still stored below: with 3
    // remembered, Single at 5 saves 5 and 3, and a later Both offers 3.
    if (type == TsFwThinInfo::kTwoSides) {
        const std::string p2 = "\nThickness the other way <" + TsFwParam::printNumber(t2) + ">: ";
        if (!fwui::askNumber(p2.c_str(), lo, hi, 1.0, "", t2, t2))
            return cancel();
    }
    const std::string flip = fwui::askFlip();
    if (flip.empty())
        return cancel();
    TsFwRibTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    traits.setOperationType(TsFwVolumeFeat::kJoin);
    TsFwThinInfo* thin = nullptr;
    if (traits.getThinInfo(thin) != Fw::eOk || thin == nullptr)
        return fail("the rib's traits have no thickness");
    thin->setThinType(type);
    thin->setThickness(TsFwParam::printNumber(t1), true);
    thin->setThickness(TsFwParam::printNumber(t2), false);
    if (strcasecmp(flip.c_str(), "Yes") == 0)
        traits.setFlipOn();
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    // Returning here leaves the remembered answers as they were, since they are written only after
    // the feature is made.
    if (st != Fw::eOk)
        return fail("the rib could not be made (status " + std::to_string(st) + ")");
    last.setThicknessOper(side);
    last.setThickness1(TsFwParam::printNumber(t1));
    last.setThickness2(TsFwParam::printNumber(t2));
    last.setFlipDirection(strcasecmp(flip.c_str(), "Yes") == 0);
    // Without this flag the next run would offer Single instead of the saved side.
    last.setInitializedWithTraitsValues();
    FwCommandBracket::end();
    onUpdateAll();
}
} // namespace

void registerKvRib(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVRIB", "KVRIB", TsRx::kModal, &cmdKvRib);
}
