#pragma once
// Replicas of engine objects: a new object of the source's class that carries
// its filed fields, for copies that go into another drawing or owner.
class TsMeObject;

// A new object of the source's class carrying its filed fields (through the
// copy filer), in no database: the caller adds it (TsMeObject::addToDatabase)
// or deletes it. Null for a null source, a class that cannot be made, or
// fields that do not copy.
TsMeObject* replicateObject(const TsMeObject* source);
