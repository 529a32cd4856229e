/*
 * Computes the value of an expression tree, collects the names it uses, swaps its leaves and
 * prints it back as text. Binary operators evaluate both children and combine the results, calls
 * gather their arguments into an array for a table routine, and name leaves ask
 * FwExpr::resolveValue. Results of binary operators and calls pass through FwExpr::finiteOrReport.
 * A parent owns one reference to each child, so a leaf is swapped by its parent, which holds the
 * pointer that has to change.
 */
#include "params/TsFwExprTree.h"
#include "src/ExprContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

std::string format2(int msg, const char* def, double given, double clamped)
{
    char buf[256];
    // The looked-up message serves as the format string, so whatever text stands under that number
    // must take exactly two doubles, the given value first. Longer text is cut to the buffer.
    std::snprintf(buf, sizeof buf, FwExpr::message(msg, def).c_str(), given, clamped);
    return buf;
}

double clampUnit(double x, int msg, const char* def)
{
    // For 1.2 this warns and yields 1, so acos gives 0 and asin 90 degrees. A NaN fails both
    // comparisons and ends as -1.
    if (x <= 1.0 && x >= -1.0)
        return x;
    const double c = x > 1.0 ? 1.0 : -1.0;
    FwExpr::printHeader();
    FwExpr::warn(format2(msg, def, x, c));
    return c;
}

double clampLog(double x, int msg, const char* def, bool header)
{
    // Zero, negative values and NaN all become 0.0001, which makes log return -4 and ln about
    // -9.21.
    if (x > 0.0)
        return x;
    if (header)
        FwExpr::printHeader();
    FwExpr::warn(format2(msg, def, x, 0.0001));
    return 0.0001;
}

double fCos(const double* a) { return std::cos(a[0] * kDegToRad); }
double fSin(const double* a) { return std::sin(a[0] * kDegToRad); }
double fTan(const double* a) { return std::tan(a[0] * kDegToRad); }
double fAcos(const double* a)
{
    return std::acos(clampUnit(a[0], 17, "\nacos() called with invalid value (%.4f).  Clamping value to (%.4f)\n")) *
           kRadToDeg;
}
double fAsin(const double* a)
{
    return std::asin(clampUnit(a[0], 16, "\nasin() called with invalid value (%.4f).  Clamping value to (%.4f)\n")) *
           kRadToDeg;
}
double fAtan(const double* a) { return std::atan(a[0]) * kRadToDeg; }
double fSqrt(const double* a)
{
    if (a[0] < 0.0) {
        char buf[128];
        std::snprintf(buf, sizeof buf, FwExpr::message(15, "\nsqrt() called with invalid value (%.4f).\n").c_str(),
                      a[0]);
        // Unlike the clamped functions, a negative root takes its result from reportError.
        return FwExpr::reportError(buf);
    }
    return std::sqrt(a[0]);
}
double fFloor(const double* a) { return std::floor(a[0]); }
double fCeil(const double* a) { return std::ceil(a[0]); }
double fExp(const double* a) { return std::exp(a[0]); }
double fLn(const double* a)
{
    return std::log(clampLog(a[0], 18, "\nln() called with invalid value (%.4f).  Clamping value to (%.4f)\n", true));
}
double fLog(const double* a)
{
    return std::log10(
        clampLog(a[0], 19, "\nlog() called with invalid value (%.4f).  Clamping value to (%.4f)\n", false));
}
double fCosh(const double* a) { return std::cosh(a[0]); }
double fSinh(const double* a) { return std::sinh(a[0]); }
double fTanh(const double* a) { return std::tanh(a[0]); }
// The result keeps the sign of the first argument: mod(-7,3) is -1. A zero divisor gives NaN,
// which the calling node hands to finiteOrReport.
double fMod(const double* a) { return std::fmod(a[0], a[1]); }

// The count is the number of values a routine reads from its array; the call node sizes the array
// by it. Names are matched exactly, including case.
const TsFwExprFunction kFunctions[] = {
    {"cos", 1, fCos},   {"sin", 1, fSin},   {"tan", 1, fTan},   {"acos", 1, fAcos},
    {"asin", 1, fAsin}, {"atan", 1, fAtan}, {"sqrt", 1, fSqrt}, {"floor", 1, fFloor},
    {"ceil", 1, fCeil}, {"exp", 1, fExp},   {"ln", 1, fLn},     {"log", 1, fLog},
    {"cosh", 1, fCosh}, {"sinh", 1, fSinh}, {"tanh", 1, fTanh}, {"mod", 2, fMod},
};

// Replaces the leaf in `slot` when it prints as `name`; else passes the call down.
template <class Fn>
void rewriteSlot(TsFwExprTree*& slot, const std::string& name, Fn makeReplacement, bool rename, const std::string& to,
                 TsFwExprTree* subtree)
{
    if (slot == nullptr)
        return;
    if (slot->isLeaf()) {
        // Leaves are compared by printed text, so a number can match as well as a name. Only
        // leaves held in a slot are reached: a tree that is a single leaf is left unchanged by the
        // rename and replace calls.
        if (slot->text() != name)
            return;
        // The replacement is obtained before the old leaf is released, so the subtree survives
        // even if it is the node already in the slot.
        TsFwExprTree* by = makeReplacement();
        by->setNext(slot->next());
        slot->release();
        slot = by;
    } else if (rename) {
        slot->renameLeaves(name, to);
    } else {
        slot->replaceLeaves(name, subtree);
    }
}
} // namespace

const TsFwExprFunction* lookupExprFunction(const std::string& name)
{
    for (const TsFwExprFunction& f : kFunctions)
        if (name == f.name)
            return &f;
    return nullptr;
}

const char* TsFwExprTree::functionName(double (*routine)(const double*))
{
    for (const TsFwExprFunction& f : kFunctions)
        if (routine != nullptr && f.fn == routine)
            return f.name;
    return nullptr;
}

TsFwExprTree::~TsFwExprTree() = default;

void TsFwExprTree::release()
{
    // Deletion happens here, so nodes must be created with new.
    if (--mRefs <= 0)
        delete this;
}

double TsFwExprName::evaluate()
{
    // Resolving a name may evaluate other expressions and come back to this node, as with a = b+1
    // and b = a. The flag ends that recursion, and the answer is the last value found, or 0 if
    // there was none yet.
    if (mEvaluating) {
        FwExpr::reportError(FwExpr::message(11, "\nSelf referencing expression: ") + mName);
        return mLastValue;
    }
    double v = 0.0;
    mEvaluating = 1;
    const bool found = FwExpr::resolveValue(mName, &v);
    mEvaluating = 0;
    if (found) {
        mLastValue = v;
        return v;
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, FwExpr::message(12, "\nSymbol %s not found.\n").c_str(), mName.c_str());
    FwExpr::reportError(buf);
    // A failed lookup also falls back to the last good value, not to what reportError returns.
    return mLastValue;
}

TsFwExprUnary::~TsFwExprUnary()
{
    if (mChild)
        mChild->release();
}

void TsFwExprUnary::collectNames(std::set<std::string>& names) const
{
    if (mChild)
        mChild->collectNames(names);
}

void TsFwExprUnary::renameLeaves(const std::string& from, const std::string& to)
{
    // Each renamed leaf gets a new node of its own: a*(a+c) with a renamed to b becomes b*(b+c).
    rewriteSlot(
        mChild, from, [&] { return new TsFwExprName(to); }, true, to, nullptr);
}

void TsFwExprUnary::replaceLeaves(const std::string& name, TsFwExprTree* subtree)
{
    rewriteSlot(
        mChild, name,
        [&] {
            // The slot needs its own reference because its destructor releases one; the caller
            // keeps the one it came with.
            subtree->addRef();
            return subtree;
        },
        false, name, subtree);
}

void TsFwExprUnary::writeText(std::string& out) const
{
    out += opText();
    if (mChild)
        mChild->writeText(out);
}

// The child is used without a null check here and in the negation, so both need a real operand.
double TsFwExprParen::evaluate() { return mChild->evaluate(); }

void TsFwExprParen::writeText(std::string& out) const
{
    out += "(";
    mChild->writeText(out);
    out += ")";
}

double TsFwExprNegate::evaluate() { return -mChild->evaluate(); }

TsFwExprBinary::~TsFwExprBinary()
{
    if (mRight)
        mRight->release();
}

void TsFwExprBinary::collectNames(std::set<std::string>& names) const
{
    TsFwExprUnary::collectNames(names);
    mRight->collectNames(names);
}

void TsFwExprBinary::renameLeaves(const std::string& from, const std::string& to)
{
    TsFwExprUnary::renameLeaves(from, to);
    rewriteSlot(
        mRight, from, [&] { return new TsFwExprName(to); }, true, to, nullptr);
}

void TsFwExprBinary::replaceLeaves(const std::string& name, TsFwExprTree* subtree)
{
    TsFwExprUnary::replaceLeaves(name, subtree);
    rewriteSlot(
        mRight, name,
        [&] {
            subtree->addRef();
            return subtree;
        },
        false, name, subtree);
}

void TsFwExprBinary::writeText(std::string& out) const
{
    mChild->writeText(out);
    // No brackets are added by precedence. A subtree put in for an operand needs its own bracket
    // node to print as it evaluates: a+b in place of x in x*2 prints as a+b*2.
    out += opText();
    mRight->writeText(out);
}

double TsFwExprBinary::evaluate()
{
    // The left operand is evaluated first, so its messages come first. Neither side is skipped,
    // even when the other is 0.
    const double l = mChild->evaluate();
    const double r = mRight->evaluate();
    return FwExpr::finiteOrReport(combine(l, r));
}

double TsFwExprAdd::combine(double l, double r) const { return l + r; }
double TsFwExprSub::combine(double l, double r) const { return l - r; }
double TsFwExprMul::combine(double l, double r) const { return l * r; }
double TsFwExprDiv::combine(double l, double r) const
{
    // Tested before dividing, so the user gets the specific message instead of an infinite or NaN
    // quotient.
    if (r == 0.0)
        return FwExpr::reportError(FwExpr::message(14, "\nDivision by 0 attempted."));
    return l / r;
}
double TsFwExprMod::combine(double l, double r) const { return std::fmod(l, r); }
// A negative base with a fractional exponent, such as -8 to the power 0.5, gives NaN and is left
// to finiteOrReport.
double TsFwExprPow::combine(double l, double r) const { return std::pow(l, r); }

TsFwExprList::~TsFwExprList()
{
    for (TsFwExprTree* a = mFirst; a != nullptr;) {
        // The link is read first because release may delete the node.
        TsFwExprTree* n = a->next();
        a->release();
        a = n;
    }
}

void TsFwExprList::append(TsFwExprTree* arg)
{
    // The list takes over the caller's reference and uses the node's single next link, so an
    // argument must not still be chained in another list.
    arg->setNext(nullptr);
    if (mLast)
        mLast->setNext(arg);
    else
        mFirst = arg;
    mLast = arg;
    ++mCount;
}

void TsFwExprList::collectNames(std::set<std::string>& names) const
{
    for (TsFwExprTree* a = mFirst; a != nullptr; a = a->next())
        a->collectNames(names);
}

void TsFwExprList::substitute(TsFwExprTree* old, TsFwExprTree* by)
{
    TsFwExprTree* prev = nullptr;
    for (TsFwExprTree* a = mFirst; a != nullptr; prev = a, a = a->next()) {
        if (a != old)
            continue;
        by->setNext(a->next());
        if (prev)
            prev->setNext(by);
        else
            mFirst = by;
        // Without this a later append would link onto the node just removed. The count stays, as
        // one argument replaces one.
        if (mLast == a)
            mLast = by;
        // The old argument may live on through another reference, so it must not keep pointing
        // into this list.
        a->setNext(nullptr);
        a->release();
        return;
    }
}

void TsFwExprList::renameLeaves(const std::string& from, const std::string& to)
{
    // The arguments are gathered first because substitute clears the link of the node it removes,
    // which would end a direct walk after the first match.
    std::vector<TsFwExprTree*> args;
    for (TsFwExprTree* a = mFirst; a != nullptr; a = a->next())
        args.push_back(a);
    for (TsFwExprTree* a : args) {
        if (a->isLeaf()) {
            if (a->text() == from)
                substitute(a, new TsFwExprName(to));
        } else {
            a->renameLeaves(from, to);
        }
    }
}

void TsFwExprList::replaceLeaves(const std::string& name, TsFwExprTree* subtree)
{
    std::vector<TsFwExprTree*> args;
    for (TsFwExprTree* a = mFirst; a != nullptr; a = a->next())
        args.push_back(a);
    for (TsFwExprTree* a : args) {
        if (a->isLeaf()) {
            if (a->text() == name) {
                subtree->addRef();
                substitute(a, subtree);
            }
        } else {
            a->replaceLeaves(name, subtree);
        }
    }
}

double TsFwExprCall::evaluate()
{
    // An unknown function returns before its arguments are evaluated, so they raise no messages.
    if (mFn == nullptr)
        return 0.0;
    // Missing arguments count as 0; extra ones are evaluated and not used.
    std::vector<double> values(static_cast<std::size_t>(std::max(mCount, mFn->args)), 0.0);
    std::size_t i = 0;
    // With mod(7) the array holds 7 and 0; with sin(30,5) it holds both, but the routine reads
    // only the 30.
    for (TsFwExprTree* a = mFirst; a != nullptr; a = a->next())
        values[i++] = a->evaluate();
    return FwExpr::finiteOrReport(mFn->fn(values.data()));
}

void TsFwExprCall::writeText(std::string& out) const
{
    // A name the table does not know keeps its text: dropping it would leave a
    // rename or a replacement with an expression that no longer parses.
    const char* name = functionName(mFn != nullptr ? mFn->fn : nullptr);
    out += name != nullptr ? name : mName;
    // A lone bracketed argument writes its own brackets, so sin(x) does not grow into sin((x))
    // when printed. The count is tested first because mFirst is null for an empty list.
    if (mCount == 1 && std::string_view(mFirst->opText()) == "(") {
        mFirst->writeText(out);
        return;
    }
    out += "(";
    for (TsFwExprTree* a = mFirst; a != nullptr; a = a->next()) {
        if (a != mFirst)
            out += ",";
        a->writeText(out);
    }
    out += ")";
}
