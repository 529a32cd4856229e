/*
 * Implements an edit that selects a parenthesised group on double click, a button that widens and
 * narrows its combo, and a tab page around a variable grid. On local pages mShowAuto mirrors a
 * check box, and a click on the box passes the new value to the grid.
 */
#include "params/CEQAControls.h"
#include "params/CEQAssistant.h"

void CEQAEdit::OnChange() { CKlvEdit::OnChange(); }

bool CEQAEdit::groupAt(const std::string& text, int c, int& from, int& to)
{
    const int n = static_cast<int>(text.size());
    if (c <= 0 || c > n)
        return false;
    int opens = 0, closes = 0, o = -1;
    // Searches left for the innermost bracket still open at the caret, then right for its match.
    // In "(a*(b)+c)" with the caret at 7, the inner pair cancels out, the outer bracket at 0 is
    // found, and 1 to 8 selects "a*(b)+c". A closing bracket just before the caret is skipped, so
    // its own group is chosen.
    for (int i = c - 1; i >= 0; --i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch == ')' && i != c - 1)
            ++closes;
        else if (ch == '(' && ++opens > closes) {
            o = i;
            break;
        }
    }
    if (o < 0)
        return false;
    for (int i = c - 1; i < n; ++i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch == ')' && ++closes == opens) {
            from = o + 1;
            to = i;
            return true;
        }
        if (ch == '(' && i != o)
            ++opens;
    }
    return false;
}

void CEQAEdit::OnLButtonDblClk(int pos)
{
    int s = 0, e = 0;
    GetSel(s, e);
    int from = 0, to = 0;
    if (s == e && groupAt(GetWindowText(), s, from, to)) {
        SetSel(from, to);
        ScrollCaret();
        return;
    }
    // No group after the caret closes: the edit's own double click.
    DefaultDblClk(pos);
}

void CEQAMoreBtn::OnToggled(bool expanded)
{
    // Both directions use the same step, so two toggles restore the width.
    if (mCombo != nullptr)
        mCombo->setWidth(mCombo->width() + (expanded ? kExpansionWidth : -kExpansionWidth));
}

void CEQAMoreBtn::narrowOnce()
{
    if (mCombo != nullptr)
        mCombo->setWidth(mCombo->width() - kExpansionWidth);
}

CEQAVarPage::CEQAVarPage(UINT templateId, CEQAssistant* dialog, const TsDbObjectId& part, int showAuto)
    : CAppTabPage(templateId), mDialog(dialog), mPart(part), mShowAuto(showAuto)
{
    SetTopicName("", "Equation_Assistant", 2);
}

BOOL CEQAVarPage::OnInitDialog()
{
    if (isLocal()) {
        mShowAutoBox.SetCheckBox(true);
        mShowAutoBox.SetCheck(mShowAuto);
        mShowAutoBox.SubclassDlgItem(kShowAuto, this);
    }
    mGrid.SubclassDlgItem(kGrid, this);
    mGrid.InitGrid(mDialog, mPart, templateId() == kGlobalTemplate, mShowAuto);
    mGrid.SetFont(nullptr);
    return TRUE;
}

BOOL CEQAVarPage::DoDataExchange(BOOL save)
{
    // The check box is set up on local pages only; elsewhere mShowAuto keeps its value.
    if (isLocal()) {
        if (save)
            mShowAuto = mShowAutoBox.GetCheck();
        else
            mShowAutoBox.SetCheck(mShowAuto);
    }
    return TRUE;
}

void CEQAVarPage::OnCommand(int id, int code)
{
    if (id == kShowAuto && code == BN_CLICKED) {
        mShowAuto = mShowAutoBox.GetCheck();
        mGrid.UpdateView(mShowAuto);
    }
}
