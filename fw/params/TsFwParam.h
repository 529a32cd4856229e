#pragma once
// A named design value: a dependency node holding an expression of other
// parameters. The parameters its text names are its inputs; features,
// sketches and parameters that use it are its successors. Names resolve
// through the drawing's parameter manager: the lookup scope first, then the
// global scope.
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepNode.h"

#include <tsme/DbRef.h>

#include <string>
#include <vector>

class TsFwExprTree;
class TsFwParamMgr;
class TsFwParamScope;
class TsFwParamDbContext;

class TsFwParam : public TsFwDepNode {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParam);

    static constexpr std::uint32_t kUserDefined = 0x40000;

    TsFwParam() = default;
    TsFwParam(const std::string& name, const std::string& expression, const DbRef<TsFwParamScope>& scope);
    TsFwParam(const TsFwParam& other);
    TsFwParam& operator=(const TsFwParam&) = delete;
    ~TsFwParam() override;

    // Creates a parameter in `scope` (added to the database, the scope and the
    // graph, inputs connected, value computed). 5005/5006/5004 when the text
    // does not parse, names a missing parameter or fails to evaluate; 5003 when
    // the scope holds the name. Nothing is left behind on failure.
    static Fw::Status make(DbRef<TsFwParam>& out, const std::string& name, const DbRef<TsFwParamScope>& scope,
                           const std::string& expression, TsFwParamDbContext* context = nullptr);
    static Fw::Status make(DbRef<TsFwParam>& out, const std::string& name, const DbRef<TsFwParamScope>& scope,
                           const std::string& expression, const char* fallback, TsFwParamDbContext* context);
    // Evaluates a text in a scope (null: the global names only) without making a parameter.
    static Fw::Status evaluate(double& out, const std::string& expression, const DbRef<TsFwParamScope>& scope);
    // The parameters a text names.
    static Fw::Status getInputParams(std::vector<TsDbObjectId>& out, const std::string& expression,
                                     const DbRef<TsFwParamScope>& scope);
    // 0, or 5055 for a name that is empty, starts like a generated d/c name,
    // holds a character that is not a letter, digit or underscore, or is reserved.
    static Fw::Status validateName(const std::string& name);
    // True for the generated names: c or d followed by a digit.
    static bool internallyDefinedName(const std::string& name);

    // Replaces the expression: 5004 for an empty text, 5005 when it does not
    // parse (the text is kept and compute then fails), 5007 when it would close
    // a cycle (nothing changes). With queue set the node is marked for update.
    Fw::Status setNewValue(const std::string& expression, int queue, int* changed = nullptr);
    Fw::Status compute(const TsFwComputeContext& context) override;
    // Computes this parameter and then every parameter downstream at once.
    Fw::Status recursiveCompute();
    Fw::Status getResult(double& out) const;
    // Renames the parameter and rewrites the texts of the parameters using it.
    Fw::Status setName(const std::string& name);
    // Rewrites this parameter's text with `from` renamed `to` (5005 when it does not parse).
    Fw::Status renameUsedParam(const std::string& from, const std::string& to);
    // Rewrites this parameter's text with `used` replaced by its own expression (5004 when
    // this text does not parse).
    Fw::Status replaceParamWithExpression(const DbRef<TsFwParam>& used);
    // The parameters downstream of this one that `scope` resolves by name.
    Fw::Status getDependentParams(std::vector<TsDbObjectId>& out, const DbRef<TsFwParamScope>& scope) const;
    int isReferenced() const { return successorConnections().empty() ? 0 : 1; }
    // Whether a dimension this parameter drives refuses its present value; the
    // refusal names the dimension's limits (set by the sketches, above the core).
    static inline bool (*refusedByDimension)(const TsFwParam& param, std::string& refusal) = nullptr;

    const std::string& name() const { return mName; }
    const std::string& valueString() const { return mValueString; }
    const std::string& getComment() const { return mComment; }
    void setComment(const std::string& comment);
    const DbRef<TsFwParamMgr>& paramMgr() const { return mParamMgr; }
    const DbRef<TsFwParamScope>& paramScope() const { return mParamScope; }
    int errorState() const { return mErrorState; }
    int isUserDefined() const { return isFlagBitOn(kUserDefined) ? 1 : 0; }
    void setUserDefined(int on);
    void setScaleFlag(int on) { mScaleFlag = on; }
    Tsrn::ErrorStatus scale(double factor);
    // The parsed tree (null until parsed); owned by the parameter.
    const TsFwExprTree* head() const { return mHead; }

    // The copy made for a replication takes a fresh d-name in the scope of the
    // resolver's part. Within one scope it keeps the text (or, with the
    // resolver's dependent-parameter flag, follows its source); in another scope
    // its text keeps only global names symbolic.
    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;
    // `text` with every name of `source` replaced by its expression (in
    // parentheses) down to global names, which stay and join `inputs`; a text
    // left without names is evaluated and printed as a number.
    virtual std::string partialValueEvalation(const std::string& text, const DbRef<TsFwParamScope>& source,
                                              const DbRef<TsFwParamScope>& global,
                                              std::vector<TsDbObjectId>& inputs) const;
    // Asks the user which parameter of the current drawing stands for `node`; `out`
    // is that parameter, or `node` when the answer names none or none is given.
    int getEquivalentNode(DGrNodeResolveDb* resolver, const DbRef__TsFwDepNode& node, DbRef__TsFwDepNode* out) override;
    // The shortest text that reads back as the same double.
    static std::string printNumber(double v);

    DbRef__TsFwPart part() const override;
    int isPurgable() const override;
    using TsFwDepNode::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int doAudit(TsMeAuditReport& report, bool fix) override;
    // A text read from a drawing is checked as a typed one is: one that does not
    // parse or closes a cycle through the texts it names is told and gives way
    // to the parameter's last value.
    void postRestore() override;
    // The cycle the text closes through the texts of the parameters it names
    // ("d1 -> d0 -> d1"), with the parameters on it; empty when it closes none.
    std::string textCycle(std::vector<TsDbObjectId>* members = nullptr) const;
    void printNodeSpecificData(std::string& out) const override;

    // The parameter being parsed or evaluated (names resolve through its manager).
    static TsFwParam* currentParam();

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    friend class TsFwParamScope;
    void clearHead();
    void disconnectInputs();
    // The parameters the text names, found from the parameter's scope.
    std::vector<TsDbObjectId> textInputs() const;
    // The text becomes the last value, with no inputs.
    void keepLastValue();
    // Parses the text into the tree; lenient ignores tokens after a complete expression.
    int expandExpression(int lenient);
    int evaluateHead(double& out);
    DbRef<TsFwParamMgr> resolvingMgr() const;
    // Makes this parameter's scope the manager's lookup scope.
    void enterScope() const;
    void setText(const std::string& text) { mValueString = text; }

    std::string mName;
    DbRef<TsFwParamMgr> mParamMgr;
    DbRef<TsFwParamScope> mParamScope;
    std::string mValueString;
    std::string mComment;
    double mValue = 0.0;
    int mErrorState = 0;
    int mScaleFlag = 0;
    Fw::Status mResultStatus = Fw::eOk;
    TsFwExprTree* mHead = nullptr;
};

using DbRef__TsFwParam = DbRef<TsFwParam>;
