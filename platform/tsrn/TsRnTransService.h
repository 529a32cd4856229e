#pragma once
// The host's message-translation service, "KVGTRANSSVC" of the service
// dictionary: evaluates a message expression such as "(gefmsg gefscrnt 1141)"
// into the text of that message. The stand-in knows the few messages of the
// product's notes; any other expression is refused.
#include <tsdb/TsRxDictionary.h>

class TsRnTransService : public TsRxService {
    TSRX_DECLARE_MEMBERS(TsRnTransService);

    static constexpr const char* kServiceName = "KVGTRANSSVC";

    // 0 with the text in `result` (length -1: as long as it is) and an empty
    // second buffer in `extra`, both from tsdbMalloc for the caller to free with
    // tsdbFree; -1 with both null for a null, unknown or malformed expression.
    virtual int translate(const char* expression, int resultLength, char** result, char** extra) const;
};

// The service, entered in the service dictionary when the host loads (and again
// here when something took it out).
TsRnTransService* tsrnTransService();
