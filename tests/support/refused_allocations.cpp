#include "support/refused_allocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// Allocations of this thread left before the refusal; -1 while none is armed.
thread_local long tAllocationsLeft = -1;
thread_local bool tRefused = false;
std::atomic<std::size_t> gRefusedSize{0};
std::atomic<bool> gRefusedBySize{false};

}  // namespace

void* operator new(std::size_t size) {
    if (tAllocationsLeft >= 0 && tAllocationsLeft-- == 0) {
        tRefused = true;
        throw std::length_error("refused by the test");
    }
    std::size_t armed = size;
    if (size != 0 && gRefusedSize.compare_exchange_strong(armed, 0)) {
        gRefusedBySize = true;
        throw std::length_error("refused by the test");
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// Every plain form goes through the one above, so that each block is freed
// by the allocator that made it (a sanitizer's runtime brings its own).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Out of line: inlined into a caller, a free() of a block from this file's
// operator new reads to the compiler as a mismatched pair.
[[gnu::noinline]] static void FreeBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { FreeBlock(p); }

namespace refusal {

namespace {

// One call of the export with the k-th allocation refused (k < 0: none);
// an exception that escapes the export fails the test here.
int64_t CallOnce(const Export& e, long k, bool& refused) {
    if (e.before) e.before();
    tRefused = false;
    tAllocationsLeft = k;
    int64_t result = 0;
    try {
        result = e.call();
    } catch (const std::exception& x) {
        ADD_FAILURE() << "an exception left the export: " << x.what();
    } catch (...) {
        ADD_FAILURE() << "an exception left the export";
    }
    tAllocationsLeft = -1;
    refused = tRefused;
    if (e.after) e.after();
    return result;
}

}  // namespace

void RefuseNextOfSize(std::size_t size) {
    if (size != 0) gRefusedBySize = false;
    gRefusedSize = size;
}

bool RefusedBySize() { return gRefusedBySize; }

void Sweep(const Export& e) {
    SCOPED_TRACE(e.name);
    // One broken export is told once, not at every allocation after.
    const auto parts = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    const int partsBefore = parts();
    bool refused = false;
    const int64_t normal = CallOnce(e, -1, refused);
    for (long k = 0;; ++k) {
        const int64_t result = CallOnce(e, k, refused);
        if (!refused) {
            EXPECT_EQ(result, normal);
            return;
        }
        if (result != normal) { EXPECT_EQ(result, e.failure) << "refused at allocation " << k; }
        ASSERT_EQ(CallOnce(e, -1, refused), normal) << "after the refusal at allocation " << k;
        if (parts() != partsBefore) return;
    }
}

}  // namespace refusal
