/*
 * Turns a typed word into a registered command, a system variable prompt or a script function, and
 * reports how it ended. run resolves the name and passes registered commands to execute, which
 * invoke also reaches with a bare function; runWith gives run an input queue of its own. execute
 * surrounds the function with lock, undo step, name stack and reactor notices, then judges the
 * outcome from flags and counts left by the prompts and by fail, as the function returns nothing.
 * This state is shared by all nesting levels, so each level restores what it changed.
 */
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnUndoNames.h>
#include <tsrn/TsUtil.h>

#include <tsdb/TsDbDatabase.h>
#include <win/WinFile.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// depth and names grow and shrink together. cancelsAtStart is pushed by execute alone, so during a
// system variable prompt its last entry still belongs to the enclosing command, if there is one.
struct RunState {
    int depth = 0;
    std::vector<std::string> names;
    bool failed = false;
    std::string failMessage;
    std::vector<int> cancelsAtStart; // the input's cancel count as each running command began
};

RunState& rs()
{
    static RunState s;
    return s;
}


void setCmdNames()
{
    // Names are joined outermost first with an apostrophe: ZOOM run inside LINE gives "LINE'ZOOM".
    // The variables are copies, so this must run after every change to the stack.
    std::string joined;
    for (const std::string& n : rs().names)
        joined += (joined.empty() ? "" : "'") + n;
    TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(joined));
    TsRnSysVars::instance().setInternal("CMDACTIVE", TsRnVarValue::ofShort(rs().depth > 0 ? 1 : 0));
}

// Prompts for a new value of a system variable: "New value for NAME <value>: ".
TsRnCommandRunner::Outcome sysVarCommand(const std::string& name, std::string* message)
{
    TsRnSysVars& vars = TsRnSysVars::instance();
    resbuf cur{};
    if (vars.get(name, &cur) != TSRT_NORM) {
        if (message)
            *message = "cannot read " + name;
        return TsRnCommandRunner::kFailed;
    }
    const TsRnSysVars::Var* hostVar = vars.find(name);
    std::string shown;
    if (cur.restype == TSRT_STR) {
        shown = std::string("\"") + (cur.resval.rstring ? cur.resval.rstring : "") + "\"";
        // The string returned by get is released here, after its text has been copied into shown.
        std::free(cur.resval.rstring);
        cur.resval.rstring = nullptr;
    } else {
        TsRnVarValue v;
        v.type = cur.restype;
        v.integer = cur.restype == TSRT_SHORT ? cur.resval.rint : cur.resval.rlong;
        v.real = cur.resval.rreal;
        if (cur.restype == TSRT_POINT || cur.restype == TSRT_3DPOINT)
            std::memcpy(v.point, cur.resval.rpoint, sizeof v.point);
        shown = v.display();
    }
    if (hostVar && hostVar->readOnly) {
        TsRnOutput::instance().write(name + " = " + shown + " (read only)\n");
        return TsRnCommandRunner::kEnded;
    }
    char answer[512];
    const int rc = tsedGetStringB(1, ("New value for " + name + " <" + shown + ">: ").c_str(), answer, sizeof answer);
    if (rc == TSRT_CANCEL)
        return TsRnCommandRunner::kCancelled;
    if (rc == TSRT_ERROR) {
        if (message)
            *message = "no value for " + name;
        return TsRnCommandRunner::kFailed;
    }
    if (rc == TSRT_NONE)
        return TsRnCommandRunner::kEnded;   // Enter keeps the value
    resbuf nv{};
    nv.restype = cur.restype;
    bool ok = true;
    char* end = nullptr;
    switch (cur.restype) {
    case TSRT_SHORT:
    case TSRT_LONG: {
        const long v = std::strtol(answer, &end, 10);
        // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
        // refused. An empty answer also leaves end at a terminator, hence the second test.
        ok = *end == '\0' && answer[0] != '\0';
        if (cur.restype == TSRT_SHORT)
            nv.resval.rint = static_cast<short>(v);
        else
            nv.resval.rlong = static_cast<int>(v);
        // The range is tested on the long, as the narrowed value can look valid: 40000 would
        // become -25536.
        if (cur.restype == TSRT_SHORT && (v < -32768 || v > 32767))
            ok = false;
        break;
    }
    case TSRT_REAL:
    case TSRT_ANGLE:
        ok = tsutDistof(answer, 2, &nv.resval.rreal) == TSRT_NORM;
        break;
    case TSRT_STR:
        // This points into the local buffer, so nv must not be given to tsutRelRb, which would
        // free it.
        nv.resval.rstring = answer;
        break;
    case TSRT_POINT:
    case TSRT_3DPOINT:
        ok = tsrnParsePoint(answer, nv.resval.rpoint);
        break;
    default:
        ok = false;
    }
    if (!ok || tsedSetVar(name.c_str(), &nv) != TSRT_NORM) {
        if (message)
            *message = "invalid value for " + name + ": " + answer;
        // The flag makes an enclosing command fail as well when it is judged in execute, unless
        // runWith puts the earlier flag back.
        TsRnInput::instance().setInputError(true);
        return TsRnCommandRunner::kFailed;
    }
    return TsRnCommandRunner::kEnded;
}

} // namespace

void tsrnMessage(const std::string& text) { TsRnOutput::instance().write(text + "\n"); }

void TsRnCommandRunner::fail(const std::string& message)
{
    // This only marks the failure; the command goes on until its function returns. The first
    // message is kept until the next outermost command starts.
    rs().failed = true;
    if (rs().failMessage.empty())
        rs().failMessage = message;
}

bool TsRnCommandRunner::cancelled()
{
    return !rs().cancelsAtStart.empty() && TsRnInput::instance().cancelCount() != rs().cancelsAtStart.back();
}

int TsRnCommandRunner::depth() { return rs().depth; }

std::string TsRnCommandRunner::current() { return rs().names.empty() ? std::string() : rs().names.back(); }

TsRnCommandRunner::Outcome TsRnCommandRunner::run(const std::string& typed, std::string* message)
{
    std::string name = typed;
    // "_" global-name and "." built-in prefixes in any order; "-" stays part of the name
    // when such a command exists.
    while (!name.empty() && (name[0] == '_' || name[0] == '.'))
        name.erase(0, 1);
    TsEdCommandStack* stack = tsedRegCmds();
    TsEdCommand* cmd = stack->lookupCmd(name.c_str());
    // "_.-INSERT" is stripped to "-INSERT", and "INSERT" is tried only when no command has the
    // name with the dash.
    if (cmd == nullptr && !name.empty() && name[0] == '-')
        cmd = stack->lookupCmd(name.c_str() + 1);
    if (cmd == nullptr) {
        if (!name.empty() &&
            (TsRnSysVars::instance().has(name) || TsRnSysVars::instance().providerFor(name) != nullptr)) {
            // A variable prompt is put on the name stack, but it takes no lock, opens no undo step
            // and sends no command notices from here.
            rs().depth++;
            rs().names.push_back(winUpper(name));
            setCmdNames();
            const Outcome o = sysVarCommand(winUpper(name), message);
            rs().names.pop_back();
            rs().depth--;
            setCmdNames();
            return o;
        }
        if (TsRnScript::isDefined("C:" + name)) {
            TsRnScript::Result r = TsRnScript::evaluate("(c:" + name + ")");
            tsutRelRb(r.value);
            if (r.status != TSRT_NORM) {
                if (message)
                    *message = r.message;
                return kFailed;
            }
            return kEnded;
        }
        // Reactors get the name without its prefixes, while the message shows the word as typed.
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->unknownCommand(name.c_str()); });
        if (message)
            *message = "Unknown command \"" + winUpper(typed) + "\".";
        return kUnknown;
    }
    return execute(cmd->globalName(), cmd->localName(), cmd->commandFlags(), cmd->functionAddr(), message);
}

TsRnCommandRunner::Outcome TsRnCommandRunner::invoke(const std::string& globalName, void (*fn)(), int flags,
                                                     std::string* message)
{
    // A null function is refused here because execute would skip the call and could report a
    // normal end.
    if (fn == nullptr || globalName.empty()) {
        if (message)
            *message = "nothing to run";
        return kFailed;
    }
    return execute(globalName, globalName, flags, fn, message);
}

TsRnCommandRunner::Outcome TsRnCommandRunner::execute(const std::string& global, const std::string& local, int flags,
                                                      void (*fn)(), std::string* message)
{
    TsApDocManager& dm = TsApDocManager::instance();
    TsApDocument* doc = dm.curDocument();
    bool locked = false;
    if (doc != nullptr && !(flags & TsRx::kSession)) {
        // A refusal returns before the undo step and name stack are touched, so nothing needs
        // unwinding, and commandWillStart is not sent.
        if (dm.lockDocument(doc, TsAp::kWrite, global.c_str(), local.c_str()) != Tsrn::eOk) {
            TsEditor::instance().notify([&](TsEditorReactor* r) { r->commandRejected(global.c_str()); });
            if (message)
                *message = "command " + global + " was refused";
            return kRejected;
        }
        locked = true;
    }
    TsDbDatabase* db = doc ? doc->database() : nullptr;
    // Only the outermost command opens a step, so the changes of nested commands fall into it. The
    // depth must be read before it is raised below.
    const bool undoStep = db != nullptr && rs().depth == 0 && !(flags & TsRx::kNoUndoMarker);
    const int stepsBefore = undoStep ? db->numUndoSteps() : 0;
    if (undoStep)
        db->beginUndoStep();
    if (rs().depth == 0) {
        rs().failed = false;
        rs().failMessage.clear();
    }
    rs().depth++;
    rs().names.push_back(global);
    setCmdNames();
    TsRnInput& in = TsRnInput::instance();
    const int cancelsBefore = in.cancelCount();
    rs().cancelsAtStart.push_back(cancelsBefore);
    // The flags are put aside and cleared so that whatever is set after the call comes from this
    // command and not from earlier input.
    const bool exhaustedBefore = in.exhausted(), errorBefore = in.inputError();
    in.setExhausted(false);
    in.setInputError(false);
    const bool failedBefore = rs().failed;
    rs().failed = false;

    TsEditor::instance().notify([&](TsEditorReactor* r) { r->commandWillStart(global.c_str()); });
    if (fn)
        fn();

    Outcome outcome = kEnded;
    std::string why;
    // The order sets the precedence: input trouble outranks fail, and fail outranks a cancel. A
    // command that is cancelled at a prompt and then calls fail ends as kFailed.
    if (in.exhausted()) {
        outcome = kFailed;
        why = "a prompt of " + global + " had no answer";
    } else if (in.inputError()) {
        outcome = kFailed;
        why = "an answer of " + global + " could not be read";
    } else if (rs().failed) {
        outcome = kFailed;
        why = rs().failMessage.empty() ? global + " failed" : rs().failMessage;
    } else if (in.cancelCount() != cancelsBefore) {
        outcome = kCancelled;
    }
    // The closing notice goes out while the command is still on the name stack, so reactors find
    // it in CMDNAMES.
    if (outcome == kEnded)
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->commandEnded(global.c_str()); });
    else if (outcome == kCancelled)
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->commandCancelled(global.c_str()); });
    else
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->commandFailed(global.c_str()); });

    // Earlier flags are merged back, so a nested command that ran out of answers marks its caller
    // too.
    in.setExhausted(exhaustedBefore || in.exhausted());
    in.setInputError(errorBefore || in.inputError());
    // A nested command's failure reaches its caller through the outcome only.
    rs().failed = failedBefore;
    rs().cancelsAtStart.pop_back();
    rs().names.pop_back();
    rs().depth--;
    setCmdNames();
    // The document may have been closed by the command (CLOSE).
    if (undoStep && dm.document(db) != nullptr) {
        // The step is closed while the lock is still held, and a name is recorded only if the step
        // count grew.
        db->endUndoStep();
        if (db->numUndoSteps() > stepsBefore)
            TsRnUndoNames::recorded(db, global);
    }
    if (locked && dm.document(db) != nullptr)
        dm.unlockDocument(doc);
    if (rs().depth == 0) {
        rs().failed = false;
        std::string qmsg;
        // The queue runs whatever the outcome, but its failure only replaces a normal end. By then
        // commandEnded has already been sent.
        if (!TsRnScript::runQueued(&qmsg) && outcome == kEnded) {
            outcome = kFailed;
            why = "queued expression failed: " + qmsg;
        }
    }
    tsrnSyncDocumentVariables();
    if (message)
        *message = why;
    return outcome;
}

TsRnCommandRunner::Outcome TsRnCommandRunner::runWith(const std::vector<std::string>& words, std::string* message)
{
    if (words.empty()) {
        if (message)
            *message = "no command given";
        return kUnknown;
    }
    TsRnInput& in = TsRnInput::instance();
    // Taking the outer items leaves the queue empty, so the nested command cannot consume answers
    // meant for its caller.
    std::deque<TsRnInputItem> saved = in.takeItems();
    // The nested command's own input running dry or going wrong is its outcome, not the
    // outer session's.
    const bool exhausted = in.exhausted(), inputError = in.inputError();
    // Word 0 is the command: for LINE, "0,0", "1,1" the two points are queued as answers.
    for (size_t i = 1; i < words.size(); ++i)
        in.push(words[i]);
    const Outcome o = run(words[0], message);
    in.takeItems();   // answers the command did not use are dropped
    in.restoreItems(std::move(saved));
    // This undoes the merge made in execute, so the caller learns of the trouble from the outcome
    // alone.
    in.setExhausted(exhausted);
    in.setInputError(inputError);
    return o;
}
