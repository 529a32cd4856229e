#pragma once
// The engine's optional parametric-dimension service: a module that formats
// and tracks parametric dimensions installs itself in `ptrPardimService`;
// modellers tell it of each host dimension they make for a dimension
// constraint and let it write the dimension's text. Null when no such module
// is loaded (the modellers then write the text themselves).
#include <tsdb/TsDbObjectId.h>

class TsMePardimService {
public:
    virtual ~TsMePardimService();
    // A host dimension was made for the owning constraint.
    virtual void dimensionCreated(const TsDbObjectId& dimension, const TsDbObjectId& constraint) = 0;
    // Writes the dimension's text: the display mode ("KVDIMDISPMODE"), 1 for
    // a reference (suppressed) dimension, prefix and suffix (either may be null).
    virtual void dimensionText(const TsDbObjectId& dimension, const TsDbObjectId& constraint, int displayMode,
                               int suppressed, const char* prefix, const char* suffix) = 0;
};

extern TsMePardimService* ptrPardimService;
