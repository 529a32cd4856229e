#include <tsrn/TsRnOutput.h>

#include <cstdio>

TsRnOutput& TsRnOutput::instance()
{
    static TsRnOutput out;
    return out;
}

void TsRnOutput::write(const std::string& text)
{
    mText += text;
    if (mEcho) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void TsRnOutput::addAlert(const std::string& text)
{
    mAlerts.push_back(text);
    write("\n** " + text + "\n");
}
