// A look-up of a singleton not made, or with no context to hold it, stops the program; and the
// record of the start-up's and the shut-down's steps.
#include "foundation/singletons.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/debug.h"

namespace
{

std::mutex gRecordLock;
std::atomic<bool> gRecordLifetime{false};
std::vector<std::string> gLifetime;

const char* nameOf(const char* name)
{
    return name ? name : "?";
}

// Writes the line to the debug output and standard error, then aborts.
[[noreturn]] void stop(const std::string& line)
{
    WriteDbg("%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
}

}  // namespace

void qfSingletonNotMade(const char* name)
{
    stop(std::string(nameOf(name)) + " was looked up before the start-up made it");
}

void qfRecordLifetime(bool on)
{
    gRecordLifetime.store(on);
}

void qfNoteLifetime(const char* verb, const char* name)
{
    if (!gRecordLifetime.load())
        return;
    std::lock_guard<std::mutex> lock(gRecordLock);
    gLifetime.push_back(std::string(verb ? verb : "?") + " " + (name ? name : "?"));
}

std::vector<std::string> qfTakeLifetimeRecord()
{
    std::lock_guard<std::mutex> lock(gRecordLock);
    std::vector<std::string> out;
    out.swap(gLifetime);
    return out;
}

void qfContextTwice(const char* kind)
{
    stop(std::string("a second ") + nameOf(kind) + " was made while one lives");
}

void qfNoContext(const char* name)
{
    stop(std::string(nameOf(name)) + " was looked up with no context holding it");
}
