// The singleton look-up rule: a program stops on a look-up of something not made.
#include "foundation/singletons.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/debug.h"

namespace
{

std::atomic<TSingletonLookUp> gRule{TSingletonLookUp::kStartUpMakesThem};
std::mutex gRecordLock;
std::vector<std::string> gRecorded;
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

void qfSetSingletonLookUp(TSingletonLookUp rule)
{
    gRule.store(rule);
}

void qfSingletonNotMade(const char* name)
{
    switch (gRule.load())
    {
    case TSingletonLookUp::kMakeOnFirstLookUp: return;
    case TSingletonLookUp::kRecordAndMake:
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        gRecorded.push_back(nameOf(name));
        return;
    }
    case TSingletonLookUp::kStartUpMakesThem: break;
    }
    qfSingletonMissing(name);
}

void qfSingletonMissing(const char* name)
{
    stop(std::string(nameOf(name)) + " was looked up before the start-up made it");
}

std::vector<std::string> qfTakeSingletonsMadeOnLookUp()
{
    std::lock_guard<std::mutex> lock(gRecordLock);
    std::vector<std::string> out;
    out.swap(gRecorded);
    return out;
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
    qfSingletonNotMade(name);
    stop(std::string(nameOf(name)) + " was looked up with no context holding it");
}
