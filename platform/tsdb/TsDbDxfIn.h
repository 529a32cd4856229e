#pragma once
// Reading the entities of a DXF text file into the model space of a drawing: each
// entity's groups go to its class's own DXF input, the vertices of a POLYLINE (a 2D or
// 3D polyline or a polyface mesh, by its flags) to that polyline. Only the ENTITIES
// section is read; tables, blocks and objects are not (layers named by an entity that
// the drawing lacks fall back to its default; block references and dimensions, whose
// blocks are not read, are left out). An entity of a class not registered,
// or holding a number that is not finite, is left out and named as a load problem of
// the drawing; a file that is not DXF text, or larger than 64 MiB, is refused.
#include <tsdb/TsrnErrorStatus.h>

#include <string>

class TsDbDatabase;

// db: a drawing with its default contents (model space). On failure why says why.
Tsrn::ErrorStatus tsdbReadDxfFile(TsDbDatabase* db, const std::string& fileName, std::string& why);
