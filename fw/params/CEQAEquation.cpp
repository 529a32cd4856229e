/*
 * Turns an expression into result text by evaluating it through the parameter protocol and
 * formatting the value in decimal units, or in scientific ones when the decimal form fails.
 */
#include "params/CEQAEquation.h"

#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXParam.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>

CEQAEquation::CEQAEquation(const std::string& expression)
    : mProtocol(dynamic_cast<const TsMeXParam*>(TsMeXParam::desc()->getX(TsMeXParam::desc()))), mExpression(expression)
{
}

int CEQAEquation::evaluate(int type)
{
    // Reset before the first return, so a failed evaluation leaves neither the previous text nor
    // its success flag behind.
    mSucceeded = false;
    mResult.clear();
    // The constructor's cast may yield null; that surfaces here as a status.
    if (mProtocol == nullptr)
        return 1008;
    double value = 0;
    const int status =
        mProtocol->evaluate(value, TsMeService::currentDoc().workingDatabase(), mExpression.c_str(), type, 1);
    if (status != 0)
        return status;
    // An overflow such as 1e308*10 is no result.
    if (!std::isfinite(value))
        return 1000;
    // A value too long for decimals is written in scientific units.
    char text[128] = {};
    if (tsutRToS(value, 2, -1, text) != TSRT_NORM && tsutRToS(value, 1, -1, text) != TSRT_NORM)
        return 1000;
    mResult = text;
    mSucceeded = true;
    return 0;
}
