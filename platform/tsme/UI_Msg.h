#pragma once

namespace Klvx {

// Message box of the engine library, answered by the host (a script answers
// it in the headless host).
class UI_Msg {
public:
    enum Buttons { kOk = 0, kOkCancel = 1, kYesNoCancel = 3, kYesNo = 4, kRetryCancel = 5 };
    enum Answer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerRetry = 4, kAnswerYes = 6, kAnswerNo = 7 };

    // Shows a message; answers kAnswerOk.
    static int Display(const char* text, const char* caption = nullptr);
    // Asks a question with the buttons; answers the button chosen (kAnswerYes 6 ...).
    static int Display2(const char* text, const char* caption, int buttons, int defaultAnswer);
};

} // namespace Klvx
