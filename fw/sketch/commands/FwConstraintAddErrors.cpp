/*
 * Turns solver refusals into user messages, and asks for consent before constraints change in a
 * sketch that depends on something suppressed. The consent check first looks through the sketch's
 * direct predecessors, then at whether a question is wanted at all, and only then asks, in a box
 * or on the command line. Message texts come from the message file, with the English wording here
 * as the default.
 */
#include "sketch/commands/FwConstraintAddErrors.h"

#include "app/msgfile/MessageFile.h"
#include "sketch/GroupMembers.h"

#include <qit/CI_Command.h>
#include <tsme/TsMeScriptInput.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

namespace {
constexpr int kModule = 130;
constexpr std::uint32_t kSuppressed = 0x800;

void say(const char* text, int number) { tsutPrintf("%s", messageOrDefault(text, kModule, number)); }

// The value may arrive as a short or a long. A failed read or any other type gives the fallback,
// so each caller decides what a missing variable means: EXPERT then counts as 0 and the question
// is asked, CMDDIA as 1 and the box is used.
int shortVar(const char* name, int fallback)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return fallback;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : rb.restype == TSRT_LONG ? rb.resval.rlong : fallback;
}

bool hasSuppressedPredecessor(const DbRef<TsFwConstrainedSketch>& sketch)
{
    // The ids are collected in an inner scope so that the sketch is closed again before its
    // predecessors are read. A sketch that cannot be opened counts as having none suppressed.
    TsMeDGrNodeTsMeDbRefArray predecessors;
    {
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
        if (!s.isOpen())
            return false;
        s->getPredecessors(nullptr, predecessors);
    }
    // Asked at every dimension a command adds, of every parameter the sketch
    // uses: each is read in place.
    thread_local FwRxKind<TsMeDGrNode> kind;
    for (int i = 0; i < predecessors.length(); ++i) {
        bool suppressed = false;
        sketchGroup::withMember(predecessors[i].id(), kind,
                                [&](const TsMeDGrNode& node) { suppressed = node.isFlagBitOn(kSuppressed); });
        if (suppressed)
            return true;
    }
    return false;
}
} // namespace

void reportConstraintAddError(Fw::Status status, int isDimension)
{
    // Over-constrained (5036) and inconsistent (5038) have separate texts for a dimension but
    // share message 200 for a constraint.
    switch (static_cast<int>(status)) {
    case 5036:
        if (isDimension)
            say("\nAdding this dimension would overconstrain the sketch.", 117);
        else
            say("\nThis constraint cannot be added. Existing dimensions, constraints, or a fix constraint prevent "
                "the constraint from being applied.\n",
                200);
        break;
    case 5038:
        if (isDimension)
            say("\nAdding this dimension would result in an inconsistent sketch.", 119);
        else
            say("\nThis constraint cannot be added. Existing dimensions, constraints, or a fix constraint prevent "
                "the constraint from being applied.\n",
                200);
        break;
    case 5063:
        if (isDimension)
            say("\nThis dimension already exists.", 130);
        else
            say("\nThis constraint already exists.", 129);
        break;
    case 5007:
        say("\nAdding constraint would cause cyclic dependency.", 199);
        break;
    default:
        break;
    }
}

Fw::Status suppressedSketchConstraintsBeDamned(DbRef<TsFwConstrainedSketch> sketch, int adding)
{
    // The cheap way out comes first: without a suppressed predecessor no system variable is read
    // and nothing is asked.
    if (!hasSuppressedPredecessor(sketch))
        return Fw::eOk;
    if (shortVar("EXPERT", 0) >= 2 || vmekInputFromLisp())
        return Fw::eOk;
    const char* question =
        adding ? messageOrDefault("The selected sketch has suppressed constraints.\nAdding new contraints could cause "
                                  "unexpected results\nwhen other constraints are unsuppressed. Continue?",
                                  kModule, 197)
               : messageOrDefault("The selected sketch has suppressed constraints.\nDeleting contraints could cause "
                                  "unexpected results\nwhen other constraints are unsuppressed. Continue?",
                                  kModule, 198);
    // The text is copied so that it no longer depends on the message buffer while the display is
    // updated and the user answers.
    const std::string text = question;
    tsedUpdateDisplay();
    bool goOn = false;
    if (shortVar("CMDDIA", 1) != 0) {
        goOn = std::string(tsrnMessageBox(text.c_str(), "", "OKCANCEL", "OK")) == "OK";
    } else {
        CI_Command cmd("CMD", CI_PRE_BUILT_SET);
        CI_Logical field(text.c_str(), "LOGICAL", 2, 1);
        cmd.add(&field);
        // Both conditions are needed: the input must have ended normally and the answer must be
        // yes. Anything else leaves the result at cancelled.
        goOn = cmd.getUserInput() == 1 && field.value();
    }
    return goOn ? Fw::eOk : Fw::eCancelled;
}
