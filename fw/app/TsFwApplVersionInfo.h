#pragma once
// Creation and save stamps of a drawing's application object: texts that are
// shown, copied and filed, never parsed.
#include <string>

class TsFwApplVersionInfo {
public:
    TsFwApplVersionInfo() = default;
    TsFwApplVersionInfo(const TsFwApplVersionInfo& other) = default;
    TsFwApplVersionInfo& operator=(const TsFwApplVersionInfo& other) = default;
    ~TsFwApplVersionInfo() = default;

    std::string createdAt;
    std::string createdBy;
    std::string savedAt;
    std::string savedBy;

    // Product release written into the "by" stamps.
    static constexpr const char* kRelease = "7.0.42.2";
    // Now in UTC as asctime writes it, without its newline, followed by " (UTC)".
    static std::string utcStamp();
    // Now in local time as ctime writes it, without its newline.
    static std::string localStamp();
};
