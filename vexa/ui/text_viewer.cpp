/*
 * Turns a text file into a viewer command: the words of VISUAL followed by the file, or else
 * xdg-open when an executable one is on PATH. The command is started through the module state's
 * launcher, so tests can record it instead.
 */
#include "ui/text_viewer.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/format.h"
#include "platform/ui/services.h"
#include "ui/ui_module_state.h"

namespace vexa {
namespace {

// Runs of spaces and tabs separate words, with no quoting. So "code  -w" gives {"code", "-w"}, and
// a blank text gives none.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool OnPath(const std::string& name, const std::string& pathVariable) {
    std::size_t start = 0;
    // Using <= lets a trailing ':' yield a final empty entry: "/usr/bin:" checks /usr/bin and then
    // ".".
    while (start <= pathVariable.size()) {
        std::size_t end = pathVariable.find(':', start);
        if (end == std::string::npos) end = pathVariable.size();
        // Built whole rather than assigned "." after: GCC 12 reads that
        // assignment as an overlapping copy and warns.
        const std::string dir = end > start ? pathVariable.substr(start, end - start) : std::string(".");
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::vector<std::string> TextViewerCommand(const std::string& path, const char* visual,
                                           const std::string& pathVariable) {
    std::vector<std::string> argv = SplitAtBlanks(visual != nullptr ? visual : "");
    if (!argv.empty()) {
        argv.push_back(path);
        return argv;
    }
    // An empty PATH skips the search rather than meaning the current directory.
    if (!pathVariable.empty() && OnPath("xdg-open", pathVariable)) return {"xdg-open", path};
    return {};
}

void ShowTextFile(const std::string& path) {
    // An unset PATH is passed as empty, so xdg-open is not looked for.
    const char* pathVariable = std::getenv("PATH");
    std::vector<std::string> argv =
        TextViewerCommand(path, std::getenv("VISUAL"), pathVariable != nullptr ? pathVariable : "");
    if (argv.empty()) {
        ui::AppMessageBox(platform::Format(
            "Can't open '%s': no text viewer found (set VISUAL or install xdg-utils)", path.c_str()));
        return;
    }
    // A viewer that fails to start reports nothing, as the viewer itself would.
    UiState().launchTextViewer(argv);
}

}  // namespace vexa
