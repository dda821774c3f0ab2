#!/usr/bin/env python3
"""The real game told, where the player sees it, of saves that will fail or that failed:

- at start, saved files a save could not replace: root's files, readable, in a shared folder with
  the sticky bit (the game run as user 65534 when the test runs as root), and the player's files
  in a folder the player cannot write: one line per file says which, why and what mends it; the
  quit's saves fail, the files stay as they were, and given back, the files are saved again;
- while the game runs on an X server of its own (Xvfb), the save folder taken from the player
  after the start: the options' OK fails and the notice comes up on the screen with the file,
  why and what mends it; put away, a second failure of the same file for the same cause shows
  nothing (the menu takes the next click); the folder given back, the next OK saves.

Every wait is for what the game prints or shows, never a fixed time.

Usage: blackbox_savenotice.py <game executable>
"""
import os
import pwd
import shutil
import struct
import subprocess
import sys
import time

# The shared helpers come from the other black-box tests, without a bytecode cache in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamerun  # noqa: E402
from blackbox_metadata import tool  # noqa: E402
from blackbox_savefolder import OPTIONS, PROFILES, PROGRESS, Game, fail, read, scratch, write  # noqa: E402
from blackbox_strayfiles import AS_PLAYER, AS_ROOT, EATEN, PLAYER, WHAT, stage_for_player  # noqa: E402

SAVED = {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS,
         'eatenentities.xml': EATEN}
# What the notice says of files saved before that cannot be saved now; the lines say the same.
LOST = ('Their last saved versions and their backups stay as they are, and what you win or change in this game is '
        'kept only if this is mended before you quit (the game saves again then).')
STARTED = 'wombixomnivora, version'
DEADLINE = 180  # seconds for anything the game must do; a busy machine takes its time, not this long

# Where things are in the game's 800 x 600 window (the screens' layouts).
MENU_OPTIONS = (185, 510)
OPTIONS_OK = (459, 409)
NOTICE_OK = (400, 404)
# A strip of the options dialog's own colour (its left margin), and one of the notice's (its left
# margin, outside the options dialog), and the screen's corner, which the options dialog leaves
# black.
OPTIONS_MARGIN = (264, 206, 284, 416)
NOTICE_MARGIN = (203, 200, 222, 420)
CORNER = (18, 16, 168, 516)


def player_name():
    try:
        return pwd.getpwuid(PLAYER).pw_name
    except KeyError:
        return 'user %d' % PLAYER


def wait_for(what, check, log=None):
    """Until check() holds; fails when the game does not get there."""
    deadline = time.time() + DEADLINE
    while time.time() < deadline:
        if check():
            return
        time.sleep(0.1)
    fail('%s: not within %d s' % (what, DEADLINE), log() if log else None)


def start_lines(log, user, files, cause, why):
    lines = ['Cannot save %s (%s): %s' % (os.path.join(user, name), cause, why(os.path.join(user, name)))
             for name in files]
    return [line for line in lines if log.count(line) != 1]


def told_at_start(game, what, user, files, cause, why, player=True):
    """The game started on the folder until it told each file in its line, then quit; its log."""
    run = Game(game, user, prefix=AS_PLAYER if player else None)
    wait_for(what + ': the lines at start',
             lambda: not start_lines(run.log(), user, files, cause, why) or run.proc.poll() is not None, run.log)
    missing = start_lines(run.log(), user, files, cause, why)
    if missing:
        fail('%s: the game ended without the line "%s..."' % (what, missing[0]), run.finish())
    return run.quit(what)


def sticky_folder_of_another_user(game):
    what = "root's saved files in a shared folder with the sticky bit"
    if not AS_ROOT:
        print('skipped: %s: another user\'s files need the test to run as root' % what)
        return
    outer = scratch()
    try:
        os.chmod(outer, 0o755)
        user = os.path.join(outer, 'shared')
        os.mkdir(user)
        os.chmod(user, 0o1777)
        write(user, SAVED)
        for name in SAVED:
            os.chmod(os.path.join(user, name), 0o644)
        folder = user
        player = player_name()
        log = told_at_start(
            game, what, user, SAVED, 'Operation not permitted',
            lambda path: ('These saved files belong to another user, root, in a save folder that lets only their '
                          'owner replace them, so they cannot be saved: %s. %s To mend it, give them back to your '
                          'user, %s (for example: sudo chown %s followed by their names, in the save folder %s).' %
                          (os.path.basename(path), LOST, player, player, folder)))
        for name in SAVED:
            lost = 'The %s could not be saved: Operation not permitted (renaming the new version over %s)' % (
                WHAT[name], os.path.join(user, name))
            if log.count(lost) != 1:
                fail('%s: not one line "%s"' % (what, lost), log)
            if read(os.path.join(user, name)) != SAVED[name] or os.stat(os.path.join(user, name)).st_uid != 0:
                fail('%s: %s changed' % (what, name), log)
        print('ok: ' + what + ': told at start, file by file; the quit left them as they were')
        # Given to the player, they are saved again, and nothing is told.
        for name in SAVED:
            os.chown(os.path.join(user, name), PLAYER, PLAYER)
        run = Game(game, user, prefix=AS_PLAYER)
        run.wait_started(what + ', given back', settle=0)
        log = run.quit(what + ', given back')
        if 'Cannot save' in log or 'could not be saved' in log:
            fail('%s, given back: a save was still refused' % what, log)
        if os.stat(os.path.join(user, 'levelprogress.xml')).st_uid != PLAYER:
            fail('%s, given back: the level progress was not saved' % what, log)
        print('ok: ' + what + ': given back, saved again')
    finally:
        shutil.rmtree(outer, ignore_errors=True)


def folder_the_player_cannot_write(game):
    what = "the player's saved files in a folder the player cannot write"
    outer = scratch()
    user = os.path.join(outer, 'saves')
    try:
        os.chmod(outer, 0o755)
        os.mkdir(user)
        write(user, SAVED)
        for name in SAVED:
            os.chmod(os.path.join(user, name), 0o644)
        # Root's for a player who is not root, else the player's own without write permission.
        os.chmod(user, 0o755 if AS_ROOT else 0o555)
        player = player_name()
        log = told_at_start(
            game, what, user, SAVED, 'Permission denied',
            lambda path: ('The save folder %s does not let the game write in it, so these saved files cannot be '
                          'saved: %s. %s To mend it, give the folder back to your user, %s, and let yourself write in '
                          'it (for example: sudo chown %s and chmod u+rwx on the folder).' %
                          (user, os.path.basename(path), LOST, player, player)))
        for name in SAVED:
            if read(os.path.join(user, name)) != SAVED[name]:
                fail('%s: %s changed' % (what, name), log)
    finally:
        os.chmod(user, 0o755)
        shutil.rmtree(outer, ignore_errors=True)
    print('ok: ' + what + ': told at start, file by file')


class Screen:
    """The game's window on its X server, looked at and clicked as a player would."""

    def __init__(self, run, display):
        self.run = run
        self.display = display
        self.window = None
        wait_for('the game\'s window', self.find, run.log)

    def find(self):
        if self.run.proc.poll() is not None:
            fail('the game ended before its window showed (status %s)' % self.run.proc.returncode, self.run.finish())
        found = self.xdotool(['search', '--onlyvisible', '--pid', str(self.run.proc.pid)]).split()
        self.window = found[0] if found else None
        return self.window is not None

    def xdotool(self, args):
        done = subprocess.run([tool('xdotool', 'xdotool')] + args, env=dict(os.environ, DISPLAY=self.display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        return done.stdout.decode()

    def click(self, where):
        if self.run.proc.poll() is not None:
            fail('the game ended (status %s)' % self.run.proc.returncode, self.run.finish())
        self.xdotool(['mousemove', '--window', self.window, str(where[0]), str(where[1]), 'click', '1'])

    def look(self):
        """The window's pixels: (width, height, a function from (x, y) to brightness 0..1)."""
        shot = subprocess.run([tool('xwd', 'x11-apps'), '-silent', '-display', self.display, '-id', self.window],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
        if len(shot) < 100:
            return None
        fields = struct.unpack('>25I', shot[:100])
        header, width, height, order, bits, line = fields[0], fields[4], fields[5], fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        pixels = shot[header + 12 * colours:]
        step = bits // 8
        if bits not in (24, 32) or len(pixels) < line * height:
            return None

        def brightness(x, y):
            at = y * line + x * step
            value = int.from_bytes(pixels[at:at + step], 'little' if order == 0 else 'big')
            parts = []
            for mask in masks:
                shift = (mask & -mask).bit_length() - 1
                parts.append(((value & mask) >> shift) / (mask >> shift))
            return sum(parts) / 3
        return width, height, brightness

    def strip(self, box):
        """The brightness of the box's pixels (every fourth in each direction), or None."""
        seen = self.look()
        if not seen or seen[0] < box[2] or seen[1] < box[3]:
            return None
        return [seen[2](x, y) for y in range(box[1], box[3], 4) for x in range(box[0], box[2], 4)]

    def plain_and_light(self, box):
        values = self.strip(box)
        if not values:
            return False
        mean = sum(values) / len(values)
        return mean > 0.8 and max(values) - min(values) < 0.2

    def options_shown(self):
        corner = self.strip(CORNER)
        return bool(corner) and max(corner) < 0.05 and self.plain_and_light(OPTIONS_MARGIN)

    def notice_shown(self):
        return self.plain_and_light(NOTICE_MARGIN)

    def open_options(self, what):
        """Once the options dialog of the last time has gone, clicks the main menu's options button
        until the dialog shows (a click during the logo or a transition is taken by them); fails
        when the game never shows it (a notice shown over the menu takes every click)."""
        wait_for(what + ': the options dialog gone', lambda: not self.options_shown(), self.run.log)
        self.click_until([MENU_OPTIONS], self.options_shown, what + ': the options dialog did not open')

    def click_until(self, places, shown, failure):
        """Clicks the places in turn until shown() says the screen shows what they lead to (a click
        during a logo or a transition is taken by it); fails with the failure's words when it
        never does."""
        deadline = time.time() + DEADLINE
        while time.time() < deadline:
            for where in places:
                self.click(where)
            until = time.time() + 3
            while time.time() < until:
                if shown():
                    return
                time.sleep(0.1)
        fail('%s within %d s' % (failure, DEADLINE), self.run.log())


def told_on_screen_while_running(game):
    what = 'the save folder taken from the player while the game runs'
    outer = scratch()
    user = os.path.join(outer, 'saves')
    xvfb, display = gamerun.start_xvfb()
    run = None
    try:
        os.chmod(outer, 0o755)
        os.mkdir(user, 0o700)
        write(user, SAVED)
        if AS_ROOT:
            for path in [user] + [os.path.join(user, n) for n in SAVED]:
                os.chown(path, PLAYER, PLAYER)
        env = gamerun.game_env(user, display)
        env['MESA_SHADER_CACHE_DISABLE'] = 'true'
        run = Game(game, user, prefix=AS_PLAYER, env=env)
        screen = Screen(run, display)
        lost = 'The options could not be saved: Permission denied (opening %s)' % os.path.join(user, 'options.xml')

        # The menu answers and the options' OK saves.
        before = gamerun.saved_at(user, 'options.xml')
        screen.open_options(what + ': the first options')
        screen.click(OPTIONS_OK)
        wait_for(what + ': the options saved', lambda: gamerun.saved_at(user, 'options.xml') != before, run.log)
        if screen.notice_shown():
            fail('%s: a notice shows with nothing to tell' % what, run.log())

        # The folder taken away: the OK fails, and the notice comes up on the screen.
        os.chmod(user, 0o500)
        screen.open_options(what + ': the options again')
        screen.click(OPTIONS_OK)
        wait_for(what + ': the failed save\'s line', lambda: run.log().count(lost) == 1, run.log)
        wait_for(what + ': the notice on the screen', screen.notice_shown, run.log)
        print('ok: ' + what + ': the failed save is told on the screen')

        # Put away; the same failure again shows nothing: the menu takes the next click.
        screen.click(NOTICE_OK)
        wait_for(what + ': the notice put away', lambda: not screen.notice_shown(), run.log)
        screen.open_options(what + ': the options a third time')
        screen.click(OPTIONS_OK)
        wait_for(what + ': the second failed save\'s line', lambda: run.log().count(lost) == 2, run.log)
        screen.open_options(what + ': the options after the second failure')
        if screen.notice_shown():
            fail('%s: the second failure of the same file for the same cause was shown' % what, run.log())
        print('ok: ' + what + ': a second failure for the same cause shows nothing')

        # Given back while the game runs: the next OK saves.
        os.chmod(user, 0o700)
        before = gamerun.saved_at(user, 'options.xml')
        screen.click(OPTIONS_OK)
        wait_for(what + ': the options saved once mended', lambda: gamerun.saved_at(user, 'options.xml') != before,
                 run.log)
        log = run.quit(what)
        if log.count(lost) != 2 or 'could not be saved' in log.replace(lost, ''):
            fail('%s: other saves failed' % what, log)
        print('ok: ' + what + ': given back, saved while the game runs')
    finally:
        if run:
            run.stop()
        xvfb.terminate()
        xvfb.wait()
        if os.path.isdir(user):
            os.chmod(user, 0o700)
        shutil.rmtree(outer, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tool('Xvfb', 'xvfb')
    tool('xdotool', 'xdotool')
    tool('xwd', 'x11-apps')
    game = os.path.abspath(sys.argv[1])
    if AS_ROOT:
        if not shutil.which('setpriv'):
            fail('setpriv is needed to run the game as another user')
        game = stage_for_player(game)
    sticky_folder_of_another_user(game)
    folder_the_player_cannot_write(game)
    told_on_screen_while_running(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
