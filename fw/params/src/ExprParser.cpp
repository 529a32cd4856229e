/*
 * Turns the text of a parameter into an expression tree. parseExpression checks the length,
 * lower-cases a copy and runs a Parser over it: token() reads the next token, and expr, term and
 * prim build the tree from sums down to single operands. Errors go to the shared error state while
 * parsing carries on with zero nodes, and run() then throws the tree away and answers null. That
 * state must be clear on entry, because an error left from before also makes the result null.
 * Angles come out in degrees.
 */
#include "ExprParser.h"
#include "ExprContext.h"
#include "params/TsFwExprTree.h"

#include "app/msgfile/CharClass.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FwExpr {
namespace {

// Degrees in one radian. Angle literals are turned into radians and back with this same factor, so
// 45d30' ends as 45.5.
constexpr double kRadToDeg = 57.29577951308232;
// Bounds that keep the parser's and the tree's recursion small whatever a drawing holds.
constexpr std::size_t kMaxExpressionBytes = 4095;
// The outermost operand counts as level 1, so a number inside 199 parentheses is accepted and one
// inside 200 is refused.
constexpr int kMaxNesting = 200;

// Operators and parentheses use their own character code as the kind. The lowest of these is '%'
// with 37, so they cannot collide with the values here.
enum Kind {
    kNumber = 0,
    kEnd = 1,
    kName = 2
};

bool isHexUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A valid escape starts at s[i] ("\U+0041" or "\M+0041").
bool escapeAt(const std::string& s, std::size_t i)
{
    // An escape is 7 bytes long, and the length test comes first so that the later indexes stay
    // inside the text.
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'M') || s[i + 2] != '+')
        return false;
    for (std::size_t k = i + 3; k < i + 7; ++k)
        if (!isHexUpper(s[k]))
            return false;
    return true;
}

// The parsing methods share one rule: on entry mKind holds the first token to use, and on return
// it holds the first token left over. Nodes are owned through the tree, so whoever drops a subtree
// must release it.
class Parser {
public:
    explicit Parser(const std::string& text) : mText(text) {}

    TsFwExprTree* run(bool lenient, std::string* assignedFrom);

private:
    int getc()
    {
        // 0 marks the put-back slot as empty. It holds one character, so a second putback before
        // the next getc would overwrite the first.
        if (mPutback != 0) {
            int c = mPutback;
            mPutback = 0;
            return c;
        }
        if (mPos >= mText.size())
            return -1;
        return static_cast<unsigned char>(mText[mPos++]);
    }
    void putback(int c) { mPutback = c; }
    void token();
    bool number(int c);
    bool name(int c);
    bool readEscape(std::string& out);
    TsFwExprTree* expandtree();
    TsFwExprTree* expr();
    TsFwExprTree* term();
    TsFwExprTree* prim();
    TsFwExprTree* zero(const char* text = "0") { return new TsFwExprNumber(0.0, text); }
    void illegal() { reportError(message(4, "\nIllegal character in expression.")); }

    // Counts the nesting of parentheses, calls and signs around the primary being read.
    class Nest {
    public:
        explicit Nest(Parser& p) : mP(p) { ++mP.mDepth; }
        ~Nest() { --mP.mDepth; }
        bool tooDeep() const
        {
            if (mP.mDepth <= kMaxNesting)
                return false;
            reportError(message(27, "\nThe expression is nested too deeply."));
            return true;
        }

    private:
        Parser& mP;
    };

    // A reference, not a copy: the text must outlive the parser.
    const std::string& mText;
    int mDepth = 0;
    std::size_t mPos = 0;
    int mPutback = 0;
    int mKind = kEnd;
    double mValue = 0.0;
    std::string mTok;
};

void Parser::token()
{
    int c = 0;
    do {
        c = getc();
        if (c < 0) {
            mKind = kEnd;
            return;
        }
        // A double-byte character is joined into one value above 0xFF, so its second byte is never
        // taken for an operator or a digit.
        if (isLeadByte(c)) {
            const int t = getc();
            if (t < 0) {
                mKind = kEnd;
                return;
            }
            c = c * 256 + t;
        }
    } while (isSpaceChar(c));
    switch (c) {
    case '%':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '=':
    case '^':
        mKind = c;
        return;
    default:
        break;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
        // A bad literal ends the token stream, which makes the loops in expr and term stop instead
        // of reading on after the error.
        if (!number(c))
            mKind = kEnd;
        return;
    }
    if (!name(c))
        mKind = kEnd;
}

bool Parser::number(int c)
{
    mTok.assign(1, static_cast<char>(c));
    bool dot = c == '.';
    bool angle = false;
    for (;;) {
        const int n = getc();
        if (n < 0)
            break;
        const char last = mTok.back();
        // A sign belongs to the number only right after an e: 1e-3 is one literal, while 1-3 stops
        // at the minus and leaves it for the next token.
        if ((n >= '0' && n <= '9') || n == 'e' || n == 'E' ||
            ((n == '+' || n == '-') && (last == 'e' || last == 'E'))) {
            mTok += static_cast<char>(n);
        } else if (n == 'd' || n == '\'' || n == '"') {
            // A mark does not end the literal, so 45d30' is read as one token and converted as a
            // whole.
            mTok += static_cast<char>(n);
            angle = true;
        } else if (n == '.' && !dot) {
            mTok += '.';
            dot = true;
        } else {
            // The character that ended the number starts the next token and must not be lost.
            putback(n);
            break;
        }
    }
    if (angle) {
        double radians = 0.0;
        if (!angleToRadians(mTok, &radians)) {
            illegal();
            return false;
        }
        mValue = radians * kRadToDeg;
    } else {
        // mTok keeps the text as typed, and prim stores it in the number node beside the value.
        mValue = std::atof(mTok.c_str());
    }
    // A literal beyond the double range never enters a value.
    if (!std::isfinite(mValue)) {
        // Called for its report; the 0 it answers is not used. A literal such as 1e999 ends here.
        finiteOrReport(mValue);
        return false;
    }
    mKind = kNumber;
    return true;
}

// After a backslash was read: the rest of a valid escape, stored whole.
bool Parser::readEscape(std::string& out)
{
    // The escape is read from the text directly: the put-back slot is empty here.
    const std::size_t at = mPos - 1;
    // The backslash was the last character read, so mPos - 1 is its index even if it came out of
    // the put-back slot.
    if (mPutback != 0 || !escapeAt(mText, at))
        return false;
    out.append(mText, at, 7);
    mPos = at + 7;
    return true;
}

bool Parser::name(int c)
{
    mTok.clear();
    if (c == '\\') {
        if (!readEscape(mTok)) {
            illegal();
            return false;
        }
    } else if (c > 0xFF) {
        // Splits the value token() joined back into its two bytes, lead byte first.
        mTok += static_cast<char>(c >> 8);
        mTok += static_cast<char>(c & 0xFF);
    } else if (c >= 0x80 || isAlphaChar(c)) {
        mTok += static_cast<char>(c);
    } else {
        illegal();
        return false;
    }
    for (;;) {
        int n = getc();
        if (n < 0)
            break;
        if (isLeadByte(n)) {
            const int t = getc();
            if (t < 0)
                return false;
            mTok += static_cast<char>(n);
            mTok += static_cast<char>(t);
        } else if (n == '\\') {
            if (!readEscape(mTok)) {
                illegal();
                return false;
            }
        } else if (isAlnumChar(n) || n == '_') {
            mTok += static_cast<char>(n);
        } else {
            // Any other character ends the name, so in a+b the plus is put back and becomes the
            // next token.
            putback(n);
            break;
        }
    }
    mKind = kName;
    return true;
}

TsFwExprTree* Parser::run(bool lenient, std::string* assignedFrom)
{
    token();
    bool assigned = false;
    if (mKind == '=') {
        assigned = true;
        // With a leading "=", the expression proper starts at the next token.
        token();
    } else if (mKind == kName && mText.find('=') != std::string::npos) {
        // Reading past the name overwrites the only look-ahead token. That is acceptable only
        // because the text holds a "=": either it comes next and the name is dropped, or the parse
        // fails. Without a "=" the name stays current as the first operand.
        token();
        if (mKind == '=') {
            assigned = true;
            token();
        } else {
            reportError(message(1, "\nIllegal assignment attempted."));
        }
    }
    TsFwExprTree* tree = nullptr;
    if (state().errState == 0) {
        tree = expandtree();
        // One complete expression must use up the text unless lenient is set: "2 )" is an error
        // normally and 2 when lenient.
        if (!lenient && mKind != kEnd)
            reportError(message(9, "\nUnexpected end of expression."));
    }
    // Even a complete tree is useless after an error, since zero nodes may stand in for the bad
    // parts.
    if (state().errState != 0) {
        if (tree)
            tree->release();
        return nullptr;
    }
    if (assigned && assignedFrom)
        *assignedFrom = mText.substr(mText.find('='));
    // The tree passes to the caller, which has to release it.
    return tree;
}

TsFwExprTree* Parser::expandtree()
{
    if (mKind == kEnd) {
        reportError(message(3, "\nUnexpected end of expression."));
        return zero();
    }
    return expr();
}

TsFwExprTree* Parser::expr()
{
    TsFwExprTree* left = term();
    for (;;) {
        // Sums group to the left: 10-4-3 becomes (10-4)-3, which is 3.
        if (mKind == '+' || mKind == '-') {
            const int op = mKind;
            token();
            TsFwExprTree* right = term();
            left = op == '+' ? static_cast<TsFwExprTree*>(new TsFwExprAdd(left, right)) : new TsFwExprSub(left, right);
        } else if (mKind == kNumber) {
            // Numbers side by side add up: 45d 30' is 45.5.
            left = new TsFwExprAdd(left, term());
        } else {
            return left;
        }
    }
}

TsFwExprTree* Parser::term()
{
    TsFwExprTree* left = prim();
    // These four operators share one level and group to the left, so 2*3^2 is built as (2*3)^2 and
    // 2^3^2 as (2^3)^2. A change here alters the value of existing expressions.
    while (mKind == '%' || mKind == '*' || mKind == '/' || mKind == '^') {
        const int op = mKind;
        token();
        TsFwExprTree* right = prim();
        switch (op) {
        case '%':
            left = new TsFwExprMod(left, right);
            break;
        case '*':
            left = new TsFwExprMul(left, right);
            break;
        case '/':
            left = new TsFwExprDiv(left, right);
            break;
        default:
            left = new TsFwExprPow(left, right);
            break;
        }
    }
    return left;
}

TsFwExprTree* Parser::prim()
{
    // All recursion of the parser passes through prim, so counting here bounds it.
    Nest nest(*this);
    if (nest.tooDeep()) {
        // Pretending the text has ended lets every pending call return without reading more.
        mKind = kEnd;
        return zero();
    }
    switch (mKind) {
    case kNumber: {
        auto* n = new TsFwExprNumber(mValue, mTok);
        token();
        return n;
    }
    case kEnd:
        reportError(message(22, "\nUnexpected end of expression."));
        return zero();
    case kName: {
        // Copied because the next token() may overwrite mTok.
        const std::string id = mTok;
        token();
        if (mKind == '(') {
            auto* call = new TsFwExprCall(lookupExprFunction(id), id);
            token();
            // An empty argument list is allowed, so the first expr() is called only when something
            // stands before the closing parenthesis.
            if (mKind != ')') {
                call->append(expr());
                while (mKind == ',') {
                    token();
                    call->append(expr());
                }
            }
            // The call node is still returned after this report; run() releases it with the rest
            // of the tree.
            if (mKind != ')')
                reportError(message(6, "\nMismatched parentheses."));
            token();
            return call;
        }
        std::string spelled;
        // Parameters are tried before the constants, so a parameter named e or pi hides the
        // constant. With suppressVars set only the constants are known.
        if (state().suppressVars == 0 && resolveName(id, &spelled))
            return new TsFwExprName(spelled);
        if (id == "e")
            return new TsFwExprNumber(2.718281828459045, "2.7182818284590452354");
        // pi is 180 because angles are in degrees here.
        if (id == "pi")
            return new TsFwExprNumber(180.0, "180.0");
        // Reached only for a name that is neither a parameter nor a constant.
        if (state().keepUnknownNames != 0 && state().suppressVars == 0)
            return new TsFwExprName(id);
        char buf[400];
        // A name can be far longer than the buffer; snprintf cuts the message to fit.
        std::snprintf(buf, sizeof buf, message(7, "\nVariable %s not found.\n").c_str(), id.c_str());
        reportError(buf);
        return zero("0.0");
    }
    case '(': {
        token();
        TsFwExprTree* inner = expr();
        if (mKind == ')') {
            token();
            return new TsFwExprParen(inner);
        }
        // inner is not yet part of any tree that run() could release, so it is released here.
        inner->release();
        reportError(message(5, "\nMismatched parentheses."));
        return zero();
    }
    case '-':
        token();
        // The sign takes just the next operand, so -2^2 is built as (-2)^2.
        return new TsFwExprNegate(prim());
    default:
        reportError(message(10, "\nUnexpected type in expression."));
        return zero();
    }
}

} // namespace

std::string& lowerCaseExpression(std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const int c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            // Skips both bytes, because a second byte may look like an upper-case letter.
            i += 2;
        } else if (escapeAt(text, i)) {
            // Escapes are recognised only with upper-case U or M and upper-case digits, so
            // lower-casing one would make the parser reject it.
            i += 7;
        } else {
            if (isUpperChar(c))
                text[i] = static_cast<char>(toLowerChar(c));
            ++i;
        }
    }
    return text;
}

bool angleToRadians(const std::string& text, double* radians)
{
    // [deg d][min '][sec "] with each part a plain decimal number, in that order.
    static const char kMarks[] = {'d', '\'', '"'};
    static const double kScale[] = {1.0, 1.0 / 60.0, 1.0 / 3600.0};
    double degrees = 0.0;
    std::size_t pos = 0;
    int nextMark = 0;
    bool any = false;
    while (pos < text.size()) {
        std::size_t end = pos;
        bool dot = false;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || (text[end] == '.' && !dot))) {
            dot = dot || text[end] == '.';
            ++end;
        }
        // Each number needs digits before it and a mark behind it, so 45d30 is refused.
        if (end == pos || end >= text.size())
            return false;
        int mark = nextMark;
        // The search starts after the last mark used. Marks may be left out but not repeated or
        // reversed: 1d30" passes, 30'1d does not.
        while (mark < 3 && kMarks[mark] != text[end])
            ++mark;
        if (mark == 3)
            return false;
        // For 1d30' this adds 1 and then 30/60, giving 1.5 degrees.
        degrees += std::atof(text.substr(pos, end - pos).c_str()) * kScale[mark];
        nextMark = mark + 1;
        pos = end + 1;
        any = true;
    }
    if (!any)
        return false;
    *radians = degrees / kRadToDeg;
    return true;
}

TsFwExprTree* parseExpression(const std::string& text, bool lenient, std::string* assignedFrom)
{
    if (text.empty()) {
        reportError(message(2, "\nBlank expression."));
        return nullptr;
    }
    // 4095 bytes are still accepted; the limit counts bytes, not characters.
    if (text.size() > kMaxExpressionBytes) {
        reportError(message(26, "\nThe expression is too long."));
        return nullptr;
    }
    // The parser works on this copy, so the caller's text keeps its case and assignedFrom gets
    // lower-case text.
    std::string lowered = text;
    lowerCaseExpression(lowered);
    Parser p(lowered);
    return p.run(lenient, assignedFrom);
}

} // namespace FwExpr
