/*
 * Sets up and tears down the front end's test fixtures and supplies the helpers their tests share.
 * FrontEndTest::SetUp builds a string table from the shipped rows whose labels begin with "save"
 * plus a fixed set of test texts, then starts the headless platform on it with scratch asset and
 * user folders. ScreenTest::SetUp then starts the GUI context and the game services, whose
 * start-up makes the 800 x 600 manager, and runs one frame. Teardown reverses this: ScreenTest
 * detaches, unregisters and deletes the screens the test added before FrontEndTest releases the
 * totals, the singletons, the debug sink and the headless parts.
 */
#include "screenfixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/platform.h"
#include "app/platformdata.h"
#include "app/seams.h"
#include "fakebackend.h"
#include "foundation/debug.h"
#include "foundation/file.h"
#include "online/simplehttp.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/music.h"
#include "services/options.h"
#include "services/profiles.h"
#include "services/servicelifetime.h"
#include "services/soundeffects.h"
#include "services/soundhelper.h"
#include "text/textgraphic.h"
#include "window/windowhooks.h"
#include "wgui_font.h"
#include "wgui_manager.h"
#include "wguimain.h"

using namespace Game;

namespace Game::fbtest
{

namespace
{

// The rows of the game's own string table whose labels begin with prefix, as the file has them.
std::string shippedRows(const std::string& prefix)
{
    // The source folder comes from QF_SOURCE_DIR, or the working folder when it is unset; an
    // unreadable file leaves text empty, so no row is found and the EXPECT below fails.
    const char* source = std::getenv("QF_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/assets/strings.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string label = "<Row><Cell><Data ss:Type=\"String\">" + prefix;
    std::string rows;
    // Each match is cut from its label through its closing tag (6 is the length of "</Row>"), and
    // the next search starts one byte past the match.
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
        rows += text.substr(at, text.find("</Row>", at) + 6 - at) + "\n";
    EXPECT_FALSE(rows.empty()) << "no rows of \"" << prefix << "\" in the shipped strings";
    return rows;
}

}  // namespace

void FrontEndTest::SetUp()
{
    // A few texts, so that the tests see filled-in arguments rather than missing-key marks, and
    // the saved games' notice in the words the game ships.
    std::string rows = shippedRows("save");
    // Each pair is a key and its text; %1% and %2% mark where the arguments go.
    const char* const table[][2] = {
        {"gallerytitle", "Eaten: %1%"},
        {"gallerypagenumber", "Page %1% of %2%"},
        {"none", "No page"},
        {"submittingmedals", "Sending"},
        {"medalsubmitfailed", "Refused"},
        {"medalssubmitsuccess", "Sent"},
        {"versionlabel", "Version %1%"},
        {"enduranceamoeba", "Amoeba"},
        {"enduranceocean", "Ocean"},
        {"endurancecluster", "Cluster"},
        {"levelloadfailedtitle", "Level not loaded"},
        {"levelloadfailed", "The level %1% could not be loaded."},
        {"profilewelcome", "Welcome, %1%!"},
    };
    // These rows use plain Data cells, unlike the typed cells of the shipped rows; both kinds go
    // into the one Table.
    for (const auto& row : table)
        rows += std::string("<Row><Cell><Data>") + row[0] + "</Data></Cell><Cell><Data>" + row[1] +
                "</Data></Cell></Row>\n";
    THeadlessOptions options;
    options.prefix = "fbfront";
    options.displayWidth = 800;
    options.displayHeight = 600;
    // The game reads this built workbook as its strings.xml, so only the copied "save" rows come
    // from the shipped file.
    options.assetFiles = {{"strings.xml", "<Workbook><Table>\n" + rows + "</Table></Workbook>\n"}};
    ASSERT_NO_FATAL_FAILURE(headless.SetUp(options));
    // The graphics folder exists from the start, before any test writes assets.
    std::filesystem::create_directories(root + "/res/assets/graphics");
    TFile::SetUserDir(str((root + "/user").c_str()));
    // A fixed seed makes every run of a test see the same rand sequence.
    srand(7);
    // Debug lines are collected for the tests to check; the sink is cleared in TearDown before the
    // headless parts go.
    qfSetDbgSink([this](const char* line) { debugLines.push_back(line); });
}

void ScreenTest::SetUp()
{
    FrontEndTest::SetUp();
    // After a fatal failure in the base set-up, the GUI and services are not started on a
    // half-made platform.
    if (HasFatalFailure())
        return;
    // The game's start-up on the fixture's data: the GUI's own, then the services with the manager
    // made right after the options (the screens under test are added to it).
    guiContext.startUp();
    // The lambda runs inside the services' start-up once the options exist; the manager it creates
    // is reached through WGUI::Manager::instance() afterwards.
    GameServices::startUp([](Options&) { new WGUI::Manager(800, 600, -1, true, "fb"); });
    // One frame lets the manager update and draw once before the test body runs.
    frames(1);
}

void ScreenTest::TearDown()
{
    WGUI::Window* rootWindow = WGUI::Manager::hasInstance() ? WGUI::Manager::instance()->getRoot() : nullptr;
    // Each screen is detached from the root and forgotten by the manager before it is deleted, so
    // the manager holds no pointer to a freed window.
    for (WGUI::Window* w : screensMade)
    {
        if (rootWindow)
            rootWindow->removeWindow(w);
        WGUI::Manager::instance()->forgetWindow(w);
        delete w;
    }
    screensMade.clear();
    // The base teardown runs only after the screens are gone, while the singletons they used still
    // exist.
    FrontEndTest::TearDown();
}

void FrontEndTest::TearDown()
{
    // The totals stand for the play screen's, which goes with the screens in the game.
    totals.reset();
    deleteAllSingletons(access);
    // What a manager on other services than the game's leaves (the GUI's own, the sound groups),
    // in the manager's order; nothing after a game shell, whose contexts are gone.
    WGUI::Manager::deleteSingletons([] { TSoundHelper::deleteInstance(); });
    qfSetDbgSink(nullptr);
    // The platform, the renderer, the hooks, the configuration, the file system and the scratch
    // folders, and back to the working folder.
    headless.TearDown();
}

ShownText shownText(WGUI::Font* font, const str& markup, int width)
{
    ShownText out;
    // A width of 0 or less becomes 100000, which keeps the text on one line; the height of 100000
    // leaves room for every line.
    TTextGraphic* block = TTextGraphic::Create(
        markup, width > 0 ? static_cast<unsigned>(width) : 100000u, 100000u, 0, font->getFontName().c_str(),
        static_cast<unsigned>(font->getHeightPix()), TColor(0, 0, 0, 1));
    // Runs index this copy of the graphic's text by byte, from mFirst up to but not including
    // mLast.
    const std::string text(block->GetText().c_str(), block->GetText().length());
    for (const auto& line : block->GetLines())
    {
        // An alignment tag alone makes a line of no height.
        if (line->mHeight == 0)
            continue;
        // Only lines with height are counted, and a line feed goes before each counted line except
        // the first.
        if (out.lines++ > 0)
            out.text += '\n';
        for (const TTextRun& r : line->mRuns)
        {
            // A run of size 0 is not checked; any other run with another size, a colour other than
            // black, or bold, italic or underline shows that markup from the text took effect.
            if (r.mSize != 0 && (r.mSize != font->getHeightPix() || r.mColor[0] != 0 || r.mColor[1] != 0 ||
                                 r.mColor[2] != 0 || r.mBold || r.mItalic || r.mUnderline))
                out.ownStyle = false;
            // A backslash followed by another character of the same run is read as an escape: the
            // backslash is dropped and the next character kept, so "a\<b" gives "a<b"; a backslash
            // that ends a run is kept.
            for (unsigned i = r.mFirst; i < r.mLast; ++i)
                out.text += text[i] == '\\' && i + 1 < r.mLast ? text[++i] : text[i];
        }
    }
    // The graphic comes from Create and is freed only after everything has been copied into out.
    TTextGraphic::Destroy(block);
    return out;
}

std::vector<HostileName> hostileNames()
{
    // If this markup took effect, the text would be large and red; each entry pairs a name with
    // the characters it shows when whole.
    const std::string big = "<font size='300' color='ff0000'>BIG</font>";
    return {
        {"markup", big, big},
        {"a line feed", "Ann\nBob", "Ann Bob"},
        {"a trailing backslash", "Ann\\", "Ann\\"},
        {"a string-table reference", "%windowtitle%", "%windowtitle%"},
        {"a tag across the 64th byte", std::string(58, 'A') + big, std::string(58, 'A') + big},
        {"an escape across the 64th byte", std::string(62, 'A') + "\\" + big,
         std::string(62, 'A') + "\\" + big},
        {"a broken character before an escape", "Ann\xE2\\" + big, "Ann?\\" + big},
        {"a character of two bytes across the 64th byte", std::string(63, 'A') + "\xC3\xA9" + "Bcd",
         std::string(63, 'A') + "\xC3\xA9" + "Bcd"},
        {"4 characters", "Abcd", "Abcd"},
        {"200 characters", std::string(200, 'W'), std::string(200, 'W')},
        {"100,000 characters", std::string(100000, 'W'), std::string(100000, 'W')},
    };
}

bool showsName(const std::string& shown, const std::string& whole)
{
    // For example, whole "Abcdef" with shown "Abc..." passes: "Abc" is a prefix, and the next byte
    // 'd' starts a character. A cut that falls inside a UTF-8 character fails, because the next
    // byte is a continuation byte (10xxxxxx). Shown strings under 4 bytes pass only when equal,
    // since "..." alone has no start.
    if (shown == whole)
        return true;
    if (shown.size() < 4 || shown.compare(shown.size() - 3, 3, "...") != 0)
        return false;
    const std::string start = shown.substr(0, shown.size() - 3);
    return whole.compare(0, start.size(), start) == 0 &&
           (start.size() == whole.size() || (static_cast<unsigned char>(whole[start.size()]) & 0xC0) != 0x80);
}

void FrontEndTest::addScreen(WGUI::Window* w)
{
    // Recorded so ScreenTest::TearDown can detach and delete the window.
    screensMade.push_back(w);
    WGUI::Manager::instance()->addWindow(w);
}

WGUI::Window* FrontEndTest::stub(const char* name)
{
    WGUI::Window* w = new WGUI::Window();
    w->setName(name);
    // Unlike add, a stub starts out visible.
    w->setVisible(true);
    addScreen(w);
    return w;
}

void FrontEndTest::frames(int n, unsigned ms)
{
    for (int i = 0; i < n; ++i)
    {
        // The fake clock moves on by ms before each update, so n frames give transitions n * ms of
        // time; each draw sits inside a 2D pass, and pending HTTP is pumped last.
        backend->AdvanceMs(ms);
        WGUI::Manager::instance()->update();
        TRenderer::GetInstance()->BeginDraw(false);
        TRenderer::GetInstance()->Begin2d();
        WGUI::Manager::instance()->draw();
        TRenderer::GetInstance()->End2d();
        TRenderer::GetInstance()->EndDraw(false);
        THttpData::Pump();
    }
}

void FrontEndTest::writeFile(const std::string& relative, const std::string& bytes)
{
    std::filesystem::path p = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(p.parent_path());
    // Opening in binary mode truncates any earlier content.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string FrontEndTest::readFile(const std::string& relative) const
{
    std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FrontEndTest::fileExists(const std::string& relative) const
{
    return std::filesystem::exists(std::filesystem::path(root) / relative);
}

void FrontEndTest::writeAsset(const std::string& relative, const std::string& bytes)
{
    writeFile("res/assets/" + relative, bytes);
    // Resources are rescanned after each write, so the new asset can be found by name.
    TFile::ScanForResources();
}

void FrontEndTest::writeWonLevel()
{
    writeAsset("graphics/entitydefs.xml",
               "<entitydefs><entitydef name=\"greygoo\" groweat=\"true\">"
               "<intersectionshapes><circle posx=\"0\" posy=\"0\" radius=\"0.5\"/></intersectionshapes>"
               "<reaction entitydef=\"default\" condition=\"smaller\" effect=\"eat\"/>"
               "</entitydef><entitydef name=\"food\">"
               "<intersectionshapes><circle posx=\"0\" posy=\"0\" radius=\"0.5\"/></intersectionshapes>"
               "</entitydef></entitydefs>");
    // The goo starts at area 400, short of the victory size 450; the food of area 100 dropped on
    // it at 0.5 s is smaller, so it is eaten and takes the goo past the goal.
    writeAsset("levels/won.xml",
               "<level width=\"1000\" height=\"800\" victorysize=\"450\" growthrate=\"1.0\">"
               "<goo x=\"0\" y=\"0\" area=\"400\"/><emitter type=\"spot\" entitydef=\"food\" "
               "minarea=\"100\" maxarea=\"100\" posx=\"0\" posy=\"0\"><scheduledemit>"
               "<emit time=\"0.5\"/></scheduledemit></emitter></level>");
}

void FrontEndTest::activeProfile(const std::string& name)
{
    Profiles::instance()->addProfile(name.c_str());
    Profiles::instance()->setActiveProfile(name.c_str());
    LevelProgress::instance()->addProfile(name.c_str());
    LevelProgress::instance()->setActiveProfile();
    // The totals join the profile only if makeTotals has already run.
    if (totals)
    {
        totals->addProfile(name.c_str());
        totals->setActiveProfile();
    }
}

void FrontEndTest::grantLevels(LevelMode mode, int n, bool completed, int time)
{
    for (int i = 0; i < n; ++i)
    {
        // Levels are named lvl0.xml, lvl1.xml and so on, each given the same completion and time.
        const str level = str::getFormatted("lvl%d.xml", i);
        if (mode == LevelMode::kTimed)
            MedalTimes::instance()->setLevelTimes(level, 400, 100, 200, 300);
        LevelProgress::instance()->setProgressVars(mode, level, completed, time);
    }
}

TotalEntitiesEaten* FrontEndTest::makeTotals(int n)
{
    for (int i = 0; i < n; ++i)
    {
        char name[16];
        // "%02d" gives k00 through k09, then k10 onward.
        std::snprintf(name, sizeof name, "k%02d", i);
        kinds.kinds.emplace_back(new FakeKind(name, true));
    }
    totals.reset(new TotalEntitiesEaten(&kinds));
    // Linking the totals to the play access makes getTotalEntitiesEaten return them to the
    // screens.
    access.totals = totals.get();
    return totals.get();
}

}  // namespace Game::fbtest
