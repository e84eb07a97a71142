#pragma once
// Refuses one allocation by an exception that is not std::bad_alloc (as
// std::vector::reserve throws for a length it will not take): the k-th of
// the calling thread from the moment it is armed, while other threads (a
// stand-in server, a library's worker) allocate freely; or the next of one
// size on any thread. Linking this replaces the program's global operator
// new.
#include <cstddef>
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

// Refuses the next allocation of exactly `size` bytes on any thread: a
// library's own thread meets the refusal where the caller cannot arm it.
// 0 disarms. RefusedBySize: whether one was made since the last arming.
void RefuseNextOfSize(std::size_t size);
bool RefusedBySize();

// Refuses the k-th allocation of one call of `e`, for k = 0, 1, ... until a
// call completes without reaching it: every refused call must return (not
// throw) with its normal result or its failure value, and the next call
// must give the normal result again.
void Sweep(const Export& e);

}  // namespace refusal
