#pragma once
// The validation engine's module-wide state: one struct, with a reset for tests.
#include <atomic>

#include "engine/findings/error_accounting.h"
#include "engine/output/packet_listing.h"

namespace vexa {

struct EngineState {
    ErrorAccounting errors;
    ListingState listing;
    std::atomic<bool> spaceDelimited{false};  // set by the Open Files dialog, read by the processor

    void ResetForTests() {
        errors.ResetForTests();
        listing.ResetForTests();
        spaceDelimited.store(false);
    }
};

EngineState& Engine();

}  // namespace vexa
