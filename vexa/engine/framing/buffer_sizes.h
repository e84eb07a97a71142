#pragma once
// The sizes of the two read buffers and of the work area that joins the
// carried-over tail of one to the next: a packet longer than a read buffer
// can never be completed.
#include <cstdint>

namespace vexa {

constexpr uint32_t kReadBufferSize = 0xFC000;
constexpr uint32_t kWorkAreaSize = 0x1F8000;

}  // namespace vexa
