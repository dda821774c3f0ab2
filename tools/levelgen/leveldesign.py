"""leveldesign: the campaign as a design table, and the set pieces its levels are built from.

Every level is one idea, written down in its row of LEVELS below (the "idea" column: what the
player learns or must do there), and its cast is built from that idea: the pieces under "Set
pieces" and each world's own pieces after them are the vocabulary (heaps at the spots an idea
names, colonies that refill, files, bands and currents crossing the field, trails, schools and
flocks, orbits kept full, tame food, hunters, shooters, lurkers, timed waves, ...), and each level
combines the few that say its idea. No two levels share more than half of their pieces (the content tests
compare the kinds of piece each level is made of, whatever their names, sizes and numbers).

Each world has a mechanic of its own, taught by its first level and tested by its last:
  micro  the rules of the game, one a level, on a current that carries food past
  bugs   trails: columns of insects marching along paths; spiders on threads; beetles spit
  table  a laid table: food lying still where it was put, cutlery and cups in the way
  fish   schools: shoals that cross the tank at set times; a pike in the weed
  grass  things leave: seeds blow away, frogs hop off; the owl swoops down
  city   traffic: cars, buses and police on their roads; tame pigeons
  sky    lanes and updrafts: balloons rise and float off the top, planes keep to their lanes
  space  gravity and energy: orbits, black holes, sparks of energy to collect, lean fields

The curve: within a world the goal grows and the growth rate falls from the opener to the
closer, and each world's opener asks more than the previous world's (see WORLDS); threats come
faster and keener later in a world. The time limits (tools/levelgen/levelgen.py) give a newcomer
a share of the clock that rises evenly through the whole campaign, without steps or dips.

Timed twins: in the first world the current brings food a third faster in the timed mode
(rateta), so that a new player racing the clock is never left waiting.

Food: every level's food comes from its idea: what a school, a trail, a flock, an orbit, a
stream or a nest brings, and heaps at the few spots the idea names (crumbs round a cup, a mite
colony beside the trail, rocks round a spark). There is no shared filler: food lying still from
the start covers at most a third of the field, unless laying food out is the idea ("laid" in its
row: a laid table, a patch to clear), and nothing is laid along a sweep of the field. Through the
first 20 s no one kind is more than half of what the goo can eat on screen in any 5 s quarter,
unless the idea is that one kind ("onekind" in its row); the content play test measures it along
the autopilot's runs, kinds counted by family (a kind's other looks, VARIANTS in levelgen.py, are
that kind), with the kinds in each run's victory tally.

Food density: through its first 30 s every level keeps at least six things the goo can eat on
screen, on average over any second (the content play test measures it along the autopilot's
runs), unless its row sets a lower "food" floor because scarcity is its idea.

The idea shows and is told: the kinds that carry a level's idea ("show") come on screen within
its first 10 s (the content play test watches for them), and every level that brings something
new (a threat, a special, a mechanic, a way to win) has a tip that shows it and says in one line
what to do.

Tile layers: every level lies on its world's ground; "layers" adds a sparse detail layer under
the entities ("d") and a sparse layer of props over them ("p"), kept to the field's outermost
ring of tiles; a world's own tile kinds "detail<ground>" and "props<ground>" are used as soon as
tiledefs() has them, shared stand-ins (tinted wisps, grass tufts) until then. The places an idea
names (plates, streets, a hedge, the furrows, a nest...) are drawn in a layer of landmarks under
the entities ("marks", on the field's grid of tiles: see Grid), where the emitters that run there
are laid; each level is seen in a light of its own ("light"), so that the levels of a world are
told apart at a glance.

No randomness and no clock: the same table always writes the same bytes.
"""
import math

# ---------------------------------------------------------------------------------------------
# Formatting


def fmt(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    s = "%.6f" % v
    s = s.rstrip("0").rstrip(".")
    return s if s not in ("", "-0") else "0"


def attrs(pairs):
    return "".join(' %s="%s"' % (k, v if isinstance(v, str) else fmt(v)) for k, v in pairs if v is not None)


def r1(v):
    return round(v, 1)


# ---------------------------------------------------------------------------------------------
# Controllers. Affect filters: ("greygoo", "larger") names a kind; ("*", "larger") is any kind.

def ctrl(kind, affect=(), dont=(), pairs=None, **a):
    order = ["updateperiod", "direction", "directionvariance", "directionvaryaccel", "speed",
             "speedvariance", "speedvaryaccel", "accel", "priority", "firstpriority", "affectdist",
             "firstaffectdist", "initpathpos", "loop", "first", "shot", "shotx", "shoty", "shotperiod",
             "leavesize", "leavetime"]
    pa = [("type", kind)] + [(k, a[k]) for k in order if k in a]
    children = []
    for name, cond in affect:
        if name == "*":
            children.append('<affect all="true" condition="%s"/>' % cond)
        else:
            children.append('<affect entitydef="%s" condition="%s"/>' % (name, cond))
    for name, cond in dont:
        children.append('<dontaffect entitydef="%s" condition="%s"/>' % (name, cond))
    if pairs:
        for p in pairs:
            children.append('<pair x1="%s" y1="%s" coefx1="%s" coefy1="%s" x2="%s" y2="%s" coefx2="%s" coefy2="%s"/>'
                            % tuple(fmt(r1(v)) for v in p))
    if not children:
        return ["    <controller%s/>" % attrs(pa)]
    return ["    <controller%s>" % attrs(pa)] + ["      " + c for c in children] + ["    </controller>"]


def wander(speed, variance=30, turn=40, direction=None, firstpriority=None, priority=None):
    return ctrl("movedirection", direction=direction, directionvariance=variance, directionvaryaccel=turn,
                speed=speed, speedvariance=r1(speed * 0.3), speedvaryaccel=r1(speed * 0.5), accel=r1(speed * 4),
                firstpriority=firstpriority, priority=priority)


def flee(speed, dist, period=None, fromall=False, dont=(), firstpriority=None):
    affect = [("*", "larger")] if fromall else [("greygoo", "larger")]
    return ctrl("evade", updateperiod=period, speed=r1(speed), accel=r1(speed * 4), affectdist=dist,
                firstpriority=firstpriority, affect=affect, dont=dont)


def hunt(speed, reach, period=None, shot=None, shotperiod=None, firstpriority=None, dont=()):
    a = dict(updateperiod=period, speed=r1(speed), accel=r1(speed * 4), affectdist=reach,
             firstpriority=firstpriority)
    if shot is not None:
        a.update(shot=shot, shotx=0.6, shoty=0, shotperiod=shotperiod)
    return ctrl("attack", affect=[("greygoo", "smaller")], dont=dont, **a)


def approach(speed, reach, period=None):
    """Attack turned round: steer up to a goo bigger than itself (tame or curious food)."""
    return ctrl("attack", updateperiod=period, speed=r1(speed), accel=r1(speed * 4), affectdist=reach,
                affect=[("greygoo", "larger")])


def keepin(speed, dist=None, firstpriority=None):
    return ctrl("stayinlevel", speed=r1(speed), accel=r1(speed * 4), affectdist=dist, firstpriority=firstpriority)


def leave(speed, time=None, size=None):
    return ctrl("leavelevel", speed=r1(speed), accel=r1(speed * 4), leavetime=time, leavesize=size)


def sit(priority=None, firstpriority=None):
    return ctrl("stationary", priority=priority, firstpriority=firstpriority)


def dodge(speed, kinds, seconds=0.8):
    return ctrl("avoid", speed=r1(speed), accel=r1(speed * 5), affectdist=seconds,
                affect=[(k, "all") for k in kinds])


def follow(pairs, speed, loop=True, first=True, priority=None, firstpriority=None):
    return ctrl("pathfollow", speed=speed, accel=300, loop=loop, first=first, priority=priority,
                firstpriority=firstpriority, pairs=pairs)


# ---------------------------------------------------------------------------------------------
# Paths: closed or open chains of smooth pieces through way points.

def smooth(points, closed=True):
    """Cubic pieces through the points (tangents from the neighbours); control offsets are
    the pieces' coefficients."""
    n = len(points)
    pairs = []
    last = n if closed else n - 1
    for i in range(last):
        p0, p1 = points[i], points[(i + 1) % n]
        a = points[(i - 1) % n] if (closed or i > 0) else p0
        b = points[(i + 2) % n] if (closed or i + 2 < n) else p1
        t0 = ((p1[0] - a[0]) / 6.0, (p1[1] - a[1]) / 6.0)
        t1 = ((b[0] - p0[0]) / 6.0, (b[1] - p0[1]) / 6.0)
        pairs.append((p0[0], p0[1], t0[0], t0[1], p1[0], p1[1], -t1[0], -t1[1]))
    return pairs


def straight(points, closed=True):
    n = len(points)
    last = n if closed else n - 1
    return [(points[i][0], points[i][1], 0, 0, points[(i + 1) % n][0], points[(i + 1) % n][1], 0, 0)
            for i in range(last)]


def oval(cx, cy, rx, ry, n=8, turn=0.0):
    return [(cx + rx * math.cos(2 * math.pi * k / n + turn), cy + ry * math.sin(2 * math.pi * k / n + turn))
            for k in range(n)]


def eight(cx, cy, rx, ry):
    return [(cx + rx * math.sin(t), cy + ry * math.sin(t) * math.cos(t))
            for t in [2 * math.pi * k / 12 for k in range(12)]]


def star(cx, cy, r, points=5):
    out = []
    for k in range(points * 2):
        rr = r if k % 2 == 0 else r * 0.45
        a = math.pi * k / points - math.pi / 2
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


def path_of(shape, cx, cy, rx, ry):
    if isinstance(shape, list):  # way points round a block (see loop_way): a closed way of straight pieces
        return straight(shape)
    if shape == "oval":
        return smooth(oval(cx, cy, rx, ry))
    if shape == "eight":
        return smooth(eight(cx, cy, rx, ry))
    if shape == "box":
        return straight([(cx - rx, cy - ry), (cx + rx, cy - ry), (cx + rx, cy + ry), (cx - rx, cy + ry)])
    if shape == "diamond":
        return straight([(cx, cy - ry), (cx + rx, cy), (cx, cy + ry), (cx - rx, cy)])
    if shape == "star":
        return straight(star(cx, cy, rx))
    if shape == "clover":
        pts = []
        for k in range(16):
            t = 2 * math.pi * k / 16
            rr = 0.55 + 0.45 * abs(math.cos(2 * t))
            pts.append((cx + rx * rr * math.cos(t), cy + ry * rr * math.sin(t)))
        return smooth(pts)
    if shape == "wave":  # a closed slalom: out along a sine, back along the other
        pts = [(cx - rx + 2 * rx * k / 6, cy - ry * 0.5 + ry * 0.5 * math.sin(k * math.pi / 1.5)) for k in range(7)]
        pts += [(cx + rx - 2 * rx * k / 6, cy + ry * 0.5 + ry * 0.5 * math.sin(k * math.pi / 1.5)) for k in range(7)]
        return smooth(pts)
    raise ValueError(shape)


def path_length(pairs):
    """Length of a chain of straight pieces (what spot paths make)."""
    return sum(math.hypot(p[4] - p[0], p[5] - p[1]) for p in pairs)


# ---------------------------------------------------------------------------------------------
# Level context


class Ctx:
    def __init__(self, w, h, goo, victory, d, kinds):
        self.w, self.h = w, h
        self.gx, self.gy, self.S = goo
        self.V = victory
        self.d = d  # place in the campaign, 0 (first level) .. 1 (last)
        self.kinds = kinds
        self.shots = 0
        self.specials = False

    def sides(self, which, span=1.0):
        m = 40
        hw, hh = (self.w / 2 - m) * span, (self.h / 2 - m) * span
        out = []
        for s in which:
            if s == "l":
                out.append(("left", -hh, hh))
            elif s == "r":
                out.append(("right", -hh, hh))
            elif s == "t":
                out.append(("top", -hw, hw))
            elif s == "b":
                out.append(("bottom", -hw, hw))
        return out

    def inset(self, f=0.1):
        return (-self.w / 2 * (1 - f), -self.h / 2 * (1 - f), self.w / 2 * (1 - f), self.h / 2 * (1 - f))


def emitter(etype, kind, lo, hi, ctrls, extra=(), rate=None, sched=None, sides=None, pos=None,
            shotnum=None, spin=False, ratetimed=None):
    a = [("type", etype), ("entitydef", kind)]
    if pos is not None:
        a += [("posx", int(round(pos[0]))), ("posy", int(round(pos[1])))]
    if shotnum is not None:
        a.append(("shotemitnum", shotnum))
    a += [("minarea", r1(lo)), ("maxarea", r1(hi))]
    if spin:
        a += [("anglevariance", 180), ("angularvel", 20), ("angularvelvariance", 15), ("anglevelposorneg", True)]
    a += list(extra)
    out = ["  <emitter%s>" % attrs(a)]
    if rate is not None:
        out.append('    <randomemit%s/>' % attrs([("rate", rate), ("rateta", ratetimed)]))
    if sched:
        out.append("    <scheduledemit>" + "".join(
            '<emit time="%s"%s/>' % (fmt(t), (' pathpos="%s"' % fmt(p)) if p else "") for t, p in sched)
            + "</scheduledemit>")
    for s, lo_, hi_ in sides or []:
        out.append('    <%s min="%s" max="%s"/>' % (s, fmt(r1(lo_)), fmt(r1(hi_))))
    for cl in ctrls:
        out += cl
    out.append("  </emitter>")
    return out


def spread(n, offset=0.5):
    """n path positions spread evenly (never exactly 0: a scheduled emit with pathpos 0 would
    keep the previous entity's position)."""
    return [max(1e-4, round((k + offset) / n, 4)) for k in range(n)]


# ---------------------------------------------------------------------------------------------
# Set pieces. Sizes are given relative to the goo's start area S; speeds in units per second.

def across(c, side, at, wobble=0.0, twist=0.0):
    """Nine way points straight across the field from `side` to the far side, 40 beyond both
    edges, `at` across it and weaving `wobble` either side (twist: where along it the weave
    starts)."""
    m = 40
    hw, hh = c.w / 2 + m, c.h / 2 + m
    pts = []
    for k in range(9):
        u = -1 + 2.0 * k / 8
        off = at + wobble * math.sin(k * 1.3 + twist)
        pts.append({"l": (u * hw, off), "r": (-u * hw, off), "t": (off, u * hh), "b": (off, -u * hh)}[side])
    return pts


def formation(c, kind, times, side, n, lo, hi, speed, spacing=45, at=0.0, wobble=0.0, fl=150, spin=False,
              course=None, special=False):
    """A group that arrives together, in single file, and keeps its line while it crosses the
    field: a column of ants, a string of shrimps, a file of cars, a skein of birds. At each of
    the times n members appear spacing apart along the course (straight across from `side`, at
    `at` across it, weaving `wobble` either side, or the way points of `course`); near a bigger
    goo they break ranks."""
    if course is None:
        course = across(c, side, at, wobble)
    pairs = smooth(course, closed=False) if wobble or len(course) > 2 else straight(course, closed=False)
    total = path_length(pairs)
    cl = [follow(pairs, speed, loop=False)]
    if fl:
        cl.append(flee(speed * 1.2, fl, 0.2))
    cl.append(wander(speed * 0.9, 20, 20, firstpriority=0))
    cl.append(leave(speed, time=total / speed + 2))
    sched = [(t, max(1e-4, round((n - k) * spacing / total, 4))) for t in times for k in range(n)]
    if special:
        c.specials = True
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, [("special", True)] if special else (), sched=sched,
                   pos=course[0], spin=spin)


def spot_path(spots):
    """A path through chosen spots, and where along it (0..1) each spot lies: pieces emitted at
    those marks follow it to their spot and sit there."""
    pts = list(spots)
    if len(pts) == 1:
        pts = [pts[0], (pts[0][0] + 30, pts[0][1])]
    pairs = straight(pts, closed=False)
    total = path_length(pairs)
    marks, run = [0.0], 0.0
    for p in pairs:
        run += math.hypot(p[4] - p[0], p[5] - p[1])
        marks.append(run / total)
    return pairs, [max(1e-4, min(0.9999, m)) for m in marks[:len(spots)]]


def placed(c, kind, spots, lo, hi, spin=False, special=False):
    """Pieces put down at chosen spots, lying still until eaten."""
    pairs, marks = spot_path(spots)
    cl = [follow(pairs, 0, loop=False), sit(firstpriority=0.6)]
    if special:
        c.specials = True
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, [("special", True)] if special else (),
                   sched=[(0, m) for m in marks], pos=spots[0], spin=spin)


def stream(c, kind, lo, hi, rate, live, speed, side="l", span=0.9, variance=8, fl=0, spin=False, ratetimed=None):
    """A current: food comes in on one side and drifts straight across, out the other side."""
    cl = [wander(speed, variance, 10)]
    if fl:
        cl.append(flee(speed * 1.5, fl))
    return emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live)], rate=rate, sides=c.sides(side, span),
                   spin=spin, ratetimed=ratetimed)


def swarm(c, kind, lo, hi, rate, live, speed, sides="lrtb", fl=150, keep=True, out=None, avoid=None,
          period=None, minperiod=None, fromall=False, dont=(), spin=False, variance=30):
    """Food wandering in from the edges and staying; it flees from a bigger goo."""
    cl = [wander(speed, variance)]
    if fl:
        cl.append(flee(speed * 1.6, fl, period, fromall, dont))
    if avoid:
        cl.append(dodge(speed * 1.5, avoid))
    if keep:
        cl.append(keepin(speed))
    if out:
        cl.append(leave(speed * 1.2, time=out))
    extra = [("maxlive", live)] + ([("minemitperiod", minperiod)] if minperiod else [])
    return emitter("side", kind, lo * c.S, hi * c.S, cl, extra, rate=rate, sides=c.sides(sides), spin=spin)


def tame(c, kind, lo, hi, rate, live, speed, reach, sides="lrtb", spin=False):
    """Food that comes up to a goo bigger than itself (to be fed), and wanders otherwise."""
    cl = [wander(speed, 60, 60), approach(speed * 1.2, reach, 0.3), keepin(speed)]
    return emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live)], rate=rate, sides=c.sides(sides),
                   spin=spin)


def trail(c, kind, points, n, every, lo, hi, speed, closed=False, prefill=0, fl=140, spin=False):
    """A column on the march: n walkers leave the trail's start one after another and follow
    it (prefill of them already on the way at the start); near the goo they break ranks."""
    pairs = smooth(points, closed=closed)
    cl = [follow(pairs, speed, loop=closed), flee(speed * 1.4, fl), wander(speed * 0.8, 180, 60), keepin(speed)]
    sched = [(0, p) for p in spread(prefill, 0.0)] if prefill else []
    sched += [(every * (k + 1), 1e-4) for k in range(n)]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=points[0], spin=spin)


def orbit(c, kind, n, centre, rx, ry, speed, lo, hi, spin=False, shape="oval", special=False):
    """Bodies evenly spaced round a loop, going round for ever: cut across their ring."""
    pairs = path_of(shape, centre[0], centre[1], rx, ry)
    cl = [follow(pairs, speed, first=False, priority=0.55)]
    if special:
        c.specials = True
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, [("special", True)] if special else (),
                   sched=[(0, p) for p in spread(n, 0.0)], pos=pairs[0][:2], spin=spin)


def herd(c, kind, n, lo, hi, at, radius, shape="oval", speed=25, rest="sit", fl=60, out=None, spin=False):
    """A group grazing round a point from the first second: spaced along a slow path, they
    scatter when the goo comes near and keep to themselves."""
    cx, cy = at
    pairs = path_of(shape, cx, cy, radius, radius * 0.75)
    cl = [follow(pairs, speed), flee(55 + 35 * c.d, fl)]
    cl.append(sit() if rest == "sit" else wander(30 + 20 * c.d, 180, 60))
    cl.append(keepin(60))
    if out:
        cl.append(leave(80, time=out))
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, p) for p in spread(n, 0.0)],
                   pos=pairs[0][:2], spin=spin)


def patrol(c, kind, n, lo, hi, shape, at, rx, ry, speed, scatter=True, every=0.0, spin=False):
    """A troop on a path. Food troops break up when the goo comes near; hazard troops never leave it."""
    pairs = path_of(shape, at[0], at[1], rx, ry)
    if scatter:
        cl = [follow(pairs, speed), flee(speed * 1.3, 140), wander(speed * 0.8, 180, 60), keepin(speed)]
    else:
        cl = [follow(pairs, speed, first=False, priority=0.55)]
    sched = [(every * k, p) for k, p in enumerate(spread(n, 0.0))]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=pairs[0][:2], spin=spin)


def lane(c, kind, lo, hi, points, speed, times, closed=False, frac=None, spaced=None, bent=True):
    """A hazard that keeps to its lane (an open path crossed at set times, then off the field, or
    a closed beat driven for ever). spaced: places along a closed beat (0..1) where one is on
    its way from the start. bent=False: straight from point to point (a street's way)."""
    pairs = (smooth if len(points) > 2 and bent else straight)(points, closed=closed)
    cl = [follow(pairs, speed, loop=closed, first=False, priority=0.55)]
    extra = [("fracdamage", frac)] if frac else []
    sched = [(0, p) for p in spaced] if spaced else []
    sched += [(t, 1e-4) for t in times]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, extra, sched=sched, pos=points[0])


def hunter(c, kind, lo, hi, rate, live, speed, reach, period=None, sides="lrtb", out=None, keep=True,
           minperiod=None, dont=()):
    cl = [wander(speed * 0.8, 40), hunt(speed * 1.25, reach, period, dont=dont)]
    if keep:
        cl.append(keepin(speed))
    if out:
        cl.append(leave(speed, time=out))
    extra = [("maxlive", live)] + ([("minemitperiod", minperiod)] if minperiod else [])
    return emitter("side", kind, lo * c.S, hi * c.S, cl, extra, rate=rate, sides=c.sides(sides))


def swooper(c, kind, lo, hi, times, entry, speed, reach, period=None, out=None):
    """Hunters that arrive on a set entrance path (their first phase: nothing distracts them), then
    wander and hunt. entry: way points from outside the field inwards."""
    pairs = smooth(entry, closed=False)
    cl = [follow(pairs, speed * 1.4, loop=False), wander(speed * 0.8, 60),
          hunt(speed * 1.2, reach, period, firstpriority=0), keepin(speed, firstpriority=0)]
    if out:
        cl.append(leave(speed, time=out))
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(t, 0) for t in times], pos=entry[0])


def shooter(c, kind, shotkind, lo, hi, rate, live, speed, reach, shotperiod, period=None, sides="lrtb", spots=None,
            out=None):
    """Spitters wandering in from the sides (or, with spots, set down there at the start) that
    fire at a smaller goo in reach; out: they wander off again after that many seconds (a beetle
    does not dog the goo for ever)."""
    num = c.shots
    c.shots += 1
    cl = [wander(speed * 0.8, 40), hunt(speed, reach, period, shot=num, shotperiod=shotperiod), keepin(speed)]
    if out:
        cl.append(leave(speed, time=out))
    if spots:
        pairs, marks = spot_path(spots)
        cl = [follow(pairs, 0, loop=False), wander(speed * 0.8, 40, firstpriority=0.6)] + cl[1:]
        out = emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, m) for m in marks], pos=spots[0])
    else:
        out = emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live)], rate=rate, sides=c.sides(sides))
    area = 0.1 * c.S
    out += emitter("shot", shotkind, area, area, [ctrl("movedirection", speed=260 + 60 * c.d, accel=3000)],
                   [("absdamage", r1(0.12 * c.S))], shotnum=num)
    return out


def lurker(c, kind, spots, lo, hi, reach, speed, period=0.5, frac=None, spin=False):
    """Still dangers (or obstacles) at chosen spots that pounce on a goo coming within reach."""
    pairs, marks = spot_path(spots)
    cl = [follow(pairs, 0, loop=False), sit(firstpriority=0.6)]
    if reach > 0:
        cl += [hunt(speed, reach, period), keepin(speed)]
    extra = [("fracdamage", frac)] if frac else []
    sched = [(0, m) for m in marks]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, extra, sched=sched, pos=spots[0], spin=spin)


def drifter(c, kind, lo, hi, rate, live, speed, frac=0.15, sides="lrtb", keep=False, dodgegoo=False):
    """Damagers that drift through; some steer around things in their way."""
    cl = [wander(speed, 20, 20)]
    if dodgegoo:
        cl.append(dodge(speed * 1.5, ["greygoo"], 0.6))
    if keep:
        cl.append(keepin(speed))
    return emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live), ("fracdamage", frac)], rate=rate,
                   sides=c.sides(sides), spin=kind in ("virion", "fork"))


def wave(c, kind, times, side, lo, hi, speed, stay=6.0, spin=False, fl=120):
    """Timed waves: visitors that come in from one side at set times and leave again."""
    cl = [wander(speed, 15, 20)]
    if fl:
        cl.append(flee(speed * 1.4, fl))
    cl.append(leave(speed * 1.3, time=stay))
    return emitter("side", kind, lo * c.S, hi * c.S, cl, sched=[(t, 0) for t in times], sides=c.sides(side),
                   spin=spin)


def school(c, kind, times, size, side, lo, hi, speed, gap=0.25, stay=10.0, fl=150):
    """Shoals: at each time a school of `size` swims in from one side together, turns tail from
    a bigger goo and leaves after a while."""
    sched = [(t + k * gap, 0) for t in times for k in range(size)]
    cl = [wander(speed, 6, 8), flee(speed * 1.3, fl, 0.2, fromall=True, dont=[(kind, "all")]),
          leave(speed * 1.2, time=stay)]
    return emitter("side", kind, lo * c.S, hi * c.S, cl, sched=sched, sides=c.sides(side, 0.5))


def specials(c, kind, lo, hi, rate, live, speed, sides="lrtb", fl=160, keep=True):
    c.specials = True
    cl = [wander(speed, 60, 60), flee(speed * 1.5, fl, 0.2)]
    if keep:
        cl.append(keepin(speed))
    return emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live), ("special", True)], rate=rate,
                   sides=c.sides(sides))


def scatter_food(c, kind, spots, lo, hi, speed=30, spin=False):
    """Single pieces placed by hand, for the levels won by eating everything."""
    out = []
    for k, (x, y) in enumerate(spots):
        cl = [wander(speed, 90, 60, direction=(k * 67) % 360), keepin(60), flee(70, 120)]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, 0)], pos=(x, y), spin=spin)
    return out


def lad(c, t, span=3.2):
    """A band of food sizes, t of the way up the level's ladder (0: snack-sized at the start, 1:
    half the goal). Returned relative to the goo's start area."""
    k = (c.V / c.S) if c.V else 4.0
    lo = 0.25 * (2.0 * k) ** t
    return lo, lo * span


def nest(c, kind, at, times, burst, lo, hi, speed, fl=140, spin=False):
    """A nest that pours out a burst of its kind at each of the set times; they spread out
    from it and stay."""
    sched = [(t + 0.15 * k, 0) for t in times for k in range(burst)]
    cl = [wander(speed, 180, 90), flee(speed * 1.4, fl), keepin(speed)]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=at, spin=spin)


def nursery(c, kind, at, rate, live, lo, hi, speed, spin=False):
    """A birthplace: new ones appear at one spot all the time and drift away from it."""
    cl = [wander(speed, 180, 30), keepin(speed)]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, [("maxlive", live)], rate=rate, pos=at, spin=spin)


def chase(c, kind, times, entries, lo, hi, speed, fl=200, special=True):
    """Runaways that come in along their own entry road (the first phase: a police car's siren
    sounds), then run from a bigger goo and keep to the field. One emitter per entry."""
    out = []
    for k, entry in enumerate(entries):
        pairs = smooth(entry, closed=False)
        cl = [follow(pairs, speed * 1.3, loop=False), wander(speed, 60, 60, firstpriority=0),
              flee(speed * 1.4, fl, 0.2, firstpriority=0), keepin(speed, firstpriority=0)]
        extra = [("special", True)] if special else []
        if special:
            c.specials = True
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, extra, sched=[(t, 0) for t in times[k::len(entries)]],
                       pos=entry[0])
    return out


# ---------------------------------------------------------------------------------------------
# --- Set pieces of the micro, bugs, table and fish worlds

def heaps(c, kind, spots, per, radius, lo, hi, again=(), rest="sit", speed=8, fl=0, spin=False, inner=0.4):
    """Little heaps of one kind at the few spots the idea names (crumbs round a cup, a mite
    colony beside the trail, a colony of round bacteria): `per` pieces round each spot, lying
    still or grazing on the spot (fl: shy of a bigger goo), laid again where they lay at the
    `again` times (the colony grows back, the crumbs fall again). The pieces lie between inner
    and 1 times the radius from the spot (inner=1: a ring round it). Sizes relative to the start
    area, as the row gives them."""
    pts = []
    for j, (x, y) in enumerate(spots):
        for q in range(per):
            a = 2 * math.pi * q / per + 0.9 * j
            rr = radius * (inner + (1 - inner) * ((q * 3 + j) % 4) / 3.0) if per > 1 else 0
            pts.append((x + rr * math.cos(a), y + rr * 0.8 * math.sin(a)))
    return lay(c, kind, pts, lo, hi, again, rest, speed, fl, spin)


def lay(c, kind, pts, lo, hi, again=(), rest="sit", speed=8, fl=0, spin=False, out=None):
    """One piece of a kind at each of the points, laid at the start and again at the `again`
    times where it lay; "sit" lies still, "graze" wanders a little round its place (fl: shy of a
    bigger goo; out: each leaves after that many seconds)."""
    pairs, marks = spot_path(pts)
    cl = [follow(pairs, 0, loop=False)]
    cl.append(sit(firstpriority=0.6) if rest == "sit" else wander(speed, 180, 60, firstpriority=0.6))
    if fl:
        cl.append(flee(speed * 2 + 40, fl))
    if rest != "sit" or fl:
        cl.append(keepin(max(speed, 30), dist=25))
    if out:
        cl.append(leave(speed + 40, time=out))
    sched = [(t, m) for t in (0,) + tuple(again) for m in marks]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=pts[0], spin=spin)


def column(c, looks, points, n, every, lo, hi, speed, closed=False, prefill=0, fl=140, spin=False):
    """A column on the march in more than one look (red and black ants in one file): walkers
    leave the trail's start one after another, the looks taking turns, and follow it (prefill
    of them already on the way); near the goo they break ranks. An open trail leads off the
    field at its end; a closed one goes round for ever."""
    pairs = smooth(points, closed=closed)
    cl = [follow(pairs, speed, loop=closed), flee(speed * 1.4, fl), wander(speed * 0.8, 180, 60)]
    # a closed trail keeps its walkers on the field; an open one leads off it (into the nest)
    cl.append(keepin(speed) if closed else leave(speed, time=path_length(pairs) / speed + 4))
    pre = spread(prefill, 0.0) if prefill else []
    out = []
    for j, kind in enumerate(looks):
        sched = [(0, p) for p in pre[j::len(looks)]]
        sched += [(every * (k + 1), 1e-4) for k in range(n) if k % len(looks) == j]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=points[0], spin=spin)
    return out


def current(c, kind, side, at, every, lo, hi, speed, wobble=0.0, fl=0, spin=False, until=120.0, phase=0.0,
            full=True):
    """A band of a current: things carried in single file across the field from `side`, `at`
    across it (weaving `wobble` either side), one every `every` seconds, the band already
    spread over the whole of its line at the start (full=False: the first only coming in at
    the start); off the far side they go. phase (0..1) shifts the band along its line."""
    course = across(c, side, at, wobble, twist=at / 97.0)
    pairs = smooth(course, closed=False) if wobble else straight([course[0], course[-1]], closed=False)
    total = path_length(pairs)
    cl = [follow(pairs, speed, loop=False)]
    if fl:
        cl.append(flee(speed * 1.2, fl, 0.2))
    cl += [wander(speed * 0.9, 20, 20, firstpriority=0), leave(speed, time=total / speed + 2)]
    gap = speed * every
    sched = [(0, round((k + phase) * gap / total, 4)) for k in range(1, int(total / gap - phase) + 1)] if full else []
    sched += [(round(every * (k + 1 - phase), 3), 1e-4) for k in range(int(until / every))]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=course[0], spin=spin)


def rows(c, kind, side, at, every, n, spacing, lo, hi, speed, wobble=0.0, fl=0, spin=False, until=120.0,
         phase=0.0, avoid=None):
    """Lines of n things rolling across the field together from `side` (`at` across it), a new
    line every `every` seconds and the field already crossed by lines at the start; off the far
    side they go (peas rolling off the table, a shoal crossing the tank). fl: they shy from a
    bigger goo; avoid: kinds they steer round."""
    course = across(c, side, at, wobble, twist=at / 97.0)
    pairs = smooth(course, closed=False) if wobble else straight([course[0], course[-1]], closed=False)
    total = path_length(pairs)
    cl = [follow(pairs, speed, loop=False)]
    if fl:
        cl.append(flee(speed * 1.2, fl, 0.2))
    if avoid:
        cl.append(dodge(speed * 1.5, avoid))
    cl.append(leave(speed, time=total / speed + 2))
    sched = []
    start = -phase * every
    t = start
    while t > -total / speed:  # lines already on their way
        sched += [(0, round((n - k) * spacing / total - t * speed / total, 4)) for k in range(n)
                  if (n - k) * spacing / total - t * speed / total < 1]
        t -= every
    t = start + every
    while t <= until:
        sched += [(round(t, 3), max(1e-4, round((n - k) * spacing / total, 4))) for k in range(n)]
        t += every
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=course[0], spin=spin)


def colony(c, kind, spots, per, rate, lo, hi, speed=6, fl=0, spin=False, avoid=None, out=None):
    """Colonies that keep hatching: at each spot `per` of the kind from the start, grazing round
    it, and a new one hatched there (at `rate` a second) whenever the colony has fewer; eaten
    ones come back, a colony never grows past `per`. fl: shy of a bigger goo; avoid: kinds they
    steer round; out: each wanders off after that many seconds (a crumb swept away) and a new
    one comes in its place."""
    res = []
    for at in spots:
        cl = [wander(speed, 180, 60)]
        if fl:
            cl.append(flee(speed * 2 + 40, fl))
        if avoid:
            cl.append(dodge(speed * 2 + 30, avoid))
        cl.append(keepin(max(speed, 30), dist=25))
        if out:
            cl.append(leave(speed + 40, time=out))
        res += emitter("spot", kind, lo * c.S, hi * c.S, cl, [("maxlive", per)], rate=rate,
                       sched=[(0, 0)] * per, pos=at, spin=spin)
    return res


def guard(c, kind, at, radius, lo, hi, speed, reach, pounce, period=0.3):
    """A hunter that keeps to its post (a spider at the crossing): it paces a small ring round
    the spot, pounces on a smaller goo that comes within reach, and goes back to its post when
    the goo has got away."""
    pairs = path_of("oval", at[0], at[1], radius, radius * 0.8)
    cl = [follow(pairs, speed, first=False, priority=0.55), hunt(pounce, reach, period)]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, 1e-4)], pos=pairs[0][:2])


def beside(points, n, off, start=0.5):
    """n spots spread along a line of way points, off to its left and right by turns (mite
    colonies beside the trail)."""
    segs = [(points[i], points[i + 1]) for i in range(len(points) - 1)]
    lens = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in segs]
    total = sum(lens)
    out = []
    for k in range(n):
        d = (k + start) * total / n
        for (a, b), ln in zip(segs, lens):
            if d <= ln or (a, b) == segs[-1]:
                u = min(1.0, d / ln)
                nx, ny = -(b[1] - a[1]) / ln, (b[0] - a[0]) / ln
                side = off if k % 2 == 0 else -off
                out.append((a[0] + (b[0] - a[0]) * u + nx * side, a[1] + (b[1] - a[1]) * u + ny * side))
                break
            d -= ln
    return out


# ---------------------------------------------------------------------------------------------
# Landmarks: the places an idea names (plates and saucers, streets with their kerbs, a park, a
# hedge, the furrows, a pond, the ants' nest), drawn in tiles under the entities (levelgen's
# LANDMARKS), one to a cell of the field's grid of 254-unit tiles (columns counted from the left
# edge, rows from the top), and the emitters that run there laid along the same cells' centres, so
# that a player sees why the food goes where it goes.

TILE = 254


class Grid:
    """The tile grid of a field w x h: the centre of column i, row j, and the corner between cells."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.cols, self.rows = int(math.ceil(w / float(TILE))), int(math.ceil(h / float(TILE)))

    def x(self, i):
        return -self.w / 2.0 + TILE * (i + 0.5)

    def y(self, j):
        return -self.h / 2.0 + TILE * (j + 0.5)

    def at(self, i, j):
        return (self.x(i), self.y(j))

    def corner(self, i, j):
        """The point where cells (i - 1, j - 1) and (i, j) meet."""
        return (-self.w / 2.0 + TILE * i, -self.h / 2.0 + TILE * j)


def mark(name, i, j, angle=0, fx=False, fy=False, tint=(1.0, 1.0, 1.0)):
    """A landmark in column i, row j, turned by angle (degrees, a right angle takes east to north),
    mirrored, in a colour of its own (space's glows are drawn white)."""
    return (name, i, j, angle, fx, fy, tint)


def way(style, points, closed=False):
    """A way walkers keep to, drawn where they run (levelgen's WAY_STYLES: "anttrail" the ants'
    trail over the leaf, "anttrailwet" the same soaked dark in a storm, "filament" a bright
    filament of the cosmic web): the same curve through the points as the column, trail or
    filament that follows it (smooth)."""
    return (style, smooth(points, closed=closed))


# A joining piece's arms (the edges of its cell it runs to) and how the drawn piece is laid to
# reach them: straight pieces are drawn west-east, bends west-south, tees west-east-south and ends
# running east (a turn of 90 degrees takes east to north).
WEST, EAST, NORTH, SOUTH = 1, 2, 4, 8
PIECES = {"road": ("road", "roadbend", "roadtee", "roadcross", "road"),
          "path": ("parkpath", "parkbend", None, None, "parkpath"),
          "hedge": ("hedge", "hedgebend", None, None, "hedgeend"),
          "furrow": ("furrows", None, None, None, "furrowend")}
LAYS = {
    WEST | EAST: (0, 0, False, False), NORTH | SOUTH: (0, 90, False, False),
    WEST | SOUTH: (1, 0, False, False), EAST | SOUTH: (1, 0, True, False), WEST | NORTH: (1, 0, False, True),
    EAST | NORTH: (1, 0, True, True),
    WEST | EAST | SOUTH: (2, 0, False, False), WEST | EAST | NORTH: (2, 0, False, True),
    NORTH | SOUTH | EAST: (2, 90, False, False), NORTH | SOUTH | WEST: (2, 270, False, False),
    WEST | EAST | NORTH | SOUTH: (3, 0, False, False),
    EAST: (4, 0, False, False), WEST: (4, 0, True, False), NORTH: (4, 90, False, False), SOUTH: (4, 270, False, False),
}


def network(g, family, cells):
    """The pieces of a network of joining pieces (streets, park paths, a hedge, furrows) over the
    cells: each reaches its neighbours in the set, and a line that comes to the field's edge runs
    on off it."""
    cells = set(cells)
    out = []
    for i, j in sorted(cells):
        arms = 0
        for di, dj, arm in ((-1, 0, WEST), (1, 0, EAST), (0, -1, NORTH), (0, 1, SOUTH)):
            n = (i + di, j + dj)
            off = not (0 <= n[0] < g.cols and 0 <= n[1] < g.rows)
            back = (i - di, j - dj) in cells
            if n in cells or (off and back):
                arms |= arm
        if arms == 0:
            arms = WEST | EAST
        which, angle, fx, fy = LAYS[arms]
        name = PIECES[family][which]
        if name is None:
            raise ValueError("%s: no piece for the arms %d at %d,%d" % (family, arms, i, j))
        out.append(mark(name, i, j, angle, fx, fy))
    return out


def row_cells(j, i0, i1):
    return [(i, j) for i in range(i0, i1 + 1)]


def col_cells(i, j0, j1):
    return [(i, j) for j in range(j0, j1 + 1)]


def loop_cells(i0, j0, i1, j1):
    """The cells round a block, clockwise from its top left corner."""
    return (row_cells(j0, i0, i1) + col_cells(i1, j0 + 1, j1) + row_cells(j1, i0, i1 - 1)[::-1]
            + col_cells(i0, j0 + 1, j1 - 1)[::-1])


def loop_way(g, i0, j0, i1, j1, cut=0.0):
    """The way round a block along the cells' centres, clockwise, its corners cut round the bends'
    curve (cut: how far along each side the turn begins, in units)."""
    pts = []
    for (x, y), (dx, dy) in zip([g.at(i0, j0), g.at(i1, j0), g.at(i1, j1), g.at(i0, j1)],
                                [(1, 1), (-1, 1), (-1, -1), (1, -1)]):
        if cut:
            pts += [(x, y + dy * cut), (x + dx * cut * 0.3, y + dy * cut * 0.3), (x + dx * cut, y)]
        else:
            pts.append((x, y))
    return pts


def quarters(name, i, j, tint=(1.0, 1.0, 1.0)):
    """A piece drawn as its north-western quarter (the platter, the last light, a halo), whole round
    the corner between cells (i - 1, j - 1) and (i, j)."""
    return [mark(name, i - 1, j - 1, tint=tint), mark(name, i, j - 1, fx=True, tint=tint),
            mark(name, i - 1, j, fy=True, tint=tint), mark(name, i, j, fx=True, fy=True, tint=tint)]


# Spots and ways that more than one piece of a level uses (a clod and the crumbs round it, an ant
# trail and the mite colonies beside it, a cup and its saucer's crumbs).
SOIL_CLODS = [(-550, -350), (350, -350), (-250, 250), (600, 250)]
BUGS1_TRAIL = [(-960, -420), (-300, -480), (400, -420), (720, -160), (300, 30), (-400, 40), (-720, 280),
               (-200, 470), (500, 420), (960, 330)]
BUGS4_RED = [(-1060, -120), (-500, 80), (0, -30), (500, 100), (1060, -60)]
BUGS4_BLACK = [(60, -810), (-80, -400), (30, 0), (-60, 400), (80, 810)]
B1 = Grid(1800, 1350)
B2 = Grid(2000, 1500)  # bugs2 to bugs5
BUGS3_BURROWS = [(2, 2), (5, 3)]  # where the beetles sit
BUGS3_RINGS = [oval(*B2.at(i, j), 330, 260, 6) for i, j in BUGS3_BURROWS]  # the mite colonies round them
BUGS4_NESTS = [(1, 1), (6, 1), (6, 4), (1, 4)]  # the mites' nests in the corners between the trails
BUGS5_NEST = B2.at(3, 2)
BUGS5_TRAILS = [[BUGS5_NEST, (-560, -320), (-1060, -450)], [BUGS5_NEST, (380, 100), (1060, 480)],
                [BUGS5_NEST, (-450, 320), (-700, 810)], [BUGS5_NEST, (240, -450), (480, -810)],
                [BUGS5_NEST, (280, 400), (820, 810)]]
# The table's places, each level's own, in the cells of its field's grid: the cups stand on
# saucers, the cookies lie on plates, the forks on mats, the peas roll along runners, the banquet
# is served on a platter.
T1 = Grid(1524, 1016)
TABLE1_SAUCERS = [(1, 1), (4, 2), (2, 3)]
TABLE1_PLATES = [(0, 0), (3, 0), (5, 1), (0, 2), (3, 3), (5, 3)]
TABLE1_CUPS = [T1.at(i, j) for i, j in TABLE1_SAUCERS]
# where the peas and grapes fell: a few peas and, beside them, a few grapes
TABLE1_SPILLS = [(250, -150), (-250, 200), (520, -300), (-520, -250), (520, 160), (250, 400), (-470, 10), (0, -280)]
T2 = Grid(1778, 1270)
TABLE2_PLATES = [(1, 0), (5, 0), (0, 2), (6, 2), (1, 4), (5, 4)]
TABLE2_COOKIES = [T2.at(i, j) for i, j in TABLE2_PLATES]
T3 = Grid(1778, 1270)
TABLE3_MATS = [(2, 1), (4, 1), (2, 3), (4, 3)]
TABLE3_FORKS = [T3.at(i, j) for i, j in TABLE3_MATS]
T4 = Grid(1270, 762)
TABLE4_PLATES = [(0, 0), (2, 0), (4, 0), (0, 2), (2, 2), (4, 2)]
# what is served on each plate: round its well (the small things on plates of their own, apart from
# the grapes that start bigger than the goo), or a cookie alone in the middle
TABLE4_SERVED = {(0, 0): ["crumb", "pea", "crumb", "pea", "crumb", "pea", "crumb"],
                 (2, 0): ["pea", "crumb", "pea", "crumb", "pea", "crumb", "pea"],
                 (4, 0): ["grape", "grape", "grape"], (0, 2): ["grape", "grape", "grape"],
                 (2, 2): ["cookie"], (4, 2): ["cookie"]}
T5 = Grid(1778, 1270)
TABLE5_SAUCERS = [(1, 1), (3, 1), (5, 1), (1, 3), (3, 3), (5, 3)]
TABLE5_CUPS = [T5.at(i, j) for i, j in TABLE5_SAUCERS]
TABLE5_PLATES = [(0, 0), (6, 0), (0, 4), (6, 4)]
T6 = Grid(1778, 1270)
T7 = Grid(1778, 1270)
TABLE7_PLATTER = T7.corner(4, 2)  # where the platter's four quarters meet
TABLE7_PLATES = [(0, 2), (6, 2), (1, 4), (5, 4), (1, 0), (6, 0)]


def laid_out(g, served, kind):
    """Where the pieces of a kind lie on the plates they are served on (see TABLE4_SERVED): a
    cookie alone in the middle of its plate, the rest spread round the plate's well."""
    out = []
    for (i, j), dishes in sorted(served.items()):
        round_well = [d for d in dishes if d != "cookie"]
        x, y = g.at(i, j)
        for k, d in enumerate(round_well):
            if d == kind:
                a = 2 * math.pi * k / len(round_well) + 0.5 * (i + j)
                r = 58
                out.append((x + r * math.cos(a), y + r * math.sin(a)))
        if kind == "cookie" and "cookie" in dishes:
            out.append((x, y))
    return out


def ring_of(at, n, r, turn=0.0, squash=0.8):
    """n spots spread round a point (on a plate, round a saucer)."""
    return [(at[0] + r * math.cos(2 * math.pi * k / n + turn),
             at[1] + squash * r * math.sin(2 * math.pi * k / n + turn)) for k in range(n)]


# ---------------------------------------------------------------------------------------------
# --- Set pieces of space and the end
# Space's food comes from what gravity does: rings of bodies going round (mixed, as a belt of rocks
# and moonlets is), sparks thrown off a disc one at a time, heaps of rocks round a spark, streams
# spiralling in to a black hole, filaments carrying galaxies and groups in turn.

def ring(c, kinds, n, centre, rx, ry, speed, spin=False, shape="oval", turn=0.0):
    """A ring of mixed bodies going round for ever (rocks and moonlets in one belt, the groups
    round an attractor): n bodies evenly spaced, the kinds ((kind, lo, hi) relative to the start
    area) taking turns along it; turn shifts where the first one starts (0..1)."""
    pairs = path_of(shape, centre[0], centre[1], rx, ry)
    out = []
    for ki, (kind, lo, hi) in enumerate(kinds):
        marks = [max(1e-4, round(((j + turn * n) / float(n)) % 1.0, 4)) for j in range(ki, n, len(kinds))]
        cl = [follow(pairs, speed, first=False, priority=0.55)]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, m) for m in marks], pos=pairs[0][:2],
                       spin=spin)
    return out


def spun(c, kind, times, centre, rx, ry, speed, lo, hi, at=0.0, special=False, spin=False):
    """Bodies set going round a loop one at a time, at the set times (sparks thrown off the disc
    round a black hole): each starts at its own place on the loop (spaced by the golden ratio
    from `at`) and circles for ever."""
    pairs = path_of("oval", centre[0], centre[1], rx, ry)
    cl = [follow(pairs, speed, first=False, priority=0.55)]
    sched = [(t, max(1e-4, round((at + 0.618 * k) % 1.0, 4))) for k, t in enumerate(times)]
    if special:
        c.specials = True
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, [("special", True)] if special else (), sched=sched,
                   pos=pairs[0][:2], spin=spin)


def spark_heaps(c, spots, rings, spin=True):
    """Heaps of rocks round chosen spots (the nest round a spark of energy): rings are
    (kind, count, radius, lo, hi) from the outside in; every piece lies still where it was put,
    so that the goo eats its way in."""
    out = []
    for ri, (kind, n, r, lo, hi) in enumerate(rings):
        pts = []
        for j, (x, y) in enumerate(spots):
            for q in range(n):
                a = 2 * math.pi * q / n + 0.6 * ri + 0.9 * j
                pts.append((x + r * math.cos(a), y + r * 0.85 * math.sin(a)))
        out += placed(c, kind, pts, lo, hi, spin=spin)
    return out


def infall(c, kind, times, n, centre, r0, r1, a0, turns, lo, hi, speed, spacing=60, spin=False):
    """A stream falling in: at each of the times a file of n comes in from radius r0 at angle a0
    (radians) and spirals down `turns` turns towards the centre, to leave off at radius r1 (the
    edge of a black hole's pull), where it breaks up and drifts away."""
    cx, cy = centre
    steps = max(8, int(16 * turns))
    pts = []
    for k in range(steps + 1):
        u = k / float(steps)
        r = r0 + (r1 - r0) * u
        a = a0 + turns * 2 * math.pi * u
        pts.append((cx + r * math.cos(a), cy + r * 0.8 * math.sin(a)))
    return formation(c, kind, times, None, n, lo, hi, speed, spacing=spacing, fl=0, spin=spin, course=pts)


def filament(c, kinds, points, n, every, speed, prefill=0, fl=140, spin=False):
    """A trail whose walkers take turns by kind (a filament of the cosmic web carrying galaxies
    and groups in turn): n leave the start one after another every `every` seconds, prefill of
    them already on the way; near the goo they break ranks."""
    pairs = smooth(points, closed=False)
    m = len(kinds)
    out = []
    pre = spread(prefill, 0.0) if prefill else []
    for ki, (kind, lo, hi) in enumerate(kinds):
        cl = [follow(pairs, speed, loop=False), flee(speed * 1.4, fl), wander(speed * 0.8, 180, 60), keepin(speed)]
        sched = [(0, p) for p in pre[ki::m]] + [(every * (k + 1), 1e-4) for k in range(ki, n, m)]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=points[0], spin=spin)
    return out


def stocked(c, kinds, n, centre, rx, ry, speed, rate, spin=False, shape="oval", turn=0.0, arcs=1):
    """A ring kept full: n bodies evenly spaced going round for ever, the kinds ((kind, lo, hi))
    taking turns along it; each one eaten is replaced by a newcomer falling into the ring, at
    `rate` a second for each kind (captured rocks, moons pulled in). arcs: each kind's bodies are
    dealt to that many feeders round the ring in turn, one eaten replaced at its feeder's place,
    so that new bodies come in wherever the goo cuts across."""
    pairs = path_of(shape, centre[0], centre[1], rx, ry)
    out = []
    for ki, (kind, lo, hi) in enumerate(kinds):
        marks = [max(1e-4, round(((j + turn * n) / float(n)) % 1.0, 4)) for j in range(ki, n, len(kinds))]
        for a in range(arcs):
            mine = marks[a::arcs]
            if not mine:
                continue
            cl = [follow(pairs, speed, first=False, priority=0.55)]
            out += emitter("spot", kind, lo * c.S, hi * c.S, cl, [("maxlive", len(mine))], rate=rate,
                           sched=[(0, m) for m in mine], pos=pairs[0][:2], spin=spin)
    return out


def space_flock(c, kinds, n, at, radius, rate, shape="oval", speed=25, rest="graze", fl=60, shy=False, spin=False,
                arcs=1):
    """A mixed herd that keeps its numbers (a cloud where new stars keep condensing, a flock of
    moons and rocks round a planet): n graze round a point from the first second, the kinds
    ((kind, lo, hi)) taking turns along their path, and scatter from the goo; one eaten is
    replaced at `rate` a second for each kind. fl: how near the goo comes before they scatter (0:
    they never do); shy: they scatter from anything bigger; rest "sit": they lie still between;
    arcs: each kind's members are dealt to that many feeders round the path, so that one eaten
    is replaced at one of several places."""
    cx, cy = at
    pairs = path_of(shape, cx, cy, radius, radius * 0.75)
    marks = spread(n, 0.0)
    out = []
    for ki, (kind, lo, hi) in enumerate(kinds):
        mine = marks[ki::len(kinds)]
        for a in range(arcs):
            part = mine[a::arcs]
            if not part:
                continue
            cl = [follow(pairs, speed)] + ([flee(55 + 35 * c.d, fl, fromall=shy)] if fl else [])
            cl.append(sit() if rest == "sit" else wander(30 + 20 * c.d, 180, 60))
            cl.append(keepin(60))
            out += emitter("spot", kind, lo * c.S, hi * c.S, cl, [("maxlive", len(part))], rate=rate,
                           sched=[(0, p) for p in part], pos=pairs[0][:2], spin=spin)
    return out


def drift(c, kind, n, band, lo, hi, speed, direction=0, variance=10, spin=False):
    """A drift of loose pieces lying along a band of the field from the first second (the rocks
    of a belt, the dust of a lane), all moving slowly the same way. band: (x0, y0, x1, y1); the
    pieces are spread over it by the golden ratio, so that they look strewn, not set in rows."""
    x0, y0, x1, y1 = band
    pts = [(x0 + (x1 - x0) * ((k * 0.618034 + 0.31) % 1.0), y0 + (y1 - y0) * ((k + 0.5) / n)) for k in range(n)]
    pairs, marks = spot_path(pts)
    cl = [follow(pairs, 0, loop=False), wander(speed, variance, 10, direction=direction, firstpriority=0.6)]
    return emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, m) for m in marks], pos=pts[0], spin=spin)


# Bands of a belt that stream across the field both ways and keep coming from the edges, files
# crossing at set times, a second wave from the edges, files round the rim.

# Space's landmarks: the glow of the planet, the suns and the sparks, the disc round a black hole
# and the dust of a belt or a road, where the level's orbits and roads are centred.
S1 = Grid(2200, 1700)
SPACE1_PLANET = S1.corner(4, 3)
S3 = Grid(2032, 1600)
# space3's sparks, each at the middle of a 300-unit square of the field so that its heap keeps to it;
# the loose rocks circle the glow of a star between them
SPACE3_SPARKS = [(-266, -350), (634, -50), (34, 250), (-566, 550), (634, 550), (334, 550), (-866, -50),
                 (334, -650)]
SPACE3_STAR = S3.corner(4, 4)
S4 = Grid(2400, 1800)
S7 = Grid(2500, 1900)
SPACE7_ROAD = S7.y(3)  # the comet road, straight across the field
S8 = Grid(2032, 1778)
SPACE8_SUNS = [(2, 3), (5, 3)]
SPACE8_MIDDLE = (0, S8.y(3))  # between the two suns, where the figure of eight crosses
S9 = Grid(2500, 1800)  # the way the black hole comes along (y 520 to 680) lies in a lane of violet dust
S10 = Grid(2032, 1524)  # the sun at the middle, where four cells meet
S11 = Grid(2300, 1760)  # space11 and space16
SPACE11_HOLE = S11.corner(4, 3)
S19 = Grid(2600, 1950)
SPACE19_HEART = S19.corner(5, 4)
# The cosmic web's filaments between the clusters: the galaxies and groups stream along them
SPACE18_WEB = [[(-1300, -800), (-700, -300), (0, 0), (700, -400), (1300, -850)],
               [(-1300, 850), (-600, 400), (0, 560), (600, 450), (1300, 800)],
               [(-1300, 100), (-600, 300), (0, 0), (600, 450), (1300, 200)],
               [(-1300, 500), (-700, -100), (-100, -600), (500, -200), (1300, -300)],
               [(1300, 600), (700, 100), (100, -500), (-600, -700), (-1300, -400)]]
E = Grid(1524, 1016)  # the end: the last light at the middle, where four cells meet
GOLD, PLANET_BLUE, HOT_GAS, DUST, COMET_BLUE, SUNLIGHT = ((1.0, 0.82, 0.45), (0.45, 0.62, 1.0), (1.0, 0.55, 0.9),
                                                          (0.8, 0.68, 0.55), (0.55, 0.8, 1.0), (1.0, 0.92, 0.6))


def belt(c, lines, every, speed, wobble=30.0, spin=True, until=120.0):
    """A belt streaming across the field: lines ((kind, side, at, lo, hi)) of bodies in single
    file, each carried from its side across to the other at `speed` (the lines going both ways
    in turn), one every `every` seconds, the whole belt already on its way at the start."""
    out = []
    for k, (kind, side, at, lo, hi) in enumerate(lines):
        out += current(c, kind, side, at, every, lo, hi, speed * (1.0 + 0.12 * ((k * 5) % 3 - 1)), wobble=wobble,
                       spin=spin, until=until, phase=(k * 0.37) % 1.0)
    return out


def crossing(c, kinds, start, every, until, n, speed, spacing=60, ats=None, wobble=60.0, spin=True, fl=0):
    """Files crossing the field both ways at set times (rocks flung across, groups passing
    through): from `start` on, one file of n every `every` seconds, by turns from the left and
    the right, at the heights `ats` in turn (spread over the field unless given), the kinds
    ((kind, lo, hi)) taking turns; each goes on across and off the far side."""
    if ats is None:
        ats = [c.h * f for f in (-0.36, 0.12, -0.12, 0.36, -0.24, 0.24)]
    out = []
    m = len(ats)
    count = int((until - start) / every) + 1
    for j in range(m):
        times = [round(start + k * every, 2) for k in range(j, count, m)]
        if not times:
            continue
        kind, lo, hi = kinds[j % len(kinds)]
        out += formation(c, kind, times, "l" if j % 2 == 0 else "r", n, lo, hi, speed, spacing=spacing, at=ats[j],
                         wobble=wobble, fl=fl, spin=spin)
    return out


# ---------------------------------------------------------------------------------------------
def arrivals(c, kinds, start, every, count, sides="lrtb", speed=30, avoid=None, spin=True):
    """A second wave as the goo grows: from `start` on, one newcomer every `every` seconds (the
    kinds ((kind, lo, hi)) taking turns, `count` in all) drifts in from the edges and stays,
    wandering (rocks and moons captured late, galaxies falling in), so that bigger food keeps
    turning up wherever the goo has cleared."""
    out = []
    m = len(kinds)
    for ki, (kind, lo, hi) in enumerate(kinds):
        times = [round(start + every * k, 2) for k in range(ki, count, m)]
        cl = [wander(speed, 40, 30), keepin(speed)]
        if avoid:
            cl.append(dodge(speed * 1.5, avoid))
        out += emitter("side", kind, lo * c.S, hi * c.S, cl, sched=[(t, 0) for t in times], sides=c.sides(sides),
                       spin=spin)
    return out


def rim(c, kinds, inset, every, speed, spin=True):
    """Files running round the rim of the field (bodies swept along the edge of a system, galaxies
    streaming round the last filament): along each edge, `inset` in from it, one every `every`
    seconds, the four files going round the same way and the kinds ((kind, lo, hi)) taking turns
    by edge; they come in from the first seconds, so that the edges and corners the goo reaches
    late are never bare."""
    hw, hh = c.w / 2 - inset, c.h / 2 - inset
    out = []
    for k, (side, at) in enumerate([("l", -hh), ("b", hw), ("r", hh), ("t", -hw)]):
        kind, lo, hi = kinds[k % len(kinds)]
        out += current(c, kind, side, at, every, lo, hi, speed, spin=spin, phase=0.25 * k, full=False)
    return out


# --- Set pieces of the lawn, the city and the sky


def line_heaps(c, kind, spots, per, radius, lo, hi, again=(), rest="sit", speed=10, fl=0, out=None, spin=False,
          turn=0.0):
    """Little heaps of one kind at the few spots the idea names (seed heads on the furrows, pigeons
    pecking on a square): `per` pieces round each spot, laid at the start and again at the times
    `again` where they lay (the heads ripen again, the flock comes back). Sizes relative to the
    start area. rest "sit" lies still, "graze" wanders a little; fl: shy of a bigger goo; out:
    they leave after that many seconds (the wind takes them, the flock takes off)."""
    pts = []
    for j, (x, y) in enumerate(spots):
        for q in range(per):
            a = 2 * math.pi * q / per + 0.7 * j + turn
            rr = radius * (0.35 + 0.65 * ((q * 7 + j) % 5) / 4.0) if per > 1 else 0
            pts.append((x + rr * math.cos(a), y + rr * 0.8 * math.sin(a)))
    return lay(c, kind, pts, lo, hi, again, rest, speed, fl, spin, out)


def bands(c, kinds, side, ats, every, speed, wobble=0.0, fl=0, spin=False):
    """Bands of food carried across the field from `side`, one at each of the places `ats` across
    it (seeds on the wind, bicycles riding a street, a skein of birds, balloons rising in an
    updraft), each a single file of one kind (kind, lo, hi) from `kinds`, the kinds (or looks)
    dealt out to the bands in turn (see lanes)."""
    return lanes(c, [(side, at) + tuple(kinds[k % len(kinds)]) for k, at in enumerate(ats)], every, speed,
                 wobble=wobble, fl=fl, spin=spin)


def lanes(c, ways, every, speed, wobble=0.0, fl=0, spin=False):
    """Files across the field, one along each way (side, at, kind, lo, hi): a single file of one
    kind from `side`, `at` across it, one every `every` seconds (streets and their traffic, bands
    on the wind), each already strung over its whole line at the start and fed from its side for
    good (see current), staggered so that their members do not line up across the field."""
    out = []
    for k, (side, at, kind, lo, hi) in enumerate(ways):
        out += current(c, kind, side, at, every, lo, hi, speed, wobble=wobble, fl=fl, spin=spin,
                       phase=round((k * 0.37) % 1.0, 2))
    return out


def beat(c, looks, n, shape, at, rx, ry, speed, lo, hi, rate, fl=130):
    """A round kept busy: n walkers spread along a closed way (dogs walked round the park, snails
    creeping round the beds, bicycles lapping the square), the looks taking turns; they break off
    from a bigger goo and go back to their way, and one eaten is replaced by a newcomer starting
    its round at `rate` a second for each look."""
    pairs = path_of(shape, at[0], at[1], rx, ry)
    places = spread(n, 0.0)
    out = []
    for k, kind in enumerate(looks):
        mine = places[k::len(looks)]
        cl = [follow(pairs, speed)] + ([flee(speed * 1.3 + 30, fl)] if fl else [])
        cl += [wander(speed * 0.8, 180, 60), keepin(max(speed, 40))]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, [("maxlive", len(mine))], rate=rate,
                       sched=[(0, p) for p in mine], pos=pairs[0][:2])
    return out


# The city's streets (carriageways along the cells' centres, their kerbs and pavements round them),
# each level's own: traffic keeps to them, driving on the left (eastbound and southbound 37 to the
# left of the centre line, westbound and northbound 37 to its right, a ring one way round its
# centre line), and the pigeons keep to the squares between.
C1 = Grid(1778, 1270)
C9 = Grid(2286, 1524)  # city2, 3, 5, 6 and 7
C10 = Grid(2540, 1524)  # city4 and 8
KEEP_LEFT = 37
CITY7_HOUSES = [(-889, 0), (0, 0), (889, 0), (-130, -635), (-889, 635), (760, 635)]  # in the blocks


def streets(g, *cell_lists):
    """The pieces of a street network; each list of cells is a network of its own (two streets side
    by side stay two streets)."""
    return sum((network(g, "road", cells) for cells in cell_lists), [])


# The sky's lanes and updrafts (vapour trails along the aeroplanes' lanes, columns of rising air
# where the balloons go up), in the cells of each level's grid.
SKY1 = Grid(1400, 1800)
SKY2 = Grid(1300, 1700)
SKY3 = Grid(1500, 1800)
SKY4 = Grid(1400, 1700)
SKY5 = Grid(1600, 2100)
SKY7 = Grid(1600, 1800)


def rising(g, i):
    """A column of rising air up the whole of column i."""
    return [mark("updraft", i, j) for j in range(g.rows)]


def vapour_trail(g, j):
    """A vapour trail along the whole of row j."""
    return [mark("contrail", i, j) for i in range(g.cols)]


# The spots the lawn's, the city's and the sky's ideas name.
G1 = Grid(1778, 1270)  # grass1, 2 and 4
GRASS1_HEADS = [(-660, -254), (660, -254), (-660, 254), (660, 254)]  # the seed heads at the furrows' ends
GRASS1_BEDS = [(1, 2), (5, 2)]
GRASS2_POND = G1.corner(4, 4)[0], G1.y(4)  # the pond's middle, between its two halves
GRASS2_HOLE = (4, 1)  # the mice's hole
G3 = Grid(1016, 762)  # a small patch: what is left of it stays in view
HEDGE4_NOOKS = [(-380, -85), (-130, 85), (130, -85), (380, 85)]  # the snails' nooks under the hedge
G5 = Grid(1900, 1400)  # grass5 and 6
GRASS5_BEDS = [(1, 0), (6, 0), (1, 4), (6, 4), (2, 2), (5, 2)]
SKY_FLOCK = [("bird", "all"), ("gull", "all"), ("swallow", "all"), ("balloon", "all"), ("blueballoon", "all"),
             ("yellowballoon", "all"), ("greenballoon", "all")]


def landing(c, looks, times, n, course, lo, hi, speed, stay, graze=25, fl=150, gap=0.3):
    """A flock that flies in along its course, comes down where the course ends, pecks about
    there a while and takes off again after `stay` seconds: pigeons dropping onto a square, a
    skein settling. looks: the kind's pictures, dealt out in turn along each flock (one emitter a
    look), so a flock is a mix of looks."""
    pairs = smooth(course, closed=False) if len(course) > 2 else straight(course, closed=False)
    out = []
    for k, kind in enumerate(looks):
        members = [m for m in range(n) if m % len(looks) == k]
        if not members:
            continue
        cl = [follow(pairs, speed, loop=False), wander(graze, 180, 60, firstpriority=0),
              flee(graze * 2 + 60, fl, 0.2, firstpriority=0), keepin(max(graze, 40), firstpriority=0),
              leave(speed, time=path_length(pairs) / speed + stay)]
        sched = [(t + m * gap, 1e-4) for t in times for m in members]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=course[0])
    return out


def ring_road(c, looks, n, centre, rx, ry, speed, lo, hi, shape="box"):
    """Traffic lapping a block for ever, evenly spaced, the cars of each look dealt out in turn
    round the ring (one emitter a look)."""
    pairs = path_of(shape, centre[0], centre[1], rx, ry)
    places = spread(n, 0.0)
    out = []
    for k, kind in enumerate(looks):
        mine = places[k::len(looks)]
        if not mine:
            continue
        cl = [follow(pairs, speed, first=False, priority=0.55)]
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=[(0, p) for p in mine], pos=pairs[0][:2])
    return out


def convoy(c, looks, times, side, n, lo, hi, speed, spacing=45, at=0.0, wobble=0.0, fl=150, course=None):
    """A file that crosses the field together (see formation) made of several looks of one
    family, dealt out in turn along the file: traffic of red, blue and green cars, a bunch of
    balloons of every colour, a skein of gulls and swallows (one emitter a look)."""
    if course is None:
        course = across(c, side, at, wobble)
    pairs = smooth(course, closed=False) if wobble or len(course) > 2 else straight(course, closed=False)
    total = path_length(pairs)
    out = []
    for j, kind in enumerate(looks):
        members = [k for k in range(n) if k % len(looks) == j]
        if not members:
            continue
        cl = [follow(pairs, speed, loop=False)]
        if fl:
            cl.append(flee(speed * 1.2, fl, 0.2))
        cl += [wander(speed * 0.9, 20, 20, firstpriority=0), leave(speed, time=total / speed + 2)]
        sched = sorted((t, max(1e-4, round((n - k) * spacing / total, 4))) for t in times for k in members)
        out += emitter("spot", kind, lo * c.S, hi * c.S, cl, sched=sched, pos=course[0])
    return out


# ---------------------------------------------------------------------------------------------
# --- Set pieces of the lawn and the sky (bunches that keep their numbers, updrafts)


def bunch(c, kinds, spots, per, rate, speed=8, fl=0, out=None):
    """Mixed bunches that keep their numbers at the spots the idea names (snails and seeds at a
    seed head, frogs at the pond's edge, gulls and balloons caught in an eddy of the sky): at each
    spot `per` of each kind ((kind, lo, hi)) from the first second, grazing round it; one eaten
    (or gone: out) is replaced there at `rate` a second, a bunch never growing past `per` of a
    kind."""
    out_ = []
    for kind, lo, hi in kinds:
        out_ += colony(c, kind, spots, per, rate, lo, hi, speed=speed, fl=fl, out=out)
    return out_


def sky_updraft(c, looks, xs, rate, live, speed, lo, hi, width=110, fl=0):
    """Columns of rising air: things (balloons of every colour, a flock riding the thermal) carried
    up from the bottom edge within `width` of each place `xs` across it and off the top; each look
    has its own emitter per column, fed at `rate` a second up to `live` at a time."""
    out = []
    for x in xs:
        for kind in looks:
            cl = [wander(speed, 6, 10)]
            if fl:
                cl.append(flee(speed * 1.4 + 20, fl))
            out += emitter("side", kind, lo * c.S, hi * c.S, cl, [("maxlive", live)], rate=rate,
                           sides=[("bottom", x - width, x + width)])
    return out


# --- Set pieces of the city


def city_traffic(c, looks, side, at, every, lo, hi, speed, fl=0, wobble=0.0, strict=False):
    """One lane of traffic in several looks of a family (red, blue and green cars, pigeons of
    every feather): a single file from `side` (see current), one vehicle every `every` seconds,
    the looks taking turns along the file (one emitter a look). strict: the traffic keeps to
    its lane without weaving (see rows)."""
    n = len(looks)
    out = []
    for j, kind in enumerate(looks):
        if strict:
            out += rows(c, kind, side, at, every * n, 1, 0, lo, hi, speed, wobble=wobble, fl=fl,
                        phase=round(j / float(n), 3))
        else:
            out += current(c, kind, side, at, every * n, lo, hi, speed, wobble=wobble, fl=fl,
                           phase=round(j / float(n), 3))
    return out



def city_late(c, looks, times, side, ats, n, lo, hi, speed, spacing=90, fl=0, lag=1.3):
    """The later traffic of a street: at each of the set times a file of n (see convoy) crosses
    the field from `side` along each of the lines `ats`, the kinds or looks of `looks` taking turns
    along the file and starting one place further on each line, each line `lag` seconds after the
    one before; times later in the level and bigger things for a goo that has grown (the school run,
    the afternoon's dog walkers, pigeons coming back to the square)."""
    out = []
    for k, at in enumerate(ats):
        j = k % len(looks)
        out += convoy(c, looks[j:] + looks[:j], [round(t + lag * k, 2) for t in times], side, n, lo, hi, speed,
                      spacing=spacing, at=at, fl=fl)
    return out

# ---------------------------------------------------------------------------------------------
# The worlds in play order: their levels, and the goal (times the start area) and growth rate
# of their first and last level. Each world's first level asks more than the previous world's
# first level; levels in between are interpolated unless their row says otherwise.
WORLDS = [
    ("micro", ["soil.xml", "bacteria.xml", "blood.xml", "amoeba.xml"], (6.0, 0.11), (7.0, 0.1)),
    ("bugs", ["bugs%d.xml" % i for i in range(1, 6)], (7.0, 0.095), (8.5, 0.085)),
    ("table", ["table%d.xml" % i for i in range(1, 8)], (7.5, 0.09), (9.0, 0.08)),
    ("fish", ["fish%d.xml" % i for i in range(1, 4)], (8.0, 0.085), (9.5, 0.075)),
    ("grass", ["grass%d.xml" % i for i in range(1, 7)], (8.5, 0.08), (10.0, 0.07)),
    ("city", ["city%d.xml" % i for i in range(1, 9)], (9.0, 0.075), (10.5, 0.065)),
    ("sky", ["sky%d.xml" % i for i in range(1, 8)], (9.5, 0.07), (11.0, 0.062)),
    ("space", ["space%d.xml" % i for i in range(1, 20)], (10.0, 0.065), (12.0, 0.055)),
    ("end", ["end.xml"], (None, 0.4), (None, 0.4)),
]
WORLD_OF = {f: w for w, files, _o, _c in WORLDS for f in files}
# Each world's own mechanic (taught by its first level, tested by its last).
WORLD_IDEAS = {
    "micro": "the rules of the game, one a level (eat smaller, bigger hurts, bigger eats you, smaller flees), "
             "on a current that carries food past",
    "bugs": "trails: columns of insects marching along paths; spiders on threads, beetles that spit",
    "table": "a laid table: food lying still where it was put, cutlery and cups in the way",
    "fish": "schools: shoals that cross the tank at set times; a pike in the weed",
    "grass": "things leave: seeds blow away, frogs hop off; the owl swoops down",
    "city": "traffic: cars, buses and police on their roads; tame pigeons",
    "sky": "updrafts and lanes: balloons rise and float off the top, planes keep to their lanes",
    "space": "gravity and energy: orbits, black holes, sparks of energy to collect, lean fields",
    "end": "the last of everything, to be eaten up",
}


def world_curve(file):
    """(goal multiple, growth rate) interpolated from the world's first to its last level."""
    for w, files, (k0, g0), (k1, g1) in WORLDS:
        if file in files:
            t = files.index(file) / float(max(1, len(files) - 1))
            k = None if k0 is None else round(k0 + (k1 - k0) * t, 2)
            return k, round(g0 + (g1 - g0) * t, 4)
    return 40.0, 0.087  # endurance


# ---------------------------------------------------------------------------------------------
# The design table. Columns: file, idea (one line: what the player learns or must do), field
# (w, h), goo (x, y, start area), goal, cast; then, where they differ from the defaults:
# goal "size" takes its multiple from the world's curve unless given; "all" = eat everything
# (only scheduled emitters); ("specials", n) = eat n special things. growth: the world's curve
# unless given. check: the nothing-smaller failure is armed. layers: "d" a detail layer under
# the entities, "p" props over them. food: the fewest edible things that may be on screen in
# the first 30 s (six unless scarcity is the idea). anim: the animated water ground.
# show: the kinds that carry the idea; they are on screen within the level's first 10 s (the
# content play test watches for them). onekind: the idea is one kind of food, which may then be
# most of what is on screen. tip: (title, one line on what to do, the kind its picture shows)
# for a level that brings something new; a size it states is the status panel's own, put in by
# levelgen ({start} the goo's at the start, {goal} the size to reach), and it names only what the
# level has and draws (the content tests check both). laid: the idea lays still food out over the field (a
# laid table, a patch to clear); only such a level may cover more than a third of its field with
# food lying still from the start (the content tests measure it). look: the ground and prop set
# the level lies on, where its world has more than one ("ground<look>", "detail<look>",
# "props<look>" in the tile definitions); until those tiles exist the world's own are used.
# marks: the landmarks its idea names, laid under the entities (see Grid and network); ways: the
# ways its walkers keep to, drawn along the very curves they follow (see way); light: the light it
# is seen in (levelgen's LIGHTS: the time of day, the weather, the lamp over the table, the glow
# over a stretch of space), so that each level of a world has a look of its own at a glance.

def L(file, idea, field, goo, goal, cast, growth=None, check=False, layers="dp", food=6, anim=False,
      show=(), onekind=False, tip=None, look=None, laid=False, marks=(), light=None, ways=()):
    k, g = world_curve(file)
    if goal == "size":
        goal = ("size", k)
    elif goal == "all":
        goal = ("all",)
    return dict(file=file, idea=idea, field=field, goo=goo, growth=growth or g, goal=goal, cast=cast,
                check=check, layers=layers, food=food, anim=anim, world=WORLD_OF.get(file, "endurance"),
                show=list(show), onekind=onekind, tip=tip, look=look, laid=laid, marks=list(marks), light=light,
                ways=list(ways))


LEVELS = [
    # --- Microscopic: the rules of the game, one a level, on a current ---------------------------
    L("soil.xml", "Eat anything smaller than you and grow: dust and pollen seep down through the soil in "
      "streaks; clay crumbs lie round the clods and pollen in a heap or two; nothing here hurts",
      (1400, 1000), (0, 100, 1500), "size", lambda c: (
          current(c, "dustmote", "t", -560, 2.0, 0.15, 0.5, 40, wobble=40, spin=True)
          + current(c, "pollen", "t", -280, 2.5, 0.12, 0.35, 35, wobble=30, spin=True, phase=0.2)
          + current(c, "dustmote", "t", 0, 2.0, 0.15, 0.55, 42, wobble=50, spin=True, phase=0.5)
          + current(c, "pollen", "t", 280, 2.5, 0.12, 0.35, 35, wobble=30, spin=True, phase=0.7)
          + current(c, "dustmote", "t", 560, 2.0, 0.2, 0.6, 45, wobble=40, spin=True, phase=0.8)
          + stream(c, "dustmote", *lad(c, 0.1, 8.0), rate=1.2, live=14, speed=35, side="t", spin=True,
                   ratetimed=1.6)
          + heaps(c, "pollen", [(50, -350), (50, 250)], 6, 45, 0.12, 0.3, again=[8, 16, 24, 32], spin=True)
          + heaps(c, "clay", SOIL_CLODS, 6, 95, 0.15, 0.4, again=[6, 12, 18, 24, 30], inner=1.0, spin=True)
          + placed(c, "clay", SOIL_CLODS, *lad(c, 0.8), spin=True)),
      show=["dustmote"]),
    L("bacteria.xml", "Bigger things hurt: viruses ride the current with chains of rod and round bacteria and "
      "pollen; round bacteria grow in colonies too; grow before you touch a virus",
      (1600, 1200), (-350, 0, 1750), "size", lambda c: (
          current(c, "rodbacterium", "l", -480, 1.4, *lad(c, 0.1, 4.0), speed=60, wobble=50)
          + current(c, "pollen", "r", -290, 1.5, 0.15, 0.5, 55, wobble=60, spin=True, phase=0.3)
          + current(c, "coccus", "l", -100, 1.5, 0.15, 0.5, 55, wobble=60, phase=0.6)
          + current(c, "rodbacterium", "r", 90, 1.4, *lad(c, 0.1, 4.0), speed=60, wobble=60, phase=0.1)
          + current(c, "pollen", "l", 280, 1.5, 0.15, 0.5, 55, wobble=60, spin=True, phase=0.8)
          + current(c, "coccus", "r", 470, 1.5, 0.15, 0.5, 55, wobble=50, phase=0.4)
          + heaps(c, "coccus", [(200, -180), (480, 300), (620, -440), (-560, -330)], 4, 45, 0.15, 0.4,
                  again=[10, 20, 30],
                  rest="graze", speed=6)
          + stream(c, "rodbacterium", *lad(c, 0.35), rate=2.0, live=20, speed=45, side="l", ratetimed=2.6)
          + drifter(c, "virion", 1.6, 3.2, 0.45, 4, 35, sides="l", frac=0.12)
          + placed(c, "virion", [(-150, -330), (120, 260)], 1.6, 2.4, spin=True)
          + swarm(c, "pollen", *lad(c, 0.5), rate=0.8, live=8, speed=35, sides="tb", fl=0, spin=True)
          + swarm(c, "pollen", *lad(c, 0.8), rate=0.5, live=6, speed=30, sides="lr", fl=0, spin=True)),
      show=["virion"]),
    L("blood.xml", "Bigger things eat you: the bloodstream carries red cells, platelets and bacteria past in "
      "strings, platelets cling to the walls; white cells come in through the wall to hunt; grow and they are yours",
      (2000, 1100), (-500, 0, 2000), "size", lambda c: (
          current(c, "redcell", "r", -440, 1.1, *lad(c, 0.15, 2.6), speed=120, wobble=40, spin=True)
          + current(c, "platelet", "r", -265, 1.1, 0.18, 0.5, 110, wobble=50, phase=0.4)
          + current(c, "coccus", "r", -90, 1.2, *lad(c, 0.05, 3.0), speed=100, wobble=50, phase=0.7)
          + current(c, "redcell", "r", 90, 1.1, *lad(c, 0.15, 2.6), speed=120, wobble=50, spin=True, phase=0.2)
          + current(c, "platelet", "r", 265, 1.1, 0.18, 0.5, 110, wobble=50, phase=0.9)
          + current(c, "coccus", "r", 440, 1.2, *lad(c, 0.05, 3.0), speed=100, wobble=40, phase=0.5)
          + heaps(c, "platelet", [(-300, -480), (-700, -470), (-500, 470), (-880, 450), (100, 480)], 4, 45, 0.2, 0.6,
                  again=[10, 20, 30])
          + stream(c, "redcell", *lad(c, 0.3), rate=1.2, live=12, speed=75, side="r", spin=True, ratetimed=1.6)
          + swarm(c, "coccus", *lad(c, 0.6), rate=0.6, live=8, speed=40, sides="tb", fl=0)
          + swooper(c, "whitecell", 1.8, 3.2, [0.3], [(-300, -640), (-310, -420), (-330, -190)], 50, 200, 0.8)
          + swooper(c, "whitecell", 1.8, 3.5, [22], [(300, 640), (280, 470), (260, 320)], 30, 200, 0.8)
          + hunter(c, "whitecell", 2.0, 4.0, 0.1, 2, 35, 220, period=0.8, sides="r")),
      show=["whitecell"]),
    L("amoeba.xml", "Smaller things flee: diatoms dart from anything bigger; corner them against the pond's edge "
      "while the pond's currents bring chains of rods, round bacteria and diatoms both ways",
      (1700, 1300), (300, -200, 1900), "size", lambda c: (
          herd(c, "diatom", 5, 0.2, 0.5, at=(620, -470), radius=170, shape="oval", speed=25, rest="graze")
          + herd(c, "diatom", 5, 0.2, 0.5, at=(-560, 440), radius=190, shape="oval", speed=25, rest="graze")
          + swarm(c, "diatom", *lad(c, 0.25), rate=1.0, live=10, speed=45, fl=140, fromall=True,
                  dont=[("diatom", "all")])
          + current(c, "rodbacterium", "l", -560, 1.4, 0.2, 0.6, speed=85, wobble=40)
          + current(c, "coccus", "r", -400, 1.5, 0.15, 0.45, 80, wobble=50, phase=0.5)
          + current(c, "diatom", "l", -240, 1.6, 0.2, 0.5, 75, wobble=50, phase=0.2, fl=100)
          + current(c, "rodbacterium", "r", -80, 1.4, *lad(c, 0.05, 4.0), speed=85, wobble=50, phase=0.8)
          + current(c, "coccus", "l", 80, 1.5, 0.15, 0.45, 80, wobble=50, phase=0.6)
          + current(c, "rodbacterium", "r", 240, 1.4, *lad(c, 0.05, 4.0), speed=85, wobble=50, phase=0.3)
          + current(c, "diatom", "l", 400, 1.6, 0.2, 0.5, 75, wobble=50, phase=0.9, fl=100)
          + current(c, "coccus", "r", 560, 1.5, 0.15, 0.45, 80, wobble=40, phase=0.1)
          + heaps(c, "coccus", [(-700, -500), (700, -500), (-700, 500), (700, 500)], 4, 45, 0.2, 0.6,
                  again=[10, 20, 30], rest="graze", speed=6)
          + swarm(c, "amoeba", *lad(c, 0.5), rate=1.0, live=12, speed=40, sides="lrb", fl=150, avoid=["paramecium"])
          + hunter(c, "paramecium", 2.2, 5.5, 0.15, 2, 40, 200, period=0.5, sides="b")),
      show=["diatom"]),
    # --- Bugs: trails ---------------------------------------------------------------------------
    L("bugs1.xml", "Follow the ant trail: red and black ants march both ways along a trail that winds across the "
      "ground past mite colonies, while flies zigzag across it; walk along it and eat",
      (1800, 1350), (0, 350, 2100), "size", lambda c: (
          column(c, ["ant", "blackant"], BUGS1_TRAIL, 100, 1.3, *lad(c, 0.05, 4.0), speed=80, prefill=24)
          + column(c, ["blackant", "ant"], BUGS1_TRAIL[::-1], 100, 1.3, *lad(c, 0.05, 4.0), speed=80, prefill=24)
          + colony(c, "mite", beside(BUGS1_TRAIL, 18, 90, 0.2)[0::3] + [(-780, 580), (780, -580)], 3, 0.5, 0.15, 0.45)
          + colony(c, "orangemite", beside(BUGS1_TRAIL, 18, 90, 0.2)[1::3] + [(-780, -580)], 3, 0.5, 0.15, 0.45)
          + colony(c, "blackmite", beside(BUGS1_TRAIL, 18, 90, 0.2)[2::3] + [(780, 580)], 3, 0.5, 0.15, 0.45)
          + current(c, "fly", "l", -560, 1.4, 0.25, 0.7, 110, wobble=110, fl=140)
          + current(c, "fly", "r", -340, 1.4, 0.25, 0.7, 110, wobble=110, fl=140, phase=0.5)
          + current(c, "fly", "l", -120, 1.4, 0.25, 0.7, 110, wobble=110, fl=140, phase=0.3)
          + current(c, "fly", "r", 120, 1.4, 0.25, 0.7, 110, wobble=110, fl=140, phase=0.8)
          + current(c, "fly", "l", 340, 1.4, 0.25, 0.7, 110, wobble=110, fl=140, phase=0.1)
          + current(c, "fly", "r", 560, 1.4, 0.25, 0.7, 110, wobble=110, fl=140, phase=0.6)
          + swarm(c, "fly", *lad(c, 0.5), rate=1.0, live=14, speed=80, sides="lr", fl=180)
          + swarm(c, "fly", *lad(c, 0.75), rate=0.5, live=6, speed=70, sides="tb", fl=180)),
      show=["ant"], light="noon", look="bugsspring",
      marks=[mark("pebbles", i, j) for i, j in ((2, 0), (6, 2), (1, 3), (5, 4))]
      + [mark("twig", 4, 1), mark("twig", 0, 1, fx=True)], ways=[way("anttrail", BUGS1_TRAIL)]),
    L("bugs2.xml", "Spiders drop in from the corners on their threads, then hunt: watch the corners while you eat "
      "the files of ants and flies crossing the ground and the mite nests",
      (2000, 1500), (-560, -330, 2100), "size", lambda c: (
          current(c, "fly", "l", -640, 1.3, 0.25, 0.7, 110, wobble=90, fl=140)
          + current(c, "ant", "r", -460, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=60, phase=0.5)
          + current(c, "fly", "l", -280, 1.3, 0.25, 0.7, 110, wobble=90, fl=140, phase=0.2)
          + current(c, "blackant", "r", -100, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=60, phase=0.7)
          + current(c, "fly", "l", 100, 1.3, 0.25, 0.7, 110, wobble=90, fl=140, phase=0.4)
          + current(c, "ant", "r", 280, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=60, phase=0.1)
          + current(c, "fly", "l", 460, 1.3, 0.25, 0.7, 110, wobble=90, fl=140, phase=0.9)
          + current(c, "blackant", "r", 640, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=60, phase=0.3)
          + heaps(c, "mite", [(-850, -600), (900, 600), (50, -600)], 5, 55, 0.15, 0.45,
                  again=[8, 16, 24, 32], rest="graze", speed=6)
          + heaps(c, "orangemite", [(900, -600), (-850, 600), (50, 600)], 5, 55, 0.15, 0.45,
                  again=[8, 16, 24, 32], rest="graze", speed=6)
          + heaps(c, "blackmite", [(-850, 0), (900, 0)], 5, 55, 0.15, 0.45, again=[8, 16, 24, 32],
                  rest="graze", speed=6)
          + swarm(c, "fly", *lad(c, 0.5), rate=1.0, live=12, speed=85, sides="lr", fl=170)
          + swarm(c, "fly", *lad(c, 0.75), rate=0.5, live=5, speed=70, sides="tb", fl=170)
          + swooper(c, "spider", 2.0, 4.5, [0.1, 26], [(-860, -665), (-855, -600), (-850, -520)], 45, 180, 0.4, out=14)
          + swooper(c, "spider", 2.2, 4.5, [3, 30], [(960, -790), (930, -680), (880, -540)], 45, 180, 0.4, out=14)
          + swooper(c, "spider", 2.5, 5.0, [6, 34], [(960, 790), (930, 680), (880, 540)], 45, 190, 0.4, out=14)
          + swooper(c, "spider", 2.5, 5.0, [9, 22], [(-960, 790), (-930, 680), (-880, 540)], 45, 190, 0.4, out=14)),
      show=["spider"], light="afternoon", marks=[mark("web", i, j) for i, j in ((0, 0), (7, 0), (0, 5), (7, 5))],
      tip=("Spiders", "Spiders drop from the corners and bite a smaller goo: keep an eye on "
                            "the corners.", "spider")),
    L("bugs3.xml", "Beetles spit from a distance: keep moving while you eat your way through the mite colonies "
      "round them; files of ants and flies cross the ground",
      (2000, 1500), (0, 0, 2250), "size", lambda c: (
          colony(c, "mite", BUGS3_RINGS[0][0::3] + BUGS3_RINGS[1][1::3], 4, 0.5, 0.15,
                 0.45, fl=90)
          + colony(c, "orangemite", BUGS3_RINGS[0][1::3] + BUGS3_RINGS[1][2::3], 4, 0.5,
                   0.15, 0.45, fl=90)
          + colony(c, "blackmite", BUGS3_RINGS[0][2::3] + BUGS3_RINGS[1][0::3], 4, 0.5,
                   0.15, 0.45, fl=90)
          + colony(c, "mite", [(-820, -600), (820, 600), (620, -430), (-620, 430)], 6, 1.0, 0.15, 0.45)
          + colony(c, "blackmite", [(820, -600), (-820, 600)], 6, 1.0, 0.15, 0.45)
          + current(c, "ant", "t", -900, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=50)
          + current(c, "fly", "b", -700, 1.3, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.5)
          + current(c, "blackant", "t", -500, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=50, phase=0.2)
          + current(c, "fly", "b", -300, 1.3, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.7)
          + current(c, "ant", "t", -100, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=50, phase=0.4)
          + current(c, "fly", "b", 100, 1.3, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.1)
          + current(c, "blackant", "t", 300, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=50, phase=0.9)
          + current(c, "fly", "b", 500, 1.3, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.3)
          + current(c, "ant", "t", 700, 1.3, *lad(c, 0.05, 4.0), speed=90, wobble=50, phase=0.6)
          + current(c, "fly", "b", 900, 1.3, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.8)
          + swarm(c, "fly", *lad(c, 0.55), rate=1.0, live=14, speed=90, sides="lr", fl=190)
          + swarm(c, "fly", *lad(c, 0.8), rate=0.5, live=6, speed=70, sides="tb", fl=180)
          + shooter(c, "beetle", "spit", 2.0, 4.0, 0, 0, 12, 330, 2.8, 0.4, spots=[B2.at(i, j) for i, j in BUGS3_BURROWS])
          + shooter(c, "beetle", "spit", 2.0, 5.5, 0.1, 2, 15, 380, 2.6, 0.4, "lr", out=25)),
      show=["beetle"], light="cool", look="bugsrose", marks=[mark("burrow", i, j) for i, j in BUGS3_BURROWS],
      tip=("Beetles", "Beetles shoot at you from afar. Keep moving and they miss.", "beetle")),
    L("bugs4.xml", "The crossing: a trail of red ants crosses a trail of black ants in the middle, where a spider "
      "lies in ambush; mite nests in the corners between, flies zigzagging over",
      (2000, 1500), (-450, 200, 2200), "size", lambda c: (
          column(c, ["ant"], BUGS4_RED, 80, 1.2, *lad(c, 0.05, 4.0), speed=80, prefill=20)
          + column(c, ["ant"], BUGS4_RED[::-1], 80, 1.2, *lad(c, 0.05, 4.0), speed=80, prefill=20)
          + column(c, ["blackant"], BUGS4_BLACK, 80, 1.2, *lad(c, 0.1, 4.0), speed=70, prefill=16)
          + column(c, ["blackant"], BUGS4_BLACK[::-1], 80, 1.2, *lad(c, 0.1, 4.0), speed=70, prefill=16)
          + heaps(c, "mite", [B2.at(i, j) for i, j in BUGS4_NESTS], 5, 55, 0.15, 0.45,
                  again=[8, 16, 24, 32], rest="graze", speed=6)
          + guard(c, "spider", (0, 0), 50, 3.0, 4.0, 40, 220, 70)
          + current(c, "fly", "l", -600, 1.4, 0.25, 0.7, 110, wobble=100, fl=140)
          + current(c, "fly", "r", -390, 1.4, 0.25, 0.7, 110, wobble=90, fl=140, phase=0.5)
          + current(c, "fly", "l", -200, 1.4, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.3)
          + current(c, "fly", "r", 200, 1.4, 0.25, 0.7, 110, wobble=70, fl=140, phase=0.8)
          + current(c, "fly", "l", 390, 1.4, 0.25, 0.7, 110, wobble=90, fl=140, phase=0.1)
          + current(c, "fly", "r", 600, 1.4, 0.25, 0.7, 110, wobble=100, fl=140, phase=0.6)
          + colony(c, "orangemite", [(-820, -600), (820, 600)], 8, 2.0, 0.15, 0.45, fl=90)
          + colony(c, "orangemite", [(-450, -250), (450, 250)], 5, 1.0, 0.15, 0.45, fl=90)
          + colony(c, "blackmite", [(820, -600), (-820, 600)], 8, 2.0, 0.15, 0.45, fl=90)
          + colony(c, "blackmite", [(450, -250), (-450, 250)], 5, 1.0, 0.15, 0.45, fl=90)
          + swarm(c, "fly", *lad(c, 0.6), rate=0.8, live=10, speed=95, sides="rt", fl=190, avoid=["spider"])
          + shooter(c, "beetle", "spit", 2.2, 6.0, 0.1, 1, 15, 400, 3.0, 0.4, "b", out=25)),
      show=["ant", "spider"], light="storm",
      marks=[mark("burrow", i, j) for i, j in BUGS4_NESTS] + [mark("twig", 3, 2), mark("twig", 4, 3, fx=True)],
      ways=[way("anttrailwet", BUGS4_RED), way("anttrailwet", BUGS4_BLACK)],
      tip=("The crossing", "A spider waits where the ant trails cross. Eat along the "
                                   "trails and keep off the middle.", "spider")),
    L("bugs5.xml", "The nest: red and black ants pour out of the nest in waves and file off along its trails while "
      "spiders circle it and beetles spit; mite colonies round about, flies zigzagging over",
      (2000, 1500), (520, 320, 2300), "size", lambda c: (
          nest(c, "ant", BUGS5_NEST, [0, 6, 12, 18, 24, 30, 36, 42, 48], 3, *lad(c, 0.25), speed=45)
          + nest(c, "blackant", BUGS5_NEST, [3, 9, 15, 21, 27, 33, 39, 45, 51], 3, *lad(c, 0.25), speed=45)
          + sum((column(c, ["ant", "blackant"], t, 50, 1.9, *lad(c, 0.05, 4.0), speed=80, prefill=6)
                 for t in BUGS5_TRAILS), [])
          + colony(c, "mite", [(650, -420), (-720, 460), (-100, 600), (-860, -600), (900, 240)], 5, 1.0, 0.15, 0.45,
                   fl=90)
          + colony(c, "orangemite", [(780, 560), (-820, -140), (-460, -560), (860, -600), (100, -600)], 5, 1.0, 0.15,
                   0.45, fl=90)
          + colony(c, "blackmite", [(200, 560), (740, 0), (-300, 520), (-860, 600), (560, -150)], 5, 1.0, 0.15, 0.45,
                   fl=90)
          + patrol(c, "spider", 3, 3.0, 5.0, "oval", BUGS5_NEST, 400, 300, 90, scatter=False, every=1.2)
          + shooter(c, "beetle", "spit", 2.2, 6.5, 0.12, 3, 15, 420, 2.0, 0.25, "tb")
          + current(c, "fly", "l", -600, 1.2, 0.25, 0.7, 110, wobble=90)
          + current(c, "fly", "r", -300, 1.2, 0.25, 0.7, 110, wobble=80, phase=0.5)
          + current(c, "fly", "l", 0, 1.2, 0.25, 0.7, 110, wobble=80, phase=0.3)
          + current(c, "fly", "r", 300, 1.2, 0.25, 0.7, 110, wobble=80, phase=0.8)
          + current(c, "fly", "l", 600, 1.2, 0.25, 0.7, 110, wobble=90, phase=0.1)
          + swarm(c, "fly", *lad(c, 0.6), rate=0.8, live=10, speed=100, sides="lr", fl=190)),
      show=["ant", "spider"], light="morning", look="bugsorchid", marks=[mark("antnest", 3, 2)],
      ways=[way("anttrail", t) for t in BUGS5_TRAILS],
      tip=("The nest", "Ants pour out of the nest in waves. Spiders guard it: grow on the "
                                   "ants before you go near.", "ant")),
    # --- Tabletop: a laid table ------------------------------------------------------------------
    L("table1.xml", "A laid table: crumbs keep falling round the cups and the plates, peas and grapes lie in little "
      "heaps where they fell; sweep them up, slide round the cups, and finish on the cookies",
      (T1.w, T1.h), (0, 0, 2400), "size", lambda c: (
          lurker(c, "teacup", TABLE1_CUPS, 2.6, 3.4, 0, 0)
          + colony(c, "crumb", [(x + dx, y + dy) for x, y in TABLE1_CUPS for dx, dy in ((-105, 40), (105, -40))],
                   3, 1.0, 0.15, 0.45, speed=5, spin=True)
          + colony(c, "crumb", [T1.at(i, j) for i, j in TABLE1_PLATES], 4, 1.0, 0.15, 0.45, speed=5, spin=True)
          + heaps(c, "pea", TABLE1_SPILLS, 3, 40, 0.25, 1.0, again=[8, 16, 24, 32], spin=True)
          + heaps(c, "grape", [(x + 70, y + 55) for x, y in TABLE1_SPILLS], 3, 40, 0.3, 0.9, again=[10, 20, 30],
                  spin=True)
          + placed(c, "cookie", [T1.at(0, 0), T1.at(5, 1), T1.at(3, 3)], *lad(c, 0.85), spin=True)
          + swarm(c, "grape", *lad(c, 0.4), rate=1.0, live=14, speed=35, fl=0, spin=True)),
      show=["teacup"], laid=True, light="morning",
      marks=[mark("saucer", i, j) for i, j in TABLE1_SAUCERS] + [mark("plate", i, j) for i, j in TABLE1_PLATES]),
    L("table2.xml", "Peas roll: they roll across the table in lines along the runners and off the far edge, and a "
      "line of grapes with them; catch them on the way, between the crumbs falling round the cookies",
      (T2.w, T2.h), (-550, 254, 2350), "size", lambda c: (
          sum((rows(c, "pea", side, y, 4.0, 3, 60, *lad(c, 0.15, 2.5), speed=85, spin=True, phase=ph)
               + rows(c, "grape", side, y, 4.0, 3, 70, 0.3, 0.9, speed=85, spin=True, phase=ph + 0.5)
               for y, side, ph in ((T2.y(1) - 32, "r", 0.0), (T2.y(1) + 32, "l", 0.3), (T2.y(2), "r", 0.8),
                                   (T2.y(3) - 32, "l", 0.6), (T2.y(3) + 32, "r", 0.15))), [])
          + heaps(c, "crumb", TABLE2_COOKIES, 5, 90, 0.15, 0.45, again=[6, 12, 18, 24, 30], inner=0.85, spin=True)
          + wave(c, "grape", [3, 3.5, 4, 14, 14.5, 15, 25, 25.5, 26, 36, 36.5, 37, 47, 47.5, 48], "t", *lad(c, 0.6),
                 speed=70, stay=20, spin=True, fl=150)
          + placed(c, "cookie", TABLE2_COOKIES, *lad(c, 0.85), spin=True)),
      show=["pea"], light="noon",
      marks=[mark("runner", i, j) for j in (1, 3) for i in range(T2.cols)]
      + [mark("plate", i, j) for i, j in TABLE2_PLATES],
      tip=("Rolling peas", "Peas roll across the table in lines. Wait in their way and eat the whole line.", "pea")),
    L("table3.xml", "Forks lie still on their mats and sting: eat the crumbs scattered round them and the grapes and "
      "peas rolling down the table past them without touching a tine",
      (T3.w, T3.h), (0, -420, 2300), "size", lambda c: (
          lurker(c, "fork", TABLE3_FORKS, 2.8, 3.6, 0, 0, frac=0.15, spin=True)
          + colony(c, "crumb", [(x + dx, y + dy) for x, y in TABLE3_FORKS for dx, dy in ((-120, -100), (120, 100))],
                   2, 0.7, 0.15, 0.45, speed=5, spin=True)
          + colony(c, "crumb", [(-760, -560), (760, -560), (-760, 560), (760, 560), (0, -254), (0, 254)], 2,
                   1.0, 0.15, 0.45, speed=5, spin=True)
          + rows(c, "grape", "t", -700, 3.0, 3, 70, 0.3, 0.9, speed=80, spin=True)
          + rows(c, "pea", "b", -500, 3.0, 3, 60, *lad(c, 0.1, 3.0), speed=85, spin=True, phase=0.5)
          + rows(c, "grape", "t", -60, 3.0, 3, 70, 0.3, 0.9, speed=80, spin=True, phase=0.3)
          + rows(c, "pea", "b", 60, 2.5, 3, 60, *lad(c, 0.1, 3.0), speed=85, spin=True, phase=0.8)
          + rows(c, "grape", "t", 500, 3.0, 3, 70, 0.3, 0.9, speed=80, spin=True, phase=0.6)
          + rows(c, "pea", "b", 700, 3.0, 3, 60, *lad(c, 0.1, 3.0), speed=85, spin=True, phase=0.1)
          + swarm(c, "grape", *lad(c, 0.55), rate=0.5, live=4, speed=55, sides="lr", fl=170, spin=True,
                  fromall=True, dont=[("grape", "all"), ("pea", "all"), ("crumb", "all")])
          + placed(c, "cookie", [T3.at(0, 2), T3.at(6, 2)], *lad(c, 0.85), spin=True)),
      show=["fork"], light="shade",
      marks=[mark("mat", i, j) for i, j in TABLE3_MATS] + [mark("plate", 0, 2), mark("plate", 6, 2)],
      tip=("Forks", "Forks sting a goo smaller than they are. Eat round them, not through them.", "fork")),
    L("table4.xml", "Clear the table: everything is laid out on the plates at the start and nothing more comes; "
      "eat it all",
      (T4.w, T4.h), (0, 0, 2150), "all", lambda c: (
          placed(c, "crumb", laid_out(T4, TABLE4_SERVED, "crumb"), 0.3, 0.6, spin=True)
          + placed(c, "pea", laid_out(T4, TABLE4_SERVED, "pea"), 0.4, 0.9, spin=True)
          + placed(c, "grape", laid_out(T4, TABLE4_SERVED, "grape"), 0.8, 1.6, spin=True)
          + placed(c, "cookie", laid_out(T4, TABLE4_SERVED, "cookie"), 2.2, 2.8, spin=True)),
      growth=0.4, food=0, show=["crumb", "pea"], laid=True, light="dry",
      marks=[mark("plate", i, j) for i, j in TABLE4_PLATES] + [mark("saucer", 1, 1), mark("saucer", 3, 1)],
      tip=("Clear the table", "Nothing more comes: eat every last thing on the plates, cookies too.", "cookie")),
    L("table5.xml", "Grapes hide behind the teacups: chase them round the cups, and slide along the cups yourself; "
      "crumbs fall round the saucers, peas roll between the rows of cups",
      (T5.w, T5.h), (254, 0, 2600), "size", lambda c: (
          lurker(c, "teacup", TABLE5_CUPS, 2.8, 3.6, 0, 0)
          + swarm(c, "grape", *lad(c, 0.4), rate=1.0, live=10, speed=60, fl=150, spin=True, avoid=["teacup"])
          + colony(c, "grape", [(x, y - 100) for x, y in TABLE5_CUPS], 4, 1.2, 0.3, 0.8, speed=20, fl=120, spin=True,
                   avoid=["teacup"])
          + colony(c, "crumb", [(x + dx, y + 95) for x, y in TABLE5_CUPS for dx in (-90, 90)], 2, 0.5, 0.15, 0.45,
                   speed=5, spin=True, avoid=["teacup"])
          + colony(c, "crumb", [T5.at(i, j) for i, j in TABLE5_PLATES], 2, 1.0, 0.15, 0.45, speed=5, spin=True,
                   avoid=["teacup"])
          + rows(c, "pea", "l", T5.y(2), 3.0, 3, 60, 0.3, 0.9, speed=85, spin=True)
          + rows(c, "pea", "r", T5.y(0) + 40, 3.5, 3, 60, 0.3, 0.9, speed=85, spin=True, phase=0.5)
          + rows(c, "pea", "r", T5.y(4) - 40, 3.5, 3, 60, 0.3, 0.9, speed=85, spin=True, phase=0.2)
          + rows(c, "pea", "l", T5.y(3) - 127, 3.5, 2, 60, 0.3, 0.9, speed=85, spin=True, phase=0.45)
          + placed(c, "cookie", [T5.at(i, j) for i, j in TABLE5_PLATES], *lad(c, 0.75), spin=True)
          + swarm(c, "grape", *lad(c, 0.65), rate=0.6, live=6, speed=40, sides="tb", fl=0, spin=True,
                  avoid=["teacup"])),
      show=["grape", "teacup"], light="afternoon",
      marks=[mark("saucer", i, j) for i, j in TABLE5_SAUCERS] + [mark("plate", i, j) for i, j in TABLE5_PLATES],
      tip=("Teacups", "Grapes hide behind the cups. You slide along a cup that is bigger than you: use it to corner "
           "them.", "teacup")),
    L("table6.xml", "The cutlery drawer: rows of forks sweep across the table at set times between the runners; "
      "crumbs lie in heaps on the runners and peas and grapes roll along them; wait for the gaps",
      (T6.w, T6.h), (-700, 0, 2500), "size", lambda c: (
          lane(c, "fork", 3.0, 4.0, [(-950, T6.y(1)), (950, T6.y(1))], 160, [0.5, 12, 24, 36, 48, 60], frac=0.15)
          + lane(c, "fork", 3.0, 4.0, [(-950, T6.y(3)), (950, T6.y(3))], 160, [3, 17, 29, 41, 53, 65], frac=0.15)
          + rows(c, "pea", "l", T6.y(0) - 30, 2.4, 3, 60, 0.3, 0.9, speed=120, spin=True)
          + rows(c, "grape", "r", T6.y(0) + 30, 2.6, 2, 70, 0.3, 0.9, speed=110, spin=True, phase=0.5)
          + rows(c, "grape", "l", T6.y(2) - 40, 2.6, 2, 70, 0.3, 0.9, speed=110, spin=True, phase=0.2)
          + rows(c, "pea", "r", T6.y(2) + 40, 2.4, 3, 60, 0.3, 0.9, speed=120, spin=True, phase=0.3)
          + rows(c, "grape", "l", T6.y(4) - 30, 2.6, 2, 70, 0.3, 0.9, speed=110, spin=True, phase=0.8)
          + rows(c, "pea", "r", T6.y(4) + 30, 2.4, 3, 60, 0.3, 0.9, speed=120, spin=True, phase=0.1)
          + rows(c, "grape", "r", -370, 2.6, 2, 70, 0.3, 0.9, speed=110, spin=True, phase=0.65)
          + rows(c, "grape", "l", -140, 2.6, 2, 70, 0.3, 0.9, speed=120, spin=True, phase=0.45)
          + rows(c, "pea", "r", 140, 2.4, 3, 60, 0.3, 0.9, speed=120, spin=True, phase=0.9)
          + rows(c, "grape", "l", 370, 2.6, 2, 70, 0.3, 0.9, speed=110, spin=True, phase=0.35)
          + heaps(c, "crumb", [T6.at(1, 0), T6.at(5, 0), T6.at(3, 2), T6.at(1, 2), T6.at(5, 2), T6.at(3, 4)], 6, 55,
                  0.15, 0.45, again=[4, 8, 12, 16, 20, 24, 28, 32], rest="graze", speed=5, spin=True)
          + swarm(c, "grape", *lad(c, 0.45), rate=0.9, live=9, speed=60, sides="rb", fl=170, spin=True)
          + swarm(c, "cookie", *lad(c, 0.8), rate=0.4, live=4, speed=50, sides="lr", fl=190, spin=True)),
      show=["fork"], light="cool",
      marks=[mark("runner", i, j) for j in (0, 2, 4) for i in range(T6.cols)],
      tip=("The cutlery drawer", "Forks sweep across in rows at set times. Eat between the rows and step aside when "
           "they come.", "fork")),
    L("table7.xml", "The banquet: forks circle the cookies on the great platter, crumbs fall round it, grapes roll off "
      "the bunches on their plates and peas across the table, teacups to finish on; everything at once",
      (T7.w, T7.h), (0, 380, 2600), "size", lambda c: (
          placed(c, "cookie", [(TABLE7_PLATTER[0] + dx, TABLE7_PLATTER[1] + dy)
                               for dx, dy in ((-110, -90), (110, -90), (0, 20), (-120, 120), (120, 120))],
                 *lad(c, 0.6), spin=True)
          + patrol(c, "fork", 3, 3.0, 5.0, "box", TABLE7_PLATTER, 300, 250, 120, scatter=False, every=1.5)
          + colony(c, "crumb", ring_of(TABLE7_PLATTER, 6, 420, squash=0.75)
                   + [(-780, -560), (780, -560), (-780, 560), (780, 560)], 5, 1.0, 0.15, 0.45, speed=5, spin=True,
                   out=15)
          + colony(c, "grape", [T7.at(i, j) for i, j in TABLE7_PLATES], 4, 0.8, 0.3, 0.9, speed=15, fl=110, spin=True)
          + rows(c, "pea", "r", T7.y(4) + 20, 1.5, 2, 60, 0.3, 0.9, speed=110, spin=True)
          + rows(c, "pea", "l", T7.y(0) - 20, 1.5, 2, 60, 0.3, 0.9, speed=110, spin=True, phase=0.3)
          + rows(c, "pea", "t", T7.x(0) + 40, 1.8, 2, 60, 0.3, 0.9, speed=110, spin=True, phase=0.1)
          + rows(c, "grape", "l", T7.y(1) - 60, 2.2, 2, 70, 0.3, 0.9, speed=100, spin=True, phase=0.5)
          + rows(c, "grape", "r", T7.y(3) + 60, 2.2, 2, 70, 0.3, 0.9, speed=100, spin=True, phase=0.8)
          + swarm(c, "grape", *lad(c, 0.45), rate=0.8, live=8, speed=65, sides="lr", fl=180, spin=True)
          + swarm(c, "teacup", *lad(c, 0.9), rate=0.3, live=3, speed=40, sides="lr", fl=0)),
      show=["fork", "cookie"], light="seagreen",
      marks=quarters("platter", 4, 2) + [mark("plate", i, j) for i, j in TABLE7_PLATES]),
    # --- Fish tank: schools -----------------------------------------------------------------------
    L("fish1.xml", "Schools swim past: strings of shrimps and shoals of minnows take turns crossing the tank at set "
      "times, both ways, and shrimps and minnow fry hatch in the weed in the corners; catch them as they go; "
      "young jellyfish drifting down are food, grown ones sting",
      (1800, 1350), (-300, -200, 2500), "size", lambda c: (
          sum((rows(c, "shrimp", side, at, 8.5, 3, 50, *lad(c, 0.1, 2.8), speed=85, wobble=60, phase=ph)
               + rows(c, "minnow", side, at, 8.5, 3, 45, 0.25, 0.7, speed=90, wobble=50, phase=ph + 0.5)
               for side, at, ph in (("l", -600, 0.0), ("r", -430, 0.3), ("l", -260, 0.6), ("r", -90, 0.1),
                                    ("l", 80, 0.4), ("r", 250, 0.8), ("l", 420, 0.2), ("r", 600, 0.7))), [])
          + colony(c, "shrimp", [(-780, -560), (780, 560)], 5, 1.0, 0.2, 0.6, speed=20, fl=120)
          + colony(c, "minnow", [(780, -560), (-780, 560)], 5, 1.0, 0.2, 0.6, speed=20, fl=120)
          + current(c, "jellyfish", "t", -600, 3.0, 0.2, 0.5, 35, wobble=40)
          + current(c, "jellyfish", "t", 0, 3.0, 0.2, 0.5, 35, wobble=40, phase=0.5)
          + current(c, "jellyfish", "t", 600, 3.0, 0.2, 0.5, 35, wobble=40, phase=0.25)
          + current(c, "jellyfish", "t", -300, 3.5, 0.2, 0.5, 35, wobble=40, phase=0.75)
          + current(c, "jellyfish", "t", 300, 3.5, 0.2, 0.5, 35, wobble=40, phase=0.1)
          + swarm(c, "minnow", *lad(c, 0.6), rate=0.8, live=10, speed=75, sides="lr", fl=180, variance=15)
          + drifter(c, "jellyfish", 1.8, 4.0, 0.2, 3, 25, sides="t", frac=0.12)), anim=True,
      light="noon", show=["shrimp", "minnow"]),
    L("fish2.xml", "The pike lurks in the weed and strikes: shoals of minnows and strings of shrimps cross the tank "
      "and steer round it, and so should you; young jellyfish drift down",
      (2000, 1450), (300, 200, 2500), "size", lambda c: (
          guard(c, "pike", (-80, 380), 60, 3.0, 5.0, 30, 200, 100)
          + guard(c, "pike", (-640, -420), 60, 3.0, 5.0, 30, 200, 100)
          + sum((rows(c, "minnow", side, at, 6.0, 3, 45, 0.25, 0.7, speed=95, wobble=50, phase=ph, avoid=["pike"])
                 + rows(c, "shrimp", side, at, 6.0, 3, 50, *lad(c, 0.1, 2.8), speed=85, wobble=60,
                        phase=ph + 0.5, avoid=["pike"])
                 for side, at, ph in (("r", -640, 0.0), ("l", -450, 0.3), ("r", -260, 0.6), ("l", -80, 0.1),
                                      ("r", 100, 0.4), ("l", 280, 0.8), ("r", 460, 0.2), ("l", 640, 0.7))), [])
          + sum((current(c, "jellyfish", "t", x, 3.0, 0.2, 0.5, 35, wobble=40, phase=ph)
                 for x, ph in ((-750, 0.0), (-250, 0.5), (250, 0.25), (750, 0.75))), [])
          + swarm(c, "minnow", *lad(c, 0.5), rate=1.0, live=14, speed=80, sides="lr", fl=170, avoid=["pike"])
          + drifter(c, "jellyfish", 1.8, 4.0, 0.15, 2, 25, sides="t", frac=0.12)), anim=True,
      light="weed", look="fishweed", show=["pike"], tip=("The pike", "A pike lies in wait in the weed and snaps at anything smaller that "
                          "swims close. Give it room.", "pike")),
    L("fish3.xml", "Feeding frenzy: shoals pour in from both sides while shrimps and minnows stream across in turns, "
      "fry hatch in the weed in the corners, jellyfish drift down (the young ones are food) and pikes "
      "hunt in the open",
      (2000, 1450), (0, 0, 2600), "size", lambda c: (
          sum((current(c, "shrimp", side, at, 3.3, *lad(c, 0.1, 2.8), speed=90, wobble=70, phase=ph)
               + current(c, "minnow", side, at, 3.3, *lad(c, 0.1, 2.8), speed=95, wobble=60, phase=ph + 0.5)
               for side, at, ph in (("l", -620, 0.0), ("r", -440, 0.25), ("l", -260, 0.1), ("r", -85, 0.35),
                                    ("l", 95, 0.2), ("r", 270, 0.45), ("l", 450, 0.05), ("r", 620, 0.3))), [])
          + school(c, "minnow", [1 + 3.5 * k for k in range(24)], 4, "r", *lad(c, 0.2, 2.6), speed=100)
          + school(c, "shrimp", [3 + 3.5 * k for k in range(24)], 4, "l", *lad(c, 0.2, 2.6), speed=95)
          + sum((current(c, "jellyfish", "t", x, 2.2, 0.2, 0.5, 35, wobble=40, phase=ph)
                 for x, ph in ((-730, 0.0), (-245, 0.5), (245, 0.25), (730, 0.75))), [])
          + colony(c, "shrimp", [(-880, 620), (880, -620)], 4, 0.8, 0.2, 0.6, speed=20, fl=120)
          + colony(c, "minnow", [(880, 620), (-880, -620)], 4, 0.8, 0.2, 0.6, speed=20, fl=120)
          + drifter(c, "jellyfish", 2.0, 5.0, 0.25, 3, 35, sides="t", frac=0.15, dodgegoo=True)
          + hunter(c, "pike", 2.5, 7.5, 0.12, 2, 70, 300, 0.25, "lr", out=20)), anim=True,
      light="deep", look="fishdeep", show=["shrimp", "minnow"]),
    # --- The lawn: things leave ---------------------------------------------------------------------
    L("grass1.xml", "Seeds blow away: seed heads ripen at the ends of the furrows and the wind takes them after a "
      "while, so eat them while they lie; the wind carries seeds across, snails creep round the beds, frogs "
      "hop through",
      (G1.w, G1.h), (0, 300, 2600), "size", lambda c: (
          colony(c, "seed", GRASS1_HEADS, 5, 1.0, 0.15, 0.45, speed=5, out=7)
          + bands(c, [("seed", 0.2, 0.6)], "l", [-500, -170, 170, 500], 2.8, 70, wobble=50)
          + bands(c, [("frog", 0.3, 0.7)], "b", [-600, -150, 300, 700], 2.4, 55, wobble=80, fl=170)
          + sum((beat(c, ["snail"], 8, "oval", G1.at(i, j), 160, 120, 12, 0.25, 0.6, rate=1.0, fl=0)
                 for i, j in GRASS1_BEDS), [])
          + bunch(c, [("snail", 0.25, 0.6), ("frog", 0.3, 0.6)],
                       [(-300, -150), (350, 120), (-50, 450), (-500, 150), (450, -250)], 3, 1.2)
          + herd(c, "snail", 6, *lad(c, 0.35), at=(480, -200), radius=220, speed=10, rest="graze", fl=0)
          + bunch(c, [("snail", *lad(c, 0.45)), ("seed", *lad(c, 0.3))],
                       [(250, -380), (620, -180), (-520, -380)], 2, 1.0)
          + bunch(c, [("seed", 0.15, 0.45), ("snail", 0.25, 0.6)], [(0, -130), (0, 130)], 2, 1.0)
          + swarm(c, "frog", *lad(c, 0.75), rate=0.4, live=4, speed=60, sides="b", fl=200, out=12)),
      show=["seed"], light="noon",
      marks=network(G1, "furrow", row_cells(1, 1, 5)) + network(G1, "furrow", row_cells(3, 1, 5))
      + [mark("flowerbed", i, j) for i, j in GRASS1_BEDS]),
    L("grass2.xml", "The owl swoops in from the sky: be big enough, or far away, when it comes; seed heads roll "
      "down the slope in lines, snails graze, frogs hop up from the pond and mice pour out of their hole",
      (G1.w, G1.h), (-500, -250, 2600), "size", lambda c: (
          rows(c, "seed", "l", -500, 4.5, 3, 70, 0.15, 0.45, 55, wobble=40)
          + rows(c, "seed", "r", 40, 4.5, 3, 70, 0.15, 0.5, 55, wobble=50, phase=0.5)
          + rows(c, "seed", "r", 400, 4.5, 3, 70, 0.15, 0.5, 55, wobble=50, phase=0.25)
          + bands(c, [("frog", 0.3, 0.7)], "b", [GRASS2_POND[0] + dx for dx in (-160, -20, 120, 230)], 2.4, 60,
                  wobble=100, fl=180)
          + bunch(c, [("snail", 0.25, 0.6), ("mouse", 0.3, 0.6)],
                       [(-600, 350), (500, 400), (600, -350), (-100, 150), (100, -450), (-600, -350)], 3, 1.0)
          + herd(c, "snail", 14, 0.25, 0.6, at=(0, 0), radius=780, speed=12, rest="graze", fl=0)
          + beat(c, ["snail"], 12, "eight", (0, 100), 800, 450, 14, 0.25, 0.6, rate=0.6, fl=0)
          + nest(c, "mouse", G1.at(*GRASS2_HOLE), [0, 6, 12, 18, 24, 30, 36], 5, 0.3, 0.8, speed=60, fl=180)
          + bunch(c, [("snail", *lad(c, 0.45)), ("frog", *lad(c, 0.4))], [(460, -80), (-720, 120)], 2, 1.0,
                       fl=100)
          + swarm(c, "snail", *lad(c, 0.35), rate=0.5, live=6, speed=30, sides="lrb", fl=0)
          + swarm(c, "mouse", *lad(c, 0.7), rate=0.5, live=5, speed=90, sides="rt", fl=210, out=15)
          + lane(c, "owl", 2.5, 4.0, [(-1000, -480), (1000, -480)], 130, [], spaced=[0.05])
          + swooper(c, "owl", 2.5, 5.5, [20, 40], [(-1150, -700), (-700, -560), (-250, -520)], 80, 300, 0.3,
                    out=12)),

      show=["owl"], light="haze",
      marks=[mark("pond", 3, 4), mark("pond", 4, 4, fx=True), mark("mousehole", *GRASS2_HOLE)],
      tip=("The owl", "The owl swoops down to eat anything smaller than itself. When it comes, get away.", "owl")),
    L("grass3.xml", "A tidy patch: eat every last thing on it, down to the slowest snail",
      (G3.w, G3.h), (250, 120, 2250), "all", lambda c: (
          scatter_food(c, "seed", [(150, 200), (350, 40), (400, 250), (-50, 260)], 0.3, 0.7)
          + line_heaps(c, "snail", [(-150, 200), (-350, -40), (80, -150), (-380, 250)], 1, 0, 0.75, 1.2, rest="graze",
                       speed=12)
          + line_heaps(c, "frog", [(-250, -150), (300, -160), (-60, 60)], 1, 0, 1.4, 2.3, rest="graze", speed=20)),
      growth=0.42, food=0, show=["seed", "snail"], light="shade", laid=True,
      marks=network(G3, "hedge", row_cells(0, 0, 3)) + [mark("flowerbed", 1, 1), mark("flowerbed", 3, 2)],
      tip=("A tidy patch", "Eat every last thing on the patch to finish, down to the slowest snail.", "snail")),
    L("grass4.xml", "Mice dart round the hedge on a fast run: cut them off as they pass; snails creep the same way "
      "slowly and keep to their nooks, seeds blow along the hedge and frogs hop across: grow on them first",
      (G1.w, G1.h), (-600, 250, 2700), "size", lambda c: (
          patrol(c, "mouse", 8, *lad(c, 0.5), shape="oval", at=(0, 0), rx=760, ry=210, speed=150)
          + bands(c, [("seed", 0.15, 0.45)], "l", [-120, 120, 430], 1.9, 65, wobble=40)
          + colony(c, "snail", HEDGE4_NOOKS, 5, 1.6, 0.25, 0.6, speed=8)
          + beat(c, ["snail"], 14, "oval", (0, 0), 760, 210, 14, 0.25, 0.6, rate=0.8, fl=0)
          + herd(c, "snail", 6, *lad(c, 0.3), at=(500, -380), radius=200, speed=8, rest="graze", fl=0)
          + bands(c, [("frog", 0.3, 0.7)], "b", [-700, -250, 150, 650], 2.4, 65, wobble=80, fl=190)
          + bunch(c, [("mouse", 0.3, 0.6), ("frog", 0.3, 0.6)], [(-500, -400), (200, 420)], 3, 0.8, fl=120)
          + bunch(c, [("snail", *lad(c, 0.45)), ("frog", *lad(c, 0.4))], [(-620, 180), (350, -230)], 3, 1.0,
                       fl=100)
          + swarm(c, "frog", *lad(c, 0.45), rate=0.6, live=6, speed=75, sides="lr", fl=190, avoid=["owl"])
          + hunter(c, "owl", 2.5, 6.5, 0.1, 1, 70, 320, 0.35, "t", out=25)),
      show=["mouse"], light="evening", marks=network(G1, "hedge", row_cells(2, 1, 5)),
      tip=("Mice", "A mouse runs round the hedge faster than you. Wait on its path and meet it there.", "mouse")),
    L("grass5.xml", "Windy day: gusts blow lines of seeds across the lawn; meet each gust, while the snails "
      "creep round their beds too slowly to get away and the frogs hop off",
      (1900, 1400), (0, 0, 2800), "size", lambda c: (
          formation(c, "seed", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45], "l", 7,
                    *lad(c, 0.1, 2.6), speed=130, spacing=60, at=-150, wobble=200, fl=0)
          + formation(c, "seed", [1.5, 7.5, 13.5, 19.5, 25.5, 31.5, 37.5, 43.5], "l", 5, *lad(c, 0.3, 2.5),
                      speed=120, spacing=60, at=350, wobble=150, fl=0)
          + bands(c, [("seed", 0.15, 0.45)], "l", [-520, 60, 560], 2.2, 90, wobble=80)
          + colony(c, "snail", [G5.at(i, j) for i, j in GRASS5_BEDS], 4, 1.2, 0.25, 0.6, speed=6)
          + trail(c, "snail", oval(0, 0, 780, 540, 10), 20, 2.5, 0.25, 0.6, 12, closed=True, prefill=14, fl=0)
          + bunch(c, [("snail", 0.25, 0.6), ("mouse", 0.3, 0.6), ("frog", *lad(c, 0.4))],
                       [(560, 380), (-650, 120)], 3, 2.0)
          + bunch(c, [("snail", 0.25, 0.6), ("frog", *lad(c, 0.4))], [G5.at(1, 0), G5.at(4, 4)], 4, 2.0)
          + herd(c, "frog", 12, 0.3, 0.8, at=(0, 0), radius=700, speed=20, rest="graze", fl=160, out=28)
          + bands(c, [("frog", 0.3, 0.8)], "b", [-650, 0, 650], 2.4, 65, wobble=90, fl=180)
          + wave(c, "frog", [3 + 6 * k + 0.4 * j for k in range(7) for j in range(3)], "b", 0.3, 0.9, speed=70,
                 stay=10, fl=180)
          + stream(c, "mouse", 0.3, 0.7, rate=1.3, live=13, speed=80, side="l", fl=190)
          + swooper(c, "owl", 2.5, 6.0, [20, 40], [(-1200, -900), (-700, -400), (-200, -250)], 90, 330, 0.25)),
      show=["seed"], light="storm", marks=[mark("flowerbed", i, j) for i, j in GRASS5_BEDS + [(4, 4)]],
      tip=("Gusts", "The wind blows lines of seeds across the lawn. Wait in their path and eat "
                          "the whole line.", "seed")),
    L("grass6.xml", "Dusk: owls hunt the lawn while the frogs hop off from them and from you; the first owl "
      "glides over before the hunt begins",
      (1900, 1400), (800, -450, 2800), "size", lambda c: (
          lane(c, "owl", 2.5, 4.0, [(1100, -600), (-1100, -600)], 170, [0.3])
          + bands(c, [("seed", 0.15, 0.45)], "r", [-450, -100, 250, 550], 2.4, 60, wobble=80)
          + herd(c, "snail", 12, 0.25, 0.6, at=(0, 0), radius=700, speed=12, rest="graze", fl=0)
          + colony(c, "snail", [(-650, -400), (-300, 450), (500, 300), (700, -200)], 4, 0.8, 0.25, 0.6, speed=8)
          + bands(c, [("frog", 0.3, 0.8)], "l", [-350, 0, 350], 2.4, 70, wobble=120, fl=200)
          + swarm(c, "frog", *lad(c, 0.35), rate=1.0, live=10, speed=85, sides="lb", fl=200, avoid=["owl"], out=16)
          + bunch(c, [("mouse", 0.3, 0.6), ("seed", 0.15, 0.45)], [(-500, 100), (300, -150), (-450, -400)], 3,
                       0.8, fl=120)
          + bunch(c, [("snail", *lad(c, 0.4)), ("mouse", *lad(c, 0.35))], [(480, 350), (-780, -220)], 3, 1.0,
                       fl=100)
          + swarm(c, "mouse", *lad(c, 0.7), rate=0.6, live=7, speed=120, sides="rt", fl=230, period=0.2)
          + stream(c, "snail", 0.3, 0.8, rate=0.8, live=8, speed=25, side="t")
          + swooper(c, "owl", 2.5, 6.0, [22], [(-1300, -700), (-700, -400), (-100, -300)], 85, 300, 0.3, out=16)
          + hunter(c, "owl", 2.5, 7.5, 0.08, 1, 75, 320, 0.25, "lb", minperiod=14)),
      show=["owl"], light="dusk"),
    # --- The city: traffic --------------------------------------------------------------------------
    L("city1.xml", "Pigeons come to be fed: they walk right up to a goo bigger than they are and flocks drop "
      "onto the square; puppies play round the fountain and bicycles ride round the park's path",
      (C1.w, C1.h), (0, 130, 2800), "size", lambda c: (
          tame(c, "pigeon", *lad(c, 0.05, 3.0), rate=0.8, live=6, speed=50, reach=420)
          + tame(c, "woodpigeon", *lad(c, 0.05, 3.0), rate=0.7, live=5, speed=50, reach=420)
          + tame(c, "dove", *lad(c, 0.05, 3.0), rate=0.7, live=5, speed=50, reach=420)
          + placed(c, "pigeon", [(-260, -150), (240, 160)], 0.2, 0.5)
          + placed(c, "woodpigeon", [(250, -180), (0, -250)], 0.2, 0.5)
          + landing(c, ["dove", "woodpigeon", "pigeon"], [6, 14, 22, 30, 38], 6,
                    [(-940, -640), (-800, -560), (-660, -500)], 0.2, 0.5, speed=120, stay=12)
          + landing(c, ["pigeon", "dove", "woodpigeon"], [2, 8, 15, 22, 29], 6, [(940, 640), (800, 560), (660, 500)],
                    0.2, 0.5, speed=120, stay=12)
          + colony(c, "dog", [C1.at(3, 2)], 5, 1.5, 0.25, 0.6, speed=20, fl=100)
          + landing(c, ["pigeon", "woodpigeon"], [4, 12, 20, 28, 36], 6, [(0, -800), (20, -400), (60, -90)], 0.2, 0.5,
                    speed=120, stay=12)
          + herd(c, "dog", 6, 0.3, 0.7, at=(430, -220), radius=200, speed=30, rest="graze", fl=100)
          + city_traffic(c, ["pigeon", "dove", "woodpigeon"], "b", 0, 1.3, 0.2, 0.5, 80)
          + beat(c, ["dog"], 8, "clover", (0, 0), 480, 320, 30, 0.25, 0.6, rate=0.6, fl=120)
          + swarm(c, "dog", *lad(c, 0.5), rate=0.5, live=5, speed=60, sides="lr", fl=170, fromall=True,
                  dont=[("dog", "all"), ("pigeon", "all"), ("woodpigeon", "all"), ("dove", "all")])
          + beat(c, ["bicycle"], 12, loop_way(C1, 1, 1, 5, 3, cut=127), (0, 0), 0, 0, 70, 0.3, 0.8, rate=0.8,
                 fl=140)
          + formation(c, "bicycle", [3, 9, 15, 21, 27, 33, 39], "l", 4, *lad(c, 0.3, 2.5), speed=110, spacing=80,
                      at=C1.y(1), fl=0)
          + formation(c, "bicycle", [1, 7, 13, 19, 25, 31, 37], "r", 4, 0.3, 0.8, speed=100, spacing=80,
                      at=C1.y(3), fl=0)
          + lanes(c, [("l", -470, "bicycle", 0.3, 0.7), ("t", -600, "dog", 0.25, 0.6),
                      ("r", 470, "bicycle", 0.3, 0.7), ("b", 600, "dog", 0.25, 0.6),
                      ("r", -540, "woodpigeon", 0.2, 0.5), ("l", 540, "dove", 0.2, 0.5)], 1.0, 70, fl=110)
          + city_late(c, ["bicycle", "dog"], [13, 19, 25, 31], "l", [520, -300], 4, 0.4, 1.1, 100)
          + city_late(c, ["dog", "bicycle"], [16, 22, 28, 34], "r", [330, -520], 4, 0.4, 1.1, 100)),
      show=["pigeon"], light="noon",
      marks=network(C1, "path", loop_cells(1, 1, 5, 3)) + [mark("parklawn", 2, 2), mark("parklawn", 4, 2),
                                                             mark("fountain", 3, 2)]),
    L("city2.xml", "The ring road: cars lap the block and never swerve; step into the traffic once you are big; "
      "pigeons are fed on the square inside the ring, dogs walked round the block, bicycles ride the streets",
      (C9.w, C9.h), (-600, -200, 2800), "size", lambda c: (
          ring_road(c, ["car", "bluecar", "greencar"], 9, (0, 0), 0, 0, 140, *lad(c, 0.7),
                    shape=loop_way(C9, 1, 1, 7, 4, cut=127))
          + colony(c, "dove", [(-420, -150), (0, 220)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + colony(c, "pigeon", [(380, 150), (60, -200)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + landing(c, ["woodpigeon", "pigeon"], [5, 13, 21, 29, 37], 6, [(-380, -840), (-440, -500), (-420, -150)],
                    0.2, 0.5, speed=120, stay=12)
          + city_traffic(c, ["dove", "woodpigeon", "pigeon"], "b", 420, 2.4, 0.2, 0.5, 80)
          + herd(c, "dog", 8, 0.3, 0.7, at=(0, 0), radius=600, speed=35, rest="graze", fl=110)
          + beat(c, ["dog"], 10, "box", (0, 0), 980, 520, 35, 0.3, 0.7, rate=0.6, fl=120)
          + bands(c, [("bicycle", 0.3, 0.6)], "l", [C9.y(5) + KEEP_LEFT], 1.3, 90, fl=150)
          + bands(c, [("dog", 0.3, 0.6)], "r", [-650], 1.3, 90, fl=150)

          + city_traffic(c, ["bluecar", "greencar", "car"], "l", C9.y(5) - KEEP_LEFT, 1.6, 0.3, 0.6, 80, strict=True)
          + city_traffic(c, ["car", "bluecar", "greencar"], "r", C9.y(2) + KEEP_LEFT, 1.6, 0.3, 0.6, 80, strict=True)
          + city_traffic(c, ["greencar", "car", "bluecar"], "l", C9.y(2) - KEEP_LEFT, 1.6, 0.3, 0.6, 80, strict=True)

          + lanes(c, [("r", 250, "bicycle", 0.3, 0.6)], 1.6, 80)
          + formation(c, "bicycle", [2, 8, 14, 20, 26, 32, 38, 44], "t", 4, *lad(c, 0.25, 2.5), speed=110,
                      spacing=80, at=-450, fl=150)

          + hunter(c, "bus", 2.5, 5.5, 0.1, 1, 70, 280, 0.6, "lr", out=20)
          + colony(c, "dog", [(560, -250)], 4, 1.0, 0.3, 0.7, speed=15, fl=110)
          + city_late(c, ["bicycle", "dog"], [8, 12, 16, 20, 24, 28, 32, 36], "r", [-640, -250], 4, 0.4, 1.1, 100)
          + city_late(c, ["dog", "bicycle"], [12, 16, 20, 24, 28, 32, 36], "l", [520], 4, 0.4, 1.1, 100)
          + tame(c, "dog", 0.6, 1.4, rate=0.8, live=5, speed=60, reach=700)),

      show=["car"], light="afternoon", marks=streets(C9, loop_cells(1, 1, 7, 4) + row_cells(2, 0, 8), row_cells(5, 0, 8)),
      tip=("The ring road", "Cars lap the block and never swerve. Once you are bigger than a car, eat it.", "car")),
    L("city3.xml", "Catch the police: police cars race in along the streets one after another with their sirens on "
      "and run from you; eat five",
      (C9.w, C9.h), (750, 250, 2900), ("specials", 5), lambda c: (
          chase(c, "policecar", [0, 6, 1.5, 18, 3.5, 30, 12, 42, 24, 54, 36, 66, 48, 78, 60, 90],
                [[(1100, C9.y(4) + KEEP_LEFT), (800, C9.y(4) + KEEP_LEFT), (300, C9.y(4) + KEEP_LEFT),
                  (60, C9.y(4) + KEEP_LEFT)],
                 [(-KEEP_LEFT, -900), (-KEEP_LEFT, -500), (-KEEP_LEFT, -100), (-KEEP_LEFT, 150)]],
                0.8, 1.5, 170)
          + landing(c, ["dove", "pigeon"], [3, 11, 18, 26, 33], 6, [(1240, -120), (950, 120), (720, 250)],
                    0.2, 0.5, speed=130, stay=12)
          + landing(c, ["woodpigeon", "pigeon"], [8, 23, 38], 6, [(-1240, 300), (-900, 200), (-600, 120)],
                    0.2, 0.5, speed=130, stay=12)
          + colony(c, "pigeon", [(-700, 250), (700, -580), (1000, -100), (-1000, -620), (1000, 620)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + colony(c, "dove", [(-250, -560), (200, 150)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + colony(c, "woodpigeon", [(-850, -200)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + lanes(c, [("t", -500, "dog", 0.3, 0.6), ("b", 450, "bicycle", 0.3, 0.6)], 1.6, 80)
          + herd(c, "dog", 8, 0.3, 0.7, at=(250, 560), radius=220, speed=35, rest="graze", fl=110)
          + herd(c, "dog", 12, 0.3, 0.7, at=(0, 0), radius=800, speed=35, rest="graze", fl=110)
          + bands(c, [("bicycle", 0.3, 0.6), ("dog", 0.3, 0.6)], "l", [-600, 100, 650], 1.6, 90, fl=150)
          + city_traffic(c, ["car", "bluecar", "greencar"], "r", C9.y(1) + KEEP_LEFT, 1.6, 0.3, 0.6, 90, strict=True)
          + city_traffic(c, ["greencar", "car", "bluecar"], "l", C9.y(4) - KEEP_LEFT, 1.6, 0.3, 0.6, 90, strict=True)
          + swarm(c, "bicycle", 0.3, 0.8, rate=0.8, live=8, speed=90, sides="tb", fl=170)
          + formation(c, "bicycle", [4, 10, 16, 22, 28, 34, 40, 46, 52], "r", 4, *lad(c, 0.25, 2.5), speed=110,
                      spacing=80, at=300, fl=0)
          + hunter(c, "bus", 2.5, 6.0, 0.1, 1, 75, 300, 0.5, "t")
          + city_late(c, ["dog", "dove", "dog", "pigeon"], [5, 11, 17, 23, 29], "t", [820, -950], 4, 0.4, 1.1, 90,
                      fl=150)
          + tame(c, "dove", 0.6, 1.4, rate=0.8, live=6, speed=60, reach=900)),
      show=["policecar"], light="night",
      marks=streets(C9, row_cells(1, 0, 8) + row_cells(4, 0, 8) + col_cells(4, 0, 5)),
      tip=("Catch the police", "Police cars race in one after another with their sirens on. They run from you: "
           "eat five to win.", "policecar")),
    L("city4.xml", "Rush hour: files of cars pour in from the left along the carriageway and leave on the right; "
      "pigeons on the traffic island, dogs walked along the pavements, houses to finish on",
      (C10.w, C10.h), (-900, 0, 2900), "size", lambda c: (
          convoy(c, ["car", "bluecar", "greencar"], [1, 7, 13, 19, 25, 31, 37, 43, 49, 55], "l", 5, *lad(c, 0.55),
                 speed=150, spacing=150, at=C10.y(2) - KEEP_LEFT, fl=0)
          + convoy(c, ["greencar", "car", "bluecar"], [4, 10, 16, 22, 28, 34, 40, 46, 52, 58], "l", 5, *lad(c, 0.6),
                   speed=140, spacing=150, at=C10.y(3) - KEEP_LEFT, fl=0)
          + colony(c, "pigeon", [(-350, 0), (450, 0), (1000, 0)], 4, 1.0, 0.2, 0.5, speed=10, fl=110)
          + colony(c, "dove", [(50, 0), (850, 0)], 4, 1.0, 0.2, 0.5, speed=10, fl=110)
          + landing(c, ["woodpigeon", "dove", "pigeon"], [4, 16, 28, 40], 6, [(0, -760), (-100, -400), (-150, 0)],
                    0.2, 0.5, speed=120, stay=12)
          + bands(c, [("dog", 0.3, 0.6)], "r", [-380], 2.0, 60, fl=150)
          + bands(c, [("dog", 0.3, 0.6)], "l", [400], 2.0, 60, fl=150)
          + colony(c, "woodpigeon", [(-700, -650), (0, -650), (700, -650), (-700, 650), (0, 650), (700, 650)], 3,
                   1.0, 0.2, 0.5, speed=10, fl=110)
          + lanes(c, [("r", 560, "bicycle", 0.3, 0.8), ("l", -560, "bicycle", 0.3, 0.8)], 1.5, 95)
          + tame(c, "dog", 0.3, 0.9, rate=0.6, live=3, speed=60, reach=300, sides="tb")
          + city_traffic(c, ["dove", "pigeon", "woodpigeon"], "t", -450, 1.6, 0.2, 0.5, 80)
          + lanes(c, [("b", 450, "bicycle", 0.3, 0.6)], 1.6, 80)
          + lurker(c, "house", [(300, -420), (900, 420), (-300, 420)], *lad(c, 0.95), reach=0, speed=0)
          + lane(c, "bus", 2.5, 5.0, [(1400, C10.y(3) + KEEP_LEFT), (-1400, C10.y(3) + KEEP_LEFT)], 120, [22, 47, 72])
          + city_late(c, ["dog", "bicycle"], [6, 12, 18, 24, 30], "t", [-950, 950], 4, 0.4, 1.1, 90)
          + city_late(c, ["bicycle", "dog"], [3, 9, 15, 21, 27, 33], "b", [-600, 550], 4, 0.4, 1.1, 90)
          + landing(c, ["dove", "pigeon", "woodpigeon"], [3, 15, 27, 39], 6, [(1240, 760), (900, 560), (620, 420)],
                    0.2, 0.5, speed=120, stay=12)),
      show=["car"], light="shade", marks=streets(C10, row_cells(2, 0, 9), row_cells(3, 0, 9)),
      tip=("Rush hour", "Files of cars pour through. They will not stop for you: eat them once you are bigger.",
           "car")),
    L("city5.xml", "Buses stop for nobody: two buses drive their beat round the blocks; bicycles dodge them, and so "
      "should you; pigeons wait at the bus stops",
      (C9.w, C9.h), (0, -500, 3000), "size", lambda c: (
          lane(c, "bus", 3.0, 6.0, loop_way(C9, 1, 1, 7, 4, cut=127), 130, [], closed=True, bent=False,
               spaced=[0.15, 0.65])
          + colony(c, "woodpigeon", [(C9.x(2), C9.y(1) + 100), (C9.x(6), C9.y(4) - 100)], 5, 1.0, 0.2, 0.5,
                   speed=10, fl=110)
          + colony(c, "pigeon", [(C9.x(6), C9.y(1) + 100), (C9.x(2), C9.y(4) - 100), (-250, 0)], 5, 1.0, 0.2, 0.5,
                   speed=10, fl=110)
          + landing(c, ["dove", "pigeon"], [4, 19, 34], 6, [(250, -880), (250, -600), (260, -250)],
                    0.2, 0.5, speed=120, stay=12)
          + herd(c, "bicycle", 12, 0.3, 0.8, at=(0, 0), radius=850, speed=50, rest="graze", fl=150)
          + swarm(c, "bicycle", 0.3, 0.9, rate=1.0, live=8, speed=100, sides="lr", fl=190, avoid=["bus"])
          + swarm(c, "bicycle", *lad(c, 0.4), rate=0.5, live=5, speed=100, sides="lr", fl=190, avoid=["bus"])
          + rows(c, "bicycle", "l", -650, 2.5, 2, 80, 0.3, 0.6, 85, avoid=["bus"])
          + rows(c, "bicycle", "r", 680, 2.5, 2, 80, 0.3, 0.6, 85, avoid=["bus"], phase=0.5)
          + rows(c, "bicycle", "r", 300, 2.5, 2, 80, 0.4, 1.0, 95, avoid=["bus"], phase=0.2)
          + city_traffic(c, ["car", "greencar", "bluecar"], "t", -KEEP_LEFT, 1.8, 0.3, 0.6, 85, strict=True)
          + city_traffic(c, ["bluecar", "car", "greencar"], "b", KEEP_LEFT, 1.8, 0.3, 0.6, 85, strict=True)
          + colony(c, "dove", [(250, -250), (-650, 0)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + tame(c, "pigeon", 0.2, 0.5, rate=0.6, live=4, speed=50, reach=380)
          + herd(c, "dog", 12, 0.3, 0.8, at=(0, 100), radius=600, speed=35, rest="graze", fl=110)
          + bands(c, [("dog", 0.3, 0.6)], "t", [-600, 650], 1.6, 55, fl=140)
          + swarm(c, "dog", 0.3, 0.9, rate=1.0, live=8, speed=70, sides="tb", fl=170)
          + city_late(c, ["dog", "pigeon", "dog", "woodpigeon"], [8, 12, 16, 20, 24, 28], "l", [-720, 620], 4, 0.4,
                      1.1, 110)
          + city_late(c, ["woodpigeon", "dog", "pigeon", "dog"], [10, 15, 20, 25, 30], "r", [-250], 4, 0.4, 1.1,
                      110)
          + city_late(c, ["dog", "woodpigeon", "bicycle"], [6, 11, 16, 21, 26, 31], "t", [-900], 4, 0.4, 1.1, 110)
          + colony(c, "woodpigeon", [(700, -600), (600, 250), (-700, -600), (-600, 560)], 4, 1.0, 0.2, 0.5, speed=10,
                   fl=110)
          + tame(c, "dog", 0.6, 1.4, rate=0.5, live=4, speed=55, reach=500)
          + beat(c, ["dog"], 10, "box", (0, 0), 640, 265, 45, 0.3, 0.6, rate=0.6, fl=120)),
      show=["bus"], light="storm",
      marks=[m for m in streets(C9, loop_cells(1, 1, 7, 4) + col_cells(4, 0, 5))
             if (m[1], m[2]) not in ((2, 1), (6, 1), (2, 4), (6, 4))]
      + [mark("busstop", 2, 1), mark("busstop", 6, 1), mark("busstop", 2, 4, fy=True),
         mark("busstop", 6, 4, fy=True)],
      tip=("Buses", "Buses drive their beat and eat anything smaller in their way. Cross behind them.", "bus")),
    L("city6.xml", "Walkies: dogs are walked round the park on its two paths and slip the lead when you come near; "
      "pigeons drop onto the lawns, bicycles ride the paths, cars keep to the streets on either side",
      (C9.w, C9.h), (500, 300, 3000), "size", lambda c: (
          patrol(c, "dog", 14, *lad(c, 0.25), shape=loop_way(C9, 1, 1, 3, 4, cut=127), at=(0, 0), rx=0, ry=0,
                 speed=70)
          + patrol(c, "dog", 8, 0.3, 0.7, shape=loop_way(C9, 5, 1, 7, 4, cut=127), at=(0, 0), rx=0, ry=0, speed=50)
          + beat(c, ["dog"], 10, "eight", (0, 30), 850, 420, 45, 0.25, 0.6, rate=0.7, fl=130)
          + herd(c, "dog", 6, 0.3, 0.7, at=(0, 250), radius=200, speed=35, rest="graze", fl=110)
          + landing(c, ["pigeon", "dove"], [2, 8, 14, 20, 26, 32, 38], 6, [(-1240, 700), (-900, 500), (-508, 200)],
                    0.2, 0.5, speed=120, stay=10)
          + landing(c, ["woodpigeon", "pigeon"], [8, 14, 20, 26, 32], 6, [(1240, -700), (900, -500), (508, -200)],
                    0.2, 0.5, speed=120, stay=10)
          + landing(c, ["dove", "woodpigeon"], [5, 11, 17, 23, 29, 35], 6, [(-1240, -700), (-900, -500), (-508, -300)],
                    0.2, 0.5, speed=120, stay=10)
          + colony(c, "dove", [(-508, -254), (508, 254)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + colony(c, "pigeon", [(0, 400), (0, -400)], 5, 1.0, 0.2, 0.5, speed=10, fl=110)
          + bands(c, [("bicycle", 0.3, 0.6)], "t", [C9.x(1), C9.x(4), C9.x(7)], 1.3, 90, fl=150)
          + city_traffic(c, ["bluecar", "car"], "l", C9.y(0) - KEEP_LEFT + 10, 1.8, 0.3, 0.6, 90,
                         strict=True)
          + city_traffic(c, ["car", "bluecar"], "r", C9.y(5) + KEEP_LEFT - 10, 1.8, 0.3, 0.6, 90,
                         strict=True)
          + city_traffic(c, ["woodpigeon", "dove", "pigeon"], "l", 20, 1.3, 0.2, 0.5, 80)
          + tame(c, "dove", 0.2, 0.5, rate=0.6, live=4, speed=50, reach=380)
          + swarm(c, "bicycle", 0.3, 0.8, rate=1.0, live=8, speed=90, sides="tb", fl=170)
          + formation(c, "bicycle", [3, 9, 15, 21, 27, 33, 39, 45], "l", 4, 0.3, 0.8, speed=100, spacing=80,
                      at=C9.y(4), fl=0)
          + stream(c, "bicycle", *lad(c, 0.55), rate=0.5, live=5, speed=110, side="r")
          + convoy(c, ["car", "bluecar"], [6, 20, 34, 48], "l", 2, *lad(c, 0.8), speed=120, spacing=160,
                   at=C9.y(0) + KEEP_LEFT - 10, fl=0)
          + convoy(c, ["bluecar", "car"], [13, 27, 41, 55], "r", 2, *lad(c, 0.8), speed=120, spacing=160,
                   at=C9.y(5) - KEEP_LEFT + 10, fl=0)
          + lanes(c, [("b", -380, "dog", 0.3, 0.6), ("t", 380, "dog", 0.3, 0.6), ("t", -900, "dog", 0.3, 0.6),
                      ("b", 900, "dog", 0.3, 0.6)], 1.8, 55, fl=120)
          + lane(c, "bus", 2.5, 5.5, [(-1300, C9.y(5) + KEEP_LEFT - 10), (1300, C9.y(5) + KEEP_LEFT - 10)], 120,
                 [20, 44, 68])
          + city_late(c, ["bicycle", "pigeon", "bicycle", "dove"], [11, 17, 23, 29], "t", [880, -700], 4, 0.4, 1.1,
                      90)
          + city_late(c, ["dove", "bicycle"], [13, 19, 25, 31], "b", [600], 4, 0.4, 1.1, 90)
          + tame(c, "woodpigeon", 0.6, 1.4, rate=0.5, live=4, speed=55, reach=500)
          + city_late(c, ["pigeon", "bicycle", "dove", "bicycle"], [14, 20, 26, 32], "r", [-300, 300], 4, 0.4, 1.1,
                      90)
          + city_late(c, ["dog", "bicycle", "pigeon"], [10, 16, 22, 28, 34], "l", [-460, 470], 4, 0.4, 1.1, 90)),
      show=["dog"], light="twilight",
      marks=streets(C9, row_cells(0, 0, 8), row_cells(5, 0, 8))
      + network(C9, "path", loop_cells(1, 1, 3, 4)) + network(C9, "path", loop_cells(5, 1, 7, 4))
      + [mark("parklawn", i, j) for i in (2, 4, 6) for j in (2, 3)] + [mark("parklawn", 4, 1), mark("parklawn", 4, 4)],
      tip=("Walkies", "Dogs walk the park paths and slip the lead when you come near. Cut across the paths.", "dog")),
    L("city7.xml", "The old town: houses stand still in the blocks between the streets while buses hunt and police "
      "race through; pigeons roost round the houses; eat the houses last",
      (C9.w, C9.h), (-900, -600, 3100), "size", lambda c: (
          placed(c, "house", CITY7_HOUSES, *lad(c, 0.85))
          + colony(c, "dove", CITY7_HOUSES[0::2], 5, 1.0, 0.2, 0.5, speed=12, fl=110)
          + colony(c, "pigeon", CITY7_HOUSES[1::2], 5, 1.0, 0.2, 0.5, speed=12, fl=110)
          + tame(c, "dog", 0.3, 0.9, rate=0.8, live=5, speed=70, reach=300)
          + tame(c, "dog", *lad(c, 0.3), rate=0.5, live=4, speed=70, reach=300)
          + herd(c, "bicycle", 10, 0.3, 0.8, at=(0, 0), radius=900, speed=50, rest="graze", fl=150)
          + bands(c, [("dog", 0.3, 0.6), ("bicycle", 0.3, 0.6)], "r", [-250, 250], 1.4, 70, fl=150)
          + lanes(c, [("l", -120, "bicycle", 0.3, 0.6), ("b", 450, "dog", 0.3, 0.6)], 1.7, 75, fl=110)
          + city_traffic(c, ["pigeon", "dove", "woodpigeon"], "t", -350, 1.8, 0.2, 0.5, 80)
          + city_traffic(c, ["car", "bluecar", "greencar"], "r", C9.y(1) + KEEP_LEFT, 1.6, 0.3, 0.6, 90, strict=True)
          + city_traffic(c, ["greencar", "bluecar", "car"], "l", C9.y(4) - KEEP_LEFT, 1.8, 0.3, 0.6, 90, strict=True)
          + formation(c, "bicycle", [2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42], "t", 4, *lad(c, 0.25, 2.5),
                      speed=100, spacing=80, at=C9.x(2) - KEEP_LEFT, fl=0)
          + formation(c, "policecar", [3, 15, 27, 39, 51], "l", 2, *lad(c, 0.5), speed=150, spacing=120,
                      at=C9.y(1) - KEEP_LEFT, fl=160)
          + hunter(c, "bus", 2.0, 4.5, 0.1, 1, 65, 250, 0.4, "rb", minperiod=12)
          + lanes(c, [("t", C9.x(6) - KEEP_LEFT, "bicycle", 0.3, 0.6), ("b", C9.x(2) + KEEP_LEFT, "bicycle", 0.3, 0.6)],
                  1.6, 80, fl=120)
          + colony(c, "woodpigeon", [(0, -620), (889, -620), (0, 620), (-889, 620)], 4, 1.0, 0.2, 0.5, speed=12, fl=110)
          + city_late(c, ["dog", "bicycle"], [6, 10, 14, 18, 22, 26, 30], "l", [-700, 700], 4, 0.4, 1.1, 90)),
      show=["house"], light="lamplight",
      marks=streets(C9, row_cells(1, 0, 8) + row_cells(4, 0, 8) + col_cells(2, 0, 5) + col_cells(6, 0, 5)),
      tip=("The old town", "Houses stand still and never run. Grow on the pigeons and dogs first: the houses are "
           "the last meal.", "house")),
    L("city8.xml", "The whole city: the ring road busy, streets crossing it, police on the run, buses hunting every "
      "street",
      (C10.w, C10.h), (0, 500, 3200), "size", lambda c: (
          ring_road(c, ["car", "bluecar", "greencar"], 9, (0, 0), 0, 0, 150, *lad(c, 0.55),
                    shape=loop_way(C10, 1, 1, 8, 4, cut=127))
          + nest(c, "pigeon", (-300, 220), [0, 5, 10, 15, 20, 25, 30, 35], 2, 0.2, 0.5, speed=40, fl=150)
          + nest(c, "dove", (350, 220), [0.1, 5.1, 10.1, 15.1, 20.1, 25.1, 30.1, 35.1], 2, 0.2, 0.5, speed=40,
                 fl=150)
          + landing(c, ["woodpigeon", "dove"], [4, 16, 28, 40], 6, [(-1340, -500), (-900, -300), (-500, -260)],
                    0.2, 0.5, speed=130, stay=10)
          + herd(c, "dog", 8, 0.3, 0.7, at=(0, -150), radius=700, speed=35, rest="graze", fl=110)
          + herd(c, "dog", 4, 0.3, 0.7, at=(-700, 600), radius=200, speed=35, rest="graze", fl=110)
          + beat(c, ["dog", "bicycle"], 14, "box", (0, -100), 700, 380, 40, 0.3, 0.6, rate=0.6, fl=130)
          + bands(c, [("dove", 0.2, 0.5), ("bicycle", 0.3, 0.6)], "l", [-700, 650], 1.1, 90, fl=150)
          + city_traffic(c, ["greencar", "bluecar", "car"], "l", C10.y(2) - KEEP_LEFT, 1.6, 0.3, 0.6, 90, strict=True)
          + bands(c, [("dog", 0.3, 0.6), ("woodpigeon", 0.2, 0.5)], "t", [-1100, 1100], 1.1, 80, fl=150)
          + city_traffic(c, ["bluecar", "car", "greencar"], "r", C10.y(2) + KEEP_LEFT, 1.5, 0.3, 0.6, 90, strict=True)
          + lanes(c, [("l", -560, "bicycle", 0.3, 0.6), ("t", 450, "bicycle", 0.3, 0.6)], 1.3, 75)
          + city_traffic(c, ["pigeon", "woodpigeon", "dove"], "b", -450, 2.6, 0.2, 0.5, 80)
          + swarm(c, "policecar", *lad(c, 0.7), rate=0.5, live=5, speed=120, sides="tb", fl=230, period=0.2)
          + swarm(c, "bicycle", *lad(c, 0.3), rate=0.5, live=5, speed=110, sides="lr", fl=200, avoid=["bus"])
          + hunter(c, "bus", 2.5, 5.0, 0.06, 1, 55, 240, 0.5, "lrt", out=25, minperiod=14)
          + city_late(c, ["dog", "bicycle", "pigeon"], [6, 11, 16, 21, 26, 31], "t", [600, -520], 4, 0.4, 1.1, 90)
          + nest(c, "woodpigeon", (620, -600), [2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 32.5], 2, 0.2, 0.5, speed=40, fl=150)
          + nest(c, "dove", (-760, 560), [1.5, 6.5, 11.5, 16.5, 21.5, 26.5, 31.5], 2, 0.2, 0.5, speed=40, fl=150)
          + nest(c, "pigeon", (760, 520), [3.5, 8.5, 13.5, 18.5, 23.5, 28.5, 33.5], 2, 0.2, 0.5, speed=40, fl=150)
          + city_late(c, ["woodpigeon", "dog", "bicycle"], [8, 14, 20, 26, 32], "b", [1120, -1000], 4, 0.4, 1.1, 90)),
      show=["car"], light="dusk",
      marks=streets(C10, loop_cells(1, 1, 8, 4) + row_cells(2, 0, 9) + col_cells(5, 0, 5))),
    # --- The sky: lanes and updrafts --------------------------------------------------------------
    L("sky1.xml", "Updraft: bunches of balloons rise from below and float off the top; catch them on the way up; "
      "skeins of birds fly across, clouds drift by",
      (1400, 1800), (0, 400, 3100), "size", lambda c: (
          convoy(c, ["balloon", "blueballoon", "yellowballoon", "greenballoon"], [0, 5, 10, 15, 20, 25, 30, 35, 40],
                 "b", 6, *lad(c, 0.1, 2.8), speed=60, spacing=55, at=SKY1.x(4), wobble=40, fl=0)
          + bands(c, [("yellowballoon", 0.25, 0.6), ("greenballoon", 0.25, 0.6)], "b", [-560, 450], 2.9, 55,
                  wobble=50)
          + convoy(c, ["swallow", "gull"], [1.5, 9.5, 17.5, 25.5, 33.5, 41.5], "l", 6, 0.25, 0.6, speed=90,
                   spacing=55, at=-500, wobble=70, fl=0)
          + herd(c, "bird", 12, 0.25, 0.6, at=(0, 0), radius=550, speed=40, rest="graze", fl=120)
          + herd(c, "gull", 8, 0.25, 0.6, at=(250, 620), radius=220, speed=40, rest="graze", fl=120)
          + swarm(c, "swallow", 0.25, 0.6, rate=1.4, live=14, speed=80, sides="lr", fl=160)
          + bunch(c, [("cloud", 0.25, 0.6), ("greenballoon", 0.25, 0.6), ("gull", 0.25, 0.6)],
                       [(-350, -550), (300, -200), (-300, 250), (350, 550)], 3, 1.0)
          + sky_updraft(c, ["blueballoon", "balloon"], [SKY1.x(1)], 0.8, 8, 55, 0.25, 0.6)
          + bunch(c, [("cloud", *lad(c, 0.45)), ("swallow", *lad(c, 0.35))],
                      [(-520, 380), (300, 650), (250, -550), (-300, 100)], 3, 1.0)
          + bands(c, [("cloud", 0.3, 0.7)], "l", [-750, -250, 250, 750], 2.0, 40, wobble=60)
          + swarm(c, "gull", *lad(c, 0.5), rate=0.4, live=4, speed=90, sides="lr", fl=180)
          + wave(c, "cloud", [8, 20, 32, 44, 56, 68], "l", *lad(c, 0.85), speed=35, stay=25, fl=0)),
      light="noon", marks=rising(SKY1, 1) + rising(SKY1, 4), show=["balloon"]),
    L("sky2.xml", "Aeroplanes keep to their lanes: they cross the sky on straight lines at set times; slip between",
      (1300, 1700), (-350, 550, 3100), "size", lambda c: (
          lane(c, "plane", 3.0, 5.0, [(800, SKY2.y(4)), (-800, SKY2.y(4))], 200, [0.5, 24, 47, 70])
          + lane(c, "plane", 3.0, 5.0, [(-800, SKY2.y(6)), (800, SKY2.y(6))], 170, [12, 35, 58])
          + convoy(c, ["bird", "gull", "swallow"], [1, 7, 13, 19, 25, 31, 37, 43], "r", 5, *lad(c, 0.3, 2.5),
                   speed=80, spacing=50, at=600, wobble=60, fl=0)
          + bands(c, [("gull", 0.25, 0.6), ("swallow", 0.25, 0.6)], "l", [-800, -100, 650], 2.0, 90, fl=150)
          + convoy(c, ["balloon", "greenballoon"], [0, 6, 12, 18, 24, 30, 36, 42], "b", 5, 0.2, 0.5, speed=60,
                   spacing=55, at=-350, wobble=60, fl=0)
          + bands(c, [("yellowballoon", 0.2, 0.5), ("blueballoon", 0.2, 0.5)], "b", [-550, 550], 2.0, 55,
                  wobble=50)
          + swarm(c, "bird", 0.25, 0.6, rate=1.3, live=14, speed=70, sides="lr", fl=150)
          + bunch(c, [("gull", 0.25, 0.6), ("cloud", 0.25, 0.6), ("yellowballoon", 0.25, 0.6)],
                       [(-350, -450), (350, -100), (300, 550)], 3, 2.0)
          + bands(c, [("cloud", 0.3, 0.7)], "r", [-750, -250, 250, 700], 3.3, 40, wobble=60)
          + convoy(c, ["yellowballoon", "balloon", "blueballoon"], [12, 17, 22, 27, 32, 37], "l", 6, 0.2, 0.5,
                   speed=80, spacing=60, at=-450, wobble=100, fl=0)
          + convoy(c, ["greenballoon", "yellowballoon", "balloon"], [14, 19, 24, 29, 34, 39], "r", 6, 0.2, 0.5,
                   speed=80, spacing=60, at=250, wobble=100, fl=0)
          + swarm(c, "cloud", *lad(c, 0.75), rate=0.4, live=5, speed=35, sides="lr", fl=0)),
      light="aqua", marks=vapour_trail(SKY2, 4) + vapour_trail(SKY2, 6),
      show=["plane"], tip=("Aeroplanes", "Aeroplanes cross the sky on their lanes at set times and eat what is "
                           "in their way. Slip between them.", "plane")),
    L("sky3.xml", "Helicopters hover and dodge the planes; the planes hunt anything smaller, you included",
      (1500, 1800), (450, 0, 3200), "size", lambda c: (
          placed(c, "helicopter", [(250, -230), (780, 220)], *lad(c, 0.5))
          + swarm(c, "helicopter", *lad(c, 0.6), rate=1.0, live=9, speed=70, sides="t", fl=200, avoid=["plane"])
          + stream(c, "bird", 0.25, 0.7, rate=1.0, live=10, speed=90, side="l")
          + herd(c, "gull", 8, 0.25, 0.6, at=(0, 0), radius=650, speed=40, rest="graze", fl=120)
          + sky_updraft(c, ["yellowballoon", "blueballoon"], [-450, 250], 0.7, 6, 55, 0.25, 0.6)
          + bunch(c, [("balloon", 0.25, 0.6), ("cloud", 0.25, 0.6), ("gull", 0.25, 0.6)],
                       [(-400, -500), (200, 350), (-350, 450), (350, -350)], 2, 1.6)
          + bands(c, [("swallow", 0.25, 0.6), ("bird", 0.25, 0.6)], "l", [-750, 100, 650], 2.8, 80, fl=150)
          + bands(c, [("swallow", 0.25, 0.6), ("gull", 0.25, 0.6)], "r", [-600, 450], 2.5, 90, fl=150)
          + convoy(c, ["greenballoon", "yellowballoon"], [0, 5, 10, 15, 20, 25, 30, 35, 40], "b", 5, 0.2, 0.5,
                   speed=60, spacing=55, at=-400, wobble=70, fl=0)
          + bands(c, [("cloud", 0.3, 0.7)], "l", [-800, -300, 250, 750], 2.4, 40, wobble=60)
          + wave(c, "cloud", [1 + 2 * k for k in range(20)], "r", 0.3, 0.8, speed=35, stay=20, fl=0)
          + lane(c, "plane", 2.5, 4.0, [(900, SKY3.y(3)), (-900, SKY3.y(3))], 220, [0.2])
          + hunter(c, "plane", 2.5, 6.0, 0.05, 1, 90, 280, 0.4, "lr", minperiod=18)),
      light="thundery", marks=vapour_trail(SKY3, 3),
      show=["helicopter", "plane"], tip=("Helicopters", "Helicopters hover and make good eating, but the "
                                         "aeroplanes hunt you: watch the sky.", "helicopter")),
    L("sky4.xml", "The storm front: clouds roll in from the right in lines and the birds scatter before them",
      (1400, 1700), (0, -550, 3200), "size", lambda c: (
          formation(c, "cloud", [1, 15, 29, 43, 57], "r", 4, *lad(c, 0.55), speed=70, spacing=170, at=-760,
                    wobble=120, fl=0)
          + formation(c, "cloud", [8, 22, 36, 50], "r", 4, *lad(c, 0.65), speed=70, spacing=170, at=-250,
                      wobble=120, fl=0)
          + bands(c, [("cloud", 0.25, 0.6)], "r", [-750, -250, 300, 750], 3.0, 75, wobble=80)
          + bunch(c, [("cloud", 0.25, 0.6), ("yellowballoon", 0.25, 0.6), ("gull", 0.25, 0.6)],
                       [(-400, -500), (150, -420), (400, -200), (-300, 300), (300, 500), (-200, -720)], 3, 1.0,
                       fl=120)
          + bands(c, [("swallow", 0.25, 0.6), ("blueballoon", 0.25, 0.6)], "l", [-230], 2.0, 80)
          + bands(c, [("swallow", 0.25, 0.6), ("gull", 0.25, 0.6), ("bird", 0.25, 0.6)], "r", [-650, 200, 700], 2.0,
                  110, fl=170)
          + swarm(c, "bird", 0.25, 0.7, rate=0.6, live=5, speed=95, fl=180, fromall=True, dont=SKY_FLOCK)
          + swarm(c, "gull", *lad(c, 0.3), rate=0.6, live=6, speed=95, fl=180, fromall=True, dont=SKY_FLOCK)
          + sky_updraft(c, ["blueballoon", "greenballoon"], [-350, 350], 0.8, 8, 60, 0.25, 0.6)
          + wave(c, "blueballoon", [2, 2.5, 3, 10, 10.5, 11, 18, 18.5, 19, 26, 26.5, 27], "b", 0.25, 0.7, speed=65,
                 stay=14, fl=0)
          + wave(c, "yellowballoon", [6, 6.5, 7, 14, 14.5, 15, 22, 22.5, 23, 30, 30.5, 31], "b", 0.25, 0.7,
                 speed=65, stay=14, fl=0)
          + swooper(c, "plane", 2.5, 6.5, [18, 36], [(-1100, -1300), (-500, -800), (100, -500)], 100, 300, 0.3,
                    out=14)),
      light="storm", marks=[mark("cloudshadow", i, j) for i, j in ((1, 0), (3, 0), (5, 0), (0, 2), (2, 2), (4, 2))],
      show=["cloud"], tip=("The storm front", "Clouds roll in from the right in lines. Grow on the birds first, "
                           "then eat the clouds.", "cloud")),
    L("sky5.xml", "Balloons burst on aeroplanes (one kind: the balloons are the idea): planes dive through the "
      "updraft; eat the balloons before they pop",
      (1600, 2100), (-300, 850, 3300), "size", lambda c: (
          convoy(c, ["balloon", "yellowballoon", "blueballoon", "greenballoon"],
                 [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40], "b", 6, *lad(c, 0.1, 2.8), speed=55, spacing=55,
                 at=-300, wobble=60, fl=0)
          + bands(c, [("balloon", 0.2, 0.5), ("blueballoon", 0.2, 0.5), ("yellowballoon", 0.2, 0.5),
                      ("greenballoon", 0.2, 0.5)], "b", [-650, -350, -100, 250, 450, 650], 1.3, 55, wobble=50)
          + sky_updraft(c, ["yellowballoon", "balloon"], [SKY5.x(1), SKY5.x(3), SKY5.x(5)], 1.0, 10, 55, 0.2, 0.5)
          + bands(c, [("blueballoon", 0.2, 0.5), ("greenballoon", 0.2, 0.5)], "l", [-700, -350], 2.0, 45, wobble=60)
          + bands(c, [("yellowballoon", 0.2, 0.5), ("balloon", 0.2, 0.5)], "r", [-850, -550], 1.6, 50, wobble=60)
          + stream(c, "greenballoon", *lad(c, 0.25, 5.0), rate=0.8, live=10, speed=50, side="b", variance=10)
          + herd(c, "bird", 8, 0.25, 0.7, at=(-250, 650), radius=330, shape="oval", speed=60)
          + herd(c, "gull", 7, 0.25, 0.7, at=(200, 300), radius=280, shape="oval", speed=60)
          + current(c, "cloud", "l", -500, 4.0, 0.25, 0.6, 40, wobble=60)
          + convoy(c, ["balloon", "yellowballoon", "greenballoon"], [12, 17, 22, 27, 32, 37], "l", 6, 0.2, 0.5,
                   speed=80, spacing=60, at=-200, wobble=100, fl=0)
          + convoy(c, ["blueballoon", "balloon", "yellowballoon"], [14, 19, 24, 29, 34, 39], "r", 6, 0.2, 0.5,
                   speed=80, spacing=60, at=350, wobble=100, fl=0)
          + lane(c, "plane", 3.0, 5.0, [(900, SKY5.y(6)), (-900, SKY5.y(6))], 200, [], spaced=[0.3])
          + swooper(c, "plane", 3.0, 6.0, [19, 35], [(95, 510), (60, 520), (20, 530)], 110, 360, 0.3,
                    out=12)),
      light="dawn", marks=[m for i in (1, 3, 5) for m in rising(SKY5, i) if m[2] != 6] + vapour_trail(SKY5, 6),
      show=["balloon", "plane"], onekind=True, tip=("Popping balloons", "A balloon that meets an aeroplane pops. "
                                                    "Eat the balloons before the planes get them.", "balloon")),
    L("sky6.xml", "Airships coast on their own momentum and cannot swerve: get in their way once you are big",
      (1500, 1700), (600, 650, 3300), "size", lambda c: (
          swarm(c, "airship", *lad(c, 0.6), rate=0.7, live=7, speed=45, fl=0, spin=False)
          + placed(c, "airship", [(300, 350), (-550, -650)], *lad(c, 0.55))
          + convoy(c, ["bird", "gull", "swallow"], [1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41], "r", 5, *lad(c, 0.3, 2.5),
                   speed=85, spacing=50, at=650, wobble=80, fl=0)
          + herd(c, "swallow", 12, 0.25, 0.6, at=(0, 0), radius=650, speed=40, rest="graze", fl=120)
          + herd(c, "gull", 6, 0.25, 0.6, at=(500, 450), radius=200, speed=40, rest="graze", fl=120)
          + bands(c, [("yellowballoon", 0.25, 0.7), ("greenballoon", 0.25, 0.7)], "b", [-550, 150], 2.4, 55,
                  wobble=60)
          + stream(c, "blueballoon", 0.25, 0.7, rate=1.0, live=10, speed=55, side="b", variance=10)
          + bands(c, [("cloud", 0.25, 0.6)], "l", [-700, -150, 450], 2.6, 40, wobble=80)
          + bands(c, [("gull", 0.25, 0.6), ("bird", 0.25, 0.6)], "r", [-400, 250], 2.4, 85, fl=150)
          + bunch(c, [("cloud", 0.25, 0.6), ("greenballoon", 0.25, 0.6)], [(-450, -400), (200, -150), (-300, 400)],
                       3, 1.6)
          + tame(c, "helicopter", *lad(c, 0.45), rate=0.5, live=5, speed=70, reach=350, sides="t")
          + hunter(c, "plane", 3.0, 6.5, 0.05, 1, 85, 250, 0.3, "lr", minperiod=20)),
      light="seagreen", show=["airship"], tip=("Airships", "Airships drift on and cannot turn. Once you are bigger, wait in their "
                             "way.", "airship")),
    L("sky7.xml", "Every lane busy: updrafts below, storm clouds rolling, skeins of birds crossing, planes in their "
      "lanes and on the hunt",
      (1600, 1800), (0, 0, 3400), "size", lambda c: (
          convoy(c, ["greenballoon", "balloon"], [0, 5, 10, 15, 20, 25, 30, 35, 40],
                 "b", 3, *lad(c, 0.1, 2.8), speed=60, spacing=55, at=-250, wobble=80, fl=0)
          + stream(c, "blueballoon", 0.25, 0.6, rate=0.6, live=6, speed=55, side="b", variance=10)
          + bands(c, [("yellowballoon", 0.25, 0.6), ("blueballoon", 0.25, 0.6), ("balloon", 0.25, 0.6)], "b",
                  [-550, 150, SKY7.x(5)], 2.4, 55, wobble=50)
          + convoy(c, ["swallow", "gull"], [3, 11, 19, 27, 35, 43], "r", 5, 0.25, 0.6, speed=90, spacing=55,
                   at=-700, wobble=60, fl=160)
          + herd(c, "bird", 10, 0.25, 0.6, at=(0, 0), radius=700, speed=40, rest="graze", fl=120)
          + bands(c, [("gull", 0.25, 0.6), ("swallow", 0.25, 0.6)], "r", [-450, 250], 1.5, 85, fl=150)
          + bunch(c, [("cloud", 0.25, 0.6), ("greenballoon", 0.25, 0.6)],
                       [(-500, -550), (450, -600), (-400, 550),
                        (450, 300)], 3, 1.2, fl=120)
          + swarm(c, "gull", 0.25, 0.6, rate=0.6, live=5, speed=85, sides="lr", fl=170, out=15)
          + swarm(c, "swallow", 0.25, 0.6, rate=0.6, live=5, speed=85, sides="lr", fl=170, out=15)
          + convoy(c, ["gull", "swallow", "bird"], [14, 19, 24, 29, 34, 39], "l", 6, 0.25, 0.6, speed=95,
                   spacing=60, at=-150, wobble=90, fl=0)
          + convoy(c, ["bird", "gull", "swallow"], [16, 21, 26, 31, 36, 41], "r", 6, 0.25, 0.6, speed=95,
                   spacing=60, at=500, wobble=90, fl=0)
          + formation(c, "cloud", [2, 16, 30, 44, 58], "l", 3, *lad(c, 0.45), speed=60, spacing=170, at=300,
                      wobble=100, fl=0)
          + bands(c, [("cloud", 0.3, 0.8)], "l", [-800, -450, 600, 800], 2.8, 40, wobble=60)
          + swarm(c, "helicopter", *lad(c, 0.65), rate=0.6, live=6, speed=95, sides="t", fl=160)
          + swarm(c, "helicopter", 0.3, 0.7, rate=0.6, live=6, speed=80, sides="lr", fl=160)
          + lane(c, "plane", 3.0, 7.0, [(850, SKY7.y(2)), (-950, SKY7.y(2))], 160, [24, 48, 72], spaced=[0.2])
          + lane(c, "plane", 3.0, 6.0, [(-850, SKY7.y(5)), (950, SKY7.y(5))], 200, [16, 40, 64])
          + swooper(c, "plane", 3.0, 8.0, [22, 46], [(-1040, -1190), (-700, -800), (-400, -600)], 100, 320, 0.25,
                    out=12)),
      light="thunderhead", show=["balloon", "plane"],
      marks=[m for i in (2, 5) for m in rising(SKY7, i) if m[2] not in (2, 5)] + vapour_trail(SKY7, 2)
      + vapour_trail(SKY7, 5)),

]

LEVELS += [
    # --- Outer space: gravity and energy --------------------------------------------------------
    L("space1.xml", "Orbits: satellites, rocks and moons circle the planet in rings, small inside, big outside; "
      "cut across the rings to eat them",
      (2200, 1700), (0, 0, 3400), "size", lambda c: (
          stocked(c, [("satellite", 0.2, 0.6), ("asteroid", 0.25, 0.6)], 16, SPACE1_PLANET, 250, 190, 90, 3.0, arcs=2, spin=True)
          + stocked(c, [("asteroid", 0.25, 0.7), ("moon", 0.2, 0.6), ("satellite", *lad(c, 0.15))], 48, (0, 0),
                 480, 370, 75, 3.0, arcs=4, spin=True)
          + stocked(c, [("moon", *lad(c, 0.25)), ("satellite", 0.3, 0.8), ("asteroid", *lad(c, 0.2))], 60, (0, 0),
                 720, 550, 63, 3.0, arcs=5, spin=True)
          + stocked(c, [("moon", *lad(c, 0.4)), ("asteroid", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 90, (0, 0),
                 990, 760, 54, 3.0, arcs=6, spin=True, shape="box")
          + swarm(c, "planet", *lad(c, 0.7), rate=0.5, live=5, speed=35, fl=0, spin=True)),
      marks=quarters("halo", 4, 3, tint=PLANET_BLUE), show=["satellite", "asteroid"], light="violetglow",
      look="spaceorbits"),
    L("space2.xml", "The asteroid belt: a wide band of tumbling rocks and moonlets streams slowly across the "
      "field, satellites cross it in files; comets cut through it",
      (2032, 1524), (-530, 260, 3400), "size", lambda c: (
          belt(c, [("asteroid", "l", -470, 0.2, 0.6), ("moon", "r", -361, 0.2, 0.55),
                   ("asteroid", "l", -252, *lad(c, 0.12)), ("satellite", "r", -144, 0.2, 0.6),
                   ("moon", "l", -35, 0.25, 0.6), ("asteroid", "r", 74, 0.2, 0.6),
                   ("moon", "l", 183, *lad(c, 0.12)), ("asteroid", "r", 291, 0.25, 0.6),
                   ("satellite", "l", 400, 0.2, 0.55), ("satellite", "r", 510, 0.2, 0.55),
                   ("satellite", "l", -580, 0.2, 0.55)], 2.3, 42)
          + formation(c, "asteroid", [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40], "l", 3, *lad(c, 0.1, 2.8),
                      speed=50, spacing=70, at=130, wobble=260, fl=0, spin=True)
          + stream(c, "asteroid", *lad(c, 0.3, 5.0), rate=1.2, live=16, speed=40, side="l", span=0.8, spin=True)
          + stream(c, "satellite", 0.2, 0.6, rate=1.5, live=20, speed=20, side="l", span=0.9)
          + swarm(c, "moon", 0.2, 0.6, rate=1.2, live=16, speed=30, sides="lr", fl=120, spin=True)
          + crossing(c, [("moon", 0.3, 0.8), ("satellite", 0.3, 0.8), ("asteroid", *lad(c, 0.25))], 14, 2.0, 70, 4,
                     60, spacing=70)
          + formation(c, "satellite", [1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40], "t", 6, 0.25, 0.7, speed=60,
                      spacing=70, course=[(-790, -810), (-570, -260), (-310, 260), (-90, 810)], fl=140)
          + lane(c, "comet", 2.0, 4.0, [(-1016, 90), (1136, -250)], 200, [0.5, 20, 40], frac=0.12)
          + wave(c, "comet", [1, 2, 16, 17, 29, 30, 42, 43, 55, 56, 67], "t", 2.0, 4.5, speed=170, stay=6,
                 fl=0)
          + arrivals(c, [("moon", *lad(c, 0.35)), ("asteroid", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 12, 1.0, 18)),
      marks=[mark("dustlane", i, j, tint=DUST) for j in (1, 2, 3, 4) for i in range(8)],
      show=["asteroid", "comet"], tip=("Comets", "Comets sting a smaller goo as they streak through. Dodge "
                                       "them while you eat the rocks.", "comet"), look="spaceorbitsaurora"),
    L("space3.xml", "Nests of sparks: each spark of energy sits inside a heap of rocks and satellites, loose rocks "
      "circle between the heaps, moons and satellites drift across the top; eat your way in to each spark",
      (S3.w, S3.h), (0, -250, 3500), ("specials", 6), lambda c: (
          current(c, "moon", "l", -600, 2.4, 0.25, 0.6, 45, wobble=60, spin=True)
          + current(c, "satellite", "r", -420, 2.4, 0.25, 0.6, 45, wobble=60) +
          placed(c, "energy1", SPACE3_SPARKS, 0.6, 1.0, special=True)
          + spark_heaps(c, SPACE3_SPARKS, [("asteroid", 10, 138, 0.2, 0.55), ("satellite", 7, 92, 0.25, 0.6),
                                           ("moon", 4, 50, 0.3, 0.7)])
          + stocked(c, [("moon", *lad(c, 0.25)), ("satellite", 0.3, 0.7), ("moon", 0.2, 0.55)], 42, SPACE3_STAR,
                    400, 300, 42, 3.0, arcs=3, spin=True)
          + stocked(c, [("asteroid", 0.2, 0.55), ("moon", 0.25, 0.6), ("satellite", *lad(c, 0.15))], 84, (0, 0),
                    870, 690, 42, 3.0, arcs=6, spin=True, shape="box")
          + stream(c, "moon", 0.2, 0.55, rate=1.0, live=14, speed=30, side="l", span=1.0, spin=True)
          + swarm(c, "planet", *lad(c, 0.45), rate=0.6, live=6, speed=40, fl=0, spin=True)
          + drifter(c, "comet", 2.0, 5.0, 0.15, 2, 130, sides="lr", frac=0.12)
          + arrivals(c, [("asteroid", *lad(c, 0.3)), ("satellite", 0.3, 0.8), ("moon", *lad(c, 0.4))], 10, 0.6, 36)
          + nursery(c, "asteroid", (420, -530), 0.8, 6, *lad(c, 0.3), speed=25, spin=True)
          + nursery(c, "satellite", (700, 580), 0.6, 5, 0.3, 0.8, speed=25)
          + rim(c, [("asteroid", *lad(c, 0.3)), ("moon", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 130, 0.8, 70)
          + nursery(c, "moon", (-520, -620), 0.8, 6, 0.25, 0.7, speed=25, spin=True)),
      marks=quarters("halo", 4, 4, tint=GOLD),
      show=["energy1"], tip=("Sparks of energy", "Each spark of energy sits in a heap of rocks. Eat your way in: "
                             "six sparks win the level.", "energy1"), light="iceglow", look="spaceorbits"),
    L("space4.xml", "A black hole sits still and swallows what comes near: rocks and moons circle it and spiral in; "
      "feed round its edge",
      (2400, 1800), (250, 200, 3500), "size", lambda c: (
          lurker(c, "blackhole", [(-150, -100)], 3.0, 4.0, 280, 40, period=0.6, spin=True)
          + stocked(c, [("satellite", 0.2, 0.6), ("moon", 0.2, 0.55)], 58, (-150, -100), 480, 370, 70, 3.0, arcs=1,
                    spin=True)
          + stocked(c, [("satellite", *lad(c, 0.2)), ("moon", 0.3, 0.8), ("asteroid", 0.2, 0.6)], 72, (-150, -100),
                    760, 580, 56, 3.0, arcs=2, spin=True)
          + stocked(c, [("moon", *lad(c, 0.3)), ("asteroid", 0.25, 0.7), ("satellite", 0.25, 0.7)], 78,
                    (0, 0), 1060, 800, 48, 3.0, arcs=2, spin=True, shape="box")
          + infall(c, "asteroid", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45], 3, (-150, -100),
                   1300, 360, 0.6, 1.0, 0.25, 0.7, 70, spacing=70, spin=True)
          + infall(c, "moon", [1.5, 4.5, 7.5, 10.5, 13.5, 16.5, 19.5, 22.5, 25.5, 28.5, 31.5, 34.5, 37.5, 40.5],
                   4, (-150, -100), 1300, 360, 3.7, 1.0, *lad(c, 0.25, 2.8), 65, spacing=80, spin=True)
          + swarm(c, "planet", *lad(c, 0.45), rate=1.0, live=10, speed=30, sides="lr", fl=0, spin=True,
                  avoid=["blackhole"])
          + swarm(c, "ringedplanet", *lad(c, 0.75), rate=0.4, live=4, speed=30, sides="tb", fl=0,
                  avoid=["blackhole"])
          + arrivals(c, [("moon", *lad(c, 0.35)), ("satellite", 0.3, 0.8), ("asteroid", *lad(c, 0.3))], 10, 0.8, 26, avoid=["blackhole"])),
      marks=quarters("disc", 4, 3, tint=HOT_GAS),
      show=["blackhole"], tip=("Black holes", "A black hole eats anything smaller that comes close, goo "
                               "included. Feed round its edge.", "blackhole"), light="amberglow",
      look="spaceorbitsaurora"),
    L("space5.xml", "Lean space (one kind: the moons are all there is to start on): the moons drift off and the "
      "planets start bigger than you; eat fast or starve",
      (2400, 1800), (-700, -500, 3600), ("size", 7.0), lambda c: (
          herd(c, "moon", 28, 0.3, 0.9, (-700, -500), 360, "diamond", 20, out=28, spin=True)
          + swarm(c, "planet", 1.05, 2.2, 1.2, 12, 40, fl=0, spin=True)
          + swarm(c, "ringedplanet", *lad(c, 0.7), rate=0.6, live=6, speed=35, sides="rb", fl=0, keep=False)
          + drifter(c, "comet", 2.0, 5.0, 0.18, 2, 140, sides="lrt", frac=0.12, dodgegoo=True)),
      check=True, food=0, show=["moon"], onekind=True,
      tip=("Lean space", "The moons drift away and every new planet is bigger than you. Eat fast, or you starve.",
           "moon"), light="goldglow", look="spaceorbits"),
    L("space6.xml", "Comets fall into black holes: the hole hunts you, and any comet it meets is gone; the comets "
      "shed rocks along their road, moons, rocks and satellites lie in flocks",
      (2100, 1600), (0, 0, 3600), "size", lambda c: (
          space_flock(c, [("moon", 0.2, 0.55), ("satellite", 0.2, 0.55), ("asteroid", 0.2, 0.55)], 42, (0, 0), 319, 2.5, arcs=4, spin=True, rest="sit", fl=0)
          + space_flock(c, [("asteroid", 0.2, 0.55), ("moon", *lad(c, 0.15))], 36, (-630, -462), 286, 2.5, arcs=3,
                   shape="clover", spin=True, rest="sit", fl=0)
          + space_flock(c, [("satellite", 0.25, 0.6), ("asteroid", *lad(c, 0.15))], 36, (630, 462), 286, 2.5, arcs=3,
                   shape="clover", spin=True, rest="sit", fl=0)
          + space_flock(c, [("moon", 0.25, 0.6), ("asteroid", 0.2, 0.55)], 36, (-630, 462), 286, 2.5, arcs=3, spin=True, rest="sit", fl=0)
          + space_flock(c, [("satellite", 0.2, 0.55), ("moon", *lad(c, 0.2))], 36, (630, -462), 286, 2.5, arcs=3, spin=True, rest="sit", fl=0)
          + space_flock(c, [("satellite", 0.2, 0.55), ("asteroid", 0.2, 0.55)], 20, (0, 560), 220, 2.5, arcs=2, spin=True,
                        rest="sit", fl=0)
          + formation(c, "asteroid", [2.5, 6, 9, 12, 17.5, 21, 24, 27, 32.5, 36, 39, 42, 47.5], "r", 4, 0.25, 0.7,
                      speed=150, spacing=80, course=[(756, -353), (588, -286), (-1050, 42), (-1134, 59)],
                      fl=120, spin=True)
          + drifter(c, "comet", 2.0, 4.5, 0.35, 4, 110, frac=0.12)
          + lane(c, "comet", 2.0, 4.0, [(588, -286), (-1170, 66)], 180, [1, 16, 31], frac=0.12)
          + swarm(c, "planet", *lad(c, 0.35), rate=1.0, live=10, speed=45, sides="lr", fl=160, spin=True)
          + wave(c, "ringedplanet", [8, 9, 10, 24, 25, 26, 40, 41, 42], "t", *lad(c, 0.7), speed=60, stay=14)
          + swooper(c, "blackhole", 2.5, 5.0, [0], [(-655, -319), (-571, -294), (-504, -269)], 36, 280, 0.8)
          + swooper(c, "blackhole", 2.5, 6.0, [30], [(168, 924), (126, 672), (84, 504)], 36, 280, 0.8)),
      show=["blackhole", "comet"], tip=("Falling comets", "A comet that meets a black hole is gone. Let "
                                        "the black hole chase you through the comets.", "comet"),
      light="goldglow", look="spacemoons"),
    L("space7.xml", "Passing bolts: bolts of energy stream along the straight comet road at set times, with moons one way "
      "and rocks the other, satellites waiting by the roadside; be on the road when they pass and cut them off, "
      "for they shy away",
      (2500, 1900), (-750, 0, 3700), ("specials", 7), lambda c: (
          formation(c, "energy2", [0.5 + 4.5 * k for k in range(20)], "l", 1, 0.5, 0.9, speed=130, spacing=200,
                    course=[(-1290, SPACE7_ROAD), (0, SPACE7_ROAD), (1290, SPACE7_ROAD)], fl=150, special=True)
          + trail(c, "moon", [(-1290, SPACE7_ROAD - 50), (0, SPACE7_ROAD - 50), (1290, SPACE7_ROAD - 50)], 60, 0.8,
                  *lad(c, 0.1, 2.8), speed=70, prefill=16, spin=True)
          + trail(c, "asteroid", [(1290, SPACE7_ROAD + 50), (0, SPACE7_ROAD + 50), (-1290, SPACE7_ROAD + 50)], 60, 0.8,
                  0.2, 0.55, speed=75, prefill=16, spin=True)
          + formation(c, "satellite", [0, 2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5, 42.5], "r", 6, 0.25, 0.7,
                      speed=75, spacing=60, course=[(1290, SPACE7_ROAD - 180), (0, SPACE7_ROAD - 180), (-1290, SPACE7_ROAD - 180)],
                      fl=0, spin=True)
          + space_flock(c, [("satellite", 0.25, 0.7), ("asteroid", 0.2, 0.55)], 22, (-750, 180), 300, 2.5, arcs=2, shape="wave")
          + space_flock(c, [("satellite", *lad(c, 0.2)), ("asteroid", 0.25, 0.6)], 40, (450, 150), 320, 2.5, arcs=3,
                   shape="wave")
          + space_flock(c, [("moon", 0.2, 0.6), ("satellite", 0.2, 0.55)], 36, (-350, -600), 380, 2.5, arcs=3, spin=True)
          + space_flock(c, [("moon", *lad(c, 0.15)), ("asteroid", 0.25, 0.6)], 36, (250, 620), 380, 2.5, arcs=3, spin=True)
          + space_flock(c, [("satellite", 0.25, 0.6), ("moon", *lad(c, 0.15))], 30, (-900, 600), 320, 2.5, arcs=2, spin=True)
          + space_flock(c, [("moon", 0.25, 0.6), ("asteroid", *lad(c, 0.15))], 30, (900, -600), 320, 2.5, arcs=2, spin=True)
          + wave(c, "ringedplanet", [6, 7, 8, 20, 21, 22, 34, 35, 36, 48, 49, 50], "r", *lad(c, 0.4), speed=55,
                 stay=12)
          + drifter(c, "comet", 2.0, 5.0, 0.12, 2, 150, sides="tb", frac=0.12)
          + arrivals(c, [("moon", *lad(c, 0.3)), ("asteroid", 0.3, 0.8), ("satellite", *lad(c, 0.35))], 9, 0.6, 36)
          + space_flock(c, [("satellite", *lad(c, 0.3)), ("asteroid", 0.3, 0.8)], 16, (-700, -680), 240, 2.5, arcs=2, spin=True)),
      marks=[mark("dustlane", i, 3, tint=COMET_BLUE) for i in range(S7.cols)],
      show=["energy2"], tip=("Passing bolts", "Bolts of energy race along their road at set times. Wait on "
                             "the road and catch seven.", "energy2"), light="magentaglow", look="spacemoonsdust"),
    L("space8.xml", "Twin suns: planets and moons orbit two stars on a figure of eight, each star keeps a swarm of "
      "rocks, comets swing through; the stars are the prize",
      (S8.w, S8.h), (-120, 150, 3700), "size", lambda c: (
          stocked(c, [("planet", *lad(c, 0.3)), ("moon", 0.25, 0.7)], 60, SPACE8_MIDDLE, 690, 420, 112, 3.0, arcs=4, spin=True,
                  shape="eight")
          + stocked(c, [("moon", 0.2, 0.6), ("asteroid", 0.2, 0.6)], 40, SPACE8_MIDDLE, 850, 560, 95, 3.0, arcs=3, spin=True,
                 shape="eight")
          + placed(c, "star", [S8.at(i, j) for i, j in SPACE8_SUNS], *lad(c, 0.9), spin=True)
          + space_flock(c, [("asteroid", 0.2, 0.55), ("satellite", 0.25, 0.6)], 28, S8.at(*SPACE8_SUNS[0]), 270, 2.5, arcs=2, speed=45,
                   spin=True)
          + space_flock(c, [("satellite", 0.25, 0.6), ("asteroid", 0.2, 0.55)], 40, S8.at(*SPACE8_SUNS[1]), 270, 2.5, arcs=3, speed=45,
                   spin=True)
          + space_flock(c, [("asteroid", *lad(c, 0.15)), ("moon", 0.25, 0.6)], 34, (0, S8.y(3) + 560), 360, 2.5, arcs=3, shape="clover",
                   spin=True)
          + space_flock(c, [("satellite", *lad(c, 0.15)), ("moon", 0.25, 0.6)], 34, (0, S8.y(3) - 560), 360, 2.5, arcs=3, shape="clover",
                   spin=True)
          + swarm(c, "ringedplanet", *lad(c, 0.55), rate=0.7, live=7, speed=50, sides="tb", fl=170)
          + swarm(c, "planet", *lad(c, 0.2), rate=1.2, live=12, speed=45, sides="lr", fl=170, spin=True)
          + wave(c, "comet", [10, 11, 30, 31, 50, 51, 70], "l", 2.5, 6.0, speed=180, stay=8, fl=0)
          + arrivals(c, [("moon", *lad(c, 0.35)), ("asteroid", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 10, 0.8, 26)
          + nursery(c, "asteroid", (-650, -560), 1.6, 10, *lad(c, 0.3), speed=25, spin=True)),
      marks=[mark("glow", i, j, tint=GOLD) for i, j in SPACE8_SUNS],
      show=["star", "planet"], tip=("Twin suns", "Planets loop round the twin stars on a figure of eight. Grow on "
                                    "them and the stars are yours.", "star"), look="spacemoons"),
    L("space9.xml", "The black hole comes along its path at set times, then hunts: grow on the rocks and moons "
      "before it arrives",
      (S9.w, S9.h), (0, 400, 3800), "size", lambda c: (
          stocked(c, [("planet", *lad(c, 0.3)), ("moon", 0.25, 0.7), ("asteroid", 0.2, 0.55)], 75, (0, 0), 820,
                  600, 84, 3.0, arcs=3, spin=True)
          + patrol(c, "moon", 36, 0.2, 0.6, "oval", (0, 0), 500, 360, 70, spin=True)
          + stocked(c, [("asteroid", 0.2, 0.6), ("satellite", 0.25, 0.6), ("moon", *lad(c, 0.15))], 96, (0, 0),
                    1100, 800, 49, 3.0, arcs=4, spin=True, shape="box")
          + space_flock(c, [("asteroid", 0.2, 0.55), ("satellite", 0.2, 0.55)], 32, (200, 450), 260, 2.5, arcs=2, spin=True)
          + nest(c, "satellite", (-300, 450), [0, 6, 12, 18, 24, 30, 36, 42], 7, 0.25, 0.6, 35)
          + stream(c, "star", *lad(c, 0.45), rate=0.8, live=8, speed=40, side="t", spin=True)
          + swarm(c, "moon", *lad(c, 0.2), rate=1.2, live=12, speed=40, sides="lr", fl=150, spin=True)
          + swooper(c, "blackhole", 2.5, 6.5, [0], [(-480, 680), (-250, 660), (0, 660), (400, 620), (800, 520)], 60,
                    300, 0.4)
          + swooper(c, "blackhole", 2.5, 6.5, [24, 42], [(-1350, 680), (-900, 640), (-500, 600)], 60, 300, 0.4)),
      marks=[mark("dustlane", i, j, tint=(0.8, 0.55, 1.0)) for j in (5, 6) for i in range(S9.cols)],
      show=["blackhole"], tip=("It comes back", "A black hole sweeps in along its path every so often, then "
                               "hunts. Grow on the rocks and moons before it comes.", "asteroid"), light="goldglow",
      look="spacemoonsswirl"),
    L("space10.xml", "The solar system: moons, rocks and planets circle the sun in their rings, satellites "
      "are launched into the inner ring one by one, a far belt of rocks rings it all; comets cut across",
      (S10.w, S10.h), (0, 270, 3800), "size", lambda c: (
          spun(c, "satellite", [0] * 8 + [2 * k for k in range(1, 16)], (0, 0), 200, 150, 80, 0.2, 0.55)
          + patrol(c, "moon", 24, *lad(c, 0.15), shape="oval", at=(0, 0), rx=345, ry=265, speed=70, spin=True)
          + stocked(c, [("asteroid", 0.2, 0.6), ("satellite", 0.25, 0.6), ("moon", 0.25, 0.6)], 78, (0, 0), 530,
                    400, 77, 3.0, arcs=3, spin=True)
          + orbit(c, "planet", 24, (0, 0), 720, 550, 45, *lad(c, 0.3), spin=True)
          + stocked(c, [("asteroid", 0.25, 0.7), ("moon", *lad(c, 0.2)), ("satellite", 0.2, 0.6)], 123, (0, 0),
                 900, 665, 45, 3.0, arcs=3, spin=True, shape="box")
          + crossing(c, [("asteroid", 0.2, 0.6), ("satellite", 0.25, 0.6), ("moon", *lad(c, 0.2))], 8, 1.2, 60, 5, 70)
          + placed(c, "star", [(0, 0)], *lad(c, 0.95), spin=True)
          + swarm(c, "ringedplanet", *lad(c, 0.6), rate=0.5, live=5, speed=35, sides="lr", fl=0)
          + drifter(c, "comet", 2.2, 5.5, 0.3, 4, 170, sides="tb", frac=0.15, dodgegoo=True)
          + arrivals(c, [("moon", *lad(c, 0.35)), ("asteroid", 0.3, 0.8), ("satellite", *lad(c, 0.25))], 10, 0.5, 44)
          + rim(c, [("asteroid", *lad(c, 0.3)), ("moon", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 130, 1.2, 60)),
      marks=quarters("halo", 4, 3, tint=SUNLIGHT), show=["planet", "moon"], light="greenglow", look="spacemoons"),
    L("space11.xml", "Sparks round the black hole: sparks of energy are thrown off its disc one by one and orbit "
      "it among the stars; dive in for each, then out again",
      (2300, 1760), (-430, -300, 3900), ("specials", 8), lambda c: (
          lurker(c, "blackhole", [SPACE11_HOLE], 3.0, 4.5, 200, 40, period=0.4, spin=True)
          + spun(c, "energy1", [0, 0, 0, 6, 12, 18, 24, 30], SPACE11_HOLE, 300, 235, 85, 0.5, 0.9, at=0.1, special=True)
          + spun(c, "energy1", [0, 0, 3, 9, 15, 21, 27, 33], SPACE11_HOLE, 480, 370, 70, 0.5, 0.9, at=0.55, special=True)
          + stocked(c, [("star", 0.2, 0.6), ("moon", 0.2, 0.55), ("asteroid", 0.2, 0.55)], 66, SPACE11_HOLE, 820, 630,
                    56, 3.0, arcs=5, spin=True)
          + ring(c, [("moon", *lad(c, 0.2)), ("star", *lad(c, 0.25))], 48, SPACE11_HOLE, 640, 490, 45, spin=True)
          + stocked(c, [("star", 0.25, 0.6), ("asteroid", *lad(c, 0.15)), ("moon", 0.25, 0.6)], 108, (0, 0), 1100,
                    830, 49, 3.0, arcs=6, spin=True, shape="box")
          + wave(c, "nebula", [3, 4, 5, 15, 16, 17, 27, 28, 29, 39, 40, 41], "r", *lad(c, 0.4), speed=40, stay=16)
          + swarm(c, "star", 0.25, 0.6, rate=1.2, live=16, speed=30, fl=130, spin=True, avoid=["blackhole"])
          + crossing(c, [("star", 0.3, 0.8), ("moon", 0.3, 0.8), ("asteroid", *lad(c, 0.25))], 12, 2.0, 70, 4,
                     60, spacing=70)
          + stocked(c, [("star", 0.25, 0.6), ("moon", 0.25, 0.6)], 16, SPACE11_HOLE, 390, 300, 60, 1.5, spin=True)
          + arrivals(c, [("star", *lad(c, 0.3)), ("moon", 0.3, 0.8), ("asteroid", *lad(c, 0.35))], 10, 0.8, 24, avoid=["blackhole"])
          + rim(c, [("asteroid", *lad(c, 0.3)), ("moon", 0.3, 0.8)], 130, 1.6, 60)),
      marks=quarters("disc", 4, 3, tint=HOT_GAS),
      show=["energy1", "blackhole"], tip=("Sparks in orbit", "Sparks of energy are thrown off the black "
                                          "hole one by one and circle it. Dart in for each, then out again before you "
                                          "are pulled in.", "energy1"),
      light="goldglow", look="spacestars"),
    L("space12.xml", "Nebula drift: a slow current of nebulae carries stars and faint galaxies along and files of "
      "them cross it; bigger galaxies pass in waves",
      (2500, 1850), (0, 0, 3900), "size", lambda c: (
          belt(c, [("nebula", "l", -760, 0.2, 0.6), ("star", "r", -610, 0.2, 0.55),
                   ("galaxy", "l", -460, 0.2, 0.55), ("nebula", "r", -310, *lad(c, 0.2)),
                   ("star", "l", -160, 0.2, 0.55), ("galaxy", "r", -10, 0.2, 0.55),
                   ("nebula", "l", 140, 0.2, 0.6), ("star", "r", 290, 0.2, 0.55),
                   ("galaxy", "l", 440, 0.2, 0.55), ("nebula", "r", 590, *lad(c, 0.2)),
                   ("star", "l", 740, 0.2, 0.55)], 3.8, 30, wobble=50)
          + formation(c, "nebula", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39], "l", 3, *lad(c, 0.1, 2.8),
                      speed=40, spacing=80, at=-120, wobble=300, fl=0)
          + stream(c, "star", *lad(c, 0.3), rate=1.2, live=16, speed=25, side="l", span=1.0)
          + stream(c, "nebula", *lad(c, 0.3), rate=0.8, live=10, speed=25, side="l", span=1.0)
          + wave(c, "galaxy", [4, 4.7, 5.4, 19, 19.7, 20.4, 34, 34.7, 35.4, 49, 49.7], "b", *lad(c, 0.6),
                 speed=60, stay=14, spin=True)
          + school(c, "galaxy", [2, 8, 14, 20, 26, 32, 38, 44], 4, "b", 0.25, 0.6, speed=45)
          + swarm(c, "star", 0.2, 0.55, rate=1.2, live=16, speed=25, sides="b", fl=120, spin=True)
          + drifter(c, "comet", 2.2, 6.0, 0.2, 3, 180, sides="tb", frac=0.15)
          + arrivals(c, [("star", *lad(c, 0.35)), ("galaxy", 0.3, 0.8)], 10, 0.6, 36)
          + nursery(c, "star", (650, -250), 1.2, 8, *lad(c, 0.3), speed=25, spin=True)
          + nursery(c, "star", (850, 620), 1.0, 7, 0.3, 0.8, speed=25, spin=True)
          + crossing(c, [("star", 0.2, 0.55), ("nebula", 0.2, 0.55), ("galaxy", 0.2, 0.55)], 9, 1.0, 45, 6, 70,
                     spacing=70, wobble=80, fl=60)),
      show=["nebula"], light="cyanglow", look="spacestarsblue"),
    L("space13.xml", "The wall: black holes patrol a line across space; satellites and moons on your side, stars "
      "on the far side; slip through the gaps between them",
      (2500, 1850), (650, -220, 4000), "size", lambda c: (
          lane(c, "blackhole", 3.0, 5.0, [(-1000, -300), (1000, 300)], 85, [], closed=True, spaced=[0.15, 0.4, 0.65])
          + space_flock(c, [("satellite", 0.2, 0.55), ("moon", 0.2, 0.55), ("asteroid", 0.2, 0.55)], 56, (550, -520), 380, 2.5, arcs=4, spin=True)
          + space_flock(c, [("moon", *lad(c, 0.15)), ("satellite", 0.25, 0.6)], 42, (-450, -620), 380, 2.5, arcs=4,
                   shape="clover", spin=True)
          + space_flock(c, [("satellite", 0.25, 0.6), ("moon", 0.2, 0.55)], 34, (-1000, -500), 300, 2.5, arcs=3, spin=True)
          + space_flock(c, [("star", *lad(c, 0.3)), ("nebula", 0.25, 0.6)], 44, (-350, 550), 420, 2.5, arcs=4, shape="clover",
                   spin=True)
          + space_flock(c, [("star", 0.25, 0.6), ("nebula", *lad(c, 0.15))], 42, (500, 620), 380, 2.5, arcs=4, spin=True)
          + space_flock(c, [("star", 0.25, 0.6), ("satellite", 0.25, 0.6)], 34, (1000, 400), 300, 2.5, arcs=3, spin=True)
          + placed(c, "star", [(-700, 300), (-350, 450), (0, 700), (600, 700), (-800, 650)], *lad(c, 0.5), spin=True)
          + swarm(c, "galaxy", *lad(c, 0.6), rate=0.6, live=6, speed=40, sides="t", fl=170, spin=True)
          + tame(c, "nebula", *lad(c, 0.25), rate=1.2, live=16, speed=45, reach=300, sides="lrb")
          + swarm(c, "moon", 0.2, 0.55, rate=1.2, live=16, speed=30, sides="lr", fl=120, spin=True,
                  avoid=["blackhole"])
          + arrivals(c, [("moon", *lad(c, 0.35)), ("star", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 8, 0.8, 28, avoid=["blackhole"])
          + nursery(c, "asteroid", (-750, 700), 0.8, 6, *lad(c, 0.3), speed=25, spin=True)
          + rim(c, [("nebula", *lad(c, 0.3)), ("moon", 0.3, 0.8), ("satellite", *lad(c, 0.3))], 130, 1.2, 60)),
      show=["blackhole"], tip=("The wall", "Black holes patrol a line across space. Wait for a gap, then slip "
                               "through.", "blackhole"), look="spacestars"),
    L("space14.xml", "The nursery: new stars are born at the centre out of a cloud of nebulae and drift out; a ring "
      "of comets circles the nursery",
      (2500, 1850), (-520, 80, 4000), "size", lambda c: (
          nursery(c, "star", (0, 0), 1.5, 16, 0.2, 0.6, speed=45, spin=True)
          + nursery(c, "star", (0, 0), 0.8, 10, *lad(c, 0.35), speed=40, spin=True)
          + herd(c, "star", 8, 0.2, 0.5, at=(0, 0), radius=150, shape="oval", speed=20, rest="graze", spin=True)
          + lane(c, "comet", 2.0, 3.0, oval(0, 0, 300, 230, 8), 90, [], closed=True, frac=0.12, spaced=[0.06, 0.31, 0.56, 0.81])
          + stocked(c, [("nebula", 0.2, 0.55), ("moon", 0.2, 0.5), ("star", 0.25, 0.6)], 66, (0, 0), 640, 480, 28,
                    3.0, arcs=5, shape="clover")
          + space_flock(c, [("moon", *lad(c, 0.15)), ("nebula", 0.25, 0.6)], 40, (-800, 400), 360, 2.5, arcs=3, spin=True, fl=0)
          + space_flock(c, [("nebula", *lad(c, 0.2)), ("moon", 0.25, 0.6)], 40, (800, -400), 360, 2.5, arcs=3, spin=True, fl=0)
          + space_flock(c, [("nebula", 0.25, 0.6), ("star", *lad(c, 0.15))], 40, (-800, -450), 360, 2.5, arcs=3,
                   shape="clover", spin=True, fl=0)
          + space_flock(c, [("moon", 0.25, 0.6), ("nebula", *lad(c, 0.15))], 40, (800, 450), 360, 2.5, arcs=3, shape="clover",
                   spin=True, fl=0)
          + swarm(c, "galaxy", *lad(c, 0.6), rate=0.6, live=6, speed=40, sides="lr", fl=180, spin=True)
          + arrivals(c, [("moon", *lad(c, 0.35)), ("nebula", 0.3, 0.8), ("star", *lad(c, 0.3))], 12, 1.0, 18)),
      show=["star", "comet"], tip=("The nursery", "New stars are born at the centre. A ring of comets guards "
                                   "them: slip through it.", "star"), light="amberglow", look="spacenebulae"),
    L("space15.xml", "Sparks in the dark: eight bolts of energy dart away from you between dark clouds of nebulae "
      "and stars, while comets swerve round you",
      (2400, 1820), (0, -600, 4100), ("specials", 8), lambda c: (
          specials(c, "energy2", 0.4, 1.3, 0.8, 6, 100, "lrtb")
          + placed(c, "energy2", [(250, -380)], 0.5, 0.8, special=True)
          + space_flock(c, [("nebula", 0.2, 0.55), ("star", 0.2, 0.55), ("moon", 0.25, 0.6)], 32, (0, -550), 380, 2.5, arcs=3, shape="clover", rest="sit",
                   spin=True)
          + space_flock(c, [("star", 0.25, 0.6), ("nebula", *lad(c, 0.15))], 36, (850, -400), 360, 2.5, arcs=3, spin=True, rest="sit")
          + space_flock(c, [("star", 0.25, 0.6), ("moon", *lad(c, 0.15))], 36, (-850, -350), 360, 2.5, arcs=3,
                   shape="clover", spin=True, rest="sit")
          + space_flock(c, [("moon", 0.25, 0.6), ("star", 0.2, 0.55)], 36, (-650, 520), 360, 2.5, arcs=3, spin=True, rest="sit")
          + space_flock(c, [("star", *lad(c, 0.15)), ("moon", 0.25, 0.6)], 36, (650, 550), 360, 2.5, arcs=3, shape="clover",
                   spin=True, rest="sit")
          + space_flock(c, [("moon", 0.25, 0.6), ("nebula", 0.2, 0.55)], 30, (0, 150), 360, 2.5, arcs=2, rest="sit", spin=True)
          + stream(c, "nebula", *lad(c, 0.3), rate=0.6, live=7, speed=30, side="l")
          + drifter(c, "comet", 2.2, 6.0, 0.25, 4, 200, sides="tb", frac=0.15, dodgegoo=True)
          + swarm(c, "galaxy", *lad(c, 0.45), rate=0.7, live=7, speed=45, sides="lr", fl=170, spin=True)
          + arrivals(c, [("moon", *lad(c, 0.35)), ("star", 0.3, 0.8), ("nebula", *lad(c, 0.3))], 12, 1.0, 18)
          + rim(c, [("moon", 0.3, 0.8), ("nebula", *lad(c, 0.3))], 130, 1.0, 60)),
      show=["energy2"], tip=("Darting bolts", "Bolts of energy dart away from you. Corner them against the edge: "
                             "eight win the level.", "energy2"), light="cyanglow", look="spacenebulaeteal"),
    L("space16.xml", "The great attractor: galaxies and groups fall into orbit round a black hole at the centre "
      "while nebulae spiral in; cut in and out",
      (2300, 1760), (420, 260, 4200), "size", lambda c: (
          lurker(c, "blackhole", [SPACE11_HOLE], 3.5, 4.5, 250, 40, period=0.4, spin=True)
          + stocked(c, [("galaxy", 0.2, 0.6), ("nebula", 0.2, 0.55), ("galaxygroup", 0.2, 0.55)], 72, SPACE11_HOLE, 540,
                 420, 55, 3.0, arcs=3, spin=True)
          + spun(c, "nebula", [round(1.2 * k, 1) for k in range(1, 50)], SPACE11_HOLE, 540, 420, 55, 0.25, 0.6, at=0.3)
          + spun(c, "galaxy", [round(1.2 * k + 0.6, 1) for k in range(1, 50)], SPACE11_HOLE, 540, 420, 55, 0.25, 0.6,
                 at=0.8, spin=True)
          + spun(c, "galaxygroup", [0] * 16 + [k for k in range(1, 40)], SPACE11_HOLE, 820, 640, 45, *lad(c, 0.3))
          + spun(c, "galaxy", [0] * 16 + [k + 0.5 for k in range(40)], SPACE11_HOLE, 820, 640, 45, 0.25, 0.7,
                 at=0.05, spin=True)
          + stocked(c, [("nebula", 0.25, 0.7), ("galaxycluster", *lad(c, 0.5)), ("galaxy", *lad(c, 0.2))], 120,
                    (0, 0), 1100, 840, 50, 3.0, arcs=5, spin=True, shape="box")
          + infall(c, "nebula", [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48], 5, SPACE11_HOLE, 1400, 330, 2.4, 1.2,
                   *lad(c, 0.2, 2.8), 70, spacing=80)
          + infall(c, "galaxy", [2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46], 4, SPACE11_HOLE, 1400, 330, 5.5, 1.2,
                   0.25, 0.7, 70, spacing=80, spin=True)
          + wave(c, "galaxygroup", [6, 7, 8, 20, 21, 22, 34, 35, 36, 48, 49, 50], "b", *lad(c, 0.45), speed=45,
                 stay=16)
          + swarm(c, "galaxy", 0.25, 0.6, rate=1.2, live=16, speed=30, fl=130, spin=True, avoid=["blackhole"])),
      marks=quarters("disc", 4, 3, tint=HOT_GAS), show=["blackhole", "galaxygroup"], light="magentaglow",
      look="spacegalaxies"),
    L("space17.xml", "Galaxy groups flee from anything bigger: herd them against the edge while galaxies and "
      "nebulae graze and comets streak through",
      (2500, 1900), (-700, -550, 4200), "size", lambda c: (
          swarm(c, "galaxygroup", *lad(c, 0.3), rate=1.0, live=10, speed=50, fl=180, fromall=True,
                dont=[("galaxygroup", "all")])
          + space_flock(c, [("galaxygroup", 0.2, 0.55), ("galaxy", 0.2, 0.55), ("nebula", 0.2, 0.55)], 50, (-600, -450),
                   380, 2.5, arcs=4, speed=30, fl=150, shy=True, spin=True)
          + space_flock(c, [("galaxy", *lad(c, 0.15)), ("nebula", 0.25, 0.6)], 42, (450, 400), 400, 2.5, arcs=4, shape="clover",
                   shy=True, spin=True)
          + space_flock(c, [("galaxygroup", 0.25, 0.6), ("nebula", *lad(c, 0.2))], 42, (650, -500), 380, 2.5, arcs=4, fl=150, shy=True)
          + space_flock(c, [("nebula", 0.25, 0.6), ("galaxy", 0.25, 0.6)], 42, (-550, 550), 380, 2.5, arcs=4, shape="clover",
                   shy=True, spin=True)
          + space_flock(c, [("galaxy", 0.25, 0.6), ("galaxygroup", *lad(c, 0.15))], 34, (0, 0), 320, 2.5, arcs=3, fl=150,
                   shy=True, spin=True)
          + stream(c, "nebula", *lad(c, 0.35), rate=0.7, live=8, speed=35, side="t")
          + wave(c, "galaxycluster", [9, 10, 11, 27, 28, 29, 45, 46, 63, 64], "r", *lad(c, 0.6), speed=55, stay=15)
          + drifter(c, "comet", 2.5, 7.0, 0.3, 4, 210, sides="lr", frac=0.15, dodgegoo=True)),
      show=["galaxygroup"], tip=("Flighty groups", "Galaxy groups flee from anything bigger. Herd them against "
                                 "the edge to catch them.", "galaxygroup"), light="redglow", look="spacegalaxiesweb"),
    L("space18.xml", "The cosmic web: galaxies and galaxy groups stream in turn along the filaments between the "
      "clusters; follow a filament",
      (2600, 1900), (0, 600, 4300), "size", lambda c: (
          filament(c, [("galaxy", 0.2, 0.6), ("galaxygroup", 0.25, 0.6)], SPACE18_WEB[0], 100, 0.4, 70, prefill=60,
                   spin=True)
          + filament(c, [("galaxygroup", 0.2, 0.6), ("galaxy", *lad(c, 0.15, 2.5)), ("nebula", 0.2, 0.6)],
                     SPACE18_WEB[1], 100, 0.4, 60, prefill=60, spin=True)
          + filament(c, [("nebula", *lad(c, 0.3)), ("galaxy", 0.25, 0.6)], SPACE18_WEB[2], 80, 0.6, 60, prefill=40)
          + filament(c, [("galaxygroup", 0.25, 0.6), ("nebula", 0.25, 0.6)], SPACE18_WEB[3], 80, 0.6, 55, prefill=40)
          + filament(c, [("nebula", 0.25, 0.6), ("galaxy", 0.25, 0.6)], SPACE18_WEB[4], 80, 0.6, 55, prefill=40)
          + placed(c, "galaxycluster", [(-700, -300), (700, -400), (-600, 300), (600, 450)], *lad(c, 0.8))
          + stream(c, "nebula", *lad(c, 0.5), rate=0.5, live=6, speed=40, side="l")
          + drifter(c, "comet", 2.5, 7.0, 0.2, 3, 200, sides="lr", frac=0.15)
          + arrivals(c, [("galaxy", *lad(c, 0.35)), ("nebula", 0.3, 0.8)], 12, 0.7, 28)),
      show=["galaxy", "galaxygroup"], tip=("The cosmic web", "Galaxies stream along the bright filaments. Follow "
                                           "one and eat as you go.", "galaxy"), look="spacegalaxies",
      ways=[way("filament", f) for f in SPACE18_WEB]),
    L("space19.xml", "The last stand: galaxies and groups wheel on a figure of eight, superclusters to grow on, "
      "black holes arriving and hunting, comets everywhere",
      (2600, 1950), (650, -450, 4400), "size", lambda c: (
          stocked(c, [("galaxy", 0.2, 0.55), ("galaxygroup", 0.25, 0.6), ("nebula", 0.2, 0.55)], 90, SPACE19_HEART, 950,
                  650, 98, 3.0, arcs=6, spin=True, shape="eight")
          + ring(c, [("nebula", 0.25, 0.6), ("galaxy", *lad(c, 0.15)), ("galaxygroup", 0.25, 0.6)], 117, SPACE19_HEART,
                 1180, 860, 35, spin=True, shape="box")
          + space_flock(c, [("galaxy", 0.25, 0.6), ("galaxygroup", 0.25, 0.6)], 34, (500, -450), 300, 2.5, arcs=3, spin=True)
          + space_flock(c, [("nebula", 0.25, 0.6), ("galaxy", 0.25, 0.6)], 24, (-650, -520), 260, 2.0, arcs=2, spin=True)
          + swarm(c, "galaxygroup", *lad(c, 0.25), rate=1.5, live=16, speed=45, sides="lb", fl=170)
          + swarm(c, "galaxycluster", *lad(c, 0.4), rate=0.9, live=9, speed=50, sides="rt", fl=190, period=0.2)
          + swarm(c, "supercluster", *lad(c, 0.7), rate=0.4, live=4, speed=40, sides="lr", fl=200)
          + swarm(c, "galaxy", 0.25, 0.6, rate=1.3, live=16, speed=35, sides="lt", fl=150, spin=True)
          + crossing(c, [("galaxy", 0.3, 0.8), ("nebula", 0.3, 0.8), ("galaxygroup", *lad(c, 0.3))], 14, 2.0, 70, 4,
                     60, spacing=70)
          + swooper(c, "blackhole", 3.0, 7.0, [0], [(1150, -350), (950, -400), (750, -450)], 45, 280, 0.3)
          + swooper(c, "blackhole", 3.0, 8.0, [24, 46], [(-1400, -1100), (-900, -600), (-400, -300)], 50, 300,
                    0.3)
          + drifter(c, "comet", 2.5, 7.0, 0.2, 2, 220, sides="tb", frac=0.15)
          + arrivals(c, [("galaxy", *lad(c, 0.35)), ("nebula", 0.3, 0.8), ("galaxygroup", *lad(c, 0.3))], 8, 0.5, 44, avoid=["blackhole"])
          + nursery(c, "nebula", (-450, 620), 0.8, 6, *lad(c, 0.3), speed=25, spin=True)
          + rim(c, [("nebula", *lad(c, 0.3)), ("galaxygroup", 0.3, 0.8), ("nebula", 0.3, 0.8), ("galaxy", *lad(c, 0.3))], 130, 0.6, 70)),
      marks=quarters("halo", 5, 4, tint=(0.9, 0.75, 1.0)), show=["blackhole"], light="greenglow",
      look="spacegalaxiesweb"),
    # --- The end: a dark field with galaxies left; eat them all. ---------------------------------
    # Every other galaxy of the ring round the light is one the goo can already eat, so the ring
    # always has a way out: a ring of galaxies all bigger than the goo walled it in while the
    # stars it needed fled out past them.
    L("end.xml", "The end of everything: nothing is left but a few stars and the galaxies circling the last light; "
      "eat every one",
      (E.w, E.h), (0, 0, 4500), "all", lambda c: (
          scatter_food(c, "star", [(250, 0), (-250, 50), (150, 250), (-200, -220), (380, -180)], 0.3, 0.6,
                       spin=True)
          + ring(c, [("galaxy", 0.6, 0.95), ("galaxy", 1.0, 1.3)], 5, (0, 0), 330, 250, 40, spin=True)
          + orbit(c, "galaxygroup", 3, (0, 0), 560, 390, 30, 1.5, 2.2)
          + placed(c, "galaxycluster", [(-560, 380), (480, -390)], 2.6, 3.2)
          + placed(c, "supercluster", [(640, 120)], 3.8, 4.2)),
      growth=0.4, food=0, show=["star", "galaxy"], marks=quarters("lastlight", 3, 2)),
]

# Endurance: big fields, no goal but growing; everything at once, ramping with waves.
ENDURANCE_LEVELS = [
    L("amoebaendurance.xml", "The pond never empties: grow as big as you can while ever bigger life swims in",
      (3200, 2700), (0, 0, 2000), ("size", 40), lambda c: (
          # the pond's currents carry chains of rods, round bacteria and diatoms both ways, for ever
          sum((current(c, kind, side, at, 1.0, lo, hi, speed=85, wobble=60, phase=ph, until=600.0,
                       fl=100 if kind == "diatom" else 0)
               for kind, side, at, lo, hi, ph in (
                   ("rodbacterium", "l", -1250, 0.2, 0.6, 0.0), ("coccus", "r", -900, 0.15, 0.45, 0.5),
                   ("diatom", "l", -550, 0.2, 0.5, 0.2), ("rodbacterium", "r", -200, 0.25, 0.7, 0.8),
                   ("coccus", "l", 150, 0.15, 0.45, 0.6), ("diatom", "r", 500, 0.2, 0.5, 0.3),
                   ("rodbacterium", "l", 850, 0.2, 0.6, 0.4), ("coccus", "r", 1200, 0.15, 0.45, 0.9))), [])
          # diatoms graze in herds in the shallows; round bacteria keep budding at the centre
          + herd(c, "diatom", 6, 0.2, 0.5, at=(-1150, -900), radius=220, shape="oval", speed=25, rest="graze")
          + herd(c, "diatom", 6, 0.2, 0.5, at=(1150, 900), radius=220, shape="clover", speed=25, rest="graze")
          + colony(c, "diatom", [(-1300, -400), (1300, 400), (-1300, 800), (1300, -800)], 6, 1.0, 0.2, 0.5, speed=15)
          + nursery(c, "coccus", (0, 0), 1.0, 14, *lad(c, 0.15), speed=30)
          + nursery(c, "coccus", (900, 350), 0.8, 10, 0.2, 0.5, speed=30)
          + nursery(c, "coccus", (-900, -350), 0.8, 10, 0.2, 0.5, speed=30)
          # ever bigger life swims in: amoebas and rods, then waves of big amoebas, and the hunters
          + swarm(c, "amoeba", *lad(c, 0.3), rate=0.9, live=12, speed=45, sides="lr", fl=160, avoid=["paramecium"])
          + stream(c, "rodbacterium", *lad(c, 0.55), rate=0.6, live=8, speed=60, side="t")
          + wave(c, "amoeba", [40 + 40 * k + 0.7 * j for k in range(14) for j in range(3)], "b", *lad(c, 0.7),
                 speed=50, stay=25)
          + hunter(c, "paramecium", 2.0, 30.0, 0.2, 4, 60, 320, 0.4, "lrtb")),
      tip=("Endurance", "Endurance has no clock: the pond never empties. Grow from {start} to {goal} while ever "
           "bigger amoebas swim in, and keep clear of the slipper animalcules that hunt.", "amoeba")),
    L("fishendurance.xml", "The open ocean: schools and pikes come in ever bigger waves",
      (3500, 2700), (0, 0, 2500), ("size", 40), lambda c: (
          formation(c, "shrimp", [4 * k for k in range(60)], "l", 8, *lad(c, 0.1, 2.8), speed=80, spacing=50,
                    at=0, wobble=600)
          + school(c, "shrimp", [5 + 12 * k for k in range(40)], 8, "l", *lad(c, 0.15), speed=90)
          # shoals of minnows cross the ocean both ways in lines, for ever
          + sum((rows(c, kind, side, at, 3.0, 4, 45, 0.2, 0.6, speed=90, wobble=60, phase=ph, until=600.0,
                      avoid=["pike"])
                 for kind, side, at, ph in (("minnow", "r", -1200, 0.0), ("shrimp", "l", -850, 0.5),
                                            ("minnow", "r", -500, 0.25), ("shrimp", "l", -170, 0.75),
                                            ("minnow", "r", 170, 0.1), ("shrimp", "l", 500, 0.6),
                                            ("minnow", "r", 850, 0.35), ("shrimp", "l", 1200, 0.85))), [])
          # fry hatch in the weed in the corners
          + colony(c, "minnow", [(-1450, -1100), (1450, 1100)], 6, 1.5, 0.2, 0.55, speed=20, fl=120)
          + colony(c, "shrimp", [(1450, -1100), (-1450, 1100)], 5, 1.0, 0.2, 0.55, speed=20, fl=120)
          # and in the weed patches out in the open
          + colony(c, "shrimp", [(-800, -450), (800, 450)], 5, 1.0, 0.2, 0.55, speed=20, fl=120)
          + colony(c, "minnow", [(800, -550), (-800, 550)], 5, 1.0, 0.2, 0.55, speed=20, fl=120)
          # the waves: ever bigger schools of minnows from the right
          + school(c, "minnow", [20 + 60 * k for k in range(10)], 6, "r", *lad(c, 0.3), speed=95)
          + school(c, "minnow", [50 + 60 * k for k in range(9)], 5, "r", *lad(c, 0.5), speed=90)
          + school(c, "minnow", [110 + 60 * k for k in range(8)], 4, "l", *lad(c, 0.7), speed=85)
          + tame(c, "minnow", *lad(c, 0.2), rate=0.8, live=10, speed=70, reach=350)
          + swarm(c, "minnow", *lad(c, 0.55), rate=0.6, live=8, speed=90, sides="lr", fl=180, avoid=["pike"])
          + hunter(c, "pike", 2.5, 30.0, 0.15, 3, 85, 360, 0.3, "lr")), anim=True),
    L("clusterendurance.xml", "The universe keeps coming: every size of thing at once, black holes among them",
      (4100, 3100), (0, 0, 3500), ("size", 40), lambda c: (
          # satellites and moons go round the centre in a ring kept full, and graze round two planets
          stocked(c, [("satellite", 0.2, 0.55), ("moon", 0.2, 0.5), ("asteroid", 0.15, 0.45)], 36, (0, 0), 450,
                  340, 55, 1.0, spin=True)
          + stocked(c, [("moon", 0.2, 0.5), ("asteroid", 0.15, 0.45), ("satellite", 0.2, 0.55)], 60, (0, 0), 900,
                    680, 45, 1.0, spin=True, turn=0.5)
          + stocked(c, [("asteroid", 0.15, 0.45), ("satellite", 0.2, 0.55), ("moon", 0.2, 0.5)], 84, (0, 0), 1400,
                    1050, 40, 1.2, spin=True, shape="box")
          + space_flock(c, [("moon", 0.2, 0.5), ("satellite", 0.2, 0.55)], 20, (-1300, -900), 300, 0.8,
                        spin=True)
          + space_flock(c, [("satellite", 0.2, 0.55), ("asteroid", 0.2, 0.5)], 20, (1300, 900), 300, 0.8,
                        shape="clover", spin=True)
          + swarm(c, "asteroid", *lad(c, 0.1), rate=1.2, live=14, speed=50, fl=150, spin=True)
          + swarm(c, "planet", *lad(c, 0.3), rate=0.8, live=10, speed=45, sides="lr", fl=0, spin=True)
          + stream(c, "star", *lad(c, 0.5), rate=0.6, live=8, speed=45, side="t", spin=True)
          + swarm(c, "galaxy", *lad(c, 0.75), rate=0.4, live=5, speed=45, sides="lr", fl=0, spin=True)
          + drifter(c, "comet", 2.0, 20.0, 0.2, 3, 200, sides="lr", frac=0.12)
          + hunter(c, "blackhole", 2.5, 30.0, 0.15, 3, 70, 380, 0.25, "lrtb"))),
]
