#pragma once

// TEST CONTROL: not for application code.
//
// Installs fresh in-memory user defaults for the life of the object, then brings
// back the store installed before.

#include <memory>

#include "Platform/Foundation/DefaultsStore.h"

namespace corvalen {

class MemoryDefaults {
public:
    MemoryDefaults() : previous(DefaultsStore::installed()), current(DefaultsStore::inMemory()) {
        DefaultsStore::install(current);
    }
    ~MemoryDefaults() { DefaultsStore::install(previous); }
    MemoryDefaults(const MemoryDefaults&) = delete;
    MemoryDefaults& operator=(const MemoryDefaults&) = delete;

    DefaultsStore& store() const { return *current; }

private:
    std::shared_ptr<DefaultsStore> previous;
    std::shared_ptr<DefaultsStore> current;
};

}  // namespace corvalen
