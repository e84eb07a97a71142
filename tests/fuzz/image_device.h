#pragma once
// A recorder drive holding a media image, answering the ingest link's
// requests in process from memory: the way the fuzz targets reach quillon
// and the recorder input behind it without a server.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ingest_link.h"
#include "quillon_state.h"

namespace fuzz {

inline int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline void Put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// A drive holding the image: every request is taken whole, then answered.
// Numbered drives 0 and 1 and the letter E hold it; others do not open.
// Only the request's head is kept and only the reply's bytes written last
// time are cleared: the rest of each block is the same every exchange.
class ImageDevice final : public quillon::link::Transport {
public:
    ImageDevice(const uint8_t* image, std::size_t size, int32_t blockSize)
        : image_(image), size_(size), blockSize_(blockSize), reply_(quillon::kExchangeBlockSize) {}

    ssize_t Send(const uint8_t* data, std::size_t size) override {
        const std::size_t n = std::min(size, quillon::kExchangeBlockSize - taken_);
        if (taken_ < kHead) std::memcpy(request_ + taken_, data, std::min(n, kHead - taken_));
        taken_ += n;
        if (taken_ == quillon::kExchangeBlockSize) Answer(), taken_ = 0, given_ = 0;
        return static_cast<ssize_t>(n);
    }
    ssize_t Recv(uint8_t* data, std::size_t size) override {
        const std::size_t n = std::min(size, quillon::kExchangeBlockSize - given_);
        std::memcpy(data, reply_.data() + given_, n);
        given_ += n;
        return static_cast<ssize_t>(n);
    }

private:
    // The command, the handle or path, the count and the offsets.
    static constexpr std::size_t kHead = quillon::link::kRequestPath + 512;

    void Answer() {
        std::memset(reply_.data(), 0, written_);
        written_ = quillon::link::kReplyHandle + 4;
        const uint8_t* request = request_;
        switch (Le32(request + quillon::link::kRequestCommand)) {
        case quillon::link::kOpen: Open(reinterpret_cast<const char*>(request + quillon::link::kRequestPath)); break;
        case quillon::link::kBlockSize: Put32(reply_.data() + quillon::link::kReplyBlockSize, blockSize_); break;
        case quillon::link::kSeek:
            position_ = static_cast<uint64_t>(static_cast<uint32_t>(Le32(request + quillon::link::kRequestOffsetLow))) |
                        static_cast<uint64_t>(static_cast<uint32_t>(Le32(request + quillon::link::kRequestOffsetHigh)))
                            << 32;
            break;
        case quillon::link::kRead: Read(Le32(request + quillon::link::kRequestCount)); break;
        default: break;
        }
    }
    void Open(const char* path) {
        char name[kHead - quillon::link::kRequestPath + 1] = {};
        std::memcpy(name, path, sizeof name - 1);  // the path as far as it was kept
        const bool known = !std::strcmp(name, "//./PHYSICALDRIVE0") || !std::strcmp(name, "//./PHYSICALDRIVE1") ||
                           !std::strcmp(name, "//./E:");
        Put32(reply_.data() + quillon::link::kReplyHandle, known ? 3 : -1);
        position_ = 0;
    }
    void Read(int32_t count) {
        const std::size_t want = count > 0 ? std::min<std::size_t>(count, quillon::kMaxReadData) : 0;
        const std::size_t got = position_ < size_ ? std::min<std::size_t>(want, size_ - position_) : 0;
        if (got) std::memcpy(reply_.data() + quillon::link::kReplyData, image_ + position_, got);
        written_ = std::max<std::size_t>(written_, quillon::link::kReplyData + got);
        position_ += got;
        Put32(reply_.data() + quillon::link::kReplyCount, static_cast<int32_t>(got));
    }

    const uint8_t* image_;
    std::size_t size_;
    int32_t blockSize_;
    uint64_t position_ = 0;
    uint8_t request_[kHead] = {};
    std::vector<uint8_t> reply_;
    std::size_t written_ = 0;  // the reply's bytes that may not be zero
    std::size_t taken_ = 0, given_ = 0;
};

}  // namespace fuzz
