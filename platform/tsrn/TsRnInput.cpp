/*
 * Holds the scripted answers and turns script text into queue items. loadScript parses into a
 * local list and appends it to the main queue only when the whole text is valid. Directives are
 * queued there in their place among the answers and take effect when handed to runDirective, which
 * fills the message-box and dialog queues, sets one-shot flags or dispatches a window message. The
 * take and next methods hand out the oldest entry, or return false when there is none.
 */
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnInput.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

TsRnInput& TsRnInput::instance()
{
    static TsRnInput input;
    return input;
}

void TsRnInput::push(const std::string& answer)
{
    mItems.push_back({TsRnInputItem::kAnswer, answer, 0});
}

void TsRnInput::pushExpression(const std::string& expr)
{
    mItems.push_back({TsRnInputItem::kExpression, expr, 0});
}

// Copies the front item and leaves it queued; item is untouched when the queue is empty.
bool TsRnInput::peek(TsRnInputItem& item) const
{
    if (mItems.empty())
        return false;
    item = mItems.front();
    return true;
}

namespace {
// Shared by the item and message-box queues: moves the oldest entry out and removes it. On an
// empty queue it returns false and leaves out as it was.
template <class T>
bool takeFront(std::deque<T>& queue, T& out)
{
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}
} // namespace

bool TsRnInput::next(TsRnInputItem& item) { return takeFront(mItems, item); }

// Empties the main, message-box and dialog queues together, so answers left over from one session
// cannot reach a prompt or box of the next.
void TsRnInput::clear()
{
    mItems.clear();
    mBoxAnswers.clear();
    mDialogLines.clear();
    mExhausted = false;
    mInputError = false;
    mUserBreak = false;
}

bool TsRnInput::nextMessageBoxAnswer(std::string& answer) { return takeFront(mBoxAnswers, answer); }

// Reading clears the flag, so one break is reported once.
bool TsRnInput::takeUserBreak()
{
    const bool b = mUserBreak;
    mUserBreak = false;
    return b;
}

// Reading clears the flag, so one "@fails" covers a single command and not those after it.
bool TsRnInput::takeExpectFailure()
{
    const bool on = mExpectFailure;
    mExpectFailure = false;
    return on;
}

bool TsRnInput::takeDialogLine(std::string& line)
{
    if (mDialogLines.empty())
        return false;
    line = mDialogLines.front();
    mDialogLines.pop_front();
    return true;
}

// With "set x 1", "OK", "pick 2" queued, the first two go and "pick 2" stays for the next dialog.
// Without a closing line the queue ends up empty.
void TsRnInput::dropDialogLinesToClose()
{
    while (!mDialogLines.empty()) {
        // A line without blanks is all verb: find_first_of gives npos, and substr then takes the
        // whole line.
        std::string verb = mDialogLines.front().substr(0, mDialogLines.front().find_first_of(" \t"));
        for (char& c : verb)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        mDialogLines.pop_front();
        if (verb == "ok" || verb == "cancel")
            return;
    }
}

// Splits the text at its first run of blanks. The directive word is compared in lower case, while
// the rest keeps its spelling: "Answer  Yes" gives the word "answer" and the text "Yes".
bool TsRnInput::runDirective(const std::string& text, std::string* error)
{
    const size_t sp = text.find_first_of(" \t");
    std::string word = text.substr(0, sp), rest;
    if (sp != std::string::npos) {
        const size_t b = text.find_first_not_of(" \t", sp);
        if (b != std::string::npos)
            rest = text.substr(b);
    }
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "answer") {
        pushMessageBoxAnswer(rest);
        return true;
    }
    if (word == "break") {
        mUserBreak = true;
        return true;
    }
    // The line is only queued; its verb is not checked here, beyond there being one.
    if (word == "dialog") {
        if (rest.empty()) {
            if (error)
                *error = "'@dialog' without a verb";
            return false;
        }
        mDialogLines.push_back(rest);
        return true;
    }
    if (word == "fails") {
        mExpectFailure = true;
        return true;
    }
    if (word == "message") {
        // "@message NAME|NUMBER [x y]": a window message handed to the message hooks.
        std::istringstream in(rest);
        std::string what;
        // Coordinates that are left out stay 0.
        long x = 0, y = 0;
        in >> what;
        if (!what.empty())
            in >> x >> y;
        static const std::pair<const char*, unsigned> kNames[] = {
            {"WM_MOUSEMOVE", WM_MOUSEMOVE}, {"WM_LBUTTONDOWN", WM_LBUTTONDOWN}, {"WM_LBUTTONUP", WM_LBUTTONUP},
            {"WM_RBUTTONDOWN", WM_RBUTTONDOWN}, {"WM_MOUSEWHEEL", WM_MOUSEWHEEL}, {"WM_KEYDOWN", WM_KEYDOWN},
            {"WM_CHAR", WM_CHAR}};
        MSG msg;
        bool known = false;
        // Names must match exactly, upper case included; anything else is tried as a number below.
        for (const auto& [name, value] : kNames)
            if (what == name) {
                msg.message = value;
                known = true;
            }
        if (!known) {
            // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, so "512" and "0x200"
            // both mean WM_MOUSEMOVE. An empty word needs its own test, because strtoul stops at
            // its terminator and it would pass for a complete number.
            char* end = nullptr;
            const unsigned long v = std::strtoul(what.c_str(), &end, 0);
            known = !what.empty() && *end == '\0';
            msg.message = static_cast<UINT>(v);
        }
        if (!known) {
            if (error)
                *error = "unknown window message '" + what + "'";
            return false;
        }
        msg.pt.x = x;
        msg.pt.y = y;
        // Packed as Windows does for mouse messages, x in the low 16 bits and y in the next 16: 10
        // and 20 give 10 + 20 * 65536 = 1310730. The masks keep a negative x from spilling into
        // the y half.
        msg.lParam = static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
        // The directive succeeds once the message is dispatched; what the hooks make of it is not
        // reported.
        tsrnDispatchWinMsg(msg);
        return true;
    }
    if (error)
        *error = "unknown directive '@" + text + "'";
    return false;
}

namespace {

// Removes a ';' comment outside double quotes.
std::string stripComment(const std::string& line)
{
    // The quote state starts afresh with each call. LINE "a;b" ; note keeps the quoted semicolon
    // and loses the note.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// '\r' counts as a blank, so scripts with CRLF line ends read the same as those with plain line
// feeds.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Parenthesis balance outside strings; negative when it closes too much.
int balance(const std::string& s)
{
    // A parenthesis inside a string does not count, and a backslash there skips the next
    // character, so \" does not end the string. (f ")" gives 1: one still open.
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '\\' && i + 1 < s.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return depth;
}

} // namespace

bool TsRnInput::loadScript(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Items gather here first, so that a script with an error leaves the main queue as it was.
    std::deque<TsRnInputItem> items;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Everything after a NUL would be cut off unseen further on.
        if (raw.find('\0') != std::string::npos) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": contains a NUL byte";
            return false;
        }
        const std::string line = trim(stripComment(raw));
        if (line.empty()) {
            // A truly blank line is Enter; a comment-only line is nothing.
            if (trim(raw).empty())
                items.push_back({TsRnInputItem::kAnswer, "", lineNo});
            continue;
        }
        // Only queued, not run: the directive has to take effect at its place among the answers.
        if (line[0] == '@') {
            items.push_back({TsRnInputItem::kDirective, trim(line.substr(1)), lineNo});
            continue;
        }
        if (line[0] == '(') {
            std::string expr = line;
            const int start = lineNo;
            // Further lines are joined with one blank until nothing is left open, so a blank line
            // inside an expression is not an Enter. "(setq a" followed by "1)" becomes "(setq a
            // 1)".
            while (balance(expr) > 0 && std::getline(in, raw)) {
                ++lineNo;
                expr += " " + trim(stripComment(raw));
            }
            // Catches both cases: the script ended with a parenthesis open (positive), or one
            // closed too many (negative). The message names the line where the expression began.
            if (balance(expr) != 0) {
                if (error)
                    *error = "line " + std::to_string(start) + ": unbalanced parentheses in script expression";
                return false;
            }
            items.push_back({TsRnInputItem::kExpression, expr, start});
            continue;
        }
        // Tokens separated by blanks; "..." keeps blanks ("" is an explicit Enter).
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i >= line.size())
                break;
            std::string tok;
            if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    if (line[i] == '\\' && i + 1 < line.size()) {
                        tok += line[i + 1];
                        i += 2;
                        continue;
                    }
                    if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    tok += line[i++];
                }
                if (!closed) {
                    if (error)
                        *error = "line " + std::to_string(lineNo) + ": unterminated quoted answer";
                    return false;
                }
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                    tok += line[i++];
            }
            items.push_back({TsRnInputItem::kAnswer, tok, lineNo});
        }
    }
    for (auto& it : items)
        mItems.push_back(it);
    return true;
}
