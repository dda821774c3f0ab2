// Guards of the file layer against what a hostile folder can hold: opens that refuse anything
// but a regular file without blocking, and the stop request that ends a folder scan under way.
#pragma once

#include <cstdio>
#include <string>

// Opens a host path only when it is a regular file ("rb", or "ab", which makes a missing file),
// without ever blocking: a named pipe, a device, a socket or a folder is refused at once (null,
// errno set) instead of waiting for a writer or feeding the reader without end. Every open of a
// saved file, its backup or temporary, or a pack goes this way.
FILE* qfOpenRegularFile(const char* path, const char* mode);

// Makes the missing folders above a host path, one "/"-separated level at a time from the top,
// private to the user (0700): saved state is the user's own.
void qfMakeFoldersAbove(const std::string& path);

// The program has been asked to stop (SIGINT, SIGTERM): a folder scan under way gives up at
// once, and so does every later one. Safe to call from a signal handler; tests clear it.
void qfRequestStop(bool stop = true);
bool qfStopRequested();
