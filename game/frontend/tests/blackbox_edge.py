#!/usr/bin/env python3
"""The real game on an X server of its own (Xvfb) with software OpenGL, which plays in its long
frames (32 ms and more): a level played with an arrow key held against the level's edge, at the
highest mouse sensitivity the options allow (the keys' acceleration grows with it), must not be
lost. The first level of the bugs on the casual map (nothing there eats the goo) is opened with
xdotool as a player would; Down is held from the level's first moment for at least ten seconds
and as many frames as the game draws in ten seconds of its long frames, while the screen is
watched for the failure dialog; then, still holding it, the "bigger" cheat word wins the level.
The win's save gives the level's own time, which must cover the ten seconds. SIGTERM then ends
the game with status 0 and (sanitizer build) nothing reported.

Every wait is for what the game prints or shows; the deadlines are there for a game that hangs.

Usage: blackbox_edge.py <game executable>
"""
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamerun  # noqa: E402
from blackbox_metadata import tool  # noqa: E402
from blackbox_savefolder import PROFILES, Game, fail, scratch, write  # noqa: E402
from blackbox_savenotice import DEADLINE, Screen, wait_for  # noqa: E402

LEVEL = 'bugs1.xml'
# The four levels before it won, so the map opens it; the steering at its highest.
OPENED = ['soil.xml', 'bacteria.xml', 'blood.xml', 'amoeba.xml']
PROGRESS = ('<levelprogress><profile name="Ann"><normal>' +
            ''.join('<level name="%s" completed="true" time="60"></level>' % name for name in OPENED) +
            '</normal><timeattack></timeattack><endurance></endurance></profile></levelprogress>\n').encode()
OPTIONS = (b'<options><display width="800" height="600" depth="32" windowed="true"></display>'
           b'<control sensitivity="1.0" joystickon="false"></control></options>\n')

# Where things are in the game's 800 x 600 window (the screens' layouts).
MENU_CASUAL = (150, 430)
MAP_LEVEL = (73, 307)  # the first of the bugs
MAP_PLAY = (684, 518)
TIP_CONTINUE = (523, 353)
# Boxes that tell the screens apart: the casual button of the main menu (plain and light), a
# corner of the level map (its plain paper), the tip dialog's left margin (plain and light), and
# both sides of the screen, which the fade before the failure dialog leaves black.
MENU_BUTTON = (40, 420, 90, 440)
MAP_CORNER = (640, 40, 790, 80)
TIP_MARGIN = (212, 245, 224, 380)
SIDES = [(4, 100, 200, 500), (600, 100, 796, 500)]

HOLD_SECONDS = 10
# The game writes a frame-rate line every 15 frames it draws. Busy, it draws one frame a tick, and
# a tick of its long frames is 32 ms or more: this many lines are ten seconds of its own time.
HOLD_LINES = 22


def plain(screen, box, low):
    values = screen.strip(box)
    return bool(values) and min(values) >= low and max(values) - min(values) < 0.1


def lost_shown(screen):
    for box in SIDES:
        values = screen.strip(box)
        if not values or max(values) >= 0.05:
            return False
    return True


def level_time(user):
    """The time the level progress holds for the level in casual play, or None."""
    document = gamerun.whole_xml(os.path.join(user, 'levelprogress.xml'))
    if document is None:
        return None
    for normal in document.getElementsByTagName('normal'):
        for level in normal.getElementsByTagName('level'):
            if level.getAttribute('name') == LEVEL and level.getAttribute('completed') == 'true':
                return int(level.getAttribute('time'))
    return None


def held_against_the_edge(game):
    what = 'Down held against the level\'s edge'
    user = scratch()
    xvfb, display = gamerun.start_xvfb()
    run = None
    try:
        write(user, {'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS, 'options.xml': OPTIONS})
        env = gamerun.game_env(user, display)
        env['ZESTKIT_SHOWFPS'] = '1'
        run = Game(game, user, env=env)
        screen = Screen(run, display)

        # The casual map once the menu is there, the level, its tip let go.
        wait_for(what + ': the main menu', lambda: plain(screen, MENU_BUTTON, 0.75), run.log)
        screen.click_until([MENU_CASUAL], lambda: plain(screen, MAP_CORNER, 0.6), what + ': the casual map: not shown')
        screen.click_until([MAP_LEVEL, MAP_PLAY], lambda: plain(screen, TIP_MARGIN, 0.85),
                           what + ': the level\'s tip: not shown')
        screen.click_until([TIP_CONTINUE], lambda: not plain(screen, TIP_MARGIN, 0.85), what + ': the level: not shown')

        # Held: the goo goes to the bottom edge and is pushed against it.
        screen.xdotool(['keydown', 'Down'])
        lines = run.log().count('fps: ')
        since = time.time()
        deadline = since + DEADLINE
        while time.time() - since < HOLD_SECONDS or run.log().count('fps: ') - lines < HOLD_LINES:
            if run.proc.poll() is not None:
                fail('%s: the game ended (status %s)' % (what, run.proc.returncode), run.finish())
            if lost_shown(screen):
                fail('%s: the level was lost after %.1f s' % (what, time.time() - since), run.log())
            if time.time() > deadline:
                fail('%s: the game drew no frames' % what, run.log())
            time.sleep(0.25)
        print('ok: %s for %.1f s and %d frames drawn: the level goes on' % (
            what, time.time() - since, 15 * (run.log().count('fps: ') - lines)))

        # Still held, the cheat word wins the level; the win saves its time.
        before = gamerun.saved_at(user, 'levelprogress.xml')
        deadline = time.time() + DEADLINE
        while gamerun.saved_at(user, 'levelprogress.xml') == before:
            if run.proc.poll() is not None:
                fail('%s: the game ended (status %s)' % (what, run.proc.returncode), run.finish())
            if time.time() > deadline:
                fail('%s: the level was not won within %d s' % (what, DEADLINE), run.log())
            screen.xdotool(['type', '--delay', '80', 'bigger'])
            until = time.time() + 4
            while time.time() < until and gamerun.saved_at(user, 'levelprogress.xml') == before:
                time.sleep(0.2)
        screen.xdotool(['keyup', 'Down'])
        seconds = level_time(user)
        if seconds is None or seconds < HOLD_SECONDS:
            fail('%s: the level was won after %s s of its own time, not the %d held' % (what, seconds, HOLD_SECONDS),
                 run.log())
        print('ok: %s: the level won after %d s of its own time' % (what, seconds))
        run.quit(what)
        run = None
    finally:
        if run:
            run.stop()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(user, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tool('Xvfb', 'xvfb')
    tool('xdotool', 'xdotool')
    tool('xwd', 'x11-apps')
    held_against_the_edge(os.path.abspath(sys.argv[1]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
