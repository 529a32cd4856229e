#pragma once
// Tabbed dialogs of the host and the product's toolkit on the dialog stand-in: the
// host's main tab dialog (CTsUiTabMainDialog) with its tab control and pages, the
// toolkit's tab dialog (CAppTabDialog) and page (CAppTabPage), the resource ids of a
// tabbed dialog (CTabDialogRes) and the more/less button (CMoreBtn). A page's controls
// are the dialog's: the script names them by id like the dialog's own.
#include <mfc/DialogCommon.h>
#include <mfc/MfcDialog.h>

#include <string>
#include <vector>

class CTsUiTabMainDialog;

// One page of a tabbed dialog: its template and caption. Its OnInitDialog runs when it
// is added to the dialog.
class CAppTabPage : public CDialog, public DialogCommon {
public:
    explicit CAppTabPage(UINT templateId) : CDialog(templateId) {}
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& c) { m_caption = c; }
    CTsUiTabMainDialog* tabDialog() const { return m_dialog; }
    void setTabDialog(CTsUiTabMainDialog* d) { m_dialog = d; }

private:
    std::string m_caption;
    CTsUiTabMainDialog* m_dialog = nullptr;
};

// The resource ids of a tabbed dialog: its template and the tab control's id.
struct CTabDialogRes {
    UINT dialogTemplate = 0;
    int tabControlId = 0;
};

// The host's tabbed main dialog: a tab control and the pages behind its tabs. OK
// exchanges the dialog's data and ends it (IDOK); Cancel ends it (IDCANCEL).
class CTsUiTabMainDialog : public CDialog {
public:
    CTsUiTabMainDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
    // Makes the tab control under the id (once).
    void makeTabControl(int id);
    CTabCtrl& tabControl() { return m_tabs; }
    // The page goes behind tab `index` with the caption; its OnInitDialog runs now.
    // False for an index beyond the tabs.
    bool addPage(CAppTabPage* page, int index, const std::string& caption);
    const std::vector<CAppTabPage*>& pages() const { return m_pages; }
    CDlgControl* GetDlgItem(int id) const override;
    void OnOK() override;

private:
    CTabCtrl m_tabs;
    std::vector<CAppTabPage*> m_pages;
};

// The toolkit's tabbed dialog.
class CAppTabDialog : public CTsUiTabMainDialog {
public:
    CAppTabDialog(const CTabDialogRes& res, CWnd* parent) : CTsUiTabMainDialog(res.dialogTemplate, parent), m_res(res) {}
    const CTabDialogRes& resources() const { return m_res; }

private:
    CTabDialogRes m_res;
};

// A button that shows (expanded) or hides part of its dialog, here the dialog's tab
// control; a click toggles. Its state is kept under "MORE_BTN" in the dialog's data.
class CMoreBtn : public CButton {
public:
    static constexpr int kExpansionWidth = 120;

    // Binds the button to the dialog's tab control and the control it widens; the state
    // comes from the dialog's data (expanded when absent).
    void Init(CDialog* dialog, DialogCommon* data, int tabControlId, int targetId);
    bool isExpanded() const { return m_expanded; }
    int targetId() const { return m_target; }
    void save();
    void OnClicked() override;
    // After each toggle: the target is widened or narrowed.
    virtual void OnToggled(bool expanded)
    {
        (void)expanded;
    }

private:
    CDialog* m_dialog = nullptr;
    DialogCommon* m_data = nullptr;
    int m_tabs = 0, m_target = 0;
    bool m_expanded = true;
};
