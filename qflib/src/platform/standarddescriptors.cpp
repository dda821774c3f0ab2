// The standard descriptors, opened where they were closed.
#include "standarddescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace
{
bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Puts a descriptor just made at the number wanted. While the closed ones are filled from 0 up,
// the lowest free number is the one wanted, so this only moves it in odd cases.
bool PlaceAt(int made, int wanted)
{
    if (made < 0)
        return false;
    if (made == wanted)
        return true;
    const bool placed = dup2(made, wanted) == wanted;
    close(made);
    return placed;
}

bool OpenOnNothing(int fd)
{
    if (PlaceAt(open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY), fd))
        return true;
    // No /dev/null to open (a bare chroot): the end of a pipe that reads nothing or writes to
    // nobody.
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const int keep = fd == 0 ? ends[0] : ends[1];
    const int drop = fd == 0 ? ends[1] : ends[0];
    // Where the end to drop holds the number, dup2 closes it in passing.
    const bool placed = keep == fd || dup2(keep, fd) == fd;
    if (keep != fd)
        close(keep);
    if (drop != fd || !placed)
        close(drop);
    return placed;
}
}  // namespace

bool OpenStandardDescriptors()
{
    bool open = true;
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (!IsOpen(fd) && !OpenOnNothing(fd))
            open = false;
    }
    return open;
}
