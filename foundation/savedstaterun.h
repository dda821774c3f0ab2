// What the saved files' reads and saves remember for the rest of a run (savedstate.h): the
// reports not handed over yet, the files a read left alone, the damaged files whose bytes a read
// could not keep aside, and the files read since the last look at what would stop their saves.
// It is the run's, not the process's: the foundation's context holds it (foundationcontext.h),
// so a program that starts over on a save folder, or a test, makes a fresh context and starts
// with nothing remembered. It is the saved files' own: only savedstate.cpp, savedstatecauses.cpp
// and savedstatewords.cpp include this, and they read or change it only under its lock.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
#include "foundation/singletons.h"

class TStringTable;

// A file a read of this run left alone: the one that could not be read (the file or its
// backup), why, and which file that was (to tell whether it has changed since).
struct TSavedStateLeftAlone
{
    std::string mUnreadable;
    int mError = 0;
    bool mKnown = false;  // mDevice and mInode name the file that could not be read
    unsigned long long mDevice = 0;
    unsigned long long mInode = 0;
    bool mChanged = false;  // what stands there now is another file, or it can be read now
};

struct TSavedStateRun
{
    std::mutex mLock;
    std::vector<TSavedStateReport> mReports;
    std::map<std::string, TSavedStateLeftAlone> mLeftAlone;  // by the host path of the saved file
    std::vector<std::string> mReadSinceLook;                 // host paths read since CheckSavedStateWritable
    std::set<std::string> mNotKept;  // host paths of damaged files a read of this run could not keep aside
    TStringTable* mWords = nullptr;  // where the lines take their words (SetSavedStateWords)
    TSavedStateSystem mSystem;       // what the look asks of the system (SetSavedStateSystem)
    // While MeasureSavedState runs: what each save would write, by host path.
    std::map<std::string, size_t>* mMeasured = nullptr;
};

// A user's name, or "user <id>" when it has none.
std::string SavedStateUserName(unsigned long uid);
// Writes the report's one line on the standard error: head, the cause as the system words it,
// and the report's words from the table, as the notice tells it of the file alone.
void TellSavedState(const std::string& head, const TSavedStateReport& report);

// The run's memory, on the current foundation context, locked while this lives.
class TLockedRun
{
public:
    TLockedRun() : mRun(*qfHeldSlot(&TFoundationContext::savedState, "TSavedStateRun")), mLock(mRun.mLock) {}
    TSavedStateRun* operator->() { return &mRun; }

private:
    TSavedStateRun& mRun;
    std::lock_guard<std::mutex> mLock;
};
