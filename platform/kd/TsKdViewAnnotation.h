#pragma once
// An annotation of a drawing view (centre lines, notes): a database object kept in
// the drawing's annotation dictionary ("TSKD_ANNOTATIONS") and tied to its view.
// Erasing the view erases its annotations. Hide suppression takes an annotation
// off the sheet without erasing it.
#include <tsdb/TsDbObject.h>

#include <vector>

class TsDbDatabase;
class TsKdDwgView;
class TsRxClass;

class TsKdViewAnnotation : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdViewAnnotation);

    TsKdViewAnnotation() = default;
    explicit TsKdViewAnnotation(const TsDbObjectId& view) : mView(view) {}

    TsDbObjectId getView() const { return mView; }
    // Annotations never excluded answer false (the base's answer).
    virtual bool isExcluded() const { return false; }
    bool isHideSuppressed() const { return mHideSuppressed; }
    virtual void hideSuppress(bool on);
    // Finishes the read once the drawing is open as a document (open for write, undo
    // recording off); the base has nothing to do.
    virtual void postRestore() {}

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mView;
    bool mHideSuppressed = false;
};

// Adds the annotation (not yet in a database) to the view's drawing and to the view's
// annotation set; the annotation stays open for write. Fails (the annotation not
// taken) when the view does not open or the drawing's dictionary cannot be made.
Tsrn::ErrorStatus tskdAddAnnotation(const TsDbObjectId& view, TsKdViewAnnotation* annotation, TsDbObjectId& id);
// The view's annotations of class `cls` or a class derived from it (all with null),
// erased ones left out, in the order they were added.
std::vector<TsDbObjectId> tskdGetAllAnnotations(const TsDbObjectId& view, const TsRxClass* cls = nullptr);
// Every annotation of the drawing of class `cls` or a class derived from it (all with
// null), whatever its view, erased ones left out, in the order they were added.
std::vector<TsDbObjectId> tskdGetDrawingAnnotations(TsDbDatabase* database, const TsRxClass* cls = nullptr);
// Erases (or with false unerases) every annotation of the view.
void tskdEraseViewAnnotations(const TsDbObjectId& view, bool erasing);
// The view, read whatever its open state (an update holds it open for write while
// its annotations are made); null when it is not in memory, erased or no view.
const TsKdDwgView* tskdPeekView(const TsDbObjectId& view);
