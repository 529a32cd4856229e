#pragma once
// The scripted input queue. Every prompt, keyword, pick and message-box answer comes
// from here: a test or a script loads answers ahead, and a prompt that finds the queue
// empty fails (it never waits).
#include <deque>
#include <string>

struct TsRnInputItem {
    enum Kind { kAnswer, kExpression, kDirective };
    Kind kind = kAnswer;
    std::string text;
    int line = 0;   // script line, 0 when pushed directly
};

class TsRnInput {
public:
    static TsRnInput& instance();

    // One answer ("" is Enter, "^C" cancels the prompt).
    void push(const std::string& answer);
    void pushExpression(const std::string& expr);
    // Appends the items of a script. Syntax: tokens separated by spaces or line ends, a
    // blank line is one Enter, "double quotes" keep spaces, ';' starts a comment, a line
    // that starts with '(' is one script expression (continued over further lines until
    // its parentheses balance), a line that starts with '@' is a host directive
    // ("@answer TEXT": next message-box or menu answer; "@break": user break;
    // "@message WM_LBUTTONDOWN 10 20": a window message for the message hooks).
    // Returns false with a message in error for an unbalanced expression or quote.
    bool loadScript(const std::string& text, std::string* error = nullptr);

    bool empty() const { return mItems.empty(); }
    size_t size() const { return mItems.size(); }
    bool peek(TsRnInputItem& item) const;
    bool next(TsRnInputItem& item);
    void clear();

    // Set when a prompt found no answer; the host stops its script with an error.
    bool exhausted() const { return mExhausted; }
    void setExhausted(bool on) { mExhausted = on; }
    // Set when an answer could not be read (malformed point, number, keyword).
    bool inputError() const { return mInputError; }
    void setInputError(bool on) { mInputError = on; }

    // Number of prompts answered with a cancel so far.
    int cancelCount() const { return mCancels; }
    void countCancel() { ++mCancels; }

    // "@dialog ..." lines, queued in order for the next modal dialogs to take
    // (each line without "@dialog").
    bool takeDialogLine(std::string& line);
    // Drops queued dialog lines up to and including the next "ok" or "cancel".
    void dropDialogLinesToClose();
    const std::deque<std::string>& dialogLines() const { return mDialogLines; }

    // Moves the queued items out (the queue is empty afterwards) and puts them back.
    std::deque<TsRnInputItem> takeItems()
    {
        std::deque<TsRnInputItem> r;
        r.swap(mItems);
        return r;
    }
    void restoreItems(std::deque<TsRnInputItem> items) { mItems = std::move(items); }

    // Message-box answers ("OK", "CANCEL", "YES", "NO", ...), in order.
    void pushMessageBoxAnswer(const std::string& answer) { mBoxAnswers.push_back(answer); }
    bool nextMessageBoxAnswer(std::string& answer);
    void clearMessageBoxAnswers() { mBoxAnswers.clear(); }

    // User break: set by "@break" or by a test; tsedUsrBrk reports and clears it.
    void setUserBreak(bool on) { mUserBreak = on; }
    bool takeUserBreak();

    // "@fails": the script's next command is meant to fail (a refused save, say):
    // its failure is reported and the script goes on; ending normally stops it.
    void setExpectFailure(bool on) { mExpectFailure = on; }
    bool takeExpectFailure();

    // Runs a directive item ("answer ...", "break", "fails"). False for an unknown directive.
    bool runDirective(const std::string& text, std::string* error = nullptr);

private:
    std::deque<TsRnInputItem> mItems;
    std::deque<std::string> mBoxAnswers;
    std::deque<std::string> mDialogLines;
    bool mExhausted = false;
    bool mInputError = false;
    bool mUserBreak = false;
    bool mExpectFailure = false;
    int mCancels = 0;
};
