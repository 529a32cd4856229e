#pragma once
// The picture of a drawing the host keeps with it (its thumbnail): the model
// space drawn through the entities' own drawing code. Entities can tell such a
// draw from one for the screen, so that it leaves nothing behind.
class TsDbDatabase;
class TsGiRecordingDraw;

// Draws every model-space entity of the drawing into `draw`, in shaded display.
// False without a drawing or model space.
bool tsrnDrawThumbnail(TsDbDatabase* db, TsGiRecordingDraw& draw);
// Whether the host draws the drawing's thumbnail now.
bool tsrnThumbnailInProcess(const TsDbDatabase* db);
