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
    // A script line whose verb is neither "ok", "cancel" nor "set" (verb in lower
    // case, the rest of the line with blanks trimmed): false with the reason refuses it.
    virtual bool onDirective(const std::string& verb, const std::string& rest, std::string& why)
    {
        (void)verb;
        (void)rest;
        why = "unknown verb";
        return false;
    }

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

    // A message box the open dialog shows: told as "[dialog] message: TEXT" and
    // answered by the next script line, "ok" (1) or "cancel" (0). Any other line is
    // refused and answers 0; so does a script without a line left.
    static int messageBox(const std::string& text);

    // The host's runner: drives an open dialog until it closes.
    using Runner = void (*)(TsImDialog& dialog);
    static void setRunner(Runner runner);

private:
    std::string mDclFile, mHelpFile, mHelpTopic;
    std::vector<TsImControl*> mControls;
    bool mOpen = false;
    int mResult = 0;
};
