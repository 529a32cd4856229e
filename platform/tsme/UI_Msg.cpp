/*
 * Translates a message box request from button and answer codes into the words tsrnMessageBox
 * works with, and translates the word it answers back into a code. Display shows a single OK
 * button, while Display2 passes on a button set and a default answer. Null texts are sent as empty
 * ones.
 */
#include "UI_Msg.h"

#include <tsrn/TsEdInput.h>

#include <cstring>
#include <initializer_list>

namespace Klvx {

namespace {

const char* buttonsText(int buttons)
{
    switch (buttons) {
    case UI_Msg::kOkCancel:
        return "OKCANCEL";
    case UI_Msg::kYesNoCancel:
        return "YESNOCANCEL";
    case UI_Msg::kYesNo:
        return "YESNO";
    case UI_Msg::kRetryCancel:
        return "RETRYCANCEL";
    default:
        return "OK";
    }
}

const char* answerText(int answer)
{
    switch (answer) {
    case UI_Msg::kAnswerCancel:
        return "CANCEL";
    case UI_Msg::kAnswerRetry:
        return "RETRY";
    case UI_Msg::kAnswerYes:
        return "YES";
    case UI_Msg::kAnswerNo:
        return "NO";
    default:
        return "OK";
    }
}

// Searches by way of answerText, so both directions share one table of words. A null or unknown
// word counts as Cancel.
int answerCode(const char* text)
{
    if (!text)
        return UI_Msg::kAnswerCancel;
    for (int code : {UI_Msg::kAnswerOk, UI_Msg::kAnswerCancel, UI_Msg::kAnswerRetry, UI_Msg::kAnswerYes,
                     UI_Msg::kAnswerNo})
        if (std::strcmp(text, answerText(code)) == 0)
            return code;
    return UI_Msg::kAnswerCancel;
}

} // namespace

int UI_Msg::Display(const char* text, const char* caption)
{
    // With one button the reply carries no choice, so it is dropped.
    tsrnMessageBox(text ? text : "", caption ? caption : "", "OK", "OK");
    return kAnswerOk;
}

int UI_Msg::Display2(const char* text, const char* caption, int buttons, int defaultAnswer)
{
    return answerCode(tsrnMessageBox(text ? text : "", caption ? caption : "", buttonsText(buttons),
                                     answerText(defaultAnswer)));
}

} // namespace Klvx
