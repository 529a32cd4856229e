#pragma once
// Reactors of the referencing library.
#include <tsme/KlvxReactor.h>

// A reactor of the referencing library: it hears of changes of referenced
// geometry while its active notification is on.
class TsRfReactor : public KlvxReactor {
    TSRX_DECLARE_MEMBERS(TsRfReactor);

    TsRfReactor() = default;
    ~TsRfReactor() override;
    bool activeNotification() const { return mActive; }
    void setActiveNotification(bool active);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    bool mActive = true;
};

// Watches an object for a resolver that offers a reactor: attached to the
// watched object as a persistent reactor, it marks the owning resolver's
// state changed whenever the object is modified, while its active
// notification is on. It keeps the reactor it stands for.
class TsRfFilterReactor : public TsRfReactor {
    TSRX_DECLARE_MEMBERS(TsRfFilterReactor);

    TsRfFilterReactor() = default;
    ~TsRfFilterReactor() override;

    const TsDbObjectId& reactorId() const { return mReactor; }
    void setReactorId(const TsDbObjectId& reactor);
    const TsDbObjectId& owningResolver() const { return mResolver; }
    void setOwningResolver(const TsDbObjectId& resolver);

    void modified(const TsDbObject* object) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mReactor;
    TsDbObjectId mResolver;
};
