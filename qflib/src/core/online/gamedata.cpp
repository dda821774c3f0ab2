// TQfGameData: the play-statistics data files.
#include "online/gamedata.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/platform.h"
#include "foundation/debug.h"
#include "foundation/filesafety.h"
#include "foundation/savedstate.h"

namespace
{

// When set, this replaces the platform timer as the clock that every timing method here reads
// through Now.
TQfGameData::TTimerSource gTimerSource = nullptr;

const char kElapsedPrefix[] = "elapsed-time";
// The character count of kElapsedPrefix. Keys are matched on these characters only, and TimerName
// skips one more character after them as a separator.
const size_t kElapsedPrefixLength = 12;

}  // namespace

void TQfGameData::SetTimerSource(TTimerSource source)
{
    // Null restores the platform timer. Set the source before constructing a TQfGameData, because
    // the constructor reads its start time through Now.
    gTimerSource = source;
}

unsigned int TQfGameData::Now()
{
    return gTimerSource ? gTimerSource() : TPlatform::Timer();
}

TQfGameData::TQfGameData() : mStartTime(Now())
{
}

void TQfGameData::SetPath(std::string folder)
{
    mDataPath = std::move(folder);
    // Both paths are rebuilt here and in SetOutputFile, so the two setters may be called in either
    // order. The output file already carries its leading '/': folder "/data" with file "stats.csv"
    // gives "/data/stats.csv".
    mOutputPath = mDataPath + mOutputFile;
    mTimePath = mDataPath + "/time.dat";
}

void TQfGameData::SetOutputFile(std::string name)
{
    // Forces one leading '/': an empty name becomes "/", "a.csv" becomes "/a.csv", and a name
    // already starting with '/' is kept as it is.
    if (name.empty() || name[0] != '/')
        name.insert(name.begin(), '/');
    mOutputFile = name;
    mOutputPath = mDataPath + name;
}

namespace
{

// The time file is exactly its four bytes; any other length is a damaged one.
bool IsWholeTimeFile(const char*, size_t size)
{
    return size == 4;
}

}  // namespace

void TQfGameData::LoadElapsedTime()
{
    if (mTimePath.empty())
        return;
    const TSavedStateRead read = ReadSavedState(str(("::" + mTimePath).c_str()), IsWholeTimeFile);
    // A missing or damaged file leaves mStoredElapsed as it was.
    if (read.mBytes.size() != 4)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(read.mBytes.data());
    // Read low byte first: the bytes 10 27 00 00 (hex) give 0x2710 = 10000.
    mStoredElapsed =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void TQfGameData::SaveElapsedTime()
{
    if (mTimePath.empty())
        return;
    const uint32_t total = ElapsedTime();
    // Stored low byte first, the same order LoadElapsedTime reads back.
    const unsigned char bytes[4] = {static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
                                    static_cast<unsigned char>(total >> 16),
                                    static_cast<unsigned char>(total >> 24)};
    // The same atomic replace as every saved file: a temporary file of a unique name (two
    // running copies never share one), renamed over the old file, which stays as the backup.
    const TSaveResult saved = WriteSavedState(str(("::" + mTimePath).c_str()), bytes, 4, IsWholeTimeFile);
    if (!saved.Ok())
        WriteDbg("Could not save the play time: %s", saved.Describe().c_str());
}

uint32_t TQfGameData::ElapsedTime() const
{
    // Unsigned arithmetic keeps the session time right across a timer wrap. Start 0xFFFFFFF0 and
    // now 0x10 give 0x20 = 32 before the stored total is added.
    return Now() - mStartTime + mStoredElapsed;
}

std::string TQfGameData::GetTimeStamp()
{
    time_t now = time(nullptr);
    struct tm local;
    char text[64] = "";
    // If the conversion fails, the text stays empty and only the prefix is returned.
    if (localtime_r(&now, &local))
        asctime_r(&local, text);
    return std::string("The current date/time is: ") + text;
}

// Escapes a value CSV-style. An embedded quote is doubled, and the field is quoted when it has a
// comma, quote or line break, is empty, or does not start with a digit. So 42 stays bare, -5 is
// quoted, and ab"c becomes "ab""c".
std::string TQfGameData::FormatField(const std::string& value)
{
    std::string doubled;
    doubled.reserve(value.size() + 2);
    bool special = false;
    for (char c : value)
    {
        if (c == '"')
            doubled += '"';
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            special = true;
        doubled += c;
    }
    const bool quoted = special || value.empty() || value[0] < '0' || value[0] > '9';
    return quoted ? "\"" + doubled + "\"" : doubled;
}

void TQfGameData::Write(std::string name, std::vector<std::string> values)
{
    if (mOutputPath.empty())
        return;
    // Record layout: the name, the time stamp text, then each value escaped by FormatField, ending
    // in CR LF. Binary append mode writes that line ending unchanged.
    std::string record = name + "," + GetTimeStamp();
    for (const std::string& value : values)
    {
        record += ',';
        record += FormatField(value);
    }
    record += "\r\n";
    // Never blocks on a named pipe (or anything else that is not a plain file) under its name.
    FILE* file = qfOpenRegularFile(mOutputPath.c_str(), "ab");
    // A file that cannot be opened drops the record without any log entry.
    if (!file)
        return;
    if (fwrite(record.data(), 1, record.size(), file) != record.size())
        WriteDbg("Could not append a record to %s", mOutputPath.c_str());
    fclose(file);
}

int64_t TQfGameData::Reading(const TTimer& timer, uint32_t now)
{
    // The accumulated time plus, while the timer runs, the time since startedAt; the 32-bit
    // difference survives a timer wrap. Accumulated 100, started at 1000 and now 1500 give 600.
    return timer.accumulated + (timer.running ? int64_t(uint32_t(now - timer.startedAt)) : 0);
}

std::string TQfGameData::TimerName(const char* key)
{
    const size_t length = strlen(key);
    // Skips the prefix and one separator character, so "elapsed-time:level" gives "level". A key
    // of 13 characters or fewer gives the empty name.
    return length > kElapsedPrefixLength + 1 ? std::string(key + kElapsedPrefixLength + 1) : std::string();
}

void TQfGameData::UpdateTime(const char* key, const char* value)
{
    if (!key)
        key = "";
    if (!value)
        value = "";
    const uint32_t now = Now();
    TTimer& timer = mTimers[key];
    // A prefixed key sets the named timer's accumulated value from the decimal text and leaves it
    // stopped. Because atoi is used, text that is not a number gives 0.
    if (strncmp(key, kElapsedPrefix, kElapsedPrefixLength) == 0)
    {
        TTimer& named = mTimers[TimerName(key)];
        named.accumulated = atoi(value);
        named.running = false;
        return;
    }
    // Other keys control their own timer. "0" pauses it and keeps what it counted. Any value
    // starting with "restart" zeroes it and starts it. Any other value resumes a stopped timer
    // from its accumulated time and leaves a running one alone.
    if (strcmp(value, "0") == 0)
    {
        if (timer.running)
        {
            timer.accumulated = Reading(timer, now);
            timer.running = false;
        }
    }
    else if (strncmp(value, "restart", 7) == 0)
    {
        timer.accumulated = 0;
        timer.startedAt = now;
        timer.running = true;
    }
    else if (!timer.running)
    {
        timer.startedAt = now;
        timer.running = true;
    }
}

const char* TQfGameData::GetTime(const char* key, const char* value)
{
    // Keys without the prefix get their value back unchanged.
    if (!key || strncmp(key, kElapsedPrefix, kElapsedPrefixLength) != 0)
        return value;
    int64_t reading = Reading(mTimers[TimerName(key)], Now());
    // Clamped to the int range so the %12d conversion cannot wrap.
    if (reading > INT_MAX)
        reading = INT_MAX;
    if (reading < INT_MIN)
        reading = INT_MIN;
    // The text is right-aligned in 12 columns and lives in one static buffer, so the next call
    // overwrites it.
    static char buffer[32];
    snprintf(buffer, sizeof buffer, "%12d", int(reading));
    return buffer;
}

int64_t TQfGameData::TimerReading(const std::string& name) const
{
    auto it = mTimers.find(name);
    // Uses find, so an unknown timer reads 0 without being created, unlike in GetTime and
    // UpdateTime.
    return it == mTimers.end() ? 0 : Reading(it->second, Now());
}

std::string TQfGameData::StateValue(const std::string& key) const
{
    auto it = mStates.find(key);
    return it == mStates.end() ? std::string() : it->second;
}
