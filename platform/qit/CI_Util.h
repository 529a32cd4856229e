#pragma once
// Prompts of the command-input toolkit that the product's commands share.
#include <string>

class CI_Util {
public:
    enum Answer { kAccepted = 1, kKeyword = 2, kCancelled = -5002 };

    // Offers what `label` names: Enter (or "Accept", or a leading part of it that
    // is none of the keyword) accepts it, the keyword (or a leading part of it)
    // asks for the next choice, cancel cancels. Any other answer is
    // refused with a message and asked again. Also kCancelled when no input is left.
    static Answer labelAcceptPrompt(const char* label, const char* prompt, const char* keyword);
    // The label of the last accept prompt (empty before the first).
    static const std::string& lastLabel();

    // A value for a field's text: a length in the linear units (unit 0 or -1: the
    // drawing's LUNITS) and precision (-1: LUPREC); an angle given in radians written in
    // the angular units (unit -1: AUNITS, 0 degrees) and precision (-1: AUPREC), never
    // measured from ANGBASE. False (out empty) for a value that is not finite.
    static bool convertDoubleToString(double value, std::string& out, int unit, int mode, int prec, int flags);
    static bool ConvertRadiansToString(double value, std::string& out, int prec, int unit);
};
