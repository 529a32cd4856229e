#pragma once
// The input-units field of a thread command (Inch, Millimeter): leaving it after a
// change converts the command's length fields and proposes the size again.
#include <qit/CI_ListEx.h>

#include <string>

namespace Klvx::StandardThreads {

class CIInUnitsList : public CI_ListEx {
public:
    static constexpr unsigned kInch = 3918, kMm = 3919;
    // The length fields converted, by the resource strings naming them: hole diameter
    // and depth, counterbore diameter and depth, major diameter; after the major
    // diameter's size is proposed, tap depth and thread length.
    static constexpr unsigned kBeforeSize[] = {3837, 3838, 3840, 3841, 3802};
    static constexpr unsigned kMajorDiameter = 3802;
    static constexpr unsigned kAfterSize[] = {3922, 3930};
    static constexpr const char* kHoleTypeDepth = "deptHtypeNOX _deptHtypeNOX";

    CIInUnitsList(const char* name, const char* prompt, const char* initial, const char* extraField);

    static const std::string& kInchLbl();
    static const std::string& kMMLbl();
    // Lists the two units.
    void add();

    // 0 inches, 1 millimetres, -1 anything else.
    bool getValueAs(int& value) const;
    bool getValueAs(CI_Str& text) const override { return CI_ListEx::getValueAs(text); }
    // 0 and 1 choose the units; any other value: false.
    bool setValueAs(int value);
    // Remembers the units it held, then chooses.
    bool setValueAs(const CI_Str& text) override;
    // A change from inches to millimetres multiplies the lengths by 25.4, the other way
    // divides them.
    int goingToNextCB() override;

private:
    void convert(double factor, const std::string& fieldName);
    void convertUnits(double factor);

    CI_Member mInch;
    CI_Member mMm;
    std::string mExtraField;
    int mPrevious = -1;
};

} // namespace Klvx::StandardThreads
