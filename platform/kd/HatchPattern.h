#pragma once
// The drawing manager's hatch pattern and its dialog. The pattern is filled from the
// host's hatch settings (HPNAME, HPSCALE, HPANG, HPSPACE, HPDOUBLE); the dialog shows
// it in edits (name, scale, angle in degrees, spacing) and a check box (double
// hatch) and gives it back when confirmed. Values are checked on OK: a name that is
// empty or has blanks, a number that is not one, not finite, a scale or spacing not
// above 0 or beyond 1e6, an angle beyond 1e6 degrees keep the dialog open with a
// message.
#include <mfc/MfcDialog.h>

#include <string>

class HatchPattern {
public:
    std::string name = "ANSI31";
    double scale = 1;
    double angle = 0; // radians, as the host keeps it
    double spacing = 1;
    bool doubleHatch = false;

    // Reads the host's current settings; a variable that cannot be read keeps its value.
    void initTSRNHatchPattern();
};

class CHatchPatternDlg : public CDialog {
public:
    enum ControlId : int {
        kNameId = 101,
        kScaleId = 102,
        kAngleId = 103,
        kSpacingId = 104,
        kDoubleId = 105
    };
    explicit CHatchPatternDlg(CWnd* parent = nullptr);

    void setHatchPattern(const HatchPattern& pattern) { m_pattern = pattern; }
    const HatchPattern& getHatchPattern() const { return m_pattern; }
    std::string dialogName() const override { return "HATCHPATTERN"; }

    BOOL OnInitDialog() override;
    BOOL DoDataExchange(BOOL saveAndValidate) override;

private:
    HatchPattern m_pattern;
    CEdit m_name, m_scale, m_angle, m_spacing;
    CButton m_double;
};
