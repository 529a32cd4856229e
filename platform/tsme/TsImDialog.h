#pragma once
// A modal dialog of the engine library. The host has no dialog windows: a
// dialog is run by the runner the host installs, which acts on its tiles as a
// user would (set a tile's value and fire its action, OK, Cancel). Without a
// runner a dialog is cancelled at once. Controls bind themselves to the dialog
// by their tile keys when they are initialised.
#include <string>
#include <vector>

class TsImControl;

class TsImDialog {
public:
    explicit TsImDialog(const char* dclFile = nullptr) : mDclFile(dclFile != nullptr ? dclFile : "") {}
    virtual ~TsImDialog() = default;
    TsImDialog(const TsImDialog&) = default;
    TsImDialog& operator=(const TsImDialog&) = default;

    virtual std::string name() const = 0;
    // Called before the dialog is shown; false cancels it.
    virtual bool onInitDialog() { return true; }
    virtual void onOk() { endDialog(1); }
    virtual void onCancel() { endDialog(0); }

    // Runs the dialog until it closes: 1 OK, 0 Cancel.
    int doModal();
    void endDialog(int result)
    {
        mResult = result;
        mOpen = false;
    }
    bool isOpen() const { return mOpen; }

    const std::string& dclFile() const { return mDclFile; }
    void setHelp(const std::string& file, const std::string& topic)
    {
        mHelpFile = file;
        mHelpTopic = topic;
    }
    const std::string& helpTopic() const { return mHelpTopic; }

    // The control bound to a tile key; null when none is.
    TsImControl* controlFor(const std::string& key) const;
    void bindControl(TsImControl* control);

    // The host's runner: drives an open dialog until it closes.
    using Runner = void (*)(TsImDialog& dialog);
    static void setRunner(Runner runner);

private:
    std::string mDclFile, mHelpFile, mHelpTopic;
    std::vector<TsImControl*> mControls;
    bool mOpen = false;
    int mResult = 0;
};
