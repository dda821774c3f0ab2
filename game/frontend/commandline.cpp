// The program's --help, -h and --version.
#include "commandline.h"

#include <cstring>

#include "app/backend.h"
#include "app/platformdata.h"

namespace Game
{
namespace Frontend
{

// The scan starts at argv[1] and stops at argc, at a null argv or at the first null entry. The
// first exact match wins, so "--version --help" gives kVersion, and near misses such as "--helpme"
// never match.
InfoRequest FindInfoRequest(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv && argv[i]; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return InfoRequest::kHelp;
        if (std::strcmp(argv[i], "--version") == 0)
            return InfoRequest::kVersion;
    }
    return InfoRequest::kNone;
}

std::string HelpText(const char* program)
{
    // The name it was started by, without its folder.
    std::string name = (program && *program) ? program : TPlatformData::kProductName;
    const size_t slash = name.rfind('/');
    // The slash + 1 < size test keeps the whole name when it ends in '/', so the usage line never
    // shows an empty name. For example, "/usr/games/x" becomes "x", while "dir/" stays "dir/".
    if (slash != std::string::npos && slash + 1 < name.size())
        name = name.substr(slash + 1);
    std::string text = "Usage: " + name + " [-url=ADDRESS] [--stringtest]\n";
    // The status for a lost display is built from kDisplayLostExitStatus, so the text follows that
    // constant; the other statuses are written out as literals.
    text += "       " + name +
            " --help | -h | --version\n"
            "\n"
            "Wombix Omnivora: steer a blob of goo that eats everything smaller than itself and\n"
            "grows, across 60 levels in three modes.\n"
            "\n"
            "Options:\n"
            "  -h, --help         print this help and exit\n"
            "  --version          print the version and exit\n"
            "  -url=ADDRESS       keep ADDRESS (up to the next blank) as the \"downloadurl\" setting,\n"
            "                     which the game's scripts can read\n"
            "  --stringtest       show every text of the string table as x's (to check layouts)\n"
            "Any other argument is ignored.\n"
            "\n"
            "Environment:\n"
            "  ZESTKIT_RESOURCES_DIR  the folder that holds the game's built assets/ folder (a build\n"
            "                         folder such as build/release, or an install's\n"
            "                         share/wombixomnivora; default: found from the program's own\n"
            "                         location); relative folders here and below are taken from the\n"
            "                         folder the game was started in\n"
            "  ZESTKIT_USER_DIR       where the saves are kept (default:\n"
            "                         $XDG_DATA_HOME/wombixomnivora)\n"
            "  ZESTKIT_COMMON_DIR     the common folder, whose string tables join the game's\n"
            "                         (default: $XDG_DATA_HOME/wombixgames/wombixomnivora)\n"
            "  ZESTKIT_DESKTOP_DIR    the desktop folder (default: XDG_DESKTOP_DIR of\n"
            "                         $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop)\n"
            "  XDG_DATA_HOME          default $HOME/.local/share\n"
            "  XDG_CONFIG_HOME        default $HOME/.config\n"
            "  HOME                   the user's home folder\n"
            "  ZESTKIT_SHOWFPS        when set, \"fps:\" lines go to the standard error, two a second\n"
            "  WOMBIX_RANDOM_SEED     a number that fixes the random sequence (repeatable runs)\n"
            "  TMPDIR                 the folder of temporary files (default /tmp)\n"
            "  DISPLAY                the X display (SDL's own variables, such as SDL_VIDEODRIVER,\n"
            "                         and OpenAL's, such as ALSOFT_DRIVERS, apply as well)\n"
            "  SCRIPTENGINE_GCSTRESS  a developer's test switch: the script engine collects at\n"
            "                         every allocation (very slow)\n"
            "\n"
            "Exit status:\n"
            "  0    the game was quit, also by SIGINT, SIGTERM or SIGHUP (at any time once it\n"
            "       has started running: while the system still loads it, the signal ends\n"
            "       it as it ends any program; one its starter ignores, as nohup\n"
            "       ignores SIGHUP, stays ignored), and after a request the window system\n"
            "       refused; --help or --version answered\n"
            "  1    the game's data cannot be read, it already runs with the same save folder,\n"
            "       the answer to --help or --version cannot be written, or a closed standard\n"
            "       input, output or error cannot be opened\n"
            "  " +
            std::to_string(kDisplayLostExitStatus) +
            "    the display went away under it (the X server ended): what a quit saves was\n"
            "       saved first (nothing, when it went before the saved files were read)\n"
            "  254  no window can be opened\n"
            "See wombixomnivora(6).\n";
    return text;
}

std::string VersionText()
{
    // The product name and the version, joined by one space.
    return std::string(TPlatformData::kProductName) + " " + TPlatformData::kProductVersion + "\n";
}

int AnswerInfoRequest(InfoRequest request, const char* program, std::FILE* out)
{
    std::string text;
    // kNone returns -1 before anything is built or written, which tells the caller to go on and
    // start the game.
    switch (request)
    {
    case InfoRequest::kNone: return -1;
    case InfoRequest::kHelp: text = HelpText(program); break;
    case InfoRequest::kVersion: text = VersionText(); break;
    }
    // A short write, as to a closed or full stream, and a failed flush both give 1. The flush is
    // needed because buffered output may only fail once it is pushed out.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return (written && std::fflush(out) == 0) ? 0 : 1;
}

}  // namespace Frontend
}  // namespace Game
