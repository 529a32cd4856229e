#pragma once
// The protocol through which the formula evaluator finds the data providers of
// an object: a module attaches a subclass to its classes. The base appends none
// and proposes no default text.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <string>
#include <vector>

class TsDbObject;
class TsMeFormulaEvaluator;

class KlvxDataProviderExt : public TsRxObject {
    TSRX_DECLARE_MEMBERS(KlvxDataProviderExt);

    KlvxDataProviderExt();
    ~KlvxDataProviderExt() override;

    // Appends the object's providers (built with the annotation's sub-entity path)
    // to the evaluator; `attached` is the object the annotation is attached to.
    virtual void appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                 const std::vector<TsDbObjectId>& path, TsMeFormulaEvaluator& evaluator) const;
    // Default formula texts proposed for a new annotation on the object.
    virtual void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const;
    // The object changed: annotations quoting it are due for an update.
    virtual void update(TsDbObject* object) const;
    virtual void variableNameChanged(TsDbObject* object, const std::string& oldName,
                                     const std::string& newName) const;
    virtual bool initReactor(TsDbObject* object) const;
    virtual bool releaseReactor(TsDbObject* object) const;

    // Tells the extension of the object's class that the object changed
    // (`update`); nothing for an id that does not open or a class without one.
    static void dispatchUpdate(const TsDbObjectId& id);
    // How many dispatches reached an extension in this process.
    static long dispatchCount();
};
