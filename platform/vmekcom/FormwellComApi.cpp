#include "FormwellComApi.h"

FormwellComApi* FormwellComApi::mpFwComApi = nullptr;

FormwellComApi::~FormwellComApi()
{
    if (mpFwComApi == this)
        mpFwComApi = nullptr;
}

void FormwellComApi::destroyApiPtr()
{
    FormwellComApi* api = mpFwComApi;
    mpFwComApi = nullptr;
    delete api;
}
