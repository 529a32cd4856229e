#pragma once
// Dialogs of the MFC stand-in. There is no screen: a modal dialog takes its user's acts
// from the host's "@dialog" script lines through the engine library's dialog runner
// (TsImDialog): besides "ok" and "cancel", "type ID TEXT", "click ID", "select ID INDEX",
// "dblclick ID POS" and "show ID" act on the control with that id. A line naming a
// control the dialog has not, a disabled control, or an index or position out of range
// is refused the way the runner refuses any line (the dialog answers Cancel).
#include <mfc/MfcWnd.h>

#include <memory>
#include <string>
#include <vector>

#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#define EN_CHANGE 0x0300
#define CBN_SELCHANGE 1
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define TCN_SELCHANGE (-551)
#ifndef WM_USER
#define WM_USER 0x0400
#endif

using INT_PTR = long;

class CDialog;

// A control of a dialog, found by its id. Notifications go to the owner's OnCommand.
class CDlgControl {
public:
    CDlgControl() = default;
    virtual ~CDlgControl() = default;
    CDlgControl(const CDlgControl&) = delete;
    CDlgControl& operator=(const CDlgControl&) = delete;

    // Binds the control to the dialog under the id (the dialog does not own it).
    void SubclassDlgItem(int id, CDialog* owner);
    int GetDlgCtrlID() const { return m_id; }
    CDialog* GetParent() const { return m_owner; }

    void EnableWindow(BOOL on) { m_enabled = on != FALSE; }
    BOOL IsWindowEnabled() const { return m_enabled; }
    void ShowWindow(BOOL on) { m_visible = on != FALSE; }
    BOOL IsWindowVisible() const { return m_visible; }
    void SetFocus();

    virtual std::string GetWindowText() const { return m_text; }
    virtual void SetWindowText(const std::string& text) { m_text = text; }

    // The script's acts: false with the reason when the control takes no such act.
    virtual bool scriptType(const std::string& text, std::string& why);
    virtual bool scriptClick(std::string& why);
    virtual bool scriptSelect(int index, std::string& why);
    virtual bool scriptDblClick(int pos, std::string& why);
    // What "show" prints after the id: the text in quotes; then, on lines of their own,
    // the items of a list (none for other controls).
    virtual std::string scriptShow() const;
    virtual std::string scriptShowItems() const { return {}; }

protected:
    void notify(int code);
    std::string m_text;

private:
    CDialog* m_owner = nullptr;
    int m_id = 0;
    bool m_enabled = true;
    bool m_visible = true;
};

// A text the dialog shows.
class CStatic : public CDlgControl {};

// A push button, or a check box (SetButtonStyle with BS_AUTOCHECKBOX); a click notifies
// BN_CLICKED, a check box toggles first.
class CButton : public CDlgControl {
public:
    void SetCheckBox(bool on) { m_checkBox = on; }
    int GetCheck() const { return m_check; }
    void SetCheck(int check) { m_check = check; }
    bool scriptClick(std::string& why) override;
    virtual void OnClicked() { notify(BN_CLICKED); }

private:
    bool m_checkBox = false;
    int m_check = 0;
};

// A one-line edit with a selection and a one-step undo. Every change of its text
// (typed, set or replaced) notifies EN_CHANGE through OnChange.
class CEdit : public CDlgControl {
public:
    void SetWindowText(const std::string& text) override;
    // Selection in characters; -1 as end means the end of the text; both are clamped.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const
    {
        start = m_selStart;
        end = m_selEnd;
    }
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    BOOL CanUndo() const { return m_canUndo; }
    // Puts back the text before the last undoable change (and the undo then redoes it).
    BOOL Undo();
    void EmptyUndoBuffer() { m_canUndo = false; }
    // Caret scrolled into view: there is no view to scroll; kept for the callers.
    void ScrollCaret() {}

    // "type": the whole text replaced as typed (undoable), caret at its end.
    bool scriptType(const std::string& text, std::string& why) override;
    // "dblclick": the caret put at the position (0 to the text's length), then the double click.
    bool scriptDblClick(int pos, std::string& why) override;

    virtual void OnChange() { notify(EN_CHANGE); }
    // The edit's own double click: selects the word (letters, digits, '_' and '.') at the caret.
    virtual void OnLButtonDblClk(int pos);

protected:
    void DefaultDblClk(int pos);

private:
    int m_selStart = 0, m_selEnd = 0;
    std::string m_undo;
    bool m_canUndo = false;
};

// A combo box: items with texts and item data; the selection (CBN_SELCHANGE) puts the
// item's text in the box.
class CComboBox : public CDlgControl {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int AddString(const std::string& text);
    // At index (-1 or the count: at the end); -1 when the index is out of range.
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent() { m_items.clear(), m_cur = -1; }
    std::string GetLBText(int index) const;
    // The first item from start + 1 on (wrapping) whose text equals text exactly; -1 for none.
    int FindStringExact(int start, const std::string& text) const;
    int SetItemDataPtr(int index, void* data);
    void* GetItemDataPtr(int index) const;
    int GetCurSel() const { return m_cur; }
    int SetCurSel(int index);
    // Width of the box in dialog units (the more/less button widens and narrows it).
    int width() const { return m_width; }
    void setWidth(int w) { m_width = w; }

    bool scriptSelect(int index, std::string& why) override;
    std::string scriptShowItems() const override;

private:
    struct Item {
        std::string text;
        void* data = nullptr;
    };
    std::vector<Item> m_items;
    int m_cur = -1;
    int m_width = 100;
};

// A tab control: captions; "select" changes the tab (TCN_SELCHANGE).
class CTabCtrl : public CDlgControl {
public:
    int InsertItem(int index, const std::string& caption);
    int GetItemCount() const { return static_cast<int>(m_captions.size()); }
    std::string itemText(int index) const;
    int GetCurSel() const { return m_cur; }
    int SetCurSel(int index);
    bool scriptSelect(int index, std::string& why) override;
    std::string scriptShow() const override;

private:
    std::vector<std::string> m_captions;
    int m_cur = -1;
};

// A modal dialog made from a template id. DoModal runs OnInitDialog, then the script's
// acts until the dialog ends (EndDialog), then OnDestroy; it answers IDOK or IDCANCEL.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    void EndDialog(int result);
    bool isRunning() const;
    UINT templateId() const { return m_template; }
    CWnd* parentWindow() const { return m_parent; }
    // The name the host prints for the dialog ("[dialog] NAME opened").
    virtual std::string dialogName() const;

    // The control of that id (also on pages of a tabbed dialog); null for none.
    virtual CDlgControl* GetDlgItem(int id) const;
    void addControl(CDlgControl* control);
    void removeControl(CDlgControl* control);
    CDlgControl* focusControl() const { return m_focus; }
    void setFocusControl(CDlgControl* control) { m_focus = control; }

    // A message box over the dialog, answered by the script's next "ok" or "cancel"
    // (IDOK, IDCANCEL).
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    BOOL UpdateData(BOOL saveAndValidate = TRUE) { return DoDataExchange(saveAndValidate); }

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnDestroy() {}
    virtual BOOL DoDataExchange(BOOL saveAndValidate)
    {
        (void)saveAndValidate;
        return TRUE;
    }
    // A control's notification (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, TCN_SELCHANGE).
    virtual void OnCommand(int id, int code)
    {
        (void)id;
        (void)code;
    }
    // Mouse activation: false swallows a click on the control (the script's act is refused).
    virtual bool allowsClickOn(int id) const
    {
        (void)id;
        return true;
    }

    // One script line the runner hands the dialog (verb in lower case).
    bool takeDirective(const std::string& verb, const std::string& rest, std::string& why);

private:
    class Runner;
    UINT m_template;
    CWnd* m_parent;
    std::vector<CDlgControl*> m_controls;
    CDlgControl* m_focus = nullptr;
    std::unique_ptr<Runner> m_runner;
};
