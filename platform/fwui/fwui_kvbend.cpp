/*
 * Asks for a bend line and the bend's values, draws a preview while the options are changed, and
 * makes the bend on the active part. cmdKvBend gets the profile, checks that it is one straight
 * line and puts it into a TsFwBendTraits, which then carries all settings. askBendSettings fills
 * those traits and is also open to callers outside, who may leave out the values typed last. Only
 * after the bend is made and the part updated are the values stored in the document as the next
 * defaults.
 */
#include "fwui_kvbend.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwBendInput.h"
#include "app/TsFwDocInfo.h"
#include "feature/toolbody/TsFwBendFeat.h"
#include "feature/toolbody/TsFwBendTraits.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"

#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kCommand = "KVBEND";
constexpr double kDegree = 0.017453292519943295;
// The position in this list is the combination number used by the traits and by the kinds table in
// askBendSettings, and the names are also what the document remembers. Order and spelling must
// therefore stay in step with both.
const char* const kCombinations[] = {"AngleRadius", "AngleWidth", "RadiusWidth"};

bool is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A value of the traits as a number (the default in angle+radius when none is set).
double present(const TsFwBendTraits& traits, int kind, double fallback)
{
    double v = 0;
    return traits.get(v, kind) == Fw::eOk && std::isfinite(v) ? v : fallback;
}

// Asks one value within the limits the traits give for its kind and stores it with the matching
// setter. False when the question is cancelled or the setter does not accept the text.
bool askValue(TsFwBendTraits& traits, int kind, bool held, double fallback)
{
    double lo = 0, hi = 0;
    const char* what = kind == TsFwBendTraits::kAngle ? "Angle in degrees" : kind == TsFwBendTraits::kRadius ? "Radius" : "Width";
    double factor = 1.0;
    if (kind == TsFwBendTraits::kAngle) {
        TsFwBendTraits::getMinMaxAngleValues(lo, hi);
        // The angle limits are turned from radians into degrees, the unit of the prompt: 3.14159
        // becomes 180.
        lo /= kDegree;
        hi /= kDegree;
    } else if (kind == TsFwBendTraits::kRadius) {
        TsFwBendTraits::getMinMaxRadiusValues(lo, hi);
    } else {
        TsFwBendTraits::getMinMaxWidthValues(lo, hi);
    }
    // A value the traits hold is offered; else the one typed last (or the default).
    const double now = held ? present(traits, kind, fallback) : fallback;
    const std::string prompt = std::string("\n") + what + " <" + TsFwParam::printNumber(now) + ">: ";
    double v = now;
    if (!fwui::askNumber(prompt.c_str(), lo, hi, factor, "", now, v))
        return false;
    // The setters take text, so the number goes through printNumber, and that printed form is what
    // the traits receive.
    const std::string text = TsFwParam::printNumber(v);
    Fw::Status st = Fw::eOk;
    if (kind == TsFwBendTraits::kAngle)
        st = traits.setAngle(text);
    else if (kind == TsFwBendTraits::kRadius)
        st = traits.setRadius(text);
    else
        st = traits.setWidth(text);
    return st == Fw::eOk;
}

// The old graphics are erased first; without that, each change of an option would leave the
// earlier preview standing under the new one.
void showPreview(TsFwBendTraits& traits)
{
    traits.eraseAllTempGraphics();
    traits.drawBendAxisSketch();
    traits.drawTempGraph();
    traits.drawBendPieces();
}

// KVBEND: a sketch of the active part holding one straight line bends the part along
// that line: the combination (angle and radius, angle and width, radius and width), its
// two values, then Flip (the other side of the line), Direction (the other way) or Both
// (both sides, half the angle each), Enter to bend.
void cmdKvBend()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    if (!fwui::partHasBody(part))
        return fail("the part has no solid to bend");
    std::string why;
    const TsDbObjectId profile = fwui::makeOpenProfile(part, "the curves close a loop: a bend line is one straight line", why);
    // makeOpenProfile reports a cancel through the word "cancelled" in why; other texts are
    // reasons to show.
    if (profile.isNull())
        return why == "cancelled" ? fwui::endCancelled(kCommand) : fail(why);
    std::vector<position> points;
    // Tested before the traits are built, so that a profile of several lines is refused before a
    // single value is asked.
    if (TsFwBendFeat::bendLinePoints(profile, points) != Fw::eOk)
        return fail("the bend line must be one straight line (status 5000)");
    TsFwBendTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setAxis(DbRef<KlvxOpenProfile>(profile));
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Stands in when there is no document info. It is declared ahead of the reference below, which
    // may refer to it for the rest of the command.
    TsFwBendInput fallback;
    const TsFwBendInput& last = info != nullptr ? info->bendInput() : fallback;
    // The remembered combination is looked up by name; when no name matches, the traits keep the
    // one they started with.
    for (int c = 0; c < 3; ++c)
        if (is(last.combination(), kCombinations[c]))
            traits.setCurrentCombination(c);
    if (askBendSettings(traits, &last) != 0)
        return fwui::endCancelled(kCommand);
    DbRef<TsFwBendFeat> made;
    const Fw::Status st = TsFwBendFeat::make(traits, made);
    if (st != Fw::eOk)
        return fail("the bend could not be made (status " + std::to_string(st) + ")");
    // The preview has served its purpose once the bend exists and is removed before the update.
    traits.eraseAllTempGraphics();
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the bend could not be computed; nothing is made");
    if (info != nullptr) {
        TsFwBendInput& typed = info->bendInput();
        typed.setCombination(kCombinations[traits.currentCombination()]);
        std::string text;
        // A getter that gives no value leaves the text remembered from an earlier bend in place.
        if (traits.getAngle(text) == Fw::eOk)
            typed.setAngle(text);
        if (traits.getRadius(text) == Fw::eOk)
            typed.setRadius(text);
        if (traits.getWidth(text) == Fw::eOk)
            typed.setWidth(text);
    }
    tsutPrintf("\nBend made.");
    FwCommandBracket::end();
}

} // namespace

int askBendSettings(TsFwBendTraits& traits, const TsFwBendInput* last)
{
    const int now = traits.currentCombination();
    const std::string prompt =
        std::string("\nCombination [AngleRadius/AngleWidth/RadiusWidth] <") + kCombinations[now] + ">: ";
    const std::string c = fwui::askKeyword(prompt.c_str(), "AngleRadius AngleWidth RadiusWidth", kCombinations[now]);
    if (c.empty())
        return 5014;
    const int combination = is(c, "AngleWidth") ? 1 : is(c, "RadiusWidth") ? 2 : 0;
    // Both parameters are cleared even when the two combinations share a kind. Going from
    // AngleRadius to AngleWidth, the angle too is offered from the last typed values or the
    // default, not from the old parameter.
    if (combination != now) {
        // Another combination holds other kinds: its parameters start afresh.
        FwBendInfo info = traits.bendInfo();
        info.rFirstParam() = DbRef<TsFwParam>();
        info.rSecondParam() = DbRef<TsFwParam>();
        traits.setBendInfo(info);
        traits.setTraitsIsDirty(true);
    }
    traits.setCurrentCombination(combination);
    // Only a text that is wholly a positive number is used: "45" gives 45, while "2*w" stops at
    // the star and gives the default, as do an empty text and "0".
    const auto lastOr = [](const std::string& text, double dflt) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && std::isfinite(v) && v > 0 ? v : dflt;
    };
    double angle = traits.defaultAngle(), radius = traits.defaultRadius();
    // The default width is the length of the arc: radius 2 and 90 degrees give 2 * 90 * 0.01745,
    // about 3.14. It is worked out from the defaults and does not follow a radius or angle typed
    // last.
    double width = radius * angle * kDegree;
    if (last != nullptr) {
        angle = lastOr(last->angle(), angle);
        radius = lastOr(last->radius(), radius);
        width = lastOr(last->width(), width);
    }
    // One row for each combination number; the first column belongs to the first parameter of the
    // bend info and the second column to the second.
    const int kinds[3][2] = {{TsFwBendTraits::kAngle, TsFwBendTraits::kRadius},
                             {TsFwBendTraits::kAngle, TsFwBendTraits::kWidth},
                             {TsFwBendTraits::kRadius, TsFwBendTraits::kWidth}};
    for (int k = 0; k < 2; ++k) {
        const int kind = kinds[combination][k];
        // Read anew in each round, since storing the first value may have changed the bend info.
        const bool held = !(k == 0 ? traits.bendInfo().firstParam() : traits.bendInfo().secondParam()).isNull();
        const double fallback = kind == TsFwBendTraits::kAngle ? angle : kind == TsFwBendTraits::kRadius ? radius : width;
        if (!askValue(traits, kind, held, fallback))
            return 5014;
    }
    showPreview(traits);
    for (;;) {
        const FwBendInfo& info = traits.bendInfo();
        tsutPrintf("\nBends %s side%s, %s.", info.isSet(FwBendInfo::kBothSides) ? "both" : "one",
                   info.isSet(FwBendInfo::kBothSides) ? "s" : (info.isSet(FwBendInfo::kFlipWidth) ? " (flipped)" : ""),
                   info.isSet(FwBendInfo::kFlipArc) ? "the other way" : "toward the sketch normal");
        // Enter answers "Done", which matches no option and leaves the loop through the last
        // branch; an empty answer is a cancel.
        const std::string opt = fwui::askKeyword("\nFlip/Direction/Both or Enter to bend: ", "Flip Direction Both", "Done");
        if (opt.empty())
            return 5014;
        // The options are toggled on a copy, which is then set back as a whole. Choosing the same
        // option twice restores the earlier state, and the three can be combined.
        FwBendInfo changed = traits.bendInfo();
        if (is(opt, "Flip"))
            changed.toggle(FwBendInfo::kFlipWidth);
        else if (is(opt, "Direction"))
            changed.toggle(FwBendInfo::kFlipArc);
        else if (is(opt, "Both"))
            changed.toggle(FwBendInfo::kBothSides);
        else
            break;
        traits.setBendInfo(changed);
        showPreview(traits);
    }
    return 0;
}

void registerKvBend(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvBend);
}
