#pragma once
// Switches the kernel's logging off for the life of the object and puts the
// setting back as it was: scratch work that nobody undoes (the bodies a
// termination set-up builds and throws away) then leaves no boards behind.
#include <gkr/bulletin.h>

namespace FwVolume {

class LoggingOff {
public:
    LoggingOff() : mSaved(logging_opt_on()) { set_logging(0); }
    ~LoggingOff() { set_logging(mSaved); }
    LoggingOff(const LoggingOff&) = delete;
    LoggingOff& operator=(const LoggingOff&) = delete;

private:
    logical mSaved;
};

} // namespace FwVolume
