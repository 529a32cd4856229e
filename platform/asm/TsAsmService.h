#pragma once
// Stand-in of the assembly modeller's service "FormwellAssemblies": a drawing is one
// assembly whose parts live in model space, each its own instance. What it answers is
// set by its mode, so that callers can take every path their code has.
#include <asm/TsAsmInternalApi.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsImService.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class TsAsmService : public TsImService {
public:
    TSRX_DECLARE_MEMBERS(TsAsmService);

    enum Mode {
        kComponents,    // every object of a drawing is a component: solids keep their ids
        kNoComponents,  // nothing is a component: solids are copied into new parts
        kRefuse,        // new parts are refused (operations 52 and 53 and the query fail)
    };

    // The one service of the process (created on first use).
    static TsAsmService* instance();
    // Registers the service with the engine library under "FormwellAssemblies" / removes it.
    static bool registerService();
    static void removeService();

    Mode mode() const { return mMode; }
    void setMode(Mode mode) { mMode = mode; }
    // The answer of operation 4 (1 unless set).
    void setLostActiveInstanceAnswer(int answer) { mLostAnswer = answer; }
    // The answer of the model-mode query (1 unless set).
    void setModelModeAnswer(int answer) { mModelModeAnswer = answer; }
    // The answer of operation 24 (1 unless set) and how often it was asked.
    void setXrefRefreshAnswer(int answer) { mXrefRefreshAnswer = answer; }
    int xrefRefreshQueries() const { return mXrefRefreshQueries; }

    // Part-moved notices so far, in order, and the answer given to them (0
    // unless set: no second notice at the end of the command). The block
    // references of the part's block take the move (on the second notice
    // when one was asked for).
    struct PartMove {
        TsDbObjectId part;
        double x, y, z;
    };
    const std::vector<PartMove>& partMoves() const { return mPartMoves; }
    void clearPartMoves()
    {
        mPartMoves.clear();
        mDeferredMoves.clear();
    }
    void setPartMovedAnswer(int answer) { mPartMovedAnswer = answer; }

    // The external-constraint and per-reference operations so far, in order:
    // the database and the value (external constraints) or block (per reference).
    struct XrefCall {
        TsDbDatabase* db;
        int value;
        TsDbObjectId block;
    };
    const std::vector<XrefCall>& externalConstraintCalls() const { return mConstraintCalls; }
    const std::vector<XrefCall>& referenceCalls() const { return mReferenceCalls; }
    void clearXrefCalls()
    {
        mConstraintCalls.clear();
        mReferenceCalls.clear();
    }

    // Occurrence transforms and mirror notices so far, in order: the path, the
    // matrix and whether it was the mirror notice.
    struct OccurrenceCall {
        TsDbObjectIdArray path;
        TsGeMatrix3d xform;
        bool mirrored;
    };
    const std::vector<OccurrenceCall>& occurrenceCalls() const { return mOccurrenceCalls; }
    void clearOccurrenceCalls() { mOccurrenceCalls.clear(); }

    // Names given to part definitions (a definition without one takes its
    // drawing's file name, without folder and extension).
    void setDefinitionName(const TsDbObjectId& definition, const std::string& name)
    {
        mDefinitionNames[definition] = name;
    }
    void clearDefinitionNames() { mDefinitionNames.clear(); }

    // Single-part mode of a drawing: the drawing holds one part, and the
    // single-part query says so (admitting no further part by copy). The
    // engine's state manager keeps the mode: state 1 (3 while more than one
    // part is counted); off puts the drawing back to state 0.
    static void setSinglePartMode(const TsDbDatabase* db, bool on);
    static bool inSinglePartMode(const TsDbDatabase* db);

    int internalApi(TsImInternalApi*& api) override;

private:
    class Api;
    friend class Api;
    Mode mMode = kComponents;
    int mLostAnswer = 1;
    int mModelModeAnswer = 1;
    std::vector<PartMove> mPartMoves;
    int mPartMovedAnswer = 0;
    std::set<TsDbObjectId> mDeferredMoves; // answered with a request for a second notice
    int mXrefRefreshAnswer = 1;
    int mXrefRefreshQueries = 0;
    std::vector<XrefCall> mConstraintCalls;
    std::vector<XrefCall> mReferenceCalls;
    std::map<TsDbObjectId, std::string> mDefinitionNames;
    std::vector<OccurrenceCall> mOccurrenceCalls;
};
