// A disk for the saved files' look at whether a save has room (TSavedStateSystem::space,
// foundation/savedstatecauses.h): blocks of the size given, so many left to anyone and so many
// left in all (the blocks the file system keeps back among them), and room for a hundred names.
#pragma once

#include <sys/statvfs.h>

#include <functional>

inline std::function<int(const char*, struct statvfs*)> FakeDisk(unsigned long blockSize,
                                                                 unsigned long available, unsigned long free)
{
    return [=](const char*, struct statvfs* disk)
    {
        *disk = {};
        disk->f_bsize = disk->f_frsize = blockSize;
        disk->f_blocks = 1000;
        disk->f_bfree = free;
        disk->f_bavail = available;
        disk->f_files = 1000;
        disk->f_ffree = disk->f_favail = 100;
        return 0;
    };
}
