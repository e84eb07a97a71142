/*
 * Builds a FileIdentity from stat's device and inode plus a resolved path; SameFile compares
 * device and inode when both files exist, and paths otherwise.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <filesystem>

namespace platform {

FileIdentity IdentifyFile(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = static_cast<uint64_t>(st.st_dev);
        id.inode = static_cast<uint64_t>(st.st_ino);
    }
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    // When resolving fails, the absolute path is only tidied lexically.
    if (ec) resolved = std::filesystem::absolute(path, ec).lexically_normal();
    id.resolved = resolved.string();
    return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    // Two empty resolved paths never count as one file.
    return !a.resolved.empty() && a.resolved == b.resolved;
}

}  // namespace platform
