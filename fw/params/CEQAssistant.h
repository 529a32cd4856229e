#pragma once
// The equation assistant: a modal dialog in which the user composes an expression for a
// value prompt with a keypad, an edit evaluated as it is typed, a history of ten and,
// when variables are allowed, tab pages of the active part's and the global parameters.
// It runs inside an engine transaction: OK commits it, Cancel (or a host abort) undoes
// every change made in the grids. The history and the pages' settings are kept under
// "KLVX_EQAssistant" in the dialog data.
#include "params/CEQAControls.h"
#include "params/CEQAEquation.h"

#include <qit/CI_EQAssistant.h>
#include <qit/KlvAddMenuObject.h>

#include <memory>
#include <string>
#include <vector>

class TsDbDatabase;

class CEQAssistant : public CI_EQAssistant {
public:
    // Control ids and resource numbers.
    enum : int {
        kMainTemplate = 4300,
        kNoVarsTemplate = 4303,
        kResult = 4349,
        kEdit = 4363,
        kCombo = 4364,
        kMore = 4358,
        kTabs = 4359,
        kEvaluate = 4348,
        kEquate = 4355,
        kClear = 4328,
        kClearEntry = 4327,
        kTwoClosingMissing = 4318,
        kOneClosingMissing = 4319,
        kTwoOpeningMissing = 4320,
        kOneOpeningMissing = 4321,
        kEvaluationFailed = 4322,
        kLocalCaption = 4323,
        kGlobalCaption = 4324,
    };
    // Messages other modules send.
    static constexpr UINT kAddVariable = 0x401;
    static constexpr UINT kEvaluateText = 0x402;
    static constexpr UINT kCanModify = 0x403;
    static constexpr int kHistorySize = 10;
    // A history entry longer than this is no equation a user typed: it is not read.
    static constexpr std::size_t kLongestEntry = 4096;

    CEQAssistant(CI_Bitfield allowed, const std::string& initial, CWnd* parent);
    // The field must not be null.
    CEQAssistant(InputField* field, const std::string& initial, CWnd* parent);
    ~CEQAssistant() override;
    CEQAssistant(const CEQAssistant&) = delete;
    CEQAssistant& operator=(const CEQAssistant&) = delete;

    std::string equation() const override;
    std::string result() const override;
    TsDbObjectId partId() const override { return mPart; }

    void insert(const std::string& text);
    // Evaluates the edit's text: 1 on success, 0 otherwise (the answer in the result field).
    int OnEvaluate();
    // 0x402's answer: a new 100-byte block (freed by the caller with delete[]) holding
    // the result text or the message, cut to 99 bytes at a character boundary.
    char* OnEQAEvaluate(unsigned allowedBits, const char* text) const;
    // 0x403: whether the active part's parameters may be changed (there is one and it
    // is not table-driven).
    int OnEQACanModify() const;
    // The message of unbalanced parentheses (4318 to 4321); 0 when they balance.
    static int parenthesisMessage(const std::string& text);
    // The evaluation type of an allowed set: 2 local, 1 global, 0 none.
    static int evalTypeOf(CI_Bitfield allowed);

    bool variablesAllowed() const;
    CI_Bitfield allowed() const { return mAllowed; }
    KlvAddMenuObject& menuObject() { return mMenu; }
    CEQAEdit& edit() { return mEdit; }
    CEQACombo& combo() { return mCombo; }
    CEQAVarPage* localPage() const { return mLocal.get(); }
    CEQAVarPage* globalPage() const { return mGlobal.get(); }
    bool transactionOpen() const { return mTransaction; }
    // The edit's double click found no group: its own double click runs.
    void OnEquate();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    BOOL DoDataExchange(BOOL save) override;
    void OnCommand(int id, int code) override;
    bool allowsClickOn(int id) const override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void construct(const std::string& initial);
    void insertPickedValue();
    void placeCaret();
    void closeTransaction(bool commit);
    std::string message(int id) const;

    CEQAEdit mEdit;
    CEQACombo mCombo;
    CEQAMoreBtn mMore;
    CStatic mResultField;
    std::vector<std::unique_ptr<CButton>> mKeys;
    std::unique_ptr<CEQAEquation> mCurrent;
    std::unique_ptr<CEQAVarPage> mLocal, mGlobal;
    TsDbObjectId mPart;
    KlvAddMenuObject mMenu;
    CI_Bitfield mAllowed;
    InputField* mField = nullptr;
    TsDbDatabase* mDb = nullptr;
    bool mCancelled = false;
    bool mTransaction = false;
    int mSelStart = -1, mSelEnd = -1;
};
