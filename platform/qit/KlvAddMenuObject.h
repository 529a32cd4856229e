#pragma once
// The context menu of the toolkit's value edits: it lets the user take a value from a
// dimension (associate) or from a measurement and insert it into the edit. The value
// the menu's choice gave waits here until the edit takes it.
#include <qit/CI_Command.h>

#include <map>
#include <string>

class KlvAddMenuObject {
public:
    // Which of the associate-to and measure options the menu offers (ASSOC_TYPE_* or
    // ALLOW_VARS_* sets, as the caller has them).
    void allowPopUpAssocToAndMeasureOpts(CI_Bitfield assoc, CI_Bitfield measure)
    {
        mAssoc = assoc;
        mMeasure = measure;
    }
    CI_Bitfield assocOptions() const { return mAssoc; }
    CI_Bitfield measureOptions() const { return mMeasure; }

    const std::string& value() const { return mValue; }
    void setValue(const std::string& v) { mValue = v; }
    void clearValue() { mValue.clear(); }

    // The label the menu shows over a control.
    const std::string& label() const { return mLabel; }
    void setLabel(const std::string& l) { mLabel = l; }

private:
    CI_Bitfield mAssoc, mMeasure;
    std::string mValue, mLabel;
};
