#pragma once
// The settings of a cosmetic thread as the thread command and the thread edit hand
// them over: the standard and size texts, the sizes as expressions of the part's
// parameters, and the edges that bound the threaded face.
#include "feature/TsFwFeatureTraits.h"

#include <tsge/TsGeVector3d.h>

#include <string>

class EDGE;
class TsFwParam;

class KlvxExternalThreadTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(KlvxExternalThreadTraits);

    KlvxExternalThreadTraits();
    explicit KlvxExternalThreadTraits(const DbRef__TsFwPart& part);
    KlvxExternalThreadTraits(const KlvxExternalThreadTraits& other) = default;
    KlvxExternalThreadTraits& operator=(const KlvxExternalThreadTraits& other) = default;
    ~KlvxExternalThreadTraits() override = default;

    void reset() override;
    // Makes a thread from these settings (a new feature, the model updated).
    Fw::Status apply() const override;

    // Reads an inch pitch text "<threads per inch> <series>" (CIPitch): false for
    // anything else, a missing or too long series word included.
    static bool parsePitchSeries(const std::string& text, int& perInch, std::string& series);

    std::string threadStandard;
    int units = -1;  // 0 inch, 1 millimetre
    std::string nominalSize;
    std::string majorDiameter;  // expressions of the part's parameters
    std::string minorDiameter;
    std::string pitchSeries;
    double pitch = 0.0;  // threads per inch for inch threads, pitch length otherwise
    std::string fitClass;
    bool displayThreads = true;
    int threadType = 1;  // 1 external (a shaft), 0 internal (a bore)
    bool threadAll = false;
    std::string offset = "0";
    std::string threadLength = "0";
    EDGE* edge0 = nullptr;
    EDGE* edge1 = nullptr;
    TsGeVector3d direction;
    double cylinderLength = 0.0;
    double diameter = 0.0;
    DbRef<TsFwParam> majorParam, minorParam, offsetParam, lengthParam;
};
