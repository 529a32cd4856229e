/*
 * Runs dialogs from a script instead of a window. DoModal creates a Runner, through which the
 * engine's TsImDialog loop calls back for initialisation, OK, Cancel and other script lines.
 * takeDirective splits such a line into control id and argument, finds the control among those
 * registered by SubclassDlgItem, and calls its script method. That method updates the control
 * first and then calls its handler, or notify, which leads to the dialog's OnCommand. SetCurSel
 * called from code sends no notification, whereas the edit box's text changes call OnChange from
 * code and script alike.
 */
#include <mfc/MfcDialog.h>
#include <mfc/ScriptPopup.h>

#include <tsme/TsImDialog.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {
// The cast matters because isalnum is undefined for negative char values. Counting the dot keeps a
// number such as 3.14 one word.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// A whole decimal integer of the script; false for anything else.
bool readIndex(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Rejects "12a" because parsing stops before the end. The bounds keep the value within int
    // where long is wider.
    if (end == text.c_str() || *end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L)
        return false;
    out = static_cast<int>(v);
    return true;
}
} // namespace

// ---- controls ------------------------------------------------------------------------

void CDlgControl::SubclassDlgItem(int id, CDialog* owner)
{
    if (m_owner != nullptr)
        m_owner->removeControl(this);
    m_id = id;
    m_owner = owner;
    if (owner != nullptr)
        owner->addControl(this);
}

void CDlgControl::SetFocus()
{
    if (m_owner != nullptr)
        m_owner->setFocusControl(this);
}

// Reaches the owner under the control's id; a control without an owner stays silent.
void CDlgControl::notify(int code)
{
    if (m_owner != nullptr)
        m_owner->OnCommand(m_id, code);
}

// The base answer to a script action is a refusal with a reason; CEdit accepts text through its
// own version. The three methods below follow the same pattern.
bool CDlgControl::scriptType(const std::string&, std::string& why)
{
    why = "control " + std::to_string(m_id) + " takes no text";
    return false;
}

bool CDlgControl::scriptClick(std::string& why)
{
    why = "control " + std::to_string(m_id) + " takes no click";
    return false;
}

bool CDlgControl::scriptSelect(int, std::string& why)
{
    why = "control " + std::to_string(m_id) + " has nothing to select";
    return false;
}

bool CDlgControl::scriptDblClick(int, std::string& why)
{
    why = "control " + std::to_string(m_id) + " takes no double click";
    return false;
}

namespace {
// The quotes make an empty text or trailing blanks visible in the script's output.
std::string quoted(const std::string& text)
{
    std::string out(1, '"');
    out += text;
    out += '"';
    return out;
}
} // namespace

std::string CDlgControl::scriptShow() const { return quoted(GetWindowText()); }

bool CButton::scriptClick(std::string&)
{
    // Toggled before OnClicked so that the handler sees the new state.
    if (m_checkBox)
        m_check = m_check != 0 ? 0 : 1;
    OnClicked();
    return true;
}

void CEdit::SetWindowText(const std::string& text)
{
    m_text = text;
    m_selStart = m_selEnd = 0;
    OnChange();
}

// A negative end means the end of the text, so (0, -1) selects everything. Both ends are clamped
// and the end is never before the start, which ReplaceSel relies on for its length.
void CEdit::SetSel(int start, int end)
{
    const int n = static_cast<int>(m_text.size());
    if (end < 0)
        end = n;
    if (start < 0)
        start = 0;
    m_selStart = std::min(start, n);
    m_selEnd = std::min(std::max(end, m_selStart), n);
}

void CEdit::ReplaceSel(const std::string& text, BOOL canUndo)
{
    if (canUndo) {
        m_undo = m_text;
        m_canUndo = true;
    }
    // In "abcdef" with 2 to 4 selected, inserting "X" gives "abXef" and puts the caret at 3. With
    // an empty selection this is a plain insertion.
    m_text.replace(static_cast<std::size_t>(m_selStart), static_cast<std::size_t>(m_selEnd - m_selStart), text);
    m_selStart = m_selEnd = m_selStart + static_cast<int>(text.size());
    OnChange();
}

BOOL CEdit::Undo()
{
    if (!m_canUndo)
        return FALSE;
    // The swap keeps the replaced text as the next undo state, so a second Undo restores it.
    std::swap(m_text, m_undo);
    m_selStart = m_selEnd = static_cast<int>(m_text.size());
    OnChange();
    return TRUE;
}

// Replaces the whole text rather than inserting at the caret, and keeps the former text for Undo.
bool CEdit::scriptType(const std::string& text, std::string&)
{
    m_undo = m_text;
    m_canUndo = true;
    m_text = text;
    m_selStart = m_selEnd = static_cast<int>(m_text.size());
    OnChange();
    return true;
}

bool CEdit::scriptDblClick(int pos, std::string& why)
{
    if (pos < 0 || pos > static_cast<int>(m_text.size())) {
        why = "position " + std::to_string(pos) + " is outside the text";
        return false;
    }
    // The caret is placed before the handler runs, so an override finds it at the clicked
    // position.
    m_selStart = m_selEnd = pos;
    OnLButtonDblClk(pos);
    return true;
}

void CEdit::OnLButtonDblClk(int pos) { DefaultDblClk(pos); }

// Widens from the position in both directions over word characters. In "ab 3.14", position 5
// selects 3 to 7; a position with no word character on either side gives an empty selection.
void CEdit::DefaultDblClk(int pos)
{
    int a = std::min(pos, static_cast<int>(m_text.size()));
    int b = a;
    while (a > 0 && isWordChar(m_text[static_cast<std::size_t>(a - 1)]))
        --a;
    while (b < static_cast<int>(m_text.size()) && isWordChar(m_text[static_cast<std::size_t>(b)]))
        ++b;
    m_selStart = a;
    m_selEnd = b;
}

int CComboBox::AddString(const std::string& text) { return InsertString(-1, text); }

int CComboBox::InsertString(int index, const std::string& text)
{
    if (index == -1)
        index = GetCount();
    if (index < 0 || index > GetCount())
        return -1;
    m_items.insert(m_items.begin() + index, Item{text, nullptr});
    // Keeps the same item selected: with item 2 current, inserting at 1 makes it 3. No selection,
    // -1, is below any valid index and stays.
    if (m_cur >= index)
        ++m_cur;
    return index;
}

int CComboBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return -1;
    m_items.erase(m_items.begin() + index);
    // Deleting the current item clears the selection; deleting an earlier one shifts it down.
    if (m_cur == index)
        m_cur = -1;
    else if (m_cur > index)
        --m_cur;
    return GetCount();
}

std::string CComboBox::GetLBText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].text : std::string();
}

// The search begins after start and wraps, testing start itself last: with 4 items and start 2 the
// order is 3, 0, 1, 2. A negative start begins at item 0. An empty list never enters the loop, so
// there is no division by zero.
int CComboBox::FindStringExact(int start, const std::string& text) const
{
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = ((start < 0 ? -1 : start) + k) % n;
        if (m_items[static_cast<std::size_t>(i)].text == text)
            return i;
    }
    return -1;
}

int CComboBox::SetItemDataPtr(int index, void* data)
{
    if (index < 0 || index >= GetCount())
        return -1;
    m_items[static_cast<std::size_t>(index)].data = data;
    return 0;
}

void* CComboBox::GetItemDataPtr(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].data : nullptr;
}

// Index -1 is accepted and clears both selection and text, because GetLBText gives an empty string
// for it.
int CComboBox::SetCurSel(int index)
{
    if (index < -1 || index >= GetCount())
        return -1;
    m_cur = index;
    m_text = GetLBText(index);
    return index;
}

bool CComboBox::scriptSelect(int index, std::string& why)
{
    // Stricter than SetCurSel: a script cannot select -1.
    if (index < 0 || index >= GetCount()) {
        why = "index " + std::to_string(index) + " out of range (" + std::to_string(GetCount()) + " items)";
        return false;
    }
    SetCurSel(index);
    notify(CBN_SELCHANGE);
    return true;
}

std::string CComboBox::scriptShowItems() const
{
    std::string out;
    for (int i = 0; i < GetCount(); ++i) {
        out += "\n  ";
        out += std::to_string(i);
        out += ": ";
        out += quoted(GetLBText(i));
    }
    return out;
}

int CTabCtrl::InsertItem(int index, const std::string& caption)
{
    if (index < 0 || index > GetItemCount())
        return -1;
    m_captions.insert(m_captions.begin() + index, caption);
    // The first tab inserted becomes the current one, without a notification.
    if (m_cur < 0)
        m_cur = 0;
    return index;
}

std::string CTabCtrl::itemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_captions[static_cast<std::size_t>(index)] : std::string();
}

// Returns the previously selected tab, unlike the combo box, which returns the new index.
int CTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    const int old = m_cur;
    m_cur = index;
    return old;
}

bool CTabCtrl::scriptSelect(int index, std::string& why)
{
    if (index < 0 || index >= GetItemCount()) {
        why = "tab " + std::to_string(index) + " out of range (" + std::to_string(GetItemCount()) + " tabs)";
        return false;
    }
    SetCurSel(index);
    notify(TCN_SELCHANGE);
    return true;
}

std::string CTabCtrl::scriptShow() const { return quoted(itemText(m_cur)); }

// ---- the dialog ----------------------------------------------------------------------

// The engine library's runner drives the dialog: its name, OK, Cancel and the lines
// with other verbs come back here.
class CDialog::Runner : public TsImDialog {
public:
    explicit Runner(CDialog& d) : m_d(d) {}
    std::string name() const override { return m_d.dialogName(); }
    bool onInitDialog() override { return m_d.OnInitDialog() != FALSE; }
    void onOk() override { m_d.OnOK(); }
    void onCancel() override { m_d.OnCancel(); }
    bool onDirective(const std::string& verb, const std::string& rest, std::string& why) override
    {
        return m_d.takeDirective(verb, rest, why);
    }

private:
    CDialog& m_d;
};

CDialog::CDialog(UINT templateId, CWnd* parent) : m_template(templateId), m_parent(parent) {}

// Defined here because destroying the owned Runner needs its complete type, which exists only in
// this file.
CDialog::~CDialog() = default;

std::string CDialog::dialogName() const { return "dialog " + std::to_string(m_template); }

// OnDestroy runs while the runner still exists, and the runner is released afterwards, so
// isRunning is false once this returns. Any result other than IDOK is reported as IDCANCEL.
INT_PTR CDialog::DoModal()
{
    m_runner = std::make_unique<Runner>(*this);
    const int r = m_runner->doModal();
    OnDestroy();
    m_runner.reset();
    return r == IDOK ? IDOK : IDCANCEL;
}

void CDialog::EndDialog(int result)
{
    if (m_runner != nullptr)
        m_runner->endDialog(result);
}

bool CDialog::isRunning() const { return m_runner != nullptr && m_runner->isOpen(); }

void CDialog::OnOK()
{
    // When UpdateData refuses the entered values, the dialog stays open.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

// If two controls share an id, the one attached first is found.
CDlgControl* CDialog::GetDlgItem(int id) const
{
    for (CDlgControl* c : m_controls)
        if (c->GetDlgCtrlID() == id)
            return c;
    return nullptr;
}

void CDialog::addControl(CDlgControl* control)
{
    if (control != nullptr && std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void CDialog::removeControl(CDlgControl* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    // Clears the focus too, so it never points at a control that has left the dialog.
    if (m_focus == control)
        m_focus = nullptr;
}

// Only the text is passed on; the caption and flags are ignored, and any answer but 1 counts as
// Cancel.
int CDialog::MessageBox(const char* text, const char*, UINT)
{
    return TsImDialog::messageBox(text != nullptr ? text : "") == 1 ? IDOK : IDCANCEL;
}

bool CDialog::takeDirective(const std::string& verb, const std::string& rest, std::string& why)
{
    if (verb != "type" && verb != "click" && verb != "select" && verb != "dblclick" && verb != "show" &&
        verb != "popup") {
        why = "unknown verb";
        return false;
    }
    // "12  some text" gives id 12 and argument "some text"; blanks inside the argument are kept.
    // Without a blank the whole rest is the id and the argument stays empty.
    const std::size_t sp = rest.find_first_of(" \t");
    const std::string idText = rest.substr(0, sp);
    std::string arg;
    if (sp != std::string::npos) {
        const std::size_t a = rest.find_first_not_of(" \t", sp);
        arg = a == std::string::npos ? std::string() : rest.substr(a);
    }
    int id = 0;
    CDlgControl* control = readIndex(idText, id) ? GetDlgItem(id) : nullptr;
    if (control == nullptr) {
        why = idText.empty() ? "no control named" : "no control " + idText;
        return false;
    }
    // Handled before the enabled and visible checks, so a script can also inspect a disabled
    // control.
    if (verb == "show") {
        tsutPrintf("\n[dialog] %d %s %s%s", id, control->scriptShow().c_str(),
                   control->IsWindowEnabled() ? "enabled" : "disabled", control->scriptShowItems().c_str());
        return true;
    }
    if (!control->IsWindowEnabled() || !control->IsWindowVisible()) {
        why = "control " + idText + " is disabled";
        return false;
    }
    // Despite its name, this check applies to every verb except show.
    if (!allowsClickOn(id)) {
        why = "control " + idText + " does not take the click now";
        return false;
    }
    if (verb == "type")
        return control->scriptType(arg, why);
    if (verb == "popup") {
        // A context menu is optional for a control, so it is looked up by a cast at run time.
        if (auto* menu = dynamic_cast<CScriptPopup*>(control))
            return menu->scriptPopup(arg, why);
        why = "control " + idText + " has no context menu";
        return false;
    }
    if (verb == "click") {
        if (!arg.empty()) {
            why = "a click takes no value";
            return false;
        }
        return control->scriptClick(why);
    }
    // Only select and dblclick remain here, and both need a number: an item or tab index, or a
    // text position. The control checks its range.
    int n = 0;
    if (!readIndex(arg, n)) {
        why = "'" + arg + "' is no whole number";
        return false;
    }
    return verb == "select" ? control->scriptSelect(n, why) : control->scriptDblClick(n, why);
}
