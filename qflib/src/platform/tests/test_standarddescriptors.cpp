// The standard descriptors a program may be started without: opened on /dev/null before
// anything else is opened, so that nothing else takes their numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "scratchdir.h"
#include "standarddescriptors.h"

namespace
{

// What the child found wrong, as its exit status (0: nothing).
enum EFault
{
    kFine = 0,
    kNotOpened = 10,    // the call said a descriptor stayed closed
    kNotNull = 20,      // a closed one is not /dev/null (+ the descriptor)
    kWrongMode = 30,    // a closed one was not opened to read (0) or to write (1, 2) (+ the descriptor)
    kChanged = 40,      // an open one was replaced (+ the descriptor)
    kFileTookOne = 50,  // the next file opened got a standard number
};

// In a process of its own: the descriptors of the mask closed (bit n for descriptor n), the
// others on a file of the test's, then the call, then a file opened.
int Child(unsigned closedMask, const std::string& folder)
{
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
            if (!S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev)
                return kNotNull + fd;
            const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != (fd == 0 ? O_RDONLY : O_WRONLY))
                return kWrongMode + fd;
        }
        else if (now.st_ino != before[fd].st_ino || now.st_dev != before[fd].st_dev)
        {
            return kChanged + fd;
        }
    }
    const int next = open((folder + "/next").c_str(), O_RDWR | O_CREAT, 0600);
    return next > 2 ? kFine : kFileTookOne;
}

// Started with some of its standard descriptors closed (`game >&- 2>&-`, as a launcher may start
// it), the program opens each closed one on /dev/null, the input to read and the outputs to
// write, and leaves the open ones as they are: the next file it opens gets a number above 2, so
// the lines meant for the standard error never land in it.
TEST(StandardDescriptorsTest, ClosedOnesAreOpenedOnDevNullAndNothingElseTakesTheirPlace)
{
    const struct
    {
        const char* what;
        unsigned closed;
    } cases[] = {
        {"output and error closed", 0x6}, {"all three closed", 0x7},  {"the error closed", 0x4},
        {"the input closed", 0x1},        {"the output closed", 0x2}, {"none closed", 0x0},
    };
    TScratchDir scratch("stdfds");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0)
            _exit(Child(c.closed, scratch.Path()));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kFine);
    }
}

}  // namespace
