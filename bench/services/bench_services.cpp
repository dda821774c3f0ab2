// The services' per-frame work that grows with the level: pairwise collision tests of every
// shape kind, and one frame of a full particle pool; building the saved-state documents; and
// reading and saving profiles and level progress of a hostile size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "services/collisionshapes.h"
#include "services/gamecontext.h"
#include "services/levelprogress.h"
#include "services/particles.h"
#include "services/profiles.h"
#include "recordingcore.h"
#include "testgui.h"
#include "wgui_paths.h"
#include "wgui_xmldocument.h"

// The framework core of the run, made with it as the program's platform is made before the game
// (a recording renderer, then the text layer), and the GUI's and the services' contexts: each
// benchmark makes the singletons it uses, in the start-up's order, and deletes them after.
namespace
{
qftest::TRecordingCore gBenchCore(640, 480);
wguitest::TestGui gBenchGui;
Game::GameContext gBenchServices;

// The GUI's own singletons, for as long as it lives.
struct GuiStarted
{
    GuiStarted() { gBenchGui.startUp(); }
    ~GuiStarted() { gBenchGui.shutDown(); }
};
}  // namespace

using namespace Game;

namespace
{

using WGUI::Vector2d;

// 1024 placed shapes of one kind, in a 200 x 200 field so that about a third of pairs meet.
template <class Make>
std::vector<std::unique_ptr<WGUI::Shape>> MakeShapes(Make make)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, 200), size(5, 60), ang(0, 360);
    std::vector<std::unique_ptr<WGUI::Shape>> out;
    for (int i = 0; i < 1024; ++i)
    {
        out.emplace_back(make(size(rng), size(rng), ang(rng)));
        out.back()->setWorldPos(Vector2d(pos(rng), pos(rng)));
        out.back()->setAngle(ang(rng));
        out.back()->computeAbs();
    }
    return out;
}

void RunPairs(benchmark::State& state, std::vector<std::unique_ptr<WGUI::Shape>>& a,
              std::vector<std::unique_ptr<WGUI::Shape>>& b)
{
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        hits += a[i & 1023]->intersect(b[(i * 7 + 3) & 1023].get());
        ++i;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_CircleCircle(benchmark::State& state)
{
    auto s = MakeShapes([](double w, double, double) { return new WGUI::Circle(Vector2d(0, 0), w / 2); });
    RunPairs(state, s, s);
}
BENCHMARK(BM_CircleCircle);

void BM_CircleRotRect(benchmark::State& state)
{
    auto c = MakeShapes([](double w, double, double) { return new WGUI::Circle(Vector2d(0, 0), w / 2); });
    auto r =
        MakeShapes([](double w, double h, double a) { return new WGUI::RotRect(Vector2d(0, 0), w, h, a); });
    RunPairs(state, c, r);
}
BENCHMARK(BM_CircleRotRect);

void BM_RotRectRotRect(benchmark::State& state)
{
    auto r =
        MakeShapes([](double w, double h, double a) { return new WGUI::RotRect(Vector2d(0, 0), w, h, a); });
    RunPairs(state, r, r);
}
BENCHMARK(BM_RotRectRotRect);

void BM_ComputeAbsRotRect(benchmark::State& state)
{
    auto r =
        MakeShapes([](double w, double h, double a) { return new WGUI::RotRect(Vector2d(0, 0), w, h, a); });
    size_t i = 0;
    for (auto _ : state)
    {
        WGUI::Shape* s = r[i++ & 1023].get();
        s->setWorldPos(Vector2d(static_cast<double>(i & 255), 10));
        s->computeAbs();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ComputeAbsRotRect);

// One frame of the play screen's pool of 300, all active, a tenth of them dying and re-emitted
// each frame.
void BM_ParticleFrame300(benchmark::State& state)
{
    GuiStarted gui;  // the particles' image maps
    ParticleEngine engine(nullptr, 300);
    auto emit = [&engine](float life)
    {
        if (Particle* p = engine.popInactive())
        {
            p->lifetime = life;
            p->velocity = Vector2d(10, -5);
            engine.pushActive(p);
        }
    };
    for (int i = 0; i < 300; ++i)
        emit(static_cast<float>(i % 10) * 0.1f + 0.05f);
    for (auto _ : state)
    {
        engine.update(0.016);
        while (engine.getNumInactive() > 0)
            emit(1.0f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 300);
}
BENCHMARK(BM_ParticleFrame300);

}  // namespace

// Building a saved-state document as the services do before they save it: elements made
// bottom up, each appended to its parent, the root set into the document. A level-progress
// document of eight profiles, and a profile list holding one very long name (the argument, in
// bytes).
void BM_BuildLevelProgressDocument(benchmark::State& state)
{
    int64_t elements = 0;
    for (auto _ : state)
    {
        WGUI::XmlDocument doc(false);
        WGUI::XmlElement root("levelprogress");
        for (int p = 0; p < 8; ++p)
        {
            WGUI::XmlElement profile("profile");
            profile.setAttribute("name", str(("Player" + std::to_string(p)).c_str()));
            for (const char* mode : {"normal", "timeattack", "endurance"})
            {
                WGUI::XmlElement modeElement(mode);
                for (int l = 0; l < 60; ++l)
                {
                    WGUI::XmlElement level("level");
                    level.setAttribute("name", str(("level" + std::to_string(l) + ".xml").c_str()));
                    level.setBoolAttribute("completed", true);
                    level.setAttribute("time", 1000 + l);
                    modeElement.insertEndChild(level);
                    ++elements;
                }
                profile.insertEndChild(modeElement);
            }
            root.insertEndChild(profile);
        }
        doc.setRoot(root);
        benchmark::DoNotOptimize(doc.getRoot().getNode());
    }
    state.SetItemsProcessed(elements);
}
BENCHMARK(BM_BuildLevelProgressDocument)->Unit(benchmark::kMillisecond);

void BM_BuildProfilesDocumentWithALongName(benchmark::State& state)
{
    const str name(std::string(static_cast<size_t>(state.range(0)), 'N').c_str());
    for (auto _ : state)
    {
        WGUI::XmlDocument doc(false);
        WGUI::XmlElement root("profiles");
        root.setAttribute("active", "Ann");
        for (const str& n : {str("Ann"), name})
        {
            WGUI::XmlElement profile("profile");
            profile.setAttribute("name", n);
            root.insertEndChild(profile);
        }
        doc.setRoot(root);
        benchmark::DoNotOptimize(doc.getRoot().getNode());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BuildProfilesDocumentWithALongName)->Arg(1 << 20)->Arg(40 << 20)->Unit(benchmark::kMillisecond);

// Profiles and level progress of a hostile size (the argument: megabytes of level progress),
// read at start and saved again: a few players with names of megabytes, or thousands of players
// with names of a kilobyte, each with every level of the three modes. Reading and saving must
// stay about linear in the size; each figure also gives the process's peak resident memory
// from the moment the files were written.
namespace
{

enum class HugeShape
{
    kLongNames,
    kManyRecords
};

// Peak resident memory of this process in MB (0 where /proc is missing).
double PeakResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// A scratch preferences folder holding profiles.xml and levelprogress.xml of about `megabytes`
// of progress; gone with the object.
class HugeSaves
{
public:
    HugeSaves(HugeShape shape, int megabytes)
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("bench_huge_saves_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(mFolder);
        std::string levels;
        for (const char* mode : {"normal", "timeattack", "endurance"})
        {
            levels += std::string("<") + mode + ">";
            for (int l = 0; l < (std::string(mode) == "endurance" ? 3 : 60); ++l)
                levels += "<level name=\"level" + std::to_string(l) + ".xml\" completed=\"true\" time=\"" +
                          std::to_string(1000 + l) + "\"></level>";
            levels += std::string("</") + mode + ">";
        }
        const size_t target = static_cast<size_t>(megabytes) << 20;
        const size_t nameBytes = shape == HugeShape::kLongNames ? (size_t(4) << 20) : 1024;
        const size_t records = std::max<size_t>(1, target / (nameBytes + levels.size() + 40));
        std::string profiles = "<profiles active=\"";
        std::string progress = "<levelprogress>";
        for (size_t r = 0; r < records; ++r)
        {
            std::string name = std::to_string(r) + "_";
            name.resize(nameBytes, static_cast<char>('a' + r % 26));
            if (r == records / 2)
                profiles += name + "\">";
            progress += "<profile name=\"" + name + "\">" + levels + "</profile>";
            mNames.push_back(name);
        }
        for (const std::string& name : mNames)
            profiles += "<profile name=\"" + name + "\"></profile>";
        profiles += "</profiles>";
        progress += "</levelprogress>";
        std::ofstream(mFolder / "profiles.xml", std::ios::binary) << profiles;
        std::ofstream(mFolder / "levelprogress.xml", std::ios::binary) << progress;
        mBytes = profiles.size() + progress.size();
        TFile::SetUserDir(str(mFolder.string().c_str()));
        WGUI::Pathnames::createInstance();
        // The texts made here are gone: the peak counts from now on (Linux resets VmHWM to the
        // present resident size on "5").
        profiles = std::string();
        progress = std::string();
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    ~HugeSaves()
    {
        LevelProgress::deleteInstance();
        Profiles::deleteInstance();
        WGUI::Pathnames::deleteInstance();
        TFile::SetUserDir(str());
        TFile::ShutDownFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    HugeSaves(const HugeSaves&) = delete;
    HugeSaves& operator=(const HugeSaves&) = delete;

    // Reads both files as the start does; false when not every record came back.
    bool Read()
    {
        LevelProgress::deleteInstance();
        Profiles::deleteInstance();
        Profiles::createInstance();
        LevelProgress* progress = LevelProgress::createInstance();
        return progress->getNumProfiles() == static_cast<int>(mNames.size()) &&
               Profiles::instance()->getNumProfiles() == static_cast<int>(mNames.size());
    }
    bool Save() { return LevelProgress::instance()->writeXML().Ok() && Profiles::instance()->writeXML().Ok(); }
    size_t Bytes() const { return mBytes; }

private:
    std::filesystem::path mFolder;
    std::vector<std::string> mNames;
    size_t mBytes = 0;
};

void ReportHuge(benchmark::State& state, const HugeSaves& saves)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saves.Bytes()));
    state.counters["file_MB"] = static_cast<double>(saves.Bytes()) / (1 << 20);
    state.counters["peak_rss_MB"] = PeakResidentMB();
}

}  // namespace

void BM_ReadHugeSaves(benchmark::State& state)
{
    HugeSaves saves(static_cast<HugeShape>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        if (!saves.Read())
            state.SkipWithError("records lost");
    }
    ReportHuge(state, saves);
}
BENCHMARK(BM_ReadHugeSaves)
    ->ArgsProduct({{0, 1}, {12, 25, 50}})
    ->ArgNames({"many_records", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SaveHugeSaves(benchmark::State& state)
{
    HugeSaves saves(static_cast<HugeShape>(state.range(0)), static_cast<int>(state.range(1)));
    if (!saves.Read())
        state.SkipWithError("records lost");
    for (auto _ : state)
    {
        if (!saves.Save())
            state.SkipWithError("save failed");
    }
    ReportHuge(state, saves);
}
BENCHMARK(BM_SaveHugeSaves)
    ->ArgsProduct({{0, 1}, {12, 25, 50}})
    ->ArgNames({"many_records", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
