#pragma once
// The toolkit's equation assistant: a tabbed dialog the modeller derives its assistant
// from. The toolkit holds the modeller's internal programming interface, through which
// the assistant is made and asks for the active part. After the dialog has closed, the
// caller reads the equation, its result text and the part it was evaluated in.
#include <mfc/MfcTabDialog.h>
#include <qit/InputField.h>

#include <tsdb/TsDbObjectId.h>

#include <string>

class TsImInternalApi;

class CI_EQAssistant : public CAppTabDialog, public DialogCommon {
public:
    CI_EQAssistant(const CTabDialogRes& res, CWnd* parent) : CAppTabDialog(res, parent) {}

    virtual std::string equation() const = 0;
    virtual std::string result() const = 0;
    virtual TsDbObjectId partId() const = 0;
    std::string dialogName() const override
    {
        return DialogCommon::dialogName().empty() ? CAppTabDialog::dialogName() : DialogCommon::dialogName();
    }

    // The modeller's interface, set when the modeller loads (null before).
    static TsImInternalApi* m_pFormwellAPI;
};

// The command-input context of the user interface: the equation the next assistant
// opens with (taken once).
class CI_UiContext {
public:
    static void setInitEquation(const std::string& text) { initEquation() = text; }
    static std::string takeInitEquation()
    {
        std::string t;
        t.swap(initEquation());
        return t;
    }

private:
    // Defined in the toolkit's library: one equation for every module that sets or
    // takes it (an inline copy would be private to each module that hides its symbols).
    static std::string& initEquation();
};
