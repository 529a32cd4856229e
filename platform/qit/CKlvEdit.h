#pragma once
// The edit of the toolkit's value fields: a CEdit with the context menu object.
#include <mfc/MfcDialog.h>
#include <mfc/ScriptPopup.h>
#include <qit/KlvAddMenuObject.h>

class CKlvEdit : public CEdit, public CScriptPopup {
public:
    void setKlvAddMenuObject(KlvAddMenuObject* menu) { mMenu = menu; }
    KlvAddMenuObject* klvAddMenuObject() const { return mMenu; }
    // "popup": an item of the context menu, when the edit has one.
    bool scriptPopup(const std::string& item, std::string& why) override
    {
        if (mMenu == nullptr) {
            why = "the edit has no context menu";
            return false;
        }
        return mMenu->popUp(item, why);
    }

private:
    KlvAddMenuObject* mMenu = nullptr;
};
