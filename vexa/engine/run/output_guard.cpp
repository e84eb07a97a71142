/*
 * Lists the files a run will read and write, and refuses the run before anything is opened. A run
 * is refused if an output is an input, or if two recordings claim one output. Inputs are indexed
 * by device and inode when they exist, and by resolved path otherwise, so each output costs one
 * look-up. Space Delimited listings, whose channel suffix is known only later, are matched by
 * prefix against the input paths and against the entries already in each output directory. A
 * refusal comes back as text to show; empty means the plan may run.
 */
#include "engine/run/output_guard.h"

#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/directory.h"
#include "platform/file_identity.h"
#include "platform/path.h"

namespace vexa {
namespace {

constexpr const char* kListingTag = "_chan";

// Every recording adds its log, summary and TMATS text paths. Space Delimited also adds the log
// path plus "TMATS" and keeps the log path as a listing stem.
void AddNames(RunFilePlan& plan, const OutputNames& names, const std::string& source, bool spaceDelimited) {
    plan.outputs.push_back({names.outputPath, source});
    plan.outputs.push_back({names.summaryPath, source});
    plan.outputs.push_back({names.tmatsTextPath, source});
    if (!spaceDelimited) return;
    plan.outputs.push_back({names.outputPath + "TMATS", source});
    plan.listingStems.push_back({names.outputPath, source});
}

// The inputs by what identifies them, so that each output costs one look-up.
class InputIndex {
public:
    explicit InputIndex(const std::vector<std::string>& inputs) {
        for (const std::string& input : inputs) {
            const platform::FileIdentity id = platform::IdentifyFile(input);
            // An existing input is keyed by device and inode, so a different path to the same file
            // still matches. A missing input is keyed by its resolved path. For a duplicate key,
            // emplace keeps the first input.
            if (id.exists) byInode_.emplace(std::make_pair(id.device, id.inode), &input);
            else missingByPath_.emplace(id.resolved, &input);
            // Every input is also listed by path, so that CheckListings can test each input's
            // name.
            byPath_.emplace(id.resolved, &input);
        }
    }
    const std::string* Find(const platform::FileIdentity& id) const {
        // An existing output matches an input of the same file, or a missing input whose path
        // resolved the same way.
        if (id.exists) {
            auto it = byInode_.find({id.device, id.inode});
            if (it != byInode_.end()) return it->second;
            auto missing = missingByPath_.find(id.resolved);
            return missing == missingByPath_.end() ? nullptr : missing->second;
        }
        // An output that does not exist can only match by resolved path.
        auto it = byPath_.find(id.resolved);
        return it == byPath_.end() ? nullptr : it->second;
    }
    const std::unordered_map<std::string, const std::string*>& ByPath() const { return byPath_; }

private:
    std::map<std::pair<uint64_t, uint64_t>, const std::string*> byInode_;
    std::unordered_map<std::string, const std::string*> missingByPath_;
    std::unordered_map<std::string, const std::string*> byPath_;
};

std::string OverwriteText(const std::string& output, const std::string& input) {
    return "The output file '" + output + "' is the input '" + input +
           "'. Nothing was written: choose another output directory or file name.";
}

// "stem_chan" followed by digits only: the prefix, else empty.
std::string ListingPrefix(const std::string& name) {
    // Example: "run_chan12" trims to end 8, and the five chars before it are "_chan", so
    // "run_chan" is returned. "run_chan" has no digits, so end equals the size and the result is
    // empty.
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    const std::size_t tag = std::char_traits<char>::length(kListingTag);
    if (end == name.size() || end < tag || name.compare(end - tag, tag, kListingTag) != 0) return {};
    return name.substr(0, end);
}

// The listings are named once their channels are read: an input under such
// a name (by its path, or an entry there that is the input) is refused.
std::string CheckListings(const std::vector<PlannedOutput>& stems, const InputIndex& inputs) {
    namespace fs = std::filesystem;
    // Grouped by resolved directory: each stem's file name plus "_chan" is the prefix its listings
    // will carry.
    std::map<std::string, std::set<std::string>> prefixesByDir;
    for (const PlannedOutput& stem : stems) {
        const fs::path resolved = platform::IdentifyFile(stem.path).resolved;
        prefixesByDir[resolved.parent_path().string()].insert(resolved.filename().string() + kListingTag);
    }
    // First pass: an input path, even one that does not exist yet, that has a future listing's
    // name.
    for (const auto& [path, input] : inputs.ByPath()) {
        const fs::path p(path);
        auto dir = prefixesByDir.find(p.parent_path().string());
        if (dir != prefixesByDir.end() && dir->second.count(ListingPrefix(p.filename().string())))
            return OverwriteText(path, *input);
    }
    // Second pass: an entry already in an output directory under a listing name that is one of the
    // inputs by identity.
    for (const auto& [dir, prefixes] : prefixesByDir) {
        for (const auto& entry : platform::ListDirectory(dir)) {
            if (!prefixes.count(ListingPrefix(entry.name))) continue;
            if (const std::string* input = inputs.Find(platform::IdentifyFile(entry.path)))
                return OverwriteText(entry.path, *input);
        }
    }
    return {};
}

}  // namespace

RunFilePlan PlanRunFiles(const CRunConfig& config, const std::string& outputDir, const std::string& outputFile,
                         const std::string& tmats, bool spaceDelimited) {
    RunFilePlan plan;
    // The TMATS argument names an input file unless it is empty or the internal-TMATS marker.
    if (!tmats.empty() && tmats != kUseInternalTmats) plan.inputs.push_back(tmats);
    // Input type 1 is one source with a log name as given; without that name, no outputs are
    // planned.
    if (config.inputType == 1) {
        // A recorder source is not listed as an input.
        if (!config.sourceIsRecorder) plan.inputs.push_back(config.sourcePath);
        if (!outputFile.empty())
            AddNames(plan, MakeOutputNames(outputDir, outputFile, OutputNaming::LogNameAsGiven), config.sourcePath,
                     spaceDelimited);
        return plan;
    }
    // Otherwise each source file gets output names derived from its own path.
    for (const std::string& source : config.sourceFiles) {
        if (!config.sourceIsRecorder) plan.inputs.push_back(source);
        AddNames(plan, MakeOutputNames(outputDir, source), source, spaceDelimited);
    }
    return plan;
}

std::string CheckRunFiles(const RunFilePlan& plan) {
    const InputIndex inputs(plan.inputs);
    // Outputs are claimed by resolved path, so two spellings of one file collide.
    std::unordered_map<std::string, const PlannedOutput*> claimed;
    for (const PlannedOutput& output : plan.outputs) {
        const platform::FileIdentity id = platform::IdentifyFile(output.path);
        if (const std::string* input = inputs.Find(id)) return OverwriteText(output.path, *input);
        auto [it, fresh] = claimed.emplace(id.resolved, &output);
        // The same recording naming one output twice is not refused; only two different recordings
        // are.
        if (!fresh && it->second->source != output.source)
            return "The recordings '" + it->second->source + "' and '" + output.source + "' would both write '" +
                   output.path + "'. Nothing was written: rename one or validate them apart.";
    }
    // The listing prefixes are checked only once every fixed output has passed.
    return CheckListings(plan.listingStems, inputs);
}

}  // namespace vexa
