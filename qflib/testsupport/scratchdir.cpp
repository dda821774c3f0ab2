/*
 * Makes and removes scratch folders and keeps a process-wide list of the live ones, each paired
 * with the id of the process that made it. MakeScratchFolder picks a base, makes the folder with
 * mkdtemp or, for lower-case names, its own random loop, and records it. RemoveScratchFolder
 * deletes it and drops the record. An exit handler, registered when the first folder is recorded,
 * removes the folders the ending process still holds. TScratchDir wraps the pair around its
 * lifetime and adds file helpers relative to its path.
 */
#include "scratchdir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace
{

bool HasCapitals(const std::string& s)
{
    // Only ASCII capitals count.
    for (char c : s)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

// mkdtemp's random part may hold capitals: the same with lower-case letters and digits only.
std::string MakeLowerCaseFolder(const std::string& base, const std::string& prefix, std::string* error)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    // The upper bound skips the array's terminating NUL, which leaves 36 characters at indices 0
    // to 35.
    std::uniform_int_distribution<int> index(0, static_cast<int>(sizeof kChars) - 2);
    // A name that is already taken is retried, up to 100 times; any other mkdir error ends the
    // loop at once.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string path = base + "/" + prefix + "-";
        for (int i = 0; i < 8; ++i)
            path += kChars[index(pick)];
        if (mkdir(path.c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST)
        {
            if (error)
                *error = "cannot make " + path + ": " + std::strerror(errno);
            return std::string();
        }
    }
    if (error)
        *error = "cannot make a new folder in " + base;
    return std::string();
}

// Folders made and not yet removed, with the process that made each. A program that ends
// through exit() without removing them (a fuzzer at the end of its time, the child of a death
// test, a fixture kept for the whole run) removes its own at exit; a forked child never removes
// its parent's.
struct LiveFolders
{
    std::mutex lock;
    std::vector<std::pair<std::string, pid_t>> folders;
};

LiveFolders& Live()
{
    static LiveFolders* live = new LiveFolders();  // never destroyed: used by the exit handler
    return *live;
}

void RemoveLeftAtExit()
{
    LiveFolders& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // Folders made by a parent before a fork carry the parent's id, so a child that ends leaves
    // them alone. Removal errors are ignored.
    const pid_t self = getpid();
    for (const auto& entry : live.folders)
    {
        std::error_code ec;
        if (entry.second == self)
            std::filesystem::remove_all(entry.first, ec);
    }
    live.folders.clear();
}

std::string Remember(const std::string& path)
{
    if (path.empty())
        return path;
    // The static makes registration happen once, on the first non-empty path.
    static const bool registered = std::atexit(RemoveLeftAtExit) == 0;
    (void)registered;
    LiveFolders& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.folders.emplace_back(path, getpid());
    return path;
}

void Forget(const std::string& path)
{
    LiveFolders& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // Only the first matching entry is dropped.
    for (auto it = live.folders.begin(); it != live.folders.end(); ++it)
    {
        if (it->first == path)
        {
            live.folders.erase(it);
            return;
        }
    }
}

}  // namespace

std::string MakeScratchFolder(const char* prefix, std::string* error, TScratchName name, const char* within)
{
    const char* tmp = within ? within : getenv("TMPDIR");
    // within overrides $TMPDIR, and an unset or empty value falls back to /tmp.
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (name == TScratchName::kLowerCase)
    {
        // This applies to a given base too: a base with capitals is replaced by /tmp.
        if (HasCapitals(base))
            base = "/tmp";
        if (HasCapitals(prefix))
        {
            if (error)
                *error = std::string("the prefix ") + prefix + " has capitals";
            return std::string();
        }
        return Remember(MakeLowerCaseFolder(base, prefix, error));
    }
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
    {
        if (error)
            *error = "cannot make " + pattern + ": " + std::strerror(errno);
        return std::string();
    }
    return Remember(std::string(buf.data()));
}

void RemoveScratchFolder(const std::string& path)
{
    std::error_code ec;
    if (path.empty())
        return;
    // The error code is not checked, so a folder that is already gone is no failure, and the
    // record is dropped either way.
    std::filesystem::remove_all(path, ec);
    Forget(path);
}

TScratchDir::TScratchDir(const char* prefix, TScratchName name, const char* base)
{
    std::string error;
    mPath = MakeScratchFolder(prefix, &error, name, base);
    if (mPath.empty())
        throw std::runtime_error(error);
}

TScratchDir::~TScratchDir()
{
    RemoveScratchFolder(mPath);
}

std::string TScratchDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path p(*this / relative);
    // These std::filesystem calls take no error code, so a failure throws filesystem_error. A
    // stream that fails to open writes nothing, and the path is still returned.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string TScratchDir::Read(const std::string& relative) const
{
    std::ifstream in(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TScratchDir::Exists(const std::string& relative) const
{
    std::error_code ec;
    return std::filesystem::exists(*this / relative, ec);
}

std::string TScratchDir::MakeDir(const std::string& relative) const
{
    std::filesystem::create_directories(*this / relative);
    return *this / relative;
}
