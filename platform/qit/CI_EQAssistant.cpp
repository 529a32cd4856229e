/*
 * Defines the assistant's shared interface pointer and the single pending equation text.
 */
#include <qit/CI_EQAssistant.h>

TsImInternalApi* CI_EQAssistant::m_pFormwellAPI = nullptr;

std::string& CI_UiContext::initEquation()
{
    static std::string text;
    return text;
}
