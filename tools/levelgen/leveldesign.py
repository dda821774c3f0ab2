"""leveldesign: the campaign as a design table, and the set pieces its levels are built from.

Every level is one idea, written down in its row of LEVELS below (the "idea" column: what the
player learns or must do there), and its cast is built from that idea: the pieces under "Set
pieces" are the vocabulary (clumps laid in a pattern, files crossing the field, currents, trails,
schools, orbits, tame food, hunters, shooters, lurkers, timed waves, ...), and each level combines the
few that say its idea. No two levels share more than half of their pieces (the content tests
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
faster and keener later in a world. The time limits (tools/levelgen/levelgen.py) give the median
autopilot run a share of the clock that rises the same way.

Timed twins: in the first world the current brings food a third faster in the timed mode
(rateta), so that a new player racing the clock is never left waiting.

Food: every level's food comes from its idea: what a school, a trail, a flock, an orbit, a
stream or a nest brings, and clumps laid out in a pattern the idea gives (crumbs in heaps round
the plates, seed heads along the furrows, pigeons in flocks on the squares, rocks in heaps round
a spark). There is no shared filler: no piece lies evenly over every field, and nothing is laid
along a sweep of the field. Through the first 20 s no one kind is more than half of what the goo
can eat on screen, unless the idea is that one kind ("onekind" in its row); the content play test
measures it along the autopilot's runs, with the kinds in each run's victory tally.

Food density: through its first 30 s every level keeps at least six things the goo can eat on
screen (the content play test measures it along the autopilot's runs), unless its row sets a
lower "food" floor because scarcity is its idea.

The idea shows and is told: the kinds that carry a level's idea ("show") come on screen within
its first 10 s (the content play test watches for them), and every level that brings something
new (a threat, a special, a mechanic, a way to win) has a tip that shows it and says in one line
what to do.

Tile layers: every level lies on its world's ground; "layers" adds a sparse detail layer under
the entities ("d") and a sparse layer of props over them ("p"), kept to the field's outermost
ring of tiles; a world's own tile kinds "detail<ground>" and "props<ground>" are used as soon as
tiledefs() has them, shared stand-ins (tinted wisps, grass tufts) until then.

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

def layout(c, pattern, gap, centre=(0, 0), margin=0.08, keep_clear=0):
    """Spots for clumps of food, in a pattern that reads as laid out on purpose:
    "hex" a honeycomb of patches (plates on a table, mite colonies); "rows" furrows across the
    field (seed rows, rolling lines); "rings" rings round a centre (orbits, a dovecote);
    "spiral" a sunflower spiral out from a centre (a galaxy's arms); "cross" the two diagonals
    (crossing trails, streets). keep_clear: no spot that close to the goo's start."""
    x0, y0, x1, y1 = c.inset(margin)
    cx, cy = centre
    spots = []
    if pattern == "hex":
        dy = gap * 0.866
        r = 0
        y = y0 + dy * 0.5
        while y < y1:
            x = x0 + (gap * 0.5 if r % 2 else gap * 0.25)
            while x < x1:
                spots.append((x, y))
                x += gap
            y += dy
            r += 1
    elif pattern == "rows":
        y = y0 + gap * 0.5
        r = 0
        while y < y1:
            x = x0 + (gap * 0.2 if r % 2 else 0) + 60
            while x < x1:
                spots.append((x, y + 40 * math.sin(x / 180.0 + r)))
                x += gap * 0.5
            y += gap * 1.2
            r += 1
    elif pattern == "rings":
        rmax = max(x1 - cx, cx - x0, y1 - cy, cy - y0)
        rr = gap * 0.8
        k = 0
        while rr < rmax * 1.2:
            n = max(5, int(2 * math.pi * rr / gap))
            for j in range(n):
                a = 2 * math.pi * j / n + 0.4 * k
                x, y = cx + rr * math.cos(a), cy + rr * 0.8 * math.sin(a)
                if x0 <= x <= x1 and y0 <= y <= y1:
                    spots.append((x, y))
            rr += gap
            k += 1
    elif pattern == "spiral":
        area = (x1 - x0) * (y1 - y0)
        n = int(area / (gap * gap))
        for j in range(1, n * 2):
            rr = gap * 0.62 * math.sqrt(j)
            a = j * 2.39996
            x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
            if x0 <= x <= x1 and y0 <= y <= y1:
                spots.append((x, y))
    elif pattern == "cross":
        for (ax, ay, bx, by) in ((x0, y0, x1, y1), (x0, y1, x1, y0), (x0, (y0 + y1) / 2, x1, (y0 + y1) / 2)):
            n = max(2, int(math.hypot(bx - ax, by - ay) / gap))
            for j in range(n + 1):
                spots.append((ax + (bx - ax) * j / n, ay + (by - ay) * j / n))
    else:
        raise ValueError(pattern)
    if keep_clear:
        spots = [p for p in spots if math.hypot(p[0] - c.gx, p[1] - c.gy) >= keep_clear]
    return spots


# Clumps lie this much closer than their row says, and are laid anew at these times unless the row
# gives its own (a cleared clump comes back where it was: the crumbs fall again, the seed heads
# ripen, the flock settles again), so that a goo that has cleared its patch finds the next.
DENSITY = 0.7
# Clumps are the small change of a level: pieces about half as big as their row gives, so that the
# goo grows on what the idea brings and eats the clumps on the way.
CLUMP_SIZE = 0.5
REGROW = (4, 8, 12, 16, 20, 24, 28, 32)


def clump_manner(c, ki, speed):
    """How the other kinds of a level's clumps behave, one manner a kind, taken in turn from a
    round that each level enters at its own place (so that two levels seldom lay the same mix):
    lying still, grazing, shy of the goo, shy of anything bigger, lying a while and then going,
    grazing and then going, keeping out of the goo's way."""
    index = int(round(c.d * 59))
    manner = (index * 3 + ki * 2) % 7
    graze = wander(speed, 180, 60, firstpriority=0.6)
    stay = keepin(max(speed, 30), dist=25)
    if manner == 0:
        return [sit(firstpriority=0.6)]
    if manner == 1:
        return [graze, stay]
    if manner == 2:
        return [graze, flee(speed * 2 + 40, 110), stay]
    if manner == 3:
        return [graze, flee(speed * 2 + 40, 110, fromall=True), stay]
    if manner == 4:
        return [sit(firstpriority=0.6), leave(speed + 40, time=12)]
    if manner == 5:
        return [graze, leave(speed + 40, time=14)]
    return [graze, dodge(speed * 2 + 40, ["greygoo"], 0.6), stay]


def clumps(c, kinds, pattern="hex", gap=380, per=5, radius=50, rest="sit", speed=14, fl=0, again=None,
           centre=(0, 0), spin=False, out=None, keep_clear=70):
    """The level's food laid out in small clumps, each a rosette of `per` pieces round a spot of
    the pattern (see layout), the spots dealt out to the kinds in turn so that no one kind
    lies everywhere: crumbs round the plates, seed heads along the furrows, a flock of pigeons
    on each square. kinds: (kind, lo, hi) with sizes relative to the start area. rest: "sit"
    lies still, "graze" wanders a little; fl: flees a bigger goo; again: times at which every
    clump is laid anew where it lay (the table is laid again, the seed heads ripen); out: the
    pieces leave after that many seconds (the wind takes them)."""
    spots = layout(c, pattern, gap * DENSITY, centre, keep_clear=keep_clear)
    if again is None:
        again = REGROW
    out_lines = []
    for ki, (kind, lo, hi) in enumerate(kinds):
        mine = spots[ki::len(kinds)]
        if not mine:
            continue
        pts = []
        for j, (x, y) in enumerate(mine):
            for q in range(per):
                a = 2 * math.pi * q / per + 0.7 * j + ki
                rr = radius * (0.35 + 0.65 * ((q * 7 + j) % 5) / 4.0) if per > 1 else 0
                pts.append((x + rr * math.cos(a), y + rr * 0.8 * math.sin(a)))
        pairs, marks = spot_path(pts)
        cl = [follow(pairs, 0, loop=False)]
        if ki == 0:
            # the level's own kind of clump behaves as its row says
            if rest == "sit":
                cl.append(sit(firstpriority=0.6))
            else:
                cl.append(wander(speed, 180, 60, firstpriority=0.6))
            if fl:
                cl.append(flee(speed * 2 + 40, fl))
            if rest != "sit" or fl:
                cl.append(keepin(max(speed, 30), dist=25))
            if out:
                cl.append(leave(speed + 40, time=out))
        else:
            cl += clump_manner(c, ki, speed)
        sched = [(t, m) for t in (0,) + tuple(again) for m in marks]
        out_lines += emitter("spot", kind, lo * CLUMP_SIZE * c.S, hi * CLUMP_SIZE * c.S, cl, sched=sched, pos=pts[0],
                             spin=spin)
    return out_lines


def formation(c, kind, times, side, n, lo, hi, speed, spacing=45, at=0.0, wobble=0.0, fl=150, spin=False,
              course=None, special=False):
    """A group that arrives together, in single file, and keeps its line while it crosses the
    field: a column of ants, a string of shrimps, a file of cars, a skein of birds. At each of
    the times n members appear spacing apart along the course (straight across from `side`, at
    `at` across it, weaving `wobble` either side, or the way points of `course`); near a bigger
    goo they break ranks."""
    m = 40
    hw, hh = c.w / 2 + m, c.h / 2 + m
    if course is None:
        steps = 8
        pts = []
        for k in range(steps + 1):
            u = -1 + 2.0 * k / steps
            off = at + wobble * math.sin(k * 1.3)
            if side == "l":
                pts.append((u * hw, off))
            elif side == "r":
                pts.append((-u * hw, off))
            elif side == "t":
                pts.append((off, u * hh))
            else:
                pts.append((off, -u * hh))
        course = pts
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


def lane(c, kind, lo, hi, points, speed, times, closed=False, frac=None, spaced=None):
    """A hazard that keeps to its lane (an open path crossed at set times, then off the field, or
    a closed beat driven for ever). spaced: places along a closed beat (0..1) where one is on
    its way from the start."""
    pairs = (smooth if len(points) > 2 else straight)(points, closed=closed)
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


def shooter(c, kind, shotkind, lo, hi, rate, live, speed, reach, shotperiod, period=None, sides="lrtb", spots=None):
    """Spitters wandering in from the sides (or, with spots, set down there at the start) that
    fire at a smaller goo in reach."""
    num = c.shots
    c.shots += 1
    cl = [wander(speed * 0.8, 40), hunt(speed, reach, period, shot=num, shotperiod=shotperiod), keepin(speed)]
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
# --- Set pieces of the lawn, the city and the sky


def heaps(c, kind, spots, per, radius, lo, hi, again=(), rest="sit", speed=10, fl=0, out=None, spin=False,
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


def heap_mix(c, kinds, spots, per, radius, again=(), rest="graze", speed=6, fl=0, out=None):
    """Heaps of several kinds at the idea's spots, the spots dealt out to the kinds in turn (a seed
    head, a snail, a frog along each furrow; pigeons, a dog, a parked bicycle along each street).
    kinds: (kind, lo, hi), sizes relative to the start area; a kind given as a tuple of looks deals
    its spots out to them in turn (a flock of pigeons here, of doves there)."""
    lines = []
    for k, (kind, lo, hi) in enumerate(kinds):
        looks = kind if isinstance(kind, tuple) else (kind,)
        mine = spots[k::len(kinds)]
        for j, look in enumerate(looks):
            theirs = mine[j::len(looks)]
            if theirs:
                lines += heaps(c, look, theirs, per, radius, lo, hi, again=again, rest=rest, speed=speed, fl=fl,
                               out=out, turn=k + j)
    return lines


# Laid again every so often (the heads ripen again, the flock comes back down).
EVERY6 = (6, 12, 18, 24, 30, 36)
EVERY10 = (10, 20, 30)
EVERY5 = (5, 10, 15, 20, 25, 30, 35)


def along(lines, step, skip=()):
    """Spots every `step` along each polyline (a furrow, a street, a column of rising air), leaving
    out those within 120 of a point in skip (a lane, the start)."""
    out = []
    for pts in lines:
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            n = max(1, int(round(math.hypot(bx - ax, by - ay) / step)))
            for j in range(n):
                out.append((round(ax + (bx - ax) * j / n), round(ay + (by - ay) * j / n)))
        out.append(pts[-1])
    return [p for p in out if all(math.hypot(p[0] - q[0], p[1] - q[1]) >= 120 for q in skip)]


def rows(x0, x1, ys, tilt=0.0):
    """Straight furrows or streets across the field at the heights ys (tilted by `tilt` per unit)."""
    return [[(x0, y + tilt * x0), (x1, y + tilt * x1)] for y in ys]


def cols(y0, y1, xs):
    """Columns up the field (rising air, avenues) at the places xs."""
    return [[(x, y1), (x, y0)] for x in xs]


# Where the lawn's, the city's and the sky's levels lay their heaps: the spots each idea names.
PARK1 = along([oval(0, 0, 650, 450, 12) + [(650, 0)], [(-900, -600), (900, 600)], [(-900, 600), (900, -600)]], 300,
              skip=[(0, 0)])  # the park's ring path and the paths across it
FURROWS1 = along(rows(-900, 900, (-560, -280, 0, 280, 560)), 300)  # the seed rows
MEADOW2 = along(rows(-1000, 1000, (-600, -300, 0, 300, 600), tilt=0.25), 320)  # furrows across the slope
HEDGE4 = along([[(-950 + 1700 * k / 12, 520 * math.sin(k * math.pi / 6) * 0.9 - 40) for k in range(13)],
                [(-950 + 1700 * k / 12, -520 * math.sin(k * math.pi / 6) * 0.9 + 80) for k in range(13)]], 250)
LAWN5 = along(rows(-950, 950, (-640, -320, 0, 320, 640), tilt=-0.3), 300)  # the snails' stripes
DUSK6 = along(rows(-1050, 1050, (-650, -320, 10, 340, 670), tilt=0.15), 320)
STREETS2 = along(rows(-1050, 1050, (-660, 660)) + cols(-300, 300, (-1050, 1050)) + [[(-650, -250), (500, -250)],
                 [(-650, 250), (500, 250)], [(-650, -350), (-650, 350)]], 280)  # round the block and across its square
STREETS3 = along(rows(-1100, 1100, (-650, -300, 50, 400, 750)), 300)
ISLAND4 = along(rows(-1200, 1200, (20, -330, 330, -600, 600)), 300)  # the traffic island, the pavements
STREETS5 = along(rows(-1100, 1100, (-700, -350, 0, 350, 700)), 330, skip=[(0, -500)])  # the bus stops
PATHS6 = along(cols(-750, 750, (-1050, -650, -250, 150, 550, 950)), 290)  # the park's paths
OLDTOWN7 = along(rows(-1150, 1150, (-750, -400, -50, 300, 650)), 330)  # the lanes between the houses
STREETS8 = along(rows(-1200, 1200, (-750, -350, 20, 320, 780)) + cols(-500, 400, (-1200, 1200)), 320)
BUNCHES1 = along(cols(-950, 950, (-560, -180, 200, 580)), 280)  # columns of rising air
BUNCHES2 = [p for p in along(cols(-1050, 1050, (-700, -350, 0, 350, 700)), 310, skip=[(-400, 600)])
            if abs(p[1] - 330) > 90 and abs(p[1] - 960) > 90]  # none on the planes' lanes
BUNCHES3 = along(cols(-1050, 1050, (-750, -375, 0, 375, 750)), 300)
BUNCHES4 = along(cols(-1100, 1100, (-750, -375, 0, 375, 750)), 320)
BUNCHES5 = along(cols(-1150, 1150, (-750, -375, 0, 375, 750)), 310)
BUNCHES6 = along(cols(-1000, 1000, (-750, -350, 50, 450, 850)), 340)
BUNCHES7 = along(cols(-1050, 1050, (-750, -350, 50, 450, 850)), 340, skip=[(0, 0)])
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
    m = 40
    hw, hh = c.w / 2 + m, c.h / 2 + m
    if course is None:
        pts = []
        for k in range(9):
            u = -1 + 2.0 * k / 8
            off = at + wobble * math.sin(k * 1.3)
            pts.append({"l": (u * hw, off), "r": (-u * hw, off), "t": (off, u * hh), "b": (off, -u * hh)}[side])
        course = pts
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
# for a level that brings something new. look: the ground and prop set the level lies on, where
# its world has more than one ("ground<look>", "detail<look>", "props<look>" in the tile
# definitions); until those tiles exist the world's own are used.

def L(file, idea, field, goo, goal, cast, growth=None, check=False, layers="dp", food=6, anim=False,
      show=(), onekind=False, tip=None, look=None):
    k, g = world_curve(file)
    if goal == "size":
        goal = ("size", k)
    elif goal == "all":
        goal = ("all",)
    return dict(file=file, idea=idea, field=field, goo=goo, growth=growth or g, goal=goal, cast=cast,
                check=check, layers=layers, food=food, anim=anim, world=WORLD_OF.get(file, "endurance"),
                show=list(show), onekind=onekind, tip=tip, look=look)


LEVELS = [
    # --- Microscopic: the rules of the game, one a level, on a current ---------------------------
    L("soil.xml", "Eat anything smaller than you and grow: dust seeps down through the soil in streaks; pollen and "
      "clay lie in little heaps; nothing here hurts",
      (1400, 1000), (0, 100, 1500), "size", lambda c: (
          formation(c, "dustmote", [0, 9, 18, 27], "t", 14, 0.15, 0.5, 40, spacing=75, at=-300, wobble=60,
                    fl=0, spin=True)
          + formation(c, "dustmote", [4, 13, 22, 31], "t", 14, 0.2, 0.6, 45, spacing=75, at=320, wobble=50,
                      fl=0, spin=True)
          + stream(c, "dustmote", *lad(c, 0.1, 8.0), rate=1.0, live=12, speed=35, side="t", spin=True,
                   ratetimed=1.4)
          + clumps(c, [("pollen", 0.2, 0.55), ("clay", 0.25, 0.7)], "hex", gap=300, per=4, radius=40,
                   again=[14], spin=True)
          + placed(c, "clay", [(-450, -250), (420, -300), (-150, 330), (500, 250), (-560, 200), (80, -380)],
                   *lad(c, 0.8), spin=True)),
      show=["dustmote"]),
    L("bacteria.xml", "Bigger things hurt: viruses ride the current with the rod bacteria; round bacteria grow in "
      "colonies; grow before you touch a virus",
      (1600, 1200), (-350, 0, 1750), "size", lambda c: (
          clumps(c, [("coccus", 0.2, 0.55), ("pollen", 0.25, 0.6), ("rodbacterium", 0.3, 0.6)], "hex", gap=330, per=5, radius=45,
                 rest="graze", speed=8)
          + stream(c, "rodbacterium", *lad(c, 0.35), rate=1.6, live=16, speed=45, side="l", ratetimed=2.1)
          + drifter(c, "virion", 1.6, 3.2, 0.45, 4, 35, sides="l", frac=0.12)
          + placed(c, "virion", [(-150, -330), (120, 260)], 1.6, 2.4, spin=True)
          + swarm(c, "pollen", *lad(c, 0.75), rate=0.5, live=6, speed=35, sides="tb", fl=0, spin=True)),
      show=["virion"]),
    L("blood.xml", "Bigger things eat you: the bloodstream carries red cells past in strings, white cells swim "
      "up it to hunt",
      (2000, 1100), (-500, 0, 2000), "size", lambda c: (
          formation(c, "redcell", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36], "l", 6, *lad(c, 0.15, 2.6),
                    speed=80, spacing=60, at=-150, wobble=90, fl=0, spin=True)
          + formation(c, "platelet", [1.5, 5, 8.5, 12, 15.5, 19, 22.5, 26, 29.5, 33], "l", 7, 0.18, 0.5,
                      speed=70, spacing=45, at=180, wobble=70, fl=120)
          + stream(c, "redcell", *lad(c, 0.3), rate=1.4, live=14, speed=75, side="l", spin=True, ratetimed=1.9)
          + stream(c, "coccus", *lad(c, 0.8), rate=0.6, live=6, speed=55, side="l")
          + clumps(c, [("platelet", 0.2, 0.5), ("coccus", 0.2, 0.55)], "rows", gap=380, per=4, radius=40,
                   rest="graze", speed=20)
          + swooper(c, "whitecell", 2.5, 5.0, [0.5, 24], [(-800, -280), (-450, -290), (-150, -250)], 40, 240,
                    0.8)
          + hunter(c, "whitecell", 2.5, 5.5, 0.1, 2, 45, 260, period=0.8, sides="r")),
      show=["whitecell"]),
    L("amoeba.xml", "Smaller things flee: diatoms dart from anything bigger; corner them against the pond's edge",
      (1700, 1300), (300, -200, 1900), "size", lambda c: (
          clumps(c, [("diatom", 0.2, 0.55), ("coccus", 0.2, 0.5), ("rodbacterium", 0.3, 0.7)], "rings",
                 gap=320, per=4, radius=45, rest="graze", speed=10, fl=120, centre=(300, -200))
          + swarm(c, "diatom", *lad(c, 0.25), rate=1.0, live=12, speed=45, fl=140, fromall=True,
                  dont=[("diatom", "all")])
          + swarm(c, "amoeba", *lad(c, 0.55), rate=0.8, live=8, speed=40, sides="lb", fl=150, avoid=["paramecium"])
          + hunter(c, "paramecium", 2.2, 6.0, 0.15, 2, 55, 300, period=0.5, sides="rt")),
      show=["diatom"]),
    # --- Bugs: trails ---------------------------------------------------------------------------
    L("bugs1.xml", "Follow the ant trail: a column of ants winds across the ground past mite colonies; walk "
      "along it and eat",
      (1800, 1350), (0, 350, 2100), "size", lambda c: (
          trail(c, "ant", [(-960, 100), (-500, -50), (-100, 250), (300, 60), (700, 300), (960, 150)],
                50, 0.8, 0.25, 0.7, 55, prefill=18)
          + clumps(c, [("mite", 0.18, 0.5), ("fly", 0.3, 0.6)], "hex", gap=280, per=5, radius=50, rest="graze", speed=6,
                   again=[18])
          + swarm(c, "fly", *lad(c, 0.55), rate=0.7, live=7, speed=80, sides="tb", fl=180, out=14)),
      show=["ant"]),
    L("bugs2.xml", "Spiders drop in from the corners on their threads, then hunt: watch the corners",
      (2000, 1500), (-400, 0, 2100), "size", lambda c: (
          trail(c, "ant", oval(-100, 0, 650, 420, 8), 24, 1.2, *lad(c, 0.2), speed=45, closed=True, prefill=18)
          + clumps(c, [("mite", 0.2, 0.55), ("fly", 0.3, 0.7)], "rings", gap=360, per=4, radius=45,
                   rest="graze", speed=8, centre=(-100, 0))
          + swarm(c, "fly", *lad(c, 0.7), rate=0.6, live=6, speed=85, sides="lr", fl=170)
          + swooper(c, "spider", 2.0, 4.5, [0, 24], [(-790, -295), (-700, -260), (-620, -240)], 60, 260, 0.4)
          + swooper(c, "spider", 2.5, 5.5, [14, 32], [(1050, 800), (650, 450), (200, 300)], 60, 280, 0.4)),
      show=["spider"], tip=("Spiders", "Spiders drop from the corners and bite a smaller goo: keep an eye on "
                            "the corners.", "spider")),
    L("bugs3.xml", "Beetles spit from a distance: keep moving while you eat your way through the mite colonies",
      (2000, 1500), (0, 0, 2250), "size", lambda c: (
          clumps(c, [("mite", 0.2, 0.55), ("ant", 0.25, 0.6), ("fly", 0.3, 0.6)], "hex", gap=360, per=5, radius=55, rest="graze",
                 speed=6)
          + patrol(c, "mite", 14, *lad(c, 0.3), shape="clover", at=(0, 0), rx=650, ry=500, speed=50)
          + swarm(c, "fly", *lad(c, 0.6), rate=0.6, live=6, speed=90, sides="tb", fl=190)
          + shooter(c, "beetle", "spit", 2.0, 4.0, 0, 0, 40, 330, 2.8, 0.4, spots=[(-380, -180), (420, 200)])
          + shooter(c, "beetle", "spit", 2.0, 5.5, 0.1, 2, 50, 380, 2.6, 0.4, "lr")),
      show=["beetle"], tip=("Beetles", "Beetles shoot at you from afar. Keep moving and they miss.", "beetle")),
    L("bugs4.xml", "The crossing: two ant trails cross in the middle, where a spider lies in ambush",
      (2000, 1500), (-380, 250, 2200), "size", lambda c: (
          trail(c, "ant", [(-1060, -120), (-500, 80), (0, -30), (500, 100), (1060, -60)], 40, 0.9,
                *lad(c, 0.2), speed=60, prefill=16)
          + trail(c, "ant", [(60, -810), (-80, -400), (30, 0), (-60, 400), (80, 810)], 40, 1.1,
                  *lad(c, 0.3), speed=50, prefill=12)
          + clumps(c, [("mite", 0.2, 0.55), ("ant", 0.25, 0.6), ("fly", 0.3, 0.7)], "hex", gap=300, per=4, radius=40,
                   rest="graze", speed=6)
          + lurker(c, "spider", [(0, 0)], 3.0, 4.0, 230, 80, period=0.3)
          + swarm(c, "fly", *lad(c, 0.75), rate=0.7, live=7, speed=95, sides="rt", fl=190, avoid=["spider"])
          + shooter(c, "beetle", "spit", 2.2, 6.0, 0.1, 1, 50, 400, 3.0, 0.4, "b")),
      show=["ant", "spider"], tip=("The crossing", "A spider waits where the two ant trails cross. Eat along the "
                                   "trails and keep off the middle.", "spider")),
    L("bugs5.xml", "The nest: ants pour out of the nest in waves while spiders circle it and beetles spit",
      (2200, 1600), (-550, 200, 2300), "size", lambda c: (
          nest(c, "ant", (-150, -120), [0, 6, 12, 18, 24, 30, 36, 42, 48], 10, *lad(c, 0.25), speed=45)
          + clumps(c, [("mite", 0.2, 0.55), ("fly", 0.3, 0.7), ("ant", 0.25, 0.6)], "rings", gap=380, per=4, radius=45,
                   rest="graze", speed=8, centre=(-150, -120))
          + patrol(c, "spider", 3, 3.0, 5.0, "oval", (-150, -120), 400, 300, 90, scatter=False, every=1.2)
          + shooter(c, "beetle", "spit", 2.2, 6.5, 0.12, 3, 60, 420, 2.0, 0.25, "tb")
          + swarm(c, "fly", *lad(c, 0.7), rate=0.7, live=7, speed=100, sides="lr", fl=190, out=14)),
      show=["ant", "spider"], tip=("The nest", "Ants pour out of the nest in waves. Spiders guard it: grow on the "
                                   "ants before you go near.", "spider")),
    # --- Tabletop: a laid table ------------------------------------------------------------------
    L("table1.xml", "A laid table: crumbs and peas lie still in little heaps where they fell; sweep them up and "
      "slide round the cups",
      (1800, 1300), (0, 0, 2400), "size", lambda c: (
          clumps(c, [("crumb", 0.15, 0.45), ("pea", 0.25, 0.6), ("grape", 0.3, 0.6)], "hex", gap=280, per=5, radius=45,
                 again=[15], spin=True)
          + placed(c, "pea", [(x, y) for y in (-380, 0, 380) for x in (-600, -200, 200, 600)], *lad(c, 0.35),
                   spin=True)
          + lurker(c, "teacup", [(-380, -180), (420, 200), (0, 420)], 2.6, 3.4, 0, 0)
          + swarm(c, "grape", *lad(c, 0.7), rate=0.6, live=7, speed=35, fl=0, spin=True)),
      show=["teacup"]),
    L("table2.xml", "Peas roll: they roll across the table in lines and off the far edge; catch them on the way",
      (2000, 1400), (-600, 300, 2350), "size", lambda c: (
          formation(c, "pea", [0.5, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40], "l", 7, *lad(c, 0.15, 2.5),
                    speed=90, spacing=55, at=200, fl=0, spin=True)
          + formation(c, "pea", [2.5, 6.5, 10.5, 14.5, 18.5, 22.5, 26.5, 30.5, 34.5], "r", 6,
                      *lad(c, 0.25, 2.5), speed=80, spacing=60, at=-250, fl=0, spin=True)
          + clumps(c, [("crumb", 0.15, 0.45), ("grape", 0.3, 0.7)], "rows", gap=260, per=4, radius=40,
                   again=[16], spin=True)
          + wave(c, "grape", [3, 3.5, 4, 14, 14.5, 15, 25, 25.5, 26, 36, 36.5, 37, 47, 47.5, 48], "t", *lad(c, 0.6),
                 speed=70, stay=20, spin=True, fl=150)
          + placed(c, "cookie", [(500, -350), (-300, -400), (650, 380)], *lad(c, 0.85), spin=True)),
      show=["pea"], tip=("Rolling peas", "Peas roll across the table in lines. Wait in their way and eat the whole "
                         "line.", "pea")),
    L("table3.xml", "Forks lie still and sting: eat the crumbs scattered round them without touching a tine",
      (2000, 1500), (0, -450, 2300), "size", lambda c: (
          lurker(c, "fork", [(-330, -250), (380, -200), (-300, 350), (350, 380)], 2.8, 3.6, 0, 0, frac=0.15,
                 spin=True)
          + placed(c, "pea", [(-330 + 200 * math.cos(a), -250 + 150 * math.sin(a)) for a in range(0, 6)]
                   + [(380 + 200 * math.cos(a), -200 + 150 * math.sin(a)) for a in range(0, 6)], *lad(c, 0.2),
                   spin=True)
          + clumps(c, [("crumb", 0.15, 0.45), ("pea", 0.25, 0.6), ("grape", 0.3, 0.6)], "rings", gap=330, per=5, radius=45,
                   centre=(0, 0), spin=True)
          + swarm(c, "grape", *lad(c, 0.6), rate=0.8, live=8, speed=55, sides="lrb", fl=170, spin=True,
                  fromall=True, dont=[("grape", "all"), ("pea", "all"), ("crumb", "all")])),
      show=["fork"], tip=("Forks", "Forks sting a goo smaller than they are. Eat round them, not through them.",
                          "fork")),
    L("table4.xml", "Clear the table: everything is laid out at the start and nothing more comes; eat it all",
      (1800, 1300), (-500, -300, 2150), "all", lambda c: (
          placed(c, "crumb", [(-300, -250), (-250, -420), (-650, -150), (-700, -450), (-420, -100),
                              (-150, -380), (-100, 100), (-550, 250)], 0.35, 0.7, spin=True)
          + placed(c, "pea", [(0, 0), (200, -300), (-250, 200), (400, 100), (150, 350)], 0.8, 1.3, spin=True)
          + placed(c, "grape", [(500, 400), (-500, 450), (650, -400)], 1.5, 2.2, spin=True)
          + placed(c, "cookie", [(100, 450), (700, 150)], 2.4, 3.0, spin=True)),
      growth=0.4, food=0, show=["crumb", "pea"],
      tip=("Clear the table", "Nothing more comes: eat every last thing on the table, cookies too.", "cookie")),
    L("table5.xml", "Grapes hide behind the teacups: chase them round the cups, and slide along the cups yourself",
      (2200, 1600), (300, 300, 2600), "size", lambda c: (
          lurker(c, "teacup", [(-700, -450), (-150, -300), (450, -450), (-600, 350), (0, 150), (700, 300)],
                 2.8, 3.6, 0, 0)
          + swarm(c, "grape", *lad(c, 0.4), rate=1.0, live=10, speed=60, fl=200, spin=True, avoid=["teacup"])
          + placed(c, "grape", [(-80, 60), (80, 250), (620, 200), (780, 420)], *lad(c, 0.15), spin=True)
          + clumps(c, [("pea", 0.2, 0.55), ("crumb", 0.15, 0.45), ("cookie", 0.3, 0.6)], "hex", gap=320, per=4, radius=40,
                   rest="graze", speed=10, fl=110, spin=True)),
      show=["grape", "teacup"], tip=("Teacups", "Grapes hide behind the cups. You slide along a cup that is "
                                     "bigger than you: use it to corner them.", "grape")),
    L("table6.xml", "The cutlery drawer: rows of forks sweep across the table at set times; wait for the gaps",
      (2200, 1500), (-850, 0, 2500), "size", lambda c: (
          lane(c, "fork", 3.0, 4.0, [(-1150, -230), (1150, -230)], 160, [0.5, 12, 24, 36, 48, 60], frac=0.15)
          + lane(c, "fork", 3.0, 4.0, [(-1150, 230), (1150, 230)], 160, [3, 17, 29, 41, 53, 65], frac=0.15)
          + clumps(c, [("crumb", 0.15, 0.45), ("pea", 0.25, 0.6), ("grape", 0.3, 0.6)], "rows", gap=280, per=5, radius=45,
                   again=[15, 30], spin=True)
          + swarm(c, "grape", *lad(c, 0.45), rate=0.9, live=9, speed=60, sides="rb", fl=170, spin=True)
          + swarm(c, "cookie", *lad(c, 0.8), rate=0.4, live=4, speed=50, sides="lr", fl=190, spin=True)),
      show=["fork"], tip=("The cutlery drawer", "Forks sweep across in rows at set times. Eat between the rows "
                          "and step aside when they come.", "fork")),
    L("table7.xml", "The banquet: forks circle the cookie plate, teacups to finish on; everything at once",
      (2400, 1700), (0, 320, 2600), "size", lambda c: (
          placed(c, "cookie", [(-120, -150), (120, -150), (0, -20), (-140, 80), (140, 80)], *lad(c, 0.6), spin=True)
          + patrol(c, "fork", 3, 3.0, 5.0, "box", (0, -40), 340, 240, 120, scatter=False, every=1.5)
          + formation(c, "pea", [1, 5, 9, 13, 17, 21, 25, 29, 33], "r", 6, *lad(c, 0.15, 2.5), speed=85,
                      spacing=55, at=420, fl=0, spin=True)
          + clumps(c, [("crumb", 0.15, 0.45), ("grape", 0.3, 0.7), ("pea", 0.25, 0.6)], "rings", gap=380, per=4, radius=45,
                   centre=(0, -40), spin=True)
          + swarm(c, "grape", *lad(c, 0.45), rate=0.8, live=8, speed=65, sides="lr", fl=180, spin=True)
          + swarm(c, "teacup", *lad(c, 0.9), rate=0.3, live=3, speed=40, sides="lr", fl=0)),
      show=["fork", "cookie"]),
    # --- Fish tank: schools -----------------------------------------------------------------------
    L("fish1.xml", "Schools swim past: strings of shrimps and shoals of minnows cross the tank at set times; "
      "catch them as they go",
      (2000, 1500), (-300, -200, 2500), "size", lambda c: (
          formation(c, "shrimp", [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50], "l", 4, *lad(c, 0.1, 2.8), speed=75,
                    spacing=50, at=-120, wobble=160)
          + school(c, "minnow", [2, 9, 16, 23, 30, 37, 44, 51, 58], 6, "r", 0.25, 0.7, speed=70)
          + herd(c, "shrimp", 8, 0.2, 0.6, at=(-250, -150), radius=260, shape="oval", speed=30, rest="graze")
          + clumps(c, [("shrimp", 0.2, 0.55), ("minnow", 0.2, 0.5), ("jellyfish", 0.2, 0.45)], "spiral", gap=340, per=4, radius=50,
                   rest="graze", speed=12, fl=120, centre=(-300, -200))
          + swarm(c, "minnow", *lad(c, 0.7), rate=0.6, live=6, speed=75, sides="lr", fl=180, variance=15)
          + drifter(c, "jellyfish", 1.8, 4.0, 0.2, 3, 25, sides="t", frac=0.12)), anim=True,
      show=["shrimp", "minnow"]),
    L("fish2.xml", "The pike lurks in the weed and strikes: minnows steer clear of it, and so should you",
      (2200, 1600), (300, 200, 2500), "size", lambda c: (
          lurker(c, "pike", [(-80, 420), (-700, -450)], 3.0, 5.0, 250, 140, period=0.3)
          + swarm(c, "minnow", *lad(c, 0.4), rate=1.0, live=10, speed=80, sides="lr", fl=170, avoid=["pike"])
          + school(c, "minnow", [1, 11, 21, 31, 41, 51], 4, "l", 0.25, 0.7, speed=80)
          + herd(c, "minnow", 10, 0.2, 0.6, at=(500, 100), radius=280, shape="oval", speed=30, rest="graze")
          + clumps(c, [("shrimp", 0.2, 0.55), ("minnow", 0.2, 0.5), ("jellyfish", 0.2, 0.45)], "hex", gap=340, per=4, radius=50,
                   rest="graze", speed=12, fl=120)
          + formation(c, "shrimp", [3, 9, 15, 21, 27, 33, 39, 45, 51], "r", 7, *lad(c, 0.1, 2.8), speed=80,
                      spacing=50, at=-60, wobble=200)), anim=True,
      show=["pike"], tip=("The pike", "A pike lies in wait in the weed and snaps at anything smaller that "
                          "swims close. Give it room.", "pike")),
    L("fish3.xml", "Feeding frenzy: schools from both sides, jellyfish drifting down, pikes hunting in the open",
      (2400, 1700), (0, 0, 2600), "size", lambda c: (
          formation(c, "shrimp", [0, 6, 12, 18, 24, 30, 36, 42, 48, 54], "l", 6, *lad(c, 0.1, 2.8), speed=100,
                    spacing=50, at=-100, wobble=180)
          + school(c, "minnow", [1, 7, 13, 19, 25, 31, 37, 43, 49, 55, 61], 5, "r", *lad(c, 0.2, 2.6), speed=100)
          + clumps(c, [("minnow", 0.2, 0.55), ("shrimp", 0.2, 0.5), ("jellyfish", 0.2, 0.45)], "rings", gap=400, per=4, radius=50,
                   rest="graze", speed=12, fl=120)
          + drifter(c, "jellyfish", 2.0, 5.0, 0.25, 3, 35, sides="t", frac=0.15, dodgegoo=True)
          + hunter(c, "pike", 2.5, 7.5, 0.12, 2, 80, 360, 0.25, "lr")), anim=True,
      show=["shrimp", "minnow"]),
    # --- The lawn: things leave ---------------------------------------------------------------------
    L("grass1.xml", "Seeds blow away: seed heads ripen on the furrows and the wind takes them after a while, so "
      "eat them while they lie; snails graze between the heads, frogs hop through",
      (2000, 1500), (0, 300, 2600), "size", lambda c: (
          heap_mix(c, [("seed", 0.15, 0.45), ("snail", 0.25, 0.6), ("frog", 0.3, 0.7)], FURROWS1, 4, 40, again=EVERY5,
                   out=6, speed=5, rest="sit")
          + stream(c, "seed", 0.2, 0.6, rate=1.0, live=10, speed=70, side="l")
          + herd(c, "snail", 14, 0.25, 0.6, at=(0, 0), radius=700, speed=12, rest="graze", fl=0)
          + herd(c, "snail", 6, *lad(c, 0.35), at=(480, -200), radius=220, speed=10, rest="graze", fl=0)
          + wave(c, "frog", [1 + 3 * k + 0.4 * j for k in range(13) for j in range(3)], "b", 0.3, 0.9, speed=70,
                 stay=10, fl=180)
          + swarm(c, "frog", 0.3, 0.8, rate=1.0, live=12, speed=60, sides="lr", fl=180, out=14)
          + swarm(c, "frog", *lad(c, 0.75), rate=0.4, live=4, speed=60, sides="b", fl=200, out=12)),
      show=["seed"]),
    L("grass2.xml", "The owl swoops in from the sky: be big enough, or far away, when it comes; seed heads, "
      "snails and frogs to grow on, mice out of their hole",
      (2200, 1600), (-500, -300, 2600), "size", lambda c: (
          heap_mix(c, [("seed", 0.15, 0.45), ("snail", 0.25, 0.6), ("frog", 0.3, 0.7)], MEADOW2, 4, 40, again=EVERY5,
                   out=6, speed=5, rest="graze")
          + herd(c, "snail", 14, 0.25, 0.6, at=(0, 0), radius=780, speed=12, rest="graze", fl=0)
          + nest(c, "mouse", (250, -250), [0, 6, 12, 18, 24, 30, 36], 5, 0.3, 0.8, speed=60, fl=180)
          + swarm(c, "frog", 0.3, 0.8, rate=1.2, live=14, speed=70, sides="lb", fl=180, out=14)
          + swarm(c, "snail", *lad(c, 0.35), rate=0.5, live=6, speed=30, sides="lrb", fl=0)
          + swarm(c, "mouse", *lad(c, 0.7), rate=0.5, live=5, speed=90, sides="rt", fl=210, out=15)
          + lane(c, "owl", 2.5, 4.0, [(-1140, -480), (1140, -480)], 200, [0.3])
          + swooper(c, "owl", 2.5, 5.5, [20, 40], [(-1150, -700), (-700, -560), (-250, -520)], 80, 300, 0.3,
                    out=12)),
      show=["owl"], tip=("The owl", "The owl swoops down to eat anything smaller than itself. When it comes, "
                         "get away.", "owl")),
    L("grass3.xml", "A tidy patch: eat every last thing on it, down to the slowest snail",
      (1700, 1250), (450, 250, 2250), "all", lambda c: (
          scatter_food(c, "seed", [(250, 300), (600, 50), (650, 420), (-50, 450)], 0.3, 0.7)
          + heaps(c, "snail", [(-200, 300), (-500, -100), (100, -350), (-600, 400)], 1, 0, 0.75, 1.2, rest="graze",
                  speed=12)
          + heaps(c, "frog", [(-400, -400), (500, -400), (-100, 0)], 1, 0, 1.4, 2.3, rest="graze", speed=20)),
      growth=0.42, food=0, show=["seed", "snail"],
      tip=("A tidy patch", "Eat every last thing on the patch to finish, down to the slowest snail.", "snail")),
    L("grass4.xml", "Mice dart round the hedge on a fast run: cut them off as they pass; seed heads, snails and "
      "frogs under the hedge to grow on first",
      (2200, 1500), (-600, 250, 2700), "size", lambda c: (
          patrol(c, "mouse", 8, *lad(c, 0.5), shape="wave", at=(-100, 0), rx=850, ry=520, speed=150)
          + heap_mix(c, [("seed", 0.15, 0.45), ("snail", 0.25, 0.6), ("frog", 0.3, 0.7)], HEDGE4, 4, 40, again=EVERY5,
                   out=6, speed=5, rest="graze", fl=110)
          + herd(c, "snail", 12, 0.25, 0.6, at=(-100, 0), radius=750, speed=12, rest="graze", fl=0)
          + herd(c, "snail", 6, *lad(c, 0.3), at=(500, -380), radius=200, speed=8, rest="graze", fl=0)
          + swarm(c, "frog", 0.3, 0.8, rate=1.2, live=14, speed=75, sides="lr", fl=190, out=14)
          + swarm(c, "frog", *lad(c, 0.45), rate=0.6, live=6, speed=75, sides="lr", fl=190, avoid=["owl"])
          + hunter(c, "owl", 2.5, 6.5, 0.1, 1, 70, 320, 0.35, "t", out=25)),
      show=["mouse"], tip=("Mice", "A mouse runs round the hedge faster than you. Wait on its path and meet "
                           "it there.", "mouse")),
    L("grass5.xml", "Windy day: gusts blow lines of seeds across the lawn; meet each gust, while the snails "
      "graze too slowly to get away and the frogs hop off",
      (2200, 1600), (0, 0, 2800), "size", lambda c: (
          formation(c, "seed", [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44], "l", 7, *lad(c, 0.1, 2.6),
                    speed=130, spacing=60, at=-150, wobble=220, fl=0)
          + formation(c, "seed", [2, 10, 18, 26, 34, 42], "l", 6, *lad(c, 0.3, 2.5), speed=120, spacing=60,
                      at=350, wobble=150, fl=0)
          + stream(c, "seed", 0.2, 0.6, rate=1.2, live=12, speed=110, side="l", variance=15)
          + heap_mix(c, [("snail", 0.25, 0.6), ("frog", 0.3, 0.7), ("seed", 0.15, 0.45)], LAWN5, 5, 40,
                     again=EVERY5, out=6, speed=5, rest="graze")
          + herd(c, "snail", 7, *lad(c, 0.3), at=(420, -260), radius=200, speed=8, rest="graze", fl=0)
          + herd(c, "frog", 14, 0.3, 0.8, at=(0, 0), radius=780, speed=20, rest="graze", fl=160, out=20)
          + wave(c, "frog", [3 + 3 * k + 0.4 * j for k in range(13) for j in range(3)], "b", 0.3, 0.9, speed=70,
                 stay=10, fl=180)
          + swarm(c, "frog", *lad(c, 0.55), rate=0.6, live=6, speed=80, sides="lr", fl=190)
          + swooper(c, "owl", 2.5, 6.0, [14, 34], [(-1200, -900), (-700, -400), (-200, -250)], 90, 360, 0.25)),
      show=["seed"], tip=("Gusts", "The wind blows lines of seeds across the lawn. Wait in their path and eat "
                          "the whole line.", "seed")),
    L("grass6.xml", "Dusk: owls hunt the lawn while the frogs hop off from them and from you; the first owl "
      "glides over before the hunt begins",
      (2400, 1700), (800, -450, 2800), "size", lambda c: (
          lane(c, "owl", 2.5, 4.0, [(1300, -640), (-1300, -640)], 170, [0.3])
          + heap_mix(c, [("seed", 0.15, 0.45), ("snail", 0.25, 0.6), ("frog", 0.3, 0.7)], DUSK6, 4, 40, again=EVERY5,
                   out=6, speed=5, rest="sit", fl=110)
          + herd(c, "snail", 14, 0.25, 0.6, at=(0, 0), radius=850, speed=12, rest="graze", fl=0)
          + swarm(c, "frog", *lad(c, 0.35), rate=0.8, live=8, speed=85, sides="lb", fl=200, avoid=["owl"], out=16)
          + swarm(c, "mouse", *lad(c, 0.7), rate=0.5, live=5, speed=120, sides="rt", fl=230, period=0.2)
          + stream(c, "snail", 0.3, 0.8, rate=1.2, live=14, speed=25, side="t")
          + swooper(c, "owl", 2.5, 6.0, [18], [(-1300, -700), (-700, -400), (-100, -300)], 85, 330, 0.3, out=20)
          + hunter(c, "owl", 2.5, 7.5, 0.1, 2, 85, 380, 0.2, "lb", minperiod=10)),
      show=["owl"]),
    # --- The city: traffic --------------------------------------------------------------------------
    L("city1.xml", "Pigeons come to be fed: they walk right up to a goo bigger than they are; puppies play in "
      "the park and bicycles ride round it",
      (2000, 1500), (0, 0, 2800), "size", lambda c: (
          tame(c, "pigeon", *lad(c, 0.05, 3.0), rate=0.8, live=7, speed=50, reach=420)
          + tame(c, "woodpigeon", *lad(c, 0.05, 3.0), rate=0.7, live=6, speed=50, reach=420)
          + tame(c, "dove", *lad(c, 0.05, 3.0), rate=0.7, live=6, speed=50, reach=420)
          + placed(c, "pigeon", [(-260, -150), (240, 160)], 0.2, 0.5)
          + placed(c, "woodpigeon", [(250, -180), (0, -250)], 0.2, 0.5)
          + placed(c, "dove", [(-200, 200), (20, 260)], 0.2, 0.5)
          + heap_mix(c, [("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6), ("dove", 0.2, 0.5)], PARK1, 3, 40, again=EVERY5,
                     out=6, speed=10, rest="graze", fl=110)
          + herd(c, "dog", 8, 0.25, 0.6, at=(-420, 230), radius=200, speed=30, rest="graze", fl=100)
          + herd(c, "dog", 8, 0.3, 0.7, at=(430, -220), radius=200, speed=30, rest="graze", fl=100)
          + swarm(c, "dog", *lad(c, 0.5), rate=0.5, live=5, speed=60, sides="lr", fl=170, fromall=True,
                  dont=[("dog", "all"), ("pigeon", "all"), ("woodpigeon", "all"), ("dove", "all")])
          + patrol(c, "bicycle", 14, 0.3, 0.8, shape="oval", at=(0, 0), rx=700, ry=480, speed=70)
          + formation(c, "bicycle", [3, 9, 15, 21, 27, 33, 39], "l", 4, *lad(c, 0.3, 2.5), speed=110, spacing=80,
                      at=150, fl=0)
          + formation(c, "bicycle", [1, 7, 13, 19, 25, 31, 37], "r", 4, 0.3, 0.8, speed=100, spacing=80,
                      at=-180, fl=0)),
      show=["pigeon"]),
    L("city2.xml", "The ring road: cars lap the block and never swerve; step into the traffic once you are big",
      (2400, 1600), (-600, -200, 2800), "size", lambda c: (
          ring_road(c, ["car", "bluecar", "greencar"], 9, (0, 0), 820, 480, 140, *lad(c, 0.7))
          + heap_mix(c, [(("pigeon", "dove"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)], STREETS2, 5, 40,
                     again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + landing(c, ["woodpigeon", "pigeon"], [5, 20, 35], 6, [(-380, -840), (-440, -500), (-420, -150)],
                    0.2, 0.5, speed=120, stay=12)
          + herd(c, "dog", 10, 0.3, 0.7, at=(0, 0), radius=600, speed=35, rest="graze", fl=110)
          + patrol(c, "bicycle", 8, 0.3, 0.8, shape="box", at=(0, 0), rx=1000, ry=650, speed=80)
          + formation(c, "bicycle", [2, 8, 14, 20, 26, 32, 38, 44], "t", 4, *lad(c, 0.25, 2.5), speed=110,
                      spacing=80, at=-450, fl=150)
          + swarm(c, "dog", 0.3, 0.9, rate=0.6, live=6, speed=65, sides="lt", fl=170)
          + hunter(c, "bus", 2.5, 5.5, 0.1, 1, 70, 280, 0.6, "lr", out=20)),
      show=["car"], tip=("The ring road", "Cars lap the block and never swerve. Once you are bigger than a car, "
                         "eat it.", "car")),
    L("city3.xml", "Catch the police: five police cars race in with their sirens on and run from you; eat them",
      (2400, 1700), (500, 450, 2900), ("specials", 5), lambda c: (
          chase(c, "policecar", [0, 0.5, 8, 15, 22, 29, 36, 43, 50, 57, 64],
                [[(1250, 700), (950, 560), (650, 280)], [(-1300, -650), (-300, -100), (250, 250)]],
                0.5, 1.1, 110)
          + heap_mix(c, [(("pigeon", "woodpigeon"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)],
                     STREETS3, 4, 40, again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + landing(c, ["dove", "pigeon"], [3, 18, 33], 6, [(1240, -120), (950, 120), (720, 260)],
                    0.2, 0.5, speed=130, stay=12)
          + herd(c, "dog", 8, 0.3, 0.7, at=(150, 520), radius=220, speed=35, rest="graze", fl=110)
          + herd(c, "dog", 12, 0.3, 0.7, at=(0, 0), radius=800, speed=35, rest="graze", fl=110)
          + swarm(c, "bicycle", 0.3, 0.8, rate=1.0, live=12, speed=90, sides="tb", fl=170)
          + formation(c, "bicycle", [4, 10, 16, 22, 28, 34, 40, 46, 52], "r", 4, *lad(c, 0.25, 2.5), speed=110,
                      spacing=80, at=300, fl=0)
          + hunter(c, "bus", 2.5, 6.0, 0.1, 1, 75, 300, 0.5, "t")),
      show=["policecar"], tip=("Catch the police", "Five police cars race in with their sirens on. They run "
                               "from you: eat all five to win.", "policecar")),
    L("city4.xml", "Rush hour: files of cars pour in from the left and leave on the right; pigeons on the "
      "traffic island, houses to finish on",
      (2600, 1500), (-900, 0, 2900), "size", lambda c: (
          convoy(c, ["car", "bluecar", "greencar"], [1, 12, 22, 32, 42, 52], "l", 5, *lad(c, 0.55), speed=150,
                 spacing=150, at=-160, fl=0)
          + convoy(c, ["greencar", "car", "bluecar"], [6, 16, 26, 36, 46, 56], "l", 5, *lad(c, 0.6), speed=140,
                   spacing=150, at=200, fl=0)
          + heap_mix(c, [(("pigeon", "dove"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)], ISLAND4, 4, 40,
                     again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + formation(c, "bicycle", [4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44], "r", 4, 0.3, 0.8, speed=100,
                      spacing=80, at=470, fl=0)
          + formation(c, "bicycle", [1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41], "l", 4, 0.3, 0.8, speed=100,
                      spacing=80, at=-470, fl=0)
          + tame(c, "dog", 0.3, 0.9, rate=1.2, live=14, speed=60, reach=300, sides="tb")
          + herd(c, "dog", 12, 0.3, 0.7, at=(0, 0), radius=900, speed=35, rest="graze", fl=110)
          + lurker(c, "house", [(300, -400), (900, 350), (-300, 420)], *lad(c, 0.95), reach=0, speed=0)
          + hunter(c, "bus", 2.5, 6.5, 0.1, 1, 80, 300, 0.4, "r")),
      show=["car"], tip=("Rush hour", "Files of cars pour through. They will not stop for you: eat them once "
                         "you are bigger.", "car")),
    L("city5.xml", "Buses stop for nobody: two buses drive their beat; bicycles dodge them, and so should you",
      (2400, 1700), (0, -500, 3000), "size", lambda c: (
          lane(c, "bus", 3.0, 6.0, [(-300, -450), (-900, -200), (-300, 300), (300, -250), (900, 250), (300, 500)],
               130, [0, 6], closed=True)
          + heap_mix(c, [(("pigeon", "woodpigeon"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)],
                     STREETS5, 4, 40, again=EVERY5, out=6, speed=8, rest="sit", fl=110)
          + landing(c, ["dove", "pigeon"], [4, 19, 34], 6, [(250, -880), (180, -650), (260, -470)],
                    0.2, 0.5, speed=120, stay=12)
          + herd(c, "bicycle", 12, 0.3, 0.8, at=(0, 0), radius=850, speed=50, rest="graze", fl=150)
          + swarm(c, "bicycle", 0.3, 0.9, rate=1.0, live=10, speed=100, sides="lr", fl=190, avoid=["bus"])
          + swarm(c, "bicycle", *lad(c, 0.4), rate=0.5, live=5, speed=100, sides="lr", fl=190, avoid=["bus"])
          + herd(c, "dog", 12, 0.3, 0.8, at=(0, 100), radius=600, speed=35, rest="graze", fl=110)
          + swarm(c, "dog", 0.3, 0.9, rate=1.2, live=12, speed=70, sides="tb", fl=170)),
      show=["bus"], tip=("Buses", "Buses drive their beat and eat anything smaller in their way. Cross behind "
                         "them.", "bus")),
    L("city6.xml", "Walkies: dogs are walked round the park on their paths and slip the lead when you come near",
      (2400, 1700), (500, 300, 3000), "size", lambda c: (
          patrol(c, "dog", 14, *lad(c, 0.25), shape="clover", at=(-150, -100), rx=800, ry=550, speed=70)
          + patrol(c, "dog", 6, 0.3, 0.7, shape="oval", at=(-100, 0), rx=1000, ry=700, speed=50)
          + herd(c, "dog", 6, 0.3, 0.7, at=(500, 380), radius=200, speed=35, rest="graze", fl=110)
          + heap_mix(c, [(("pigeon", "dove"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)], PATHS6, 4, 40,
                     again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + swarm(c, "bicycle", 0.3, 0.8, rate=1.2, live=14, speed=90, sides="tb", fl=170)
          + formation(c, "bicycle", [3, 9, 15, 21, 27, 33, 39, 45], "l", 4, 0.3, 0.8, speed=100, spacing=80,
                      at=180, fl=0)
          + stream(c, "bicycle", *lad(c, 0.55), rate=0.5, live=5, speed=110, side="r")
          + swarm(c, "car", *lad(c, 0.8), rate=0.2, live=2, speed=120, sides="tb", fl=0, out=14)
          + swarm(c, "bluecar", *lad(c, 0.8), rate=0.2, live=2, speed=120, sides="tb", fl=0, out=14)
          + hunter(c, "bus", 2.5, 6.5, 0.12, 1, 80, 300, 0.4, "lr")),
      show=["dog"], tip=("Walkies", "Dogs walk the park paths and slip the lead when you come near. Cut across "
                         "the paths.", "dog")),
    L("city7.xml", "The old town: houses stand still while buses hunt the streets and police race through; eat "
      "the houses last",
      (2500, 1700), (-900, -600, 3100), "size", lambda c: (
          placed(c, "house", [(-620, -330), (0, 0), (700, -500), (-600, 600), (900, 600), (-200, -650)],
                 *lad(c, 0.85))
          + heap_mix(c, [(("pigeon", "dove"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)], OLDTOWN7, 4, 40,
                     again=EVERY5, out=6, speed=8, rest="sit", fl=110)
          + tame(c, "dog", 0.3, 0.9, rate=0.8, live=8, speed=70, reach=300)
          + tame(c, "dog", *lad(c, 0.3), rate=0.5, live=5, speed=70, reach=300)
          + herd(c, "bicycle", 14, 0.3, 0.8, at=(0, 0), radius=900, speed=50, rest="graze", fl=150)
          + formation(c, "bicycle", [2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42], "t", 4, *lad(c, 0.25, 2.5),
                      speed=100, spacing=80, at=-820, fl=0)
          + formation(c, "policecar", [3, 15, 27, 39, 51], "l", 2, *lad(c, 0.5), speed=150, spacing=120,
                      at=-520, wobble=120, fl=160)
          + hunter(c, "bus", 2.5, 7.5, 0.1, 2, 90, 340, 0.25, "rb", minperiod=10)),
      show=["house"], tip=("The old town", "Houses stand still and never run. Grow on the pigeons and dogs "
                           "first: the houses are the last meal.", "house")),
    L("city8.xml", "The whole city: the ring road busy, police on the run, buses hunting every street",
      (2600, 1750), (0, 500, 3200), "size", lambda c: (
          ring_road(c, ["car", "bluecar", "greencar"], 12, (0, -100), 1050, 620, 150, *lad(c, 0.55))
          + nest(c, "pigeon", (-300, 330), [0, 5, 10, 15, 20, 25, 30, 35], 3, 0.2, 0.5, speed=40, fl=150)
          + nest(c, "dove", (300, 330), [0.1, 5.1, 10.1, 15.1, 20.1, 25.1, 30.1, 35.1], 3, 0.2, 0.5, speed=40,
                 fl=150)
          + heap_mix(c, [(("woodpigeon", "dove"), 0.2, 0.5), ("dog", 0.25, 0.6), ("bicycle", 0.3, 0.6)],
                     STREETS8, 4, 40, again=EVERY5, out=6, speed=8, rest="sit")
          + herd(c, "dog", 14, 0.3, 0.7, at=(0, -150), radius=700, speed=35, rest="graze", fl=110)
          + herd(c, "dog", 6, 0.3, 0.7, at=(-700, 600), radius=200, speed=35, rest="graze", fl=110)
          + swarm(c, "policecar", *lad(c, 0.7), rate=0.5, live=5, speed=120, sides="tb", fl=230, period=0.2)
          + swarm(c, "bicycle", 0.3, 0.9, rate=1.2, live=14, speed=110, sides="lr", fl=200, avoid=["bus"])
          + swarm(c, "bicycle", *lad(c, 0.3), rate=0.5, live=5, speed=110, sides="lr", fl=200, avoid=["bus"])
          + hunter(c, "bus", 3.0, 8.0, 0.06, 1, 80, 320, 0.2, "lrt", minperiod=12)),
      show=["car"]),
    # --- The sky: lanes and updrafts --------------------------------------------------------------
    L("sky1.xml", "Updraft: bunches of balloons rise from below and float off the top; catch them on the way up",
      (1500, 2100), (0, 400, 3100), "size", lambda c: (
          convoy(c, ["balloon", "blueballoon", "yellowballoon", "greenballoon"], [0, 5, 10, 15, 20, 25, 30, 35, 40],
                 "b", 6, *lad(c, 0.1, 2.8), speed=60, spacing=55, at=-200, wobble=80, fl=0)
          + convoy(c, ["yellowballoon", "greenballoon", "balloon", "blueballoon"],
                   [2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5], "b", 5, *lad(c, 0.25, 2.5), speed=55, spacing=60,
                   at=250, wobble=70, fl=0)
          + heap_mix(c, [(("blueballoon", "yellowballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES1, 4, 40, again=EVERY5, out=6, speed=8, rest="graze")
          + herd(c, "bird", 12, 0.25, 0.6, at=(0, 0), radius=600, speed=40, rest="graze", fl=120)
          + herd(c, "gull", 8, 0.25, 0.6, at=(250, 620), radius=220, speed=40, rest="graze", fl=120)
          + swarm(c, "swallow", 0.25, 0.6, rate=1.0, live=10, speed=80, sides="lr", fl=160)
          + wave(c, "cloud", [1 + 2 * k for k in range(20)], "l", 0.3, 0.8, speed=35, stay=20, fl=0)
          + swarm(c, "gull", *lad(c, 0.5), rate=0.4, live=4, speed=90, sides="lr", fl=180)
          + wave(c, "cloud", [8, 20, 32, 44, 56, 68], "l", *lad(c, 0.85), speed=35, stay=25, fl=0)),
      show=["balloon"]),
    L("sky2.xml", "Aeroplanes keep to their lanes: they cross the sky on straight lines at set times; slip between",
      (1700, 2300), (-400, 600, 3100), "size", lambda c: (
          lane(c, "plane", 3.0, 5.0, [(-1000, 330), (1000, 330)], 140, [0.5, 24, 47, 70])
          + lane(c, "plane", 3.0, 5.0, [(1000, 960), (-1000, 960)], 140, [12, 35, 58])
          + convoy(c, ["bird", "gull", "swallow"], [1, 7, 13, 19, 25, 31, 37, 43], "r", 5, *lad(c, 0.3, 2.5),
                   speed=80, spacing=50, at=600, wobble=60, fl=0)
          + herd(c, "swallow", 14, 0.25, 0.6, at=(0, 0), radius=700, speed=40, rest="graze", fl=120)
          + heap_mix(c, [(("balloon", "greenballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES2, 4, 40, again=EVERY5, out=6, speed=8, rest="sit", fl=110)
          + stream(c, "blueballoon", 0.25, 0.7, rate=1.0, live=10, speed=55, side="b", variance=10)
          + wave(c, "cloud", [1 + 2 * k for k in range(20)], "r", 0.3, 0.8, speed=35, stay=20, fl=0)
          + swarm(c, "cloud", *lad(c, 0.75), rate=0.4, live=5, speed=35, sides="lr", fl=0)),
      show=["plane"], tip=("Aeroplanes", "Aeroplanes cross the sky on their lanes at set times and eat what is "
                           "in their way. Slip between them.", "plane")),
    L("sky3.xml", "Helicopters hover and dodge the planes; the planes hunt anything smaller, you included",
      (1800, 2300), (500, 0, 3200), "size", lambda c: (
          placed(c, "helicopter", [(250, -230), (780, 220)], *lad(c, 0.5))
          + swarm(c, "helicopter", *lad(c, 0.6), rate=0.6, live=6, speed=70, sides="t", fl=200, avoid=["plane"])
          + stream(c, "bird", 0.25, 0.7, rate=1.2, live=12, speed=90, side="l")
          + herd(c, "gull", 14, 0.25, 0.6, at=(0, 0), radius=750, speed=40, rest="graze", fl=120)
          + heap_mix(c, [(("greenballoon", "yellowballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES3, 5, 40, again=EVERY5, out=6, speed=8, rest="sit")
          + wave(c, "cloud", [1 + 2 * k for k in range(20)], "r", 0.3, 0.8, speed=35, stay=20, fl=0)
          + lane(c, "plane", 2.5, 4.0, [(1000, -100), (-1000, -100)], 220, [0.2])
          + hunter(c, "plane", 2.5, 6.0, 0.06, 1, 100, 320, 0.4, "lr", minperiod=12)),
      show=["helicopter", "plane"], tip=("Helicopters", "Helicopters hover and make good eating, but the "
                                         "aeroplanes hunt you: watch the sky.", "plane")),
    L("sky4.xml", "The storm front: clouds roll in from the right in lines and the birds scatter before them",
      (1900, 2400), (0, -700, 3200), "size", lambda c: (
          formation(c, "cloud", [1, 15, 29, 43, 57], "r", 4, *lad(c, 0.55), speed=70, spacing=170, at=-760,
                    wobble=120, fl=0)
          + formation(c, "cloud", [8, 22, 36, 50], "r", 4, *lad(c, 0.65), speed=70, spacing=170, at=-250,
                      wobble=120, fl=0)
          + formation(c, "cloud", [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40], "r", 5, 0.3, 0.8, speed=80,
                      spacing=120, at=-560, wobble=100, fl=0)
          + formation(c, "cloud", [2, 6, 10, 14, 18, 22, 26, 30, 34, 38], "r", 5, 0.3, 0.8, speed=80,
                      spacing=120, at=100, wobble=300, fl=0)
          + swarm(c, "bird", 0.25, 0.7, rate=1.2, live=12, speed=95, fl=180, fromall=True, dont=SKY_FLOCK)
          + swarm(c, "gull", *lad(c, 0.3), rate=0.6, live=6, speed=95, fl=180, fromall=True, dont=SKY_FLOCK)
          + herd(c, "swallow", 14, 0.25, 0.6, at=(0, 0), radius=800, speed=40, rest="graze", fl=120)
          + wave(c, "blueballoon", [2, 2.5, 3, 10, 10.5, 11, 18, 18.5, 19, 26, 26.5, 27], "b", 0.25, 0.7, speed=65,
                 stay=14, fl=0)
          + wave(c, "yellowballoon", [6, 6.5, 7, 14, 14.5, 15, 22, 22.5, 23, 30, 30.5, 31], "b", 0.25, 0.7,
                 speed=65, stay=14, fl=0)
          + heap_mix(c, [(("balloon", "blueballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES4, 4, 40, again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + swooper(c, "plane", 2.5, 6.5, [12, 28], [(-1100, -1300), (-500, -800), (100, -500)], 110, 340, 0.3)),
      show=["cloud"], tip=("The storm front", "Clouds roll in from the right in lines. Grow on the birds first, "
                           "then eat the clouds.", "cloud")),
    L("sky5.xml", "Balloons burst on aeroplanes (one kind: the balloons are the idea): planes dive through the "
      "updraft; eat the balloons before they pop",
      (1800, 2500), (-300, 800, 3300), "size", lambda c: (
          convoy(c, ["balloon", "yellowballoon", "blueballoon", "greenballoon"],
                 [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40], "b", 6, *lad(c, 0.1, 2.8), speed=55, spacing=55,
                 at=-300, wobble=60, fl=0)
          + stream(c, "greenballoon", *lad(c, 0.25, 5.0), rate=0.8, live=10, speed=50, side="b", variance=10)
          + stream(c, "blueballoon", 0.2, 0.6, rate=1.2, live=12, speed=50, side="b", variance=10)
          + heap_mix(c, [(("yellowballoon", "balloon"), 0.2, 0.5), ("gull", 0.25, 0.6), ("cloud", 0.25, 0.6)],
                     BUNCHES5, 6, 40, again=EVERY5, out=6, speed=8, rest="sit")
          + herd(c, "bird", 8, 0.25, 0.7, at=(-250, 650), radius=330, shape="oval", speed=60)
          + herd(c, "gull", 7, 0.25, 0.7, at=(200, 300), radius=280, shape="oval", speed=60)
          + lane(c, "plane", 3.0, 5.0, [(1000, 600), (-1000, 600)], 240, [0.5])
          + swooper(c, "plane", 3.0, 6.0, [19, 35], [(95, 510), (60, 520), (20, 530)], 110, 360, 0.3,
                    out=12)),
      show=["balloon", "plane"], onekind=True, tip=("Popping balloons", "A balloon that meets an aeroplane pops. "
                                                    "Eat the balloons before the planes get them.", "plane")),
    L("sky6.xml", "Airships coast on their own momentum and cannot swerve: get in their way once you are big",
      (2000, 2200), (700, 700, 3300), "size", lambda c: (
          swarm(c, "airship", *lad(c, 0.6), rate=0.7, live=7, speed=45, fl=0, spin=False)
          + placed(c, "airship", [(380, 420), (1000, 1000)], *lad(c, 0.55))
          + convoy(c, ["bird", "gull", "swallow"], [1, 6, 11, 16, 21, 26, 31, 36, 41], "r", 5, *lad(c, 0.3, 2.5),
                   speed=85, spacing=50, at=650, wobble=80, fl=0)
          + herd(c, "swallow", 8, 0.25, 0.6, at=(0, 0), radius=800, speed=40, rest="graze", fl=120)
          + herd(c, "gull", 6, 0.25, 0.6, at=(600, 500), radius=200, speed=40, rest="graze", fl=120)
          + stream(c, "yellowballoon", 0.25, 0.7, rate=1.0, live=10, speed=55, side="b", variance=10)
          + stream(c, "greenballoon", 0.25, 0.7, rate=1.0, live=10, speed=55, side="b", variance=10)
          + heap_mix(c, [(("yellowballoon", "greenballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES6, 4, 40, again=EVERY5, out=6, speed=8, rest="graze", fl=110)
          + tame(c, "helicopter", *lad(c, 0.45), rate=0.5, live=5, speed=70, reach=350, sides="t")
          + hunter(c, "plane", 3.0, 6.5, 0.1, 1, 100, 330, 0.3, "lr")),
      show=["airship"], tip=("Airships", "Airships drift on and cannot turn. Once you are bigger, wait in their "
                             "way.", "airship")),
    L("sky7.xml", "Every lane busy: updrafts below, storm clouds rolling, planes in their lanes and on the hunt",
      (2000, 2300), (0, 0, 3400), "size", lambda c: (
          convoy(c, ["greenballoon", "balloon"], [0, 5, 10, 15, 20, 25, 30, 35, 40],
                 "b", 6, *lad(c, 0.1, 2.8), speed=60, spacing=55, at=-250, wobble=80, fl=0)
          + stream(c, "blueballoon", 0.25, 0.6, rate=1.0, live=10, speed=55, side="b", variance=10)
          + heap_mix(c, [(("balloon", "greenballoon"), 0.2, 0.5), ("cloud", 0.25, 0.6), ("swallow", 0.25, 0.6)],
                     BUNCHES7, 5, 40, again=EVERY5, out=6, speed=8, rest="graze")
          + herd(c, "bird", 14, 0.25, 0.6, at=(0, 0), radius=800, speed=40, rest="graze", fl=120)
          + swarm(c, "gull", 0.25, 0.6, rate=0.8, live=8, speed=85, sides="lr", fl=170, out=15)
          + swarm(c, "swallow", 0.25, 0.6, rate=0.8, live=8, speed=85, sides="lr", fl=170, out=15)
          + formation(c, "cloud", [2, 16, 30, 44, 58], "l", 3, *lad(c, 0.45), speed=60, spacing=170, at=300,
                      wobble=100, fl=0)
          + wave(c, "cloud", [1 + 2 * k for k in range(20)], "l", 0.3, 0.8, speed=40, stay=20, fl=0)
          + swarm(c, "helicopter", *lad(c, 0.65), rate=0.6, live=6, speed=95, sides="t", fl=160)
          + lane(c, "plane", 3.0, 7.0, [(1040, -260), (-1150, -260)], 200, [0.5, 24, 48, 72])
          + lane(c, "plane", 3.0, 6.0, [(-1040, 420), (1150, 420)], 200, [16, 40, 64])
          + swooper(c, "plane", 3.0, 8.0, [18, 42], [(-1040, -1190), (-700, -800), (-400, -600)], 110, 380, 0.2,
                    out=14)),
      show=["balloon", "plane"]),
]

LEVELS += [
    # --- Outer space: gravity and energy --------------------------------------------------------
    L("space1.xml", "Orbits: satellites and rocks circle the planet in rings; cut across the rings to eat them",
      (2200, 1700), (0, 0, 3400), "size", lambda c: (
          orbit(c, "satellite", 14, (0, 0), 330, 250, 70, 0.2, 0.6)
          + orbit(c, "asteroid", 18, (0, 0), 620, 470, 55, 0.3, 0.8, spin=True)
          + orbit(c, "satellite", 22, (0, 0), 900, 700, 45, *lad(c, 0.3), spin=True)
          + clumps(c, [("star", 0.2, 0.5), ("moon", 0.25, 0.6), ("asteroid", 0.2, 0.5)], "spiral", gap=280, per=3, radius=45, rest="graze", speed=6,
                   keep_clear=200, spin=True)
          + swarm(c, "moon", *lad(c, 0.75), rate=0.5, live=5, speed=35, fl=0, spin=True)),
      show=["satellite", "asteroid"], look="spaceorbits"),
    L("space2.xml", "The asteroid belt: a band of tumbling rocks streams across the field; comets cut through it",
      (2300, 1750), (-600, 300, 3400), "size", lambda c: (
          formation(c, "asteroid", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36], "l", 7, *lad(c, 0.1, 2.8),
                    speed=50, spacing=70, at=150, wobble=220, fl=0, spin=True)
          + stream(c, "asteroid", *lad(c, 0.25, 9.0), rate=1.5, live=20, speed=45, side="l", span=0.45, spin=True)
          + clumps(c, [("satellite", 0.2, 0.5), ("moon", 0.25, 0.6)], "rows", gap=420, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + lane(c, "comet", 2.0, 4.0, [(-1150, 100), (1150, 500)], 200, [0.5, 20, 40], frac=0.12)
          + wave(c, "comet", [1, 2, 16, 17, 29, 30, 42, 43, 55, 56, 67], "t", 2.0, 4.5, speed=170, stay=6,
                 fl=0)),
      show=["asteroid", "comet"], tip=("Comets", "Comets sting a smaller goo as they streak through. Dodge "
                                       "them while you eat the rocks.", "comet"), look="spaceorbits"),
    L("space3.xml", "Nests of sparks: each spark of energy sits inside a heap of rocks; eat your way in to it",
      (2300, 1800), (0, -500, 3500), ("specials", 6), lambda c: (
          placed(c, "energy1", [(-700, -400), (650, -300), (0, 100), (-650, 450), (700, 500), (0, 650)],
                 0.6, 1.0, special=True)
          + clumps(c, [("asteroid", 0.2, 0.55), ("satellite", 0.2, 0.5), ("moon", 0.25, 0.6)], "hex", gap=300, per=6, radius=60, spin=True)
          + orbit(c, "asteroid", 30, (0, 100), 260, 200, 30, *lad(c, 0.3), spin=True)
          + swarm(c, "moon", *lad(c, 0.4), rate=0.8, live=8, speed=40, fl=0, spin=True)
          + drifter(c, "comet", 2.0, 5.0, 0.15, 2, 130, sides="lr", frac=0.12)),
      show=["energy1"], tip=("Sparks of energy", "Each spark of energy sits in a heap of rocks. Eat your way in: "
                             "six sparks win the level.", "energy1"), look="spaceorbits"),
    L("space4.xml", "A black hole sits still and swallows what comes near: feed round its edge",
      (2400, 1800), (250, 200, 3500), "size", lambda c: (
          lurker(c, "blackhole", [(-150, -100)], 3.0, 4.0, 280, 40, period=0.6, spin=True)
          + orbit(c, "satellite", 16, (-150, -100), 430, 340, 55, 0.2, 0.6)
          + orbit(c, "asteroid", 20, (-150, -100), 750, 580, 45, 0.25, 0.7, spin=True)
          + clumps(c, [("moon", 0.2, 0.5), ("satellite", 0.2, 0.5), ("asteroid", 0.2, 0.5)], "hex", gap=340,
                   per=4, radius=45, rest="graze", speed=6, spin=True)
          + stream(c, "moon", *lad(c, 0.4), rate=1.0, live=10, speed=40, side="t", spin=True)
          + swarm(c, "planet", *lad(c, 0.8), rate=0.4, live=4, speed=30, sides="lr", fl=0, spin=True,
                  avoid=["blackhole"])),
      show=["blackhole"], tip=("Black holes", "A black hole swallows anything smaller that comes close, goo "
                               "included. Feed round its edge.", "blackhole"), look="spaceorbits"),
    L("space5.xml", "Lean space (one kind: the moons are all there is to start on): the moons drift off and the "
      "planets start bigger than you; eat fast or starve",
      (2400, 1800), (-700, -500, 3600), ("size", 8.0), lambda c: (
          herd(c, "moon", 26, 0.3, 0.9, (-700, -500), 360, "diamond", 20, out=28, spin=True)
          + swarm(c, "planet", 1.05, 2.4, 1.0, 10, 40, fl=0, spin=True)
          + swarm(c, "ringedplanet", *lad(c, 0.75), rate=0.4, live=4, speed=35, sides="rb", fl=0, keep=False)
          + drifter(c, "comet", 2.0, 5.0, 0.18, 2, 140, sides="lrt", frac=0.12, dodgegoo=True)),
      check=True, food=0, show=["moon"], onekind=True,
      tip=("Lean space", "The moons drift away and every new planet is bigger than you. Eat fast, or you starve.",
           "moon"), look="spaceorbits"),
    L("space6.xml", "Comets fall into black holes: the hole hunts you, and any comet it meets is gone",
      (2500, 1900), (0, 0, 3600), "size", lambda c: (
          clumps(c, [("moon", 0.2, 0.55), ("asteroid", 0.25, 0.6), ("satellite", 0.25, 0.6)], "spiral", gap=320, per=4, radius=45,
                 rest="graze", speed=6, spin=True)
          + drifter(c, "comet", 2.0, 4.5, 0.5, 6, 110, frac=0.12)
          + lane(c, "comet", 2.0, 4.0, [(700, -140), (-1250, 250)], 180, [0, 15, 30], frac=0.12)
          + swarm(c, "planet", *lad(c, 0.35), rate=0.9, live=9, speed=45, sides="lr", fl=160, spin=True)
          + wave(c, "ringedplanet", [8, 9, 10, 24, 25, 26, 40, 41, 42], "t", *lad(c, 0.7), speed=60, stay=14)
          + swooper(c, "blackhole", 2.5, 5.0, [0], [(-390, -290), (-330, -280), (-250, -260)], 45, 300, 0.6)
          + hunter(c, "blackhole", 2.5, 6.0, 0.08, 1, 45, 300, 0.6, "b")),
      show=["blackhole", "comet"], tip=("Falling comets", "A comet that meets a black hole is gone. Let "
                                        "the black hole chase you through the comets.", "comet"),
      look="spacemoons"),
    L("space7.xml", "Passing bolts: bolts of energy stream along the comet road at set times; be on the road when "
      "they pass",
      (2500, 1900), (-600, 100, 3700), ("specials", 7), lambda c: (
          formation(c, "energy2", [0.5, 9, 18, 27, 36, 45, 54, 63, 72, 81], "l", 2, 0.5, 0.9, speed=90, spacing=200,
                    course=[(-1290, -300), (-600, 120), (0, -150), (600, 200), (1290, -100)], fl=0, special=True)
          + formation(c, "moon", [0, 6, 12, 18, 24, 30, 36, 42, 48], "l", 6, *lad(c, 0.1, 2.8), speed=70,
                      spacing=60, course=[(-1290, -250), (-600, 170), (0, -100), (600, 250), (1290, -50)], fl=0,
                      spin=True)
          + clumps(c, [("satellite", 0.2, 0.5), ("asteroid", 0.25, 0.6), ("star", 0.2, 0.5)], "rows", gap=420, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + wave(c, "ringedplanet", [6, 7, 8, 20, 21, 22, 34, 35, 36, 48, 49, 50], "r", *lad(c, 0.4), speed=55,
                 stay=12)
          + drifter(c, "comet", 2.0, 5.0, 0.12, 2, 150, sides="tb", frac=0.12)),
      show=["energy2"], tip=("Passing bolts", "Bolts of energy race along their road at set times. Wait on "
                             "the road and catch seven.", "energy2"), look="spacemoons"),
    L("space8.xml", "Twin suns: planets orbit two stars on a figure of eight, comets swing through; the stars are "
      "the prize",
      (2500, 1800), (-650, 0, 3700), "size", lambda c: (
          orbit(c, "planet", 14, (0, 0), 850, 520, 80, *lad(c, 0.35), spin=True, shape="eight")
          + orbit(c, "moon", 20, (0, 0), 850, 520, 95, 0.2, 0.6, spin=True, shape="eight")
          + placed(c, "star", [(-430, 0), (430, 0)], *lad(c, 0.9), spin=True)
          + clumps(c, [("asteroid", 0.2, 0.55), ("satellite", 0.25, 0.6), ("moon", 0.2, 0.5)], "hex", gap=420, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + swarm(c, "ringedplanet", *lad(c, 0.55), rate=0.6, live=6, speed=50, sides="tb", fl=170)
          + wave(c, "comet", [10, 11, 30, 31, 50, 51, 70], "l", 2.5, 6.0, speed=180, stay=8, fl=0)),
      show=["star", "planet"], tip=("Twin suns", "Planets loop round two stars on a figure of eight. Grow on "
                                    "them and the stars are yours.", "star"), look="spacemoons"),
    L("space9.xml", "The black hole comes along its path at set times, then hunts: be big before it arrives",
      (2500, 1800), (0, 400, 3800), "size", lambda c: (
          orbit(c, "planet", 16, (0, 0), 800, 560, 60, *lad(c, 0.3), spin=True)
          + patrol(c, "moon", 16, 0.2, 0.6, "oval", (0, 0), 500, 360, 70, spin=True)
          + stream(c, "star", *lad(c, 0.5), rate=0.8, live=8, speed=40, side="t", spin=True)
          + clumps(c, [("asteroid", 0.2, 0.55), ("satellite", 0.2, 0.5)], "hex", gap=260, per=4, radius=45, rest="graze", speed=6,
                   again=[18], spin=True)
          + swooper(c, "blackhole", 2.5, 6.5, [0, 22, 40], [(-420, 650), (-380, 600), (-330, 560)], 60, 300,
                    0.4)),
      show=["blackhole"], tip=("It comes back", "A black hole sweeps in along its path every so often, then "
                               "hunts. Be big before it comes.", "blackhole"), look="spacemoons"),
    L("space10.xml", "The solar system: moons and planets circle the sun in their rings; comets cut across",
      (2500, 1850), (650, 450, 3800), "size", lambda c: (
          orbit(c, "moon", 12, (0, 0), 420, 320, 70, *lad(c, 0.15), spin=True)
          + orbit(c, "asteroid", 26, (0, 0), 660, 500, 60, 0.2, 0.6, spin=True)
          + orbit(c, "planet", 20, (0, 0), 880, 660, 55, *lad(c, 0.35), spin=True)
          + placed(c, "star", [(0, 0)], *lad(c, 0.95), spin=True)
          + clumps(c, [("satellite", 0.2, 0.55), ("moon", 0.2, 0.5)], "rings", gap=250, per=4, radius=45, rest="graze", speed=6,
                   again=[18], keep_clear=150)
          + drifter(c, "comet", 2.2, 5.5, 0.3, 4, 170, sides="tb", frac=0.15, dodgegoo=True)),
      show=["planet", "moon"], look="spacemoons"),
    L("space11.xml", "Sparks round the black hole: eight sparks of energy orbit a black hole; dive in for each, "
      "then out again",
      (2500, 1900), (-700, -450, 3900), ("specials", 8), lambda c: (
          lurker(c, "blackhole", [(0, 0)], 3.0, 4.5, 180, 40, period=0.4, spin=True)
          + orbit(c, "energy1", 5, (0, 0), 330, 260, 60, 0.5, 0.9, special=True)
          + orbit(c, "energy1", 7, (0, 0), 560, 430, 45, 0.5, 0.9, special=True)
          + orbit(c, "star", 18, (0, 0), 800, 620, 40, 0.2, 0.6, spin=True)
          + clumps(c, [("nebula", 0.2, 0.55), ("galaxy", 0.2, 0.5)], "hex", gap=280, per=4, radius=45, rest="graze", speed=6,
                   again=[18])
          + stream(c, "nebula", *lad(c, 0.4), rate=0.7, live=7, speed=40, side="r")),
      show=["energy1", "blackhole"], tip=("Sparks in orbit", "Eight sparks of energy circle the centre. Dart in "
                                          "for one, then out again before you are pulled in.", "energy1"),
      look="spacestars"),
    L("space12.xml", "Nebula drift: a slow current of nebulae carries stars along; galaxies pass in waves",
      (2500, 1850), (0, 0, 3900), "size", lambda c: (
          formation(c, "nebula", [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39], "l", 6, *lad(c, 0.1, 2.8),
                    speed=40, spacing=80, at=-120, wobble=200, fl=0)
          + formation(c, "star", [1.5, 6.5, 11.5, 16.5, 21.5, 26.5, 31.5, 36.5], "l", 5, 0.2, 0.6, speed=40,
                      spacing=90, at=260, wobble=160, fl=0, spin=True)
          + stream(c, "star", *lad(c, 0.3), rate=1.0, live=12, speed=35, side="l")
          + herd(c, "nebula", 12, 0.2, 0.55, at=(0, 0), radius=330, shape="clover", speed=25, rest="graze", spin=True)
          + wave(c, "galaxy", [7, 7.7, 8.4, 22, 22.7, 23.4, 37, 37.7, 38.4, 52, 52.7], "b", *lad(c, 0.65),
                 speed=60, stay=14, spin=True)
          + clumps(c, [("galaxy", 0.2, 0.5), ("moon", 0.2, 0.5), ("asteroid", 0.2, 0.5)], "hex", gap=340, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + drifter(c, "comet", 2.2, 6.0, 0.2, 3, 180, sides="tb", frac=0.15)),
      show=["nebula"], look="spacestars"),
    L("space13.xml", "The wall: black holes patrol a line across space; slip through the gaps between them",
      (2500, 1850), (650, -120, 4000), "size", lambda c: (
          lane(c, "blackhole", 3.0, 5.0, [(-1000, -300), (1000, 300)], 120, [], closed=True, spaced=[0.15, 0.4, 0.65])
          + clumps(c, [("star", 0.2, 0.55), ("galaxy", 0.25, 0.6), ("satellite", 0.2, 0.5)], "hex", gap=380, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + swarm(c, "galaxy", *lad(c, 0.6), rate=0.6, live=6, speed=40, sides="t", fl=170, spin=True)
          + tame(c, "nebula", *lad(c, 0.3), rate=1.0, live=10, speed=45, reach=300, sides="lrb")),
      show=["blackhole"], tip=("The wall", "Black holes patrol a line across space. Wait for a gap, then slip "
                               "through.", "blackhole"), look="spacestars"),
    L("space14.xml", "The nursery: new stars are born at the centre and drift out; a ring of comets circles the "
      "nursery",
      (2500, 1850), (-330, 60, 4000), "size", lambda c: (
          nursery(c, "star", (0, 0), 2.5, 30, 0.2, 0.6, speed=45, spin=True)
          + nursery(c, "star", (0, 0), 0.8, 10, *lad(c, 0.4), speed=40, spin=True)
          + herd(c, "star", 8, 0.2, 0.5, at=(0, 0), radius=150, shape="oval", speed=20, rest="graze", spin=True)
          + lane(c, "comet", 2.0, 3.0, oval(0, 0, 300, 230, 8), 90, [], closed=True, frac=0.12, spaced=[0.06, 0.31, 0.56, 0.81])
          + clumps(c, [("nebula", 0.2, 0.55), ("galaxy", 0.2, 0.5), ("moon", 0.2, 0.5)], "hex", gap=260, per=4, radius=45, rest="graze", speed=6,
                   again=[18])
          + swarm(c, "galaxy", *lad(c, 0.7), rate=0.5, live=5, speed=40, sides="lr", fl=180, spin=True)),
      show=["star", "comet"], tip=("The nursery", "New stars are born at the centre. A ring of comets guards "
                                   "them: slip through it.", "comet"), look="spacenebulae"),
    L("space15.xml", "Sparks in the dark: eight bolts of energy dart away from you while comets swerve round you",
      (2500, 1900), (0, -600, 4100), ("specials", 8), lambda c: (
          specials(c, "energy2", 0.4, 1.3, 0.45, 3, 100, "lrtb")
          + placed(c, "energy2", [(250, -380)], 0.5, 0.8, special=True)
          + clumps(c, [("nebula", 0.2, 0.55), ("star", 0.25, 0.6), ("galaxy", 0.25, 0.6)], "spiral", gap=320, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + drifter(c, "comet", 2.2, 6.0, 0.25, 4, 200, sides="tb", frac=0.15, dodgegoo=True)
          + swarm(c, "galaxy", *lad(c, 0.4), rate=0.7, live=7, speed=45, sides="lr", fl=170, spin=True)),
      show=["energy2"], tip=("Darting bolts", "Bolts of energy dart away from you. Corner them against the edge: "
                             "eight win the level.", "energy2"), look="spacenebulae"),
    L("space16.xml", "The great attractor: clusters and groups orbit a black hole at the centre; cut in and out",
      (2500, 1900), (420, 260, 4200), "size", lambda c: (
          lurker(c, "blackhole", [(0, 0)], 3.5, 4.5, 250, 40, period=0.4, spin=True)
          + orbit(c, "galaxy", 16, (0, 0), 560, 440, 60, 0.2, 0.6, spin=True)
          + orbit(c, "galaxygroup", 10, (0, 0), 480, 380, 70, *lad(c, 0.4))
          + orbit(c, "galaxycluster", 12, (0, 0), 900, 720, 55, *lad(c, 0.65))
          + clumps(c, [("nebula", 0.2, 0.55), ("star", 0.2, 0.5)], "rings", gap=340, per=4, radius=45, rest="graze", speed=6,
                   again=[18], keep_clear=100)
          + stream(c, "galaxy", *lad(c, 0.25), rate=1.6, live=16, speed=45, side="b", spin=True)),
      show=["blackhole", "galaxygroup"], look="spacegalaxies"),
    L("space17.xml", "Galaxy groups flee from anything bigger: herd them against the edge while comets streak "
      "through",
      (2500, 1900), (-700, -550, 4200), "size", lambda c: (
          swarm(c, "galaxygroup", *lad(c, 0.3), rate=0.9, live=9, speed=50, fl=180, fromall=True,
                dont=[("galaxygroup", "all")])
          + clumps(c, [("galaxygroup", 0.2, 0.55), ("galaxy", 0.2, 0.55), ("nebula", 0.2, 0.55)], "hex", gap=310, per=4, radius=45,
                   rest="graze", speed=10, fl=130, spin=True)
          + wave(c, "galaxycluster", [9, 10, 11, 27, 28, 29, 45, 46, 63, 64], "r", *lad(c, 0.7), speed=55, stay=15)
          + drifter(c, "comet", 2.5, 7.0, 0.3, 4, 210, sides="lr", frac=0.15, dodgegoo=True)),
      show=["galaxygroup"], tip=("Flighty groups", "Galaxy groups flee from anything bigger. Herd them against "
                                 "the edge to catch them.", "galaxygroup"), look="spacegalaxies"),
    L("space18.xml", "The cosmic web (one kind: the galaxies are the idea): galaxies stream along the filaments "
      "between clusters; follow a filament",
      (2600, 1900), (0, 600, 4300), "size", lambda c: (
          trail(c, "galaxy", [(-1300, -800), (-700, -300), (0, 0), (700, -400), (1300, -850)], 50, 0.8,
                0.2, 0.6, speed=70, prefill=20, spin=True)
          + trail(c, "galaxy", [(-1300, 850), (-600, 400), (0, 560), (600, 450), (1300, 800)], 50, 0.8,
                  *lad(c, 0.15, 2.5), speed=60, prefill=20, spin=True)
          + trail(c, "galaxygroup", [(-1300, 100), (-600, 300), (0, 0), (600, 450), (1300, 200)], 40, 1.4,
                  *lad(c, 0.4), speed=60, prefill=10)
          + placed(c, "galaxycluster", [(-700, -300), (700, -400), (-600, 300), (600, 450)], *lad(c, 0.8))
          + clumps(c, [("galaxy", 0.2, 0.5), ("galaxygroup", 0.2, 0.5)], "rows", gap=360, per=4, radius=45,
                   rest="graze", speed=6, spin=True)
          + drifter(c, "comet", 2.5, 7.0, 0.2, 3, 200, sides="lr", frac=0.15)),
      show=["galaxy"], onekind=True, tip=("The cosmic web", "Galaxies stream along the bright filaments. Follow one and eat as "
                            "you go.", "galaxy"), look="spacegalaxies"),
    L("space19.xml", "The last stand: superclusters to grow on, black holes arriving and hunting, comets everywhere",
      (2600, 1950), (800, -650, 4400), "size", lambda c: (
          clumps(c, [("galaxy", 0.2, 0.55), ("galaxygroup", 0.25, 0.6), ("nebula", 0.2, 0.5)], "spiral", gap=320, per=4, radius=45,
                 rest="graze", speed=8, fl=110, spin=True)
          + swarm(c, "galaxycluster", *lad(c, 0.45), rate=0.7, live=7, speed=50, sides="rt", fl=190, period=0.2)
          + swarm(c, "supercluster", *lad(c, 0.8), rate=0.35, live=4, speed=40, sides="lr", fl=200)
          + swooper(c, "blackhole", 3.0, 8.0, [0, 20, 32], [(1280, -380), (1250, -420), (1200, -450)], 70, 330, 0.2)
          + hunter(c, "blackhole", 3.0, 9.0, 0.1, 2, 75, 380, 0.2, "tb", minperiod=8)
          + drifter(c, "comet", 2.5, 7.0, 0.2, 2, 220, sides="tb", frac=0.15)),
      show=["blackhole"], look="spacegalaxies"),
    # --- The end: a dark field with galaxies left; eat them all. ---------------------------------
    L("end.xml", "The end of everything: nothing is left but galaxies; eat every one",
      (2400, 1800), (0, 0, 4500), "all", lambda c: (
          scatter_food(c, "star", [(250, 0), (-250, 50), (400, 300), (-420, -280)], 0.3, 0.6,
                       spin=True)
          + orbit(c, "galaxy", 5, (0, 0), 650, 480, 40, 0.8, 1.3, spin=True)
          + orbit(c, "galaxygroup", 3, (0, 0), 950, 700, 30, 1.5, 2.2)
          + placed(c, "galaxycluster", [(-900, 650), (0, -700)], 2.6, 3.2)
          + placed(c, "supercluster", [(1000, 0)], 3.8, 4.2)),
      growth=0.4, food=0, show=["star"]),
]

# Endurance: big fields, no goal but growing; everything at once, ramping with waves.
ENDURANCE_LEVELS = [
    L("amoebaendurance.xml", "The pond never empties: grow as big as you can while ever bigger life swims in",
      (3600, 2900), (0, 0, 2000), ("size", 40), lambda c: (
          clumps(c, [("diatom", 0.2, 0.55), ("coccus", 0.2, 0.5)], "spiral", gap=420, per=5, radius=50,
                 rest="graze", speed=10, fl=110)
          + swarm(c, "amoeba", *lad(c, 0.3), rate=0.9, live=12, speed=45, sides="lr", fl=160, avoid=["paramecium"])
          + stream(c, "rodbacterium", *lad(c, 0.55), rate=0.6, live=8, speed=60, side="t")
          + nursery(c, "coccus", (0, 0), 1.0, 14, *lad(c, 0.15), speed=30)
          + hunter(c, "paramecium", 2.0, 30.0, 0.2, 4, 60, 320, 0.4, "lrtb"))),
    L("fishendurance.xml", "The open ocean: schools and pikes come in ever bigger waves",
      (3850, 2900), (0, 0, 2500), ("size", 40), lambda c: (
          formation(c, "shrimp", [4 * k for k in range(60)], "l", 8, *lad(c, 0.1, 2.8), speed=80, spacing=50,
                    at=0, wobble=600)
          + school(c, "shrimp", [5 + 12 * k for k in range(40)], 8, "l", *lad(c, 0.15), speed=90)
          + clumps(c, [("minnow", 0.2, 0.55), ("shrimp", 0.2, 0.5)], "spiral", gap=360, per=4, radius=50,
                   rest="sit", speed=12)
          + tame(c, "minnow", *lad(c, 0.2), rate=0.8, live=10, speed=70, reach=350)
          + swarm(c, "minnow", *lad(c, 0.55), rate=0.6, live=8, speed=90, sides="lr", fl=180, avoid=["pike"])
          + hunter(c, "pike", 2.5, 30.0, 0.15, 3, 85, 360, 0.3, "lr")), anim=True),
    L("clusterendurance.xml", "The universe keeps coming: every size of thing at once, black holes among them",
      (4100, 3100), (0, 0, 3500), ("size", 40), lambda c: (
          clumps(c, [("satellite", 0.2, 0.55), ("moon", 0.2, 0.5)], "spiral", gap=440, per=5, radius=50,
                 rest="graze", speed=8, spin=True)
          + swarm(c, "asteroid", *lad(c, 0.1), rate=1.2, live=14, speed=50, fl=150, spin=True)
          + swarm(c, "planet", *lad(c, 0.3), rate=0.8, live=10, speed=45, sides="lr", fl=0, spin=True)
          + stream(c, "star", *lad(c, 0.5), rate=0.6, live=8, speed=45, side="t", spin=True)
          + swarm(c, "galaxy", *lad(c, 0.75), rate=0.4, live=5, speed=45, sides="lr", fl=0, spin=True)
          + drifter(c, "comet", 2.0, 20.0, 0.2, 3, 200, sides="lr", frac=0.12)
          + hunter(c, "blackhole", 2.5, 30.0, 0.15, 3, 70, 380, 0.25, "lrtb"))),
]
