// The recorder stream over an arbitrary media image served in process by a
// device answering the ingest link: tessin's recorder input (input type 101,
// drive 1) opening the files the directory lists, reading them in pieces of
// the input's choice through quillon's stream, positioning and reading again.
// The first input byte picks the block size the device reports, the second
// the read size and the file; the rest is the image.
#include <cstdint>
#include <memory>
#include <string>

#include "ingest_link.h"
#include "quillon.h"
#include "quillon_state.h"
#include "tessin/recording_input.h"
#include "tessin_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/image_device.h"

namespace {

constexpr int32_t kBlockSizes[] = {512, 1024, 2048, 4096, 8192, 65536, 64, 100, 65540, 65541, 0, -1, 63, 128, 256, 32768};
constexpr int kReadSizes[] = {1, 24, 4096, 65536, 0xFC000, 0x100000, 4095, 65537};
constexpr int kRecorderDrive = 101;  // drive 1: input type 100 is a plain file
constexpr int kMaxReads = 48;        // the stream does not stop at the file's end

// The name of the `index`-th file of a "name,name," list; empty past the end.
std::string NthName(const char* list, int index) {
    std::string names(list);
    std::size_t from = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = names.find(',', from);
        if (comma == std::string::npos) return {};
        from = comma + 1;
    }
    const std::size_t comma = names.find(',', from);
    return comma == std::string::npos ? std::string() : names.substr(from, comma - from);
}

// Reads the file through in pieces of `readSize`, then from a position of
// the input's choosing.
void ReadFile(const std::string& name, int readSize, uint32_t position) {
    static std::unique_ptr<uint8_t[]> room(new uint8_t[0x100000]);
    tessin::RecordingInput& input = tessin::LibraryInput();
    const int handle = input.Open(name.c_str(), kRecorderDrive);
    if (handle < 0) return;
    for (int reads = 0; reads < kMaxReads && input.Read(handle, room.get(), readSize) > 0; ++reads) {
    }
    if (input.Goto(handle, position, 0, 0) >= 0) input.Read(handle, room.get(), readSize);
    input.Goto(handle, 0, 0, 2);
    input.Read(handle, room.get(), readSize);
    input.Close(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    if (size < 6) return 0;
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const uint8_t how = in.Byte();
    const uint32_t position = in.U32();
    fuzz::ImageDevice device(in.Data(), in.Size(), kBlockSizes[pick % 16]);
    quillon::link::SetTransportForTests(&device);
    static char names[quillon::kMaxFiles * 60 + 1];
    static int64_t sizes[quillon::kMaxFiles];
    names[0] = '\0';
    if (GetSTANAGFilesSizes("1", names, sizes) > 0) {
        ReadFile(NthName(names, how >> 3 & 1), kReadSizes[how & 7], position);
        // A name the drive does not hold.
        if (how & 0x80) ReadFile("ABSENT.CH10", kReadSizes[how & 7], position);
    }
    tessin::ResetStateForTests();
    quillon::ResetStateForTests();
    quillon::link::SetTransportForTests(nullptr);
    return 0;
}
