// The run's outputs in one ledger: the written and the failed files, each
// once and in the order they were finished or failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/output_ledger.h"

namespace {

// One note to hand the ledger: a path, and for a failure the error it carries; a note without
// `failed` is a written file.
struct Note {
    std::string path;
    bool failed = false;
    int error = 0;
};

TEST(OutputLedger, WrittenAndFailedInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<std::string> written;
        std::vector<std::string> failed;
        std::vector<int> errors;  // of the failed, in their order
    } cases[] = {
        {"written in order, each once", {{"a"}, {"b"}, {"a"}}, {"a", "b"}, {}, {}},
        {"a written file that fails moves to the failed",
         {{"a"}, {"b"}, {"c", true, 5}, {"a", true, 7}},
         {"b"},
         {"c", "a"},
         {5, 7}},
        {"failed stays failed when written again", {{"a", true, 2}, {"a"}}, {}, {"a"}, {2}},
        {"the first failure is kept", {{"a", true, 2}, {"a", true, 9}}, {}, {"a"}, {2}},
    };
    // Each case starts from a fresh ledger, so no case's notes carry over into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa::OutputLedger ledger;
        for (const Note& n : c.notes) {
            if (n.failed) ledger.NoteFailed({n.path, false, n.error});
            else ledger.NoteWritten(n.path);
        }
        EXPECT_EQ(ledger.Written(), c.written);
        std::vector<std::string> failed;
        std::vector<int> errors;
        // The failed entries are split into paths and errors so each can be compared, in order,
        // with the case's two lists.
        for (const auto& f : ledger.Failed()) {
            failed.push_back(f.path);
            errors.push_back(f.error);
        }
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(errors, c.errors);
        // AllWritten must hold exactly when no file failed: the first case, with nothing failed,
        // expects true; the other three expect false.
        EXPECT_EQ(ledger.AllWritten(), c.failed.empty());
        // Clear must empty both lists, the written and the failed.
        ledger.Clear();
        EXPECT_TRUE(ledger.Written().empty());
        EXPECT_TRUE(ledger.Failed().empty());
    }
}

}  // namespace
