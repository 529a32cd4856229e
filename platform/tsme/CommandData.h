#pragma once
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

// Input a module leaves for a command it is about to run, by command name and
// kind; the command then takes it instead of prompting.
class CommandData {
public:
    enum Kind { kInteger = 1, kReal = 2, kString = 3, kObjectId = 4 };

    struct Item {
        Kind kind = kInteger;
        int integer = 0;
        double real = 0.0;
        std::string text;
        TsDbObjectId id;
    };

    static CommandData& cmdData();

    void add(const char* cmdName, const Item& item);
    void addObjectId(const char* cmdName, const TsDbObjectId& id);
    // Items of that kind stored for the command, in the order added.
    std::vector<Item> items(const char* cmdName, Kind kind) const;
    bool has(const char* cmdName) const;
    // Forgets the command's items (the command took them).
    void clear(const char* cmdName);
    void clearAll();

private:
    struct Entry {
        std::string cmd;
        Item item;
    };
    std::vector<Entry> mEntries;
};
