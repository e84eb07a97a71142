// quillon's volume scan and directory walk over an arbitrary media image,
// served in process by a device that answers the ingest link's requests
// from memory. The first input byte picks the block size the device
// reports; the rest is the image.
#include <cstdint>

#include "ingest_link.h"
#include "quillon.h"
#include "quillon_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/image_device.h"

namespace {

using namespace quillon;

constexpr int32_t kBlockSizes[] = {512, 1024, 2048, 4096, 8192, 65536, 64, 100, 65540, 65541, 0, -1, 63, 128, 256, 32768};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    fuzz::ImageDevice device(data + 1, size - 1, kBlockSizes[pick % 16]);
    link::SetTransportForTests(&device);
    static char names[kMaxFiles * 60 + 1];
    static int64_t sizes[kMaxFiles];
    static char drives[1024], volumes[4096];
    // The volume scan by the pick (its block sizes are kept for the drives'
    // numbers), drive 0 always, a letter by the pick.
    if (pick & 0x20) GetSTANAGDrivesVolumeNames(drives, volumes);
    GetSTANAGFilesSizes("0", names, sizes);
    if (pick & 0x10) GetSTANAGFiles("E", names);
    ResetStateForTests();
    link::SetTransportForTests(nullptr);
    return 0;
}
