#pragma once
// What the host's dialogs share: the help topic, and data kept per dialog under the
// dialog's name in the registry (Software\Kelvora\Engine\Config\Dialogs\NAME) while
// persistency is on. Nothing is read or written without a name or with persistency off.
#include <string>

class DialogCommon {
public:
    DialogCommon() = default;
    virtual ~DialogCommon() = default;

    void SetTopicName(const char* helpFile, const char* topic, int kind);
    const std::string& helpFile() const { return m_helpFile; }
    const std::string& topicName() const { return m_topic; }

    void setDialogName(const char* name) { m_name = name != nullptr ? name : ""; }
    const std::string& dialogName() const { return m_name; }
    void setPersistency(bool on) { m_persistent = on; }
    bool persistency() const { return m_persistent; }

    // False when absent (or of another kind), without a name or with persistency off.
    bool getData(const char* key, int& value) const;
    bool getData(const char* key, std::string& value) const;
    // False when not written.
    bool setData(const char* key, int value);
    bool setData(const char* key, const std::string& value);
    bool removeData(const char* key);

    // The headless host has no window to place: the call is counted under "PLACED".
    void storeDlgPositionAndSize();

private:
    std::string m_helpFile, m_topic, m_name;
    int m_topicKind = 0;
    bool m_persistent = false;
};
