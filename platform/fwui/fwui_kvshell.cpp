/*
 * Runs the KVSHELL command, which makes a shell on the active part or edits the one it has. Both
 * ways gather their answers in a TsFwShellInput through the same chain of prompts: wall side,
 * thickness, open faces, then faces with their own thickness. A cancelled chain comes back as
 * 5014. A new shell is built from the input and the model updated before the command bracket ends,
 * while an edit goes through the feature's own edit and then an update that can undo the command.
 * The bracket has to be open before any of this starts.
 */
#include "fwui_kvshell.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwFeatureId.h"
#include "feature/localmod/FwBlendSize.h"
#include "feature/localmod/TsFwExcludeSelSet.h"
#include "feature/localmod/TsFwHollowFeat.h"
#include "feature/localmod/TsFwOvrdExcldSelSet.h"
#include "feature/localmod/TsFwShellInput.h"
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
// askShellSettings returns this as a plain int and editShell compares it with the status of the
// feature's edit, so the value has to stay the same on both sides.
constexpr int kCancelled = 5014;

// A thickness: a number or an expression of the part's parameters that gives a length
// above 0; refused and asked again otherwise. Enter keeps `now` when there is one.
// False on cancel.
bool askThickness(const TsDbObjectId& scope, const std::string& what, const std::string& now, std::string& out)
{
    const std::string prompt = "\n" + what + (now.empty() ? "" : " <" + now + ">") + ": ";
    for (;;) {
        // Room for 132 characters and the terminator; cleared on each turn, so a refused answer
        // cannot be read again as the next one.
        char text[133] = {};
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // Enter returns `now` as it stands, without another check of its text. With no `now` there
        // is nothing to keep, so the question is put again.
        if (rc == TSRT_NONE || text[0] == '\0') {
            if (!now.empty()) {
                out = now;
                return true;
            }
            tsutPrintf("\nType a number or an expression of the part's parameters.");
            continue;
        }
        const Fw::Status st = FwLocalMod::checkBlendSizeText(text, scope, FwLocalMod::SizeKind::kLength);
        if (st == Fw::eOk) {
            out = text;
            return true;
        }
        // eBadInput asks again without a message from here; other failures are told with the text
        // that was typed.
        if (st != Fw::eBadInput)
            tsutPrintf("\n\"%s\" gives no value: type a number or an expression of the part's parameters.", text);
    }
}

// Input that has run out counts as a cancel too, so a prompt loop fed by a script ends instead of
// asking for ever.
bool stopped() { return TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted(); }

// One face of the part; false when the picks end (Enter) or are cancelled (`cancelled` set).
bool pickFace(const DbRef<TsFwPart>& part, const std::string& what, FACE*& face, bool& cancelled)
{
    for (;;) {
        const std::string why = fwui::pickPartFace(part, what, face);
        if (why.empty())
            return true;
        // Tested before the retry below, since a pick that failed because the input ended must not
        // be asked again.
        cancelled = why == "cancelled" || stopped();
        if (cancelled)
            return false;
        // A reason other than a foreign face means the picks are over. `cancelled` is false here,
        // and the callers take that as a normal end and keep the faces picked so far.
        if (why.find("not a face of the active part") == std::string::npos)
            return false;
        tsutPrintf("\nThat face is not a face of the active part.");
    }
}

// A refused face told as the shell's face selection sets tell it (their filter messages).
void tellFiltered(CI_SelectionSet& set)
{
    std::vector<std::string> messages;
    set.getFilterMessages(messages, 1);
    for (const std::string& m : messages)
        tsutPrintf("%s", m.c_str());
}

// The overrides, each text once with the number of faces that carry it.
void listOverrides(const TsFwShellInput& input)
{
    // `unapplied` holds texts that have been entered but have no face; `texts` is counted below by
    // how often each text occurs.
    TsFwShellInput::Texts unapplied, texts;
    ENTITY_LIST faces;
    input.getUnappliedOverrideThickness(unapplied);
    input.getAllOverrideThickness(texts, faces, true);
    if (unapplied.empty() && texts.empty()) {
        tsutPrintf("\nNo face has a thickness of its own.");
        return;
    }
    tsutPrintf("\nFaces with a thickness of their own:");
    for (const std::string& t : unapplied)
        tsutPrintf("\n  %s: no face yet", t.c_str());
    while (!texts.empty()) {
        // A copy, because the loop erases the front element it came from. With texts "2", "3", "2"
        // the first round counts 2 for "2" and leaves "3", and the second counts 1, so each round
        // removes one distinct text and the outer loop ends.
        const std::string t = texts.front();
        int n = 0;
        for (auto it = texts.begin(); it != texts.end();)
            if (*it == t) {
                ++n;
                it = texts.erase(it);
            } else {
                ++it;
            }
        tsutPrintf("\n  %s: %d face%s", t.c_str(), n, n == 1 ? "" : "s");
    }
}

// Open faces until Enter: a new face opens, an open face picked after "Undo" goes back.
bool askOpenFaces(const DbRef<TsFwPart>& part, TsFwShellInput& input)
{
    for (;;) {
        FACE* face = nullptr;
        bool cancelled = false;
        if (!pickFace(part, "open", face, cancelled))
            return !cancelled;
        ENTITY_LIST faces;
        TsFwShellInput::InvalidStat reason = TsFwShellInput::kNotOnBody;
        if (input.isExcludedFace(face)) {
            tsutPrintf("%s", TsFwAppl::getMessage(TsFwExcludeSelSet::kAllExcludedMessage).c_str());
            continue;
        }
        // `reason` is set by the check and passed to a selection set that is built just to word
        // the refusal; no selection is made with that set.
        if (!input.isValidForExclusion(face, reason, faces)) {
            TsFwExcludeSelSet set("", "Open", 1, 0, CI_Bitfield(0), 0, 1);
            set.countRefusal(reason);
            tellFiltered(set);
            continue;
        }
        input.excludeFace(face);
    }
}

// Faces given the thickness text until Enter.
bool askOverrideFaces(const DbRef<TsFwPart>& part, TsFwShellInput& input, const std::string& text)
{
    // The text is entered with a null face before the first pick, so ending the picks at once can
    // leave a thickness that listOverrides shows as "no face yet".
    input.applyOverrideThickness(text, nullptr);
    for (;;) {
        FACE* face = nullptr;
        bool cancelled = false;
        if (!pickFace(part, "thickness " + text, face, cancelled))
            return !cancelled;
        ENTITY_LIST faces;
        TsFwShellInput::InvalidStat reason = TsFwShellInput::kNotOnBody;
        // The comparison is by text, not by value: a face that carries "2" is not caught here when
        // "2.0" is given.
        if (std::string now; input.getOverrideThickness(face, now) && now == text) {
            tsutPrintf("%s", TsFwAppl::getMessage(TsFwOvrdExcldSelSet::kSameThicknessMessage).c_str());
            continue;
        }
        if (!input.isValidForThicknessOverride(face, text, reason, faces)) {
            TsFwOvrdExcldSelSet set("", "Thickness", 1, 0, CI_Bitfield(0), 0, 1);
            set.countRefusal(reason);
            tellFiltered(set);
            continue;
        }
        // A face that already carries a different text also gets here once the check accepts it,
        // and is then given the new one.
        input.applyOverrideThickness(text, face);
    }
}

// An override text named at the prompt; empty on cancel.
std::string askOverrideText(const TsFwShellInput& input, const char* prompt)
{
    char text[133] = {};
    const int rc = tsedGetString(0, prompt, text);
    // An unknown thickness gives an empty string just as a cancel does, so askOverrides goes back
    // to its menu in both cases and the command goes on.
    if (rc != TSRT_NORM || text[0] == '\0')
        return std::string();
    ENTITY_LIST faces;
    if (!input.getOverrideThickness(text, faces, true)) {
        tsutPrintf("\nNo face has the thickness %s.", text);
        return std::string();
    }
    return text;
}

// The faces with their own thickness: Thickness gives picked faces a thickness, Edit
// changes one thickness for all its faces, Delete takes one back, List shows them.
bool askOverrides(const DbRef<TsFwPart>& part, const TsDbObjectId& scope, TsFwShellInput& input)
{
    // Reads the side that askShellSettings has just stored, so setOffsetType must run before this.
    // A midplane wall skips the face thickness menu and counts as answered.
    if (input.offsetType() == TsFwShellInput::kMidPlane)
        return true;
    for (;;) {
        const std::string what = fwui::askKeyword("\nFace thickness [Thickness/Edit/Delete/List] <Done>: ",
                                                  "Thickness Edit Delete List Done", "Done");
        if (what.empty())
            return false;
        if (strcasecmp(what.c_str(), "Done") == 0)
            return true;
        if (strcasecmp(what.c_str(), "List") == 0) {
            listOverrides(input);
        } else if (strcasecmp(what.c_str(), "Thickness") == 0) {
            std::string text;
            // A cancel here ends the whole chain, unlike one in Edit or Delete, which returns to
            // the menu.
            if (!askThickness(scope, "Face thickness", "", text) || !askOverrideFaces(part, input, text))
                return false;
        } else if (!input.doOverrideThicknessExist()) {
            // This test stands before Edit and Delete because both need a thickness that exists.
            tsutPrintf("\nNo face has a thickness of its own.");
        } else if (strcasecmp(what.c_str(), "Edit") == 0) {
            const std::string old = askOverrideText(input, "\nThickness to change: ");
            std::string text;
            // Nothing is changed when Enter keeps the old text or the new one is cancelled. `old`
            // is tested first so that no second question follows a failed first one.
            if (!old.empty() && askThickness(scope, "New thickness", old, text) && text != old)
                input.changeOverrideThickness(old, text);
        } else {
            const std::string old = askOverrideText(input, "\nThickness to delete: ");
            if (!old.empty())
                input.reclaimOverrideThickness(old);
        }
    }
}

// The chain both the command and the edit run: the wall's side, its thickness, the open
// faces and the faces with their own thickness. 0 when answered, 5014 on cancel.
int askShellSettings(const DbRef<TsFwPart>& part, TsFwShellInput& input)
{
    // Stays null when the part does not open; the thickness check is then given a null scope.
    TsDbObjectId scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen())
            scope = p->paramScope().id();
    }
    static const char* const kTypes[] = {"Inside", "Outside", "Midplane"};
    // The offset type is used as an index into kTypes, so the names must stay in the order of its
    // values. A value outside 0 to 2, such as -1, offers Inside as the default.
    const int now = input.offsetType() >= 0 && input.offsetType() <= 2 ? input.offsetType() : 0;
    const std::string prompt = std::string("\nWall [Inside/Outside/Midplane] <") + kTypes[now] + ">: ";
    const std::string kind = fwui::askKeyword(prompt.c_str(), "Inside Outside Midplane", kTypes[now]);
    if (kind.empty())
        return kCancelled;
    const int type = strcasecmp(kind.c_str(), "Outside") == 0    ? TsFwShellInput::kOutside
                     : strcasecmp(kind.c_str(), "Midplane") == 0 ? TsFwShellInput::kMidPlane
                                                                 : TsFwShellInput::kInside;
    std::string inner, outer;
    input.getDefaultThickness(inner, outer);
    const std::string& shown = type == TsFwShellInput::kOutside ? outer : inner;
    std::string thickness;
    // A new shell offers no default, so Enter repeats the question. An edit offers the text for
    // the side just chosen: going from Inside to Outside shows the outer thickness.
    if (!askThickness(scope, "Wall thickness", input.isCreateMode() ? "" : shown, thickness))
        return kCancelled;
    input.setOffsetType(type);
    // One text is stored for both sides; the side decides later which of the two is used. Side and
    // thickness are stored after both are answered, so a cancel up to here leaves the input
    // unchanged, while a later one can leave it partly changed.
    input.setDefaultThickness(thickness, thickness);
    if (!askOpenFaces(part, input) || !askOverrides(part, scope, input))
        return kCancelled;
    return 0;
}

// The shell's own edit (the user-interface module's shell edit below), then the update;
// a shell that no longer computes is undone with the command.
void editShell(const TsDbObjectId& shell)
{
    // Starts as a failure, so success has to come from the edit itself. The block closes the
    // shell's write access before the update below runs.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwHollowFeat> w(shell, TsDb::kForWrite);
        if (!w.isOpen())
            return fwui::endRefused(kShell, "the shell cannot be opened");
        TsFwFeatureId id;
        st = w->edit(id);
    }
    // Tested before the general failure, so that a cancelled prompt is told as a cancel and not as
    // a refusal with a status number.
    if (st == Fw::Status(kCancelled))
        return fwui::endCancelled(kShell);
    if (st != Fw::eOk)
        return fwui::endRefused(kShell, "the shell was not changed (status " + std::to_string(st) + ")");
    if (!updateAllOrUndoCommand()) {
        // Told with tellRefused and without ending the bracket, because the failed update has
        // already undone the command.
        fwui::tellRefused(kShell, "the changed shell could not be computed; it is as it was");
        return;
    }
    FwCommandBracket::end();
    tsutPrintf("\nShell changed.");
}

// Picks between edit and make. What rules a new shell out is checked before the first prompt, so
// the user does not answer the whole chain for a part that cannot take one.
void cmdKvShell()
{
    if (!FwCommandBracket::begin())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kShell, why); };
    DbRef<TsFwPart> part = fwui::activePart();
    if (part.isNull())
        return fail("no active part");
    // A part takes one shell: on a part that has one the command edits it.
    TsDbObjectId existing;
    {
        // The read access is confined to this block, so the part is no longer held by it when the
        // edit or the make below needs it.
        FwPartRead p(part.id());
        TsFwFeatureTsMeDbRefArray shells;
        if (p)
            p->getFeature(TsFwHollowFeat::desc(), shells);
        if (!shells.isEmpty())
            existing = shells[0].id();
    }
    if (!existing.isNull()) {
        const std::string edit =
            fwui::askKeyword("\nThe part has a shell. Edit it [Yes/No] <Yes>: ", "Yes No", "Yes");
        if (edit.empty())
            return fwui::endCancelled(kShell);
        if (strcasecmp(edit.c_str(), "No") == 0)
            return fail("the active part has a shell already");
        return editShell(existing);
    }
    if (TsFwHollowFeat::validatePart(DbRef__TsFwPart(part.id())) != Fw::eOk)
        return fail("the active part cannot take a shell");
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen() || p->getBody() == nullptr)
            return fail("the part has no solid");
    }
    // The empty feature id stands for a shell that does not exist yet; askShellSettings asks
    // isCreateMode to tell this case from an edit.
    TsFwShellInput input(DbRef__TsFwPart(part.id()), TsFwFeatureId());
    if (askShellSettings(part, input) != 0)
        return fwui::endCancelled(kShell);
    ENTITY_LIST open, faces;
    TsFwShellInput::Texts texts;
    input.getExcludedFaces(open, false);
    input.getAllOverrideThickness(texts, faces, false);
    std::string inner, outer;
    input.getDefaultThickness(inner, outer);
    const auto type = static_cast<TsFwHollowFeat::TypeOffset>(input.offsetType());
    DbRef<TsFwHollowFeat> made;
    // One of the two thickness texts is passed and the other left empty. With thickness "3",
    // Outside passes "" and "3", while Inside and Midplane pass "3" and "".
    if (TsFwHollowFeat::make(made, DbRef__TsFwPart(part.id()), open, type == TsFwHollowFeat::kOutside ? "" : inner,
                             type == TsFwHollowFeat::kOutside ? outer : "", texts, faces, type) != Fw::eOk)
        return fail("the shell could not be made");
    // A dependency manager that does not open leaves this failure value in place, so the command
    // is refused instead of ending with a shell that was never computed.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(TsMeService::currentDoc().workingDatabase()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            st = mgr->updateModel(1, 1, nullptr);
    }
    if (st != Fw::eOk)
        return fail("the shell cannot be computed; nothing is made");
    // Reached after a successful update; ending the bracket earlier would keep a shell that cannot
    // be computed.
    FwCommandBracket::end();
    static const char* const kNames[] = {"Inside", "Outside", "Midplane"};
    // The same choice of side as in the call to make, so the line tells the text that was used.
    // kNames is indexed by the type and must keep the order of its values.
    const std::string& thickness = type == TsFwHollowFeat::kOutside ? outer : inner;
    tsutPrintf("\nShell made: %s, thickness %s, %d open face%s.", kNames[type], thickness.c_str(),
               open.iteration_count(), open.iteration_count() == 1 ? "" : "s");
    if (faces.iteration_count() > 0)
        tsutPrintf(" %d face%s with a thickness of its own.", faces.iteration_count(),
                   faces.iteration_count() == 1 ? "" : "s");
}
} // namespace

// Returns 0 when answered, 5014 on a cancel, or the status of a failed rollback. The rollback has
// to come before the prompts, since the faces the user picks must be those the shell starts from
// and not the walls it made.
int askShellEdit(TsFwShellInput& input)
{
    DbRef<TsFwPart> part(input.getPart().id());
    // Faces are picked on the part as it was just before the shell.
    if (const Fw::Status st = input.rollbackEdit(); st != Fw::eOk) {
        tsutPrintf("\nThe part cannot be rolled back to the shell (status %d).", static_cast<int>(st));
        return st;
    }
    return askShellSettings(part, input);
}

void registerKvShell(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVSHELL", "KVSHELL", TsRx::kModal, &cmdKvShell);
}
