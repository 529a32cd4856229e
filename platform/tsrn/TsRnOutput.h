#pragma once
// The host's command line: everything printed, prompted and echoed is captured here so
// that tests can read it; the headless host also writes it to standard output.
#include <string>
#include <vector>

class TsRnOutput {
public:
    static TsRnOutput& instance();

    void write(const std::string& text);
    // Shows a prompt: one that follows text that did not end its line starts a line of
    // its own (a module's message such as "Done." is not run into "Command: ").
    void prompt(const std::string& text);
    // Ends the current line unless it is empty.
    void endLine();
    // Whether nothing has been written on the current line yet.
    bool atLineStart() const { return mAtLineStart; }
    // Everything written since the last clear.
    const std::string& text() const { return mText; }
    void clear();
    // Also copy output to standard output as it is written.
    void setEcho(bool on) { mEcho = on; }
    bool echo() const { return mEcho; }

    // Alerts shown (tsedAlert, message boxes), in order.
    const std::vector<std::string>& alerts() const { return mAlerts; }
    void addAlert(const std::string& text);
    void clearAlerts() { mAlerts.clear(); }

private:
    std::string mText;
    std::vector<std::string> mAlerts;
    bool mEcho = false;
    bool mAtLineStart = true;
};
