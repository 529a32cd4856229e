#pragma once
// The constrained boolean's kernel message module and debug module, both named
// "cb_husk", and the two options its last step reads. The messages' texts come
// from message module 206 of the message file (entry i is number i + 1).
#include <gkr/outcome.h>

#include <cstdio>
#include <string>

class option_header;

// Positions of the module's messages.
enum CbHuskMessage : int {
    FEATURE_MUST_CROSS_TERMINATION_FACE = 0,
    FEATURE_NO_EFFECT = 1,
    INVALID_BOOLEAN = 2,
    INVALID_INTERSECTION_LOOPS = 3,
    NUMBER_START_INTS_CHANGED = 4,
    SAME_INTERSECTION_WIRE_FROM_TO = 5,
    TERMINATION_FACE_COINCIDENT_WITH_FEATURE = 6,
    TERM_ON_FACE_COVERING_HOLE = 7,
};

// A kernel message module of our own: a name, identifiers, and error numbers in a
// band of their own so they never meet the kernel's.
class CbMessageModule {
public:
    static constexpr int kCount = 8;
    static constexpr err_mess_type kBase = 206000;
    const char* name() const { return "cb_husk"; }
    err_mess_type message_code(int i) const { return kBase + i; }
    // The entry of an error number, -1 for a number of another module.
    int entryOf(err_mess_type e) const;
    const char* identifier(int i) const;
    // The message text (from the message file; the identifier when it has none).
    std::string text(int i) const;
};

// The debug module: lines at or below its level go to the debug file; with no
// file set nothing is written.
struct CbDebugModule {
    const char* name = "cb_husk";
    int level = 0;
    FILE* file = nullptr;
};

extern CbMessageModule* cb_husk_errmod;
extern CbDebugModule cb_husk_module_header;

// Registers the message module once (the module's load calls it once the message
// file is open); 1 every time.
int registerConstrainedBooleanMessages();
int initConstrainedBooleanModule();

// The error number of a message, after registering when that has not happened.
err_mess_type cbHuskError(CbHuskMessage m);
// The text of a failed outcome of the constrained boolean (the kernel's text for
// the kernel's own numbers).
std::string cbHuskErrorText(const outcome& o);

// One trace line at a level.
void cbTrace(int level, const char* line);

// The options "merge" and "trim#_faces" (declared here with value 1).
option_header* cbOption(const char* name);
