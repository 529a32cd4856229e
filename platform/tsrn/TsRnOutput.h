#pragma once
// The host's command line: everything printed, prompted and echoed is captured here so
// that tests can read it; the headless host also writes it to standard output.
#include <string>
#include <vector>

class TsRnOutput {
public:
    static TsRnOutput& instance();

    void write(const std::string& text);
    // Everything written since the last clear.
    const std::string& text() const { return mText; }
    void clear() { mText.clear(); }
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
};
