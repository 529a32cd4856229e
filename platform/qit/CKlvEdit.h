#pragma once
// The edit of the toolkit's value fields: a CEdit with the context menu object.
#include <mfc/MfcDialog.h>
#include <qit/KlvAddMenuObject.h>

class CKlvEdit : public CEdit {
public:
    void setKlvAddMenuObject(KlvAddMenuObject* menu) { mMenu = menu; }
    KlvAddMenuObject* klvAddMenuObject() const { return mMenu; }

private:
    KlvAddMenuObject* mMenu = nullptr;
};
