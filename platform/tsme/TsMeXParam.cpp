/*
 * Gives the default answer to each parameter operation, so that a subclass overrides only what it
 * supports. No method here reads its arguments: null ids, texts and databases get the same answer
 * as valid ones. Output arguments keep whatever the caller put in them, so the status has to be
 * checked before an output is used.
 */
#include "TsMeXParam.h"
#include "TsMeStatus.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXParam, TsRxObject);

namespace {
// An int to match the return type of the protocol's methods, so the status is converted once here.
constexpr int kNo = TsMe::eNotSupported;
}

TsMeXParam::TsMeXParam() = default;
TsMeXParam::~TsMeXParam() = default;
int TsMeXParam::make(TsDbObjectId&, const char*, const TsDbObjectId&, const char*) const { return kNo; }
int TsMeXParam::evaluate(double&, TsDbDatabase*, const char*, int, int) const { return kNo; }
int TsMeXParam::getInputParams(std::vector<TsDbObjectId>&, TsDbDatabase*, const char*) const { return kNo; }
int TsMeXParam::getDependentParams(const TsDbObjectId&, const TsDbObjectId&, std::vector<TsDbObjectId>&) const
{
    return kNo;
}
int TsMeXParam::setNewValue(const TsDbObjectId&, const char*) const { return kNo; }
int TsMeXParam::compute(const TsDbObjectId&) const { return kNo; }
int TsMeXParam::getResult(const TsDbObjectId&, double&) const { return kNo; }
int TsMeXParam::setScaleFlag(const TsDbObjectId&, int) const { return kNo; }
int TsMeXParam::scale(const TsDbObjectId&, double) const { return kNo; }
bool TsMeXParam::isReferenced(const TsDbObjectId&) const { return false; }
bool TsMeXParam::isUserDefined(const TsDbObjectId&) const { return false; }
// The result is a bool, not a status: false means nothing was set, while 0 from the int methods
// means done.
bool TsMeXParam::setUserDefined(const TsDbObjectId&, int) const { return false; }
bool TsMeXParam::hasExternalDependents(const TsDbObjectId&) const { return false; }
int TsMeXParam::setExternalDependents(const TsDbObjectId&) const { return kNo; }
int TsMeXParam::clearExternalDependents(const TsDbObjectId&) const { return kNo; }
int TsMeXParam::paramScope(const TsDbObjectId&, TsDbObjectId&) const { return kNo; }
int TsMeXParam::databaseParamMgr(TsDbObjectId&, TsDbDatabase*) const { return kNo; }
int TsMeXParam::paramMgr(const TsDbObjectId&, TsDbObjectId&) const { return kNo; }
int TsMeXParam::name(const TsDbObjectId&, std::string&) const { return kNo; }
int TsMeXParam::validateName(const char*) const { return kNo; }
int TsMeXParam::valueString(const TsDbObjectId&, std::string&) const { return kNo; }
// With no status to return, an unsupported query looks the same as a parameter without a comment.
std::string TsMeXParam::getComment(const TsDbObjectId&) const { return std::string(); }
int TsMeXParam::setComment(const TsDbObjectId&, const char*) const { return kNo; }
