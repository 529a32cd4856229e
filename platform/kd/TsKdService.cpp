/*
 * Gives callers one shared service object, built on the first call.
 */
#include "TsKdService.h"

TsKdService* TsKdService::service()
{
    static TsKdService s;
    return &s;
}
