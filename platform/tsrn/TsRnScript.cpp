/*
 * Runs script expressions given as text: Reader turns the text into Node trees, evalNode turns
 * those into resbuf values, and a call goes either to a function defined by a module or to a
 * built-in. A defined call opens a Frame on a stack in the shared State; while it runs,
 * tsedGetFunCode, tsedGetArgs and the tsedRet functions work on the innermost Frame, and
 * callDefined takes the result from it afterwards. Queued expressions wait in the same State for
 * runQueued. The rest turns values into printed text or into typed answers for the command hook.
 */
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <win/WinFile.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

namespace {


// A null module means the function was defined while no module was being called; only a function
// registered under the same null module can then run it.
struct FunctionDef {
    int code = -1;
    TsRnModule* module = nullptr;
    std::string helpFile, topic;
};

struct Frame {
    int code = -1;
    resbuf* args = nullptr;     // owned by the frame
    resbuf* result = nullptr;   // owned by the frame until handed out
    bool returned = false;
};

// runQueued recognises this error by its prefix, so evalNode must keep it at the start of the
// message, or a skipped error becomes one that stops the queue.
const std::string kNoFunctionDefinition = "no function definition: ";

struct State {
    std::map<std::string, FunctionDef> functions;   // upper-case names
    // Keyed by module as well as code, so two modules can both use code 1 without clashing.
    std::map<std::pair<TsRnModule*, int>, int (*)()> registered;
    std::vector<Frame> frames;
    std::deque<std::string> queue;
};

State& state()
{
    static State s;
    return s;
}

// Takes ownership of value. Outside a call no frame can hold it, so it is freed; inside one it
// replaces and frees the earlier result, so the last tsedRet call wins.
void setResult(resbuf* value)
{
    State& s = state();
    if (s.frames.empty()) {
        tsutRelRb(value);
        return;
    }
    Frame& f = s.frames.back();
    tsutRelRb(f.result);
    f.result = value;
    f.returned = true;
}

// ---- reader ----

struct Node {
    // Selects the field that holds the value: integer, real, text for kStr and kSym, or items for
    // kList.
    enum Kind { kInt, kReal, kStr, kSym, kList } kind = kSym;
    bool quoted = false;
    long integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<Node> items;
};

// Recursive descent over one string, which is held by reference and must outlive the reader. After
// a failure mPos and mDepth stay where they stopped, so reading cannot be resumed.
class Reader {
public:
    explicit Reader(const std::string& s) : mS(s) {}

    bool read(Node& n, std::string& err)
    {
        // Nesting is bounded so that a hostile line cannot exhaust the stack.
        if (++mDepth > kMaxDepth) {
            err = "expression nested too deep";
            return false;
        }
        const bool ok = readItem(n, err);
        --mDepth;
        return ok;
    }

    bool readItem(Node& n, std::string& err)
    {
        skip();
        if (mPos >= mS.size()) {
            err = "unexpected end of expression";
            return false;
        }
        char c = mS[mPos];
        if (c == '\'') {
            ++mPos;
            // Going through read makes each apostrophe count towards the depth limit as well. The
            // flag lands on the node that follows: '(1 2) gives a kList with quoted true.
            if (!read(n, err))
                return false;
            n.quoted = true;
            return true;
        }
        if (c == '(') {
            ++mPos;
            n.kind = Node::kList;
            for (;;) {
                skip();
                if (mPos >= mS.size()) {
                    err = "missing ')'";
                    return false;
                }
                if (mS[mPos] == ')') {
                    ++mPos;
                    return true;
                }
                Node child;
                if (!read(child, err))
                    return false;
                n.items.push_back(std::move(child));
            }
        }
        if (c == ')') {
            err = "unexpected ')'";
            return false;
        }
        if (c == '"') {
            ++mPos;
            n.kind = Node::kStr;
            // A backslash takes the next character as it stands, apart from n and t, so an escaped
            // quote mark does not end the string.
            while (mPos < mS.size() && mS[mPos] != '"') {
                if (mS[mPos] == '\\' && mPos + 1 < mS.size()) {
                    const char e = mS[++mPos];
                    n.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    ++mPos;
                    continue;
                }
                n.text += mS[mPos++];
            }
            if (mPos >= mS.size()) {
                err = "unterminated string";
                return false;
            }
            ++mPos;
            return true;
        }
        // An atom is tried as integer, then real, then symbol: 12 is an integer, 1e3 stops strtol
        // at the e and becomes the real 1000.0, and 12abc fails both and stays a symbol.
        std::string atom;
        while (mPos < mS.size() && !std::isspace(static_cast<unsigned char>(mS[mPos])) && mS[mPos] != '(' &&
               mS[mPos] != ')' && mS[mPos] != '"' && mS[mPos] != '\'')
            atom += mS[mPos++];
        char* end = nullptr;
        const long iv = std::strtol(atom.c_str(), &end, 10);
        if (!atom.empty() && *end == '\0') {
            n.kind = Node::kInt;
            n.integer = iv;
            return true;
        }
        const double rv = std::strtod(atom.c_str(), &end);
        // strtod also accepts words such as inf and nan, so the first character is checked;
        // otherwise a function of that name would read as a real.
        if (!atom.empty() && *end == '\0' && (std::isdigit(static_cast<unsigned char>(atom[0])) || atom[0] == '-' ||
                                             atom[0] == '+' || atom[0] == '.')) {
            n.kind = Node::kReal;
            n.real = rv;
            return true;
        }
        n.kind = Node::kSym;
        n.text = atom;
        return true;
    }

    bool atEnd()
    {
        skip();
        return mPos >= mS.size();
    }

private:
    void skip()
    {
        while (mPos < mS.size()) {
            if (std::isspace(static_cast<unsigned char>(mS[mPos])))
                ++mPos;
            else if (mS[mPos] == ';')
                while (mPos < mS.size() && mS[mPos] != '\n')
                    ++mPos;
            else
                break;
        }
    }
    // Counts open calls of read, so an atom inside 199 lists is level 200 and still accepted.
    static constexpr int kMaxDepth = 200;
    const std::string& mS;
    size_t mPos = 0;
    int mDepth = 0;
};

// ---- evaluation; values are resbuf lists (one item, or LB ... LE) ----

void append(resbuf*& head, resbuf*& tail, resbuf* list)
{
    if (list == nullptr)
        return;
    if (head == nullptr)
        head = list;
    else
        tail->rbnext = list;
    // The added list may be several items long, such as a bracketed value. tail must reach its
    // last item, or the next append would overwrite a link and lose the rest.
    tail = list;
    while (tail->rbnext)
        tail = tail->rbnext;
}

bool evalNode(const Node& n, resbuf*& out, std::string& err);

// Turns a node into data without calling anything, so lists inside a quoted list stay lists.
// evalNode uses it for plain atoms too, which is why an unquoted symbol other than nil or T gives
// its name as a string.
bool quotedValue(const Node& n, resbuf*& out, std::string& err)
{
    switch (n.kind) {
    case Node::kInt:
        // 32767 still becomes TSRT_SHORT, 32768 becomes TSRT_LONG.
        out = tsutBuildList(n.integer >= -32768 && n.integer <= 32767 ? TSRT_SHORT : TSRT_LONG,
                            static_cast<int>(n.integer), 0);
        return true;
    case Node::kReal:
        out = tsutBuildList(TSRT_REAL, n.real, 0);
        return true;
    case Node::kStr:
        out = tsutBuildList(TSRT_STR, n.text.c_str(), 0);
        return true;
    case Node::kSym: {
        const std::string u = winUpper(n.text);
        if (u == "NIL")
            out = tsutBuildList(TSRT_NIL, 0);
        else if (u == "T")
            out = tsutBuildList(TSRT_T, 0);
        else
            out = tsutBuildList(TSRT_STR, n.text.c_str(), 0);   // a quoted symbol reads as its name
        return true;
    }
    case Node::kList: {
        // '(1 2) becomes the flat chain TSRT_LB, 1, 2, TSRT_LE, and nested lists add their own
        // brackets inside it. head owns all items built so far, so releasing it is enough when a
        // child fails.
        resbuf *head = tsutBuildList(TSRT_LB, 0), *tail = head;
        for (const Node& c : n.items) {
            resbuf* v = nullptr;
            if (!quotedValue(c, v, err)) {
                tsutRelRb(head);
                return false;
            }
            append(head, tail, v);
        }
        append(head, tail, tsutBuildList(TSRT_LE, 0));
        out = head;
        return true;
    }
    }
    return false;
}

// Evaluates the items after the function name from left to right and joins their values into one
// chain that the caller then owns. A call without arguments gives null, so users of args must test
// for it. On failure the values gathered so far are freed.
bool evalArgs(const Node& call, resbuf*& args, std::string& err)
{
    resbuf *head = nullptr, *tail = nullptr;
    for (size_t i = 1; i < call.items.size(); ++i) {
        resbuf* v = nullptr;
        if (!evalNode(call.items[i], v, err)) {
            tsutRelRb(head);
            return false;
        }
        // An argument without a value must still take up its place, or later arguments would shift
        // forward.
        if (v == nullptr)
            v = tsutBuildList(TSRT_NIL, 0);
        append(head, tail, v);
    }
    args = head;
    return true;
}

std::function<int(const std::vector<std::string>&)>& commandHook()
{
    static std::function<int(const std::vector<std::string>&)> hook;
    return hook;
}

// Runs a defined function and takes ownership of args. A function registered for the module and
// code is called directly; failing that, the module gets kScriptFunction and can read the code and
// arguments from the frame. TSRT_ERROR and TSRT_CANCEL fail the call and free its result; other
// return codes count as success.
bool callDefined(const std::string& name, const FunctionDef& def, resbuf* args, resbuf*& out, std::string& err)
{
    State& s = state();
    s.frames.push_back(Frame{def.code, args, nullptr, false});
    int rc = TSRT_ERROR;
    auto reg = s.registered.find({def.module, def.code});
    if (reg != s.registered.end()) {
        // tsedDefun and tsedRegFunc file things under the current module, so it is switched for
        // the call and put back afterwards. In the other branch send does this itself.
        TsRnModule* saved = TsRnModules::instance().current();
        TsRnModules::instance().setCurrent(def.module);
        rc = reg->second();
        TsRnModules::instance().setCurrent(saved);
    } else if (def.module != nullptr) {
        rc = TsRnModules::instance().send(def.module, TsRx::kScriptFunction);
    } else {
        err = "function " + name + " has no handler";
    }
    // Looked up only after the call, since nested calls may have grown the vector and moved its
    // frames. It is copied before the pop because its lists must still be freed or handed on.
    Frame f = s.frames.back();
    s.frames.pop_back();
    tsutRelRb(f.args);
    if (rc == TSRT_ERROR || rc == TSRT_CANCEL) {
        tsutRelRb(f.result);
        if (err.empty())
            err = "function " + name + (rc == TSRT_CANCEL ? " was cancelled" : " failed");
        return false;
    }
    out = f.returned ? f.result : tsutBuildList(TSRT_NIL, 0);
    if (out == nullptr)
        out = tsutBuildList(TSRT_NIL, 0);
    return true;
}

// u is the upper-case name. handled separates two kinds of failure for evalNode: an unknown name,
// with err untouched, and a built-in that failed, with err set.
bool builtin(const std::string& u, const Node& call, resbuf*& out, std::string& err, bool& handled)
{
    handled = true;
    if (u == "QUOTE") {
        if (call.items.size() != 2) {
            err = "quote: one argument expected";
            return false;
        }
        return quotedValue(call.items[1], out, err);
    }
    resbuf* args = nullptr;
    // Names are checked before arguments are evaluated, so the arguments of an unknown function
    // have no side effects.
    if (u != "GETVAR" && u != "SETVAR" && u != "PRINC" && u != "LIST" && u != "COMMAND" && u != "PROGN" &&
        u != "TSRXLOAD" && u != "TSRXUNLOAD") {
        handled = false;
        return false;
    }
    if (!evalArgs(call, args, err))
        return false;
    bool ok = true;
    if (u == "GETVAR") {
        if (args == nullptr || args->restype != TSRT_STR || args->rbnext) {
            err = "getvar: one string argument expected";
            ok = false;
        } else {
            // The value is moved into out, not copied, so rb must not be released as well. A
            // variable that cannot be read gives nil, not an error.
            resbuf rb{};
            if (tsedGetVar(args->resval.rstring, &rb) != TSRT_NORM) {
                out = tsutBuildList(TSRT_NIL, 0);
            } else {
                out = tsutNewRb(rb.restype);
                out->resval = rb.resval;   // takes over a string value
            }
        }
    } else if (u == "SETVAR") {
        // Exactly two items are accepted. A quoted list is a longer chain because of its brackets,
        // so it is refused as a value.
        if (args == nullptr || args->restype != TSRT_STR || args->rbnext == nullptr || args->rbnext->rbnext) {
            err = "setvar: a name and a value expected";
            ok = false;
        } else if (tsedSetVar(args->resval.rstring, args->rbnext) != TSRT_NORM) {
            err = std::string("setvar: cannot set ") + args->resval.rstring + " to " + TsRnScript::toText(args->rbnext);
            ok = false;
        } else {
            out = tsutCopyRb(args->rbnext);
            tsutRelRb(out->rbnext);
            out->rbnext = nullptr;
        }
    } else if (u == "PRINC") {
        if (args) {
            const std::string t = args->restype == TSRT_STR ? std::string(args->resval.rstring) : TsRnScript::toText(args);
            TsRnOutput::instance().write(t);
        }
        out = args ? tsutCopyRb(args) : tsutBuildList(TSRT_NIL, 0);
    } else if (u == "LIST") {
        resbuf *head = tsutBuildList(TSRT_LB, 0), *tail = head;
        append(head, tail, args);
        // The arguments now belong to head; without this the release at the end would free them a
        // second time.
        args = nullptr;
        append(head, tail, tsutBuildList(TSRT_LE, 0));
        out = head;
    } else if (u == "PROGN") {
        // Value of the last argument: here only the whole list is kept.
        out = args ? tsutCopyRb(args) : tsutBuildList(TSRT_NIL, 0);
    } else if (u == "TSRXLOAD" || u == "TSRXUNLOAD") {
        // Loads or unloads a module; the value is its name.
        if (args == nullptr || args->restype != TSRT_STR || args->rbnext) {
            err = (u == "TSRXLOAD" ? "tsrxload" : "tsrxunload") + std::string(": one string argument expected");
            ok = false;
        } else if (u == "TSRXLOAD") {
            std::string why;
            TsRnModule* m = TsRnModules::instance().load(args->resval.rstring, &why);
            if (m == nullptr) {
                err = why;
                ok = false;
            } else {
                out = tsutBuildList(TSRT_STR, m->name().c_str(), 0);
            }
        } else if (std::string why; !TsRnModules::instance().requestUnload(args->resval.rstring, &why)) {
            err = "tsrxunload: " + why;
            ok = false;
        } else {
            out = tsutBuildList(TSRT_STR, args->resval.rstring, 0);
        }
    } else if (u == "COMMAND") {
        // All arguments are turned into words before the hook is called, so a value that cannot be
        // typed stops the command before any of it runs. (command "LINE" '(1 2)) passes the words
        // LINE and 1,2.
        std::vector<std::string> words;
        if (!TsRnScript::answerWords(args, words)) {
            err = "command: an argument cannot be given as an answer";
            ok = false;
        } else if (!commandHook()) {
            err = "command: no command processor";
            ok = false;
        } else if (commandHook()(words) != TSRT_NORM) {
            err = "command: failed";
            ok = false;
        } else {
            out = tsutBuildList(TSRT_NIL, 0);
        }
    }
    tsutRelRb(args);
    return ok;
}

// Defined functions are looked up before the built-ins, so a module that defines GETVAR replaces
// the built-in. An empty list is nil, and an unquoted list must start with a symbol: (1 2) fails,
// while '(1 2) is data.
bool evalNode(const Node& n, resbuf*& out, std::string& err)
{
    if (n.quoted || n.kind != Node::kList)
        return quotedValue(n, out, err);
    if (n.items.empty()) {
        out = tsutBuildList(TSRT_NIL, 0);
        return true;
    }
    const Node& head = n.items[0];
    if (head.kind != Node::kSym) {
        err = "bad function name";
        return false;
    }
    const std::string u = winUpper(head.text);
    State& s = state();
    auto it = s.functions.find(u);
    if (it != s.functions.end()) {
        resbuf* args = nullptr;
        if (!evalArgs(n, args, err))
            return false;
        // A copy, because the function may undefine or redefine itself while it runs, and a
        // reference into the map would not survive that.
        const FunctionDef def = it->second;
        return callDefined(head.text, def, args, out, err);
    }
    bool handled = false;
    const bool ok = builtin(u, n, out, err, handled);
    if (!handled) {
        err = kNoFunctionDefinition + head.text;
        return false;
    }
    return ok;
}

// Six significant digits, with .0 added when nothing else marks the text as a real: 2 becomes 2.0,
// while 2.5 and 1e+10 stay as they are, as do inf and nan.
std::string fmtNumber(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    if (s.find_first_of(".eE") == std::string::npos && std::isfinite(v))
        s += ".0";
    return s;
}

} // namespace

void tsrnSetScriptCommandHook(std::function<int(const std::vector<std::string>&)> hook)
{
    commandHook() = std::move(hook);
}

// Files the function under the module being called now, so a module has to define its functions
// while it is being called. Defining a name again replaces the whole entry, including its help.
int tsedDefun(const char* name, int funcCode)
{
    if (name == nullptr || *name == '\0' || funcCode < 0)
        return TSRT_ERROR;
    FunctionDef def;
    def.code = funcCode;
    def.module = TsRnModules::instance().current();
    state().functions[winUpper(name)] = def;
    return TSRT_NORM;
}

int tsedUndef(const char* name, int funcCode)
{
    if (name == nullptr)
        return TSRT_ERROR;
    auto& fns = state().functions;
    auto it = fns.find(winUpper(name));
    if (it == fns.end() || it->second.code != funcCode)
        return TSRT_ERROR;
    fns.erase(it);
    return TSRT_NORM;
}

// A null func removes the entry, so calls with that code go back to the module's kScriptFunction
// message.
int tsedRegFunc(int (*func)(), int funcCode)
{
    if (funcCode < 0)
        return TSRT_ERROR;
    const auto key = std::make_pair(TsRnModules::instance().current(), funcCode);
    if (func == nullptr)
        state().registered.erase(key);
    else
        state().registered[key] = func;
    return TSRT_NORM;
}

int tsedSetFunHelp(const char* name, const char* helpFile, const char* topic, int cmd)
{
    if (name == nullptr)
        return TSRT_ERROR;
    // Help may be set for a command name that is not a defined function (its local
    // name): keep it under that name without defining anything.
    auto& fns = state().functions;
    auto it = fns.find(winUpper(name));
    if (it == fns.end())
        return TSRT_ERROR;
    it->second.helpFile = helpFile ? helpFile : "";
    it->second.topic = topic ? topic : "";
    return TSRT_NORM;
}

int tsedGetFunCode()
{
    const State& s = state();
    return s.frames.empty() ? TSRT_ERROR : s.frames.back().code;
}

// Hands out a copy because callDefined still owns and frees the frame's list; a function can
// therefore ask more than once.
resbuf* tsedGetArgs()
{
    const State& s = state();
    return s.frames.empty() ? nullptr : tsutCopyRb(s.frames.back().args);
}

int tsedRetVoid()
{
    setResult(tsutBuildList(TSRT_VOID, 0));
    return TSRT_NORM;
}
int tsedRetNil()
{
    setResult(tsutBuildList(TSRT_NIL, 0));
    return TSRT_NORM;
}
int tsedRetT()
{
    setResult(tsutBuildList(TSRT_T, 0));
    return TSRT_NORM;
}
// Gives TSRT_LONG even for small values, unlike integers read from text, so code that takes
// results must expect both types.
int tsedRetInt(int value)
{
    setResult(tsutBuildList(TSRT_LONG, value, 0));
    return TSRT_NORM;
}
int tsedRetReal(double value)
{
    setResult(tsutBuildList(TSRT_REAL, value, 0));
    return TSRT_NORM;
}
int tsedRetStr(const char* value)
{
    setResult(tsutBuildList(TSRT_STR, value ? value : "", 0));
    return TSRT_NORM;
}
int tsedRetPoint(const double* point)
{
    if (point == nullptr)
        return TSRT_ERROR;
    setResult(tsutBuildList(TSRT_3DPOINT, point, 0));
    return TSRT_NORM;
}
int tsedRetName(const tds_name name, int type)
{
    if (type != TSRT_ENAME && type != TSRT_PICKS)
        return TSRT_ERROR;
    setResult(tsutBuildList(type, name, 0));
    return TSRT_NORM;
}
// Puts a copy of the chain between brackets, so the list is passed without outer ones: the chain
// 1, 2 is returned as (1 2). The caller keeps its own list.
int tsedRetList(const resbuf* list)
{
    resbuf *head = tsutBuildList(TSRT_LB, 0), *tail = head;
    append(head, tail, tsutCopyRb(list));
    append(head, tail, tsutBuildList(TSRT_LE, 0));
    setResult(head);
    return TSRT_NORM;
}
int tsedRetVal(const resbuf* value)
{
    if (value == nullptr)
        return TSRT_ERROR;
    // One value: the item alone, its string copied.
    resbuf one = *value;
    // Without this tsutCopyRb would follow the link and copy the later items too. Only the local
    // struct changes, not the caller's list.
    one.rbnext = nullptr;
    setResult(tsutCopyRb(&one));
    return TSRT_NORM;
}

void tds_queueexpr(const char* expr)
{
    if (expr != nullptr && *expr != '\0')
        state().queue.push_back(expr);
}

// Nothing runs until the whole text has been read, so extra text after the expression stops the
// call as well. A bare value is accepted too: 42 gives a TSRT_SHORT.
TsRnScript::Result TsRnScript::evaluate(const std::string& expr)
{
    Result r;
    Reader reader(expr);
    Node n;
    std::string err;
    if (!reader.read(n, err)) {
        r.status = TSRT_ERROR;
        r.message = "malformed expression: " + err;
        return r;
    }
    if (!reader.atEnd()) {
        r.status = TSRT_ERROR;
        r.message = "malformed expression: text after the closing ')'";
        return r;
    }
    resbuf* out = nullptr;
    if (!evalNode(n, out, err)) {
        r.status = TSRT_ERROR;
        r.message = err;
        return r;
    }
    r.value = out;
    return r;
}

bool TsRnScript::runQueued(std::string* message)
{
    State& s = state();
    while (!s.queue.empty()) {
        const std::string expr = s.queue.front();
        // Removed before it is evaluated, so an expression that fails is not tried again.
        // Expressions queued during the evaluation go to the end and are run by this same loop.
        s.queue.pop_front();
        Result r = evaluate(expr);
        tsutRelRb(r.value);
        // A module may queue a call of a function it chose not to define: the
        // error is shown and the host goes on.
        if (r.status != TSRT_NORM && r.message.rfind(kNoFunctionDefinition, 0) == 0) {
            // The prefix also matches when the unknown call was nested, so (princ (foo)) is
            // reported and skipped in the same way.
            TsRnOutput::instance().write("; error: " + r.message + "\n");
            continue;
        }
        if (r.status != TSRT_NORM) {
            // Expressions after the failed one stay queued for the next run unless clearQueued
            // drops them.
            if (message)
                *message = expr + ": " + r.message;
            return false;
        }
    }
    return true;
}

bool TsRnScript::hasQueued() { return !state().queue.empty(); }

void TsRnScript::clearQueued() { state().queue.clear(); }

bool TsRnScript::isDefined(const std::string& name, int* funcCode, void** module)
{
    const auto& fns = state().functions;
    auto it = fns.find(winUpper(name));
    if (it == fns.end())
        return false;
    if (funcCode)
        *funcCode = it->second.code;
    if (module)
        *module = it->second.module;
    return true;
}

std::string TsRnScript::help(const std::string& name)
{
    const auto& fns = state().functions;
    auto it = fns.find(winUpper(name));
    return it == fns.end() ? std::string() : it->second.topic;
}

std::string TsRnScript::itemText(const resbuf* v)
{
    if (v == nullptr)
        return std::string();
    switch (v->restype) {
    case TSRT_SHORT: return std::to_string(v->resval.rint);
    case TSRT_LONG: return std::to_string(v->resval.rlong);
    case TSRT_REAL:
    case TSRT_ANGLE:
    case TSRT_ORINT: return fmtNumber(v->resval.rreal);
    case TSRT_STR: return std::string("\"") + (v->resval.rstring ? v->resval.rstring : "") + "\"";
    case TSRT_POINT: return "(" + fmtNumber(v->resval.rpoint[0]) + " " + fmtNumber(v->resval.rpoint[1]) + ")";
    case TSRT_3DPOINT:
        return "(" + fmtNumber(v->resval.rpoint[0]) + " " + fmtNumber(v->resval.rpoint[1]) + " " +
               fmtNumber(v->resval.rpoint[2]) + ")";
    case TSRT_NIL: return "nil";
    case TSRT_T: return "T";
    case TSRT_VOID: return "";
    case TSRT_LB: return "(";
    case TSRT_LE: return ")";
    case TSRT_DOTE: return ".";
    case TSRT_ENAME: return "<Entity name: " + std::to_string(v->resval.rlname[0]) + ">";
    case TSRT_PICKS: return "<Selection set: " + std::to_string(v->resval.rlname[0]) + ">";
    default: return "?";
    }
}

// Puts a blank between items but none after an opening or before a closing bracket: TSRT_LB, 1,
// 2.0, TSRT_LE gives (1 2.0).
std::string TsRnScript::toText(const resbuf* v)
{
    std::string s;
    bool first = true;
    for (; v; v = v->rbnext) {
        if (!first && v->restype != TSRT_LE && !s.empty() && s.back() != '(')
            s += ' ';
        first = false;
        s += itemText(v);
    }
    return s;
}

namespace {
// Seventeen significant digits are enough to read back the same double, which the six of fmtNumber
// are not; 0.1 comes out as 0.10000000000000001.
std::string fullNumber(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The typed form of the value at v; v moves past it (past the closing bracket of a list).
bool typedAnswer(const resbuf*& v, std::string& out)
{
    switch (v->restype) {
    case TSRT_STR: out = v->resval.rstring ? v->resval.rstring : ""; break;
    case TSRT_NIL:
    case TSRT_VOID:
    case TSRT_NONE: out.clear(); break;
    case TSRT_SHORT: out = std::to_string(v->resval.rint); break;
    case TSRT_LONG: out = std::to_string(v->resval.rlong); break;
    case TSRT_REAL:
    case TSRT_ANGLE:
    case TSRT_ORINT: out = fullNumber(v->resval.rreal); break;
    case TSRT_POINT: out = fullNumber(v->resval.rpoint[0]) + "," + fullNumber(v->resval.rpoint[1]); break;
    case TSRT_3DPOINT:
        out = fullNumber(v->resval.rpoint[0]) + "," + fullNumber(v->resval.rpoint[1]) + "," +
              fullNumber(v->resval.rpoint[2]);
        break;
    // The items 1 and 2.5 give the word 1,2.5. The loop leaves v on TSRT_LE, and the step at the
    // end of the function moves past it.
    case TSRT_LB: {
        out.clear();
        int n = 0;
        for (v = v->rbnext; v && v->restype != TSRT_LE; v = v->rbnext) {
            std::string number;
            if (v->restype == TSRT_SHORT)
                number = std::to_string(v->resval.rint);
            else if (v->restype == TSRT_LONG)
                number = std::to_string(v->resval.rlong);
            else if (v->restype == TSRT_REAL)
                number = fullNumber(v->resval.rreal);
            else
                return false;
            out += (n++ ? "," : "") + number;
        }
        // v is null here when the chain ended without a closing bracket.
        if (v == nullptr || n < 2 || n > 3)
            return false;
        break;
    }
    default: return false;
    }
    v = v->rbnext;
    return true;
}
} // namespace

bool TsRnScript::answerWords(const resbuf* values, std::vector<std::string>& words)
{
    words.clear();
    std::string word;
    // typedAnswer moves values past one whole value, so the loop needs no step of its own. On
    // failure words still holds the answers gathered before the bad value.
    while (values) {
        if (!typedAnswer(values, word))
            return false;
        words.push_back(word);
    }
    return true;
}

// Drops definitions, registrations, frames and queue together, but keeps the command hook, which
// lives outside State. It must not run during a script call, because callDefined reads its frame
// after the function returns.
void tsrnResetScript() { state() = State(); }

// Definitions and registrations hold the module as a bare pointer, so they must be removed before
// the module object goes away. Queued expressions are kept.
void tsrnForgetModuleFunctions(TsRnModule* module)
{
    State& st = state();
    for (auto it = st.functions.begin(); it != st.functions.end();)
        it = it->second.module == module ? st.functions.erase(it) : std::next(it);
    for (auto it = st.registered.begin(); it != st.registered.end();)
        it = it->first.first == module ? st.registered.erase(it) : std::next(it);
}
