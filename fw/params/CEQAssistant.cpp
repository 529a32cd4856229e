/*
 * Runs the modal dialog that composes an expression, evaluates it at every change of the edit and
 * hands back its text and result. Keypad texts, history picks and menu values go into the edit;
 * OnEvaluate then copies the text to mCurrent and shows the answer. The combo's item pointers own
 * the history's equations, except that OnOK may list mCurrent itself, so both cleanup loops skip
 * it. OnInitDialog opens the engine transaction before the pages exist; OnOK commits it, OnCancel
 * aborts it, and OnDestroy and the destructor abort one still open.
 */
#include "params/CEQAssistant.h"

#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "part/TsFwPart.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <vmekcom/VmekComUtil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kDialogName[] = "KLVX_EQAssistant";

struct Key {
    int id;
    const char* text; // inserted as it stands
    int stringId;     // else the resource string
};
// Digits 0 to 9, the operators, then the function keys with the texts they insert.
constexpr Key kKeys[] = {
    {4346, "0", 0},    {4343, "1", 0},    {4344, "2", 0},    {4345, "3", 0},    {4339, "4", 0},
    {4340, "5", 0},    {4341, "6", 0},    {4335, "7", 0},    {4336, "8", 0},    {4337, "9", 0},
    {4342, "+", 0},    {4338, "-", 0},    {4334, "*", 0},    {4330, "/", 0},    {4331, "^", 0},
    {4329, "%", 0},    {4332, "(", 0},    {4333, ")", 0},    {4347, ".", 0},    {4312, nullptr, 4300},
    {4314, nullptr, 4301}, {4313, nullptr, 4302}, {4315, nullptr, 4303}, {4316, nullptr, 4304},
    {4317, nullptr, 4305}, {4318, nullptr, 4306}, {4319, nullptr, 4307}, {4320, nullptr, 4308},
    {4321, nullptr, 4309}, {4322, nullptr, 4310}, {4323, nullptr, 4311}, {4324, nullptr, 4312},
    {4325, nullptr, 4313}, {4326, nullptr, 4314}, {4354, nullptr, 4315}, {4353, nullptr, 4316},
    {4352, nullptr, 4317},
};

const Key* keyOf(int id)
{
    for (const Key& k : kKeys)
        if (k.id == id)
            return &k;
    return nullptr;
}

// A free function because the base class needs the resources before any member of the dialog is
// constructed.
CTabDialogRes resourcesFor(CI_Bitfield allowed)
{
    CTabDialogRes r;
    r.dialogTemplate = allowed.has(ALLOW_VARS_NONE) ? 4303 : 4300;
    r.tabControlId = 4359;
    return r;
}

// The cast gives null when no host interface is set or it is of another type, so callers test the
// result before use.
TsFwInternalApi* api() { return dynamic_cast<TsFwInternalApi*>(CI_EQAssistant::m_pFormwellAPI); }
} // namespace

CEQAssistant::CEQAssistant(CI_Bitfield allowed, const std::string& initial, CWnd* parent)
    : CI_EQAssistant(resourcesFor(allowed), parent), mAllowed(allowed)
{
    mMenu.allowPopUpAssocToAndMeasureOpts(allowed, allowed);
    construct(initial);
}

// The field's type is converted twice, since the base is initialized before mAllowed. A null field
// falls back to the set without variables, which selects the template without tab pages.
CEQAssistant::CEQAssistant(InputField* field, const std::string& initial, CWnd* parent)
    : CI_EQAssistant(resourcesFor(field != nullptr ? field->convertEquaAsstTypeToBitfield() : ALLOW_VARS_NONE), parent),
      mAllowed(field != nullptr ? field->convertEquaAsstTypeToBitfield() : ALLOW_VARS_NONE), mField(field)
{
    const CI_Bitfield assoc = field != nullptr ? field->assocToAndMeasureType() : CI_Bitfield();
    mMenu.allowPopUpAssocToAndMeasureOpts(assoc, assoc);
    construct(initial);
}

// From here on mCurrent is never null: OnEquate releases it but puts a new equation in its place
// at once. Other methods rely on this and use it without a test.
void CEQAssistant::construct(const std::string& initial)
{
    SetTopicName(VmekComUtil::helpFile(), "Equation_Assistant", 2);
    mCurrent = std::make_unique<CEQAEquation>(initial);
}

CEQAssistant::~CEQAssistant()
{
    // A dialog never run, or one whose runner left it: what it holds goes with it.
    if (mTransaction)
        closeTransaction(false);
    // OnDestroy sets the pointers it has dealt with to null, so going through the items again here
    // deletes nothing twice. The entry equal to mCurrent is left to its unique_ptr.
    for (int i = 0; i < mCombo.GetCount(); ++i) {
        auto* e = static_cast<CEQAEquation*>(mCombo.GetItemDataPtr(i));
        if (e != mCurrent.get())
            delete e;
        mCombo.SetItemDataPtr(i, nullptr);
    }
}

std::string CEQAssistant::equation() const { return mCurrent != nullptr ? mCurrent->expression() : std::string(); }

std::string CEQAssistant::result() const { return mCurrent != nullptr ? mCurrent->resultText() : std::string(); }

std::string CEQAssistant::message(int id) const { return TsFwAppl::getMessage(static_cast<unsigned>(id)); }

bool CEQAssistant::variablesAllowed() const
{
    return mAllowed.has(ALLOW_VARS_LOCAL) || mAllowed.has(ALLOW_VARS_GLOBAL);
}

// Local wins when both kinds are allowed: a set with local and global gives 2, one with global
// alone gives 1.
int CEQAssistant::evalTypeOf(CI_Bitfield allowed)
{
    return allowed.has(ALLOW_VARS_LOCAL) ? 2 : allowed.has(ALLOW_VARS_GLOBAL) ? 1 : 0;
}

// Compares only the counts, not the order. "((1+2" has two open and none closed, a difference of
// 2, and gives kTwoClosingMissing, which also stands for larger differences; "1+2)" gives
// kOneOpeningMissing.
int CEQAssistant::parenthesisMessage(const std::string& text)
{
    const long open = std::count(text.begin(), text.end(), '(');
    const long close = std::count(text.begin(), text.end(), ')');
    if (open == close)
        return 0;
    if (open > close)
        return open - close == 1 ? kOneClosingMissing : kTwoClosingMissing;
    return close - open == 1 ? kOneOpeningMissing : kTwoOpeningMissing;
}

void CEQAssistant::closeTransaction(bool commit)
{
    if (!mTransaction)
        return;
    // Cleared before the manager is called, so a second call does nothing. This lets OnDestroy
    // call here after OnOK or OnCancel has already closed the transaction.
    mTransaction = false;
    if (TsMeTransactionMgr* t = TsMeTransactionMgr::of(mDb)) {
        if (commit)
            t->closeTransaction(true);
        else
            t->abortTransaction();
    }
}

BOOL CEQAssistant::OnInitDialog()
{
    mDb = TsMeService::currentDoc().workingDatabase();
    // The flag is set only if the open succeeded; otherwise the later commit or abort is skipped.
    if (TsMeTransactionMgr* t = TsMeTransactionMgr::of(mDb))
        mTransaction = t->openTransaction() == 0;
    mCancelled = false;

    // The name comes before the getData calls below, because the history and page settings are
    // kept under it.
    setDialogName(kDialogName);
    setPersistency(true);
    makeTabControl(kTabs);
    mResultField.SubclassDlgItem(kResult, this);
    mCombo.SubclassDlgItem(kCombo, this);
    for (const Key& k : kKeys) {
        mKeys.push_back(std::make_unique<CButton>());
        mKeys.back()->SubclassDlgItem(k.id, this);
    }
    for (int id : {static_cast<int>(kEvaluate), static_cast<int>(kEquate), static_cast<int>(kClear),
                   static_cast<int>(kClearEntry)}) {
        mKeys.push_back(std::make_unique<CButton>());
        mKeys.back()->SubclassDlgItem(id, this);
    }
    // Equate stays disabled until OnEvaluate gets a valid result.
    GetDlgItem(kEquate)->EnableWindow(FALSE);

    if (mAllowed.has(ALLOW_VARS_LOCAL)) {
        TsDbObjectIdArray path;
        TsFwInternalApi* a = api();
        // Without an active part there is no local page, and mPart keeps its default value, which
        // partId() returns.
        if (a != nullptr && a->activePartInstancePath(path) == 0 && !path.empty()) {
            // The default holds when nothing was stored, so automatic parameters are shown at
            // first. Any nonzero stored value is passed on as 1.
            int showAuto = 1;
            getData("SHOW_AUTO", showAuto);
            mPart = path.front();
            mLocal = std::make_unique<CEQAVarPage>(CEQAVarPage::kLocalTemplate, this, mPart, showAuto != 0 ? 1 : 0);
            addPage(mLocal.get(), 0, message(kLocalCaption));
        }
    }
    if (variablesAllowed()) {
        mGlobal = std::make_unique<CEQAVarPage>(CEQAVarPage::kGlobalTemplate, this, TsDbObjectId(), 0);
        // The global page takes index 0 when the local one was not made.
        addPage(mGlobal.get(), mLocal != nullptr ? 1 : 0, message(kGlobalCaption));
    }

    // The history, newest first. A count out of range reads as at most ten; entries
    // missing, empty or too long to be an equation are left out.
    int count = 0;
    getData("COMBO_COUNT", count);
    count = std::clamp(count, 0, kHistorySize);
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "C_%d", i);
        std::string text;
        if (!getData(key, text) || text.empty() || text.size() > kLongestEntry)
            continue;
        // The index AddString returns is used instead of i, because skipped entries leave gaps:
        // with C_0 empty, C_1 lands at 0. The new equation belongs to the combo from here and is
        // deleted by one of the cleanup loops.
        const int at = mCombo.AddString(text);
        mCombo.SetItemDataPtr(at, new CEQAEquation(text));
    }

    mCombo.createEdit(mEdit, kEdit, this);
    mEdit.setDialog(this);
    mEdit.setKlvAddMenuObject(&mMenu);
    // No selection has been saved yet, so this shows the initial equation, with a value already
    // waiting in the menu added to it. Clearing the value afterwards keeps it from going in a
    // second time.
    insertPickedValue();
    mMenu.clearValue();
    // The edit's context menu: a value taken from a dimension goes in at the selection.
    mMenu.setChooser([this](const std::string&, std::string& value) {
        TsFwInternalApi* a = api();
        // Without a prompt field to narrow the choice, both linear and angular dimensions are
        // offered.
        const CI_Bitfield assoc =
            mField != nullptr ? mField->assocToAndMeasureType() : ASSOC_TYPE_LINEAR | ASSOC_TYPE_ANGULAR;
        return a != nullptr && a->associateToPrompt(mAllowed.bits(), assoc.bits(), value, mField);
    });
    mMenu.setOnValue([this] {
        // Saved first, because insertPickedValue takes a nonnegative mSelStart as the sign that
        // there is a selection to replace.
        mEdit.GetSel(mSelStart, mSelEnd);
        insertPickedValue();
        mMenu.clearValue();
    });

    // The button is attached only when variables are allowed; OnDestroy saves its state under the
    // same condition.
    if (variablesAllowed()) {
        mMore.SubclassDlgItem(kMore, this);
        mMore.setCombo(&mCombo);
        mMore.Init(this, this, kTabs, kCombo);
        if (!mMore.isExpanded())
            mMore.narrowOnce();
    }
    return TRUE;
}

// Merges the menu's value into the current expression and evaluates the outcome. With "12+34", the
// selection 3 to 5 and the value "d1", the text becomes "12+d1" and the caret goes to 5, behind
// the inserted part. Without a value the expression is shown as it is.
void CEQAssistant::insertPickedValue()
{
    int s = -1, e = -1;
    if (mSelStart >= 0)
        mEdit.GetSel(s, e);
    std::string t = mCurrent->expression();
    const std::string v = mMenu.value();
    std::size_t caret = t.size();
    if (!t.empty() && !v.empty() && mSelStart >= 0) {
        // The positions come from the edit but the text from mCurrent, so both are limited to its
        // length; replace would throw for a start beyond the end. The end is also kept from
        // falling before the start.
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(s), t.size());
        const std::size_t b = std::min<std::size_t>(std::max(static_cast<std::size_t>(e), a), t.size());
        t.replace(a, b - a, v);
        caret = a + v.size();
    } else if (!v.empty() && t.empty()) {
        t = v;
        caret = t.size();
    } else if (!v.empty()) {
        // A pending value with an initial equation and no saved selection: it is added
        // at the equation's end.
        t += v;
        caret = t.size();
    }
    if (mSelStart >= 0)
        mSelStart = mSelEnd = static_cast<int>(caret);
    // An empty expression is neither written to the edit nor evaluated, so the dialog opens
    // without a failure message.
    if (!t.empty()) {
        mEdit.SetWindowText(t);
        mCurrent->setExpression(t);
        OnEvaluate();
    }
    placeCaret();
}

void CEQAssistant::placeCaret()
{
    mEdit.SetFocus();
    if (mCurrent->expression().empty())
        return;
    // With no saved selection the whole initial equation is selected, so the first key typed
    // replaces it. Otherwise the caret goes behind the inserted value.
    if (mSelStart < 0)
        mEdit.SetSel(0, -1);
    else
        mEdit.SetSel(mSelEnd, mSelEnd);
    mEdit.ScrollCaret();
}

void CEQAssistant::insert(const std::string& text)
{
    // TRUE makes the replacement undoable, which the clear-entry button depends on. The focus goes
    // back to the edit because a click on a key takes it away.
    mEdit.ReplaceSel(text, TRUE);
    mEdit.SetFocus();
}

int CEQAssistant::OnEvaluate()
{
    const std::string text = mEdit.GetWindowText();
    std::string answer;
    int result = 0;
    // Parentheses are counted before evaluating, so the user learns how many are missing instead
    // of getting the general failure message.
    if (const int m = text.empty() ? 0 : parenthesisMessage(text)) {
        answer = message(m);
    } else {
        mCurrent->setExpression(text);
        if (mCurrent->evaluate(evalTypeOf(mAllowed)) != 0) {
            answer = message(kEvaluationFailed);
        } else {
            answer = mCurrent->resultText();
            result = 1;
        }
    }
    // Equate follows the outcome each time, so it can be pressed only while the result field holds
    // a value.
    if (CDlgControl* eq = GetDlgItem(kEquate))
        eq->EnableWindow(result == 1 ? TRUE : FALSE);
    mResultField.SetWindowText(answer);
    return result;
}

// Works on a temporary equation, so a request from another module changes neither mCurrent nor the
// result field. A null text is read as empty.
char* CEQAssistant::OnEQAEvaluate(unsigned allowedBits, const char* text) const
{
    const std::string t = text != nullptr ? text : "";
    std::string answer;
    if (const int m = parenthesisMessage(t)) {
        answer = message(m);
    } else {
        CEQAEquation e(t);
        answer = e.evaluate(evalTypeOf(CI_Bitfield(allowedBits))) == 0 ? e.resultText() : message(kEvaluationFailed);
    }
    // At most 99 bytes, never ending inside a multibyte character.
    std::size_t n = std::min<std::size_t>(answer.size(), 99);
    // If a two-byte character occupies bytes 98 and 99, byte 99 is a continuation byte, so n drops
    // from 99 to 98 and the character is left out whole.
    if (n < answer.size())
        while (n > 0 && (static_cast<unsigned char>(answer[n]) & 0xC0) == 0x80)
            --n;
    char* block = new char[100];
    std::memcpy(block, answer.data(), n);
    block[n] = '\0';
    return block;
}

int CEQAssistant::OnEQACanModify() const
{
    // The first id of the path is taken as the active part, as in OnInitDialog. Failing to get one
    // answers 0.
    TsDbObjectIdArray path;
    TsFwInternalApi* a = api();
    if (a == nullptr || a->activePartInstancePath(path) != 0 || path.empty())
        return 0;
    DbRef<TsFwPart> part(path.front(), TsDb::kForRead);
    return part.isOpen() && !part->isTableDriven() ? 1 : 0;
}

LRESULT CEQAssistant::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kAddVariable:
        // The lParam is a pointer to the text, so the sender must keep it alive during the call.
        insert(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case kEvaluateText:
        return reinterpret_cast<LRESULT>(
            OnEQAEvaluate(static_cast<unsigned>(wParam), reinterpret_cast<const char*>(lParam)));
    case kCanModify:
        return OnEQACanModify();
    default:
        return CI_EQAssistant::WindowProc(message, wParam, lParam);
    }
}

// Moves the equation to the history and goes on with its result: after "2+3" with the result "5",
// "2+3" heads the list and the edit holds "5". An expression already listed is not added again;
// mCurrent is then reused.
void CEQAssistant::OnEquate()
{
    const std::string kept = mCurrent->resultText();
    if (mCombo.FindStringExact(-1, mCurrent->expression()) < 0) {
        mCombo.InsertString(0, mCurrent->expression());
        // The list takes ownership here, so mCurrent must be replaced before anything uses it.
        mCombo.SetItemDataPtr(0, mCurrent.release());
        mCurrent = std::make_unique<CEQAEquation>();
    }
    mCurrent->setExpression(kept);
    // Replacing the selected text, rather than setting the window text, leaves the step open to
    // undo.
    mEdit.SetSel(0, -1);
    mEdit.ScrollCaret();
    mEdit.ReplaceSel(kept, TRUE);
    // Must come last: replacing the text is a change that evaluates the result and may enable the
    // button again.
    GetDlgItem(kEquate)->EnableWindow(FALSE);
}

void CEQAssistant::OnCommand(int id, int code)
{
    if (id == kEdit && code == EN_CHANGE) {
        OnEvaluate();
        return;
    }
    if (id == kCombo && code == CBN_SELCHANGE) {
        const int i = mCombo.GetCurSel();
        auto* e = static_cast<CEQAEquation*>(mCombo.GetItemDataPtr(i));
        // Only the text is copied, so editing it afterwards leaves the history entry as it was.
        mEdit.SetWindowText(e != nullptr ? e->expression() : mCombo.GetLBText(i));
        mEdit.SetFocus();
        return;
    }
    if (code != BN_CLICKED)
        return;
    if (const Key* k = keyOf(id)) {
        insert(k->text != nullptr ? std::string(k->text) : message(k->stringId));
        return;
    }
    switch (id) {
    case kClear:
        mCurrent->setExpression("");
        mEdit.SetWindowText("");
        mEdit.SetFocus();
        break;
    case kClearEntry:
        if (mEdit.CanUndo()) {
            mEdit.Undo();
            // An edit control's undo can itself be undone; emptying the buffer keeps a second
            // press from bringing the entry back.
            mEdit.EmptyUndoBuffer();
        }
        mEdit.SetFocus();
        break;
    case kEquate:
        OnEquate();
        break;
    case kEvaluate:
        // An equation that fails keeps the dialog open with its message showing.
        if (OnEvaluate() == 1)
            OnOK();
        break;
    default:
        break;
    }
}

bool CEQAssistant::allowsClickOn(int id) const
{
    // A grid in the middle of an edit keeps every click but Cancel's.
    if (mLocal != nullptr && mGlobal != nullptr && (mLocal->grid().Modifying() || mGlobal->grid().Modifying()))
        return id == IDCANCEL;
    return true;
}

BOOL CEQAssistant::DoDataExchange(BOOL save)
{
    // The exchange is skipped while the edit has no parent, that is, before it is attached.
    if (save && mEdit.GetParent() != nullptr) {
        mEdit.GetSel(mSelStart, mSelEnd);
        mCurrent->setExpression(mEdit.GetWindowText());
    }
    return TRUE;
}

void CEQAssistant::OnOK()
{
    if (mField != nullptr) {
        std::string why;
        if (!mField->validate(mCurrent->expression(), why)) {
            // The dialog stays open, its transaction too: a later Cancel undoes it.
            MessageBox(why.c_str());
            mEdit.SetFocus();
            return;
        }
    }
    if (mCombo.FindStringExact(-1, mCurrent->expression()) < 0 && !mCurrent->expression().empty() &&
        mCurrent->succeeded()) {
        mCombo.InsertString(0, mCurrent->expression());
        // Stored without giving up ownership, because equation() and result() still read mCurrent
        // after the dialog has closed.
        mCombo.SetItemDataPtr(0, mCurrent.get());
    }
    if (variablesAllowed()) {
        CI_EQAssistant::OnOK();
    } else {
        if (!UpdateData(TRUE))
            return;
        storeDlgPositionAndSize();
        EndDialog(IDOK);
    }
    // If the dialog is still running, the transaction stays open so that a later Cancel can undo
    // the changes.
    if (!isRunning())
        closeTransaction(true);
}

void CEQAssistant::OnCancel()
{
    // Set before the base class ends the dialog, since OnDestroy tests it to leave the stored
    // history and settings untouched.
    mCancelled = true;
    closeTransaction(false);
    CI_EQAssistant::OnCancel();
}

void CEQAssistant::OnDestroy()
{
    if (!mCancelled) {
        // New entries are inserted at index 0, so the limit drops items from the end of the list:
        // of 12 items, 0 to 9 are written as C_0 to C_9.
        const int count = std::min(mCombo.GetCount(), kHistorySize);
        setData("COMBO_COUNT", count);
        for (int i = 0; i < count; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "C_%d", i);
            setData(key, mCombo.GetLBText(i));
        }
    }
    // Runs after the texts are stored. The null pointers tell the destructor that nothing is left
    // to delete.
    for (int i = 0; i < mCombo.GetCount(); ++i) {
        auto* e = static_cast<CEQAEquation*>(mCombo.GetItemDataPtr(i));
        if (e != mCurrent.get())
            delete e;
        mCombo.SetItemDataPtr(i, nullptr);
    }
    if (!mCancelled) {
        if (mLocal != nullptr)
            setData("SHOW_AUTO", mLocal->showAuto());
        if (variablesAllowed())
            mMore.save();
    }
    // A dialog ended any other way than OK or Cancel leaves nothing open.
    closeTransaction(false);
}
