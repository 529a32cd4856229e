/*
 * Removes constraints from a sketch in an interactive loop and sets the size of the glyphs that
 * stand for them. onDelCon brackets deleteConstraint, which settles on one sketch, notes the ids
 * of its constraints, shows their glyphs and then prompts until the user stops or no glyph is
 * left. Each pass turns a pick or keyword into erasing, solving or a new size, and ends by
 * rebuilding the display that the loop condition reads. Between steps the helpers pass object ids
 * rather than open objects, and open each object just where it is needed.
 */
#include "sketch/commands/FwDeleteConstraints.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/FwPartPick.h"
#include "profile/KlvxTextProfile.h"
#include "select/FwTopologyPick.h"
#include "sketch/SketchSettings.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwSketchCommandSketch.h"
#include "sketch/commands/TsImFwCnstrSizeDlg.h"

#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {
constexpr int kModule = 130;
constexpr int kMinSize = 1, kMaxSize = 19;

std::string msg(const char* text, int number) { return messageOrDefault(text, kModule, number); }

// The printf directives of a text in order ("%d", "%s"; "%%" is none).
std::string directives(const std::string& text)
{
    // Flags, width and precision are kept, so "Size <%5d> of %s" gives "%5d|%s|" and differs from
    // a text with a plain "%d". A lone "%" at the end of the text adds nothing.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        std::size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.*lh").find(text[j]) != std::string::npos)
            ++j;
        if (j < text.size())
            out += text.substr(i, j - i + 1) + "|";
        // Resumes after the conversion letter, so no character of this directive is taken for the
        // start of another.
        i = j;
    }
    return out;
}

bool canDelete(const TsDbObjectId& sketch, const TsDbObjectId& constraint)
{
    // Only a text profile can refuse. For another kind of sketch, or one that does not open, the
    // answer is true.
    DbRef<TsDbObject> s(sketch, TsDb::kForRead);
    if (const auto* text = s.isOpen() ? KlvxTextProfile::cast(s.get()) : nullptr)
        return text->canDelete(DbRef<TsFwGeomConstraint>(constraint));
    return true;
}

bool sketchModifiedState(const TsDbObjectId& sketch)
{
    // The manager's id is carried out of the block so that the sketch is closed before the manager
    // is opened. If either fails to open the result is false, and the caller then solves.
    TsDbObjectId mgr;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (s.isOpen())
            mgr = s->getDepMgr().id();
    }
    DbRef<TsFwDepMgr> m(mgr, TsDb::kForRead);
    return m.isOpen() && m->modelState() == TsFwDepMgr::ModelState::SketchModified;
}

// Erases the constraint from the sketch's group unless it is gone already or
// the sketch keeps it; true when it was erased.
bool eraseConstraint(const TsDbObjectId& sketch, const TsDbObjectId& constraint)
{
    // An id that is null or already erased is turned away before canDelete opens the constraint,
    // so the same id may be passed twice.
    if (constraint.isNull() || constraint.isErased() || !canDelete(sketch, constraint))
        return false;
    TsDbObjectId group;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (s.isOpen())
            group = s->refConstraintGroup().id();
    }
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    return g.isOpen() && g->eraseConstraintNode(DbRef<TsFwGeomConstraint>(constraint), 1) == Fw::eOk;
}

void solve(const TsDbObjectId& sketch) { solveConstraintGroup(DbRef<TsFwConstrainedSketch>(sketch), 1, true); }

int currentSize(const TsDbObjectId& sketch)
{
    // An id without a database, such as a null one, reads the setting of the current drawing
    // instead.
    return sketchIntSetting(sketch.database() != nullptr ? sketch.database() : tsrnCurrentDatabase(), "KVCONDSPSZ", 5);
}

void writeSize(const TsDbObjectId& sketch, int value)
{
    // The application object is only read to reach its variable manager, which alone is opened for
    // write. If either cannot be opened the setting stays as it was.
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(sketch.database());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
    if (vars.isOpen())
        vars->writeIntSysVar("KVCONDSPSZ", value);
}

bool dialogsOn()
{
    // Only a successful read of a short 0 turns dialogs off; a failed read or another value type
    // counts as on.
    resbuf rb{};
    return !(tsedGetVar("CMDDIA", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 0);
}

void setSize(const TsDbObjectId& sketch)
{
    int value = currentSize(sketch);
    if (dialogsOn()) {
        TsImFwCnstrSizeDlg dialog(TsFwAppl::getDclFileName());
        dialog.initialValues(value);
        dialog.setHelp("", "kvcondspsz");
        // With any other result the value stays as read, and the write below stores the old size
        // again.
        if (dialog.doModal() == 1)
            dialog.returnValues(value);
    } else {
        value = askConstraintDisplaySize(value);
    }
    writeSize(sketch, value);
}

// The constraint of the last constraint glyph among the picks; null for none.
TsDbObjectId pickedConstraint(const TsFwPickList& picks, bool& glyph)
{
    // Reported apart from the id because a glyph may refer to no constraint: the caller has one
    // message for a pick that is no glyph and another for a constraint not in its list.
    glyph = false;
    for (int i = picks.length() - 1; i >= 0; --i) {
        DbRef<TsFwConstraintDisplayBase> g(picks[i].entity, TsDb::kForRead);
        if (g.isOpen() && TsFwConstraintDisplay::cast(g.get()) != nullptr) {
            glyph = true;
            return g->reference();
        }
    }
    return TsDbObjectId();
}
} // namespace

std::string messageWithPlaceholders(const char* defaultText, int module, int number)
{
    const std::string text = messageOrDefault(defaultText, module, number);
    // If the default holds "%d" and the file's text "%s", the lists "%d|" and "%s|" differ and the
    // default is used.
    return directives(text) == directives(defaultText) ? text : std::string(defaultText);
}

int askConstraintDisplaySize(int current)
{
    const std::string prompt = TsFwAppl::fillMessage(
        messageWithPlaceholders("\nEnter new value for constrainst display size: KVCONDSPSZ <%d>: ", kModule, 70),
        {std::to_string(current)});
    for (;;) {
        char buf[512] = {0};
        const int rc = tsedGetStringB(0, prompt.c_str(), buf, sizeof buf);
        if (rc != TSRT_NORM)
            return current;
        std::string answer = buf;
        // For an answer of blanks only, the search finds nothing and the whole string is erased,
        // so it counts as Enter.
        answer.erase(0, answer.find_first_not_of(" \t"));
        answer.erase(answer.find_last_not_of(" \t") + 1);
        if (answer.empty())
            return current;
        // Only a whole number in 16 bits is read; anything else asks again.
        int value = 0;
        const char* end = answer.data() + answer.size();
        // from_chars accepts no leading plus, so it is skipped: "+7" gives 7. "7.5" stops at the
        // point, before the end, and "20" is read whole but exceeds the maximum; both ask again.
        const auto [ptr, ec] = std::from_chars(answer.data() + (answer[0] == '+' ? 1 : 0), end, value);
        if (ec == std::errc() && ptr == end && value >= kMinSize && value <= kMaxSize)
            return value;
        tsutPrintf("%s", msg("\nRequires an integer between 1 and 19.", 71).c_str());
    }
}

int deleteConstraint(std::vector<TsDbObjectId>&)
{
    TsDbObjectId sketch;
    if (findCommandSketch(msg("\nSelect the sketch from which to remove the constraint: ", 64).c_str(), sketch) !=
        FwCommandSketch::Found)
        return 0;
    if (checkSketchForDimension(sketch, 67) != FwSketchCheck::Ok)
        return 0;
    // Taken once before the loop; a single pick is accepted only if its constraint is in this
    // list.
    std::vector<TsDbObjectId> constraints;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray nodes;
        if (g.isOpen())
            g->getConstraintNodes(nodes);
        for (int i = 0; i < nodes.length(); ++i)
            constraints.push_back(nodes[i].id());
    }
    TsFwSketchDisplayController controller;
    controller.resetDisplay(sketch, TsFwSketchDisplayController::kAllTypes);
    const std::string keywords = msg("Size All select", 68), prompt = msg("\nSelect or [Size/All]<select>:", 69);
    while (controller.hasItemOfType(TsFwSketchDisplayController::kConstraintGlyphs)) {
        TsFwPickList picks;
        tsedInitGet(0, keywords.c_str());
        const int rc = readEntityOrModelPick(prompt.c_str(), picks);
        // Enter or a cancel leaves the loop but still returns 1, so onDelCon finishes with end and
        // not abort.
        if (rc != TSRT_NORM && rc != TSRT_KWORD)
            break;
        std::string keyword;
        if (rc == TSRT_KWORD) {
            char buf[512] = {0};
            tsedGetInput(buf);
            keyword = buf;
        }
        if (keyword == "All") {
            std::vector<TsDbObjectId> glyphs;
            controller.getActiveOfType(TsFwSketchDisplayController::kConstraintGlyphs, glyphs);
            for (const TsDbObjectId& id : glyphs) {
                TsDbObjectId constraint;
                {
                    DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
                    if (g.isOpen())
                        constraint = g->reference();
                }
                // Two glyphs of one constraint: the second finds it erased.
                eraseConstraint(sketch, constraint);
            }
            // One solve serves the whole batch, whatever state the dependency manager is in,
            // unlike the single pick below.
            solve(sketch);
        } else if (keyword == "Size") {
            setSize(sketch);
        } else if (picks.length() == 0) {
            // "select" is a keyword no branch takes: it only asks again.
            tsutPrintf("%s", msg("\nNo object or keyword selected. Please try again.", 74).c_str());
        } else {
            bool glyph = false;
            const TsDbObjectId constraint = pickedConstraint(picks, glyph);
            const auto listed = std::find(constraints.begin(), constraints.end(), constraint);
            if (!glyph) {
                tsutPrintf("%s", msg("\nSelected object is not a constraint. Please try again.", 72).c_str());
            } else if (constraint.isNull() || listed == constraints.end()) {
                tsutPrintf("%s", msg("\nSelected constraint is not on the object.", 73).c_str());
            } else {
                eraseConstraint(sketch, constraint);
                // No solve is run here while the manager reports the sketch as modified.
                if (!sketchModifiedState(sketch))
                    solve(sketch);
                constraints.erase(listed);
            }
        }
        // Runs after every branch, so glyphs of erased constraints are gone before the loop
        // condition looks for remaining ones.
        controller.resetDisplay(sketch, TsFwSketchDisplayController::kAllTypes);
    }
    return 1;
}

void onDelCon()
{
    // A refused start returns with neither end nor abort; after a successful one exactly one of
    // them is called.
    if (!FwCommandBracket::begin())
        return;
    std::vector<TsDbObjectId> unused;
    if (deleteConstraint(unused) == 0)
        FwCommandBracket::abort(false);
    else
        FwCommandBracket::end();
}
