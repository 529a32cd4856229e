#pragma once
// One observer told of every entity highlight and unhighlight, after the entity's
// highlight state changed: the host's display log listens here.
class TsDbEntity;
class TsDbFullSubentPath;

using TsDbHighlightObserver = void (*)(const TsDbEntity& entity, const TsDbFullSubentPath& path, bool on);

// Null for none; answers the observer it replaces.
TsDbHighlightObserver tsdbSetHighlightObserver(TsDbHighlightObserver observer);
