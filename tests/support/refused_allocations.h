#pragma once
// Refuses one allocation of the calling thread, the k-th from the moment it
// is armed, by an exception that is not std::bad_alloc (as
// std::vector::reserve throws for a length it will not take). Other threads
// (a stand-in server, a library's worker) allocate freely. Linking this
// replaces the program's global operator new.
#include <cstdint>
#include <functional>

namespace refusal {

// One export called as its C caller would, with what runs around it unarmed.
struct Export {
    const char* name;
    std::function<int64_t()> call;
    int64_t failure;                     // what the call answers when refused
    std::function<void()> before = {};  // puts the library where the call expects it
    std::function<void()> after = {};   // undoes what the call left for the next one
};

// Refuses the k-th allocation of one call of `e`, for k = 0, 1, ... until a
// call completes without reaching it: every refused call must return (not
// throw) with its normal result or its failure value, and the next call
// must give the normal result again.
void Sweep(const Export& e);

}  // namespace refusal
