#pragma once
// One equation of the equation assistant: its text, the result text of its last
// evaluation and whether that evaluation succeeded. Evaluated through the parameter
// protocol in the current document's working database, the language's own messages
// suppressed.
#include <string>

class TsMeXParam;

class CEQAEquation {
public:
    explicit CEQAEquation(const std::string& expression = std::string());

    const std::string& expression() const { return mExpression; }
    void setExpression(const std::string& e) { mExpression = e; }
    const std::string& resultText() const { return mResult; }
    bool succeeded() const { return mSucceeded; }

    // type: TsMeXParam::EvalType (2 the active part, 1 global, other: no names).
    // The protocol's status (0 on success); the result text then holds the value in
    // decimal units at the drawing's precision.
    int evaluate(int type);

private:
    const TsMeXParam* mProtocol = nullptr;
    std::string mExpression;
    std::string mResult;
    bool mSucceeded = false;
};
