/*
 * Makes, finds, reads and edits parameters in one test drawing. Names are looked up in the global
 * scope, which is fetched through the parameter manager on each call, so a parameter made in a
 * local scope must be reached by the id that make hands out. Reads peek at the object, while edits
 * hold a write access for the length of the call. To see an edit in dependants, call setText and
 * then recompute.
 */
#include "ParamFixture.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"

#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

DbRef<TsFwParamScope> ParamFixture::global() const
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(g.db).id()));
    return mgr != nullptr ? mgr->globalScope() : DbRef<TsFwParamScope>();
}

DbRef<TsFwParamScope> ParamFixture::newLocalScope()
{
    auto* scope = new TsFwParamScope;
    TsDbObjectId id;
    EXPECT_EQ(g.db->addTsDbObject(id, scope), Tsrn::eOk);
    scope->close();
    return DbRef<TsFwParamScope>(id);
}

// A null scope means the global one. The id is stored in out after a failure too.
Fw::Status ParamFixture::make(const std::string& name, const std::string& text, TsDbObjectId* out,
                              const DbRef<TsFwParamScope>* scope)
{
    DbRef<TsFwParam> p;
    const Fw::Status st = TsFwParam::make(p, name, scope ? *scope : global(), text);
    if (out)
        *out = p.id();
    return st;
}

TsDbObjectId ParamFixture::id(const std::string& name) const
{
    const auto* s = TsFwParamScope::cast(tsmePeekObject(global().id()));
    return s != nullptr ? s->lookup(name).id() : TsDbObjectId();
}

const TsFwParam* ParamFixture::param(const std::string& name) const
{
    return TsFwParam::cast(tsmePeekObject(id(name)));
}

// The status of getResult is dropped, so a failed parameter can show its last good value; -12345
// marks a missing one.
double ParamFixture::value(const std::string& name) const
{
    double v = -12345.0;
    if (const TsFwParam* p = param(name))
        p->getResult(v);
    return v;
}

std::string ParamFixture::text(const std::string& name) const
{
    const TsFwParam* p = param(name);
    return p != nullptr ? p->valueString() : "<none>";
}

Fw::Status ParamFixture::setText(const std::string& name, const std::string& text)
{
    TsMeWriteAccess access(id(name));
    auto* p = TsFwParam::cast(access.object());
    return p != nullptr ? p->setNewValue(text, 1) : Fw::eGenericError;
}

Fw::Status ParamFixture::rename(const std::string& name, const std::string& to)
{
    TsMeWriteAccess access(id(name));
    auto* p = TsFwParam::cast(access.object());
    return p != nullptr ? p->setName(to) : Fw::eGenericError;
}

// Does nothing when the name is not found.
void ParamFixture::recompute(const std::string& name)
{
    TsMeWriteAccess access(id(name));
    if (auto* p = TsFwParam::cast(access.object()))
        p->recursiveCompute();
}
