/*
 * Keeps a tab control and a list of pages in step, so the selected tab's index also picks the page
 * whose controls can be reached. The tab control must be attached before pages are added. The
 * expand button hides or shows that tab control, which also decides whether page controls are
 * found.
 */
#include <mfc/MfcTabDialog.h>

void CTsUiTabMainDialog::makeTabControl(int id)
{
    if (m_tabs.GetParent() == nullptr)
        m_tabs.SubclassDlgItem(id, this);
}

bool CTsUiTabMainDialog::addPage(CAppTabPage* page, int index, const std::string& caption)
{
    if (page == nullptr || m_tabs.InsertItem(index, caption) < 0)
        return false;
    page->setCaption(caption);
    // Set before OnInitDialog runs, so the page can already reach its dialog there.
    page->setTabDialog(this);
    // Same position as the new tab: inserting at 1 into A, B gives A, new, B. The list does not
    // own the page.
    m_pages.insert(m_pages.begin() + index, page);
    page->OnInitDialog();
    return true;
}

CDlgControl* CTsUiTabMainDialog::GetDlgItem(int id) const
{
    if (CDlgControl* c = CDialog::GetDlgItem(id))
        return c;
    // Only the shown page's controls can be reached, and none while the tabs are hidden.
    const int cur = m_tabs.GetCurSel();
    if (!m_tabs.IsWindowVisible() || cur < 0 || cur >= static_cast<int>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<std::size_t>(cur)]->GetDlgItem(id);
}

void CTsUiTabMainDialog::OnOK()
{
    // The first page that refuses its data keeps the dialog open; pages before it have already
    // exchanged theirs.
    for (CAppTabPage* p : m_pages)
        if (!p->UpdateData(TRUE))
            return;
    CDialog::OnOK();
}

void CMoreBtn::Init(CDialog* dialog, DialogCommon* data, int tabControlId, int targetId)
{
    m_dialog = dialog;
    m_data = data;
    m_tabs = tabControlId;
    m_target = targetId;
    int expanded = 1;
    if (m_data != nullptr)
        m_data->getData("MORE_BTN", expanded);
    m_expanded = expanded != 0;
    if (CDlgControl* tabs = m_dialog != nullptr ? m_dialog->GetDlgItem(m_tabs) : nullptr)
        tabs->ShowWindow(m_expanded ? TRUE : FALSE);
    SetWindowText(m_expanded ? "<< Less" : "More >>");
}

void CMoreBtn::save()
{
    // Toggling alone stores nothing; the state is written only here.
    if (m_data != nullptr)
        m_data->setData("MORE_BTN", m_expanded ? 1 : 0);
}

void CMoreBtn::OnClicked()
{
    m_expanded = !m_expanded;
    if (CDlgControl* tabs = m_dialog != nullptr ? m_dialog->GetDlgItem(m_tabs) : nullptr)
        tabs->ShowWindow(m_expanded ? TRUE : FALSE);
    SetWindowText(m_expanded ? "<< Less" : "More >>");
    // Runs after the tabs and caption have changed, so an override sees the new state.
    OnToggled(m_expanded);
    CButton::OnClicked();
}
