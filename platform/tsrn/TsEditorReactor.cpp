/*
 * Keeps the editor's reactor list free of null and duplicate entries, so that one notification
 * reaches a reactor once, and supplies the membership test that notify repeats before each call.
 */
#include <tsrn/TsEditorReactor.h>

#include <algorithm>

TsEditor& TsEditor::instance()
{
    static TsEditor editor;
    return editor;
}

void TsEditor::addReactor(TsEditorReactor* reactor)
{
    if (reactor != nullptr && !hasReactor(reactor))
        mReactors.push_back(reactor);
}

void TsEditor::removeReactor(TsEditorReactor* reactor)
{
    mReactors.erase(std::remove(mReactors.begin(), mReactors.end(), reactor), mReactors.end());
}

bool TsEditor::hasReactor(const TsEditorReactor* reactor) const
{
    return std::find(mReactors.begin(), mReactors.end(), reactor) != mReactors.end();
}
