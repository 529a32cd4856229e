#include <qit/CI_EQAssistant.h>

TsImInternalApi* CI_EQAssistant::m_pFormwellAPI = nullptr;
