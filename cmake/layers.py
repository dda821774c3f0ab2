#!/usr/bin/env python3
"""Checks the layering of the production code (everything but tests, benchmarks and fuzz targets)
and of the test support the tests share.

Every source file belongs to the layer whose folder holds it (the longest folder that matches).
A file includes only files of its own layer and of the layers below it: an #include "..." that
names a file of a higher layer, or of another layer on the same row, is a fault. The operating
system's headers (POSIX, Linux, the window system) are included only in the platform folder and
in the files listed in OS_EXCEPTIONS, each with the reason it cannot go there; the README's
Layout section lists the same exceptions. The GUI library names nothing of the game: not its
namespace and not the window names of its screens (read from the navigation seam). No production
file asks a singleton whether it exists (`hasInstance()`, the framework's `HasInstance()`): what
it uses is made before it runs by the context that owns it, and a test builds the contexts it
needs. The singleton mechanism itself (foundation/singletons.h) and an accessor's own
declaration or definition are not questions; the tests are not checked. A header listed in
PRIVATE_HEADERS is included only by the files it belongs to.

Test support (qflib/testsupport) is a layer of its own above the framework core and below the
platform: it reaches the window system only through the backend interface a test hands it, so
it never includes a header of SDL or X11, and the POSIX headers only in the files listed in
TEST_SUPPORT_OS with their reasons. A module's own test support, what its tests share with the
tests, benchmarks and fuzz targets of other modules, lives in its tests/support folder and is
checked with its module's layer: it includes its own layer, the layers below it, their own test
support and the shared test support, under the same rules on the operating system. The shared
test support includes no module's own. No production file includes test support of either kind.

    python3 cmake/layers.py <source root>

Prints every fault and exits 1 when there is one.
"""

import os
import re
import sys

# The layers, bottom first, one row per rank. A layer includes its own files and those of the
# rows below it; the layers of one row include none of each other's files.
LAYERS = [
    [("foundation", "foundation/")],
    [("scriptengine", "scriptengine/")],
    # The framework core's own folder: anything in it outside the subsystem folders below sits
    # at the core's bottom.
    [("core", "qflib/src/core/")],
    [("app", "qflib/src/core/app/")],
    [("render", "qflib/src/core/render/"), ("sound", "qflib/src/core/sound/")],
    [("window", "qflib/src/core/window/"), ("text", "qflib/src/core/text/")],
    [("bridge", "qflib/src/core/bridge/")],
    [("online", "qflib/src/core/online/")],
    # Not production code: shared by the tests of every module above it.
    [("testsupport", "qflib/testsupport/")],
    [("platform", "qflib/src/platform/")],
    [("wgui", "wgui/")],
    [("services", "game/services/")],
    [("play", "game/play/")],
    [("frontend", "game/frontend/")],
]

# Folders inside a layer that hold no production code; of a tests folder, only the module's own
# test support (tests/support) is checked.
NOT_PRODUCTION = {"tests"}
MODULE_SUPPORT = "support"
MODULE_SUPPORT_PATH = re.compile(r"(^|/)tests/%s/" % MODULE_SUPPORT)
TEST_SUPPORT = "testsupport"

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")

# Headers that reach the operating system directly.
OS_HEADER = re.compile(
    r"^(unistd|fcntl|dirent|dlfcn|malloc|signal|spawn|poll|pthread|netdb|termios|pwd|grp|"
    r"syslog|sched|semaphore|link|elf|execinfo|ifaddrs|glob|fnmatch|wordexp)\.h$"
    r"|^(sys|netinet|arpa|linux|X11|SDL2?)/|^SDL[^/]*\.h$"
)
# The window system's headers among them: test support never includes these.
WINDOW_SYSTEM_HEADER = re.compile(r"^(X11|SDL2?)/|^SDL[^/]*\.h$")

# Headers that are a few files' own, and those files: no other file includes them.
PRIVATE_HEADERS = {
    "foundation/savedstaterun.h": ("foundation/savedstate.cpp", "foundation/savedstatecauses.cpp",
                                   "foundation/savedstatewords.cpp"),
}

# The files outside the platform folder that talk to the operating system, and why.
OS_EXCEPTIONS = {
    "foundation/file.cpp": "the foundation lies below the platform: files, folder listings, "
    "atomic replacement (fsync, rename) and the lock of a file in use",
    "foundation/savedstate.cpp": "the foundation lies below the platform: the saved files' "
    "backups and damaged copies are linked, renamed and synced in their folder",
    "foundation/savedstatecauses.cpp": "the foundation lies below the platform: the look at what "
    "would stop a save (statx for an immutable mark, statvfs for a full or read-only disk, "
    "faccessat and a file made with O_TMPFILE for a folder that cannot be written) and the user "
    "names of the files' owners",
    "foundation/folderlock.cpp": "the foundation lies below the platform: the save folder is "
    "locked (flock) for the run, before any platform is made",
    "foundation/resmap.cpp": "the foundation lies below the platform: the scan of the resource "
    "folders and the writable check of a resource",
    "foundation/filefolders.cpp": "the foundation lies below the platform: the program's own "
    "location (/proc/self/exe), the folder it was started in (getcwd) and the folders' "
    "existence, before any platform is made",
    "foundation/debug.cpp": "the foundation lies below the platform: debug lines go straight "
    "to the standard error descriptor, unbuffered, also while the program is failing",
    "qflib/src/core/bridge/moviehost.cpp": "the movie host's private temporary files "
    "(mkstemps, mode 0600), which the standard library cannot make",
    "qflib/src/core/online/simplehttp.cpp": "the HTTP library is opened on the first request "
    "(dlopen) rather than linked, to keep it out of the resident memory",
}

# The test support files that use POSIX for their own means, and why.
TEST_SUPPORT_OS = {
    "qflib/testsupport/scratchdir.cpp": "a test's scratch folder made private (mkdtemp, mkdir "
    "with mode 0700) and removed at exit only by the process that made it (getpid)",
    "qflib/testsupport/scratchfolders.cpp": "the headless platform's folder tree: the working "
    "folder a test started in is kept and restored (getcwd, chdir)",
    "qflib/testsupport/pipewatch.cpp": "a step stuck on a named pipe is given its partner by an "
    "open that never blocks (O_RDWR | O_NONBLOCK)",
    "qflib/testsupport/fakedisk.h": "a disk of a given room for the saved files' look, in the "
    "system's own record of a disk (statvfs)",
    "qflib/testsupport/otheruser.cpp": "steps run as the player of a folder that holds another "
    "user's files, in a child process that gives up root (fork, setuid, chown)",
    "qflib/testsupport/glpin.cpp": "the GL driver's libraries kept loaded for the leak checker "
    "(dlopen, the loader's list of libraries)",
    "qflib/testsupport/alloccount/alloccount.cpp": "the allocation counter names the callers of "
    "an allocation (backtrace, dladdr)",
    "qflib/testsupport/online/loopserver.cpp": "the hiscore server on a loopback socket that "
    "the online tests talk to",
}


# The GUI library's folder, and where the game names its screens' windows.
GUI_FOLDER = "wgui/"
SCREEN_NAMES = "game/services/navigation.cpp"
SCREEN_NAME = re.compile(r'case\s+Screen::\w+:\s*return\s+"([^"]+)"')
GAME_NAMESPACE = re.compile(r"\bnamespace\s+Game\b|\bGame::")

# The question whether a singleton exists, which no production file asks; the files of the
# singleton mechanism, which make the accessor that answers it; and the accessor's own
# declaration or definition ("static bool HasInstance();", "bool TRenderer::HasInstance()").
EXISTENCE_QUESTION = re.compile(r"\b[hH]asInstance\s*\(")
SINGLETON_MECHANISM = ("foundation/singletons.h", "foundation/singletons.cpp")
EXISTENCE_ACCESSOR = re.compile(r"^\s*(static\s+)?bool\s+(\w+::)*[hH]asInstance\s*\(\s*\)\s*(;|\{|$)")


def layer_table():
    rank_of, folders = {}, []
    for rank, row in enumerate(LAYERS):
        for name, folder in row:
            rank_of[name] = rank
            folders.append((folder, name))
    folders.sort(key=lambda f: len(f[0]), reverse=True)
    return rank_of, folders


def layer_of(path, folders):
    for folder, name in folders:
        if path.startswith(folder):
            return name
    return None


# A module's own test support, in its tests/support folder.
def module_support(path):
    return MODULE_SUPPORT_PATH.search(path) is not None


def is_test_support(path, folders):
    return layer_of(path, folders) == TEST_SUPPORT or module_support(path)


def production_files(root, folders):
    return [f for f in source_files(root, folders) if not is_test_support(f, folders)]


def test_support_files(root, folders):
    return [f for f in source_files(root, folders) if is_test_support(f, folders)]


def source_files(root, folders):
    files = []
    tops = sorted({folder.split("/")[0] for folder, _ in folders})
    for top in tops:
        for here, dirs, names in os.walk(os.path.join(root, top)):
            if os.path.basename(here) in NOT_PRODUCTION:
                dirs[:] = [d for d in dirs if d == MODULE_SUPPORT]
                continue
            dirs[:] = sorted(d for d in dirs if d not in NOT_PRODUCTION or
                             os.path.isdir(os.path.join(here, d, MODULE_SUPPORT)))
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(here, name), root).replace(os.sep, "/")
                    if layer_of(path, folders):
                        files.append(path)
    return files


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1) == '"', m.group(2)


def check(root):
    rank_of, folders = layer_table()
    files = production_files(root, folders)
    support = test_support_files(root, folders)
    known = set(files) | set(support)
    by_tail = {}
    for path in files + support:
        parts = path.split("/")
        for i in range(len(parts)):
            by_tail.setdefault("/".join(parts[i:]), []).append(path)

    faults, os_users = [], set()
    testing_files = set(support)
    for path in files + support:
        layer = layer_of(path, folders)
        testing = path in testing_files
        exceptions = TEST_SUPPORT_OS if testing else OS_EXCEPTIONS
        for number, quoted, name in includes(root, path):
            where = "%s:%d" % (path, number)
            if not quoted or not name.endswith(SOURCE_SUFFIXES):
                if testing and WINDOW_SYSTEM_HEADER.search(name):
                    faults.append("%s: <%s>: test support reaches the window system only through "
                                  "the backend a test hands it" % (where, name))
                elif OS_HEADER.search(name) and layer != "platform":
                    os_users.add(path)
                    if path not in exceptions:
                        faults.append("%s: <%s> talks to the operating system outside the "
                                      "platform folder" % (where, name))
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
            if beside in known:
                target = beside
            else:
                found = by_tail.get(name, [])
                if len(found) > 1:
                    faults.append("%s: \"%s\" names %d files: %s" % (where, name, len(found), ", ".join(found)))
                    continue
                if not found:
                    continue  # a system or generated header
                target = found[0]
            other = layer_of(target, folders)
            if target in PRIVATE_HEADERS and path not in PRIVATE_HEADERS[target]:
                faults.append("%s: \"%s\" is the own header of %s" % (where, name, ", ".join(PRIVATE_HEADERS[target])))
            elif target in testing_files and not testing:
                faults.append("%s: \"%s\" is test support, which production code never includes (%s)"
                              % (where, name, target))
            elif layer == TEST_SUPPORT and module_support(target):
                faults.append("%s: \"%s\" is a module's own test support, which the shared test support "
                              "never includes (%s)" % (where, name, target))
            elif other == TEST_SUPPORT and testing:
                continue  # a module's own test support builds on the shared one
            elif other != layer and rank_of[other] >= rank_of[layer]:
                faults.append("%s: \"%s\" runs up from %s to %s (%s)" % (where, name, layer, other, target))

    faults += game_names_in_gui(root, files)
    faults += existence_questions(root, files)
    for path in sorted((set(OS_EXCEPTIONS) | set(TEST_SUPPORT_OS)) - os_users):
        faults.append("%s is listed as talking to the operating system but does not" % path)
    return files, support, faults


def game_names_in_gui(root, files):
    with open(os.path.join(root, SCREEN_NAMES), encoding="utf-8") as f:
        screens = SCREEN_NAME.findall(f.read())
    if not screens:
        return ["%s names no screens: the check of the GUI library cannot work" % SCREEN_NAMES]
    quoted = re.compile('"(%s)"' % "|".join(re.escape(n) for n in screens))
    faults = []
    for path, number, code in code_lines(root, files, GUI_FOLDER):
        for m in list(GAME_NAMESPACE.finditer(code)) + list(quoted.finditer(code)):
            faults.append("%s:%d: the GUI library names the game's %s" % (path, number, m.group(0)))
    return faults


def existence_questions(root, files):
    faults = []
    asking = [f for f in files if f not in SINGLETON_MECHANISM]
    for path, number, code in code_lines(root, asking, ""):
        if EXISTENCE_QUESTION.search(code) and not EXISTENCE_ACCESSOR.match(code):
            faults.append("%s:%d: asks a singleton whether it exists (hasInstance()); what "
                          "production code uses is made before it runs" % (path, number))
    return faults


# Each line of the files below the folders given (one or a tuple; "" for all), as (path, number,
# the line without its // comment).
def code_lines(root, files, folders):
    for path in files:
        if not path.startswith(folders):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                yield path, number, line.split("//")[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files, support, faults = check(root)
    for fault in faults:
        print(fault)
    print("%d production files, %d test support files, %d faults" % (len(files), len(support), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
