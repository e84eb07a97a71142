#pragma once
// Whether two names reach one file, so that an output is never opened over
// an input: the same device and inode when the file is there, else the same
// path once symbolic links, "." and ".." are resolved.
#include <cstdint>
#include <string>

namespace platform {

struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string resolved;  // absolute, links and dot components resolved as far as they exist
};

FileIdentity IdentifyFile(const std::string& path);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace platform
