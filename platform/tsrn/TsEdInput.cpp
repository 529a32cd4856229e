/*
 * Answers the host's prompts from the scripted queue and turns the text into keywords, numbers,
 * angles, points or strings. tsedInitGet leaves flags and keywords in one shared state; the next
 * request takes and clears them, so it must come right before the request it is meant for.
 * Numeric, angle, point and keyword requests go through prelude, which settles cancel, Enter and
 * keywords before any parsing. String requests go through getString, which drops the keywords and
 * may offer the answer to a filter. Keyword text stays in the shared state for tsedGetInput.
 */
#include <numbers>
#include <tsrn/TsEdAnswerFilter.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <win/WinFile.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// flags and keywords last until the next request takes them; lastInput outlives that and changes
// only when another keyword or arbitrary text is accepted.
struct PromptState {
    int flags = 0;
    std::vector<std::string> keywords;
    std::string lastInput;
};

PromptState& ps()
{
    static PromptState s;
    return s;
}


// Keyword matching: the whole keyword, its capital letters ("eXit" -> "X"), or any
// prefix at least as long as its leading capitals. Case is ignored.
bool matchKeyword(const std::string& typed, const std::string& kw)
{
    // "_Keyword" is the language-independent spelling of the same answer.
    const std::string answer = typed.size() > 1 && typed[0] == '_' ? typed.substr(1) : typed;
    if (answer.empty())
        return false;
    const std::string ua = winUpper(answer), uk = winUpper(kw);
    if (ua == uk)
        return true;
    // caps gathers the capitals and digits of the whole word, while lead counts only the unbroken
    // run at its start: "LType" gives "LT" and 2, "eXit" gives "X" and 0.
    std::string caps;
    size_t lead = 0;
    bool inLead = true;
    for (char c : kw) {
        if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) {
            caps += c;
            if (inLead)
                ++lead;
        } else {
            inLead = false;
        }
    }
    if (!caps.empty() && caps.size() < kw.size() && ua == caps)
        return true;
    // Without a leading capital one letter is enough, so "eXit" accepts "e" and "ex" besides "x".
    // "LType" has lead 2 and refuses a lone "l".
    if (lead == 0)
        lead = 1;
    return ua.size() >= lead && uk.compare(0, ua.size(), ua) == 0;
}

// Takes the next answer for a prompt. Directives on the way are run. An expression is
// evaluated and its value used as text. Returns false when nothing is left.
bool takeAnswer(const char* prompt, std::string& answer, bool& cancelled, bool& failed)
{
    TsRnInput& in = TsRnInput::instance();
    TsRnOutput& out = TsRnOutput::instance();
    out.prompt(prompt ? prompt : "");
    cancelled = failed = false;
    TsRnInputItem item;
    for (;;) {
        if (!in.next(item)) {
            if (in.exhausted()) {
                // Asked again after the script ran dry: answer as a person pressing
                // Escape would, so that a command looping on its prompt ends.
                out.write("*Cancel*\n");
                in.countCancel();
                cancelled = true;
                return true;
            }
            // The first prompt to find the queue empty fails; the flag set here turns the next one
            // into a cancel.
            in.setExhausted(true);
            out.write("\n*** No answer left for this prompt.\n");
            failed = true;
            return false;
        }
        // A directive is no answer, so the loop goes on to the next item; one that fails ends the
        // prompt with an error.
        if (item.kind == TsRnInputItem::kDirective) {
            std::string err;
            if (!in.runDirective(item.text, &err)) {
                out.write("\n*** " + err + "\n");
                in.setInputError(true);
                failed = true;
                return false;
            }
            continue;
        }
        break;
    }
    if (item.kind == TsRnInputItem::kExpression) {
        out.write(item.text + "\n");
        TsRnScript::Result r = TsRnScript::evaluate(item.text);
        if (r.status != TSRT_NORM) {
            out.write("*** error: " + r.message + "\n");
            tsutRelRb(r.value);
            in.setInputError(true);
            failed = true;
            return false;
        }
        // An empty result stands for Enter, a single word is taken as it is, and any other value
        // is written out as text.
        std::vector<std::string> words;
        if (r.value == nullptr)
            answer.clear();
        else if (TsRnScript::answerWords(r.value, words) && words.size() == 1)
            answer = words[0];
        else
            answer = TsRnScript::toText(r.value);
        // The list may go only now, after its text has been copied into answer.
        tsutRelRb(r.value);
    } else {
        answer = item.text;
        out.write(answer + "\n");
    }
    // A cancel still returns true, so callers must look at cancelled before they use the answer.
    // The value of an expression is tested here as well.
    if (answer == "^C" || winUpper(answer) == "*CANCEL*") {
        out.write("*Cancel*\n");
        in.countCancel();
        cancelled = true;
    }
    return true;
}

void inputError(const std::string& what)
{
    TsRnOutput::instance().write("*** " + what + "\n");
    TsRnInput::instance().setInputError(true);
}

// Common handling of one prompt: answer, cancel, Enter, keywords. Returns 0 when the
// caller must parse `answer`, or the final status.
int prelude(const char* prompt, std::string& answer, int& flags, std::vector<std::string>& kws)
{
    // Taken and cleared before the answer is fetched, so a prompt that fails or is cancelled
    // leaves nothing behind for the next one.
    flags = ps().flags;
    kws = ps().keywords;
    ps().flags = 0;
    ps().keywords.clear();
    bool cancelled, failed;
    if (!takeAnswer(prompt, answer, cancelled, failed))
        return TSRT_ERROR;
    if (cancelled)
        return TSRT_CANCEL;
    if (answer.empty()) {
        if (flags & TSRSG_NONULL) {
            inputError("An answer is required here.");
            return TSRT_ERROR;
        }
        return TSRT_NONE;
    }
    // Keywords are tried before the caller parses anything, and the first match in list order
    // wins: with "Open Offset", "o" gives "Open". What is kept is the keyword as listed, not as
    // typed.
    for (const std::string& k : kws) {
        if (matchKeyword(answer, k)) {
            ps().lastInput = k;
            return TSRT_KWORD;
        }
    }
    return 0;
}

// The same, for requests that do not look at the keyword list themselves.
int prelude(const char* prompt, std::string& answer, int& flags)
{
    std::vector<std::string> kws;
    return prelude(prompt, answer, flags, kws);
}

// Last resort for text that a request could not read. Under TSRSG_OTHER it becomes a keyword
// answer for tsedGetInput; otherwise it is reported and the request fails.
int arbitraryOr(const std::string& answer, int flags, const std::string& error)
{
    if (flags & TSRSG_OTHER) {
        ps().lastInput = answer;
        return TSRT_KWORD;
    }
    inputError(error + " '" + answer + "'");
    return TSRT_ERROR;
}

// Hands a parsed number to the caller once it passes the request's NOZERO/NONEG checks.
int acceptNumber(double v, int flags, double* result)
{
    if ((flags & TSRSG_NOZERO) && v == 0.0) {
        inputError("Value must be nonzero.");
        return TSRT_ERROR;
    }
    if ((flags & TSRSG_NONEG) && v < 0.0) {
        inputError("Value must be positive.");
        return TSRT_ERROR;
    }
    // The caller may pass null to have the answer checked without receiving it.
    if (result)
        *result = v;
    return TSRT_NORM;
}

// An answer given as a point where a distance or an angle is asked is taken from the base point.
bool pointFromBase(const double* basePoint, const std::string& answer, double* p)
{
    // Without a base point a typed point is refused, so callers may read basePoint once this has
    // returned true.
    return basePoint != nullptr && tsrnParsePoint(answer.c_str(), p);
}

// Later answers that begin with "@" are measured from the point stored here.
void setLastPoint(const double* p)
{
    TsRnSysVars::instance().setInternal("LASTPOINT", TsRnVarValue::ofPoint(p[0], p[1], p[2]));
}

} // namespace

// result is written only when the whole text has been read, so a false return leaves the caller's
// values as they were.
bool tsrnParsePoint(const char* textIn, double* result)
{
    if (textIn == nullptr || result == nullptr)
        return false;
    std::string t = textIn;
    bool rel = false;
    if (!t.empty() && t[0] == '@') {
        rel = true;
        t = t.substr(1);
    }
    // The base stays at the origin for absolute input, which lets the same additions below serve
    // both forms.
    double base[3] = {0, 0, 0};
    if (rel) {
        const TsRnSysVars::Var* lp = TsRnSysVars::instance().find("LASTPOINT");
        if (lp)
            std::memcpy(base, lp->value.point, sizeof base);
        // A lone "@" means LASTPOINT itself.
        if (t.empty()) {
            std::memcpy(result, base, sizeof base);
            return true;
        }
    }
    const size_t lt = t.find('<');
    if (lt != std::string::npos) {
        double d, a;
        if (tsutDistof(t.substr(0, lt).c_str(), -1, &d) != TSRT_NORM ||
            tsutAngToF(t.substr(lt + 1).c_str(), -1, &a) != TSRT_NORM)
            return false;
        // Polar input turns in the XY plane and keeps the base's Z. With degrees current and
        // ANGBASE and ANGDIR 0, "@5<90" from (1,2,3) gives (1,7,3).
        result[0] = base[0] + d * std::cos(a);
        result[1] = base[1] + d * std::sin(a);
        result[2] = base[2];
        return true;
    }
    std::vector<std::string> parts;
    std::stringstream ss(t);
    std::string part;
    while (std::getline(ss, part, ','))
        parts.push_back(part);
    // getline yields no empty part after a final comma, so "1,2," would otherwise pass as two
    // coordinates.
    if (!t.empty() && t.back() == ',')
        return false;
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (tsutDistof(parts[i].c_str(), -1, &v[i]) != TSRT_NORM)
            return false;
    // A Z that was not typed is still 0 in v, so the base's Z is kept: "@1,2" from (5,5,3) gives
    // (6,7,3).
    for (int i = 0; i < 3; ++i)
        result[i] = base[i] + v[i];
    return true;
}

// Replaces whatever an earlier call left, flags and keywords alike; null keywords leave the list
// empty.
int tsedInitGet(int flags, const char* keywords)
{
    ps().flags = flags;
    ps().keywords.clear();
    if (keywords) {
        std::istringstream in(keywords);
        std::string k;
        while (in >> k) {
            // "Local_Global" pairs: the local word is what is typed.
            const size_t us = k.find('_');
            // "Ja_Yes" is stored as "Ja". A word that starts with the underscore has no local part
            // and is kept whole.
            if (us != std::string::npos && us > 0)
                k = k.substr(0, us);
            ps().keywords.push_back(k);
        }
    }
    return TSRT_NORM;
}

int tsedGetInput(char* result)
{
    if (result == nullptr)
        return TSRT_ERROR;
    // At most 132 characters and the closing null are written. Reading does not clear the text, so
    // it can be asked for again.
    std::snprintf(result, 133, "%s", ps().lastInput.c_str());
    return TSRT_NORM;
}

int tsedGetKword(const char* prompt, char* result)
{
    std::string a;
    int flags;
    std::vector<std::string> kws;
    int rc = prelude(prompt, a, flags, kws);
    // A matched keyword comes back as TSRT_NORM here, whereas the number and point requests pass
    // TSRT_KWORD on to their callers.
    if (rc == TSRT_KWORD) {
        if (result)
            std::snprintf(result, 133, "%s", ps().lastInput.c_str());
        return TSRT_NORM;
    }
    if (rc == TSRT_NONE && result)
        result[0] = '\0';
    if (rc != 0)
        return rc;
    // Arbitrary text is also a normal answer here, and is kept for tsedGetInput like a real
    // keyword.
    if (flags & TSRSG_OTHER) {
        ps().lastInput = a;
        if (result)
            std::snprintf(result, 133, "%s", a.c_str());
        return TSRT_NORM;
    }
    inputError("Invalid option keyword '" + a + "'.");
    return TSRT_ERROR;
}

// The one filter shared by all string requests; an empty function means there is none.
static TsEdAnswerFilter& answerFilter()
{
    static TsEdAnswerFilter filter;
    return filter;
}

// Set while the filter runs, so that a string prompt it issues is not sent through the filter
// again.
static bool& filterRunning()
{
    static bool running = false;
    return running;
}

static int getString(int crOnly, const char* prompt, char* result, size_t bufLen, bool filtered);

int tsedGetPickAnswer(const char* prompt, char* result, size_t bufLen)
{
    // Copied first, because getString clears the list. The filter is bypassed, and since only the
    // first word is fetched, only that is compared with the keywords.
    const std::vector<std::string> kws = ps().keywords;
    const int rc = getString(0, prompt, result, bufLen, false);
    if (rc != TSRT_NORM)
        return rc;
    for (const std::string& k : kws) {
        if (matchKeyword(result, k)) {
            // result still holds the word as typed; the keyword as listed is read with
            // tsedGetInput.
            ps().lastInput = k;
            return TSRT_KWORD;
        }
    }
    return rc;
}

int tsedGetStringB(int crOnly, const char* prompt, char* result, size_t bufLen)
{
    return getString(crOnly, prompt, result, bufLen, true);
}

TsEdAnswerFilter tsedSetAnswerFilter(TsEdAnswerFilter filter)
{
    // The previous filter is handed back so that the caller can restore it later.
    TsEdAnswerFilter before = std::move(answerFilter());
    answerFilter() = std::move(filter);
    return before;
}

static int getString(int crOnly, const char* prompt, char* result, size_t bufLen, bool filtered)
{
    // Keywords are not matched for strings, but they must still be dropped or they would reach the
    // next request. Of the flags, only TSRSG_NONULL counts here.
    ps().keywords.clear();
    const int flags = ps().flags;
    ps().flags = 0;
    std::string a;
    bool cancelled, failed;
    for (;;) {
        if (!takeAnswer(prompt, a, cancelled, failed))
            return TSRT_ERROR;
        if (cancelled)
            return TSRT_CANCEL;
        if (!filtered || !answerFilter() || filterRunning())
            break;
        // The filter's own prompts are plain ones; a copy runs, so that it may replace itself.
        struct Running {
            // The destructor resets the flag however the pass ends, be it by leaving the loop, by
            // another round or by an exception.
            Running() { filterRunning() = true; }
            ~Running() { filterRunning() = false; }
        } running;
        const TsEdAnswerFilter filter = answerFilter();
        // A 1 from the filter discards this answer and asks the same prompt again; any other value
        // goes on with it.
        if (filter(a) != 1)
            break;
    }
    if (!crOnly) {
        // "A B" becomes "A". An answer with a leading space becomes empty and is then treated as
        // Enter, which is why the empty test comes after the cut.
        const size_t sp = a.find(' ');
        if (sp != std::string::npos)
            a = a.substr(0, sp);
    }
    if (a.empty() && (flags & TSRSG_NONULL)) {
        inputError("An answer is required here.");
        return TSRT_ERROR;
    }
    if (result == nullptr || bufLen == 0)
        return TSRT_ERROR;
    // Text that does not fit is refused, not cut: a bufLen of 133 takes at most 132 characters.
    if (a.size() >= bufLen) {
        inputError("Answer too long.");
        return TSRT_ERROR;
    }
    std::memcpy(result, a.c_str(), a.size() + 1);
    return a.empty() ? TSRT_NONE : TSRT_NORM;
}

int tsedGetString(int crOnly, const char* prompt, char* result) { return tsedGetStringB(crOnly, prompt, result, 133); }

// One numeric request: parse turns the answer into v or returns the status to give instead.
template <class Parse>
static int getNumber(const char* prompt, double* result, Parse parse)
{
    std::string a;
    int flags;
    const int rc = prelude(prompt, a, flags);
    if (rc != 0)
        return rc;
    double v = 0.0;
    // parse may itself return TSRT_KWORD for arbitrary text; such a status goes straight to the
    // caller, and the zero and sign checks apply only to a number.
    const int parsed = parse(a, flags, v);
    if (parsed != TSRT_NORM)
        return parsed;
    return acceptNumber(v, flags, result);
}

int tsedGetInt(const char* prompt, int* result)
{
    double value = 0.0;
    const int rc = getNumber(prompt, &value, [](const std::string& a, int flags, double& v) -> int {
        char* end;
        // strtol sets errno on overflow but never clears it, so an old error would make a good
        // number fail.
        errno = 0;
        const long n = std::strtol(a.c_str(), &end, 10);
        // The whole text must be a number within 16 bits: "12.5" stops at the point and "40000" is
        // out of range, so both are refused.
        if (*end != '\0' || errno != 0 || n < -32768 || n > 32767)
            return arbitraryOr(a, flags, "Requires an integer value:");
        v = static_cast<double>(n);
        return TSRT_NORM;
    });
    // The value travels as a double, which holds every integer of this range exactly, and is
    // stored only on success.
    if (rc == TSRT_NORM && result)
        *result = static_cast<int>(value);
    return rc;
}

int tsedGetReal(const char* prompt, double* result)
{
    return getNumber(prompt, result, [](const std::string& a, int flags, double& v) -> int {
        if (tsutDistof(a.c_str(), 2, &v) != TSRT_NORM)
            return arbitraryOr(a, flags, "Requires a numeric value:");
        return TSRT_NORM;
    });
}

int tsedGetDist(const double* basePoint, const char* prompt, double* result)
{
    return getNumber(prompt, result, [basePoint](const std::string& a, int flags, double& v) -> int {
        // A plain number wins; only text that is none is tried as a point.
        if (tsutDistof(a.c_str(), -1, &v) == TSRT_NORM)
            return TSRT_NORM;
        double p[3];
        if (!pointFromBase(basePoint, a, p))
            return arbitraryOr(a, flags, "Requires a distance or a point:");
        const double dx = p[0] - basePoint[0], dy = p[1] - basePoint[1];
        // TSRSG_2D leaves the height out. From base (1,1,0) the answer "4,5" gives differences 3
        // and 4, so a distance of 5.
        const double dz = (flags & TSRSG_2D) ? 0.0 : p[2] - basePoint[2];
        v = std::sqrt(dx * dx + dy * dy + dz * dz);
        return TSRT_NORM;
    });
}

// Shared by tsedGetAngle and tsedGetOrient. Both report radians from 0 up to a full turn; they
// differ in whether ANGBASE and ANGDIR bear on the result.
static int getAngleImpl(const double* basePoint, const char* prompt, double* result, bool orient)
{
    std::string a;
    int flags;
    const int rc = prelude(prompt, a, flags);
    if (rc != 0)
        return rc;
    double v;
    if (tsutAngToF(a.c_str(), -1, &v) != TSRT_NORM) {
        double p[3];
        if (!pointFromBase(basePoint, a, p))
            return arbitraryOr(a, flags, "Requires an angle or a point:");
        // The direction from the base point in the XY plane, free of ANGBASE. With ANGBASE at
        // pi/2, "0,2" from the origin gives 0 for an angle but pi/2 for an orientation.
        v = std::atan2(p[1] - basePoint[1], p[0] - basePoint[0]);
    } else if (orient) {
        // An orientation ignores ANGBASE and ANGDIR: back out what tsutAngToF applied.
        TsRnSysVars& vars = TsRnSysVars::instance();
        v -= vars.getReal("ANGBASE", 0.0);
        if (vars.getInt("ANGDIR", 0) == 1)
            v = -v;
    }
    if (!orient) {
        // Angles are measured from ANGBASE, so report them relative to it.
        v -= TsRnSysVars::instance().getReal("ANGBASE", 0.0);
    }
    // fmod keeps the sign of its first argument, so a negative rest needs one turn added: -pi/2
    // becomes 3*pi/2.
    v = std::fmod(v, 2 * std::numbers::pi);
    if (v < 0)
        v += 2 * std::numbers::pi;
    if (result)
        *result = v;
    return TSRT_NORM;
}

int tsedGetAngle(const double* basePoint, const char* prompt, double* result)
{
    return getAngleImpl(basePoint, prompt, result, false);
}

int tsedGetOrient(const double* basePoint, const char* prompt, double* result)
{
    return getAngleImpl(basePoint, prompt, result, true);
}

int tsedGetPoint(const double* basePoint, const char* prompt, double* result)
{
    std::string a;
    int flags;
    const int rc = prelude(prompt, a, flags);
    if (rc != 0)
        return rc;
    double p[3];
    // Snap names are considered only after the text has failed as a point.
    if (!tsrnParsePoint(a.c_str(), p)) {
        // An object-snap override ("_end", "mid", ...) applies to the next answer.
        std::string m = a;
        while (!m.empty() && m[0] == '_')
            m.erase(0, 1);
        // Three letters decide, so "_end" and "endpoint" both count as END.
        m = winUpper(m.substr(0, 3));
        static const char* kSnaps[] = {"END", "MID", "CEN", "QUA", "NEA", "INS", "PER"};
        bool isSnap = false;
        for (const char* k : kSnaps)
            isSnap = isSnap || m == k;
        if (!isSnap)
            return arbitraryOr(a, flags, "Invalid point:");
        double picked[3];
        // The flags and keywords were already taken by this request, so the second prompt runs
        // without them.
        const int rc = tsedGetPoint(basePoint, "of ", picked);
        // Enter gives no point to snap from, so it becomes an error here; a cancel is passed on
        // unchanged.
        if (rc != TSRT_NORM)
            return rc == TSRT_NONE ? TSRT_ERROR : rc;
        if (tsedOsnap(picked, a.c_str(), p) != TSRT_NORM) {
            inputError("No " + a + " snap point found there.");
            return TSRT_ERROR;
        }
    }
    if (result) {
        result[0] = p[0];
        result[1] = p[1];
        result[2] = p[2];
    }
    // After a snap this replaces the picked point, which the inner request has already stored as
    // LASTPOINT, with the snapped one.
    setLastPoint(p);
    return TSRT_NORM;
}

// Being a plain point request, it accepts snap names and moves LASTPOINT too.
int tsedGetCorner(const double* basePoint, const char* prompt, double* result)
{
    return tsedGetPoint(basePoint, prompt, result);
}

int tsedAlert(const char* text)
{
    TsRnOutput::instance().addAlert(text ? text : "");
    return TSRT_NORM;
}

namespace {
// A count and not a flag, so that nested disables hold until the last one is undone.
int gUsrbrkDisabled = 0;
} // namespace

// The disabled test must come first: takeUserBreak is then not called, and a pending break is not
// used up.
int tsedUsrBrk() { return gUsrbrkDisabled == 0 && TsRnInput::instance().takeUserBreak() ? 1 : 0; }
void tsedDisableUsrbrk() { ++gUsrbrkDisabled; }
void tsedEnableUsrbrk()
{
    // A surplus enable is ignored; a negative count would keep tsedUsrBrk at 0 even with nothing
    // disabled.
    if (gUsrbrkDisabled > 0)
        --gUsrbrkDisabled;
}
bool tsedUsrbrkDisabled() { return gUsrbrkDisabled > 0; }

void tsedPostCommandPrompt() {}

const char* tsrnMessageBox(const char* text, const char* caption, const char* buttons, const char* defaultAnswer)
{
    // The returned pointer refers to this string and the next call overwrites it, so a caller that
    // needs the answer longer must copy it.
    static std::string answer;
    const std::string b = winUpper(buttons ? buttons : "OK");
    std::vector<std::string> allowed;
    if (b == "OKCANCEL")
        allowed = {"OK", "CANCEL"};
    else if (b == "YESNO")
        allowed = {"YES", "NO"};
    else if (b == "YESNOCANCEL")
        allowed = {"YES", "NO", "CANCEL"};
    else if (b == "RETRYCANCEL")
        allowed = {"RETRY", "CANCEL"};
    else if (b == "ABORTRETRYIGNORE")
        allowed = {"ABORT", "RETRY", "IGNORE"};
    else
        allowed = {"OK"};
    std::string def = winUpper(defaultAnswer ? defaultAnswer : "");
    bool known = false;
    for (const auto& a : allowed)
        known = known || a == def;
    // A default that is not among the buttons gives way to the first one: "YESNO" with default
    // "CANCEL" answers "YES".
    if (!known)
        def = allowed.front();
    std::string given;
    answer = def;
    if (TsRnInput::instance().nextMessageBoxAnswer(given)) {
        given = winUpper(given);
        // A scripted answer counts only if it names one of the buttons; otherwise the default
        // stands.
        for (const auto& a : allowed)
            if (a == given)
                answer = a;
    }
    // The chosen answer is recorded with the text, for example "Save: Go on? [YES]" for the
    // caption "Save".
    std::string shown = std::string(caption && *caption ? std::string(caption) + ": " : std::string()) + (text ? text : "");
    TsRnOutput::instance().addAlert(shown + " [" + answer + "]");
    return answer.c_str();
}
