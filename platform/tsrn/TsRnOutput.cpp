/*
 * Captures the command line as one growing string and tracks whether its last line is still open,
 * so a prompt can start on a fresh one.
 */
#include <tsrn/TsRnOutput.h>

#include <cstdio>

TsRnOutput& TsRnOutput::instance()
{
    static TsRnOutput out;
    return out;
}

void TsRnOutput::write(const std::string& text)
{
    // An empty text must stop here, because back() needs a character.
    if (text.empty())
        return;
    mText += text;
    mAtLineStart = text.back() == '\n';
    if (mEcho) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void TsRnOutput::prompt(const std::string& text)
{
    if (!text.empty() && text.front() != '\n')
        endLine();
    write(text);
}

void TsRnOutput::endLine()
{
    if (!mAtLineStart)
        write("\n");
}

void TsRnOutput::clear()
{
    mText.clear();
    mAtLineStart = true;
}

void TsRnOutput::addAlert(const std::string& text)
{
    mAlerts.push_back(text);
    write("\n** " + text + "\n");
}
