// The texts of a save's outcome: the cause first (as the C library words an errno), then where.
#include "foundation/saveresult.h"

#include <cerrno>
#include <cstring>

namespace
{
// What the program was doing when the step failed, for the log line.
const char* StepText(TSaveResult::eStep step)
{
    switch (step)
    {
    case TSaveResult::kSaved:
        return "saved";
    case TSaveResult::kNoFile:
        return "naming";
    case TSaveResult::kNoContent:
        return "building";
    case TSaveResult::kOpen:
        return "opening";
    case TSaveResult::kWrite:
        return "writing";
    case TSaveResult::kFlush:
        return "flushing";
    case TSaveResult::kSync:
        return "syncing";
    case TSaveResult::kClose:
        return "closing";
    case TSaveResult::kRename:
        return "renaming the new version over";
    case TSaveResult::kLeftAlone:
        return "leaving alone";
    case TSaveResult::kKeepAside:
        return "keeping aside";
    }
    return "saving";
}

// The cause of a failed step that has no errno (only the steps before any file is touched).
const char* CauseWithoutErrno(TSaveResult::eStep step)
{
    return step == TSaveResult::kNoFile ? "the name leads to no file" : "there is nothing to write";
}
}  // namespace

TSaveResult TSaveResult::Saved(const std::string& path)
{
    TSaveResult result;
    result.mPath = path;
    return result;
}

TSaveResult TSaveResult::Failed(eStep step, int error, const std::string& path)
{
    TSaveResult result;
    result.mStep = step;
    // A step on the file that failed without saying why is an input/output error.
    const bool touchesFile = step != kNoFile && step != kNoContent;
    result.mError = error == 0 && touchesFile ? EIO : error;
    result.mPath = path;
    return result;
}

std::string TSaveResult::Describe() const
{
    if (Ok())
        return std::string();
    std::string text = mError ? strerror(mError) : CauseWithoutErrno(mStep);
    if (mStep == kLeftAlone && mChangedSinceRead)
        return text + " (" + mPath +
               " could not be read at start and has changed since; the file and its backup are left "
               "as they are for the next start to read)";
    if (mStep == kLeftAlone)
        return text + " (" + mPath + " could not be read; it is left as it is)";
    if (mStep == kKeepAside)
        return text + " (the damaged " + mPath + " could not be kept aside; it is left as it is)";
    text += " (";
    text += StepText(mStep);
    text += " ";
    text += mPath.empty() ? std::string("the file") : mPath;
    text += ")";
    return text;
}
