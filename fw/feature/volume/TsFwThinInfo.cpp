/*
 * Holds the type, flags and thicknesses of a thin feature, each thickness being either a part
 * parameter or a text. getThickness hides the difference, so apply can read the edited values as
 * expressions and hand them to setParam, which updates the existing parameter or makes and
 * connects a new one. getTraits goes the other way and turns the parameters back into texts.
 * Replication and filing deal with the parameter references, not with the texts.
 */
#include "feature/volume/TsFwThinInfo.h"

#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "app/TsFwVersion.h"
#include "feature/FwPartRead.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <strings.h>

namespace {

// Only file and undo filers carry the fields. With other filers the two filing methods move no
// data and just return the filer's status.
bool files(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// True when the whole text is one finite number.
bool plainNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod skips leading blanks itself, so only trailing ones are stepped over here. "12.5 "
    // passes, while "2*3" stops at the star and fails.
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    return end != nullptr && *end == '\0' && std::isfinite(v);
}

// The feature may already be open when this is called, so it is peeked at first and opened only
// when it cannot be read as it stands. A failed open or part read gives a null scope, which
// callers have to expect.
DbRef<TsFwParamScope> scopeOf(const DbRef<TsFwFeature>& feature)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    DbRef<TsFwFeature> opened;
    if (f == nullptr || !f->isReadEnabled()) {
        opened.setId(feature.id());
        if (opened.open(TsDb::kForRead) != Tsrn::eOk)
            return {};
        f = opened.get();
    }
    FwPartRead part(f->partId());
    return part ? part->paramScope() : DbRef<TsFwParamScope>();
}

} // namespace

TsFwThinInfo& TsFwThinInfo::operator=(const TsFwThinInfo& other)
{
    if (this == &other)
        return *this;
    mFlags = other.mFlags;
    mType = other.mType;
    mFirst = other.mFirst;
    mSecond = other.mSecond;
    mFirstText = other.mFirstText;
    mSecondText = other.mSecondText;
    return *this;
}

// The caller owns the new object.
Fw::Status TsFwThinInfo::make(ThinType type, TsFwThinInfo*& out)
{
    out = new (std::nothrow) TsFwThinInfo;
    if (out == nullptr)
        return Fw::Status(6);
    out->mType = type;
    return Fw::Status(0);
}

Fw::Status TsFwThinInfo::make(const TsFwThinInfo& source, TsFwThinInfo*& out)
{
    out = nullptr;
    out = new (std::nothrow) TsFwThinInfo(source);
    return out != nullptr ? Fw::Status(0) : Fw::Status(6);
}

// Each setter touches only its own bit. With mFlags at 0x04, reversing gives 0x06 and undoing it
// gives 0x04 again, so the extend bit survives.
void TsFwThinInfo::setToReverse(bool on) { mFlags = on ? (mFlags | kReversed) : (mFlags & ~kReversed); }
void TsFwThinInfo::setToExtend(bool on) { mFlags = on ? (mFlags | kExtend) : (mFlags & ~kExtend); }

// getThickness prefers the parameter, so this text shows only while there is no parameter that can
// be opened.
void TsFwThinInfo::setThickness(const std::string& text, bool first) { (first ? mFirstText : mSecondText) = text; }

Fw::Status TsFwThinInfo::getThickness(std::string& text, bool first) const
{
    if (!first && mType != kTwoSides)
        return Fw::Status(5000);
    const DbRef<TsFwParam>& param = first ? mFirst : mSecond;
    if (!param.isNull()) {
        // A parameter that cannot be opened is not reported: the text answers instead, with status
        // 0.
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        if (p.isOpen()) {
            text = p->valueString();
            return Fw::Status(0);
        }
    }
    text = first ? mFirstText : mSecondText;
    return Fw::Status(0);
}

void TsFwThinInfo::getThickness(DbRef<TsFwParam>& param, bool first) const { param = first ? mFirst : mSecond; }

Fw::Status TsFwThinInfo::getTraits(TsFwVolWithTrimTraits& traits, bool) const
{
    TsFwThinInfo* copy = nullptr;
    // Made from the type alone, not copied from this object, so the traits never refer to the
    // feature's parameters.
    Fw::Status st = make(mType, copy);
    if (st != Fw::Status(0))
        return st;
    std::string text;
    st = getThickness(text, true);
    if (st == Fw::Status(0)) {
        copy->mFirstText = text;
        if (mType == kTwoSides && (st = getThickness(text, false)) == Fw::Status(0))
            copy->mSecondText = text;
    }
    // The traits have not taken the copy yet, so it still belongs to this method and must be
    // deleted here.
    if (st != Fw::Status(0)) {
        delete copy;
        return st;
    }
    copy->setToExtend(isExtendOn());
    copy->setToReverse(isReversed());
    traits.setThinInfo(copy);
    return Fw::Status(0);
}

// The argument first only selects the text to clear, so param has to be the matching reference:
// apply passes mFirst with true and mSecond with false.
Fw::Status TsFwThinInfo::setParam(DbRef<TsFwFeature>& feature, const std::string& expression,
                                  DbRef<TsFwParam>& param, bool& changed, bool first)
{
    if (expression.empty())
        return Fw::Status(5000);
    const DbRef<TsFwParamScope> scope = scopeOf(feature);
    std::string& text = first ? mFirstText : mSecondText;
    if (!param.isNull()) {
        double current = 0;
        double value = 0;
        std::string stored;
        {
            // The braces end the read access before the same parameter is opened for write further
            // down.
            DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
            if (!p.isOpen())
                return Fw::Status(5000);
            const Fw::Status st = p->getResult(current);
            if (st != Fw::Status(0))
                return st;
            stored = p->valueString();
        }
        const Fw::Status st = TsFwParam::evaluate(value, expression, scope);
        if (st != Fw::Status(0))
            return st;
        // Equal values alone are not enough to skip the write, because the expression itself is
        // kept. "10" over "10.0" is left alone, as both are plain numbers of the same value, but
        // "5*2" over "10" is stored.
        if (value == current && ((plainNumber(expression) && plainNumber(stored)) ||
                                 strcasecmp(expression.c_str(), stored.c_str()) == 0))
            return Fw::Status(0);
        {
            DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
            if (!p.isOpen())
                return Fw::Status(5000);
            const Fw::Status set = p->setNewValue(expression, 1);
            if (set != Fw::Status(0))
                return set;
        }
        // The parameter now holds the value, so the text is emptied. The argument changed is not
        // raised on this path; the feature is notified through setFeatureEdited instead.
        text.clear();
        TsMeWriteAccess access(feature.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->setFeatureEdited(false);
        return Fw::Status(0);
    }
    // Only a new parameter requires a scope. The update above passes on whatever scopeOf returned.
    if (scope.isNull())
        return Fw::Status(5000);
    std::string name;
    {
        // The scope is open for write only while the name is drawn, and closed before make
        // receives it.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return Fw::Status(5000);
        name = s->getNextName();
    }
    Fw::Status st = TsFwParam::make(param, name, scope, expression);
    if (st != Fw::Status(0))
        return st;
    text.clear();
    TsMeWriteAccess access(feature.id());
    auto* f = TsFwFeature::cast(access.object());
    if (f == nullptr)
        return Fw::Status(5000);
    st = f->connectDepNode(DbRef__TsFwDepNode(param.id()), true);
    if (st != Fw::Status(0))
        return st;
    // Raised last, so a failure on the way leaves the caller's flag as it was.
    changed = true;
    return Fw::Status(0);
}

Fw::Status TsFwThinInfo::removeSecondParam(DbRef<TsFwFeature>& feature)
{
    const TsDbObject* object = tsmePeekObject(feature.id());
    // The exact class is compared, so a feature of a derived class is refused too.
    if (object == nullptr || object->isA() != TsFwVolFeatWithTrim::desc())
        return Fw::Status(5000);
    DbRef<TsFwVolFeatWithTrim> owner(feature.id());
    DbRef<TsMeDGrNode> node(mSecond.id());
    const Fw::Status st = TsFwVolFeatWithTrim::disconnectFromFeatAndErase(owner, node);
    if (st != Fw::Status(0))
        return st;
    // Reset only after the erase succeeded; on failure the reference still names the parameter.
    mSecond = DbRef<TsFwParam>();
    mSecondText = "0.0";
    return Fw::Status(0);
}

Fw::Status TsFwThinInfo::apply(DbRef<TsFwFeature>& feature, const TsFwThinInfo& edited, bool creating,
                               bool& changed)
{
    // While creating, the types are not compared: the thicknesses are set in the first block and
    // the type is taken over at the very end.
    const bool same = creating || mType == edited.mType;
    std::string text;
    Fw::Status st = Fw::Status(0);
    if (same) {
        if ((st = edited.getThickness(text, true)) != Fw::Status(0) ||
            (st = setParam(feature, text, mFirst, changed, true)) != Fw::Status(0))
            return st;
        // During creation mType may not be the final type yet, so the edited type is asked as
        // well.
        if (mType == kTwoSides || (creating && edited.mType == kTwoSides)) {
            if ((st = edited.getThickness(text, false)) != Fw::Status(0) ||
                (st = setParam(feature, text, mSecond, changed, false)) != Fw::Status(0))
                return st;
        }
    }
    // The comparison has to come before the setter, which overwrites the old state.
    if (!creating && edited.isReversed() != isReversed())
        changed = true;
    setToReverse(edited.isReversed());
    if (!creating && mType != edited.mType) {
        changed = true;
        const ThinType old = mType;
        // Switched before the parameters are handled, because the test for the second thickness
        // below must see the new type. The old type is kept to tell whether a second parameter may
        // have to go.
        mType = edited.mType;
        if ((st = edited.getThickness(text, true)) != Fw::Status(0) ||
            (st = setParam(feature, text, mFirst, changed, true)) != Fw::Status(0))
            return st;
        if (mType == kTwoSides) {
            if ((st = edited.getThickness(text, false)) != Fw::Status(0) ||
                (st = setParam(feature, text, mSecond, changed, false)) != Fw::Status(0))
                return st;
        } else if (old == kTwoSides && !mSecond.isNull()) {
            // Going from two sides to one side or midplane erases the second parameter. Going from
            // one side to midplane only updates the first.
            if ((st = removeSecondParam(feature)) != Fw::Status(0))
                return st;
        }
    }
    if (!creating && edited.isExtendOn() != isExtendOn())
        changed = true;
    setToExtend(edited.isExtendOn());
    if (creating)
        mType = edited.mType;
    return Fw::Status(0);
}

Fw::Status TsFwThinInfo::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwThinInfo* source, int flag)
{
    // A nonzero flag leaves everything alone, the flags and type included.
    if (flag != 0)
        return Fw::Status(0);
    if (source != nullptr) {
        mFlags = source->mFlags;
        mType = source->mType;
        if (source != this) {
            mFirst = source->mFirst;
            mSecond = source->mSecond;
        }
    }
    for (DbRef<TsFwParam>* ref : {&mFirst, &mSecond}) {
        // Having no second parameter is normal. The first is not excused: it must open, or the
        // result is 15.
        if (ref == &mSecond && ref->isNull())
            continue;
        DbRef<TsMeDGrNode> old(ref->id(), TsDb::kForRead);
        if (!old.isOpen() || resolveDb == nullptr)
            return Fw::Status(15);
        // From here the reference names the replica and no longer the source's parameter.
        ref->setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(ref->id()), 0).id());
    }
    return Fw::Status(0);
}

Tsrn::ErrorStatus TsFwThinInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!files(filer))
        return filer->filerStatus();
    filer->writeUInt8(mFlags);
    filer->writeUInt8(static_cast<std::uint8_t>(mType & 0xFF));
    mFirst.dwgOutFields(filer, 0);
    // Written only when set, whereas reading goes by the type. A second reference must therefore
    // exist exactly when the type is kTwoSides, or the fields after it are read out of step.
    if (!mSecond.isNull())
        mSecond.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwThinInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion&)
{
    if (!files(filer))
        return filer->filerStatus();
    std::uint8_t type = 0;
    filer->readUInt8(&mFlags);
    filer->readUInt8(&type);
    mType = static_cast<ThinType>(type);
    mFirst.dwgInFields(filer, 0);
    // Nothing is filed for the other types, so a reference left from an earlier state is cleared
    // instead.
    if (mType == kTwoSides)
        mSecond.dwgInFields(filer, 0);
    else
        mSecond = DbRef<TsFwParam>();
    return filer->filerStatus();
}
