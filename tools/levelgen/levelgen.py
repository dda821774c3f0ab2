#!/usr/bin/env python3
"""levelgen: writes the game's authored text data deterministically.

Outputs (relative to the assets folder given as the only argument):
  strings.xml                        the English string table
  graphics/entitydefs.xml            entity kinds
  graphics/tiledefs.xml              background tiles
  graphics/animationdefs.xml         frame animations
  graphics/gamemaps.xml              image maps of the game's own pictures (merged into
                                     imagemaps.xml by hand-free concatenation, see main)
  graphics/*.png.xml, *textoverlay.xml  chunked pictures and their text overlays
  levels/<name>.xml, levels/medaltimes.xml
  tests/campaign.txt                 the campaign plan the content tests read (world, food floor)
and, beside this script, DESIGN.md: the design table with the autopilot's figures and the curve.
The medal times come from tests/autopilot_runs.txt (see "Medal times come from play" below).

The picture layouts (sheet sizes, cell grids) must match tools/entityart, which draws them.
No randomness and no clock: the same script always writes the same bytes.
"""
import math
import os
import sys

import leveldesign as design

# ---------------------------------------------------------------------------------------------
# Entity kinds, in the order of tools/entityart's kKinds (keep both in step); ENTITY_SHEETS
# says which sheet and cell draws each.
# role: food (eaten when smaller), predator (eats the goo when the goo is smaller), damager
# (hurts a smaller goo on touch), shooter (fires "spit"), shot, special.
KINDS = [
    # name, display name, aspect, coverage, role, effect colour
    ("dustmote", "Dust mote", 1.0, 0.70, "food", (0.8, 0.7, 0.5)),
    ("pollen", "Pollen grain", 1.0, 0.785, "food", (1.0, 0.9, 0.3)),
    ("clay", "Clay crumb", 1.0, 0.75, "food", (0.7, 0.45, 0.3)),
    ("rodbacterium", "Rod bacterium", 2.0, 0.75, "food", (0.5, 0.9, 0.4)),
    ("coccus", "Round bacterium", 1.0, 0.785, "food", (0.6, 0.9, 0.6)),
    ("virion", "Virus", 1.0, 0.6, "damager", (0.9, 0.4, 0.9)),
    ("redcell", "Red blood cell", 1.0, 0.785, "food", (1.0, 0.3, 0.3)),
    ("platelet", "Platelet", 1.4, 0.7, "food", (1.0, 0.7, 0.6)),
    ("whitecell", "White blood cell", 1.0, 0.785, "predator", (0.95, 0.95, 1.0)),
    ("amoeba", "Amoeba", 1.0, 0.7, "food", (0.6, 0.8, 1.0)),
    ("diatom", "Diatom", 1.6, 0.7, "food", (0.7, 1.0, 0.8)),
    ("paramecium", "Slipper animalcule", 2.0, 0.72, "predator", (0.8, 0.9, 0.6)),
    ("mite", "Mite", 1.3, 0.65, "food", (0.9, 0.6, 0.2)),
    ("ant", "Ant", 1.6, 0.55, "food", (0.6, 0.25, 0.2)),
    ("fly", "Fly", 1.2, 0.6, "food", (0.4, 0.5, 0.6)),
    ("beetle", "Beetle", 1.3, 0.7, "shooter", (0.3, 0.8, 0.4)),
    ("spider", "Spider", 1.0, 0.5, "predator", (0.5, 0.4, 0.4)),
    ("spit", "Spit", 1.0, 0.785, "shot", (0.7, 1.0, 0.5)),
    ("crumb", "Crumb", 1.0, 0.7, "food", (0.9, 0.75, 0.45)),
    ("pea", "Pea", 1.0, 0.785, "food", (0.5, 0.9, 0.3)),
    ("grape", "Grape", 1.0, 0.785, "food", (0.6, 0.3, 0.7)),
    ("cookie", "Cookie", 1.0, 0.785, "food", (0.85, 0.6, 0.3)),
    ("teacup", "Teacup", 1.3, 0.65, "food", (0.9, 0.9, 1.0)),
    ("fork", "Fork", 3.0, 0.45, "damager", (0.8, 0.8, 0.85)),
    ("shrimp", "Shrimp", 1.6, 0.6, "food", (1.0, 0.6, 0.5)),
    ("minnow", "Minnow", 2.0, 0.65, "food", (0.6, 0.7, 0.8)),
    ("jellyfish", "Jellyfish", 1.0, 0.65, "damager", (0.9, 0.6, 1.0)),
    ("pike", "Pike", 2.6, 0.6, "predator", (0.4, 0.6, 0.3)),
    ("seed", "Seed", 1.4, 0.7, "food", (0.8, 0.7, 0.4)),
    ("snail", "Snail", 1.4, 0.7, "food", (0.8, 0.6, 0.4)),
    ("frog", "Frog", 1.2, 0.65, "food", (0.3, 0.8, 0.3)),
    ("mouse", "Mouse", 1.6, 0.6, "food", (0.6, 0.6, 0.6)),
    ("owl", "Owl", 1.0, 0.7, "predator", (0.7, 0.5, 0.3)),
    ("pigeon", "Pigeon", 1.3, 0.65, "food", (0.6, 0.6, 0.7)),
    ("dog", "Dog", 1.6, 0.6, "food", (0.8, 0.6, 0.3)),
    ("bicycle", "Bicycle", 1.7, 0.5, "food", (0.3, 0.6, 0.9)),
    ("car", "Car", 2.0, 0.8, "food", (0.9, 0.2, 0.2)),
    ("policecar", "Police car", 2.0, 0.8, "food", (0.3, 0.4, 1.0)),
    ("bus", "Bus", 2.8, 0.85, "predator", (1.0, 0.8, 0.2)),
    ("house", "House", 1.0, 0.8, "food", (0.8, 0.5, 0.4)),
    ("balloon", "Balloon", 0.8, 0.7, "food", (1.0, 0.3, 0.4)),
    ("bird", "Bird", 1.5, 0.55, "food", (0.3, 0.3, 0.4)),
    ("cloud", "Cloud", 1.8, 0.7, "food", (0.95, 0.95, 1.0)),
    ("helicopter", "Helicopter", 1.8, 0.6, "food", (0.3, 0.6, 0.3)),
    ("airship", "Airship", 2.4, 0.75, "food", (0.8, 0.8, 0.7)),
    ("plane", "Aeroplane", 1.6, 0.5, "predator", (0.85, 0.85, 0.9)),
    ("satellite", "Satellite", 1.6, 0.5, "food", (0.8, 0.8, 0.5)),
    ("asteroid", "Asteroid", 1.2, 0.75, "food", (0.6, 0.55, 0.5)),
    ("comet", "Comet", 2.2, 0.55, "damager", (0.6, 0.9, 1.0)),
    ("moon", "Moon", 1.0, 0.785, "food", (0.85, 0.85, 0.85)),
    ("planet", "Planet", 1.0, 0.785, "food", (0.4, 0.6, 1.0)),
    ("ringedplanet", "Ringed planet", 2.0, 0.5, "food", (0.9, 0.8, 0.5)),
    ("star", "Star", 1.0, 0.785, "food", (1.0, 0.95, 0.6)),
    ("energy1", "Spark of energy", 1.0, 0.6, "special", (1.0, 1.0, 0.6)),
    ("nebula", "Nebula", 1.4, 0.6, "food", (0.9, 0.5, 0.8)),
    ("blackhole", "Black hole", 1.0, 0.785, "predator", (0.6, 0.3, 0.9)),
    ("galaxy", "Galaxy", 1.4, 0.6, "food", (0.8, 0.8, 1.0)),
    ("galaxygroup", "Galaxy group", 1.0, 0.6, "food", (0.7, 0.8, 1.0)),
    ("galaxycluster", "Galaxy cluster", 1.0, 0.6, "food", (1.0, 0.8, 0.7)),
    ("supercluster", "Supercluster", 1.3, 0.6, "food", (0.8, 1.0, 0.9)),
    ("energy2", "Bolt of energy", 1.0, 0.6, "special", (0.6, 1.0, 1.0)),
]
# Other looks of kinds that fill a screen (a flock, a column, a jam, a sky full of balloons): kinds
# of their own to the game (their own picture, name and gallery place), each of a family whose
# behaviour and sounds it shares. The content tests count a family as one kind of food.
VARIANTS = [
    # name, display name, aspect, coverage, role, effect colour, family
    ("orangemite", "Orange mite", 1.3, 0.65, "food", (1.0, 0.6, 0.15), "mite"),
    ("blackmite", "Black mite", 1.3, 0.65, "food", (0.4, 0.35, 0.4), "mite"),
    ("blackant", "Black ant", 1.6, 0.55, "food", (0.35, 0.3, 0.3), "ant"),
    ("woodpigeon", "Wood pigeon", 1.3, 0.65, "food", (0.85, 0.7, 0.85), "pigeon"),
    ("dove", "Dove", 1.3, 0.65, "food", (0.95, 0.9, 0.8), "pigeon"),
    ("bluecar", "Blue car", 2.0, 0.8, "food", (0.2, 0.4, 0.9), "car"),
    ("greencar", "Green car", 2.0, 0.8, "food", (0.2, 0.6, 0.3), "car"),
    ("blueballoon", "Blue balloon", 0.8, 0.7, "food", (0.3, 0.5, 1.0), "balloon"),
    ("yellowballoon", "Yellow balloon", 0.8, 0.7, "food", (1.0, 0.85, 0.2), "balloon"),
    ("greenballoon", "Green balloon", 0.8, 0.7, "food", (0.3, 0.8, 0.35), "balloon"),
    ("gull", "Gull", 1.5, 0.55, "food", (0.95, 0.95, 0.95), "bird"),
    ("swallow", "Swallow", 1.5, 0.55, "food", (0.25, 0.3, 0.6), "bird"),
]
FAMILY = {v[0]: v[6] for v in VARIANTS}
KINDS = KINDS + [v[:6] for v in VARIANTS]
KIND_BY_NAME = {k[0]: k for k in KINDS}

# The entity sheets, one a world: "entities<world>", 512 x 512, four rows of four 128 px cells,
# holding the kinds that world's levels place (in KINDS order), the second animation frames of
# those kinds and then their other looks (VARIANTS). A level loads only its world's sheet, not the pictures of every kind.
# The end's levels place space kinds and load the space sheet. tools/entityart draws the same
# layout, and graphics/imagemaps.xml declares it (the tips are cut from these sheets too).
ENTITY_SHEETS = [
    ("micro", ["dustmote", "pollen", "clay", "rodbacterium", "coccus", "virion", "redcell", "platelet",
               "whitecell", "amoeba", "diatom", "paramecium"]),
    ("bugs", ["mite", "ant", "fly", "beetle", "spider", "spit", "spiderstep", "orangemite", "blackmite",
              "blackant"]),
    ("table", ["crumb", "pea", "grape", "cookie", "teacup", "fork"]),
    ("fish", ["shrimp", "minnow", "jellyfish", "pike", "pikebite"]),
    ("grass", ["seed", "snail", "frog", "mouse", "owl", "owlflap"]),
    ("city", ["pigeon", "dog", "bicycle", "car", "policecar", "bus", "house", "woodpigeon", "dove", "bluecar",
              "greencar"]),
    ("sky", ["balloon", "bird", "cloud", "helicopter", "airship", "plane", "blueballoon", "yellowballoon",
             "greenballoon", "gull", "swallow"]),
    ("space", ["satellite", "asteroid", "comet", "moon", "planet", "ringedplanet", "star", "energy1",
               "nebula", "blackhole", "galaxy", "galaxygroup", "galaxycluster", "supercluster",
               "energy2"]),
]
# Picture name (a kind, or a second frame) -> (image map, cell).
SHEET_CELL = {name: ("entities" + world, cell) for world, names in ENTITY_SHEETS
              for cell, name in enumerate(names)}
assert all(len(names) <= 16 for _w, names in ENTITY_SHEETS)
assert all(k[0] in SHEET_CELL for k in KINDS)

# Kinds that face their travel direction (art faces +x).
DIRECTED = {"rodbacterium", "paramecium", "mite", "ant", "fly", "beetle", "spider", "shrimp",
            "minnow", "pike", "snail", "frog", "mouse", "pigeon", "dog", "bicycle", "car",
            "policecar", "bus", "bird", "helicopter", "airship", "plane", "satellite", "comet",
            "platelet", "diatom", "seed", "spit"}
WOBBLE = {"amoeba", "jellyfish", "whitecell", "cloud", "nebula", "balloon"}
SPIN = {"dustmote", "pollen", "clay", "coccus", "virion", "redcell", "crumb", "pea", "cookie",
        "asteroid", "moon", "planet", "galaxy", "galaxygroup", "galaxycluster", "supercluster",
        "star", "energy1", "energy2", "blackhole", "ringedplanet", "teacup", "grape", "fork",
        "house"}

# Areas (words of the level names) in play order, with their kinds from small to large.
THEMES = [
    ("soil", ["dustmote", "pollen", "clay"], []),
    ("bacteria", ["coccus", "rodbacterium", "pollen"], ["virion"]),
    ("blood", ["platelet", "redcell", "coccus"], ["whitecell"]),
    ("amoeba", ["diatom", "amoeba", "rodbacterium"], ["paramecium"]),
    ("bugs", ["mite", "ant", "fly"], ["beetle", "spider"]),
    ("table", ["crumb", "pea", "grape", "cookie", "teacup"], ["fork"]),
    ("fish", ["shrimp", "minnow"], ["jellyfish", "pike"]),
    ("grass", ["seed", "snail", "frog", "mouse"], ["owl"]),
    ("city", ["pigeon", "dog", "bicycle", "car", "policecar", "house"], ["bus"]),
    ("sky", ["balloon", "bird", "cloud", "helicopter", "airship"], ["plane"]),
    ("space", ["satellite", "asteroid", "moon", "planet", "ringedplanet", "star", "nebula",
               "galaxy", "galaxygroup", "galaxycluster", "supercluster"], ["comet", "blackhole"]),
    ("end", ["star", "galaxy", "galaxygroup", "galaxycluster", "supercluster"], ["blackhole"]),
]
THEME = {t[0]: t for t in THEMES}
THEME_INDEX = {t[0]: i for i, t in enumerate(THEMES)}

LEVELS = [("soil.xml", 73, 167), ("bacteria.xml", 126, 167), ("blood.xml", 126, 206),
          ("amoeba.xml", 73, 206), ("bugs1.xml", 73, 307), ("bugs2.xml", 120, 307),
          ("bugs3.xml", 167, 307), ("bugs4.xml", 120, 346), ("bugs5.xml", 73, 346),
          ("table1.xml", 73, 446), ("table2.xml", 117, 446), ("table3.xml", 161, 446),
          ("table4.xml", 206, 446), ("table5.xml", 161, 486), ("table6.xml", 117, 486),
          ("table7.xml", 73, 486), ("fish1.xml", 293, 486), ("fish2.xml", 340, 486),
          ("fish3.xml", 387, 486), ("grass1.xml", 387, 387), ("grass2.xml", 340, 387),
          ("grass3.xml", 293, 387), ("grass4.xml", 293, 346), ("grass5.xml", 340, 346),
          ("grass6.xml", 387, 346), ("city1.xml", 387, 246), ("city2.xml", 342, 246),
          ("city3.xml", 297, 246), ("city4.xml", 252, 246), ("city5.xml", 252, 206),
          ("city6.xml", 297, 206), ("city7.xml", 342, 206), ("city8.xml", 387, 206),
          ("sky1.xml", 473, 146), ("sky2.xml", 517, 146), ("sky3.xml", 561, 146),
          ("sky4.xml", 606, 146), ("sky5.xml", 561, 186), ("sky6.xml", 517, 186),
          ("sky7.xml", 473, 186), ("space1.xml", 486, 293), ("space2.xml", 486, 331),
          ("space3.xml", 486, 370), ("space4.xml", 486, 408), ("space5.xml", 486, 447),
          ("space6.xml", 532, 447), ("space7.xml", 532, 408), ("space8.xml", 532, 370),
          ("space9.xml", 532, 331), ("space10.xml", 532, 293), ("space11.xml", 667, 293),
          ("space12.xml", 713, 293), ("space13.xml", 713, 331), ("space14.xml", 667, 331),
          ("space15.xml", 667, 370), ("space16.xml", 713, 370), ("space17.xml", 713, 408),
          ("space18.xml", 667, 408), ("space19.xml", 667, 447), ("end.xml", 713, 447)]
ENDURANCE = [("amoebaendurance.xml", "amoeba"), ("fishendurance.xml", "fish"),
             ("clusterendurance.xml", "space")]
# the place in the campaign's curve of lengths each endurance level's sizes are taken from
ENDURANCE_INDEX = {"amoeba": 3, "fish": 17, "space": 50}

# Start lengths of the goo in metres at some level indices; between them the length grows
# geometrically, so the size display climbs steadily from one level to the next.
LENGTH_ANCHORS = [(0, 2e-6), (4, 4e-4), (9, 4e-3), (16, 8e-2), (19, 0.3), (25, 3.0),
                  (33, 300.0), (40, 1e6), (59, 3e24)]

# Each world's tile sheet holds 4 cells of 254 px, each inside a one-pixel border that repeats
# the cell's opposite edge (the tiles wrap), so a tile drawn at a fractional position never
# samples its neighbour in the sheet. Tiles are laid on the grid the design lays the landmarks on.
TILE_STEP = design.TILE
TILE_SHEET = (512, 512)

# The sound a kind makes when it is eaten (and when it is destroyed, unless it explodes), by what
# it is made of: five families of one loudness (sounds/soundeffects.xml, synthesised by
# tools/soundgen). A variant look sounds as its family; sparks of energy "zap".
EAT_FAMILIES = {
    "munch": ["pollen", "clay", "pea", "mouse", "owl", "pigeon", "dog", "bird", "planet", "ringedplanet",
              "blackhole"],  # soft: fur, feathers, pulp, bulk
    "crunch": ["diatom", "mite", "ant", "fly", "beetle", "spider", "crumb", "cookie", "shrimp", "seed", "snail",
               "house", "asteroid", "moon"],  # shells, husks, crumbs, stone
    "squelch": ["rodbacterium", "coccus", "virion", "redcell", "platelet", "whitecell", "amoeba", "paramecium",
                "spit", "grape", "minnow", "jellyfish", "pike", "frog"],  # cells, slime, fish, juice
    "clink": ["teacup", "fork", "bicycle", "car", "policecar", "bus", "helicopter", "plane",
              "satellite"],  # metal and china
    "whoosh": ["dustmote", "balloon", "cloud", "airship", "comet", "star", "nebula", "galaxy", "galaxygroup",
               "galaxycluster", "supercluster"],  # air, gas and light
}
EAT_SOUND = {kind: sound for sound, kinds in EAT_FAMILIES.items() for kind in kinds}
assert all(k[0] in EAT_SOUND or k[4] == "special" or k[0] in FAMILY for k in KINDS)


# Medal times come from play, by three autopilot profiles that see only the screen and play each
# timed level 32 times with the clock switched off (content_play_tests in a release build;
# tools/levelgen/measure-medals.sh does all of it): the skilled one (QF_MEDAL_RUNS=32, run i: seed
# 1000 + 7919 i, hand i mod 4; assets/tests/autopilot_runs.txt), which sees at once and aims true;
# the practised player (QF_PRACTISED_RUNS=32, run i: seed 9000 + 7919 i, the same hands with a
# person's eye: 0.2 s behind, a fresh choice every 0.1 s, aim up to 5 degrees off;
# assets/tests/practised_runs.txt); and the newcomer (QF_NEWCOMER_RUNS=32, run i: seed 5000 +
# 7919 i; assets/tests/newcomer_runs.txt). A medal is earned by the level time in whole seconds
# (the fraction dropped), a time-out by the time itself going past the limit. A lost run counts
# as slower than any finished one.
# - gold, a time a practised player's better runs reach: its first-quartile run (the 8th of 32)
#   in whole seconds, so that a quarter of its runs earn gold; never below the skilled median
#   run (that run earns gold). Where the newcomer's median run would earn it too, the level is
#   one whose time skill cannot change: gold is set a second under that run (never below the
#   skilled median) and the level is flagged for redesign;
# - bronze: the newcomer's median run in whole seconds (that run earns it), at least gold + 2;
#   where more than half of the newcomer's runs are lost, the median of its finished runs (the
#   level is flagged in DESIGN.md); silver lies half way between gold and bronze;
# - the time limit, at the least: the newcomer's worst run finishes inside it in the first world,
#   where a new player starts, and its 75th-percentile run elsewhere (where more than a quarter of
#   its runs are lost, the 75th percentile of its finished runs, flagged); never below bronze +
#   2 s nor below the skilled profile's 90th-percentile run;
# - the curve loosens the limits from there (see curve_limits()).
# Where silver, bronze and the limit derived from gold alone (1.1, 1.3 and 1.5 times gold) are the
# times the rule gives, the level file gives only the gold time; elsewhere it gives all four.
RUNS_FILE = "tests/autopilot_runs.txt"


def read_run_lines(root, name, tag):
    """Per level, the times of the lines "<tag> <level> t0 t1 ..." of the runs file `name`
    ("-" for a lost run, read as -1), or none when the file is missing."""
    runs = {}
    path = os.path.join(root, name)
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            p = line.split()
            if len(p) > 2 and p[0] == tag:
                runs[p[1]] = [-1.0 if x == "-" else float(x) for x in p[2:]]
    return runs


def read_runs(root):
    return read_run_lines(root, RUNS_FILE, "runs")


NEWCOMER_FILE = "tests/newcomer_runs.txt"
PRACTISED_FILE = "tests/practised_runs.txt"


def read_newcomer(root):
    """The newcomer profile's runs per timed level (the "newcomer" lines content_play_tests prints
    with QF_NEWCOMER_RUNS=32), or none."""
    return read_run_lines(root, NEWCOMER_FILE, "newcomer")


def read_practised(root):
    """The practised player's runs per timed level (the "practised" lines content_play_tests
    prints with QF_PRACTISED_RUNS=32), or none."""
    return read_run_lines(root, PRACTISED_FILE, "practised")


def half_up(v):
    """The game rounds halves up (Python's round() would round them to even)."""
    return int(math.floor(v + 0.5))


def median_run(runs):
    won = sorted(t for t in runs if t >= 0)
    return won[len(won) // 2] if won else None


def rank(t, q):
    """The nearest-rank q-quantile of the sorted times t (q = 0.75: the 24th of 32)."""
    return t[max(0, int(math.ceil(q * len(t))) - 1)]


INF = float("inf")


def lost_last(runs):
    """The times sorted, a lost run (-1) counted as slower than any finished one."""
    return sorted(x if x >= 0 else INF for x in runs)


# The gold time is the practised player's run at this rank: a quarter of its runs earn gold.
GOLD_RANK = 0.25
# Skill shows where the newcomer's median run takes at least this many times gold; a level below
# it is one whose time skill hardly changes (flagged; the content tests ask it of every level).
SKILL_SHOWS = 1.15


def newcomer_bounds(file, newcomer):
    """(median, time the limit must cover, flags) from the newcomer's runs, lost runs last."""
    t = lost_last(newcomer)
    done = [x for x in t if x != INF]
    if not done:
        raise SystemExit(file + ": the newcomer never finished")
    flags = []
    median = rank(t, 0.5)
    if median == INF:
        median = rank(done, 0.5)
        flags.append("most newcomer runs lost: bronze from its finished runs")
    if design.WORLD_OF[file] == "micro":
        cover = t[-1]
        if cover == INF:
            # the rule cannot be kept (the content tests fail on it): the worst finished run
            cover = done[-1]
            flags.append("a newcomer run of the first world was lost")
    else:
        cover = rank(t, 0.75)
        if cover == INF:
            cover = rank(done, 0.75)
            flags.append("over a quarter of the newcomer runs lost: limit from its finished runs")
    return median, cover, flags


def gold_time(file, runs, practised, newcomer_median):
    """(gold, flags): the practised player's first-quartile run, never below the skilled median."""
    bronze_floor = int(math.floor(newcomer_median))
    flags = []
    p = lost_last(practised)
    mark = rank(p, GOLD_RANK)
    if mark == INF:
        # the rule cannot be kept (the content tests fail on it): of its finished runs
        mark = rank([x for x in p if x != INF] or [median_run(runs)], GOLD_RANK)
        flags.append("most practised runs lost")
    floor_ = int(math.floor(median_run(runs)))
    gold = max(int(math.floor(mark)), floor_)
    if gold >= bronze_floor:
        # the newcomer's median run would earn gold: skill does not change this level's time
        gold = max(bronze_floor - 1, floor_)
        flags.append("schedule-bound: gold lowered under the newcomer's median run")
    if newcomer_median < SKILL_SHOWS * gold:
        flags.append("skill hardly shows: the newcomer's median run is %.2f times gold" % (newcomer_median / gold))
    return gold, flags


def medal_floor(file, runs, newcomer, practised):
    """(limit, gold, silver, bronze, flags): the medal times and the tightest limit the rule above
    allows, before the curve."""
    t = lost_last(runs)
    p90 = rank(t, 0.9)
    lost_flag = []
    if p90 == INF:
        # the rule cannot be kept (the content tests fail on it): the finished runs' 90th percentile
        p90 = rank([x for x in t if x != INF], 0.9)
        lost_flag = ["more than a tenth of the skilled runs were lost"]
    newcomer_median, cover, flags = newcomer_bounds(file, newcomer)
    bronze_floor = int(math.floor(newcomer_median))
    gold, gold_flags = gold_time(file, runs, practised, newcomer_median)
    flags = lost_flag + gold_flags + flags
    bronze = max(bronze_floor, gold + 2)
    silver = (gold + bronze) // 2
    # (run times are kept to a tenth of a second: a run shown as 75.0 may have taken 75.04 s)
    limit = max(int(math.ceil(cover + 0.05)), int(math.ceil(p90 + 0.05)), bronze + 2)
    return limit, gold, silver, bronze, flags


# The curve. A level's hardness is how hard it is for a person to finish inside the clock: the
# newcomer's share of the time limit, averaged over its 32 runs, a run that runs out of time or
# is eaten counting as the whole clock (0.5: the newcomer typically finishes with half the clock
# left; 1: it never finishes inside). It follows one line through the campaign, rising evenly in
# the order of play from HARDNESS_FIRST at the first level to HARDNESS_LAST at the last; no level
# is more than DIP easier than the level before it (within a world, and a world's first level
# against the previous world's last) nor more than STEP harder; each world ends at least as hard
# as it begins and opens at least as hard as the previous world opened.
HARDNESS_FIRST, HARDNESS_LAST = 0.62, 0.84
DIP, STEP = 0.02, 0.03


def hardness(newcomer, limit):
    return sum(1.0 if x < 0 else min(1.0, x / float(limit)) for x in newcomer) / len(newcomer)


def curve_limits(order, firsts, newcomer, least):
    """{file: limit}: each level's limit loosened from `least` (the tightest the rule allows)
    until the hardness of the levels in the order of play keeps to the curve; firsts: the first
    levels of the worlds (of two levels or more), in order. Limits are only ever loosened, each by
    as little as the curve needs."""
    n = len(order)
    line = {f: HARDNESS_FIRST + (HARDNESS_LAST - HARDNESS_FIRST) * i / float(max(1, n - 1))
            for i, f in enumerate(order)}
    # the hardest each level may be: below the line and below what its tightest limit gives
    cap = {f: min(line[f], hardness(newcomer[f], least[f])) for f in order}
    worlds = []  # (first, last) of each world of two levels or more
    for i, f in enumerate(order):
        if f in firsts:
            j = i
            while j + 1 < n and design.WORLD_OF[order[j + 1]] == design.WORLD_OF[f]:
                j += 1
            worlds.append((f, order[j]))
    for _ in range(10000):
        limits, hard = {}, {}
        for f in order:
            limit = least[f]
            while hardness(newcomer[f], limit) > cap[f] + 1e-9 and limit < 100 * least[f]:
                limit += 1
            limits[f], hard[f] = limit, hardness(newcomer[f], limit)
        lowered = False

        def lower(f, to):
            nonlocal lowered
            if to < cap[f] - 1e-9:
                cap[f] = to
                lowered = True
        for a, b in zip(order, order[1:]):
            lower(a, hard[b] + DIP - 1e-6)  # b no more than DIP easier than a
            lower(b, hard[a] + STEP - 1e-6)  # nor more than STEP harder
        for first, last in worlds:
            lower(first, hard[last])
        for (a, _la), (b, _lb) in zip(worlds, worlds[1:]):
            lower(a, hard[b])
        if not lowered:
            return limits
    raise SystemExit("the curve cannot be kept")


def world_firsts():
    return [files[0] for _w, files, _o, _c in design.WORLDS if len(files) >= 2]


def all_medal_times(runs, newcomer, practised):
    """{file: (limit, gold, silver, bronze)} and {file: flags} for every timed level."""
    times, flags = {}, {}
    order = [f for _w, files, _o, _c in design.WORLDS for f in files]
    for f in order:
        if not runs.get(f) or not newcomer.get(f) or not practised.get(f):
            times[f] = (600, 300, 330, 390)  # not measured yet: generous, and the content tests fail
            flags[f] = ["not measured"]
            continue
        limit, gold, silver, bronze, fl = medal_floor(f, runs[f], newcomer[f], practised[f])
        times[f], flags[f] = (limit, gold, silver, bronze), fl
    measured = [f for f in order if "not measured" not in flags[f]]
    if not measured:
        return times, flags
    limits = curve_limits(measured, world_firsts(), newcomer, {f: times[f][0] for f in measured})
    for f in measured:
        limit, gold, silver, bronze = times[f]
        if limits[f] != limit:
            flags[f].append("limit loosened for the curve")
        times[f] = (limits[f], gold, silver, bronze)
        d = derived(gold)
        if d[0] == limits[f] and d[3] >= bronze and d[2] < d[3]:
            times[f] = d
    return times, flags


def derived(gold):
    return half_up(1.5 * gold), gold, half_up(1.1 * gold), half_up(1.3 * gold)


def fmt(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    s = "%.6f" % v
    s = s.rstrip("0").rstrip(".")
    return s if s not in ("", "-0") else "0"


def fmt_sci(v):
    s = "%.6g" % v
    return s


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def attrs(pairs):
    return "".join(' %s="%s"' % (k, esc(v if isinstance(v, str) else fmt(v))) for k, v in pairs)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
# Feature table of the kinds (all optional):
# Vehicles turn like cars (only while moving, within a turning circle) and collide as boxes.
MOVE_TO_TURN = {"car": 2.5, "policecar": 2.5, "bus": 3.5, "bicycle": 2.0}
RECT_REACT = {"car", "policecar", "bus", "house", "teacup", "satellite"}
# Drifters: they face where they steer, but their motion keeps its momentum.
NEWTON = {"satellite", "comet", "airship"}
# Touched only by the goo: everything else passes through them.
GOO_ONLY = {"energy1", "energy2", "cloud"}
# Looping sounds while alive (and a different one during the first phase).
LOOPS = {"fly": "buzzloop", "car": "engineloop", "bus": "engineloop", "policecar": "engineloop",
         "helicopter": "rotorloop", "blackhole": "humloop"}
FIRST_LOOPS = {"policecar": "sirenloop"}
# Frame animations: (idle/slow, fast, attack) by kind.
ANIMS = {"spider": ("spiderwalk", "spiderwalkfast", None), "owl": (None, "owlflap", None),
         "pike": (None, None, "pikebite")}
# Goo reactions other than eating and bouncing: it slides along the furniture.
GOO_SLIDES = ("house", "teacup", "fork")
# Kinds that destroy themselves on touching another: spit breaks on anything as big as itself,
# comets fall into black holes, balloons burst on aeroplanes.
SELF_DESTROY = {"spit": [("default", "largerequal")], "comet": [("blackhole", "all")],
                "balloon": [("plane", "all")]}


def entitydefs():
    out = ["<entitydefs>"]
    goo = [("name", "greygoo"), ("animationdef", "gooripple"), ("groweat", True),
           ("smoothturn", True), ("areacoverage", 0.785), ("damagesound", "goohurt"),
           ("attacksound", "gulp"), ("effectr", 0.7), ("effectg", 0.9), ("effectb", 0.7)]
    out.append("  <entitydef%s>" % attrs(goo))
    out.append('    <intersectionshapes><circle posx="0" posy="0" radius="0.5"/></intersectionshapes>')
    out.append('    <reaction entitydef="greygoo" condition="all" effect="none"/>')
    for k in KINDS:
        if k[4] in ("shot",):
            out.append('    <reaction entitydef="%s" condition="all" effect="none"/>' % k[0])
    for k in GOO_SLIDES:
        out.append('    <reaction entitydef="%s" condition="largerequal" effect="slide"/>' % k)
    out.append('    <reaction entitydef="default" condition="smaller" effect="eat"/>')
    out.append('    <reaction entitydef="default" condition="largerequal" effect="bounce"/>')
    out.append("  </entitydef>")
    for name, _disp, aspect, cover, role, eff in KINDS:
        sheet, cell = SHEET_CELL[name]
        fam = FAMILY.get(name, name)  # a variant moves, sounds and reacts as its family
        a = [("name", name), ("imagemap", sheet), ("imagemapcell", cell)]
        if fam in ANIMS:
            slow, fast, attack = ANIMS[fam]
            a += [("moveslowanimation", slow), ("movefastanimation", fast), ("attackanimation", attack)]
        a.append(("eatensound", EAT_SOUND[fam] if role != "special" else "zap"))
        if role == "predator":
            a.append(("attacksound", "chomp"))
        if role == "shooter":
            a.append(("attacksound", "spitsound"))
        if fam in LOOPS:
            a.append(("loopsound", LOOPS[fam]))
        if fam in FIRST_LOOPS:
            a.append(("firstloopsound", FIRST_LOOPS[fam]))
        if fam in DIRECTED:
            a += [("directedtravel", True), ("smoothturn", True), ("maxangularvel", 270)]
        if fam in NEWTON:
            a.append(("newtontravel", True))
        if fam in MOVE_TO_TURN:
            a += [("movetoturn", True), ("turnradius", MOVE_TO_TURN[fam]), ("movetoturnextra", 40)]
        if fam in RECT_REACT:
            a.append(("reactshape", "rect"))
        if fam in WOBBLE:
            a.append(("wobble", True))
        if role == "shot":
            a += [("lifelength", 3), ("matchangletovel", True)]
        if name in ("star", "supercluster", "blackhole"):
            a.append(("normaldeathexplosion", True))
        if fam in GOO_ONLY:
            a.append(("gooreactiononly", True))
        a += [("aspectratio", aspect), ("areacoverage", cover)]
        a += [("effectr", eff[0]), ("effectg", eff[1]), ("effectb", eff[2])]
        out.append("  <entitydef%s>" % attrs([p for p in a if p[1] is not None]))
        if aspect == 1.0:
            shape = '<circle posx="0" posy="0" radius="0.45"/>'
        else:
            shape = '<rotrect posx="0" posy="0" width="0.9" height="%s" angle="0"/>' % fmt(0.9 / aspect)
        out.append("    <intersectionshapes>%s</intersectionshapes>" % shape)
        if role == "predator":
            out.append('    <reaction entitydef="greygoo" condition="smaller" effect="eat"/>')
        elif role == "damager":
            out.append('    <reaction entitydef="greygoo" condition="smaller" effect="damage"/>')
        elif role == "shot":
            out.append('    <reaction entitydef="greygoo" condition="all" effect="damagedestroyself"/>')
        for other, cond in SELF_DESTROY.get(name, []):
            out.append('    <reaction entitydef="%s" condition="%s" effect="destroyself"/>' % (other, cond))
        out.append("  </entitydef>")
    out.append("</entitydefs>")
    return "\n".join(out) + "\n"


# Looks of their own for groups of levels within a world (the design table's "look" column,
# e.g. "spacenebulae"): each named here has a sheet "tiles<look>" laid out like a world's (ground,
# detail, props), declared in graphics/imagemaps.xml (tile_maps) and drawn by tools/entityart
# (tileart.cpp's kSpaceLooks, in the same order); a level whose look is listed lies on it, the
# others on their world's tiles. Space: each group of levels has two looks that take turns level
# by level, so that no two levels in a row look alike: the orbits (space1-5) a navy sky with the
# planet's airglow and a green-black one hung with aurora; the moons a slate blue with ring dust
# and a dark plum lit by slanting dust; the stars a warm brown crowded with stars and a blue star
# cloud cut by dark lanes; the nebulae violet veils and teal filaments; the galaxies a deep
# indigo field and a warm black cosmic web; and the moons by the black hole (space9) a third look of
# their own, near black, the dust wound into dull bronze arcs round eddies. The leaf's levels and
# the tank's (tileart.cpp's kWorldLooks) lie on grounds of their own beside their world's: the leaf
# a young spring leaf, a rose's petal and an orchid's; the tank a weedy tank (in the green gloom of
# its weed) and a dark deep one with rocks on the bottom. The tanks' water moves (ANIMATED_LOOKS:
# cell 3 of the sheet is its second frame).
LOOKS = ["spaceorbits", "spaceorbitsaurora", "spacemoons", "spacemoonsdust", "spacestars", "spacestarsblue",
         "spacenebulae", "spacenebulaeteal", "spacegalaxies", "spacegalaxiesweb", "spacemoonsswirl",
         "bugsspring", "bugsrose", "bugsorchid", "fishweed", "fishdeep"]
ANIMATED_LOOKS = ["fishweed", "fishdeep"]


# The landmarks (tools/entityart/tileart.cpp): tile kinds laid in a layer of their own under the
# entities where a level's idea names a place (leveldesign's "marks"), each (name, sheet, cell).
# Pieces that join (roads, paths, hedges, furrows, the runner) are drawn running west-east; a bend
# joins west and south, a tee west, east and south; an end runs east from a rounded end at the
# middle (furrowend from the left); the pond is its western half and the platter and the last
# light their north-western quarters (the others are flips of them).
LANDMARK_CELLS = {  # sheet -> its four cells
    "tablemarks": ["saucer", "runner", "platter", "mat"],
    "cityroads": ["road", "roadbend", "roadtee", "roadcross"],
    "citypark": ["parklawn", "parkpath", "parkbend", "busstop"],
    "bugsmarks": ["web", "pebbles", "twig", "burrow"],
    "grassmarks": ["furrows", "furrowend", "hedge", "hedgeend"],
    "grassgarden": ["pond", "hedgebend", "flowerbed", "mousehole"],
    "spacemarks": ["glow", "halo", "disc", "dustlane"],
    "skymarks": ["contrail", "updraft", "cloudshadow"],
}
LANDMARK_SHEETS = list(LANDMARK_CELLS)
# the world sheets' extra cell (3) where it holds a landmark
LANDMARKS = [("antnest", "tilesbugs", 3), ("plate", "tilestable", 3), ("fountain", "tilescity", 3),
             ("lastlight", "tilesend", 3)]
LANDMARKS += [(name, "tiles" + sheet, cell) for sheet, names in LANDMARK_CELLS.items()
              for cell, name in enumerate(names)]
# The light each level is seen in (its row's "light": the time of day, the weather, the lamp over
# the table, the glow over a stretch of space), so that no two levels of a world look alike (the
# art test compares their fields as laid, and that everything in the world still stands out
# from them): the colour every tile of its layers is drawn in, and the air between the eye and
# the field. The colour is one for the whole field, or (side, near, far) a low sun's: near at that
# side of the field ("w", "e", "n", "s"), turning to far across it as the square of the way
# across, evenly across each column (row). The air, over the ground, the landmarks, the ways and
# the ground detail, under the entities: None, clear; ("veil", colour, alpha), a haze of that
# colour over the whole field; ("rain", colour, alpha), a storm's rain: a grey veil (RAIN_EVEN of
# its alpha, in RAIN_TONE of its colour) and streaks of rain. The things on the field keep their
# own colours. What lies evenly over the whole field is baked into the pictures it lies over (the
# level's own light sheet, see LitSheets), so that a software-drawn frame pays nothing for it:
# a veil, the rain's grey, a low sun's light running across each column, and the rain's streaks,
# scattered alike over every tile of the field's grid.
LIGHTS = {
    "noon": ((1.0, 1.0, 1.0), None),
    "morning": ((0.86, 0.95, 1.0), None),
    "afternoon": ((1.0, 0.9, 0.7), None),
    "evening": ((1.0, 0.72, 0.5), None),
    "dry": ((1.0, 0.85, 0.45), None),
    "shade": ((0.62, 0.78, 0.7), None),
    "cool": ((0.82, 0.9, 1.0), None),
    "lamplight": ((0.75, 0.56, 0.4), None),
    # dusk: the sun gone down in the west, warm there, the rest of the field darker and blue
    "dusk": (("w", (0.95, 0.7, 0.56), (0.47, 0.49, 0.8)), None),
    # after dusk: blue-violet; night: dark blue
    "twilight": ((0.8, 0.7, 1.0), None),
    "night": ((0.28, 0.32, 0.54), None),
    # storm: cold and dark, the colours drowned in grey rain
    "storm": ((0.68, 0.72, 0.8), ("rain", (0.58, 0.61, 0.68), 0.35)),
    # a hazy summer's day, pale and bright
    "haze": ((1.0, 1.0, 1.0), ("veil", (0.97, 0.96, 0.9), 0.2)),
    # a sea-green light (over the sky, over the banquet)
    "seagreen": ((0.7, 0.9, 0.85), None),
    # the sky's: dawn's pink, the greenish light before thunder and the yellow-green under a
    # thunderhead, an aquamarine air
    "dawn": ((1.0, 1.0, 1.0), ("veil", (1.0, 0.6, 0.85), 0.36)),
    "thundery": ((0.6, 1.0, 0.75), None),
    "thunderhead": ((0.6, 1.0, 0.6), ("veil", (1.0, 0.8, 0.6), 0.2)),
    "aqua": ((0.9, 1.0, 1.0), ("veil", (0.05, 0.8, 0.7), 0.28)),
    # the tank's: the light through the weed, and down in the deep
    "weed": ((0.36, 0.56, 0.44), None),
    "deep": ((0.4, 0.44, 0.66), None),
    # space's: the glow of a star or a cloud of gas off the field, a haze of its colour over it
    "greenglow": ((1.0, 1.0, 1.0), ("veil", (0.35, 1.0, 0.45), 0.16)),
    "iceglow": ((1.0, 1.0, 1.0), ("veil", (0.55, 0.72, 1.0), 0.14)),
    "amberglow": ((1.0, 1.0, 1.0), ("veil", (1.0, 0.5, 0.15), 0.14)),
    "violetglow": ((1.0, 1.0, 1.0), ("veil", (0.65, 0.3, 1.0), 0.14)),
    "redglow": ((1.0, 1.0, 1.0), ("veil", (0.95, 0.2, 0.25), 0.14)),
    "goldglow": ((1.0, 1.0, 1.0), ("veil", (1.0, 0.82, 0.3), 0.16)),
    "cyanglow": ((1.0, 1.0, 1.0), ("veil", (0.25, 0.85, 1.0), 0.14)),
    "magentaglow": ((1.0, 1.0, 1.0), ("veil", (1.0, 0.3, 0.8), 0.14)),
}


# The rain's share laid evenly as a grey veil (of its alpha, in that share of its colour), and its
# streaks (tools/entityart's tileart.cpp draws them, each within a box RAIN_CELL wide and high),
# as many to a tile of the field's grid as one to every RAIN_EVERY such boxes, in the rain's
# colour and alpha: drawn into every picture the level lays under its air, scattered alike in each
# (where a tile is laid mirrored or turned, its streaks are drawn so that they fall upright and in
# step with the tiles beside it), so that they lie over all of them as the rain falls on the field.
RAIN_EVEN, RAIN_TONE = 0.4, 0.86
RAIN_CELL, RAIN_EVERY = (12, 48), 5
RAIN_STREAKS = int(round(TILE_STEP * TILE_STEP / float(RAIN_CELL[0] * RAIN_CELL[1] * RAIN_EVERY)))

# The ways walkers keep to (a row's "ways": the ants' trail, wet and dark in a storm, the cosmic
# web's filaments), drawn where they run in a layer of their own on a fine grid of `step` units,
# under the entities: pieces of the sheet "tiles<style>" (tools/entityart's tileart.cpp), each a
# wash running between the strengths at its four corners: full within `core` of the way's line,
# falling evenly to none at `reach`, in WAY_LEVELS steps, so that the pieces join into one smooth
# band. A cell whose corners are all clear is left empty (a tile without a name). A way's sheet
# holds only the pieces the levels lay (WaySheets).
WAY_STYLES = {
    "anttrail": dict(step=16, core=14, reach=34),
    "anttrailwet": dict(step=16, core=14, reach=34),
    "filament": dict(step=24, core=10, reach=64),
}
WAY_LEVELS = 5
WAY_CORNERS, WAY_FULL_LOOKS = WAY_LEVELS ** 4, 4  # pieces by their corners; looks of the full piece


def packed_size(cell, count):
    """The picture that holds `count` cells of cell = (width, height) px, each in its one-pixel
    border, row by row: as many to a row as its width takes and no more rows than needed, the
    width the smallest power of two whose square holds them all. A picture becomes a square
    texture as wide as its longer side (a power of two), so that square is the memory it takes."""
    pitch_x, pitch_y = cell[0] + 2, cell[1] + 2
    side = 64
    while True:
        across = side // pitch_x
        rows = -(-count // across) if across else side
        if across and rows * pitch_y <= side:
            return side, max(1, rows) * pitch_y
        side *= 2


def way_pieces():
    """The names of a way's pieces, in the order its sheet holds those it lays: piece nw + n ne +
    n^2 sw + n^3 se (n = WAY_LEVELS) has those strengths at its corners (0 none .. n - 1 full);
    the full piece's other looks follow."""
    full = WAY_CORNERS - 1
    return [str(k) for k in range(WAY_CORNERS)] + ["%d%s" % (full, "bcd"[k]) for k in range(WAY_FULL_LOOKS - 1)]


def tiledefs(lit=None, ways=None):
    """Each world's sheet "tiles<world>" (tools/entityart/tileart.cpp) holds four padded cells:
    0 the ground, 1 ground detail (mostly clear, for a layer under the entities), 2 props
    (mostly clear, sparse, for a layer over the entities) and 3 the world's extra: the fish
    tank's second water frame, the lawn's grass tufts, the sky's wisp of cloud. With `ways` (a
    WaySheets) the pieces of the ways the levels lay follow, and with `lit` (a LitSheets) the tiles
    of the levels' lights."""
    out = ["<tiledefs>"]
    for t in THEMES:
        for kind, cell in (("ground", 0), ("detail", 1), ("props", 2)):
            out.append('  <tiledef name="%s%s" imagemap="tiles%s" cell="%d"/>' % (kind, t[0], t[0], cell))
    for look in LOOKS:
        for kind, cell in (("ground", 0), ("detail", 1), ("props", 2)):
            if kind == "ground" and look in ANIMATED_LOOKS:
                out.append('  <tiledef name="ground%s" animationdef="%sshimmer"/>' % (look, look))
                continue
            out.append('  <tiledef name="%s%s" imagemap="tiles%s" cell="%d"/>' % (kind, look, look, cell))
    for name, sheet, cell in LANDMARKS + (ways.tiledefs() if ways else []):
        out.append('  <tiledef name="%s" imagemap="%s" cell="%d"/>' % (name, sheet, cell))
    out.append('  <tiledef name="groundfishwater" animationdef="watershimmer"/>')
    out.append('  <tiledef name="grasstuft" imagemap="tilesgrass" cell="3"/>')
    out.append('  <tiledef name="cloudwisp" imagemap="tilessky" cell="3"/>')
    for name, sheet, cell in (lit.tiledefs() if lit else []):
        out.append('  <tiledef name="%s" imagemap="%s" cell="%d"/>' % (name, sheet, cell))
    out.append("</tiledefs>")
    return "\n".join(out) + "\n"


def animationdefs():
    out = ["<animationdefs>"]
    out.append('  <animationdef name="eyeblink" imagemap="eyelid" looping="false" time="0.25">')
    for c in (0, 1, 2, 3, 2, 1, 0):
        out.append('    <frame cell="%d" time="1"/>' % c)
    out.append("  </animationdef>")
    out.append('  <animationdef name="gooripple" imagemap="goo" looping="true" time="1.2">')
    for c in (0, 1, 2, 3):
        out.append('    <frame cell="%d" time="1"/>' % c)
    out.append("  </animationdef>")
    # Creature frames: the spider mid-step, the pike with its jaws open and the owl with its
    # wings raised are second frames in their world's entity sheet, beside the kind's own
    # picture; the water's two frames are cells 0 and 3 of the fish tank's tile sheet.
    for name, looping, time, frames in [
            ("spiderwalk", True, 0.6, [("spider", 1), ("spiderstep", 1)]),
            ("spiderwalkfast", True, 0.3, [("spider", 1), ("spiderstep", 1)]),
            ("owlflap", True, 0.5, [("owl", 1), ("owlflap", 1)]),
            ("pikebite", False, 0.5, [("pikebite", 2), ("pike", 1), ("pikebite", 1), ("pike", 1)]),
            ("watershimmer", True, 1.6, [(("tilesfish", 0), 1), (("tilesfish", 3), 1)])] + [
            (look + "shimmer", True, 1.6, [(("tiles" + look, 0), 1), (("tiles" + look, 3), 1)])
            for look in ANIMATED_LOOKS]:
        cells = [(SHEET_CELL.get(c, c), t) for c, t in frames]
        out.append('  <animationdef name="%s" imagemap="%s" looping="%s" time="%s">'
                   % (name, cells[0][0][0], fmt(looping), fmt(time)))
        for (_sheet, c), t in cells:
            out.append('    <frame cell="%d" time="%d"/>' % (c, t))
        out.append("  </animationdef>")
    out.append("</animationdefs>")
    return "\n".join(out) + "\n"


def chunked(name, width, height):
    """An 800 x 600 picture in two 512 x 512 pictures, name_0 and name_1, laid out as
    tools/entityart's savePage makes them: name_0 is the top-left 512 x 512; name_1 holds the
    288 x 512 strip on the right at its left edge and, beside it, the 800 x 88 strip at the
    bottom cut in four pieces stacked downwards."""
    # file, chunk in the file (x, y, width, height), destination on the page (x, y)
    chunks = [(0, (0, 0, 512, 512), (0, 0)), (1, (0, 0, 288, 512), (512, 0)),
              (1, (288, 0, 224, 88), (0, 512)), (1, (288, 88, 224, 88), (224, 512)),
              (1, (288, 176, 224, 88), (448, 512)), (1, (288, 264, 128, 88), (672, 512))]
    out = ['<chunkedimage width="%d" height="%d">' % (width, height)]
    for i in range(2):
        out.append('  <file name="%s_%d">' % (name, i))
        for f, (x, y, w, h), (dx, dy) in chunks:
            if f == i:
                out.append('    <chunk srcX1="%d" srcY1="%d" srcX2="%d" srcY2="%d" dstX="%d" dstY="%d"/>'
                           % (x, y, x + w, y + h, dx, dy))
        out.append("  </file>")
    out.append("</chunkedimage>")
    return "\n".join(out) + "\n"


def overlay(blocks):
    out = ["<textoverlay>"]
    for b in blocks:
        out.append('  <block id="%s" angle="%s" x1="%d" y1="%d" x2="%d" y2="%d" r="%s" g="%s" b="%s" a="1"/>'
                   % (b[0], fmt(b[1]), b[2], b[3], b[4], b[5], fmt(b[6][0]), fmt(b[6][1]), fmt(b[6][2])))
    out.append("</textoverlay>")
    return "\n".join(out) + "\n"


# Comic pages: (file stem, [(block id, text, angle, x1, y1, x2, y2)]); tools/entityart draws each
# caption's panel 3 px around its box, clear of the Continue button (688-788 x 555-585)
COMICS = [
    ("comic1", [("comic1a", "In a forgotten lab, a drop of grey goo wakes up.", 0, 40, 40, 360, 120),
                ("comic1b", "It is very small. And very, very hungry.", 0, 440, 460, 760, 540)]),
    ("comic2", [("comic2a", "Steer with the mouse. Touch anything smaller than you to eat it.", 0, 40, 40, 380, 130),
                ("comic2b", "Stay clear of bigger things until you have grown.", 0, 420, 455, 760, 545)]),
    ("comic10", [("comic10a", "And so the goo ate everything there was.", 0, 40, 40, 380, 130),
                 ("comic10b", "Alone in the dark, it wondered what was for dessert.", 0, 420, 455, 760, 545)]),
]


def level_length(index):
    for (i0, l0), (i1, l1) in zip(LENGTH_ANCHORS, LENGTH_ANCHORS[1:]):
        if i0 <= index <= i1:
            t = (index - i0) / float(i1 - i0)
            return math.exp(math.log(l0) + t * (math.log(l1) - math.log(l0)))
    return LENGTH_ANCHORS[-1][1]


def unit_multiplier(start, index):
    """Metres per unit of length in the level at this place of the campaign, as its file writes
    it: the goo starts at the curve's length there."""
    return float(fmt_sci(level_length(index) / math.sqrt(start)))


# The status panel's units (the game's UnitConverter): the string key and metres per unit,
# smallest first. A length is written "%.3g" in the largest unit of which it is at least 0.9995,
# followed directly by the unit's text.
UNITS = [("picometers", 1e-12), ("nanometers", 1e-9), ("micrometers", 1e-6), ("millimeters", 0.001),
         ("centimeters", 0.01), ("meters", 1.0), ("kilometers", 1000.0), ("megameters", 1e6),
         ("gigameters", 1e9), ("astronomicalunit", 1.496e11), ("kiloastronomicalunit", 1.496e14),
         ("parsec", 3.086e16), ("kiloparsec", 3.086e19), ("megaparsec", 3.086e22), ("gigaparsec", 3.086e25),
         ("teraparsec", 3.086e28), ("pentaparsec", 3.086e31), ("exaparsec", 3.086e34)]


def shown_length(metres, texts):
    """A length as the status panel writes it (texts: the string table's unit texts by key)."""
    for key, factor in reversed(UNITS):
        if factor * 0.9995 <= metres:
            return "%.3g%s" % (metres / factor, texts[key])
    return "0"


def tip_text(row, texts):
    """A tip's text with the sizes the status panel shows put in: {start} the goo's at the start
    and {goal} the size to reach, as the panel writes them."""
    text = row["tip"][1]
    if "{start}" in text or "{goal}" in text:
        name = row["file"]
        endurance = dict(ENDURANCE).get(name)
        index = ENDURANCE_INDEX[endurance] if endurance else [f for f, _x, _y in LEVELS].index(name)
        start, goal = row["goo"][2], row["goal"]
        if goal[0] != "size":
            raise SystemExit(name + ": a tip states sizes, but the level is not won by size")
        unit = unit_multiplier(start, index)
        text = text.replace("{start}", shown_length(math.sqrt(start) * unit, texts))
        text = text.replace("{goal}", shown_length(math.sqrt(round(start * goal[1])) * unit, texts))
    return text


def level_xml(row, theme, num, index, times, endurance=False):
    """One level file from its row of the design table (tools/levelgen/leveldesign.py); times:
    (limit, gold, silver, bronze) of the timed mode."""
    tname, foods, hazards = THEME[theme]
    name = row["file"]
    w, h = row["field"]
    gx, gy, start = row["goo"]
    goal = row["goal"]
    victory = start * goal[1] if goal[0] == "size" else None
    ctx = design.Ctx(w, h, (gx, gy, start), victory, min(index, 59) / 59.0, foods + hazards)
    cast = row["cast"](ctx)
    unit = unit_multiplier(start, index)
    root = [("width", w), ("height", h), ("growthrate", row["growth"])]
    if index < 4 and not endurance:
        root.append(("firstsongonly", True))
    if goal[0] == "all":
        root.append(("victoryeateverything", True))
    elif goal[0] == "specials":
        root.append(("numspecialentities", goal[1]))
    else:
        root.append(("victorysize", round(victory)))
    root.append(("unitmultiplier", float(fmt_sci(unit))))
    if row["check"]:
        root.append(("smallerentitycheck", True))
    if not endurance:
        limit, gold, silver, bronze = times
        root.append(("goldtimeta", gold))
        if derived(gold) != times:
            root += [("silvertimeta", silver), ("bronzetimeta", bronze), ("timelimitta", limit)]
    root += [("area", tname if not endurance else "endurance" + theme), ("levelnum", num)]
    root_s = "".join(' %s="%s"' % (k, fmt_sci(v) if k == "unitmultiplier" else
                                   (v if isinstance(v, str) else fmt(v))) for k, v in root)
    out = ["<level%s>" % root_s]
    out.append('  <goo x="%d" y="%d" area="%s" shadowx="5" shadowy="5"/>' % (gx, gy, fmt(start)))
    if num == 1 and not endurance:
        out.append('  <tip title="tip%stitle" text="tip%stext" image="tip%s"/>' % (tname, tname, tname))
    elif row.get("tip"):
        key = name[:-4]
        out.append('  <tip title="tip%stitle" text="tip%stext" image="tip%s"/>' % (key, key, key))
    if index == 0 and not endurance:
        out.append("  <comic>")
        for c in ("comic1", "comic2"):
            out.append('    <page chunkedfilename="%s.png.xml" textoverlayfilename="%stextoverlay.xml"/>' % (c, c))
        out.append("  </comic>")
    out += tile_layers(row, tname, w, h, index)
    out += cast
    if name == "end.xml":
        out.append('  <end creditsonly="false"/>')
    out.append("</level>")
    check_level(name, row, start, cast, ctx)
    return "\n".join(out) + "\n"


# Until a world has tile kinds of its own for the second layer ("detail<ground>" under the
# entities, "props<ground>" over them, in tiledefs()), the layers use the shared kinds: grass
# tufts, and wisps of cloud tinted to the world.
DETAIL_STAND_IN = {
    "soil": ("cloudwisp", (0.45, 0.3, 0.2), 0.4), "bacteria": ("cloudwisp", (0.55, 0.8, 0.55), 0.45),
    "blood": ("cloudwisp", (1.0, 0.55, 0.55), 0.4), "amoeba": ("cloudwisp", (0.75, 1.0, 0.85), 0.45),
    "bugs": ("grasstuft", (0.7, 0.8, 0.5), 0.55), "table": ("cloudwisp", (0.6, 0.4, 0.25), 0.35),
    "fish": ("cloudwisp", (0.85, 0.95, 1.0), 0.3), "grass": ("grasstuft", (0.8, 1.0, 0.7), 0.6),
    "city": ("cloudwisp", (0.3, 0.3, 0.35), 0.35), "sky": ("cloudwisp", (1.0, 1.0, 1.0), 0.25),
    "space": ("cloudwisp", (0.55, 0.35, 0.85), 0.3), "end": ("cloudwisp", (0.45, 0.35, 0.75), 0.3),
}
PROPS_STAND_IN = {"grass": ("grasstuft", (1.0, 1.0, 1.0), 0.9), "sky": ("cloudwisp", (1.0, 1.0, 1.0), 0.55)}


def tile_kinds():
    return set(t.split('name="')[1].split('"')[0] for t in tiledefs().split("\n") if 'name="' in t)


def tile_cell(kind, tint, alpha, flip, flipy=False, angle=0):
    a = [("name", kind)]
    if flip:
        a.append(("flipx", True))
    if flipy:
        a.append(("flipy", True))
    if angle:
        a.append(("angle", angle))
    if tint != (1.0, 1.0, 1.0):
        a += [("r", tint[0]), ("g", tint[1]), ("b", tint[2])]
    if alpha is not None:
        a.append(("a", alpha))
    return "<tile%s/>" % attrs([(k, fmt(v) if not isinstance(v, str) else v) for k, v in a])


def from_side(side, tw, th, w, h):
    """Across a field of tw x th cells (w x h units) from its side "w", "e", "n" or "s": the cells
    and the units that way, and the place of the cell (x, y) counted from that side (0 next to it)."""
    count, along = (tw, w) if side in "we" else (th, h)

    def place(x, y):
        k = x if side in "we" else y
        return count - 1 - k if side in "es" else k
    return count, along, place


def light_of(light, tw, th, w, h):
    """The colour a light lays the cell (x, y) of a field's grid in: one colour all over, or
    (side, near, far) the colour of a low sun's light at the near side ("w", "e", "n" or "s"),
    turning to the far colour across the field as the square of the way across (at the cell's
    middle: the ground itself turns evenly, see tile_layers)."""
    if not isinstance(light[0], str):
        return lambda x, y: light
    side, near, far = light
    _count, along, place = from_side(side, tw, th, w, h)

    def at(x, y):
        t = min(1.0, (place(x, y) + 0.5) * TILE_STEP / float(along))
        return tuple(round(f + (n - f) * (1 - t) ** 2, 3) for n, f in zip(near, far))
    return at


def lit(tint, light):
    """A tile's colour in the level's light."""
    return tuple(round(t * l, 3) for t, l in zip(tint, light))


def air_over(air):
    """What of a light's air lies evenly over the whole field, as (colour, alpha), or None: a
    veil whole, the rain's grey share."""
    if not air:
        return None
    if air[0] == "veil":
        return air[1], air[2]
    if air[0] == "rain":
        return tuple(round(RAIN_TONE * c, 3) for c in air[1]), round(RAIN_EVEN * air[2], 3)
    raise SystemExit("unknown air %s" % air[0])


class WaySheets:
    """The sheets of the ways' pieces, each holding the pieces the levels lay and no others, in the
    order of way_pieces(), packed as packed_size() packs them ("tiles<style>", tools/entityart draws
    them from the recipes this writes). A style laid as it is ships its sheet; a style laid only in
    a level's light (the wet trail of the storm) is the source of that light's sheet alone, drawn at
    build time and not shipped."""

    def __init__(self):
        self.laid = {}  # style -> the pieces laid
        self.plain = set()  # the styles laid as they are

    def piece(self, style, piece, lit):
        self.laid.setdefault(style, set()).add(piece)
        if not lit:
            self.plain.add(style)

    def pieces(self, style):
        laid = self.laid.get(style, set())
        return [p for p in way_pieces() if p in laid]

    def size(self, style):
        step = WAY_STYLES[style]["step"]
        return packed_size((step, step), len(self.pieces(style)))

    def shipped(self):
        return [style for style in WAY_STYLES if style in self.plain]

    def tiledefs(self):
        return [("%s%s" % (style, piece), "tiles" + style, k)
                for style in self.shipped() for k, piece in enumerate(self.pieces(style))]

    def image_map(self, name, style):
        """The image map of a sheet laid out as the style's own: its pieces' cells and no more."""
        step = WAY_STYLES[style]["step"]
        return ['<imagemap name="%s" filename="%s" width="%d" height="%d">' % ((name, name) + self.size(style)),
                '<cellgridpadded width="%d" height="%d" number="%d"/>' % (step, step, len(self.pieces(style))),
                '</imagemap>']

    def image_maps(self):
        return [line for style in self.shipped() for line in self.image_map("tiles" + style, style)]

    def recipes(self):
        return ["%s tiles%s %s %d %d %s" % (("way" if style in self.plain else "source", style, style)
                                          + self.size(style) + (" ".join(self.pieces(style)),))
                for style in WAY_STYLES if style in self.laid]


WAYS = WaySheets()


class LitSheets:
    """The pictures of the levels' lights. A level whose light lays something evenly over the whole
    field (a veil, a storm's grey and rain, a low sun's light running across each column) has the
    tiles it lays under that light drawn in it once, in sheets of its own ("tileslit<level>" and,
    past its fourth cell, "tileslit<level>b", "c" and on, see sheets(); a way's pieces in a sheet
    "tileslit<level><style>" laid out as the way's own), which tools/entityart draws from the
    recipes this writes (sheets.txt); the level lays them in white. A lit tile is named after the
    tile it is drawn from and the level, "<tile>@<level>": the art tests read what it shows off the
    tile it comes from."""

    def __init__(self, ways):
        self.ways = ways
        self.cells = {}  # level -> [(name, tile, light, air, rain)]
        self.sheets_of_ways = {}  # level -> [(sheet, style, light, air)]
        self.defs = None

    def source(self, tile):
        if self.defs is None:
            self.defs = {}
            for line in tiledefs().split("\n"):
                if 'imagemap="' in line:
                    name = line.split('name="')[1].split('"')[0]
                    self.defs[name] = (line.split('imagemap="')[1].split('"')[0],
                                       int(line.split('cell="')[1].split('"')[0]) if 'cell="' in line else 0)
        if tile not in self.defs:
            raise SystemExit("a light over %s, which has no picture of its own" % tile)
        return self.defs[tile]

    def cell(self, level, tile, light, air, rain=None):
        """The lit tile of `tile` in level: light is ("x" or "y", colour at the west or top edge,
        colour at the east or bottom edge); air (colour, alpha) or None; rain (colour, alpha, the
        seed of its streaks, and how the tile is laid: (flip x, flip y, angle)) or None."""
        self.source(tile)
        if rain and rain[3][2] % 90:
            raise SystemExit("%s: %s laid at %s degrees in the rain" % (level, tile, rain[3][2]))
        cells = self.cells.setdefault(level, [])
        for name, t, l, a, r in cells:
            if (t, l, a, r) == (tile, light, air, rain):
                return name
        same = sum(1 for _n, t, _l, _a, _r in cells if t == tile)
        name = "%s@%s" % (tile, level) + ("-%d" % (same + 1) if same else "")
        cells.append((name, tile, light, air, rain))
        return name

    def way(self, level, style, light, air):
        """A way's pieces in level drawn in the light under the air: each piece named style +
        piece + "@" + level."""
        sheets = self.sheets_of_ways.setdefault(level, [])
        if not any(st == style for _s, st, _l, _a in sheets):
            sheets.append(("tileslit%s%s" % (level, style), style, light, air))

    def sheets(self, level):
        """Where a level's lit cells lie: (sheet, width, height, the cell in it) for each in turn.
        A picture becomes a square texture (a power of two), so four cells of 254 px (256 with
        their borders) fill a 512 px square and a cell alone a 256 px one: the cells go four to a
        512 x 512 sheet, and those left over one to a 256 x 256 sheet each, each cell taking its
        256 KB of texture and no more."""
        n = len(self.cells.get(level, []))
        fours = n - n % 4  # the cells in sheets of four
        out = []
        for k in range(n):
            sheet, side, cell = (k // 4, 512, k % 4) if k < fours else (fours // 4 + k - fours, 256, 0)
            out.append(("tileslit%s%s" % (level, chr(ord("a") + sheet) if sheet else ""), side, side, cell))
        return out

    def tiledefs(self):
        out = []
        for level in sorted(self.cells):
            out += [(c[0], sheet, cell) for c, (sheet, _w, _h, cell)
                    in zip(self.cells[level], self.sheets(level))]
        for level in sorted(self.sheets_of_ways):
            for sheet, style, _l, _a in self.sheets_of_ways[level]:
                out += [("%s%s@%s" % (style, piece, level), sheet, k)
                        for k, piece in enumerate(self.ways.pieces(style))]
        return out

    def image_maps(self):
        out = []
        for level in sorted(self.cells):
            for sheet, w, h, cell in self.sheets(level):
                if cell == 0:  # the sheet's first cell
                    out += ['<imagemap name="%s" filename="%s" width="%d" height="%d">' % (sheet, sheet, w, h),
                            '<cellgridpadded width="254" height="254"/>', '</imagemap>']
        for level in sorted(self.sheets_of_ways):
            for sheet, style, _l, _a in self.sheets_of_ways[level]:
                out += self.ways.image_map(sheet, style)
        return out

    def recipes(self):
        num = lambda c: " ".join(fmt(v) for v in c)
        out = []
        for level in sorted(self.cells):
            sheets = self.sheets(level)
            for k, (_name, tile, (along, west, east), air, rain) in enumerate(self.cells[level]):
                sheet, cell = self.source(tile)
                air = air or ((0.0, 0.0, 0.0), 0.0)
                name, w, h, place = sheets[k]
                line = ("cell %s %d %d %d %s %d %s %s %s %s %s"
                        % (name, w, h, place, sheet, cell, along, num(west), num(east),
                           num(air[0]), fmt(air[1])))
                if rain:
                    colour, alpha, seed, (fx, fy, angle) = rain
                    line += " rain %s %s %d %d %d %d %d" % (num(colour), fmt(alpha), RAIN_STREAKS, seed, int(fx),
                                                             int(fy), angle % 360)
                out.append(line)
        for level in sorted(self.sheets_of_ways):
            for sheet, style, light, air in self.sheets_of_ways[level]:
                air = air or ((0.0, 0.0, 0.0), 0.0)
                out.append("sheet %s tiles%s %s %s %s" % (sheet, style, num(light), num(air[0]), fmt(air[1])))
        return out


LIT = LitSheets(WAYS)


def recipes(ways, lit):
    """The recipes of the sheets drawn to what the levels lay (sheets.txt, which tools/entityart
    reads)."""
    return "\n".join([
        "# The tile sheets drawn to what the levels lay, written by tools/levelgen/levelgen.py and drawn by",
        "# tools/entityart:",
        "# way <sheet> <style> <width> <height> <piece>...: a way's sheet, the pieces the levels lay in",
        "#   that order, row by row in cells of the padded grid (shipped);",
        "# source <sheet> <style> <width> <height> <piece>...: the same for a way laid only in a level's",
        "#   light, the source of that light's sheet alone (drawn at build time, not shipped);",
        "# cell <sheet> <width> <height> <cell> <from sheet> <from cell> <x|y> <light at the west or top>",
        "#   <light at the east or bottom> <air colour> <air alpha> [rain <colour> <alpha> <streaks> <seed>",
        "#   <flip x> <flip y> <angle>]: a 254 px tile in the light, which runs evenly across it, under",
        "#   the air; in the rain, with the streaks that fall on it where it is laid so mirrored and turned",
        "#   (the streaks scattered alike over every tile of the level's grid, by the seed);",
        "# sheet <sheet> <from sheet> <light> <air colour> <air alpha>: a way's pieces in the light under",
        "#   the air."] + ways.recipes() + lit.recipes()) + "\n"


def tile_layers(row, tname, w, h, index):
    """The ground (animated water in the fish tank); with the row's "d" a sparse layer of ground
    detail under the entities, with "p" a sparse layer of props over them: on the outermost ring
    of tiles and one tile in eight inside, kept off the goo's first tile and its neighbours, so
    that nothing on top hides a threat where the goo begins. What the light lays evenly over the
    field is drawn into the tiles under it (LitSheets)."""
    grid = design.Grid(w, h)
    tw, th = grid.cols, grid.rows
    kinds = tile_kinds()
    world_t = tname
    level = row["file"][:-4]
    # a level's own look (a group of levels within its world) once its tiles are defined
    look = row.get("look")
    if look and "ground" + look in kinds:
        tname = look
    ground = "groundfishwater" if row["anim"] and tname == world_t else "ground" + tname
    light, air = LIGHTS[row.get("light") or "noon"]
    light_at = light_of(light, tw, th, w, h)
    even = air_over(air)
    out = ["  <tilelayers>"]

    def layer(ontop, cell, wide=tw, high=th, step=TILE_STEP, step_down=None):
        out.append('    <tilelayer tileswide="%d" tileshigh="%d" tilewidth="%d" tileheight="%d" ontop="%s">'
                   % (wide, high, step, step_down or step, fmt(ontop)))
        for y in range(high):
            out.append("      " + "".join(cell(x, y) for x in range(wide)))
        out.append("    </tilelayer>")

    def under_air(kind, colour, alpha, flip, flipy=False, angle=0):
        """A tile under the light's air: drawn in it (in the rain, with the streaks that fall on it
        as it is laid), laid in white."""
        if not even:
            return tile_cell(kind, colour, alpha, flip, flipy, angle)
        rain = (air[1], air[2], index, (flip, flipy, angle)) if air[0] == "rain" else None
        return tile_cell(LIT.cell(level, kind, ("x", colour, colour), even, rain), (1.0, 1.0, 1.0), alpha, flip,
                         flipy, angle)

    if isinstance(light[0], str):
        # a low sun's light: the ground in the near colour at that side, turning to the far colour
        # across the field as the square of the way across, evenly across each column (row): each
        # column's ground drawn in the light running across it
        side, near, far = light
        if even:
            raise SystemExit("%s: a low sun's light with air over it" % row["file"])
        count, along, place = from_side(side, tw, th, w, h)
        at = [round(max(0.0, 1.0 - k * TILE_STEP / float(along)) ** 2, 3) for k in range(count + 1)]
        mixed = lambda t: tuple(round(f + (n - f) * t, 3) for n, f in zip(near, far))

        def sunlit(x, y):
            k = place(x, y)
            a, b = mixed(at[k]), mixed(at[k + 1])
            if a == b:
                return tile_cell(ground, a, None, False)
            if side in "es":
                a, b = b, a
            return tile_cell(LIT.cell(level, ground, ("x" if side in "we" else "y", a, b), None), (1.0, 1.0, 1.0),
                             None, False)
        layer(False, sunlit)
    else:
        layer(False, lambda x, y: under_air(ground, light, None, False))
    # the landmarks the idea names, where its emitters run (leveldesign's marks: name, column, row,
    # angle, flips)
    marks = {}
    for name, i, j, angle, fx, fy, tint in row.get("marks") or []:
        if name not in kinds or not (0 <= i < tw and 0 <= j < th) or (i, j) in marks:
            raise SystemExit("%s: landmark %s at %d,%d" % (row["file"], name, i, j))
        marks[(i, j)] = under_air(name, lit(tint, light_at(i, j)), None, fx, fy, angle)
    if marks:
        layer(False, lambda x, y: marks.get((x, y), '<tile name="null"/>'))
    # the ways its walkers keep to, on a fine grid of their own
    for style in sorted(set(way[0] for way in row.get("ways") or [])):
        step = WAY_STYLES[style]["step"]
        pieces = way_cells(style, [way[1] for way in row["ways"] if way[0] == style], w, h)
        if even:
            if isinstance(light[0], str):
                raise SystemExit("%s: a way under air in a low sun's light" % row["file"])
            LIT.way(level, style, light, even)

        def piece(x, y):
            if (x, y) not in pieces:
                return "<tile/>"
            WAYS.piece(style, pieces[(x, y)], bool(even))
            if even:
                return tile_cell("%s%s@%s" % (style, pieces[(x, y)], level), (1.0, 1.0, 1.0), None, False)
            return tile_cell(style + pieces[(x, y)], light_at(x * step // TILE_STEP, y * step // TILE_STEP), None,
                             False)
        layer(False, piece, int(math.ceil(w / float(step))), int(math.ceil(h / float(step))), step)
    if "d" in row["layers"]:
        own = "detail" + tname
        kind, tint, alpha = (own, (1.0, 1.0, 1.0), 1.0) if own in kinds else DETAIL_STAND_IN[world_t]
        # an irregular scatter: about one cell in three, none on a landmark
        layer(False, lambda x, y: under_air(kind, lit(tint, light_at(x, y)), alpha, (x + 2 * y) % 2 == 1)
              if (x * 5 + y * 7 + index) % 3 == 0 and (x, y) not in marks else '<tile name="null"/>')
    if "p" in row["layers"]:
        own = "props" + tname
        stand_in = PROPS_STAND_IN.get(world_t)
        if own in kinds or stand_in:
            kind, tint, alpha = (own, (1.0, 1.0, 1.0), 1.0) if own in kinds else stand_in

            # inside the field one tile in eight, never on or beside the goo's first tile
            gx, gy, _start = row["goo"]
            goo_cell = (int((gx + w / 2.0) // TILE_STEP), int((gy + h / 2.0) // TILE_STEP))

            # (never more than one tile in six inside, on a small field too)
            inners = [(x, y) for y in range(1, th - 1) for x in range(1, tw - 1)
                      if (x * 3 + y * 5 + index) % 8 == 0 and abs(x - goo_cell[0]) + abs(y - goo_cell[1]) > 1]
            inners = set(inners[:max(0, tw - 2) * max(0, th - 2) // 6])

            def prop(x, y):
                ring = x == 0 or y == 0 or x == tw - 1 or y == th - 1
                inner = (x, y) in inners
                if (ring and (x + 2 * y + index) % 3 == 0) or inner:
                    return tile_cell(kind, lit(tint, light_at(x, y)), alpha, (x + y) % 2 == 1)
                return '<tile name="null"/>'
            layer(True, prop)
    out.append("  </tilelayers>")
    return out


def way_cells(style, ways, w, h):
    """The cells of a way's fine grid that its pieces lie in, with the piece each takes (by the
    strengths at its corners; a full cell takes one of the full piece's looks in turn): each way
    a list of path pieces (as smooth() and straight() make them) in field coordinates, drawn
    along the same curves the path followers take (Bezier pieces, the control points the pieces'
    ends plus their coefficients)."""
    style = WAY_STYLES[style]
    step, core, reach = style["step"], style["core"], style["reach"]
    cols, rows = int(math.ceil(w / float(step))), int(math.ceil(h / float(step)))
    near = {}  # grid corner -> distance from the nearest way
    for pairs in ways:
        for x1, y1, cx1, cy1, x2, y2, cx2, cy2 in pairs:
            ax, ay, bx, by = x1, y1, x2, y2
            cx, cy, dx, dy = ax + cx1, ay + cy1, bx + cx2, by + cy2
            n = max(8, int(math.hypot(bx - ax, by - ay) / 2))
            for k in range(n + 1):
                t = k / float(n)
                u = 1 - t
                px = ax * u ** 3 + 3 * cx * u * u * t + 3 * dx * u * t * t + bx * t ** 3 + w / 2.0
                py = ay * u ** 3 + 3 * cy * u * u * t + 3 * dy * u * t * t + by * t ** 3 + h / 2.0
                i0, i1 = max(0, int(math.ceil((px - reach) / step))), min(cols, int((px + reach) // step))
                j0, j1 = max(0, int(math.ceil((py - reach) / step))), min(rows, int((py + reach) // step))
                for i in range(i0, i1 + 1):
                    for j in range(j0, j1 + 1):
                        d = math.hypot(i * step - px, j * step - py)
                        if d < near.get((i, j), reach):
                            near[(i, j)] = d
    top = WAY_LEVELS - 1

    def level(i, j):
        if (i, j) not in near:
            return 0
        return int(round(top * (1.0 - max(0.0, min(1.0, (near[(i, j)] - core) / float(reach - core))))))
    out = {}
    full = WAY_CORNERS - 1
    for i in range(cols):
        for j in range(rows):
            piece = (level(i, j) + WAY_LEVELS * level(i + 1, j) + WAY_LEVELS ** 2 * level(i, j + 1)
                     + WAY_LEVELS ** 3 * level(i + 1, j + 1))
            if piece == full:
                out[(i, j)] = way_pieces()[[full, full + 1, full, full + 2, full, full + 3][(i * 7 + j * 13) % 6]]
            elif piece:
                out[(i, j)] = str(piece)
    return out


def check_level(name, row, start, cast, ctx):
    """Design rules the table must keep (the content tests check the written files too)."""
    text = "\n".join(cast)
    randoms = []
    for block in text.split("<emitter")[1:]:
        if "<randomemit" in block:
            randoms.append(float(block.split('minarea="')[1].split('"')[0]))
    if row["goal"][0] == "all" and randoms:
        raise SystemExit(name + ": a level won by eating everything may not emit at random")
    if row["check"] and not (randoms and min(randoms) > start):
        raise SystemExit(name + ": the nothing-smaller check could never fail")
    if row["goal"][0] == "specials" and not ctx.specials:
        raise SystemExit(name + ": no special entities to eat")


LEVEL_NAMES = {
    "soil": "A Speck of Soil", "bacteria": "Bacteria", "blood": "In the Blood",
    "amoeba": "Pond Water", "bugs": "Bugs %1%", "table": "Tabletop %1%", "fish": "Fish Tank %1%",
    "grass": "The Lawn %1%", "city": "The City %1%", "sky": "The Sky %1%",
    "space": "Outer Space %1%", "end": "The End of Everything",
    "enduranceamoeba": "Amoeba Endurance", "endurancefish": "Ocean Endurance",
    "endurancespace": "Cluster Endurance",
}
TIPS = {
    "soil": ("Welcome, little goo", "Steer the goo with the pointer. Eat anything smaller than you and grow until the bar "
             "is full."),
    "bacteria": ("Viruses", "Purple viruses sting a goo that is smaller than they are. Grow before you touch them."),
    "blood": ("White cells", "White blood cells eat anything smaller than themselves, goo included. Keep your distance."),
    "amoeba": ("Pond life", "Diatoms dart away from anything bigger: corner them against the edge. Slipper "
               "animalcules hunt a goo smaller than they are."),
    "bugs": ("Bugs", "Ants march both ways along the trail: walk along it and eat as you go. Mites crowd beside it "
             "and flies zigzag across."),
    "table": ("Tabletop", "Crumbs keep falling round the cups and the plates, and peas and grapes lie where they "
              "fell. A cup bigger than you is in the way: slide round it."),
    "fish": ("Fish tank", "Shrimps and minnows swim past in shoals: catch them as they go. Young jellyfish are food, "
             "grown ones sting."),
    "grass": ("The lawn", "Seed heads ripen at the ends of the furrows and the wind takes them: eat them while they "
              "lie. Snails are slow, frogs hop off."),
    "city": ("The city", "Pigeons walk right up to a goo bigger than they are: let them come. Dogs play round the "
             "fountain and bicycles ride round the park."),
    "sky": ("The sky", "Balloons rise on the updraft and float away: catch them on the way up. Birds cross in "
            "skeins and clouds drift by."),
    "space": ("Space", "Satellites, rocks and moons circle the planet in rings, small inside, big outside. Cut "
              "across the rings to eat them."),
    "end": ("The end", "Nothing is left but a few stars and the galaxies round them. Eat every last one."),
}


def strings():
    rows = []
    add = lambda k, v: rows.append((k, v))
    ui = [
        ("windowtitle", "Wombix Omnivora"),
        # gameplay
        ("tip", "Tip"), ("continue", "Continue"), ("tipcontinuetip", "Start the level"),
        ("gamepausedtitle", "Paused"), ("resume", "Resume"), ("resumetip", "Back to the game"),
        ("restart", "Restart"), ("restarttip", "Start this level again"), ("options", "Options"),
        ("pauselevelselect", "Level Select"), ("pauselevelselecttip", "Leave the level and choose another"),
        ("mainmenu", "Main Menu"), ("mainmenutip", "Go back to the main menu"),
        ("victorywindowtitle", "Level Complete!"), ("victorycontinuetip", "On to the next level"),
        ("timeleft", "Time left:"), ("timetaken", "Time taken:"), ("totaleaten", "Total eaten:"),
        ("failurewindowtitle", "Oh no!"), ("retry", "Retry"), ("retrytip", "Try this level again"),
        ("failureeaten", "You were eaten! Avoid things bigger than you."),
        ("failuretimeout", "Time ran out. Eat faster next time."),
        ("failurenothingsmaller", "There is nothing left that is small enough to eat."),
        ("cheatsonmessage", "Cheats on"), ("gameplayof", "of"),
        ("picometers", " pm"), ("nanometers", " nm"), ("micrometers", " microns"), ("millimeters", " mm"),
        ("centimeters", " cm"), ("meters", " m"), ("kilometers", " km"), ("megameters", " Mm"),
        ("gigameters", " Gm"), ("astronomicalunit", " AU"), ("kiloastronomicalunit", " kAU"),
        ("parsec", " pc"), ("kiloparsec", " kpc"), ("megaparsec", " Mpc"), ("gigaparsec", " Gpc"),
        ("teraparsec", " Tpc"), ("pentaparsec", " Ppc"), ("exaparsec", " Epc"),
        ("levelname", "Level %1%"),
        # main menu
        ("playgame", "Play Game"), ("playgametip", "Grow through every level against the clock"),
        ("casualmode", "Casual"), ("casualmodetip", "Play the levels with no time limit"),
        ("endurance", "Endurance"), ("endurancetip", "Long levels that test how big you can get"),
        ("gallery", "Gallery"), ("gallerytip", "Everything you have eaten so far"),
        ("optionstip", "Sound, display and controls"), ("exit", "Exit"), ("exittip", "Leave the game"),
        ("changeplayer", "Change Player"), ("profilewelcome", "Welcome, %1%!"),
        # level selection
        ("levelselectplaygame", "Play"), ("levelselectplaygametip", "Play the highlighted level"),
        # the hover panel shows time left on the clock ("Left for gold: 0:14")
        ("levelselecttimeleft", "Left at best:"), ("levelselectgoldtime", "Left for gold:"),
        ("levelselectsilvertime", "Left for silver:"), ("levelselectbronzetime", "Left for bronze:"),
        ("levelselectcasual", "Casual Mode"), ("levelselectnormal", "Timed Mode"),
        ("mapmicro", "Microscopic"), ("mapbugs", "Bugs"), ("maptable", "Tabletop"),
        ("mapfish", "Fish Tank"), ("mapgrass", "The Lawn"), ("mapcity", "The City"),
        ("mapsky", "The Sky"), ("mapspace", "Outer Space"),
        # endurance
        ("endurancetitle", "Endurance"), ("enduranceamoeba", "Amoeba"), ("enduranceocean", "Ocean"),
        ("endurancecluster", "Cluster"),
        ("complete", "Complete"), ("incomplete", "Incomplete"),
        # options
        ("ok", "OK"), ("previousscreen", "Back"), ("cheats", "Cheats"), ("cheatstip", "Toggle the cheats you have earned"),
        ("medals", "Medals"), ("medalstip", "Submit your medal times"), ("fullscreen", "Full screen"),
        ("greygoospeed", "Goo speed"), ("soundeffectvolume", "Sound effects"), ("musicvolume", "Music"),
        ("versionlabel", "Version %1%"),
        # profiles
        ("changeplayertitle", "Choose Player"), ("editname", "Rename"), ("editnametip", "Change this player's name"),
        ("deleteplayer", "Delete Player"), ("deleteplayertip", "Remove this player and their progress"),
        ("newplayer", "New Player"), ("newplayertip", "Make a new player"), ("cancel", "Cancel"),
        ("enternamelabel", "Enter your name:"), ("namealreadyexists", "That name is already taken."),
        ("yes", "Yes"), ("no", "No"), ("deleteplayeryestip", "Delete the player"),
        ("deleteplayernotip", "Keep the player"), ("deleteplayerlabel", "Delete this player for good?"),
        # exit
        ("confirmexit", "Do you really want to leave?"),
        # cheats
        ("returntooptions", "Back to the options"),
        ("cheatsdescription", "Cheats you have unlocked. They change how the goo looks and plays."),
        ("cheatwideeyes", "Wide eyes"), ("cheatsmalleyes", "Small eyes"), ("cheatbigeyes", "Big eyes"),
        ("cheatcyclops", "One eye"), ("cheatpersonify", "Voices"), ("cheatfelinify", "Cat noises"),
        ("cheatrainbowgoo", "Rainbow goo"), ("cheatsuperfast", "Super fast"),
        ("cheatgothroughwalls", "Through walls"), ("cheatinvinsible", "Invincible"),
        ("cheatgravitywell", "Gravity well"), ("cheatgravitywelltip", "Hold the button to pull things in"),
        # gallery
        ("galleryemptytitle", "Nothing eaten yet"), ("gallerytitle", "Gallery: %1% eaten"),
        ("gallerypagenumber", "Page %1% of %2%"), ("none", "None"),
        # medals
        ("submitmedals", "Submit Medals"), ("submit", "Submit"),
        ("medalsdescription", "Send your medal times to the high score table."),
        ("medalsname", "Name:"), ("medalspassword", "Password:"), ("medalsremember", "Remember me"),
        ("submitmedalsresult", "Medals"), ("submittingmedals", "Sending your medals..."),
        ("medalsubmitfailed", "The medals could not be sent. Please try again later."),
        ("medalssubmitsuccess", "Your medals were sent."),
        # saved games and level files that do not load; the saved games' words (the causes' in
        # foundation/savedstatecauses.cpp) all take the same arguments: %1% the folder, %2% the
        # files told, %3% the file's owner, %4% the player's user, %5% the cause as the system
        # words it, %6% the file as the player knows it, %7% the file the news is of (a kept copy,
        # or a damaged file not kept), %8% the damaged backup's kept copy
        ("savednoticetitle", "Saved games"),
        ("savedrestored", "%6% could not be read, so the last good copy was brought back from the backup."),
        ("savedrestorednotreplaced", "%6% could not be read, so this game goes on with the last good copy from its "
                                     "backup; but the backup could not take the place of the damaged file (%5%), which "
                                     "stays as it is. The damaged file was kept as %7% in the save folder."),
        ("savedrestorednotputback", "%6% could not be read, so this game goes on with the last good copy from its "
                                    "backup; but the backup could not be put back in its place (%5%)."),
        ("savedlost", "%6% could not be read and there was no good copy to bring back, so it starts anew. "
                      "The damaged file was kept as %7% in the save folder."),
        ("savedtoolargerestored", "%6% could not be read: the file was too large to be a saved game (more than 64 MB), "
                                  "so the last good copy was brought back from the backup."),
        ("savedtoolarge", "%6% could not be read: the file was too large to be a saved game (more than 64 MB), and "
                          "there was no good copy to bring back, so it starts anew. The file was kept as %7% in the "
                          "save folder."),
        ("savedbackupkept", "Its damaged backup was kept as %8%."),
        ("savedbackuplost", "%6% was missing and its backup was damaged, so it starts anew. The damaged backup "
                            "was kept as %8% in the save folder."),
        ("savednotkeptrestored", "%6% could not be read, and the damaged file %7% could not be kept aside, so it and "
                                 "its backup are left as they are: this game goes on with the last good copy from the "
                                 "backup, and saves over the damaged file only once it can be kept."),
        ("savednotkept", "%6% could not be read and there was no good copy to bring back, so it starts anew; the "
                         "damaged file %7% could not be kept aside, so it is left as it is, and nothing is saved over "
                         "it until it can be kept."),
        ("savedbackupnotkept", "%6% was missing and its backup was damaged, so it starts anew; the damaged backup %7% "
                               "could not be kept aside, so it is left as it is, and nothing is saved over it until it "
                               "can be kept."),
        ("savednotkeptnoroom", "There is no room on the disk for the copy (%5%). To mend it, free some space on the "
                               "disk of the save folder %1% (or move the damaged file to a safe place yourself), then "
                               "start the game again."),
        ("savednotkeptmend", "The copy could not be made (%5%). To mend it, move the damaged file out of the save "
                             "folder %1% to a safe place yourself, then start the game again."),
        ("savedunreadableowner", "These saved files belong to another user, %3%, so the game cannot read them: %2%."),
        ("savedunreadablemode", "These saved files do not let the game read them: %2%."),
        ("savedunreadablefolder", "The save folder %1% does not let the game in, so these saved files cannot be "
                                  "read: %2%."),
        ("savedunreadableio", "These saved files could not be read (%5%): %2%."),
        ("savedunreadablekept", "They are left as they are, and nothing in this game is saved over them."),
        ("savedheldforbackup", "%6% is not saved either, because its backup is among them."),
        ("savedunreadablemendowner", "To mend it, give them back to your user, %4% (for example: sudo chown %4% "
                                     "followed by their names, in the save folder %1%), then start the game again."),
        ("savedunreadablemendmode", "To mend it, let yourself read and write them again (for example: chmod u+rw "
                                    "followed by their names, in the save folder %1%), then start the game again."),
        ("savedunreadablemendfolder", "To mend it, give the folder back to your user, %4%, and let yourself into it "
                                      "(for example: sudo chown %4% and chmod u+rwx on the folder), then start the "
                                      "game again."),
        ("savedunreadablemendio", "The disk may be failing: copy what can still be read of the save folder %1% to a "
                                  "safe place, then start the game again."),
        ("savedfolderinplace", "%6% cannot be read or saved: a folder named %7% stands in its place in the save "
                               "folder, so it and its backup are left as they are. Move that folder away, then "
                               "start the game again."),
        ("savefolderunlocked", "The save folder %1% could not be locked (%2%), so a second copy of the game started "
                               "on it would not be stopped. Play only one copy at a time."),
        ("savedunwritablereadonly", "The save folder %1% is on a disk that is mounted read-only, so these saved files "
                                    "cannot be saved: %2%."),
        ("savedunwritablefile", "These saved files are marked so that nothing may change them (immutable or "
                                "append-only), so they cannot be saved: %2%."),
        ("savedunwritablefolder", "The save folder %1% is marked so that nothing may change it (immutable or "
                                  "append-only), so these saved files cannot be saved: %2%."),
        ("savedunwritableowner", "These saved files belong to another user, %3%, in a save folder that lets only their "
                                 "owner replace them, so they cannot be saved: %2%."),
        ("savedunwritableshut", "The save folder %1% does not let the game write in it, so these saved files cannot be "
                                "saved: %2%."),
        ("savedunwritablenotmade", "The save folder %1% is not there, and the game cannot make it (%5%), so these saved "
                                   "files cannot be saved: %2%."),
        ("savedunwritablefull", "The disk that holds the save folder %1% is full, so these saved files cannot be "
                                "saved: %2%."),
        ("savedunwritableother", "These saved files could not be saved (%5%): %2%."),
        ("savedunwritablelost", "Their last saved versions and their backups stay as they are, and what you win or "
                                "change in this game is kept only if this is mended before you quit (the game saves "
                                "again then)."),
        ("savedunwritablenotyet", "None of them has been saved before, and what you win or change in this game is "
                                  "kept only if this is mended before you quit (the game saves again then)."),
        ("savedunwritablesome", "Those of them saved before stay as they are, with their backups, and what you win or "
                                "change in this game is kept only if this is mended before you quit (the game saves "
                                "again then)."),
        ("savedunwritablemendreadonly", "To mend it, mount that disk so that it can be written (for example: sudo "
                                        "mount -o remount,rw followed by the folder it is mounted on)."),
        ("savedunwritablemendfile", "To mend it, take that mark off them (for example: sudo chattr -i -a followed by "
                                    "their names, in the save folder %1%)."),
        ("savedunwritablemendfolder", "To mend it, take that mark off the folder (for example: sudo chattr -i -a %1%)."),
        ("savedunwritablemendowner", "To mend it, give them back to your user, %4% (for example: sudo chown %4% "
                                     "followed by their names, in the save folder %1%)."),
        ("savedunwritablemendshut", "To mend it, give the folder back to your user, %4%, and let yourself write in it "
                                    "(for example: sudo chown %4% and chmod u+rwx on the folder)."),
        ("savedunwritablemendnotmade", "To mend it, make that folder and give it to your user, %4% (for example: sudo "
                                       "mkdir -p %1% and sudo chown %4% %1%); if a file or a link stands where it "
                                       "should be, move that away first."),
        ("savedunwritablemendfull", "To mend it, make room on that disk."),
        ("savedunwritablemendother", "To mend it, find what keeps files from being written in the save folder %1%."),
        ("savedoptions", "Your settings"), ("savedprofiles", "The list of players"),
        ("savedlevelprogress", "Your level progress"), ("savedeatentotals", "Your eaten totals"),
        ("savedhiscores", "Your medals and online name"), ("savedplaytime", "The play-time statistics"),
        ("levelloadfailedtitle", "Level not loaded"),
        ("levelloadfailed", "The level %1% could not be loaded: its file is missing or damaged. "
                            "Reinstalling the game brings it back."),
    ]
    for k, v in ui:
        add(k, v)
    for area, text in LEVEL_NAMES.items():
        add("levelname" + area, text)
    for area, (title, text) in TIPS.items():
        add("tip%stitle" % area, title)
        add("tip%stext" % area, text)
    units = dict(ui)
    for row in design.LEVELS + design.ENDURANCE_LEVELS:
        if row.get("tip"):
            add("tip%stitle" % row["file"][:-4], row["tip"][0])
            add("tip%stext" % row["file"][:-4], tip_text(row, units))
    add("greygoo", "Grey goo")
    for k in KINDS:
        add(k[0], k[1])
    for stem, blocks in COMICS:
        for b in blocks:
            add(b[0], b[1])
    seen = set()
    out = ['<Workbook>', ' <Worksheet Name="strings">', '  <Table>']
    for k, v in rows:
        if k in seen:
            raise SystemExit("duplicate string key " + k)
        seen.add(k)
        out.append('   <Row><Cell><Data ss:Type="String">%s</Data></Cell><Cell><Data ss:Type="String">%s</Data></Cell></Row>'
                   % (esc(k), esc(v)))
    out += ['  </Table>', ' </Worksheet>', '</Workbook>']
    return "\n".join(out) + "\n"


# The picture each world opener's tip shows (the goo itself on the first level); a level's own
# tip shows the kind its design row names.
OPENER_TIP_KIND = {"bacteria": "virion", "blood": "whitecell", "amoeba": "diatom", "bugs": "ant",
                   "table": "teacup", "fish": "minnow", "grass": "seed", "city": "pigeon", "sky": "balloon",
                   "space": "satellite", "end": "galaxy"}


def tip_maps():
    """The image maps of the tips' pictures: each cut from the entity sheet cell of the kind the
    tip shows (the sheets' layout is ENTITY_SHEETS: rows of four 128 px cells)."""
    out = ['<imagemap name="tipsoil" filename="goo" width="256" height="256">',
           '<cell x1="0" y1="0" x2="128" y2="128"/>', '</imagemap>']
    shown = [(area, kind) for area, kind in OPENER_TIP_KIND.items()]
    shown += [(row["file"][:-4], row["tip"][2]) for row in design.LEVELS + design.ENDURANCE_LEVELS
              if row.get("tip")]
    for name, kind in shown:
        sheet, cell = SHEET_CELL[kind]
        x, y = 128 * (cell % 4), 128 * (cell // 4)
        out += ['<imagemap name="tip%s" filename="%s" width="512" height="512">' % (name, sheet),
                '<cell x1="%d" y1="%d" x2="%d" y2="%d"/>' % (x, y, x + 128, y + 128), '</imagemap>']
    return out


def tile_maps():
    """The image maps of the tile sheets: each world's "tiles<world>" and each look's
    "tiles<look>", 512 x 512 with four padded cells of 254 px (tools/entityart/tileart.cpp); then
    the ways' and the lights', each sized to what it holds."""
    out = []
    for name in [t[0] for t in THEMES] + LOOKS + LANDMARK_SHEETS:
        out += ['<imagemap name="tiles%s" filename="tiles%s" width="512" height="512">' % (name, name),
                '<cellgridpadded width="254" height="254"/>', '</imagemap>']
    return out + WAYS.image_maps() + LIT.image_maps()


def replace_maps(lines, prefix, maps, where_they_were=False):
    """The lines of graphics/imagemaps.xml with the image maps whose names begin with `prefix`
    taken out and `maps` put in: where the first of them stood (where_they_were), else at the end."""
    kept, skipping, at = [], False, None
    for line in lines:
        if line.startswith('<imagemap name="' + prefix):
            skipping = True
            at = len(kept) if at is None else at
        if not skipping:
            kept.append(line)
        elif line.startswith("</imagemap>"):
            skipping = False
    if at is None or not where_they_were:
        at = kept.index("</imagemaps>")
    kept[at:at] = maps
    return kept


def write_image_maps(root):
    """Puts the tile sheets' image maps in graphics/imagemaps.xml where they stand and the tips' at
    its end, in place of the ones there."""
    lines = open(os.path.join(root, "graphics/imagemaps.xml"), encoding="utf-8").read().split("\n")
    lines = replace_maps(lines, "tiles", tile_maps(), where_they_were=True)
    lines = replace_maps(lines, "tip", tip_maps())
    write(root, "graphics/imagemaps.xml", "\n".join(lines))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: levelgen.py <assets folder>\n")
        return 2
    root = sys.argv[1]
    write(root, "strings.xml", strings())
    write(root, "graphics/entitydefs.xml", entitydefs())
    write(root, "graphics/animationdefs.xml", animationdefs())
    for stem, blocks in COMICS:
        write(root, "graphics/%s.png.xml" % stem, chunked(stem, 800, 600))
        write(root, "graphics/%stextoverlay.xml" % stem,
              overlay([(b[0], b[2], b[3], b[4], b[5], b[6], (0.1, 0.1, 0.1)) for b in blocks]))
    write(root, "graphics/titlescreen.png.xml", chunked("titlescreen", 800, 600))
    write(root, "graphics/levelselect.png.xml", chunked("levelselect", 800, 600))
    write(root, "graphics/levelselecttextoverlay.xml", overlay([
        ("mapmicro", 0, 40, 120, 160, 145, (0.15, 0.15, 0.3)),
        ("mapbugs", 0, 40, 262, 200, 285, (0.15, 0.15, 0.3)),
        ("maptable", 0, 40, 400, 240, 423, (0.15, 0.15, 0.3)),
        ("mapfish", 0, 270, 515, 410, 538, (0.15, 0.15, 0.3)),
        ("mapgrass", 0, 270, 300, 410, 323, (0.15, 0.15, 0.3)),
        ("mapcity", 0, 240, 160, 400, 183, (0.15, 0.15, 0.3)),
        ("mapsky", 0, 460, 100, 620, 123, (0.15, 0.15, 0.3)),
        ("mapspace", 0, 470, 250, 730, 273, (0.9, 0.9, 1.0))]))
    runs = read_runs(root)
    newcomer = read_newcomer(root)
    practised = read_practised(root)
    all_times, flags = all_medal_times(runs, newcomer, practised)
    rows = {r["file"]: r for r in design.LEVELS + design.ENDURANCE_LEVELS}
    counts = {}
    medals = {}
    facts = []
    for index, (fname, _x, _y) in enumerate(LEVELS):
        stem = fname[:-4]
        theme = stem.rstrip("0123456789")
        counts[theme] = counts.get(theme, 0) + 1
        medals[fname] = all_times[fname]
        facts.append((fname, rows[fname], level_xml(rows[fname], theme, counts[theme], index, medals[fname])))
    for fname, theme in ENDURANCE:
        facts.append((fname, rows[fname], level_xml(rows[fname], theme, 1, ENDURANCE_INDEX[theme], None,
                                                    endurance=True)))
    # the ways' pieces and the levels' lights, which the levels just laid asked for: their tiles,
    # pictures and recipes
    write(root, "graphics/tiledefs.xml", tiledefs(LIT, WAYS))
    write_image_maps(root)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "sheets.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(recipes(WAYS, LIT))
    for fname, _row, text in facts:
        write(root, "levels/" + fname, text)
    out = ["<medaltimes>"]
    for fname in sorted(medals, key=lambda s: s.encode()):
        t = medals[fname]
        out.append('  <level name="%s" timelimit="%d" goldtime="%d" silvertime="%d" bronzetime="%d"/>'
                   % (fname, t[0], t[1], t[2], t[3]))
    out.append("</medaltimes>")
    write(root, "levels/medaltimes.xml", "\n".join(out) + "\n")
    write(root, "tests/campaign.txt", campaign(facts))
    with open(os.path.join(here, "DESIGN.md"), "w", encoding="utf-8", newline="\n") as f:
        figs = {tag: read_run_lines(root, RUNS_FILE, tag) for tag in OFFER_TAGS}
        f.write(design_md(facts, runs, medals, newcomer, flags, figs, practised))
    return 0


def campaign(facts):
    """The plan the content tests read: each level's world and its food floor."""
    out = ["# Written by tools/levelgen/levelgen.py from the design table: per level its world and the",
           "# fewest edible things that may be on screen in its first 30 s."]
    out += ["# idea: the kinds that carry the level's idea, to be on screen within its first 10 s;",
            "# onekind=1: the idea is one kind of food, which may be most of what is on screen.",
            "# laid=1: the idea lays still food out over the field (more than a third of it).",
            "# family: the other looks of a kind, counted as that kind when the food on screen and the",
            "# victory tally are measured."]
    out.append("family " + " ".join("%s=%s" % (v, f) for v, f in sorted(FAMILY.items())))
    for fname, row, _text in facts:
        line = "level %s world=%s food=%d" % (fname, row["world"], row["food"])
        if row.get("show"):
            line += " idea=%s" % ",".join(row["show"])
        if row.get("onekind"):
            line += " onekind=1"
        if row.get("laid"):
            line += " laid=1"
        out.append(line)
    return "\n".join(out) + "\n"


ROLE = {k[0]: k[4] for k in KINDS}


def threats(text):
    """The hazards of a level file, by kind, and its mechanics read off the emitters."""
    kinds = []
    for block in text.split("<emitter")[1:]:
        kind = block.split('entitydef="')[1].split('"')[0]
        role = ROLE.get(kind)
        if role in ("predator", "damager", "shooter") and kind not in kinds:
            kinds.append(kind)
    return ", ".join(kinds) or "none"


def layer_kind(layer):
    """What a tile layer of a level file lays (the text from its attributes on)."""
    if 'tilewidth="%d"' % TILE_STEP not in layer.split(">")[0]:
        return "ways"
    if 'ontop="true"' in layer.split(">")[0]:
        return "props"
    if 'name="detail' in layer or any('name="%s"' % k in layer for k, _t, _a in DETAIL_STAND_IN.values()):
        return "detail"
    return "landmarks"


def design_md(facts, runs, medals, newcomer=None, flags=None, figs=None, practised=None):
    newcomer, practised = newcomer or {}, practised or {}
    out = ["# The campaign's design", "",
           "Written by `levelgen.py` from the design table in `leveldesign.py` and the autopilot's recorded",
           "runs (`assets/tests/autopilot_runs.txt`, `newcomer_runs.txt`, `practised_runs.txt`: 32 runs a",
           "level each, release build); do not edit by hand.",
           "Goal: the goo's goal as a multiple of its start area, \"all\" (eat everything) or the number of",
           "special things to eat. Runs: the skilled profile's best / median / worst of its 32 runs in",
           "seconds, and how many of them went over the time limit. Times: gold / silver / bronze / limit.",
           "Hardness: how hard the level is for a person to finish inside the clock (the newcomer's share of",
           "the limit, averaged over its runs; see \"The curve\").", ""]
    out.append("## The worlds")
    out.append("")
    for w, _files, _o, _c in design.WORLDS:
        out.append("- %s: %s" % (w, design.WORLD_IDEAS[w]))
    out += ["", "## The levels", "",
            "Food: the fewest edible things that may be on screen through the first 30 s, on average over a",
            "second (below six only where scarcity is the idea). Shows: the kinds that carry the idea, on",
            "screen within the first 10 s (\"one kind\": the idea is that one kind of food, which may be most",
            "of what is on screen; \"laid out\": the idea lays still food out over the field).",
            "Tip: the tip's title, for the world openers and every level that brings something new.",
            "Layers: the tile layers over the ground (landmarks; ways: the trails and filaments walkers keep",
            "to; ground detail; props over the entities). A light's even veil, a storm's grey and rain and",
            "a low sun's light are drawn into the tiles they lie over.",
            "Light: the light the level is seen in (`LIGHTS` in levelgen.py).", ""]
    out.append("| Level | Idea | Shows | Tip | Goal | Growth | Field | Threats | Layers | Light | Food | Runs (s) "
               "| Over | Times (s) | Hardness |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for fname, row, text in facts:
        goal = row["goal"]
        g = ("x%g" % goal[1]) if goal[0] == "size" else ("all" if goal[0] == "all" else "%d specials" % goal[1])
        if row.get("check"):
            g += ", starves"
        r = runs.get(fname)
        if fname in medals and r:
            limit, gold, silver, bronze = medals[fname]
            won = sorted(t for t in r if t >= 0)
            over = sum(1 for t in r if t < 0 or t > limit)
            rs = "%.1f / %.1f / %.1f" % (won[0], median_run(r), won[-1])
            ts = "%d / %d / %d / %d" % (gold, silver, bronze, limit)
            hard = "%.2f" % hardness(newcomer[fname], limit) if newcomer.get(fname) else "-"
            ov = "%d" % over
        else:
            rs, ts, hard, ov = "-", "-", "-", "-"
        written = [layer_kind(t) for t in text.split("<tilelayer ")[2:]]
        layers = ", ".join(w for k, w in enumerate(written) if w not in written[:k]) or "-"
        shows = ", ".join(row.get("show", [])) + ("; one kind" if row.get("onekind") else "")
        shows += "; laid out" if row.get("laid") else ""
        area = fname[:-4].rstrip("0123456789")
        tip = TIPS[area][0] if area in TIPS and '<tip title="tip%stitle"' % area in text else (
            row["tip"][0] if row.get("tip") else "-")
        out.append("| %s | %s | %s | %s | %s | %g | %d x %d | %s | %s | %s | %d | %s | %s | %s | %s |"
                   % (fname[:-4], row["idea"], shows or "-", tip, g, row["growth"], row["field"][0],
                      row["field"][1], threats(text), layers, row.get("light") or "noon", row["food"], rs, ov, ts,
                      hard))
    out += ["", "## The curve", "",
            "A level's hardness is how hard it is for a person to finish it inside the clock: the newcomer's",
            "share of the time limit, averaged over its 32 runs, a run that runs out of time or is eaten",
            "counting as the whole clock (0.5: a newcomer typically finishes with half the clock left; 1: it",
            "never finishes inside). The limits follow one line through the campaign, rising evenly in the",
            "order of play from %.2f at the first level to %.2f at the last, each loosened from the tightest"
            % (HARDNESS_FIRST, HARDNESS_LAST),
            "limit the medal rule allows only as far as the line needs: no level is more than %.2f easier" % DIP,
            "than the level before it (within a world, and a world's first level against the previous",
            "world's last) nor more than %.2f harder; each world ends at least as hard as it begins and" % STEP,
            "opens at least as hard as the previous world opened (the content test",
            "`HardnessRisesThroughTheCampaignWithoutStepsOrDips` checks every pair). Below the line a level is",
            "held by its tightest limit (a wide spread of newcomer times) and its neighbours follow it within",
            "the tolerances. The newcomer's time-outs ramp up with the line: none in the first world, a",
            "quarter of its runs at the most anywhere.", "",
            "Per world, in the order of play: the first and the last level's goal and growth rate, each",
            "level's hardness and how many of the newcomer's 32 runs run out of time.", "",
            "| World | First level | Last level | Hardness | Newcomer time-outs |", "|---|---|---|---|---|"]
    rowmap = {f: r for f, r, _t in facts}
    for w, files, _o, _c in design.WORLDS:
        def desc(f):
            goal = rowmap[f]["goal"]
            g = ("x%g" % goal[1]) if goal[0] == "size" else goal[0]
            return "%s: %s, growth %g" % (f[:-4], g, rowmap[f]["growth"])
        def hard(f):
            return ("%.2f" % hardness(newcomer[f], medals[f][0])) if newcomer.get(f) else "-"
        def outs(f):
            return ("%d" % sum(1 for x in newcomer[f] if x > medals[f][0])) if newcomer.get(f) else "-"
        out.append("| %s | %s | %s | %s | %s |" % (w, desc(files[0]), desc(files[-1]),
                                                   " ".join(hard(f) for f in files), " ".join(outs(f) for f in files)))
    out += ["", "## The people", "",
            "Two autopilot profiles play as people do; both see only the screen and know nothing off it.",
            "",
            "The newcomer (`kNewcomer` in `assets/tests/play/test_content_play.cpp`) plays as a person new to",
            "the game would: it cruises at 330 units/s (the skilled profile's hands 360-480), keeps 160 units",
            "from anything bigger (90-140), reaches its wanted velocity in 0.25 s (0.1-0.2), acts on what it",
            "saw 0.3 s before, chooses again only every 0.2 s and aims up to 15 degrees off, either way, at",
            "random (run i: seed 5000 + 7919 i).",
            "",
            "The practised player (`Practised()` there) has played the game a while: the skilled profile's",
            "speed, berth and hand (run i: hand i mod 4, seed 9000 + 7919 i) with a person's eye: it acts on",
            "what it saw 0.2 s before, chooses again every 0.1 s and aims up to 5 degrees off.",
            "",
            "Both slow down within the distance they cover in their delay of the food they want (to 40 % at",
            "the least), so as not to sail past it while the hand catches up with the eye. Every profile",
            "remembers where it has looked (the field in 200-unit cells, each with the last time it was on",
            "screen) and, with nothing to eat in sight, goes to look where it looked longest ago.",
            "`QF_NEWCOMER_RUNS=32` and `QF_PRACTISED_RUNS=32 content_play_tests` (release build) print their",
            "runs; `assets/tests/newcomer_runs.txt` and `practised_runs.txt` keep them;",
            "`tools/levelgen/measure-medals.sh` measures all three profiles and rewrites the levels",
            "(`QF_MEASURE_SHARDS` processes side by side, one a core by default).", "",
            "## The medal rule", "",
            "A medal goes by the level time in whole seconds (the fraction dropped), a time-out by the time",
            "itself going past the limit; a lost run counts as slower than any finished run.", "",
            "- Gold, a time a practised player's better runs reach: its first-quartile run (the 8th of 32) in",
            "  whole seconds, so that a quarter of its runs earn gold; never below the skilled profile's",
            "  median run (that run earns gold). The newcomer's median run does not earn gold and takes at",
            "  least %.2f times gold (skill changes the level's time; a level where it would not is" % SKILL_SHOWS,
            "  redesigned, and flagged below until it is).",
            "- Bronze: the newcomer's median run in whole seconds (that run earns bronze), at least gold + 2;",
            "  where more than half of the newcomer's runs are lost, the median of its finished runs (flagged",
            "  below). Silver lies half way between gold and bronze.",
            "- Time limit: in the first world (soil, bacteria, blood, amoeba) the newcomer's worst run",
            "  finishes inside it; elsewhere at least its 75th-percentile run (the 24th of 32) does. Where",
            "  more than a quarter of its runs are lost, the 75th percentile of its finished runs is used",
            "  (flagged below). Never below bronze + 2 s nor below the skilled profile's 90th-percentile run.",
            "  From there the curve loosens it as far as the line of hardness needs (\"curve\" below).",
            "- Where silver, bronze and the limit that the game derives from gold alone (1.1, 1.3 and 1.5",
            "  times gold) are the times the rule gives, the level file gives gold alone (\"derived\" below);",
            "  else it gives all four.", "",
            "Per level: the practised player's best / first quartile / median run, the newcomer's best /",
            "median / 75th percentile / worst run (lost runs last, \"-\") and its lost runs, the skilled",
            "profile's median, the times (gold / silver / bronze / limit), the newcomer's median as a",
            "multiple of gold, how many practised runs earn gold, how many newcomer runs finish inside the",
            "limit and earn bronze, the hardness, and the rule's notes.", ""]
    out += offer_md(facts, runs, figs or {})
    if newcomer and practised:
        out += ["| Level | Practised (s) | Newcomer (s) | Lost | Skilled median (s) | Times (s) | Newcomer / gold "
                "| Practised gold | Newcomer inside limit | Newcomer bronze | Hardness | Notes |",
                "|---|---|---|---|---|---|---|---|---|---|---|---|"]
        show = lambda x: "-" if x == INF else "%.1f" % x
        for fname, _row, _text in facts:
            r, pr = newcomer.get(fname), practised.get(fname)
            if not r or not pr or fname not in medals:
                continue
            t, pt = lost_last(r), lost_last(pr)
            limit, gold, silver, bronze = medals[fname]
            nfigs = " / ".join(show(x) for x in (t[0], rank(t, 0.5), rank(t, 0.75), t[-1]))
            pfigs = " / ".join(show(x) for x in (pt[0], rank(pt, GOLD_RANK), rank(pt, 0.5)))
            sk = median_run(runs.get(fname) or [])
            inside = sum(1 for x in t if x <= limit)
            bronzes = sum(1 for x in t if x != INF and math.floor(x) <= bronze)
            golds = sum(1 for x in pt if x != INF and math.floor(x) <= gold)
            notes = list((flags or {}).get(fname, []))
            if derived(gold) == medals[fname]:
                notes.insert(0, "derived")
            out.append("| %s | %s | %s | %d | %s | %d / %d / %d / %d | %.2f | %d of %d | %d of %d | %d of %d | %.2f "
                       "| %s |" % (fname[:-4], pfigs, nfigs, sum(1 for x in t if x == INF),
                                   "-" if sk is None else "%.1f" % sk, gold, silver, bronze, limit,
                                   rank(t, 0.5) / gold, golds, len(pt), inside, len(t), bronzes, len(t),
                                   hardness(r, limit), "; ".join(notes) or "-"))
    else:
        out.append("(not measured yet)")
    return "\n".join(out) + "\n"


OFFER_TAGS = ("peak", "at20", "tally", "idea", "first")


def offer_md(facts, runs, figs):
    """What each level offers the player, from the skilled runs' records (figs: the OFFER_TAGS
    lines of the runs file): the share of the most common kind of food on screen (kinds by
    family) in the first 20 s, the kinds in the victory tally, whether the idea was on screen by
    10 s, and how much there is to eat at the start."""
    out = ["", "## What the player is offered", "",
           "From the skilled runs' records, kinds counted by family (a wood pigeon is a pigeon): the most",
           "common kind's share of the edible things on screen, the largest in any 5 s quarter of the first",
           "20 s (a quarter with fewer than four things on screen on average left out) and on the frame at",
           "20 s (medians of the 32 runs, of those still playing at 20 s for the latter; the first at most",
           "0.5 unless the idea is one kind),",
           "the kinds in the median run's victory tally, the runs of 32 with the idea's kinds on screen by",
           "10 s, and the edible things on screen one second in (median).", "",
           "| Level | Shows | Most common kind, 5 s quarter / at 20 s | Tally kinds | Idea by 10 s | On screen at 1 s |",
           "|---|---|---|---|---|---|"]
    def med(v):  # the median of the runs that have the figure ("-" is read as -1)
        v = sorted(x for x in v if x >= 0)
        return v[len(v) // 2] if v else None
    for fname, row, _text in facts:
        r = runs.get(fname)
        if not r:
            continue
        m = r.index(median_run(r)) if median_run(r) is not None else None
        peak, at20 = med(figs.get("peak", {}).get(fname, [])), med(figs.get("at20", {}).get(fname, []))
        tally = figs.get("tally", {}).get(fname, [])
        idea = figs.get("idea", {}).get(fname, [])
        first = med(figs.get("first", {}).get(fname, []))
        shows = ", ".join(row.get("show", [])) + ("; one kind" if row.get("onekind") else "")
        out.append("| %s | %s | %s / %s | %s | %s | %s |" % (
            fname[:-4], shows or "-", "-" if peak is None else "%.2f" % peak, "-" if at20 is None else "%.2f" % at20,
            "-" if m is None or m >= len(tally) else "%d" % tally[m],
            "%d of %d" % (sum(1 for x in idea if x == 1), len(idea)) if idea else "-",
            "-" if first is None else "%d" % first))
    out.append("")
    return out


if __name__ == "__main__":
    sys.exit(main())
