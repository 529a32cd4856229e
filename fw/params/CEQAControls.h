#pragma once
// The equation assistant's own controls: the equation edit (every change re-evaluates,
// a double click selects a parenthesised group), the history combo that holds it, the
// more/less button that widens the combo, and the tab page of a scope's parameters.
#include <mfc/MfcTabDialog.h>
#include <qit/CKlvEdit.h>
#include <qit/CVarTable.h>

#include <tsdb/TsDbObjectId.h>

class CEQAssistant;

class CEQAEdit : public CKlvEdit {
public:
    void setDialog(CEQAssistant* dialog) { mDialog = dialog; }
    void OnChange() override;
    void OnLButtonDblClk(int pos) override;
    // The contents of the parenthesised group around the caret c: [open + 1, close);
    // false when there is none (no "(" before the caret that is still open, or no
    // ")" after it that closes it).
    static bool groupAt(const std::string& text, int c, int& from, int& to);

private:
    CEQAssistant* mDialog = nullptr;
};

class CEQACombo : public CComboBox {
public:
    // Makes the edit its child under the id.
    void createEdit(CEQAEdit& edit, int id, CDialog* dialog) { edit.SubclassDlgItem(id, dialog); }
};

class CEQAMoreBtn : public CMoreBtn {
public:
    void setCombo(CEQACombo* combo) { mCombo = combo; }
    // Widens the combo by the expansion width when expanded, narrows it when collapsed.
    void OnToggled(bool expanded) override;
    void narrowOnce();

private:
    CEQACombo* mCombo = nullptr;
};

// A page of parameters: template 4301 (the active part's, with the show-automatic check
// box 4360) or 4302 (the global ones). Its grid is control 4361.
class CEQAVarPage : public CAppTabPage {
public:
    static constexpr int kLocalTemplate = 4301;
    static constexpr int kGlobalTemplate = 4302;
    static constexpr int kShowAuto = 4360;
    static constexpr int kGrid = 4361;

    CEQAVarPage(UINT templateId, CEQAssistant* dialog, const TsDbObjectId& part, int showAuto);
    BOOL OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;
    void OnCommand(int id, int code) override;
    bool isLocal() const { return templateId() == kLocalTemplate; }
    int showAuto() const { return mShowAuto; }
    CVarTable& grid() { return mGrid; }

private:
    CEQAssistant* mDialog;
    TsDbObjectId mPart;
    int mShowAuto;
    CButton mShowAutoBox;
    CVarTable mGrid;
};
