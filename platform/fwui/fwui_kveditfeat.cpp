#include "fwui_kveditfeat.h"
#include "fwui_input.h"
#include "fwui_kvpattern.h"
#include "fwui_kvarray.h"
#include "fwui_kvhole.h"
#include "fwui_kvthread.h"
#include "fwui_kvfillet.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TrxApi.h"
#include "fwui_kvdraft.h"
#include "fwui_kvbend.h"
#include "fwui_kvshell.h"
#include "fwui_kvsplit.h"
#include "fwui_kvsurfcut.h"
#include "fwui_kvloft.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/TsFwFeature.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleInput.h"
#include "feature/localmod/TsFwFillet.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "params/TsFwParamScope.h"
#include "feature/work/TsFwDatumPlaneOffset.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxTextProfile.h"
#include "select/FwFeatureSelect.h"
#include "select/FwTopologyPick.h"

#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
constexpr double kDegree = 0.017453292519943295;

// The value of a traits text (a number or an expression of the part's parameters);
// the fallback when it has none.
double valueOf(const TsFwExtrusionTraits& traits, const std::string& text, double fallback)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0' && std::isfinite(v))
        return v;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> part(traits.getPart().id(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
    }
    double evaluated = 0;
    return TsFwParam::evaluate(evaluated, text, scope) == Fw::eOk && std::isfinite(evaluated) ? evaluated : fallback;
}

// The options of an extrusion asked at the command line: the depth (blind and
// midplane only), the draft angle and the flip, each offering what the feature has.
class CommandLineDialog : public Klvx::Fw::TrxApi {
public:
    int editExtrusion(TsFwExtrusionTraits& traits) override
    {
        double minDepth = 0, maxDepth = 0, minDraft = 0, maxDraft = 0;
        TsFwExtrusionTraits::getMinMaxDepthValues(minDepth, maxDepth);
        TsFwExtrusionTraits::getMinMaxDraftAngleValues(minDraft, maxDraft);
        const int trim = traits.getTrimType();
        if (trim == 0 || trim == 4) {
            const double now = valueOf(traits, traits.depth(), 1.0);
            const std::string prompt = "\nDepth <" + TsFwParam::printNumber(now) + ">: ";
            double depth = now;
            if (!fwui::askNumber(prompt.c_str(), minDepth, maxDepth, 1.0, "", now, depth))
                return 5014;
            if (depth != now)
                traits.setDepth(TsFwParam::printNumber(depth));
        }
        const double draftNow = valueOf(traits, traits.draftAngle(), 0.0);
        const std::string prompt = "\nDraft angle in degrees <" + TsFwParam::printNumber(draftNow) + ">: ";
        double draft = draftNow;
        if (!fwui::askNumber(prompt.c_str(), minDraft / kDegree, maxDraft / kDegree, 1.0, " degrees", draftNow, draft))
            return 5014;
        if (draft != draftNow)
            traits.setDraftAngle(TsFwParam::printNumber(draft));
        const std::string flip = fwui::askKeyword(traits.isFlipOn() != 0 ? "\nFlip the direction [Yes/No] <Yes>: "
                                                                         : "\nFlip the direction [Yes/No] <No>: ",
                                                  "Yes No", traits.isFlipOn() != 0 ? "Yes" : "No");
        if (flip.empty())
            return 5014;
        if (strcasecmp(flip.c_str(), "Yes") == 0)
            traits.setFlipOn();
        else
            traits.setFlipOff();
        return 0;
    }

    // A pattern's counts, spacings and angles, asked as KVPATTERN asks them.
    int editPattern(TsFwPatternTraits& traits) override { return editPatternAtCommandLine(traits); }
    // A feature array's counts, spacings and angle, asked as KVARRAY asks them.
    int editRectArray(FwRectArrayInput& input) override { return editRectArrayAtCommandLine(input); }
    int editPolarArray(FwPolarArrayInput& input) override { return editPolarArrayAtCommandLine(input); }

    // A hole's settings asked as KVHOLE asks them, its present ones offered.
    int editHole(TsFwHoleInput& record) override
    {
        DbRef<TsFwParamScope> scope;
        if (record.feature() != nullptr) {
            DbRef<TsFwPart> part(record.feature()->partId(), TsDb::kForRead);
            if (part.isOpen())
                scope = part->paramScope();
        }
        return askHoleSettings(record, scope);
    }
    // A cosmetic thread's offset and length asked at the command line.
    int editExternalThread(const TsDbObjectId& thread, TsFwFeatureId& id, int) override
    {
        return editExternalThreadAtCommandLine(thread, id);
    }
    int pickHoleTermination(const plane&, TsFwHoleInput& record, Klvx::Fw::HoleTerminationPick*& result) override
    {
        return pickHoleTerminationAtCommandLine(record, result);
    }

    // A chamfer's kind and sizes asked as KVCHAMFER asks them, its present ones offered.
    int chamferDialog(FwChamferInput& record) override { return askChamferSettings(record); }

    // A face draft's plane, angle and pull direction asked as KVDRAFT asks them.
    int editFaceDraft(TsFwFaceTaperTraits& traits) override { return askDraftEdit(traits); }

    // A split faces' faces and splitting object asked as KVSPLIT asks them, Keep for each.
    int editSplitFaces(TsFwSplitFeatTraits& traits) override { return askSplitFacesEdit(traits); }
    // A surface cut's operation and side asked as KVSURFCUT asks them.
    int editSurfCut(int& operation, int& reversed) override { return askSurfCutEdit(operation, reversed); }
    // A bend's combination, values and options asked as KVBEND asks them.
    int editBend(TsFwBendTraits& traits) override { return askBendSettings(traits); }
    // A shell's settings asked as KVSHELL asks them, on the part rolled back to the shell.
    int editShell(TsFwShellInput& input, int, const TsFwFeatureId&) override { return askShellEdit(input); }

    // A feature's own dialog: the text profile asks for its text and font (empty
    // answers keep them) and fits its box to the new outline; other features have
    // none here (5000). A text that gives no outline is refused and nothing changes.
    int editFeature(const TsDbObjectId& id, TsFwFeatureId&, int) override
    {
        TsMeWriteAccess access(id);   // the caller holds the feature open
        if (auto* offset = TsFwDatumPlaneOffset::cast(access.object()))
            return editOffsetPlane(*offset);
        if (auto* loft = TsFwLoftFeat::cast(access.object()))
            return editLoftOptions(*loft);
        auto* text = KlvxTextProfile::cast(access.object());
        if (text == nullptr)
            return 5000;
        const std::string oldText = text->getText();
        const LOGFONTA oldFont = text->getFont();
        char answer[512] = {}, face[LF_FACESIZE] = {};
        const std::string textPrompt = "\nText <" + oldText + ">: ";
        const std::string facePrompt = std::string("\nFont <") + oldFont.lfFaceName + ">: ";
        const auto asked = [](const std::string& prompt, char* out, std::size_t size) {
            const int rc = tsedGetStringB(1, prompt.c_str(), out, size);
            return rc == TSRT_NORM || rc == TSRT_NONE;   // Enter keeps what there is
        };
        if (!asked(textPrompt, answer, sizeof answer) || !asked(facePrompt, face, sizeof face))
            return 5014;
        LOGFONTA font = oldFont;
        if (face[0] != '\0') {
            std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
            std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
        }
        text->setText(answer[0] != '\0' ? answer : oldText);
        text->setFont(font);
        if (!text->hasOutline()) {
            text->setText(oldText);
            text->setFont(oldFont);
            tsutPrintf("\nThe text gives no outline: it is kept as it was.");
            return 5000;
        }
        return text->adjustBoundingRectangle() == Fw::eOk ? 0 : 5000;
    }

private:
    // An offset work plane asks for its distance (Enter keeps it), within its limits.
    static int editOffsetPlane(TsFwDatumPlaneOffset& plane)
    {
        const double now = plane.distance();
        const double limit = TsFwDatumPlaneOffset::kMaxDistance;
        const std::string prompt = "\nDistance <" + TsFwParam::printNumber(now) + ">: ";
        double d = now;
        if (!fwui::askNumber(prompt.c_str(), -limit, limit, 1.0, "", now, d))
            return 5014;
        return d == now ? 0 : static_cast<int>(plane.setDistance(d));
    }
};

CommandLineDialog gDialog;

// KVEDITFEAT: a feature of the active part picked over the model. "Dimensions"
// hands the pick to the feature's edit: with KVCMDDIM on it shows the feature's
// dimensions on the model (KVMODDIM changes them), else it asks for their values.
// "Options" opens the feature's own edit of its options. A changed feature is
// computed again; one that fails is undone with the command.
void cmdKvEditFeat()
{
    if (fwui::beginOnActivePart("KVEDITFEAT").isNull())
        return;
    // A refusal fails the command; a cancel ends it and the script goes on.
    auto fail = [](const std::string& why) { fwui::endRefused("KVEDITFEAT", why); };
    auto cancel = [] { fwui::endCancelled("KVEDITFEAT"); };
    // A face or edge pick offers the features that made it; unconsumed
    // sketches are picked by their curves, work features by their displays.
    FwPickedFeature picked;
    if (pickFeatureFromSet("\nSelect feature to edit: ", picked, true) != Fw::eOk || picked.feature.isNull())
        return fail("no feature selected");
    const std::string how =
        fwui::askKeyword("\nEdit [Dimensions/Options] <Dimensions>: ", "Dimensions Options", "Dimensions");
    if (how.empty())
        return cancel();
    const bool options = strcasecmp(how.c_str(), "Options") == 0;
    Fw::Status st = Fw::eOk;
    bool changed = options;
    {
        // A hole names its faces under the sketched work point it stands on, so a
        // pick of its face offers that point: Options edits the hole whose face it is.
        TsDbObjectId target = picked.feature.id();
        const DbRef__TsFwFeature leaf = picked.id.leafFeature();
        if (options && !leaf.isNull()) {
            DbRef<TsFwFeature> picked(target, TsDb::kForRead), hole(leaf.id(), TsDb::kForRead);
            if (picked.isOpen() && hole.isOpen() && TsFwWorkPointSketch::cast(picked.get()) != nullptr &&
                TsFwHoleFeat::cast(hole.get()) != nullptr)
                target = leaf.id();
        }
        DbRef<TsFwFeature> feature(target, TsDb::kForWrite);
        if (!feature.isOpen())
            return fail("the feature cannot be opened");
        if (auto* fillet = options ? TsFwFillet::cast(feature.get()) : nullptr;
            fillet != nullptr && fillet->filletType() == TsFwFillet::kVariable) {
            // A variable fillet's options are its radius points.
            st = static_cast<Fw::Status>(editRadiusPoints(*fillet));
        } else if (options) {
            TsFwFeatureId id = picked.id;
            st = feature->edit(id);
        } else {
            TsFwPartInstance instance = picked.instance;
            st = feature->edit(instance, picked.face, picked.point, FwSelect::activePartInstance().cachedTransform());
            changed = feature->featureEdited();
        }
    }
    if (st == Fw::Status(5014))
        return cancel();
    if (st != Fw::eOk)
        return fail("the feature was not changed (status " + std::to_string(st) + ")");
    if (changed && !updateAllOrUndoCommand()) {
        fwui::tellRefused("KVEDITFEAT", "the changed feature could not be computed; it is as it was");
        return;
    }
    FwCommandBracket::end();
}
} // namespace

void registerKvEditFeat(TsEdCommandStack* stack, const char* group)
{
    Klvx::Fw::TrxApi::set(&gDialog);
    stack->addCommand(group, "KVEDITFEAT", "KVEDITFEAT", TsRx::kModal, &cmdKvEditFeat);
}

void unregisterKvEditFeat()
{
    Klvx::Fw::TrxApi::set(nullptr);
}
