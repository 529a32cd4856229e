/*
 * Fills a hatch pattern from the host's system variables and lets a person edit it in a dialog.
 * OnInitDialog binds the controls and then runs DoDataExchange(FALSE) to fill them, so the pattern
 * has to be set before the dialog opens. DoDataExchange(TRUE) parses the edits into a copy and
 * stores it only when every check passes. Angles are radians in the pattern and degrees in the
 * edit.
 */
#include "HatchPattern.h"

#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {
constexpr double kLimit = 1e6;
// The dialog's template id.
constexpr UINT kTemplate = 4200;

// Writes out only after the checks pass, so the caller's default survives a missing variable,
// another value type or a number that is not finite.
bool readReal(const char* name, double& out)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM || rb.restype != TSRT_REAL || !std::isfinite(rb.resval.rreal))
        return false;
    out = rb.resval.rreal;
    return true;
}

std::string text(double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.6g", v);
    return s;
}

// The whole text as a finite number.
bool number(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    while (end != nullptr && *end == ' ')
        ++end;
    // An end equal to the start means strtod found no number. "12 " passes, "12mm" fails on the
    // rest, and "1e999" fails because it overflows to infinity.
    if (end == s.c_str() || end == nullptr || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
} // namespace

void HatchPattern::initTSRNHatchPattern()
{
    readReal("HPSCALE", scale);
    readReal("HPANG", angle);
    readReal("HPSPACE", spacing);
    resbuf rb{};
    if (tsedGetVar("HPDOUBLE", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT)
        doubleHatch = rb.resval.rint != 0;
    // Cleared so that nothing of the HPDOUBLE answer is left in the result union.
    rb = resbuf{};
    if (tsedGetVar("HPNAME", &rb) == TSRT_NORM && rb.restype == TSRT_STR && rb.resval.rstring != nullptr) {
        name = rb.resval.rstring;
        // The string has been copied into name, so the buffer can go.
        std::free(rb.resval.rstring);
    }
}

CHatchPatternDlg::CHatchPatternDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CHatchPatternDlg::OnInitDialog()
{
    m_name.SubclassDlgItem(kNameId, this);
    m_scale.SubclassDlgItem(kScaleId, this);
    m_angle.SubclassDlgItem(kAngleId, this);
    m_spacing.SubclassDlgItem(kSpacingId, this);
    m_double.SubclassDlgItem(kDoubleId, this);
    m_double.SetCheckBox(true);
    return DoDataExchange(FALSE);
}

BOOL CHatchPatternDlg::DoDataExchange(BOOL saveAndValidate)
{
    if (!saveAndValidate) {
        m_name.SetWindowText(m_pattern.name);
        m_scale.SetWindowText(text(m_pattern.scale));
        m_angle.SetWindowText(text(m_pattern.angle * 180 / std::numbers::pi));
        m_spacing.SetWindowText(text(m_pattern.spacing));
        m_double.SetCheck(m_pattern.doubleHatch ? 1 : 0);
        return TRUE;
    }
    HatchPattern p = m_pattern;
    p.name = m_name.GetWindowText();
    double degrees = 0;
    const char* bad = nullptr;
    if (p.name.empty() || p.name.find_first_of(" \t") != std::string::npos)
        bad = "The pattern name must be one word.";
    else if (!number(m_scale.GetWindowText(), p.scale) || !(p.scale > 0) || p.scale > kLimit)
        bad = "The scale must be a number above 0 and at most 1e6.";
    else if (!number(m_angle.GetWindowText(), degrees) || std::fabs(degrees) > kLimit)
        bad = "The angle must be a number of degrees.";
    else if (!number(m_spacing.GetWindowText(), p.spacing) || !(p.spacing > 0) || p.spacing > kLimit)
        bad = "The spacing must be a number above 0 and at most 1e6.";
    if (bad != nullptr) {
        MessageBox(bad);
        return FALSE;
    }
    // Converted only now, when degrees holds a checked value: 90 becomes about 1.5708.
    p.angle = degrees * std::numbers::pi / 180;
    p.doubleHatch = m_double.GetCheck() != 0;
    m_pattern = p;
    return TRUE;
}
