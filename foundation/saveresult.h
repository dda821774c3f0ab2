// The outcome of a save, carried as a value from the file layer up to the code that knows what
// was lost and says so once: which step failed and its errno. Every layer in between passes it
// on unchanged (or names a failure of its own), so the cause that reaches the log is the real
// one ("No space left on device" while writing), not a guess made later.
#pragma once

#include <string>

struct TSaveResult
{
    // The step that failed, in the order a save takes them; kSaved when the new contents are in
    // place.
    enum eStep
    {
        kSaved,
        kNoFile,     // the name leads to no file that can be written
        kNoContent,  // there was nothing to write (a document without a root)
        kOpen,       // the target is no file, or the temporary file beside it could not be made
        kWrite,
        kFlush,
        kSync,
        kClose,
        kRename,  // renaming the temporary file over the target
        // The file (or its backup) is there but could not be read: it is left as it is, and no
        // save replaces what nobody could read (mPath is the one that could not be read)
        kLeftAlone,
        // The damaged version that stands there (the file, or its backup) could not be kept
        // aside, so nothing replaces it (mPath is that damaged file)
        kKeepAside
    };

    eStep mStep = kSaved;
    int mError = 0;     // the errno of the failed step; 0 when saved or when the step has none
    std::string mPath;  // the file that was to be replaced (its host path when known)
    // kLeftAlone: the file a read of this run could not read has changed since (a readable copy
    // was put under its name, or it was removed): it is still left as it is, with its backup, for
    // the next start to read.
    bool mChangedSinceRead = false;

    bool Ok() const { return mStep == kSaved; }

    static TSaveResult Saved(const std::string& path = std::string());
    // A failed step on the file without an errno counts as EIO; kNoFile and kNoContent have none.
    static TSaveResult Failed(eStep step, int error, const std::string& path);

    // For a failed save, the cause followed by the step and the file, e.g.
    // "No space left on device (writing /home/ann/.local/share/game/options.xml)", for a file
    // left alone "Permission denied (/home/ann/.local/share/game/options.xml could not be read; it
    // is left as it is)", and for a damaged one that could not be kept "No space left on device
    // (the damaged /home/ann/.local/share/game/options.xml could not be kept aside; it is left as
    // it is)"; "" when saved.
    std::string Describe() const;
};
