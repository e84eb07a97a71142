/*
 * Compares a packet's data type, checksum type and channel-specific word with the previous packet
 * of its record, and lists each field that changed. CheckDiffersFromPrevious compares the two
 * header fields first. It then tests the XOR of the two words against every table row whose
 * data-type range covers the packet. Last, CheckAfterRows applies the UART, IEEE 1394 and message
 * rules, which look at the current word itself rather than only at changed bits.
 */
#include "engine/word/differs_checks.h"

namespace vexa {

namespace {

using T = ch10::DataType;

// A row fires when any of its mask bits changed; the codes firstType through lastType inclusive
// share the row, and findings come out in row order. For a PCM packet whose previous word is
// 0x00040000 and current word is 0x00080000, the XOR is 0x000C0000, which meets the packing mask
// 0x001C0000, so PcmPackingDiffers is added.
constexpr DiffersRow kRows[] = {
    {T::TimeF1, T::TimeF1, 0x0000000F, Finding::TimeSourceDiffers},
    {T::TimeF1, T::TimeF1, 0x000000F0, Finding::TimeFormatDiffers},
    {T::TimeF1, T::TimeF1, 0x00000200, Finding::TimeDateFormatDiffers},
    {T::TimeF1, T::TimeF1, 0x00000100, Finding::LeapYearBitDiffers},
    {T::PcmF1, T::PcmF1, 0x001C0000, Finding::PcmPackingDiffers},
    {T::PcmF1, T::PcmF1, 0x40000000, Finding::PcmIphDiffers},
    {T::VideoF0, T::VideoF0, 0x80000000, Finding::VideoEtDiffers},
    {T::VideoF0, T::VideoF0, 0x40000000, Finding::VideoIphDiffers},
    {T::VideoF0, T::VideoF0, 0x20000000, Finding::VideoSrsDiffers},
    {T::VideoF0, T::VideoF0, 0x10000000, Finding::VideoKlvDiffers},
    {T::VideoF1, T::VideoF2, 0x00004000, Finding::Video2EtDiffers},
    {T::VideoF1, T::VideoF2, 0x00080000, Finding::Video2IphDiffers},
    {T::VideoF1, T::VideoF2, 0x00100000, Finding::Video2SrsDiffers},
    {T::VideoF1, T::VideoF2, 0x00200000, Finding::Video2KlvDiffers},
    {T::VideoF1, T::VideoF2, 0x00078000, Finding::Video2EplDiffers},
    {T::VideoF1, T::VideoF2, 0x00002000, Finding::Video2ModeDiffers},
    {T::VideoF1, T::VideoF2, 0x00001000, Finding::Video2TypeDiffers},
    {T::ImageF0, T::ImageF2, 0x08000000, Finding::ImageIphDiffers},
    {T::AnalogF1, T::AnalogF1, 0x00000003, Finding::AnalogModeDiffers},
    {T::AnalogF1, T::AnalogF1, 0x000000FC, Finding::AnalogLengthDiffers},
    {T::AnalogF1, T::AnalogF1, 0x0000FF00, Finding::AnalogSubchanDiffers},
    {T::AnalogF1, T::AnalogF1, 0x00FF0000, Finding::AnalogTotchanDiffers},
    {T::AnalogF1, T::AnalogF1, 0x0F000000, Finding::AnalogFactorDiffers},
    {T::AnalogF1, T::AnalogF1, 0x10000000, Finding::AnalogSameDiffers},
    {T::DiscreteF1, T::DiscreteF1, 0x00000007, Finding::DiscreteModeDiffers},
    {T::UartF0, T::UartF0, 0x80000000, Finding::UartIphDiffers},
    {T::Ieee1394F0, T::Ieee1394F0, 0xE0000000, Finding::Ieee1394BodyTypeDiffers},
};


void Add(FindingList& out, Finding f) { AddFinding(out, f); }

// Bits 16 and 17 hold the segment type and bits 0 to 15 hold the counter. The else-if chain adds
// at most one finding, so a type-order finding hides a counter finding. For a previous word
// 0x00010007 and a current word 0x00030009, type 3 after type 1 passes both order tests, and 9 is
// not 7 + 1, so MessageCounterNotNext is added.
void CheckMessageSegments(uint32_t csdw, uint32_t previousWord, FindingList& out) {
    const uint32_t type = csdw >> 16 & 3, previousType = previousWord >> 16 & 3;
    const uint32_t counter = csdw & 0xFFFF, previousCounter = previousWord & 0xFFFF;
    const bool laterSegment = type == 2 || type == 3;
    if (previousType == 2 && laterSegment)
        Add(out, Finding::MessageAfterEndNotStart);
    else if ((previousType == 1 || previousType == 3) && (type == 0 || type == 1))
        Add(out, Finding::MessageAfterStartNotMiddle);
    // No 16-bit wrap: a segment after COUNTER 0xFFFF has no valid number.
    else if (laterSegment && counter != previousCounter + 1)
        Add(out, Finding::MessageCounterNotNext);
}

// The rules that follow a row's comparison, whatever it found.
void CheckAfterRows(uint8_t type, uint32_t csdw, uint32_t previousWord, FindingList& out) {
    if (type == ch10::Code(T::UartF0) && (csdw & 0x7FFFFFFF) != 0)
        Add(out, Finding::UartReservedNonZero);
    if (type == ch10::Code(T::Ieee1394F0)) {
        // The transaction count in the low 16 bits is compared only when the current body type
        // (the top three bits) is 0 or 1. After a word ending 0x0004, the word 0x20000005 adds the
        // finding and 0x40000005 does not.
        const uint32_t bodyType = csdw >> 29;
        if ((csdw & 0xFFFF) != (previousWord & 0xFFFF) && bodyType <= 1)
            Add(out, Finding::Ieee1394TransactionsDiffer);
    }
    if (type == ch10::Code(T::MessageF0)) CheckMessageSegments(csdw, previousWord, out);
}

}  // namespace

std::span<const DiffersRow> DiffersTable() { return kRows; }

FindingList CheckDiffersFromPrevious(const DiffersInput& in) {
    FindingList out;
    const ch10::PacketHeader& h = in.header;
    if (!in.channelSeen || ch10::IsComputerGenerated(h.dataType)) return out;
    const ch10::PacketHeader& before = in.previous.header;
    if (h.dataType != before.dataType) Add(out, Finding::DataTypeDiffers);
    if (h.DataChecksumType() != before.DataChecksumType())
        Add(out, Finding::ChecksumTypeDiffers);
    // Without a held word, the table rows and the after-row rules are skipped, but the two header
    // findings already added stand.
    if (!in.csdwHeld) return out;
    const uint32_t changed = in.csdw ^ in.previous.csdw;
    for (const DiffersRow& row : kRows)
        if (h.dataType >= ch10::Code(row.firstType) && h.dataType <= ch10::Code(row.lastType) && (changed & row.mask) != 0)
            Add(out, row.finding);
    CheckAfterRows(h.dataType, in.csdw, in.previous.csdw, out);
    return out;
}

}  // namespace vexa
