#pragma once
// Result codes, value types and result buffers of the host's application calls
// (prompts, system variables, selection sets, script functions).

// Result and value-type codes. Positive codes >= 5000 name value types or success;
// negative codes are failures. The numbers are part of the host's interface.
enum TsRnCode : int {
    TSRT_NONE = 5000,      // empty answer (Enter) / nothing
    TSRT_REAL = 5001,
    TSRT_POINT = 5002,     // 2D point
    TSRT_SHORT = 5003,
    TSRT_ANGLE = 5004,
    TSRT_STR = 5005,
    TSRT_ENAME = 5006,
    TSRT_PICKS = 5007,     // selection set
    TSRT_ORINT = 5008,
    TSRT_3DPOINT = 5009,
    TSRT_LONG = 5010,
    TSRT_VOID = 5014,
    TSRT_LB = 5016,        // list begin
    TSRT_LE = 5017,        // list end
    TSRT_DOTE = 5018,
    TSRT_NIL = 5019,
    TSRT_T = 5021,
    TSRT_NORM = 5100,      // normal completion

    TSRT_ERROR = -5001,
    TSRT_CANCEL = -5002,
    TSRT_REJECT = -5003,
    TSRT_FAIL = -5004,
    TSRT_KWORD = -5005,    // the answer was a keyword (read it with tsedGetInput)
};

#include <cstdint>

// An entity or selection-set name: two words (the database's TdsName).
typedef std::intptr_t tds_name[2];
typedef double tds_point[3];
typedef double tds_real;

union tsrn_resval {
    double rreal;
    double rpoint[3];
    short rint;
    char* rstring;          // owned by the buffer; freed by tsutRelRb
    std::intptr_t rlname[2];
    int rlong;
    struct {
        long clen;
        char* buf;
    } rbinary;
};

// One item of a linked list of values (script arguments and results, system variable
// values, entity data lists). restype is a TsRnCode or a DXF group code.
struct resbuf {
    resbuf* rbnext;
    short restype;
    tsrn_resval resval;
};

