// The findings list against the finding texts as the check sections give
// them, transcribed here apart from the list: every row of the list is one
// of these texts, and every text here is a row of the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/findings/findings.h"

namespace vexa {
namespace {

// One finding text transcribed from the check sections, paired with its error number. The tests
// match these entries against kFindingRows by number and by text together, because a number is not
// unique: 90 appears three times, once for each way its sync pattern is printed.
struct PartsText {
    // The error number this text is raised under. Equal texts under different numbers (17 and 19,
    // or 103 and 106) are separate entries, and a row must carry the same number to match one of
    // them.
    uint32_t number;
    const char* text;  // without "Error N: "; a text given in pieces is joined
};

// Where the sections print a 64-bit value they write "%I64x"; the list's
// formats carry the length their platform needs. Length modifiers aside,
// the texts must agree.
std::string WithoutLengths(const std::string& format) {
    // Group 1 keeps any flags, width and precision after the percent sign. A single length
    // modifier that follows is dropped. The alternation tries ll before l, so "%llx" loses both
    // letters; with l first it would leave "%lx". A conversion with no modifier, such as "%04x",
    // does not match and stays as it is. Being static, the regex is compiled once and reused on
    // every call.
    static const std::regex length("%([-+ #0-9.]*)(I64|ll|l|h)");
    // regex_replace rewrites every match in the string and writes back only the percent sign and
    // group 1. For example, "0x%I64x" becomes "0x%x" and "%-8ld" becomes "%-8d". Both sides of
    // each comparison pass through here, so "%I64d" in the transcription and "%lld" or "%ld" in
    // the list meet as "%d".
    return std::regex_replace(format, length, "%$1");
}

// The transcription is built on the first call as a function-local static and handed out by const
// reference. All three tests read the same vector and never copy it. The order is by error number,
// but no test depends on that order.
const std::vector<PartsText>& Texts() {
    // Numbers missing from this table, such as 7, 22 or 130, are fine only if no catalogue entry
    // with that number is raised. The last test requires the set of numbers here to equal the set
    // of raised catalogue numbers exactly.
    static const std::vector<PartsText> texts = {
        {1, "Packet's Data Checksum invalid; recorded is %02x, computed is %02x \r\n"},
        {2, "Packet's Data Checksum invalid; recorded is %04x, computed is %04x \r\n"},
        {3, "Packet's Data Checksum invalid; recorded is %08x, computed is %08x \r\n"},
        {4, "Found packet with channel ID of %d, at offset 0x%I64x, with invalid Header Checksum, "
             "recorded is 0x%04x, computed is 0x%04x, packet is skipped.\r\n"},
        {5, "current packet's Relative Time Counter of: %.0f, (time diff = %.0f) \r\n         is "
             "more than one second before previous packet's Relative Time Counter of: %.0f\r\n"},
        {6, "Packet's Secondary Header Checksum invalid; recorded is %04x, computed is %04x \r\n"},
        {8, "Packet's Relative Time Counter deviates from Intra-Packet Time Stamp: %I64d\r\n"},
        {11, "Packet contains more than 100 milliseconds worth of data (%20d milsec) \r\n"},
        {12, "Time Packet's Relative Time Count invalid for IRIG-B, previous packet is %.0f, "
              "difference is %.0f (in 10th microsec)\r\n"},
        {13, "Time Packet's Relative Time Count invalid for IRIG-A, previous packet is %.0f, "
              "difference is %.0f (in 10th microsec)\r\n"},
        {14, "Time Packet's Relative Time Count invalid for IRIG-G, previous packet is %.0f, "
              "difference is %.0f (in 10th microsec)\r\n"},
        {15, "Time Packet's Time Format (FMT) is undefined\r\n"},
        {16, "Time in Time Packet is out of range\r\n"},
        {17, "Time in Time Packet has invalid date\r\n"},
        {18, "Time in Time Packet is invalid for non leap year\r\n"},
        {19, "Time in Time Packet has invalid date\r\n"},
        {20, "TOTCHAN differs from previous packet \r\n"},
        {21, "LENGTH differs from previous packet \r\n"},
        {25, "Time in Time Packet is out of range\r\n"},
        {26, "Time in Time Packet invalid for non leap year\r\n"},
        {27, "Time in Time Packet is not on 1 second time mark\r\n"},
        {28, "Time in Time Packet is not on 10th second time mark\r\n"},
        {30, "Non Computer Generated packet occurs before IRIG packet. \r\n"},
        {31, "First data packet is not Computer Generated Data Format 1 Setup Record packet. \r\n"},
        {32, "First packet's Channel ID is not 0. \r\n"},
        {33, "TMATS packet is more than 134,217,728 bytes. \r\n"},
        {34, "Data type is undefined\r\n"},
        {35, "Found packet on channel ID %d of Data Type %d but described in TMATS packet as "
              "Disabled. \r\n"},
        {36, "TMATS info indicates channel ID %d is of Data Type %d (%s) but Packet Header indicates "
              "Data Type is %d (%s). \r\n"},
        {37, "Found packet on channel ID %d of Data Type %d but not described in TMATS packet. \r\n"},
        {38, "This Computer Generated (TMATS/Setup Record) packet comes in after the Time Packet. \r\n"},
        {39, "Expected start of packet sync pattern not found at offset 0x%x, "},
        {40, "Date Format Month and Year available bit differs from previous packet\r\n"},
        {41, "Packet's Sequence number does not loop back\r\n"},
        {42, "Packet's Sequence jumped, previous packet is %d\r\n"},
        {43, "Found packet with channel ID of %d, at offset 0x%I64x, with invalid Packet Length of "
              "%d, packet is skipped.\r\n"},
        {44, "Packet's length exceeded spec\r\n"},
        {45, "Packet's length is not a multiple of 4 \r\n"},
        {46, "Packet's Data length invalid\r\n"},
        {47, "Packet's Data length exceeded Packet's Length\r\n"},
        {48, "Packet's Header Version is Reserved \r\n"},
        {49, "Packet's Data Overflow flag is set\r\n"},
        {50, "Intra-Packet Time Stamp Type bit is set but Secondary Header Present bit is not\r\n"},
        {51, "Time in Time Packet reversed\r\n"},
        {52, "Packet's Relative Time Count Sync Error flag is set\r\n"},
        {53, "Channel Spec's Mode does not indicate any Data Mode \r\n"},
        {54, "Channel Spec's Mode indicate more than one Data Mode \r\n"},
        {55, "Channel Spec's Major Lock Status indicates no status (i.e. reserved status) \r\n"},
        {56, "Channel Spec's Minor Lock Status indicates no status (i.e. reserved status) \r\n"},
        {57, "Channel Spec's Lock Status indicates Major Frame Check (after losing Lock)\r\n"},
        {58, "Channel Spec's Lock Status indicates Minor Frame Check (after losing Lock)\r\n"},
        {59, "Intra-Packet Header bit is set for Throughput Data Mode\r\n"},
        {60, "Intra-Packet Header bit is not set for Unpacked Data Mode\r\n"},
        {61, "Intra-Packet Header bit is not set for Packed Data Mode\r\n"},
        {62, "Bus message time reversed at message %3d \r\n"},
        {63, "Bus Message Count is greater than actual messages\r\n"},
        {64, "Bus Message Count is less than actual messages\r\n"},
        {65, "Embedded Time (ET) differs from previous packet\r\n"},
        {66, "Intra-Packet Header (IPH) differs from previous packet\r\n"},
        {67, "SCR/RTC Sync (SRS) differs from previous packet\r\n"},
        {68, "KLV Metadata (KLV) differs from previous packet\r\n"},
        {69, "on Sub Channel number %d: (MODE = %d) MODE is not the same as MODE of the first channel "
              "in Channel Spec Word \r\n"},
        {70, "on Sub Channel number %d: (TOTCHAN = %d) TOTCHAN is not the same as TOTCHAN of the "
              "first channel in Channel Spec Word \r\n"},
        {71, "on Sub Channel number %d: (SUBCHAN = %d) SUBCHAN number is not in ascending order in "
              "Channel Spec Word \r\n"},
        {72, "on Sub Channel number %d: (TOTCHAN = %d, SUBCHAN = %d), number of TOTCHAN is greater "
              "than last SUBCHAN number in Channel Spec Word \r\n"},
        {73, "Packet's Data Type differs from previous packet\r\n"},
        {74, "Packet's Data Checksum Type differs from previous packet\r\n"},
        {75, "Time Packet's Time Source differs from previous packet\r\n"},
        {76, "Time Format differs from previous packet\r\n"},
        {77, "Leap Year bit differs from previous packet\r\n"},
        {78, "Packet's Data Packing Mode differs from previous packet\r\n"},
        {79, "Packet's Intra-Packet Header bit differs from previous packet\r\n"},
        {80, "Computer generated format 1 IRIG-106 Chapter 10 Data File Version (%02d) is "
              "inconsistent with the version in the TMATS (%02d)\r\n"},
        {81, "Packet's Intra-Packet Header value differs from previous packet\r\n"},
        {82, "SUBCHAN differs from previous packet \r\n"},
        {83, "MODE differs from previous packet \r\n"},
        {84, "FACTOR differs from previous packet \r\n"},
        {85, "Packet's MODE differs from previous packet\r\n"},
        {86, "TYPE of last packet indicates it was the end of a long message but TYPE of this packet "
              "indicates it is middle or end of message \r\n"},
        {87, "TYPE of last packet indicates it was the start or middle of a long message but TYPE of "
              "this packet indicates it is complete or start of message \r\n"},
        {88, "TYPE of current packet indicates it is the end or middle of a long message but COUNTER "
              "of this packet is not equal to COUNTER of last message plus 1 \r\n"},
        {89, "Packet's Intra-Packet Header value differs from previous packet\r\n"},
        {90, "at frame %d: Sync pattern does not match, recorded is %04x%02x, TMATS info is %x \r\n"},
        {90, "at frame %d: Sync pattern does not match, recorded is %04x%04x, TMATS info is %x \r\n"},
        {90, "at frame %d: Sync pattern does not match, recorded is %x, TMATS info is %x \r\n"},
        {91, "at frame %d: Sync pattern does not match but Channel Spec's MI bit is set \r\n"},
        {92, "at frame %d: Sync pattern does not match but Channel Spec's MA bit is set \r\n"},
        {93, "at frame %d: Sync pattern does not match but IPH's Major Lock Status is InLock \r\n"},
        {94, "at frame %d: Sync pattern does not match but IPH's Minor Lock Status is InLock \r\n"},
        {95, "at frame %d: Sync pattern found at begin of packet data but Channel Spec's MI bit is "
              "not set \r\n"},
        {96, "at frame position %d: Frame Relative Time Count recorded (%.0f), \r\n  differs from "
              "time computed (based on TMATS info) (%.0f) , delta = (%.0f) (all expressed in 10th of "
              "microsecond) \r\n"},
        {97, "at frame %d: Bits 31-16 of MSLW IntraPacket TimeStamp are not zero filled = 0x%04x \r\n"},
        {98, "at frame %d: Simulated value is out of order, recorded is %x, computed is %x \r\n"},
        {99, "at frame %d: IPH's Major Lock Status is Reserved \r\n"},
        {100, "at frame %d: IPH's Minor Lock Status is Reserved \r\n"},
        {101, "at frame %d: FID = %d, FID is out of bound \r\n"},
        {102, "at frame %d: FID = %d, FID is out of bound but IPH's Minor Lock Status is InLock \r\n"},
        {103, "at frame %d: FID = %d, FID is out of sequence \r\n"},
        {104, "at frame %d: FID = %d, FID is out of sequence but Minor Lock Status is InLock \r\n"},
        {105, "at frame %d, FID = %d: FID is in sequence but Minor Lock Status is not InLock \r\n"},
        {106, "at frame %d: FID = %d, FID is out of sequence \r\n"},
        {107, "at frame %d: FID = %d, FID is out of sequence but Minor Lock Status is InLock \r\n"},
        {108, "at frame %d, FID = %d: FID is in sequence but Minor Lock Status is not InLock \r\n"},
        {109, "at frame %d: FID = %d, FID is out of sequence \r\n"},
        {110, "at frame %d: FID = %d, FID is out of sequence but Minor Lock Status is InLock \r\n"},
        {111, "at frame %d, FID = %d: FID is in sequence but Minor Lock Status is not InLock \r\n"},
        {112, "at frame %d: FID = %d, FID is out of sequence \r\n"},
        {113, "at frame %d: FID = %d, FID is out of sequence but Minor Lock Status is InLock \r\n"},
        {114, "at frame %d, FID = %d: FID is in sequence but Minor Lock Status is not InLock \r\n"},
        {115, "at frame position %d: Frame ID = %d, Frame Relative Time Count recorded (%.0f), \r\n  "
               "differs from time computed (based on TMATS info) (%.0f), delta = (%.0f) (all expressed "
               "in 10th of microsecond) \r\n"},
        {116, "at frame %d: FID = %d, Bits 31-16 of MSLW IntraPacket TimeStamp are not zero filled = "
               "0x%04x \r\n"},
        {117, "at frame %d: FID = %d, Simulated value is out of order, recorded is %x, computed is %x "
               "\r\n"},
        {118, "Packet contains more than 100 milliseconds worth of data (%20d milsec) \r\n"},
        {119, "ME - Message Error \r\n"},
        {120, "FE - Format \r\n"},
        {121, "TM - Response Timeout \r\n"},
        {122, "LE - Word Count \r\n"},
        {123, "SE - Incorrect Sync Type \r\n"},
        {124, "WE - Invalid Word \r\n"},
        {125, "at message %d, Message Gap Time 1 of %d 10th of microsec is out of bus 1553B spec "
               "limits (4-12 microsec) \r\n"},
        {126, "at message %d, Message Gap Time 2 of %d 10th of microsec is out of bus 1553B spec "
               "limits (4-12 microsec) \r\n"},
        {127, "at message %d, expected byte count of %d is greater than recorded byte count of %d \r\n"},
        {128, "at message %d, expected byte count of %d is less than recorded byte count of %d \r\n"},
        {129, "at message %d, Bits 31-16 of MSLW IntraPacket TimeStamp are not zero filled = 0x%04x "
               "\r\n"},
        {131, "at message %d, Simulated value is out of order, recorded is %x, computed is %x \r\n  "
               "Message %d (%s): \r\n  "},
        {132, "undefined Captured Data Content format\r\n"},
        {133, "Packet's Relative Time Count reversed\r\n"},
        {135, "TYPE indicates this is Complete Message but COUNTER indicates number of messages is 0 "
               "\r\n"},
        {136, "TYPE indicates this is beginning of a Segmented Message but COUNTER is not equal to 1 "
               "\r\n"},
        {137, "TYPE indicates this is not the beginning of a long message but COUNTER is equal to 1 "
               "\r\n"},
        {138, "Packet's Data length does not match with Message Count in Channel Specific Data Word "
               "\r\n"},
        {139, "invalid Ethernet Speed\r\n"},
        {140, "Embedded Time (ET) differs from previous packet\r\n"},
        {141, "Intra-Packet Header (IPH) differs from previous packet\r\n"},
        {142, "SCR/RTC Sync (SRS) differs from previous packet\r\n"},
        {143, "KLV Metadata (KLV) differs from previous packet\r\n"},
        {144, "Embedded Profile and Level (EPL) differs from previous packet\r\n"},
        {145, "Mode (MD) differs from previous packet\r\n"},
        {146, "Type (TP) differs from previous packet\r\n"},
        {147, "SAME differs from previous packet \r\n"},
        {148, "Packet Body Type is undefined \r\n"},
        {149, "Packet Body Type does not agree with Transaction Count \r\n"},
        {150, "Packet Body Type differs from previous packet\r\n"},
        {151, "Invalid Packet Data Type Version: '%d' for File Data Version: '%d'\r\n"},
        {152, "Time Packet's Reserved bits (11-10) in Date Format (DATE) field are not zero filled \r\n"},
        {153, "Time Packet's Time Source (SRC) is undefined\r\n"},
        {154, "Time Packet's RESERVED field (31-12) is not zero filled \r\n"},
        {155, "The first computer generated root index packet does not point to itself. \r\n"},
        {156, "This computer generated root index packet does not point to the previous root index "
               "packet. \r\n"},
        {157, "The last computer generated packet is not a root index packet. \r\n"},
        {158, "Packet Length is less than length of Packet Header, Data Length and Secondary Header "
               "Length combined \r\n"},
        {159, "Recording Index needs to be enabled when Recording Events is enabled. \r\n"},
        {160, "At least one Node Index Packet and one Root Index Packet are required when Recording "
               "Index is enabled. \r\n"},
        {161, "Packet Body Type is 0 or 1 and Transaction Count differs from previous packet\r\n"},
        {162, "This computer generated root index packet has Invalid Index Entry Count '%d'. \r\n"},
        {163, "The total size of Root Index Data Entries is not divisible by Index Entry Count evenly. "
               "\r\n"},
        {164, "Root Index Data Entry size does not equal to 24 while IPDH flag is enabled. \r\n"},
        {165, "Root Index Data Entry size does not equal to 16 while IPDH flag is disabled. \r\n"},
        {166, "Recording Index needs to be enabled with Index Packet(s). \r\n"},
        {168, "The FACTOR bit is not zero when the SAME bit is set \r\n"},
        {169, "The time of the first bus message in a 1553 packet is less than the relative time "
               "counter in the packet header\r\n"},
        {170, "at least one FACTOR to be zero in Channel Spec Word \r\n"},
        {171, "on Sub Channel number %d: SAME has to be zero when SAME of the first channel is zero in "
               "Channel Spec Word \r\n"},
        {172, "Block Status is not indicating an error in the message \r\n"},
        {173, "Channel ID should be 0 for Computer Generated Data Types\r\n"},
        {174, "Channel ID not defined in TMATS\r\n"},
        {175, "Packet Data type is Reserved\r\n"},
        {176, "Reserved field in Channel Specific Data Word is non-zero value.\r\n"},
    };
    // Every caller gets the same instance, so the size compared in the last test is the count of
    // entries above, including each repeat of a number.
    return texts;
}

// Checks the list toward the transcription. Each row needs an entry with the same number and the
// same length-stripped text. Its ready-made line must also be its text with the "Error N: "
// prefix.
TEST(FindingTexts, EveryRowOfTheListIsTheTextOfItsNumber) {
    for (const FindingRow& row : kFindingRows) {
        // The trace is attached to any failure inside this iteration. The failing row is then
        // named, e.g. "<name>, Error 42", without adding output on success.
        SCOPED_TRACE(std::string(row.name) + ", Error " + std::to_string(row.number));
        // found is OR-ed over all entries, so one matching entry is enough. Once it is true, the
        // short-circuit skips the remaining WithoutLengths calls, but the loop still runs to its
        // end.
        bool found = false;
        for (const PartsText& t : Texts())
            found = found || (t.number == row.number && WithoutLengths(t.text) == WithoutLengths(row.text));
        // The raw list text is printed with its length modifiers, as they stand in the list, so a
        // mismatch can be seen against the transcription.
        EXPECT_TRUE(found) << "text in the list: " << row.text;
        // This comparison uses the text as stored, with no length stripping, so row.line must
        // agree with row.text byte for byte. For number 42 that is "Error 42: Packet's Sequence
        // jumped, previous packet is %d\r\n". Wrapping row.line in std::string makes EXPECT_EQ
        // compare contents rather than pointers.
        EXPECT_EQ(std::string(row.line), "Error " + std::to_string(row.number) + ": " + row.text);
    }
}

// Checks the other direction: every transcribed entry must be present in the list. Together with
// the test above, the two collections agree as sets of (number, length-stripped text) pairs. Equal
// counts are left to the test below.
TEST(FindingTexts, EveryTextIsARowOfTheList) {
    for (const PartsText& t : Texts()) {
        bool found = false;
        // The same matching rule as in the first test is applied, so the two directions cannot
        // disagree about what counts as a match.
        for (const FindingRow& row : kFindingRows)
            found = found || (t.number == row.number && WithoutLengths(t.text) == WithoutLengths(row.text));
        // Nothing in the list matched, so there is no row to trace. The message names the
        // transcribed number and text instead.
        EXPECT_TRUE(found) << "Error " << t.number << ": " << t.text;
    }
}

// Ties the transcription to the catalogue: a number has text exactly when its catalogue status is
// anything other than NeverRaised. It also requires that no list row is repeated, and that the
// list has as many rows as the transcription has entries.
TEST(FindingTexts, NumbersWithTextsAreTheRaisedNumbers) {
    // Sets drop repeats, so the three entries for 90 add a single 90 to withText. Repeated numbers
    // are therefore not counted here.
    std::set<uint32_t> withText, raised;
    for (const PartsText& t : Texts()) withText.insert(t.number);
    // Any status other than NeverRaised counts as raised. A catalogue entry listed twice under one
    // number still adds that number once.
    for (const ErrorInfo& e : kErrorCatalogue)
        if (e.status != ErrorStatus::NeverRaised) raised.insert(e.number);
    // Fails both ways. A raised catalogue number with no transcribed text makes the sets differ,
    // and so does a text under a number the catalogue marks NeverRaised or does not list.
    EXPECT_EQ(withText, raised);
    // Keyed by number and raw text, with length modifiers left in. Two rows that differed only in
    // a modifier would therefore count as distinct here, while the matching tests above would
    // treat them as one.
    std::set<std::pair<uint32_t, std::string>> distinct;
    for (const FindingRow& row : kFindingRows) {
        // emplace leaves the set unchanged and returns false in .second when the pair is already
        // present. A second identical row is reported at the point where it occurs.
        EXPECT_TRUE(distinct.emplace(row.number, row.text).second) << "Error " << row.number << " twice";
    }
    // Only rows inserted by emplace are counted, so a repeated row shrinks this size. For example,
    // 90 must appear as three distinct rows in the list to balance its three transcribed entries.
    // With the earlier tests matching each row to an entry and each entry to a row, equal counts
    // rule out extra rows that differ only in a length modifier.
    EXPECT_EQ(distinct.size(), Texts().size());
}

}  // namespace
}  // namespace vexa
