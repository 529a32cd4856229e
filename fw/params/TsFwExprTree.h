#pragma once
// The parsed form of a parameter's expression: a tree of reference-counted
// nodes. Every value is a double and angles are in degrees. A name node is
// resolved through the parameter being evaluated (TsFwParam::currentParam).
#include <set>
#include <string>

class TsFwExprTree {
public:
    TsFwExprTree() = default;
    TsFwExprTree(const TsFwExprTree&) = delete;
    TsFwExprTree& operator=(const TsFwExprTree&) = delete;
    virtual ~TsFwExprTree();

    // A node starts with one reference; release deletes it with the last one.
    void addRef() { ++mRefs; }
    void release();
    int refCount() const { return mRefs; }
    TsFwExprTree* next() const { return mNext; }
    void setNext(TsFwExprTree* n) { mNext = n; }

    virtual double evaluate() { return 0.0; }
    virtual void collectNames(std::set<std::string>& names) const {}
    virtual int isLeaf() const { return 0; }
    virtual const char* opText() const { return ""; }
    // Replace every leaf printing as `from` by a name node / by `subtree`.
    virtual void renameLeaves(const std::string& from, const std::string& to) {}
    virtual void replaceLeaves(const std::string& name, TsFwExprTree* subtree) {}
    // Appends this node's text, without blanks; grouping comes from the bracket
    // nodes kept from the source text.
    virtual void writeText(std::string& out) const {}
    // The function table's name of an evaluation routine; null for none.
    static const char* functionName(double (*routine)(const double*));

    std::string text() const
    {
        std::string s;
        writeText(s);
        return s;
    }

private:
    int mRefs = 1;
    TsFwExprTree* mNext = nullptr;
};

class TsFwExprNumber : public TsFwExprTree {
public:
    TsFwExprNumber(double value, std::string text) : mValue(value), mText(std::move(text)) {}
    double evaluate() override { return mValue; }
    int isLeaf() const override { return 1; }
    void writeText(std::string& out) const override { out += mText; }

private:
    double mValue;
    std::string mText;
};

class TsFwExprName : public TsFwExprTree {
public:
    explicit TsFwExprName(std::string name) : mName(std::move(name)) {}
    double evaluate() override;
    void collectNames(std::set<std::string>& names) const override { names.insert(mName); }
    int isLeaf() const override { return 1; }
    void writeText(std::string& out) const override { out += mName; }
    const std::string& name() const { return mName; }

private:
    int mEvaluating = 0;
    double mLastValue = 0.0;
    std::string mName;
};

class TsFwExprUnary : public TsFwExprTree {
public:
    explicit TsFwExprUnary(TsFwExprTree* child) : mChild(child) {}
    ~TsFwExprUnary() override;
    void collectNames(std::set<std::string>& names) const override;
    void renameLeaves(const std::string& from, const std::string& to) override;
    void replaceLeaves(const std::string& name, TsFwExprTree* subtree) override;
    void writeText(std::string& out) const override;
    TsFwExprTree* child() const { return mChild; }

protected:
    TsFwExprTree* mChild;
};

class TsFwExprParen : public TsFwExprUnary {
public:
    using TsFwExprUnary::TsFwExprUnary;
    double evaluate() override;
    const char* opText() const override { return "("; }
    void writeText(std::string& out) const override;
};

class TsFwExprNegate : public TsFwExprUnary {
public:
    using TsFwExprUnary::TsFwExprUnary;
    double evaluate() override;
    const char* opText() const override { return "-"; }
};

// The child of the unary base is the left operand.
class TsFwExprBinary : public TsFwExprUnary {
public:
    TsFwExprBinary(TsFwExprTree* left, TsFwExprTree* right) : TsFwExprUnary(left), mRight(right) {}
    ~TsFwExprBinary() override;
    void collectNames(std::set<std::string>& names) const override;
    void renameLeaves(const std::string& from, const std::string& to) override;
    void replaceLeaves(const std::string& name, TsFwExprTree* subtree) override;
    void writeText(std::string& out) const override;
    double evaluate() override;

protected:
    virtual double combine(double l, double r) const = 0;
    TsFwExprTree* mRight;
};

#define FW_EXPR_BINARY(Name, op)                                                                                       \
    class Name : public TsFwExprBinary {                                                                               \
    public:                                                                                                            \
        using TsFwExprBinary::TsFwExprBinary;                                                                          \
        const char* opText() const override { return op; }                                                             \
                                                                                                                       \
    protected:                                                                                                         \
        double combine(double l, double r) const override;                                                             \
    };
FW_EXPR_BINARY(TsFwExprAdd, "+")
FW_EXPR_BINARY(TsFwExprSub, "-")
FW_EXPR_BINARY(TsFwExprMul, "*")
FW_EXPR_BINARY(TsFwExprDiv, "/")
FW_EXPR_BINARY(TsFwExprMod, "%")
FW_EXPR_BINARY(TsFwExprPow, "^")
#undef FW_EXPR_BINARY

// A built-in function: its name and its body over the argument values.
struct TsFwExprFunction {
    const char* name;
    int args;
    double (*fn)(const double* args);
};
const TsFwExprFunction* lookupExprFunction(const std::string& name);

class TsFwExprList : public TsFwExprTree {
public:
    ~TsFwExprList() override;
    void append(TsFwExprTree* arg);
    int count() const { return mCount; }
    void collectNames(std::set<std::string>& names) const override;
    void renameLeaves(const std::string& from, const std::string& to) override;
    void replaceLeaves(const std::string& name, TsFwExprTree* subtree) override;

protected:
    // Replaces argument `old` by `by` in its place.
    void substitute(TsFwExprTree* old, TsFwExprTree* by);
    int mCount = 0;
    TsFwExprTree* mFirst = nullptr;
    TsFwExprTree* mLast = nullptr;
};

// A call of a built-in function; an unknown name (null function) is worth 0.
class TsFwExprCall : public TsFwExprList {
public:
    TsFwExprCall(const TsFwExprFunction* fn, std::string name) : mFn(fn), mName(std::move(name)) {}
    double evaluate() override;
    void writeText(std::string& out) const override;

private:
    const TsFwExprFunction* mFn;
    std::string mName;
};
