#pragma once
// Damaged drawings for tests: one object's row of a saved drawing rewritten in place.
#include <tsdb/TsDbHandle.h>

#include <functional>
#include <string>

// Rewrites the bytes of the row of the object with the handle in the drawing file.
void damageRow(const std::string& path, const TsDbHandle& handle, const std::function<void(std::string&)>& edit);
// Runs one SQL statement on the drawing file.
void execSql(const std::string& path, const std::string& sql);
