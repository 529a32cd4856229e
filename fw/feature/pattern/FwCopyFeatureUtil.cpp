/*
 * Decides whether a feature can be copied on its own and collects the message texts for a refusal.
 * The displayCopyMenu with reasons does the work: it checks a sweep's path, then the termination
 * type, then the terminals, and the first check that fails ends it. The two Boolean functions
 * reduce its answer to yes or no, so 0 and -1 both read as no.
 */
#include "feature/pattern/FwCopyFeatureUtil.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <vmekcom/FwCustomFilters.h>

namespace {
bool kindOf(const TsRxObject* object, const char* className)
{
    // The class is looked up by name at run time; a name that is not registered gives false.
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isKindOf(cls);
}

bool isSweep(const TsFwFeature& feature)
{
    const auto* trim = TsFwVolFeatWithTrim::cast(&feature);
    return trim != nullptr && trim->getVolumeFeatureType() == TsFwVolWithTrimTraits::kSweep;
}
} // namespace

namespace FwCopyFeatureUtil {

bool wrongTerminationType(const TsFwFeature& feature, std::string& message)
{
    switch (feature.customFilter()) {
    case FW_EXTR_TO_FACE_FEAT:
    case FW_EXTR_TO_PLANE_FEAT:
    case FW_EXTR_MID_PLANE_CONSTR_FEAT:
    case FW_REVO_TO_FACE_FEAT:
    case FW_REVO_TO_PLANE_FEAT:
    case FW_REVO_MID_PLANE_CONSTR_FEAT:
    case FW_SWEP_TO_FACE_FEAT:
    case FW_SWEP_MID_PLANE_CONSTR_FEAT:
        message = TsFwAppl::getMessage(900);
        return true;
    case FW_HOLE_TO_PLANE_FEAT:
    case FW_HOLE_TO_FACE_FEAT:
        message = TsFwAppl::getMessage(901);
        return true;
    default:
        return false;
    }
}

int displayCopyMenu(const TsDbObjectId& id, std::vector<std::string>& reasons)
{
    const auto* feature = TsFwFeature::cast(tsmePeekObject(id));
    if (feature == nullptr)
        return -1;
    const bool sweep = isSweep(*feature);
    if (sweep) {
        // A sweep along anything but a 2D sketch path follows geometry of the part.
        TsFwSweepTraits traits(DbRef__TsFwPart(feature->partId()), 0);
        DbRef<TsFwPath2d> path;
        if (feature->getTraits(traits, 0) == Fw::eOk)
            traits.getPath(path);
        // The path also stays null when the traits cannot be read, so that failure refuses the
        // copy with the same message.
        if (path.isNull()) {
            reasons.push_back(TsFwAppl::getMessage(902));
            return 0;
        }
    }
    if (std::string message; wrongTerminationType(*feature, message)) {
        reasons.push_back(message);
        return 0;
    }
    TsFwDepNodeTsMeDbRefArray terminals;
    const_cast<TsFwFeature*>(feature)->getValidTerminals(&terminals);
    // A sweep is let through with several terminals, and the first one is then judged for it; with
    // none it ends at -1 below.
    if (terminals.length() != 1 && !sweep)
        return 0;
    const TsDbObject* terminal = terminals.length() > 0 ? tsmePeekObject(terminals[0].id()) : nullptr;
    if (terminal == nullptr)
        return -1;
    // Subclasses of either class pass, since kindOf follows the class tree.
    if (!kindOf(terminal, "TsFwProfile2d") && !kindOf(terminal, "TsFwHoleFeat")) {
        reasons.push_back(TsFwAppl::getMessage(903));
        return -1;
    }
    return 1;
}

bool displayCopyMenu(const TsDbObjectId& id)
{
    // The texts are dropped here; a caller that wants to show them needs the other overload.
    std::vector<std::string> reasons;
    return displayCopyMenu(id, reasons) == 1;
}

bool isCopyPossible(const TsDbObjectId& id) { return displayCopyMenu(id); }

} // namespace FwCopyFeatureUtil
