// The standard descriptors a program may be started without: opened on /dev/null (or, where it
// cannot be opened, on pipes) before anything else is opened, so that nothing else takes their
// numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "otheruser.h"
#include "scratchdir.h"
#include "standarddescriptors.h"

namespace
{

// What the child found wrong, as its exit status (0: nothing).
enum EFault
{
    kFine = 0,
    kNotOpened = 10,    // the call said a descriptor stayed closed
    kNotNull = 20,      // a closed one is not what it should be opened on (+ the descriptor)
    kWrongMode = 30,    // a closed one was not opened to read (0) or to write (1, 2) (+ the descriptor)
    kChanged = 40,      // an open one was replaced (+ the descriptor)
    kFileTookOne = 50,  // the next file opened got a standard number
    kNotEnded = 60,     // a pipe's other end is still open somewhere (+ the descriptor)
    kNoDevices = 70,    // the test could not mount a /dev of its own or make a device in it (it needs root)
    kStillThere = 80,   // /dev/null could still be opened where the test took it away
};

// What the closed descriptors are opened on: /dev/null, or where it cannot be opened, a pipe.
enum class EOpenedOn
{
    kNull,
    kPipe
};

// Whether the descriptor is the end of a pipe whose other end is closed everywhere: the input's
// reads find the end of the data at once, the outputs' writes fail with EPIPE (SIGPIPE ignored,
// as the program has it). Nothing waits: both show at once.
bool PipeEndAlone(int fd)
{
    pollfd end = {fd, static_cast<short>(fd == 0 ? POLLIN : POLLOUT), 0};
    if (poll(&end, 1, 0) != 1)
        return false;
    if (fd == 0)
    {
        char byte = 0;
        return (end.revents & POLLHUP) != 0 && read(0, &byte, 1) == 0;
    }
    return (end.revents & POLLERR) != 0 && write(fd, "x", 1) == -1 && errno == EPIPE;
}

// In a process of its own: the descriptors of the mask closed (bit n for descriptor n), the
// others on a file of the test's, then the call, then a file opened.
int Child(unsigned closedMask, const std::string& folder, EOpenedOn on)
{
    std::signal(SIGPIPE, SIG_IGN);
    const std::string kept = folder + "/kept";
    struct stat before[3] = {};
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (closedMask & (1u << fd))
        {
            close(fd);
            continue;
        }
        const int file = open(kept.c_str(), O_RDWR | O_CREAT, 0600);
        if (file != fd)
        {
            dup2(file, fd);
            close(file);
        }
        fstat(fd, &before[fd]);
    }
    if (!OpenStandardDescriptors())
        return kNotOpened;
    struct stat null = {};
    stat("/dev/null", &null);
    for (int fd = 0; fd <= 2; ++fd)
    {
        struct stat now = {};
        if (fstat(fd, &now) != 0)
            return kNotNull + fd;
        if (closedMask & (1u << fd))
        {
            if (on == EOpenedOn::kNull ? !S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev
                                       : !S_ISFIFO(now.st_mode))
                return kNotNull + fd;
            const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != (fd == 0 ? O_RDONLY : O_WRONLY))
                return kWrongMode + fd;
            if (on == EOpenedOn::kPipe && !PipeEndAlone(fd))
                return kNotEnded + fd;
        }
        else if (now.st_ino != before[fd].st_ino || now.st_dev != before[fd].st_dev)
        {
            return kChanged + fd;
        }
    }
    const int next = open((folder + "/next").c_str(), O_RDWR | O_CREAT, 0600);
    return next > 2 ? kFine : kFileTookOne;
}

struct ClosedCase
{
    const char* what;
    unsigned closed;
};
const ClosedCase kClosedCases[] = {
    {"output and error closed", 0x6}, {"all three closed", 0x7},  {"the error closed", 0x4},
    {"the input closed", 0x1},        {"the output closed", 0x2}, {"none closed", 0x0},
};

// Started with some of its standard descriptors closed (`game >&- 2>&-`, as a launcher may start
// it), the program opens each closed one on /dev/null, the input to read and the outputs to
// write, and leaves the open ones as they are: the next file it opens gets a number above 2, so
// the lines meant for the standard error never land in it.
TEST(StandardDescriptorsTest, ClosedOnesAreOpenedOnDevNullAndNothingElseTakesTheirPlace)
{
    TScratchDir scratch("stdfds");
    for (const ClosedCase& c : kClosedCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunInChild([&] { return Child(c.closed, scratch.Path(), EOpenedOn::kNull); }), kFine);
    }
}

// Where /dev/null cannot be opened (a bare chroot without it; a /dev on a file system mounted
// without devices), each closed one is opened on a pipe of its own instead, whose other end is
// closed: the input reads the end of its data at once and an output's writes fail, as from
// /dev/null nothing comes and nobody reads what goes to it; the open ones stay as they are and
// the next file opened still gets a number above 2. /dev is taken away in a process with mounts
// of its own, which needs root.
TEST(StandardDescriptorsTest, WithoutDevNullClosedOnesAreOpenedOnPipesThatEndAtOnce)
{
    TScratchDir scratch("stdfds");
    const struct
    {
        const char* what;
        bool aDeviceThere;  // a /dev/null node on a file system that lets no device be opened
    } without[] = {{"no /dev/null", false}, {"a /dev/null no device may be opened on", true}};
    for (const auto& w : without)
    {
        for (const ClosedCase& c : kClosedCases)
        {
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            const int result = RunWithOwnMounts(
                [&]
                {
                    if (mount("tmpfs", "/dev", "tmpfs", MS_NODEV | MS_NOSUID | MS_NOEXEC,
                              "size=64k,mode=0755") != 0 ||
                        (w.aDeviceThere && mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0))
                        return int(kNoDevices);
                    if (open("/dev/null", O_WRONLY) >= 0)
                        return int(kStillThere);
                    return Child(c.closed, scratch.Path(), EOpenedOn::kPipe);
                });
            if (result == kNoMounts || result == kNoDevices)
                GTEST_SKIP()
                    << "this process may not make mounts or devices of its own (it needs root): /dev/null "
                       "cannot be taken away";
            EXPECT_EQ(result, kFine);
        }
    }
}

}  // namespace
