#pragma once
// The context menu of the toolkit's value edits: it lets the user take a value from a
// dimension (associate) or from a measurement and insert it into the edit. The value
// the menu's choice gave waits here until the edit takes it.
#include <qit/CI_Command.h>

#include <functional>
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

    // What the menu's items do: the chooser asks for the value of an item ("Assoc")
    // (false: none given), the edit takes it when it has come (onValue).
    using Chooser = std::function<bool(const std::string& item, std::string& value)>;
    void setChooser(Chooser chooser) { mChooser = std::move(chooser); }
    void setOnValue(std::function<void()> onValue) { mOnValue = std::move(onValue); }
    // The menu shown and an item chosen: "Assoc" when associate-to options are offered.
    // The measure option is not offered by this host. False with the reason when the
    // item is not on the menu; a chooser giving no value is no failure.
    bool popUp(const std::string& item, std::string& why);

private:
    CI_Bitfield mAssoc, mMeasure;
    std::string mValue, mLabel;
    Chooser mChooser;
    std::function<void()> mOnValue;
};
