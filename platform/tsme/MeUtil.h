#pragma once
// Filed forms of the engine's plain values: strings and version stamps.
#include "TsMeVersion.h"

#include <tsdb/TsrnErrorStatus.h>

#include <string>

class TsDbDwgFiler;

class MeUtil {
public:
    static Tsrn::ErrorStatus writeTsMeString(TsDbDwgFiler* filer, const std::string& s);
    static Tsrn::ErrorStatus readTsMeString(TsDbDwgFiler* filer, std::string& s);
    // Major, minor and corrective numbers as bytes, then the 16-bit build.
    static Tsrn::ErrorStatus writeVersion(TsDbDwgFiler* filer, const TsMeVersion& v);
    static Tsrn::ErrorStatus readVersion(TsDbDwgFiler* filer, TsMeVersion& v);
};
