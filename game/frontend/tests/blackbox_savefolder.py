#!/usr/bin/env python3
"""The save folder of the real game, attacked from the outside while the game starts and runs:

- the game is killed (SIGKILL) at every step of the restore of a damaged file from its backup,
  held there by strace, and at a few moments of its start: every next start finds the progress,
  and its exit leaves it in the file and in the backup;
- a whole backup beside a file removed by hand is restored, with the restore's line;
- a second copy started on the folder of a running one (by the same path or through a link)
  exits with status 1 and one line naming the folder, having changed nothing; the first one's
  progress is intact after it quits; the lock of a killed copy never stops a start;
- records under a name the profile list lacks become that name's profile, never another's;
- a relative save folder is taken from the folder the game was started in.

Usage: blackbox_savefolder.py <game executable>
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The shared helpers come from the other black-box test, without a bytecode cache in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamerun  # noqa: E402
from blackbox_saves import whole_xml  # noqa: E402

OPTIONS = b'<options><display width="800" height="600" depth="32" windowed="true"></display></options>\n'
PROGRESS = (
    '<levelprogress><profile name="Ann"><normal>'
    '<level name="level01.xml" completed="true" time="41"></level>'
    '<level name="level02.xml" completed="true" time="52"></level>'
    '</normal><timeattack></timeattack><endurance></endurance></profile></levelprogress>\n').encode()
PROFILES = b'<profiles active="Ann"><profile name="Ann"></profile></profiles>\n'
LOCK_LINE = ('wombixomnivora: the game is already running with the save folder %s; '
             'only one copy can use it at a time')
STARTED = 'wombixomnivora, version'


RUNNING = []  # the games started and not yet ended, stopped when a check fails


def fail(message, log=None):
    if log:
        print(log)
    print('FAIL: ' + message)
    for game in list(RUNNING):
        if game.proc.poll() is None:
            game.proc.kill()
            game.proc.wait()
        game.finish()
    sys.exit(1)


def game_env(user, leaks=True):
    """The shared headless environment, without a display at all and with no common folder and no
    shader cache of its own."""
    env = gamerun.game_env(user, leaks=leaks)
    env.pop('DISPLAY', None)  # nothing is shown anywhere, a second copy's notice included
    env.update({'MESA_SHADER_CACHE_DISABLE': 'true',
                'ZESTKIT_COMMON_DIR': os.path.join(tempfile.gettempdir(), 'wombix-no-common')})
    return env


class Game:
    """One run of the game, its standard output and error kept in a file."""

    def __init__(self, game, user, prefix=None, leaks=True, cwd=None, env=None):
        self.log_path = tempfile.mktemp(prefix='wombix-savefolder-', suffix='.log')
        self.log_file = open(self.log_path, 'wb')
        self.proc = subprocess.Popen((prefix or []) + [game], env=env or game_env(user, leaks),
                                     stdout=self.log_file, stderr=subprocess.STDOUT, cwd=cwd)
        RUNNING.append(self)

    def log(self):
        with open(self.log_path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def wait_started(self, what, settle=4.0):
        """Until the game has started and read its saved files (or ended)."""
        deadline = time.time() + 120
        while time.time() < deadline and self.proc.poll() is None and STARTED not in self.log():
            time.sleep(0.1)
        end = time.time() + settle
        while time.time() < end and self.proc.poll() is None:
            time.sleep(0.1)
        if self.proc.poll() is not None:
            fail('%s: the game ended by itself (status %s)' % (what, self.proc.returncode), self.log())

    def quit(self, what):
        """SIGTERM, which saves and quits in order; the log."""
        self.proc.send_signal(signal.SIGTERM)
        try:
            status = self.proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            fail('%s: the game did not quit on SIGTERM' % what, self.log())
        log = self.finish()
        if status != 0:
            fail('%s: the game quit with status %d' % (what, status), log)
        for needle in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:'):
            if needle in log:
                fail('%s: sanitizer report' % what, log)
        return log

    def wait(self, what, timeout=120):
        try:
            status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            fail('%s: the game went on running' % what, self.finish())
        return status, self.finish()

    def stop(self):
        """Ends a game still running when a check is over (it failed, or an exception left it)."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            self.finish()

    def finish(self):
        if self in RUNNING:
            RUNNING.remove(self)
        self.log_file.close()
        log = self.log()
        os.remove(self.log_path)
        return log


def play_once(game, user, what, **options):
    """A start that reads the saved files, then a quit that saves them; the log."""
    run = Game(game, user, **options)
    run.wait_started(what)
    return run.quit(what)


def write(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def folder_state(folder):
    """Every entry of the folder with its kind, size, mode, time and bytes."""
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        data = read(path) if os.path.isfile(path) and not os.path.islink(path) else None
        state[name] = (st.st_mode, st.st_size, st.st_mtime_ns, st.st_ino, data)
    return state


def has_progress(data):
    text = data.decode('utf-8', 'replace')
    return all(n in text for n in ('name="Ann"', 'level01.xml', 'time="41"', 'level02.xml', 'time="52"'))


def check_progress_kept(user, what):
    for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
        path = os.path.join(user, name)
        if not os.path.isfile(path) or not whole_xml(path) or not has_progress(read(path)):
            fail('%s: %s does not hold the progress after the next start' % (what, name))
    for name in ('profiles.xml', 'profiles.xml.bak'):
        path = os.path.join(user, name)
        if os.path.isfile(path) and b'active="Ann"' not in read(path):
            fail('%s: %s lost the active player' % (what, name))


def scratch():
    return tempfile.mkdtemp(prefix='wombix-savefolder-')


def in_save_folder(what, files, check):
    """check(folder) on a new save folder holding the files; the folder goes afterwards."""
    user = scratch()
    try:
        write(user, files)
        check(user)
    finally:
        shutil.rmtree(user, ignore_errors=True)
    print('ok: ' + what)


def kills_inside_the_restore(game):
    """Killed at each step of a restore (held there by strace), or at moments of the start: the
    file or its restored version is always there beside the whole backup, and the next start
    finds the progress."""
    strace = shutil.which('strace')
    if not strace:
        fail('strace is needed to hold the game inside a restore (tools/install-deps.sh installs it)')
    damaged = {'levelprogress.xml': PROGRESS[:len(PROGRESS) // 2], 'levelprogress.xml.bak': PROGRESS,
               'profiles.xml': PROFILES, 'options.xml': OPTIONS}
    # The restore's steps at start, in order: the damaged file linked aside, that link synced,
    # the backup's bytes written and synced, renamed over the damaged file, the rename synced.
    # A start that restores nothing else makes no other of these calls before it.
    points = [('syscall', 'link', 1), ('syscall', 'fsync', 1), ('syscall', 'fsync', 2),
              ('syscall', 'rename', 1), ('syscall', 'fsync', 3)]
    # Moments counted from the start of its main function, which it shows (gamerun.wait_main):
    # before that it does nothing to the folder, and a busy machine may take seconds to get there.
    points += [('time', None, t) for t in (0.3, 1.0, 2.0)]
    # The list of players restored: a kill before its rename must not lose the active player.
    points += [('profiles', 'rename', 1)]
    for kind, call, when in points:
        what = ('killed at %s #%d of the restore' % (call, when) if kind != 'time'
                else 'killed %.1f s after its main function began' % when)
        files = dict(damaged)
        if kind == 'profiles':
            what = 'killed at the rename restoring profiles.xml'
            files.update({'levelprogress.xml': PROGRESS, 'profiles.xml': PROFILES[:20],
                          'profiles.xml.bak': PROFILES})
            del files['levelprogress.xml.bak']
        in_save_folder(what, files, lambda user: kill_then_start_again(game, strace, what, kind, call, when, user))


def kill_then_start_again(game, strace, what, kind, call, when, user):
    if kind == 'time':
        run = Game(game, user, leaks=False)
        if not gamerun.wait_main(run.proc):
            fail('%s: the game did not come to its main function (status %s)' % (what, run.proc.poll()), run.log())
        time.sleep(when)
        run.proc.kill()
        run.wait(what)
    else:
        held = Game(game, user, leaks=False,
                    prefix=[strace, '-f', '-qq', '-o', '/dev/null', '-e', 'trace=' + call,
                            '-e', 'inject=%s:signal=KILL:when=%d' % (call, when)])
        status, log = held.wait(what)
        if status != -signal.SIGKILL and status != 128 + signal.SIGKILL:
            fail('%s: the game was not stopped there (status %s)' % (what, status), log)
    # At every moment of a restore the file (damaged or restored) is there beside its whole
    # backup.
    for name in ('levelprogress.xml', 'profiles.xml'):
        if not os.path.isfile(os.path.join(user, name)):
            fail('%s: %s is missing beside its backup' % (what, name))
    play_once(game, user, what + ', then started again')
    check_progress_kept(user, what)
    leftovers = [n for n in os.listdir(user) if n.startswith('.save-')]
    if leftovers:
        fail('%s: temporary files left: %s' % (what, leftovers))


def a_file_removed_by_hand(game):
    what = 'a file removed by hand beside its whole backup'

    def check(user):
        log = play_once(game, user, what)
        expected = 'Restored %s from its backup (the file was missing)' % os.path.join(user, 'levelprogress.xml')
        if log.count(expected) != 1:
            fail('%s: not one line "%s"' % (what, expected), log)
        check_progress_kept(user, what)

    in_save_folder(what, {'levelprogress.xml.bak': PROGRESS, 'profiles.xml': PROFILES, 'options.xml': OPTIONS},
                   check)


def two_copies(game):
    """A second copy on the folder of a running one stops at once and changes nothing."""
    user = scratch()
    beside = scratch()
    try:
        write(user, {'levelprogress.xml': PROGRESS, 'profiles.xml': PROFILES, 'options.xml': OPTIONS})
        first = Game(game, user)
        first.wait_started('the first copy')
        linked = os.path.join(beside, 'saves')
        os.symlink(user, linked)
        for folder, how in ((user, 'by the same path'), (linked, 'through a link')):
            what = 'a second copy started on the folder %s' % how
            before = folder_state(user)
            second = Game(game, folder)
            status, log = second.wait(what, timeout=60)
            if status != 1:
                fail('%s: status %s, not 1' % (what, status), log)
            lines = [line for line in log.splitlines() if line.strip()]
            if lines != [LOCK_LINE % folder]:
                fail('%s: its output is not the one line naming the folder' % what, log)
            if folder_state(user) != before:
                fail('%s: it changed the save folder' % what)
            if os.listdir(beside) != ['saves']:
                fail('%s: it made something beside the folder' % what)
            print('ok: ' + what)
        log = first.quit('the first copy')
        check_progress_kept(user, 'the first copy, after the second one')
        for name in ('options.xml', 'levelprogress.xml', 'profiles.xml', 'eatenentities.xml'):
            if not whole_xml(os.path.join(user, name)):
                fail('the first copy: %s is not whole after its exit' % name)
        print('ok: the first copy saved its own progress at its exit')

        # A copy killed outright leaves its lock file behind, never its lock.
        killed = Game(game, user, leaks=False)
        killed.wait_started('a copy about to be killed')
        killed.proc.kill()
        killed.wait('a copy killed')
        if not os.path.isfile(os.path.join(user, '.lock')):
            fail('the lock file of the save folder was not made')
        play_once(game, user, 'a copy started after one was killed')
        check_progress_kept(user, 'a copy started after one was killed')
        print('ok: the lock of a killed copy does not stop the next start')
    finally:
        shutil.rmtree(user, ignore_errors=True)
        shutil.rmtree(beside, ignore_errors=True)


def unlisted_records(game):
    """Ann has results, Cy none; the list lost Bob, whose two wins are in the progress file."""
    what = 'records under a name the profile list lacks'

    def check(user):
        log = play_once(game, user, what)
        if 'again' in log:
            fail('%s: a log line gives the records to another name' % what, log)
        if log.count('Added "Bob" to the profiles: it has records in the level progress') != 1:
            fail('%s: not one line telling that Bob was added' % what, log)
        profiles = read(os.path.join(user, 'profiles.xml')).decode()
        if re.findall(r'name="([^"]*)"', profiles) != ['Ann', 'Cy', 'Bob'] or 'active="Ann"' not in profiles:
            fail('%s: the profile list is not Ann, Cy, Bob with Ann active' % what, profiles)
        progress = read(os.path.join(user, 'levelprogress.xml')).decode()
        records = dict(re.findall(r'<profile\s+name="([^"]*)"\s*>(.*?)</profile>', progress, re.S))
        if 'level02.xml' not in records.get('Bob', '') or 'level03.xml' not in records.get('Bob', ''):
            fail("%s: Bob's wins are not his" % what, progress)
        if 'level0' in records.get('Cy', '') or 'level01.xml' not in records.get('Ann', ''):
            fail("%s: Cy or Ann holds what is not theirs" % what, progress)

    in_save_folder(what, {
        'options.xml': OPTIONS,
        'profiles.xml': b'<profiles active="Ann"><profile name="Ann"></profile>'
                        b'<profile name="Cy"></profile></profiles>\n',
        'levelprogress.xml':
            b'<levelprogress><profile name="Ann"><normal><level name="level01.xml" completed="true" '
            b'time="41"></level></normal><timeattack></timeattack><endurance></endurance></profile>'
            b'<profile name="Bob"><normal><level name="level02.xml" completed="true" time="52"></level>'
            b'<level name="level03.xml" completed="true" time="63"></level></normal><timeattack>'
            b'</timeattack><endurance></endurance></profile></levelprogress>\n',
    }, check)


def relative_save_folder(game):
    """ZESTKIT_USER_DIR=mysaves from a folder of the player's: the saves go there."""
    what = 'a relative save folder'
    start = scratch()
    resources = os.path.dirname(os.path.dirname(os.path.abspath(game)))
    stray = os.path.join(resources, 'mysaves-blackbox')
    try:
        env = game_env('mysaves-blackbox')
        play_once(game, None, what, env=env, cwd=start)
        for name in ('options.xml', 'levelprogress.xml', 'profiles.xml', '.lock'):
            if not os.path.isfile(os.path.join(start, 'mysaves-blackbox', name)):
                fail('%s: %s is not in the folder named from where the game was started' % (what, name))
        if os.path.exists(stray):
            fail('%s: the game saved inside its data folder' % what)
    finally:
        shutil.rmtree(start, ignore_errors=True)
        shutil.rmtree(stray, ignore_errors=True)
    print('ok: ' + what)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    game = os.path.abspath(sys.argv[1])
    two_copies(game)
    unlisted_records(game)
    relative_save_folder(game)
    a_file_removed_by_hand(game)
    kills_inside_the_restore(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
