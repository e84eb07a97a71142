// Every export of the library with an allocation refused at each point of
// its work in turn: the call returns, with its failure value or its normal
// result, and the next call is unharmed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/refused_allocations.h"
#include "tests/tessin/pcm_test_support.h"
#include "tests/tessin/sample_file_writer.h"
#include "tessin.h"

namespace {

using namespace servicestest;

using refusal::Export;
using refusal::Sweep;

// Its TMATS source holds one recorder channel, one PCM format link, one measurement and one bus,
// all built on BaseFormat.
class CBoundary : public PcmTest {
protected:
    ch10fix::TmatsAttributes Source() {
        ch10fix::TmatsAttributes a = BaseFormat();
        a.Add("R-1\\N", "1").Add("R-1\\TK1-1", "3").Add("R-1\\CHE-1", "T").Add("R-1\\CDT-1", "PCMIN");
        a.Add("R-1\\PDLN-1", "FMT1").Add("D-1\\MN\\N-1", "1").Add("D-1\\MN-1-1", "M1");
        a.Add("D-1\\MF-1-1", "5").Add("D-1\\MFM-1-1", "FW").Add("C-1\\MN1", "FIRST");
        a.Add("B-1\\DLN", "BUS").Add("B-1\\BNA-1", "B").Add("B-1\\BT-1", "1553").Add("B-1\\MN-1-1-1", "BM");
        return a;
    }
};

TEST_F(CBoundary, TmatsServices) {
    std::string path = Write("source.tmt", Source());
    std::string text = ch10fix::ReadText(path);
    std::vector<char> buf(4096);
    PCM_FORMAT_INFO* formats = nullptr;
    // The source must parse to exactly one format before anything is swept.
    ASSERT_EQ(GetPCMFormatInfo(path.c_str(), &formats), 1) << GetErrMsg();
    std::vector<PCM_FORMAT_INFO> kept(formats, formats + 1);  // WriteTMATS' input outlives the result
    std::string written = dir_.File("written.tmt");
    const Export exports[] = {
        {"GetPCMFormatInfo",
         [&] {
             PCM_FORMAT_INFO* f = nullptr;
             int r = GetPCMFormatInfo(path.c_str(), &f);
             // Both results are packed into one number, r x 10 plus what the free returns: r = 1
             // with a free of 0 gives 10, and the failure value -10 stands for r = -1 with a free
             // of 0.
             return int64_t{r} * 10 + FreePCMFormatInfo();
         },
         -10},
        {"GetParametersFromTMATS", [&] { return GetParametersFromTMATS(path.c_str(), buf.data(), 4096); }, -1},
        {"GetTMATSConfigInfo", [&] { return GetTMATSConfigInfo(path.c_str(), buf.data(), 4096); }, -1},
        {"ProcessTMATS",
         [&] {
             // All output pointers are null; a refused call is expected to answer 0xFFFFFFFF.
             uint64_t r = ProcessTMATS(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
             // Freed on every call, so each call of the sweep starts with no format info held.
             FreePCMFormatInfo();
             return static_cast<int64_t>(r);
         },
         int64_t{0xFFFFFFFF}},
        {"process_tmats_packet",
         [&] {
             char error[512] = "";
             // Only whether a pointer came back is compared, so a refusal must give null, which
             // the failure value 0 stands for.
             return int64_t{process_tmats_packet(text.c_str(), static_cast<int>(text.size()), error, nullptr) !=
                            nullptr};
         },
         0},
    };
    // The exports are swept one after another, each through every allocation point it reaches.
    for (const Export& e : exports) Sweep(e);
    // Kept from a result that is still the library's: WriteTMATS reads it.
    Sweep({"WriteTMATS", [&] { return int64_t{WriteTMATS(written.c_str(), kept.data(), 1)}; }, -1});
    // Frees the format info from the first GetPCMFormatInfo call, which `kept` was copied from,
    // once WriteTMATS no longer reads it; 0 is expected.
    EXPECT_EQ(FreePCMFormatInfo(), 0);
}

TEST_F(CBoundary, ExportData) {
    ::mkdir(dir_.File("in").c_str(), 0755);
    ::mkdir(dir_.File("in/list").c_str(), 0755);
    exporttest::SampleFile f;
    f.timeBase = 86400000000LL;
    // Two samples, with values 1 and 2.
    f.samples = {{0, 1}, {1000000, 2}};
    // Only P has a data file; Q in the list has none.
    ASSERT_TRUE(exporttest::WriteSampleFile(dir_.File("in/list/P_M.DAT"), f));
    std::string list = WriteText("list.txt", "P\nQ\n");
    std::string out = dir_.File("out.csv");
    std::string in = dir_.File("in");
    Sweep({"ExportData",
           [&] {
               // Exports from "in" to out.csv between the two time strings, with a step of 1000000
               // and the names in list.txt.
               return int64_t{ExportData(in.c_str(), out.c_str(), "001:00:00:00:000000",
                                         "001:00:00:02:000000", 1000000, list.c_str())};
           },
           -1});
}

// Covers a single recording and the first file of a numbered two-file set, each swept separately.
TEST_F(CBoundary, RecordingInput) {
    std::string plain = WriteText("plain.ch10", std::string(64, 'x'));
    std::string set = dir_.File("D0000001.ch10");
    WriteText("D0000001.ch10", std::string(32, 'a'));
    WriteText("D0000002.ch10", std::string(32, 'b'));
    for (const std::string& path : {plain, set}) {
        Sweep({path.c_str(),
               [&] {
                   // Any call's failure is the sequence's; a descriptor lost
                   // to a refusal would show as a changed handle.
                   int64_t size = iSize(path.c_str(), 0);
                   int h = iOpen(path.c_str(), 0);
                   char buf[80];
                   // Steps after a failed open are skipped and take -1, so that one failure still
                   // shows.
                   int64_t at = h >= 0 ? iGoto(h, 8, 0, 0) : -1;
                   int got = h >= 0 ? iRead(h, buf, sizeof buf) : -1;
                   // The handle is closed before the result is judged, so no descriptor stays open
                   // between calls.
                   if (h >= 0) iClose(h);
                   // Any failed step collapses to -1, the declared failure value.
                   if (size < 0 || h < 0 || at < 0 || got < 0) return int64_t{-1};
                   // The four results are packed into one number: handle 3, size 64, position 8
                   // and 56 bytes read would give 3,064,008,056, so a changed handle shows in the
                   // billions.
                   return h * int64_t{1000000000} + size * 1000000 + at * 1000 + got;
               },
               -1});
    }
}

// The two calls that only set or hand back state, for the whole list.
TEST_F(CBoundary, InputTypeAndMessage) {
    Sweep({"set_input_file_type", [] { return int64_t{set_input_file_type(0)}; }, -1});
    // Only whether a message pointer comes back is compared; the failure value 0 stands for null.
    Sweep({"GetErrMsg", [] { return int64_t{GetErrMsg() != nullptr}; }, 0});
}

}  // namespace
