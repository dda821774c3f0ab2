// The authored game data: every XML file parses, and the files agree with each other (levels
// name existing kinds, kinds name declared pictures, animations and sounds, every text the game
// asks for is in the string table, the level list is complete and the medal table matches the
// timed levels). Pictures and sounds made at build time are checked against their declarations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "contentfiles.h"
#include "foundation/savedstatecauses.h"
#include "foundation/stringtable.h"
#include "foundation/xml.h"

namespace
{
std::string S(const str& s)
{
    return std::string(s.c_str(), s.length());
}

using contenttest::BuiltAssets;
using contenttest::ReadFile;
using contenttest::SourceAssets;

bool Exists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// A parsed file and its root element (the first element of the document).
struct Doc
{
    std::unique_ptr<TXmlNode> doc{new TXmlNode()};
    TXmlNode* root = nullptr;
};

Doc Load(const std::string& relative)
{
    Doc d;
    std::string text;
    if (!ReadFile(SourceAssets() + relative, &text))
        return d;
    d.doc->ParseString(text.data(), text.size());
    for (size_t i = 0; i < d.doc->GetChildCount(); ++i)
    {
        TXmlNode* c = d.doc->GetChildAt(i);
        const std::string name = S(c->GetName());
        if (!name.empty() && name[0] != '?' && name[0] != '!')
        {
            d.root = c;
            break;
        }
    }
    return d;
}

std::vector<TXmlNode*> Children(const TXmlNode* n, const char* name = nullptr)
{
    std::vector<TXmlNode*> out;
    for (size_t i = 0; i < n->GetChildCount(); ++i)
        if (!name || S(n->GetChildAt(i)->GetName()) == name)
            out.push_back(n->GetChildAt(i));
    return out;
}

std::string Attr(const TXmlNode* n, const char* name)
{
    return S(n->GetAttribute(name));
}

double Num(const TXmlNode* n, const char* name, double fallback = 0.0)
{
    const std::string v = Attr(n, name);
    if (v.empty())
        return fallback;
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    EXPECT_EQ(*end, '\0') << name << "=\"" << v << "\" is not a number";
    return d;
}

bool IsBool(const std::string& v)
{
    return v.empty() || v == "true" || v == "false";
}

// The declared image maps with their cell counts.
struct ImageMapInfo
{
    int width = -1, height = -1;
    bool always = false;
    int cells = 0;
    std::string file;
};

std::map<std::string, ImageMapInfo> ReadImageMaps()
{
    std::map<std::string, ImageMapInfo> maps;
    Doc d = Load("graphics/imagemaps.xml");
    if (!d.root)
        return maps;
    for (TXmlNode* m : Children(d.root, "imagemap"))
    {
        ImageMapInfo info;
        info.width = static_cast<int>(Num(m, "width", -1));
        info.height = static_cast<int>(Num(m, "height", -1));
        info.always = Attr(m, "alwaysneeded") == "true";
        info.file = Attr(m, "filename");
        for (TXmlNode* c : Children(m))
        {
            const std::string kind = S(c->GetName());
            if (kind == "cell" || kind == "fullimagecell")
                ++info.cells;
            else if (kind == "cellgrid" || kind == "cellgridpadded")
            {
                const int cw = static_cast<int>(Num(c, "width", 0));
                const int ch = static_cast<int>(Num(c, "height", 0));
                if (cw > 0 && ch > 0)
                {
                    int n = (info.width / cw) * (info.height / ch);
                    const int limit = static_cast<int>(Num(c, "number", 0));
                    if (limit > 0 && limit < n)
                        n = limit;
                    info.cells += n;
                }
            }
        }
        maps[Attr(m, "name")] = info;
    }
    return maps;
}

std::set<std::string> NamesOf(const char* file, const char* element)
{
    std::set<std::string> names;
    Doc d = Load(file);
    if (d.root)
        for (TXmlNode* n : Children(d.root, element))
            names.insert(Attr(n, "name"));
    return names;
}

const char* const kLevelList[] = {
    "soil.xml",    "bacteria.xml", "blood.xml",   "amoeba.xml",  "bugs1.xml",   "bugs2.xml",   "bugs3.xml",
    "bugs4.xml",   "bugs5.xml",    "table1.xml",  "table2.xml",  "table3.xml",  "table4.xml",  "table5.xml",
    "table6.xml",  "table7.xml",   "fish1.xml",   "fish2.xml",   "fish3.xml",   "grass1.xml",  "grass2.xml",
    "grass3.xml",  "grass4.xml",   "grass5.xml",  "grass6.xml",  "city1.xml",   "city2.xml",   "city3.xml",
    "city4.xml",   "city5.xml",    "city6.xml",   "city7.xml",   "city8.xml",   "sky1.xml",    "sky2.xml",
    "sky3.xml",    "sky4.xml",     "sky5.xml",    "sky6.xml",    "sky7.xml",    "space1.xml",  "space2.xml",
    "space3.xml",  "space4.xml",   "space5.xml",  "space6.xml",  "space7.xml",  "space8.xml",  "space9.xml",
    "space10.xml", "space11.xml",  "space12.xml", "space13.xml", "space14.xml", "space15.xml", "space16.xml",
    "space17.xml", "space18.xml",  "space19.xml", "end.xml"};
const char* const kEnduranceList[] = {"amoebaendurance.xml", "fishendurance.xml", "clusterendurance.xml"};

// Every text key the screens and the play screen ask for by name.
const char* const kRequiredKeys[] = {"tip",
                                     "continue",
                                     "tipcontinuetip",
                                     "gamepausedtitle",
                                     "resume",
                                     "resumetip",
                                     "restart",
                                     "restarttip",
                                     "options",
                                     "pauselevelselect",
                                     "pauselevelselecttip",
                                     "mainmenu",
                                     "mainmenutip",
                                     "victorywindowtitle",
                                     "victorycontinuetip",
                                     "timeleft",
                                     "timetaken",
                                     "totaleaten",
                                     "failurewindowtitle",
                                     "retry",
                                     "retrytip",
                                     "failureeaten",
                                     "failuretimeout",
                                     "failurenothingsmaller",
                                     "cheatsonmessage",
                                     "gameplayof",
                                     "picometers",
                                     "nanometers",
                                     "micrometers",
                                     "millimeters",
                                     "centimeters",
                                     "meters",
                                     "kilometers",
                                     "megameters",
                                     "gigameters",
                                     "astronomicalunit",
                                     "kiloastronomicalunit",
                                     "parsec",
                                     "kiloparsec",
                                     "megaparsec",
                                     "gigaparsec",
                                     "teraparsec",
                                     "pentaparsec",
                                     "exaparsec",
                                     "playgame",
                                     "playgametip",
                                     "casualmode",
                                     "casualmodetip",
                                     "endurance",
                                     "endurancetip",
                                     "gallery",
                                     "gallerytip",
                                     "optionstip",
                                     "exit",
                                     "exittip",
                                     "changeplayer",
                                     "profilewelcome",
                                     "levelselectplaygame",
                                     "levelselectplaygametip",
                                     "levelselecttimeleft",
                                     "levelselectgoldtime",
                                     "levelselectsilvertime",
                                     "levelselectbronzetime",
                                     "levelselectcasual",
                                     "levelselectnormal",
                                     "endurancetitle",
                                     "enduranceamoeba",
                                     "enduranceocean",
                                     "endurancecluster",
                                     "complete",
                                     "incomplete",
                                     "ok",
                                     "previousscreen",
                                     "cheats",
                                     "cheatstip",
                                     "medals",
                                     "medalstip",
                                     "fullscreen",
                                     "greygoospeed",
                                     "soundeffectvolume",
                                     "musicvolume",
                                     "versionlabel",
                                     "changeplayertitle",
                                     "editname",
                                     "editnametip",
                                     "deleteplayer",
                                     "deleteplayertip",
                                     "newplayer",
                                     "newplayertip",
                                     "cancel",
                                     "enternamelabel",
                                     "namealreadyexists",
                                     "yes",
                                     "no",
                                     "deleteplayeryestip",
                                     "deleteplayernotip",
                                     "deleteplayerlabel",
                                     "confirmexit",
                                     "returntooptions",
                                     "cheatsdescription",
                                     "cheatwideeyes",
                                     "cheatsmalleyes",
                                     "cheatbigeyes",
                                     "cheatcyclops",
                                     "cheatpersonify",
                                     "cheatfelinify",
                                     "cheatrainbowgoo",
                                     "cheatsuperfast",
                                     "cheatgothroughwalls",
                                     "cheatinvinsible",
                                     "cheatgravitywell",
                                     "cheatgravitywelltip",
                                     "galleryemptytitle",
                                     "gallerytitle",
                                     "gallerypagenumber",
                                     "none",
                                     "submitmedals",
                                     "submit",
                                     "medalsdescription",
                                     "medalsname",
                                     "medalspassword",
                                     "medalsremember",
                                     "submitmedalsresult",
                                     "submittingmedals",
                                     "medalsubmitfailed",
                                     "medalssubmitsuccess",
                                     "savednoticetitle",
                                     "savefolderunlocked",
                                     "savedoptions",
                                     "savedprofiles",
                                     "savedlevelprogress",
                                     "savedeatentotals",
                                     "savedhiscores",
                                     "savedplaytime",
                                     "levelloadfailedtitle",
                                     "levelloadfailed",
                                     "windowtitle"};

// Pictures that nothing counts a need for: the menus, the widgets, the goo (the level marks
// only its emitters', its tiles' and its tip's) and the endurance menu's buttons draw them
// whatever the screen, so they must never be unloaded.
const char* const kAlwaysNeeded[] = {"gui",
                                     "button",
                                     "checkbox",
                                     "arrows",
                                     "mousearrow",
                                     "mousehand",
                                     "mousecarret",
                                     "particles",
                                     "medal",
                                     "eyeball",
                                     "pupil",
                                     "eyelid",
                                     "reticle",
                                     "arrow",
                                     "policelight",
                                     "goo",
                                     "playbuttongraphic",
                                     "chairicon",
                                     "enduranceicon",
                                     "endurancebuttons"};

const char* const kRequiredSounds[] = {"puff",  "yumyum",    "levelcomplete", "clock",       "buzz",
                                       "click", "explosion", "scream",        "womanscream", "cat"};

class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string text;
        ASSERT_TRUE(ReadFile(SourceAssets() + "strings.xml", &text));
        ASSERT_TRUE(strings.MergeStringTableText(text.data(), text.size()));
        maps = ReadImageMaps();
        defs = NamesOf("graphics/entitydefs.xml", "entitydef");
        tiles = NamesOf("graphics/tiledefs.xml", "tiledef");
        animations = NamesOf("graphics/animationdefs.xml", "animationdef");
        sounds = NamesOf("sounds/soundeffects.xml", "sound");
        loops = NamesOf("sounds/soundeffects.xml", "loopsound");
        Doc t = Load("graphics/tiledefs.xml");
        if (t.root)
            for (TXmlNode* tile : Children(t.root, "tiledef"))
                if (!Attr(tile, "animationdef").empty())
                    animatedTiles.insert(Attr(tile, "name"));
    }

    bool HasKey(const std::string& key) { return strings.HasLabel(str(key.c_str())); }

    void ExpectMap(const std::string& name, int cell, const std::string& where)
    {
        auto it = maps.find(name);
        ASSERT_NE(it, maps.end()) << where << ": image map \"" << name << "\" is not declared";
        EXPECT_LT(cell, it->second.cells) << where << ": cell " << cell << " of \"" << name << "\"";
    }

    TStringTable strings;
    std::map<std::string, ImageMapInfo> maps;
    std::set<std::string> defs, tiles, animations, sounds, loops, animatedTiles;
};

TEST_F(ContentTest, EveryAuthoredXmlFileParsesToARootWithChildren)
{
    std::vector<std::string> files = {"strings.xml",
                                      "graphics/imagemaps.xml",
                                      "graphics/entitydefs.xml",
                                      "graphics/tiledefs.xml",
                                      "graphics/animationdefs.xml",
                                      "graphics/levelselecttextoverlay.xml",
                                      "graphics/levelselect.png.xml",
                                      "graphics/titlescreen.png.xml",
                                      "sounds/soundeffects.xml",
                                      "levels/medaltimes.xml"};
    for (const char* f : kLevelList)
        files.push_back(std::string("levels/") + f);
    for (const char* f : kEnduranceList)
        files.push_back(std::string("levels/") + f);
    for (const std::string& f : files)
    {
        Doc d = Load(f);
        ASSERT_NE(d.root, nullptr) << f;
        EXPECT_TRUE(d.root->HasChildren()) << f;
    }
}

TEST_F(ContentTest, StringTableHoldsEveryKeyTheGameAsksFor)
{
    for (const char* key : kRequiredKeys)
        EXPECT_TRUE(HasKey(key)) << key;
    // The saved games' words, each with every argument the causes give them.
    for (const char* key : SavedStateWordKeys())
    {
        EXPECT_TRUE(HasKey(key)) << key;
        std::vector<str> args(8, str("x"));
        EXPECT_NE(S(strings.GetString(str(key), static_cast<unsigned>(args.size()), args.data())), "#####")
            << key;
    }
    for (const std::string& def : defs)
        EXPECT_TRUE(HasKey(def)) << "display name of " << def;
    // Texts with arguments expand without failing.
    EXPECT_EQ(S(strings.GetString(str("profilewelcome"), str("Ann"))).find("Ann") != std::string::npos, true);
    EXPECT_NE(S(strings.GetString(str("gallerypagenumber"), str("2"), str("5"))), "#####");
    EXPECT_NE(S(strings.GetString(str("versionlabel"), str("1.2.0.0"))), "#####");
}

TEST_F(ContentTest, ImageMapsDeclareTheirSizeAndTheAlwaysNeededOnesSayIt)
{
    ASSERT_FALSE(maps.empty());
    for (const auto& m : maps)
    {
        EXPECT_GT(m.second.width, 0) << m.first;
        EXPECT_GT(m.second.height, 0) << m.first;
        EXPECT_GT(m.second.cells, 0) << m.first;
        EXPECT_FALSE(m.second.file.empty()) << m.first;
    }
    for (const char* name : kAlwaysNeeded)
    {
        ASSERT_TRUE(maps.count(name)) << name;
        EXPECT_TRUE(maps[name].always) << name;
    }
    // The heads-up display uses gui cells up to 46; medals 0-5; particles up to 5.
    EXPECT_GE(maps["gui"].cells, 47);
    EXPECT_GE(maps["medal"].cells, 6);
    EXPECT_GE(maps["particles"].cells, 6);
    for (const char* name : {"wombixlogo", "goosketch", "questionmark"})
        EXPECT_TRUE(maps.count(name)) << name;
}

TEST_F(ContentTest, EntityDefinitionsReferToDeclaredPicturesSoundsAndKinds)
{
    Doc d = Load("graphics/entitydefs.xml");
    ASSERT_NE(d.root, nullptr);
    const std::set<std::string> conditions = {"",       "none",       "all", "smaller", "smallerequal",
                                              "larger", "largerequal"};
    const std::set<std::string> effects = {"",      "none",   "eat",         "bounce",
                                           "slide", "damage", "destroyself", "damagedestroyself"};
    std::set<std::string> seen;
    bool gooEats = false;
    for (TXmlNode* def : Children(d.root, "entitydef"))
    {
        const std::string name = Attr(def, "name");
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << "two kinds named " << name;
        if (!Attr(def, "imagemap").empty())
            ExpectMap(Attr(def, "imagemap"), static_cast<int>(Num(def, "imagemapcell")), name);
        for (const char* a : {"animationdef", "moveslowanimation", "movefastanimation", "attackanimation"})
            if (!Attr(def, a).empty())
            {
                EXPECT_TRUE(animations.count(Attr(def, a))) << name << " " << a;
            }
        for (const char* a : {"eatensound", "attacksound", "damagesound"})
            if (!Attr(def, a).empty())
            {
                EXPECT_TRUE(sounds.count(Attr(def, a))) << name << " " << a << " " << Attr(def, a);
            }
        for (const char* a : {"loopsound", "firstloopsound"})
            if (!Attr(def, a).empty())
            {
                EXPECT_TRUE(loops.count(Attr(def, a))) << name << " " << a;
            }
        for (const char* a :
             {"groweat", "wobble", "directedtravel", "newtontravel", "movetoturn", "matchangletovel",
              "drawfloat", "smoothturn", "normaldeathexplosion", "gooreactiononly"})
            EXPECT_TRUE(IsBool(Attr(def, a))) << name << " " << a;
        const TXmlNode* shapes = def->GetChild("intersectionshapes");
        ASSERT_NE(shapes, nullptr) << name << " has no shape and could never be eaten";
        EXPECT_TRUE(Children(shapes, "aarect").empty()) << name << ": boxes never meet turned boxes";
        for (TXmlNode* r : Children(def, "reaction"))
        {
            const std::string other = Attr(r, "entitydef");
            EXPECT_TRUE(other == "default" || defs.count(other)) << name << " reacts to " << other;
            EXPECT_TRUE(conditions.count(Attr(r, "condition"))) << name;
            EXPECT_TRUE(effects.count(Attr(r, "effect"))) << name;
            if (name == "greygoo" && Attr(r, "effect") == "eat")
                gooEats = true;
        }
        if (name == "policecar")
        {
            EXPECT_TRUE(maps.count("policelight"));
        }
        if (name == "greygoo")
        {
            EXPECT_EQ(Attr(def, "groweat"), "true");
        }
    }
    EXPECT_TRUE(seen.count("greygoo"));
    EXPECT_TRUE(gooEats);
}

TEST_F(ContentTest, TilesAnimationsAndSoundsAreDeclared)
{
    Doc t = Load("graphics/tiledefs.xml");
    ASSERT_NE(t.root, nullptr);
    for (TXmlNode* tile : Children(t.root, "tiledef"))
    {
        if (!Attr(tile, "imagemap").empty())
            ExpectMap(Attr(tile, "imagemap"), static_cast<int>(Num(tile, "cell")), Attr(tile, "name"));
        if (!Attr(tile, "animationdef").empty())
        {
            EXPECT_TRUE(animations.count(Attr(tile, "animationdef")));
        }
    }
    Doc a = Load("graphics/animationdefs.xml");
    ASSERT_NE(a.root, nullptr);
    ASSERT_TRUE(animations.count("eyeblink"));
    for (TXmlNode* anim : Children(a.root, "animationdef"))
    {
        const std::string name = Attr(anim, "name");
        const auto frames = Children(anim, "frame");
        EXPECT_FALSE(frames.empty()) << name;
        for (TXmlNode* f : frames)
        {
            const std::string map =
                Attr(f, "imagemap").empty() ? Attr(anim, "imagemap") : Attr(f, "imagemap");
            ExpectMap(map, static_cast<int>(Num(f, "cell")), name);
            // The goo's animations are drawn from pictures that stay loaded.
            if (maps.count(map) && (name == "eyeblink" || name == "gooripple"))
            {
                EXPECT_TRUE(maps[map].always) << name;
            }
        }
        if (name == "eyeblink")
        {
            EXPECT_NE(Attr(anim, "looping"), "true");
        }
    }
    for (const char* s : kRequiredSounds)
        EXPECT_TRUE(sounds.count(s)) << s;
}

// The medal times the level reader derives in timed mode from the gold time alone.
struct Medals
{
    int limit = 0, gold = 0, silver = 0, bronze = 0;
};

int RoundToInt(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// The timed mode's times of a level file, as the level reader takes them: silver, bronze and the
// limit follow from gold alone only when silver and bronze are both 0.
Medals TimedTimes(TXmlNode* root)
{
    Medals m;
    m.gold = static_cast<int>(Num(root, "goldtimeta"));
    m.silver = static_cast<int>(Num(root, "silvertimeta"));
    m.bronze = static_cast<int>(Num(root, "bronzetimeta"));
    m.limit = static_cast<int>(Num(root, "timelimitta"));
    if (m.gold != 0 && m.silver == 0 && m.bronze == 0)
    {
        m.limit = RoundToInt(1.5 * m.gold);
        m.silver = RoundToInt(1.1 * m.gold);
        m.bronze = RoundToInt(1.3 * m.gold);
    }
    return m;
}

class LevelTest : public ContentTest
{
protected:
    void CheckEmitter(const std::string& level, TXmlNode* e, std::set<int>* shotsFired,
                      std::set<int>* shotEmitters, bool* random, bool* special)
    {
        const std::string where = level + " emitter " + Attr(e, "entitydef");
        const std::string type = Attr(e, "type");
        ASSERT_TRUE(type == "side" || type == "spot" || type == "shot") << where;
        EXPECT_TRUE(defs.count(Attr(e, "entitydef"))) << where;
        EXPECT_LE(Num(e, "minarea"), Num(e, "maxarea")) << where;
        EXPECT_GT(Num(e, "minarea"), 0.0) << where;
        if (Attr(e, "special") == "true")
            *special = true;
        if (e->GetChild("randomemit"))
            *random = true;
        if (type == "side")
        {
            int sides = 0;
            for (const char* s : {"left", "right", "top", "bottom"})
                sides += e->GetChild(s) ? 1 : 0;
            EXPECT_GT(sides, 0) << where;
        }
        if (type == "shot")
            shotEmitters->insert(static_cast<int>(Num(e, "shotemitnum", -1)));
        const std::set<std::string> types = {"movedirection", "pathfollow", "attack",     "evade",
                                             "stayinlevel",   "leavelevel", "stationary", "avoid"};
        for (TXmlNode* c : Children(e, "controller"))
        {
            const std::string ct = Attr(c, "type");
            EXPECT_TRUE(types.count(ct)) << where << " controller " << ct;
            if (ct != "stationary")
            {
                EXPECT_GT(Num(c, "accel"), 0.0) << where << " " << ct << " would never move";
            }
            if (ct == "attack" || ct == "evade" || ct == "avoid")
            {
                EXPECT_FALSE(Children(c, "affect").empty()) << where << " " << ct;
            }
            for (TXmlNode* af : Children(c))
                if (S(af->GetName()) == "affect" || S(af->GetName()) == "dontaffect")
                {
                    EXPECT_TRUE(defs.count(Attr(af, "entitydef")) || Attr(af, "all") == "true") << where;
                }
            if (ct == "attack" && Num(c, "shot", -1) >= 0)
                shotsFired->insert(static_cast<int>(Num(c, "shot")));
            if (ct == "pathfollow")
            {
                EXPECT_FALSE(Children(c, "pair").empty()) << where;
            }
        }
    }

    // Checks one level file; returns its timed medal times.
    Medals CheckLevel(const std::string& file, bool listed)
    {
        Medals m;
        Doc d = Load("levels/" + file);
        EXPECT_NE(d.root, nullptr) << file;
        if (!d.root)
            return m;
        TXmlNode* root = d.root;
        EXPECT_GT(Num(root, "width"), 0.0) << file;
        EXPECT_GT(Num(root, "height"), 0.0) << file;
        // Casual and endurance play stay untimed: times only in the timed twins.
        for (const char* a : {"timelimit", "goldtime", "silvertime", "bronzetime"})
            EXPECT_TRUE(Attr(root, a).empty()) << file << " " << a;
        if (!listed)
        {
            for (const char* a : {"timelimitta", "goldtimeta", "silvertimeta", "bronzetimeta"})
                EXPECT_TRUE(Attr(root, a).empty()) << file << ": endurance play is untimed";
        }
        const std::string area = Attr(root, "area");
        EXPECT_TRUE(HasKey("levelname" + area)) << file;
        EXPECT_NE(S(strings.GetString(str(("levelname" + area).c_str()), str("1"))), "#####");
        const bool bySize = Num(root, "victorysize") > 0;
        const bool bySpecials = Num(root, "numspecialentities") > 0;
        const bool byAll = Attr(root, "victoryeateverything") == "true";
        EXPECT_TRUE(bySize || bySpecials || byAll) << file << " can never be won";
        EXPECT_NE(root->GetChild("goo"), nullptr) << file;

        std::set<int> shotsFired, shotEmitters;
        bool random = false, special = false;
        for (TXmlNode* c : Children(root))
        {
            const std::string n = S(c->GetName());
            if (n == "emitter")
                CheckEmitter(file, c, &shotsFired, &shotEmitters, &random, &special);
            else if (n == "tip")
            {
                EXPECT_TRUE(HasKey(Attr(c, "title"))) << file;
                EXPECT_TRUE(HasKey(Attr(c, "text"))) << file;
                ExpectMap(Attr(c, "image"), 0, file + " tip");
            }
            else if (n == "comic")
                for (TXmlNode* page : Children(c))
                    CheckComicPage(file, Attr(page, "chunkedfilename"), Attr(page, "textoverlayfilename"));
            else if (n == "end")
            {
                EXPECT_EQ(file, "end.xml");
                if (Attr(c, "creditsonly") != "true")
                    CheckComicPage(file, "comic10.png.xml", "comic10textoverlay.xml");
            }
            else if (n == "tilelayers")
                for (TXmlNode* layer : Children(c, "tilelayer"))
                {
                    const auto t = Children(layer, "tile");
                    EXPECT_EQ(static_cast<double>(t.size()),
                              Num(layer, "tileswide") * Num(layer, "tileshigh"))
                        << file;
                    for (TXmlNode* tile : t)
                    {
                        const std::string name = Attr(tile, "name");
                        EXPECT_TRUE(name.empty() || name == "null" || tiles.count(name))
                            << file << " " << name;
                    }
                }
        }
        for (int shot : shotsFired)
            EXPECT_TRUE(shotEmitters.count(shot)) << file << " fires shot " << shot << " nobody makes";
        if (byAll)
        {
            EXPECT_FALSE(random) << file << ": random emitters never run out";
        }
        if (bySpecials)
        {
            EXPECT_TRUE(special) << file;
        }
        if (file == "end.xml")
        {
            EXPECT_NE(root->GetChild("end"), nullptr);
        }
        if (listed)
        {
            m = TimedTimes(root);
            EXPECT_GT(m.gold, 0) << file << " has no timed mode";
            EXPECT_TRUE(m.gold < m.silver && m.silver < m.bronze && m.bronze < m.limit)
                << file << ": medal times " << m.gold << " " << m.silver << " " << m.bronze << " " << m.limit;
        }
        return m;
    }

    void CheckComicPage(const std::string& level, const std::string& chunked, const std::string& overlay)
    {
        Doc c = Load("graphics/" + chunked);
        ASSERT_NE(c.root, nullptr) << level << " " << chunked;
        EXPECT_FALSE(Children(c.root, "file").empty()) << chunked;
        CheckOverlay(overlay);
    }

    void CheckOverlay(const std::string& overlay)
    {
        Doc o = Load("graphics/" + overlay);
        ASSERT_NE(o.root, nullptr) << overlay;
        for (TXmlNode* b : Children(o.root, "block"))
            EXPECT_TRUE(HasKey(Attr(b, "id"))) << overlay << " " << Attr(b, "id");
    }
};

TEST_F(LevelTest, EveryListedLevelIsPlayableAndMedalTimesAgree)
{
    std::map<std::string, Medals> expected;
    for (const char* f : kLevelList)
        expected[f] = CheckLevel(f, true);
    for (const char* f : kEnduranceList)
        CheckLevel(f, false);
    CheckOverlay("levelselecttextoverlay.xml");

    Doc d = Load("levels/medaltimes.xml");
    ASSERT_NE(d.root, nullptr);
    EXPECT_EQ(S(d.root->GetName()), "medaltimes");
    std::string previous;
    std::set<std::string> listed;
    for (TXmlNode* item : Children(d.root, "level"))
    {
        const std::string name = Attr(item, "name");
        EXPECT_LT(previous, name) << "entries in byte order";
        previous = name;
        listed.insert(name);
        auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name;
        EXPECT_EQ(Num(item, "timelimit"), it->second.limit) << name;
        EXPECT_EQ(Num(item, "goldtime"), it->second.gold) << name;
        EXPECT_EQ(Num(item, "silvertime"), it->second.silver) << name;
        EXPECT_EQ(Num(item, "bronzetime"), it->second.bronze) << name;
    }
    EXPECT_EQ(listed.size(), expected.size());
}

// What a level is made of, whatever its kinds are called, however big they are and whatever its
// numbers: one word per emitter for the kind of set piece it is (whether its entities come in
// from one side, from several or at a spot; at random, all at the start or at set times; the
// controllers that drive them, an evader telling whether it flees the goo or anything bigger and
// a path follower whether it loops and leads; and what they are to the goo: food, something that
// hurts it, something that eats it, or a special thing to collect), plus the level's goal and
// whether it can starve the goo. Shots come with their shooter and are left out.
using Pieces = std::map<std::string, int>;

// Per kind: "eats" (it eats a smaller goo), "hurts" (it damages the goo) or "food".
std::map<std::string, std::string> KindRoles(TXmlNode* defsRoot)
{
    std::map<std::string, std::string> roles;
    for (TXmlNode* def : Children(defsRoot, "entitydef"))
    {
        std::string role = "food";
        for (TXmlNode* r : Children(def, "reaction"))
            if (Attr(r, "entitydef") == "greygoo")
            {
                const std::string effect = Attr(r, "effect");
                if (effect == "eat")
                    role = "eats";
                else if (effect == "damage" || effect == "damagedestroyself")
                    role = "hurts";
            }
        roles[Attr(def, "name")] = role;
    }
    return roles;
}

Pieces LevelPieces(TXmlNode* root, const std::map<std::string, std::string>& roles)
{
    Pieces pieces;
    for (TXmlNode* e : Children(root, "emitter"))
    {
        const std::string type = Attr(e, "type");
        if (type == "shot")
            continue;
        std::string word = type;
        if (type == "side")
        {
            int sides = 0;
            for (const char* side : {"left", "right", "top", "bottom"})
                sides += e->GetChild(side) ? 1 : 0;
            word += sides == 1 ? " from one side" : " from several sides";
        }
        if (e->GetChild("randomemit"))
            word += ", at random";
        if (TXmlNode* sched = e->GetChild("scheduledemit"))
        {
            std::set<std::string> times;
            for (TXmlNode* emit : Children(sched, "emit"))
                times.insert(Attr(emit, "time"));
            word += times.size() == 1 ? ", all at once" : ", at set times";
        }
        std::set<std::string> controllers;
        for (TXmlNode* c : Children(e, "controller"))
        {
            std::string kind = Attr(c, "type");
            const TXmlNode* affect = c->GetChild("affect");
            if (kind == "attack" && affect)
                kind += Attr(affect, "condition") == "larger" ? " a bigger goo" : " a smaller goo";
            if (kind == "evade" && affect)
                kind += Attr(affect, "all") == "true" ? " anything bigger" : " the goo";
            if (kind == "pathfollow")
                kind += std::string(Attr(c, "loop") == "true" ? " looping" : "") +
                        (Attr(c, "first") == "true" ? " first" : "");
            controllers.insert(kind);
        }
        for (const std::string& c : controllers)
            word += ", " + c;
        const auto role = roles.find(Attr(e, "entitydef"));
        word +=
            Attr(e, "special") == "true" ? ": special" : (": " + (role == roles.end() ? "?" : role->second));
        ++pieces[word];
    }
    if (Attr(root, "victoryeateverything") == "true")
        ++pieces["goal: eat everything"];
    else if (Num(root, "numspecialentities") > 0)
        ++pieces["goal: special things"];
    else
        ++pieces["goal: size"];
    if (Attr(root, "smallerentitycheck") == "true")
        ++pieces["starves the goo"];
    return pieces;
}

// The share of two levels' pieces that they have in common (shared over all, counting repeats).
double Overlap(const Pieces& a, const Pieces& b, std::string* shared)
{
    int common = 0, all = 0;
    std::set<std::string> words;
    for (const auto& p : a)
        words.insert(p.first);
    for (const auto& p : b)
        words.insert(p.first);
    for (const std::string& w : words)
    {
        const auto x = a.find(w), y = b.find(w);
        const int na = x == a.end() ? 0 : x->second, nb = y == b.end() ? 0 : y->second;
        common += std::min(na, nb);
        all += std::max(na, nb);
        if (na && nb)
            *shared += "\n  " + w;
    }
    return all ? static_cast<double>(common) / all : 0.0;
}

// Every level is built from its own idea, not from another level's layout with the names and
// numbers changed: no two levels share more than half of their set pieces.
TEST_F(LevelTest, NoTwoLevelsShareALayout)
{
    Doc defsDoc = Load("graphics/entitydefs.xml");
    ASSERT_NE(defsDoc.root, nullptr);
    const auto roles = KindRoles(defsDoc.root);
    std::vector<std::string> files(std::begin(kLevelList), std::end(kLevelList));
    files.insert(files.end(), std::begin(kEnduranceList), std::end(kEnduranceList));
    std::vector<Pieces> pieces;
    for (const std::string& file : files)
    {
        Doc d = Load("levels/" + file);
        ASSERT_NE(d.root, nullptr) << file;
        pieces.push_back(LevelPieces(d.root, roles));
    }
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j)
        {
            std::string shared;
            const double overlap = Overlap(pieces[i], pieces[j], &shared);
            EXPECT_LT(overlap, 0.6) << files[i] << " and " << files[j] << " share " << overlap
                                    << " of their set pieces:" << shared;
        }
}

// How much of a level's field is covered by food lying still from the start: the share of the
// field's 300-unit cells that hold a piece laid there at the start by a spot emitter whose
// pieces go to their places and stay (a path followed at speed 0), food only. A few heaps at the
// spots an idea names cover a few cells; heaps dealt out over the whole field cover most of it.
double StillFoodCover(TXmlNode* root, const std::map<std::string, std::string>& roles, int* pieces)
{
    const double kCell = 300.0;
    const double w = Num(root, "width"), h = Num(root, "height");
    const int cols = std::max(1, static_cast<int>(std::ceil(w / kCell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(h / kCell)));
    std::set<int> covered;
    *pieces = 0;
    for (TXmlNode* e : Children(root, "emitter"))
    {
        const auto role = roles.find(Attr(e, "entitydef"));
        TXmlNode* sched = e->GetChild("scheduledemit");
        if (Attr(e, "type") != "spot" || role == roles.end() || role->second != "food" || !sched)
            continue;
        bool laidAtStart = false;
        for (TXmlNode* emit : Children(sched, "emit"))
            laidAtStart = laidAtStart || Num(emit, "time") == 0.0;
        TXmlNode* path = nullptr;
        for (TXmlNode* c : Children(e, "controller"))
            if (!path && Attr(c, "type") == "pathfollow")
                path = c;
        if (!laidAtStart || !path || Num(path, "speed") != 0.0)
            continue;
        // the places are the path's way points
        std::vector<std::pair<double, double>> places;
        const std::vector<TXmlNode*> pairs = Children(path, "pair");
        for (TXmlNode* p : pairs)
            places.push_back({Num(p, "x1"), Num(p, "y1")});
        if (!pairs.empty())
            places.push_back({Num(pairs.back(), "x2"), Num(pairs.back(), "y2")});
        for (const auto& at : places)
        {
            const int col = std::clamp(static_cast<int>((at.first + w / 2) / kCell), 0, cols - 1);
            const int row = std::clamp(static_cast<int>((at.second + h / 2) / kCell), 0, rows - 1);
            covered.insert(row * cols + col);
            ++*pieces;
        }
    }
    return static_cast<double>(covered.size()) / (cols * rows);
}

// No level is carpeted with still food: food lying still from the start covers at most a third
// of the field, unless laying food out is the level's idea (a laid table, a patch to clear), as
// its row in the plan says.
TEST_F(LevelTest, StillFoodCoversTheFieldOnlyWhereThatIsTheIdea)
{
    Doc defsDoc = Load("graphics/entitydefs.xml");
    ASSERT_NE(defsDoc.root, nullptr);
    const auto roles = KindRoles(defsDoc.root);
    const auto plan = contenttest::ReadPlan();
    std::vector<std::string> files(std::begin(kLevelList), std::end(kLevelList));
    files.insert(files.end(), std::begin(kEnduranceList), std::end(kEnduranceList));
    int laid = 0;
    for (const std::string& file : files)
    {
        Doc d = Load("levels/" + file);
        ASSERT_NE(d.root, nullptr) << file;
        const auto row = plan.find(file);
        ASSERT_NE(row, plan.end()) << file << " is not in the campaign plan";
        int pieces = 0;
        const double cover = StillFoodCover(d.root, roles, &pieces);
        std::printf("%-22s still food from the start: %3d pieces over %.2f of the field%s\n", file.c_str(),
                    pieces, cover, row->second.laid ? " (laid out by design)" : "");
        if (row->second.laid)
            ++laid;
        else
            EXPECT_LE(cover, 1.0 / 3.0) << file << ": still food covers " << cover << " of the field";
    }
    EXPECT_LE(laid * 5, static_cast<int>(files.size())) << "levels laid out with still food";
}

// Every feature of the level format is used where it fits: each controller kind, reaction
// effect and tile feature in at least three levels.
TEST_F(LevelTest, LevelsAreVariedAndUseEveryFeature)
{
    Doc defsDoc = Load("graphics/entitydefs.xml");
    ASSERT_NE(defsDoc.root, nullptr);
    // Per kind: the reaction effects it takes part in and its own features.
    std::map<std::string, std::set<std::string>> kindFeatures;
    std::map<std::string, std::set<std::string>> reactsWith;  // effect -> kinds involved
    for (TXmlNode* def : Children(defsDoc.root, "entitydef"))
    {
        const std::string name = Attr(def, "name");
        for (const char* a :
             {"moveslowanimation", "movefastanimation", "attackanimation", "loopsound", "firstloopsound"})
            if (!Attr(def, a).empty())
                kindFeatures[name].insert(a);
        for (const char* a : {"newtontravel", "movetoturn", "gooreactiononly"})
            if (Attr(def, a) == "true")
                kindFeatures[name].insert(a);
        if (Attr(def, "reactshape") == "rect")
            kindFeatures[name].insert("rectshape");
        for (TXmlNode* r : Children(def, "reaction"))
        {
            const std::string effect = Attr(r, "effect"), other = Attr(r, "entitydef");
            if (name == "greygoo" && other != "default")
                reactsWith[effect].insert(other);  // the goo meeting that kind
            else
                reactsWith[effect].insert(name);  // that kind meeting others (the goo: any kind)
        }
    }
    std::map<std::string, std::set<std::string>> used;  // feature -> levels
    std::vector<std::string> files(std::begin(kLevelList), std::end(kLevelList));
    files.insert(files.end(), std::begin(kEnduranceList), std::end(kEnduranceList));
    for (const std::string& file : files)
    {
        Doc d = Load("levels/" + file);
        ASSERT_NE(d.root, nullptr) << file;
        std::set<std::string> kinds = {"greygoo"};
        for (TXmlNode* e : Children(d.root, "emitter"))
        {
            kinds.insert(Attr(e, "entitydef"));
            if (!Attr(e, "minemitperiod").empty())
                used["minemitperiod"].insert(file);
            for (TXmlNode* c : Children(e, "controller"))
            {
                used["controller " + Attr(c, "type")].insert(file);
                if (Attr(c, "first") == "true")
                    used["first phase"].insert(file);
                if (!Attr(c, "updateperiod").empty())
                    used["updateperiod"].insert(file);
                if (c->GetChild("dontaffect"))
                    used["dontaffect"].insert(file);
            }
        }
        for (const std::string& k : kinds)
            for (const std::string& f : kindFeatures[k])
                used[f].insert(file);
        for (const auto& r : reactsWith)
            for (const std::string& k : r.second)
                if (kinds.count(k))
                    used["reaction " + r.first].insert(file);
        if (TXmlNode* layers = d.root->GetChild("tilelayers"))
        {
            const auto list = Children(layers, "tilelayer");
            if (list.size() > 1)
                used["several tile layers"].insert(file);
            for (TXmlNode* layer : list)
            {
                if (Attr(layer, "ontop") == "true")
                    used["ontop tiles"].insert(file);
                for (TXmlNode* t : Children(layer, "tile"))
                    if (animatedTiles.count(Attr(t, "name")))
                        used["animated tiles"].insert(file);
            }
        }
    }
    const char* const features[] = {"controller movedirection",
                                    "controller pathfollow",
                                    "controller attack",
                                    "controller evade",
                                    "controller stayinlevel",
                                    "controller leavelevel",
                                    "controller stationary",
                                    "controller avoid",
                                    "first phase",
                                    "updateperiod",
                                    "dontaffect",
                                    "minemitperiod",
                                    "moveslowanimation",
                                    "movefastanimation",
                                    "attackanimation",
                                    "loopsound",
                                    "firstloopsound",
                                    "newtontravel",
                                    "movetoturn",
                                    "gooreactiononly",
                                    "rectshape",
                                    "reaction none",
                                    "reaction eat",
                                    "reaction bounce",
                                    "reaction slide",
                                    "reaction damage",
                                    "reaction destroyself",
                                    "reaction damagedestroyself",
                                    "several tile layers",
                                    "ontop tiles",
                                    "animated tiles"};
    for (const char* f : features)
        EXPECT_GE(used[f].size(), 3u) << f << " is used in " << used[f].size() << " levels";
}

// The width and height a PNG file's header gives, or false.
bool PngSize(const std::string& path, int* w, int* h)
{
    std::string data;
    if (!ReadFile(path, &data) || data.size() < 24 || data.compare(1, 3, "PNG") != 0)
        return false;
    auto be = [&](size_t at)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        return static_cast<int>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    };
    *w = be(16);
    *h = be(20);
    return true;
}

TEST_F(ContentTest, BuiltPicturesAndSoundsMatchTheirDeclarations)
{
    for (const auto& m : maps)
    {
        int w = 0, h = 0;
        const std::string path = BuiltAssets() + "graphics/" + m.second.file + ".png";
        ASSERT_TRUE(PngSize(path, &w, &h)) << path;
        EXPECT_EQ(w, m.second.width) << m.first;
        EXPECT_EQ(h, m.second.height) << m.first;
    }
    for (const char* chunked : {"titlescreen.png.xml", "levelselect.png.xml", "comic1.png.xml",
                                "comic2.png.xml", "comic10.png.xml"})
    {
        Doc c = Load(std::string("graphics/") + chunked);
        ASSERT_NE(c.root, nullptr) << chunked;
        const int pageW = static_cast<int>(Num(c.root, "width")),
                  pageH = static_cast<int>(Num(c.root, "height"));
        ASSERT_TRUE(pageW > 0 && pageH > 0) << chunked;
        // Every page pixel comes from exactly one chunk; the pictures are kept in square
        // power-of-two textures, and a page's take no more than two of 512 x 512.
        std::vector<int> cover(static_cast<size_t>(pageW) * pageH, 0);
        long long texturePixels = 0;
        for (TXmlNode* f : Children(c.root, "file"))
        {
            int w = 0, h = 0;
            const std::string path = BuiltAssets() + "graphics/" + Attr(f, "name") + ".png";
            ASSERT_TRUE(PngSize(path, &w, &h)) << path;
            long long side = 1;
            while (side < std::max(w, h))
                side *= 2;
            texturePixels += side * side;
            for (TXmlNode* chunk : Children(f, "chunk"))
            {
                const int x1 = static_cast<int>(Num(chunk, "srcX1")),
                          y1 = static_cast<int>(Num(chunk, "srcY1"));
                const int x2 = static_cast<int>(Num(chunk, "srcX2")),
                          y2 = static_cast<int>(Num(chunk, "srcY2"));
                const int dx = static_cast<int>(Num(chunk, "dstX")),
                          dy = static_cast<int>(Num(chunk, "dstY"));
                EXPECT_LE(x2, w) << path;
                EXPECT_LE(y2, h) << path;
                ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2) << path;
                ASSERT_TRUE(dx >= 0 && dy >= 0 && dx + (x2 - x1) <= pageW && dy + (y2 - y1) <= pageH) << path;
                for (int y = dy; y < dy + (y2 - y1); ++y)
                    for (int x = dx; x < dx + (x2 - x1); ++x)
                        ++cover[static_cast<size_t>(y) * pageW + x];
            }
        }
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), static_cast<long>(cover.size())) << chunked;
        EXPECT_LE(texturePixels, 2LL * 512 * 512) << chunked;
    }
    Doc s = Load("sounds/soundeffects.xml");
    ASSERT_NE(s.root, nullptr);
    for (TXmlNode* sound : Children(s.root))
    {
        std::vector<std::string> files;
        if (S(sound->GetName()) == "loopsound")
            files.push_back(Attr(sound, "filename"));
        for (TXmlNode* sample : Children(sound, "sample"))
            files.push_back(Attr(sample, "filename"));
        for (const std::string& f : files)
            EXPECT_TRUE(Exists(BuiltAssets() + "sounds/" + f + ".ogg")) << f;
    }
    for (const char* song : {"alwaysloop", "a", "b", "c"})
        EXPECT_TRUE(Exists(BuiltAssets() + "sounds/" + song + ".ogg")) << song;
    std::string credits;
    ASSERT_TRUE(ReadFile(BuiltAssets() + "graphics/credits.txt", &credits));
    EXPECT_LT(credits.size(), 4999u);
    for (unsigned char c : credits)
        EXPECT_LT(c, 128u);
}
// The campaign plan covers every level, in the order of play, each in a world.
TEST_F(LevelTest, CampaignPlanNamesEveryLevelAndItsWorld)
{
    const auto plan = contenttest::ReadPlan();
    int order = -1;
    for (const char* f : kLevelList)
    {
        const auto row = plan.find(f);
        ASSERT_NE(row, plan.end()) << f;
        EXPECT_FALSE(row->second.world.empty()) << f;
        EXPECT_GT(row->second.order, order) << f << ": the plan lists the levels in the order of play";
        order = row->second.order;
        EXPECT_TRUE(row->second.foodFloor >= 0 && row->second.foodFloor <= 6) << f;
    }
    for (const char* f : kEnduranceList)
        EXPECT_TRUE(plan.count(f)) << f;
    // The first world is where a new player starts.
    for (const char* f : {"soil.xml", "bacteria.xml", "blood.xml", "amoeba.xml"})
        EXPECT_EQ(plan.at(f).world, "micro") << f;
}

// A level's recorded runs, sorted, a lost run counting as never finished.
std::vector<double> SortedRuns(const std::vector<double>& runs)
{
    std::vector<double> t;
    for (double r : runs)
        t.push_back(r >= 0 ? r : 1e9);
    std::sort(t.begin(), t.end());
    return t;
}

// The nearest-rank q-quantile of sorted times (q = 0.75: the 24th of 32).
double Rank(const std::vector<double>& sorted, double q)
{
    const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[k > 0 ? k - 1 : 0];
}

// The medal times keep to the rule they are made by (tools/levelgen/levelgen.py), checked
// against the recorded runs of the three autopilot profiles; a medal goes by the level time in
// whole seconds, a time-out by the time itself, and a lost run counts as slower than any finished
// one. Gold is a time a practised player's better runs reach: at least a quarter of the practised
// player's runs earn it, and gold is no slower than its median run unless gold is the skilled
// median run's (gold is never faster than that run). Bronze is earned by the newcomer's median run, gold is not:
// that run takes at least kSkillShows times gold, so that skill changes a level's time. The
// newcomer's worst run finishes inside the limit in the first world, where a new player starts,
// and its 75th-percentile run elsewhere (of its finished runs where more than a quarter are lost,
// as where more than half are lost its median is that of its finished runs). At most a tenth of
// the skilled runs run out of time.
const double kSkillShows = 1.15;
TEST_F(LevelTest, MedalTimesFollowTheRecordedRuns)
{
    const auto plan = contenttest::ReadPlan();
    const auto recorded = contenttest::ReadRecordedRuns();
    const auto newcomers = contenttest::ReadNewcomerRuns();
    const auto practised = contenttest::ReadPractisedRuns();
    for (const char* f : kLevelList)
    {
        const auto runs = recorded.find(f);
        ASSERT_NE(runs, recorded.end()) << f << " has no recorded runs";
        const auto newcomer = newcomers.find(f);
        ASSERT_NE(newcomer, newcomers.end()) << f << " has no recorded newcomer runs";
        const auto practisedRuns = practised.find(f);
        ASSERT_NE(practisedRuns, practised.end()) << f << " has no recorded practised runs";
        const size_t n = runs->second.size();
        ASSERT_GE(n, 32u) << f;
        ASSERT_GE(newcomer->second.size(), 32u) << f;
        ASSERT_GE(practisedRuns->second.size(), 32u) << f;
        Doc d = Load(std::string("levels/") + f);
        ASSERT_NE(d.root, nullptr) << f;
        const Medals m = TimedTimes(d.root);
        EXPECT_TRUE(m.gold < m.silver && m.silver < m.bronze && m.bronze < m.limit)
            << f << ": medal times " << m.gold << " " << m.silver << " " << m.bronze << " " << m.limit;
        const std::vector<double> t = SortedRuns(runs->second);
        const double median = runs->second[static_cast<size_t>(contenttest::MedianRun(runs->second))];
        const long over = std::count_if(t.begin(), t.end(), [&](double x) { return x > m.limit; });

        const std::vector<double> pt = SortedRuns(practisedRuns->second);
        const long golds =
            std::count_if(pt.begin(), pt.end(), [&](double x) { return x < 1e9 && std::floor(x) <= m.gold; });

        const std::vector<double> nt = SortedRuns(newcomer->second);
        std::vector<double> done;
        std::copy_if(nt.begin(), nt.end(), std::back_inserter(done), [](double x) { return x < 1e9; });
        ASSERT_FALSE(done.empty()) << f << ": the newcomer never finished";
        const size_t lost = nt.size() - done.size();
        const double newcomerMedian = Rank(nt, 0.5) < 1e9 ? Rank(nt, 0.5) : Rank(done, 0.5);
        const long inside = std::count_if(nt.begin(), nt.end(), [&](double x) { return x <= m.limit; });
        std::printf(
            "%-12s gold %3d (%2ld of %zu practised runs, practised median %.1f, skilled median %.1f)  "
            "bronze %3d (newcomer median %.1f, %.2f times gold)  limit %3d (newcomer %ld of %zu inside, "
            "%zu lost; skilled %ld over)\n",
            f, m.gold, golds, pt.size(), Rank(pt, 0.5), median, m.bronze, newcomerMedian,
            newcomerMedian / m.gold, m.limit, inside, nt.size(), lost, over);
        EXPECT_LE(std::floor(median), m.gold) << f << ": gold is faster than the skilled median run";
        EXPECT_GE(golds * 4, static_cast<long>(pt.size()))
            << f << ": a quarter of the practised runs miss gold";
        if (m.gold > std::floor(median))
        {
            EXPECT_LE(m.gold, std::floor(Rank(pt, 0.5)))
                << f << ": gold is slower than the practised median run";
        }
        EXPECT_LE(std::floor(newcomerMedian), m.bronze)
            << f << ": the newcomer's median run does not earn bronze";
        EXPECT_GT(std::floor(newcomerMedian), m.gold) << f << ": the newcomer's median run earns gold";
        EXPECT_GE(newcomerMedian, kSkillShows * m.gold)
            << f << ": skill hardly changes the time: the newcomer's median run is close to gold";
        EXPECT_LE(over * 10, static_cast<long>(n)) << f << ": too many skilled runs run out of time";
        if (plan.at(f).world == "micro")
        {
            EXPECT_EQ(inside, static_cast<long>(nt.size()))
                << f << ": a newcomer run of the first world runs out of time (worst " << nt.back() << ")";
        }
        else if (lost * 4 > nt.size())
        {
            const long doneInside =
                std::count_if(done.begin(), done.end(), [&](double x) { return x <= m.limit; });
            EXPECT_GE(doneInside * 4, 3 * static_cast<long>(done.size()))
                << f << ": a quarter of the newcomer's finished runs run out of time";
        }
        else
        {
            EXPECT_GE(inside * 4, 3 * static_cast<long>(nt.size()))
                << f << ": the newcomer's 75th-percentile run runs out of time";
        }
    }
}

// What the autopilot's recorded runs saw of each level (the "tally", "peak" and "idea" lines of
// assets/tests/autopilot_runs.txt, kinds counted by family): the kinds that carry the idea were
// on screen within the first 10 s in at least nine runs of ten; through the first 20 s no one
// kind was more than half of the edible things on screen, in any 5 s quarter of them, in at
// least half of the runs, unless the idea is that one kind; and the victory tally of the median
// run lists at least three kinds in all but a few levels.
TEST_F(LevelTest, EachLevelShowsItsIdeaAndOffersAMixOfFood)
{
    const auto plan = contenttest::ReadPlan();
    const auto recorded = contenttest::ReadRecordedRuns();
    const auto tallies = contenttest::ReadRecordedFigures("tally");
    const auto mixes = contenttest::ReadRecordedFigures("mix");
    const auto peaks = contenttest::ReadRecordedFigures("peak");
    const auto ideas = contenttest::ReadRecordedFigures("idea");
    int varied = 0;
    for (const char* f : kLevelList)
    {
        const auto runs = recorded.find(f);
        ASSERT_NE(runs, recorded.end()) << f << " has no recorded runs";
        const size_t n = runs->second.size();
        ASSERT_EQ(tallies.count(f), 1u) << f << " has no recorded tallies";
        ASSERT_EQ(mixes.count(f), 1u) << f << " has no recorded food mix";
        ASSERT_EQ(peaks.count(f), 1u) << f << " has no recorded food mix by quarters";
        ASSERT_EQ(ideas.count(f), 1u) << f << " has no record of its idea on screen";
        ASSERT_EQ(tallies.at(f).size(), n) << f;
        ASSERT_EQ(mixes.at(f).size(), n) << f;
        ASSERT_EQ(peaks.at(f).size(), n) << f;
        ASSERT_EQ(ideas.at(f).size(), n) << f;
        EXPECT_FALSE(plan.at(f).idea.empty()) << f << ": the plan names no kind that carries the idea";
        const size_t median = static_cast<size_t>(contenttest::MedianRun(runs->second));
        const double shown = std::count(ideas.at(f).begin(), ideas.at(f).end(), 1.0);
        std::vector<double> peak = peaks.at(f);
        std::sort(peak.begin(), peak.end());
        const double medianPeak = peak[peak.size() / 2];
        std::printf(
            "%-12s idea on screen by 10 s in %2.0f of %zu runs; most common food %.2f through 20 s, %.2f "
            "in a 5 s quarter; tally %.0f kinds\n",
            f, shown, n, mixes.at(f)[median], medianPeak, tallies.at(f)[median]);
        EXPECT_GE(shown * 10, 9.0 * n) << f << ": the idea's kinds are not on screen by 10 s";
        if (!plan.at(f).oneKind)
        {
            EXPECT_LE(medianPeak, 0.5) << f << ": one kind is most of the food on screen";
        }
        if (tallies.at(f)[median] >= 3)
            ++varied;
    }
    EXPECT_GE(varied, 50) << "levels whose median run eats at least three kinds";
}

// Food stays in sight: in every recorded skilled run of a level (the "lean" lines of
// assets/tests/autopilot_runs.txt), the fewest edible things on screen, on average over a second,
// at any moment of its first 30 s is at least the level's floor in the campaign plan (six; fewer
// only where scarcity is the level's idea). A lean screen in one run of 32 is a spot of the field
// the level leaves bare, not luck: the level is mended there.
TEST_F(LevelTest, FoodStaysInSightInEveryRecordedRun)
{
    const auto plan = contenttest::ReadPlan();
    const auto recorded = contenttest::ReadRecordedRuns();
    const auto leans = contenttest::ReadRecordedFigures("lean");
    for (const char* f : kLevelList)
    {
        const auto runs = recorded.find(f);
        ASSERT_NE(runs, recorded.end()) << f << " has no recorded runs";
        const auto lean = leans.find(f);
        ASSERT_NE(lean, leans.end()) << f << " has no record of the food on screen";
        ASSERT_EQ(lean->second.size(), runs->second.size()) << f;
        const int floor = plan.at(f).foodFloor;
        std::string below;
        for (size_t i = 0; i < lean->second.size(); ++i)
            if (lean->second[i] < floor)
            {
                char text[48];
                std::snprintf(text, sizeof text, " run %zu (%.1f)", i, lean->second[i]);
                below += text;
            }
        std::printf("%-12s fewest edible things on screen in the first 30 s: %4.1f (floor %d)%s\n", f,
                    *std::min_element(lean->second.begin(), lean->second.end()), floor, below.c_str());
        EXPECT_TRUE(below.empty()) << f << ": too little food on screen in" << below;
    }
}

// A level won by eating everything can always be finished: nothing on it hunts the goo, so a run
// that never ends (within the autopilot's 400 s) is a goo walled in by things bigger than it, or
// left with nothing it can eat. Every recorded run of each of the three profiles finishes.
TEST_F(LevelTest, LevelsWonByEatingEverythingAreFinishedInEveryRun)
{
    const std::pair<const char*, std::map<std::string, std::vector<double>>> profiles[] = {
        {"skilled profile", contenttest::ReadRecordedRuns()},
        {"newcomer", contenttest::ReadNewcomerRuns()},
        {"practised player", contenttest::ReadPractisedRuns()}};
    int levels = 0;
    for (const char* f : kLevelList)
    {
        Doc d = Load(std::string("levels/") + f);
        ASSERT_NE(d.root, nullptr) << f;
        if (Attr(d.root, "victoryeateverything") != "true")
            continue;
        ++levels;
        for (const auto& [who, recorded] : profiles)
        {
            const auto runs = recorded.find(f);
            ASSERT_NE(runs, recorded.end()) << f << " has no recorded " << who << " runs";
            const long lost = std::count(runs->second.begin(), runs->second.end(), -1.0);
            std::printf("%-12s %-16s %ld of %zu runs never finished\n", f, who, lost, runs->second.size());
            EXPECT_EQ(lost, 0) << f << ": " << lost << " of the " << who << "'s runs never finished";
        }
    }
    EXPECT_GE(levels, 3) << "levels won by eating everything";
}

// The curve. A level's hardness is how hard it is for a person to finish it inside the clock:
// the newcomer's share of the time limit averaged over its recorded runs, a run that runs out of
// time or is eaten counting as the whole clock. Through the campaign, in the order of play, no
// level is more than kDip easier than the level before it (within a world, and a world's first
// level against the previous world's last) nor more than kStep harder; each world ends at least
// as hard as it begins and opens at least as hard as the previous world opened.
const double kDip = 0.02, kStep = 0.03;
double Hardness(const std::vector<double>& newcomer, int limit)
{
    double sum = 0;
    for (double t : newcomer)
        sum += t < 0 ? 1.0 : std::min(1.0, t / limit);
    return newcomer.empty() ? 1.0 : sum / static_cast<double>(newcomer.size());
}

TEST_F(LevelTest, HardnessRisesThroughTheCampaignWithoutStepsOrDips)
{
    const auto plan = contenttest::ReadPlan();
    const auto newcomers = contenttest::ReadNewcomerRuns();
    struct Level
    {
        std::string file, world;
        double hardness;
        long timeouts;
    };
    std::vector<Level> levels;  // in the order of play
    for (const char* f : kLevelList)
    {
        const auto runs = newcomers.find(f);
        ASSERT_NE(runs, newcomers.end()) << f << " has no recorded newcomer runs";
        Doc d = Load(std::string("levels/") + f);
        ASSERT_NE(d.root, nullptr) << f;
        const int limit = TimedTimes(d.root).limit;
        const long timeouts =
            std::count_if(runs->second.begin(), runs->second.end(), [&](double t) { return t > limit; });
        levels.push_back({f, plan.at(f).world, Hardness(runs->second, limit), timeouts});
    }
    const Level* opener = nullptr;      // the current world's first level
    const Level* lastOpener = nullptr;  // the previous world's
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const Level& l = levels[i];
        const bool opens = i == 0 || levels[i - 1].world != l.world;
        std::printf("%s%-6s %-12s hardness %.3f, newcomer runs out of time %ld of 32\n", opens ? "\n" : "",
                    opens ? l.world.c_str() : "", l.file.c_str(), l.hardness, l.timeouts);
        if (i > 0)
        {
            const Level& before = levels[i - 1];
            EXPECT_GE(l.hardness, before.hardness - kDip - 1e-9)
                << l.file << " is easier than " << before.file << " by more than the curve allows";
            EXPECT_LE(l.hardness, before.hardness + kStep + 1e-9)
                << l.file << " is harder than " << before.file << " by more than the curve allows";
        }
        if (opens)
        {
            lastOpener = opener;
            opener = &l;
            if (lastOpener)
            {
                EXPECT_GE(l.hardness, lastOpener->hardness - 1e-9)
                    << l.file << " opens easier than " << lastOpener->file << " opened";
            }
        }
        const bool closes = i + 1 == levels.size() || levels[i + 1].world != l.world;
        if (closes && &l != opener)
        {
            EXPECT_GE(l.hardness, opener->hardness - 1e-9) << l.world << " ends easier than it begins";
        }
    }
}

// The city's traffic keeps to its streets: wherever a level lays streets, every car, bus and police
// car that drives a way of its own (a lane, a ring, a beat, the road a police car races in on)
// drives it on the street's cells, never over the squares where the pigeons are fed. (A bus out
// hunting, or a police car on the run from the goo, leaves its way: that is its idea.)
TEST_F(LevelTest, TrafficKeepsToTheStreets)
{
    const std::set<std::string> streets = {"road", "roadbend", "roadtee", "roadcross", "busstop"};
    const std::map<std::string, std::string> families = contenttest::ReadFamilies();
    const std::set<std::string> traffic = {"car", "bus", "policecar"};
    int levels = 0, ways = 0;
    for (const char* file : kLevelList)
    {
        Doc d = Load(std::string("levels/") + file);
        ASSERT_NE(d.root, nullptr) << file;
        const double w = Num(d.root, "width"), h = Num(d.root, "height");
        // the cells of the field's grid that lay a piece of street
        std::set<std::pair<int, int>> street;
        double tile = 0;
        if (TXmlNode* layers = d.root->GetChild("tilelayers"))
            for (TXmlNode* layer : Children(layers, "tilelayer"))
            {
                if (Attr(layer, "ontop") == "true")
                    continue;
                const int wide = static_cast<int>(Num(layer, "tileswide"));
                const auto tiles = Children(layer, "tile");
                for (size_t i = 0; i < tiles.size(); ++i)
                    if (streets.count(contenttest::BaseTile(Attr(tiles[i], "name"))))
                    {
                        street.insert({static_cast<int>(i) % wide, static_cast<int>(i) / wide});
                        tile = Num(layer, "tilewidth");
                    }
            }
        if (street.empty())
            continue;
        ++levels;
        for (TXmlNode* e : Children(d.root, "emitter"))
        {
            if (!traffic.count(contenttest::FamilyOf(families, Attr(e, "entitydef"))))
                continue;
            for (TXmlNode* c : Children(e, "controller"))
            {
                if (Attr(c, "type") != "pathfollow")
                    continue;
                ++ways;
                // each piece of the way, a cubic from (x1, y1) to (x2, y2) with control points
                // offset by the pair's coefficients, followed in small steps over the field
                for (TXmlNode* pair : Children(c, "pair"))
                {
                    const double x1 = Num(pair, "x1"), y1 = Num(pair, "y1"), x2 = Num(pair, "x2"),
                                 y2 = Num(pair, "y2");
                    const double cx1 = x1 + Num(pair, "coefx1"), cy1 = y1 + Num(pair, "coefy1"),
                                 cx2 = x2 + Num(pair, "coefx2"), cy2 = y2 + Num(pair, "coefy2");
                    for (int k = 0; k <= 40; ++k)
                    {
                        const double u = k / 40.0, v = 1 - u;
                        const double x =
                            v * v * v * x1 + 3 * v * v * u * cx1 + 3 * v * u * u * cx2 + u * u * u * x2;
                        const double y =
                            v * v * v * y1 + 3 * v * v * u * cy1 + 3 * v * u * u * cy2 + u * u * u * y2;
                        if (std::fabs(x) >= w / 2 || std::fabs(y) >= h / 2)
                            continue;  // off the field, coming in or going out
                        const std::pair<int, int> cell{static_cast<int>((x + w / 2) / tile),
                                                       static_cast<int>((y + h / 2) / tile)};
                        EXPECT_TRUE(street.count(cell))
                            << file << ": a " << Attr(e, "entitydef") << " drives through (" << x << ", " << y
                            << "), off the streets";
                        if (!street.count(cell))
                            break;
                    }
                }
            }
        }
    }
    EXPECT_GE(levels, 7) << "levels with streets";
    EXPECT_GE(ways, 20) << "ways the traffic drives";
}

// A thing whose only way is a path followed once (a comet's lane, a file of rocks) is gone when
// its path ends: the game deletes it once it is wholly off the field, so the path's end lies
// farther out than the thing's largest radius. A path that stopped on the edge would leave the
// thing parked there for the rest of the level, half on the field, a threat with nowhere to go.
TEST_F(LevelTest, ThingsOnAOneWayPathLeaveTheFieldAtItsEnd)
{
    int ways = 0;
    for (const char* file : kLevelList)
    {
        Doc d = Load(std::string("levels/") + file);
        ASSERT_NE(d.root, nullptr) << file;
        const double w = Num(d.root, "width"), h = Num(d.root, "height");
        for (TXmlNode* e : Children(d.root, "emitter"))
        {
            const auto controllers = Children(e, "controller");
            if (controllers.size() != 1 || Attr(controllers[0], "type") != "pathfollow" ||
                Attr(controllers[0], "loop") == "true")
                continue;  // something else takes over where the path ends, or it goes round
            const auto pairs = Children(controllers[0], "pair");
            ASSERT_FALSE(pairs.empty()) << file << ": a path without pieces";
            ++ways;
            const double x = Num(pairs.back(), "x2"), y = Num(pairs.back(), "y2");
            const double radius = std::sqrt(Num(e, "maxarea") / 3.14159265358979);
            EXPECT_TRUE(std::fabs(x) >= w / 2 + radius || std::fabs(y) >= h / 2 + radius)
                << file << ": a " << Attr(e, "entitydef") << "'s path ends at (" << x << ", " << y
                << "), not wholly off the " << w << " x " << h << " field (radius " << radius << ")";
        }
    }
    EXPECT_GE(ways, 10) << "one-way paths in the levels";
}

// Most levels lie on two tile layers (ground detail under the entities, props over them); what
// lies over the entities is sparse: on the outermost ring of tiles at most every other tile, and
// inside the field at most one tile in six, never on or beside the tile the goo starts on, so
// that the field has things over it throughout without hiding a threat where the goo begins.
TEST_F(LevelTest, SecondTileLayersAreCommonAndPropsStaySparse)
{
    std::vector<std::string> files(std::begin(kLevelList), std::end(kLevelList));
    files.insert(files.end(), std::begin(kEnduranceList), std::end(kEnduranceList));
    int layered = 0;
    for (const std::string& file : files)
    {
        Doc d = Load("levels/" + file);
        ASSERT_NE(d.root, nullptr) << file;
        TXmlNode* layers = d.root->GetChild("tilelayers");
        ASSERT_NE(layers, nullptr) << file;
        TXmlNode* goo = d.root->GetChild("goo");
        ASSERT_NE(goo, nullptr) << file;
        const double fieldW = Num(d.root, "width"), fieldH = Num(d.root, "height");
        const auto list = Children(layers, "tilelayer");
        if (list.size() > 1)
            ++layered;
        for (TXmlNode* layer : list)
        {
            if (Attr(layer, "ontop") != "true")
                continue;
            const int w = static_cast<int>(Num(layer, "tileswide")),
                      h = static_cast<int>(Num(layer, "tileshigh"));
            const double tileW = Num(layer, "tilewidth"), tileH = Num(layer, "tileheight");
            ASSERT_GT(tileW, 0) << file;
            ASSERT_GT(tileH, 0) << file;
            // the tile under the goo at the start (the field's centre is its origin)
            const int gooX = static_cast<int>(std::floor((Num(goo, "x") + fieldW / 2) / tileW));
            const int gooY = static_cast<int>(std::floor((Num(goo, "y") + fieldH / 2) / tileH));
            const auto tiles = Children(layer, "tile");
            ASSERT_EQ(static_cast<int>(tiles.size()), w * h) << file;
            int onRing = 0, inside = 0;
            for (int i = 0; i < w * h; ++i)
            {
                const std::string name = Attr(tiles[static_cast<size_t>(i)], "name");
                if (name.empty() || name == "null")
                    continue;
                const int x = i % w, y = i / w;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                {
                    ++onRing;
                    continue;
                }
                ++inside;
                EXPECT_GT(std::abs(x - gooX) + std::abs(y - gooY), 1)
                    << file << ": a prop over the entities at tile " << x << "," << y
                    << ", where the goo starts";
            }
            const int interior = std::max(0, w - 2) * std::max(0, h - 2);
            const int ring = w * h - interior;
            EXPECT_LE(2 * onRing, ring) << file << ": props over the entities cover half the edge";
            EXPECT_LE(6 * inside, interior)
                << file << ": props over the entities cover more than a sixth of the field";
        }
    }
    EXPECT_GE(layered, 30) << "levels with a second tile layer";
}

}  // namespace
