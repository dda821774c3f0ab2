// TFile handles, disk files, folder listings and the qf_* functions. Name translation and the
// resource scan are in resmap.cpp.
#include "foundation/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "foundation/filesafety.h"
#include "foundation/memfile.h"
#include "foundation/pack.h"

// ---------------------------------------------------------------------------------------------
// Host paths

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

void SyncFolderOf(const std::string& path)
{
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// ---------------------------------------------------------------------------------------------
// TDiskFileData

namespace
{
size_t DefaultWrite(const void* data, size_t n, FILE* file)
{
    return fwrite(data, 1, n, file);
}
TDiskFileData::TWriteFunction gWrite = DefaultWrite;
}  // namespace

void TDiskFileData::SetWriteFunction(TWriteFunction write)
{
    gWrite = write ? write : DefaultWrite;
}

TDiskFileData::TDiskFileData()
    : mFile(nullptr), mLastByte(-1), mError(0), mFailedStep(TSaveResult::kSaved), mSynced(false)
{
}

TDiskFileData::~TDiskFileData()
{
    Close();
}

// open(2) of a path that must be a regular file, never blocking: the open itself is
// non-blocking (a named pipe without a writer would wait for one, and one without a reader
// refuses a write open), anything but a regular file is closed again at once, and only then is
// the descriptor made blocking for ordinary reads and writes. -1 with errno set otherwise.
static int OpenRegularDescriptor(const char* path, int flags, mode_t perms = 0)
{
    struct stat st;
    // Asked first so that a device is never opened at all (opening some has side effects).
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
    {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, perms);
    if (fd < 0)
        return -1;
    // Checked again on what was opened: the name may have been replaced in between.
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode))
    {
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FILE* qfOpenRegularFile(const char* path, const char* mode)
{
    if (!path || !mode)
    {
        errno = EINVAL;
        return nullptr;
    }
    const bool append = mode[0] == 'a';
    const int fd = append ? OpenRegularDescriptor(path, O_WRONLY | O_APPEND | O_CREAT, 0666)
                          : OpenRegularDescriptor(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, append ? "ab" : "rb");
    if (!file)
    {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

static mode_t CurrentUmask()
{
    // Read it from /proc when possible: setting and restoring it would race with other threads
    // creating files in between.
    if (FILE* status = fopen("/proc/self/status", "r"))
    {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, status))
            found = sscanf(line, "Umask: %o", &mask) == 1;
        fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool TDiskFileData::Open(str location, eFileMode mode)
{
    Close();
    mOpenFailure = TSaveResult();
    if (location.length() == 0)
        return false;
    const char* path = location.c_str();

    if (mode == kFileWrite || mode == kFileWriteText)
    {
        // Replace mode: write a temporary file beside the target and rename it over the target
        // on Close, so a failed save never destroys the previous contents. Only a folder itself
        // is in the way: a link (to a folder too) is replaced, never followed.
        struct stat st;
        bool exists = lstat(path, &st) == 0;
        std::string target(path, location.length());
        if (exists && S_ISDIR(st.st_mode))
        {
            mOpenFailure = TSaveResult::Failed(TSaveResult::kOpen, EISDIR, target);
            return false;
        }
        const std::string folder = FolderOf(target);
        std::string temp = folder + (folder == "/" ? "" : "/") + kTempPrefix + "XXXXXX";
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd < 0)
        {
            // The save cannot even start (a full disk, a read-only folder): its cause counts.
            mOpenFailure = TSaveResult::Failed(TSaveResult::kOpen, errno, target);
            return false;
        }
        // The lock tells a start-up sweep that this temporary file belongs to a live save; it
        // goes with the descriptor, so a killed save leaves an unlocked file behind.
        flock(fd, LOCK_EX | LOCK_NB);
        // A replaced plain file keeps its own permission bits (never set-id ones). A new file
        // is private to the user, as the folders made for it are (0600, within the umask); so
        // is one that takes the place of a link or of anything else: what a link points to (a
        // device open to everyone, say) says nothing about the file that replaces the link.
        struct stat own;
        const bool replacesPlainFile = lstat(path, &own) == 0 && S_ISREG(own.st_mode);
        mode_t perms = replacesPlainFile ? (own.st_mode & 0777) : (0600 & ~CurrentUmask());
        fchmod(fd, perms);
        mFile = fdopen(fd, "wb");
        if (!mFile)
        {
            mOpenFailure = TSaveResult::Failed(TSaveResult::kOpen, errno, target);
            close(fd);
            unlink(name.data());
            return false;
        }
        mTarget = target;
        mTempPath = name.data();
        mError = 0;
        mFailedStep = TSaveResult::kSaved;
        mSynced = false;
        return true;
    }

    // Only regular files: a named pipe or a device under a resource's or a saved file's name
    // must not hang the program or feed it without end.
    const char* fmode = (mode == kFileAppend || mode == kFileAppendText) ? "ab" : "rb";
    mFile = qfOpenRegularFile(path, fmode);
    return mFile != nullptr;
}

void TDiskFileData::Close()
{
    // A save closed without asking for its outcome still leaves a line when it failed; a
    // caller that commits reports the failure itself.
    const TSaveResult saved = Commit();
    if (!saved.Ok())
        WriteDbg("Could not save file: %s", saved.Describe().c_str());
}

bool TDiskFileData::Step(TSaveResult::eStep which, bool done)
{
    if (!done && mFailedStep == TSaveResult::kSaved)
    {
        mFailedStep = which;
        mError = errno;
    }
    return done;
}

bool TDiskFileData::Sync()
{
    if (mSynced)
        return true;
    errno = 0;
    bool ok = Step(TSaveResult::kFlush, fflush(mFile) == 0);
    errno = 0;
    ok = Step(TSaveResult::kSync, fsync(fileno(mFile)) == 0) && ok;
    mSynced = ok;
    return ok;
}

bool TDiskFileData::Ready()
{
    if (!mFile || mTempPath.empty())
        return mFile != nullptr;
    Sync();
    return mFailedStep == TSaveResult::kSaved;
}

TSaveResult TDiskFileData::Commit()
{
    if (!mFile)
        return TSaveResult::Saved();
    if (mTempPath.empty())
    {
        fclose(mFile);
        mFile = nullptr;
        mLastByte = -1;
        return TSaveResult::Saved();
    }
    // Every step runs; the first one that fails names the cause (a failed write's own errno,
    // kept since the write, comes first: the later steps may well succeed). Before these steps
    // only a write can have failed; a Ready since the last write has flushed and synced already.
    bool ok = mFailedStep == TSaveResult::kSaved;
    ok = Sync() && ok;
    errno = 0;
    ok = Step(TSaveResult::kClose, fclose(mFile) == 0) && ok;
    mFile = nullptr;
    if (ok)
    {
        errno = 0;
        ok = Step(TSaveResult::kRename, rename(mTempPath.c_str(), mTarget.c_str()) == 0);
    }
    TSaveResult result = TSaveResult::Saved(mTarget);
    if (ok)
        SyncFolderOf(mTarget);
    else
    {
        unlink(mTempPath.c_str());
        result = TSaveResult::Failed(mFailedStep, mError, mTarget);
    }
    ForgetSave();
    return result;
}

void TDiskFileData::ForgetSave()
{
    mTempPath.clear();
    mTarget.clear();
    mError = 0;
    mFailedStep = TSaveResult::kSaved;
    mSynced = false;
    mLastByte = -1;
}

void TDiskFileData::Discard()
{
    if (!mFile)
        return;
    fclose(mFile);
    mFile = nullptr;
    if (!mTempPath.empty())
        unlink(mTempPath.c_str());
    ForgetSave();
}

int TDiskFileData::RemoveStaleTemporaries(const std::string& folder)
{
    if (folder.empty())
        return 0;
    int removed = 0;
    TDirectorySearch search(folder.c_str());
    str name;
    const size_t prefixLength = strlen(kTempPrefix);
    while (search.GetNextFile(&name, nullptr))
    {
        // mkstemp's names: the prefix and six more characters.
        if (name.length() != prefixLength + 6 || strncmp(name.c_str(), kTempPrefix, prefixLength))
            continue;
        const std::string path = folder + "/" + name.c_str();
        // Never blocks: a named pipe under such a name is no save of ours and is left alone.
        int fd = OpenRegularDescriptor(path.c_str(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A save in progress (in this or another running copy) holds the lock.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0)
        {
            WriteDbg("Removed %s, left by an interrupted save", path.c_str());
            ++removed;
        }
        close(fd);
    }
    return removed;
}

void TDiskFileData::Unget()
{
    if (mFile && mLastByte >= 0)
        ungetc(mLastByte, mFile);
    mLastByte = -1;
}

int TDiskFileData::Seek(long offset, eFileSeek origin)
{
    if (!mFile)
        return -1;
    int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekEnd ? SEEK_END : SEEK_CUR;
    mLastByte = -1;
    return fseek(mFile, offset, whence) == 0 ? 0 : -1;
}

unsigned long TDiskFileData::Size()
{
    if (!mFile)
        return 0;
    long here = ftell(mFile);
    if (fseek(mFile, 0, SEEK_END) != 0)
        return 0;
    long end = ftell(mFile);
    fseek(mFile, here < 0 ? 0 : here, SEEK_SET);
    return end < 0 ? 0 : (unsigned long)end;
}

long TDiskFileData::Tell()
{
    return mFile ? ftell(mFile) : 0;
}

unsigned long TDiskFileData::Read(void* buffer, unsigned long n)
{
    if (!mFile || !buffer || n == 0)
        return 0;
    size_t got = fread(buffer, 1, n, mFile);
    if (got > 0)
        mLastByte = static_cast<unsigned char*>(buffer)[got - 1];
    return got;
}

unsigned long TDiskFileData::Write(const void* buffer, unsigned long n)
{
    if (!mFile || !buffer || n == 0)
        return 0;
    errno = 0;
    size_t put = gWrite(buffer, n, mFile);
    mSynced = false;
    if (put < n && mFailedStep == TSaveResult::kSaved)
    {
        mFailedStep = TSaveResult::kWrite;
        mError = errno;
    }
    return put;
}

bool TDiskFileData::AtEOF()
{
    return !mFile || feof(mFile);
}

// ---------------------------------------------------------------------------------------------
// TFile

TFile::TFile() : mData(nullptr)
{
}

TFile::~TFile()
{
    Close();
}

void TFile::Close()
{
    delete mData;
    mData = nullptr;
}

void TFile::Discard()
{
    if (TDiskFileData* disk = dynamic_cast<TDiskFileData*>(mData))
        disk->Discard();
    Close();
}

bool TFile::Ready()
{
    TDiskFileData* disk = dynamic_cast<TDiskFileData*>(mData);
    return mOpenFailure.Ok() && disk && disk->Ready();
}

TSaveResult TFile::Commit()
{
    TSaveResult result = mOpenFailure;
    if (TDiskFileData* disk = dynamic_cast<TDiskFileData*>(mData))
        result = disk->Commit();
    Close();
    mOpenFailure = TSaveResult();
    return result;
}

void qfMakeFoldersAbove(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0)
            mkdir(folder.c_str(), 0700);
    }
}

// Creates the missing folders of a write path below the user or common folder: that folder
// itself (and its missing parents) first, then the rest one "/"-separated level at a time. Saved
// state is the user's own, so every folder made is private to the user (0700). Paths elsewhere
// are left alone.
static void MakeFoldersFor(const std::string& path)
{
    bool below = false;
    for (const str* dir : {&TFile::mUserDir, &TFile::mCommonDir})
    {
        std::string d(dir->c_str(), dir->length());
        if (!d.empty() && path.size() > d.size() + 1 && path.compare(0, d.size(), d) == 0 &&
            path[d.size()] == '/')
        {
            below = true;
            break;
        }
    }
    if (below)
        qfMakeFoldersAbove(path);
}

bool TFile::Open(str name, eFileMode mode)
{
    Close();
    mOpenFailure = TSaveResult();
    const bool replacing = mode == kFileWrite || mode == kFileWriteText;
    str location = TranslateResource(name, mode < kFileWrite);
    if (location.length() == 0)
    {
        if (replacing)
            mOpenFailure = TSaveResult::Failed(TSaveResult::kNoFile, 0, name.c_str());
        return false;
    }
    // Only the map holds pack and memory locations: disk paths that would start with "@" or
    // "&" are stored with a leading "./" (see resmap.cpp), so the first byte decides safely.
    const char first = location.c_str()[0];
    TFileData* data;
    if (first == '@')
        data = new TFlatFile();
    else if (first == '&')
        data = new TMemoryFile();
    else
    {
        if (mode >= kFileWrite)
            MakeFoldersFor(std::string(location.c_str(), location.length()));
        data = new TDiskFileData();
    }
    if (!data->Open(location, mode))
    {
        if (TDiskFileData* disk = dynamic_cast<TDiskFileData*>(data))
            mOpenFailure = disk->OpenFailure();
        else if (replacing)
            mOpenFailure =
                TSaveResult::Failed(TSaveResult::kOpen, EROFS, location.c_str());  // a pack or memory file
        delete data;
        return false;
    }
    mData = data;
    return true;
}

unsigned long TFile::Read(void* buffer, unsigned long n)
{
    return mData ? mData->Read(buffer, n) : 0;
}

unsigned long TFile::Write(const void* buffer, unsigned long n)
{
    return mData ? mData->Write(buffer, n) : 0;
}

int TFile::Seek(long offset, eFileSeek origin)
{
    return mData ? mData->Seek(offset, origin) : -1;
}

unsigned long TFile::Size()
{
    return mData ? mData->Size() : 0;
}

long TFile::Tell()
{
    return mData ? mData->Tell() : -1;
}

void TFile::Unget()
{
    if (mData)
        mData->Unget();
}

bool TFile::AtEOF()
{
    return mData ? mData->AtEOF() : true;
}

// ---------------------------------------------------------------------------------------------
// TDirectorySearch

TDirectorySearch::TDirectorySearch(const char* path) : mDir(nullptr), mPath(path ? path : "")
{
    if (path)
        mDir = opendir(path);
}

TDirectorySearch::~TDirectorySearch()
{
    if (mDir)
        closedir(static_cast<DIR*>(mDir));
}

bool TDirectorySearch::GetNextFile(str* name, bool* isFolder)
{
    while (mDir)
    {
        struct dirent* e = readdir(static_cast<DIR*>(mDir));
        if (!e)
        {
            closedir(static_cast<DIR*>(mDir));
            mDir = nullptr;
            return false;
        }
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        // A folder is what the entry's type says: a symbolic link is never one, whatever it
        // leads to. File systems that leave the type unknown are asked about the entry itself
        // (the link, not what it leads to).
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN)
        {
            struct stat st;
            const std::string full = mPath + "/" + e->d_name;
            folder = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder && !isFolder)
            continue;
        if (isFolder)
            *isFolder = folder;
        if (name)
            *name = str(e->d_name);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// qf_* functions

TFile* qf_open(const char* name, eFileMode mode)
{
    if (!name)
        return nullptr;
    TFile* h = new TFile();
    if (!h->Open(str(name), mode))
    {
        delete h;
        return nullptr;
    }
    return h;
}

void qf_close(TFile* h)
{
    delete h;
}

unsigned long qf_read(TFile* h, void* buffer, unsigned long n)
{
    return h ? h->Read(buffer, n) : 0;
}

unsigned long qf_write(TFile* h, const void* buffer, unsigned long n)
{
    return h ? h->Write(buffer, n) : 0;
}

int qf_seek(TFile* h, long offset, eFileSeek origin)
{
    return h ? h->Seek(offset, origin) : -1;
}

long qf_tell(TFile* h)
{
    return h ? h->Tell() : -1;
}

unsigned long qf_size(TFile* h)
{
    return h ? h->Size() : 0;
}

void qf_ungetc(TFile* h)
{
    if (h)
        h->Unget();
}

bool qf_eof(TFile* h)
{
    return !h || h->AtEOF();
}

int qf_getc(TFile* h)
{
    if (!h || !h->IsValid() || h->AtEOF())
        return -1;
    unsigned char c;
    if (h->Read(&c, 1) < 1)
        return -1;
    return c;
}

int qf_error(TFile* h)
{
    return (!h || !h->IsValid()) ? 1 : 0;
}
