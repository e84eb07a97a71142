/*
 * Fills the stanag_image::ImageSpec values the recorder tests share: byte order, block size, h,
 * volume name, a chain of directory blocks and filler size. Every entry comes from Pattern, so its
 * content is a seeded pattern of a given length, and each entry in these specs is given its own
 * seed. The specs hold no bytes; StandinFixture::AddImage turns one into an image and a layout.
 */
#include "support/image_rig.h"

#include <cstdio>

namespace qtest {

using namespace stanag_image;

namespace {
// An entry named `name` whose content is `size` pattern bytes made from `seed`; the entry's own
// size field is left at its default.
Entry Pattern(const std::string& name, uint64_t size, uint32_t seed) {
    Entry e;
    e.name = name;
    e.content = Content::Pattern(size, seed);
    return e;
}
}  // namespace

ImageSpec Basic() {
    ImageSpec s;
    s.order = ByteOrder::kLittle;
    s.block_size = 512;
    s.h = 1;
    s.volume = "TESTVOL";
    DirBlock b;
    b.entries = {Pattern("Beta.CH10", kBetaSize, 11), Pattern("alpha.ch10", 100, 12)};
    s.chain = {b};
    s.filler = kChunk;
    return s;
}

ImageSpec Chain(ByteOrder order) {
    ImageSpec s;
    s.order = order;
    s.block_size = 512;
    s.h = 5;
    s.volume = kFullVolume;
    DirBlock b1, b3, b4;
    Entry big = Pattern("big.ch10", 600, 23);
    // The entry's size is set apart from its 600 content bytes, so only the entry states a size
    // above 4 GiB.
    big.size = kBigSize;
    b1.entries = {Pattern(kLongName, 700, 21), Pattern("second.ch10", 1500, 22), big, Pattern("fourth", 10, 24)};
    b4.entries = {Pattern("last.ch10", 3000, 25)};
    // b3 is left default-built, with no entries, between the two filled blocks.
    s.chain = {b1, b3, b4};
    s.filler = 4096;
    return s;
}

ImageSpec NoDirectory(uint64_t zeroBlocks) {
    ImageSpec s;
    s.h = zeroBlocks;
    return s;
}

ImageSpec DirectoryAfter(uint64_t zeroBlocks) {
    ImageSpec s;
    s.h = zeroBlocks;
    s.volume = "LATE";
    DirBlock b;
    b.entries = {Pattern("late.ch10", 100, 31)};
    s.chain = {b};
    return s;
}

ImageSpec Many(std::size_t n) {
    ImageSpec s;
    s.h = 0;
    DirBlock b;
    for (std::size_t i = 0; i < n; ++i) {
        char name[16];
        // The modulo keeps the name to three digits, so with n above 1000 names repeat: i = 1000
        // writes "F000" again.
        std::snprintf(name, sizeof name, "F%03u", static_cast<unsigned>(i % 1000));
        b.entries.push_back(Pattern(name, 10, static_cast<uint32_t>(i)));
    }
    s.chain = {b};
    return s;
}

ImageSpec Loop() {
    ImageSpec s;
    s.h = 2;
    DirBlock b1, b2;
    b1.entries = {Pattern("one", 10, 41)};
    b2.entries = {Pattern("two", 10, 42)};
    // The second block links forward to block 1, which closes the chain into a loop.
    b2.forward = 1;
    s.chain = {b1, b2};
    return s;
}

}  // namespace qtest
