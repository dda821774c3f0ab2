#!/usr/bin/env python3
"""The real game on save folders holding what other users, the desktop or a sync tool leave there:

- the four saved files and their backups whole but root's (mode 0600) in a folder the player
  owns, the game run as the player (user 65534 when the test runs as root): each file is told in
  one line as one that cannot be read, and at the exit as not saved; nothing in the folder
  changes, run after run; given back to the player, every win is there;
- a stray under the level progress's name beside its whole backup (a link into a sync folder
  that is not mounted, a pipe, a link to /dev/null): the backup takes its place as for a missing
  file, with the same line, and two exits later it still holds the wins; a folder under the name
  is left alone with the backup, and told;
- each kind of stray in the lock file's place (a pipe, a folder, a socket, a link to a file, a
  link to nothing, a file the player cannot open): a second copy started beside a running one
  exits with status 1 and its one line, and nothing is written where a link leads;
- a save folder the player cannot write: the game takes its lock all the same, and a second copy
  beside it exits with status 1; one the player cannot open, without a lock file: one line says
  that no lock can be had;
- the game started with its output and error closed (as some launchers start it): nothing it
  writes lands in what its lock file leads to (a hard link the player made to another user's
  file they may write), and with a pipe in the lock file's place its saves are whole documents
  that hold nothing but their own text.

Usage: blackbox_strayfiles.py <game executable>
"""
import atexit
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

# The shared helpers come from the other black-box tests, without a bytecode cache in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamerun  # noqa: E402
from blackbox_savefolder import (LOCK_LINE, OPTIONS, PROFILES, PROGRESS, Game, fail, folder_state,  # noqa: E402
                                 game_env, has_progress, read, scratch, write)

EATEN = b'<eatenentities><profile name="Ann"></profile></eatenentities>\n'
SAVED = {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS,
         'eatenentities.xml': EATEN}
WHAT = {'options.xml': 'options', 'profiles.xml': 'profiles', 'levelprogress.xml': 'level progress',
        'eatenentities.xml': 'eaten totals'}

# Permissions only stop a user who is not root: run as root, the player is user 65534.
AS_ROOT = os.geteuid() == 0
PLAYER = 65534 if AS_ROOT else os.geteuid()
AS_PLAYER = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] if AS_ROOT else []


def player_folder():
    """A new save folder of the player's, in a folder the player can reach."""
    outer = scratch()
    os.chmod(outer, 0o755)
    user = os.path.join(outer, 'saves')
    os.mkdir(user, 0o700)
    if AS_ROOT:
        os.chown(user, PLAYER, PLAYER)
    return outer, user


def give_to_player(folder):
    """The files in the folder made the player's (where the test runs as root)."""
    if AS_ROOT:
        for name in os.listdir(folder):
            os.chown(os.path.join(folder, name), PLAYER, PLAYER)


def shut_from_player(path):
    """A file the player cannot open: root's when the test runs as root, else without permissions."""
    if AS_ROOT:
        os.chown(path, 0, 0)
        os.chmod(path, 0o600)
    else:
        os.chmod(path, 0)


def run_once(game, user, what, player=False, settle=2.0):
    """The game started on the folder, given time to read its saved files, then quit; its log."""
    run = Game(game, user, prefix=AS_PLAYER if player else None)
    run.wait_started(what, settle=settle)
    return run.quit(what)


def files_another_user_owns(game):
    what = "the four saved files and their backups another user's"
    outer, user = player_folder()
    try:
        for name, data in SAVED.items():
            write(user, {name: data, name + '.bak': data})
            shut_from_player(os.path.join(user, name))
            shut_from_player(os.path.join(user, name + '.bak'))
        before = {n: s for n, s in folder_state(user).items() if n != '.lock'}
        for run in (1, 2):
            log = run_once(game, user, '%s, run %d' % (what, run), player=True)
            for name in SAVED:
                path = os.path.join(user, name)
                told = 'Could not read %s (Permission denied): ' % path
                if log.count(told) != 1:
                    fail('%s, run %d: not one line "%s..."' % (what, run, told), log)
                not_saved = ('The %s could not be saved: Permission denied (%s could not be read; '
                             'it is left as it is)' % (WHAT[name], path))
                if log.count(not_saved) != 1:
                    fail('%s, run %d: not one line "%s"' % (what, run, not_saved), log)
            after = {n: s for n, s in folder_state(user).items() if n != '.lock'}
            if after != before:
                fail('%s, run %d: the folder changed: %s' % (what, run, sorted(set(after) ^ set(before)) or
                                                           [n for n in after if after[n] != before.get(n)]), log)
        print('ok: ' + what + ': left as they are and told, two runs')
        # Given back to the player, every win is there.
        for name in os.listdir(user):
            os.chown(os.path.join(user, name), PLAYER, PLAYER)
            os.chmod(os.path.join(user, name), 0o600)
        log = run_once(game, user, what + ', given back', player=True)
        if 'Could not read' in log:
            fail('%s, given back: a file is still told as unreadable' % what, log)
        for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
            if not has_progress(read(os.path.join(user, name))):
                fail('%s, given back: %s lost the progress' % (what, name), log)
        print('ok: ' + what + ': given back, the progress is there')
    finally:
        shutil.rmtree(outer, ignore_errors=True)


def strays_beside_a_whole_backup(game):
    def link_to(target):
        return lambda path: os.symlink(target, path)

    strays = [
        ('a link into a sync folder that is not mounted', link_to('/nonexistent-sync-folder/levelprogress.xml'), 2),
        ('a pipe', os.mkfifo, 1),
        ('a link to /dev/null', link_to('/dev/null'), 1),
    ]
    for stray, make, runs in strays:
        what = stray + ' under the progress file\'s name beside its whole backup'
        user = scratch()
        try:
            write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml.bak': PROGRESS})
            path = os.path.join(user, 'levelprogress.xml')
            make(path)
            for run in range(runs):
                log = run_once(game, user, '%s, run %d' % (what, run + 1))
                restored = 'Restored %s from its backup (the file was missing)' % path
                if log.count(restored) != (1 if run == 0 else 0):
                    fail('%s, run %d: %d lines "%s"' % (what, run + 1, log.count(restored), restored), log)
                for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
                    p = os.path.join(user, name)
                    if os.path.islink(p) or not os.path.isfile(p) or not has_progress(read(p)):
                        fail('%s, run %d: %s does not hold the wins' % (what, run + 1, name), log)
            if not stat.S_ISCHR(os.stat('/dev/null').st_mode):
                fail('%s: /dev/null was replaced' % what)
        finally:
            shutil.rmtree(user, ignore_errors=True)
        print('ok: ' + what)

    what = 'a folder under the progress file\'s name beside its whole backup'
    user = scratch()
    try:
        write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml.bak': PROGRESS})
        path = os.path.join(user, 'levelprogress.xml')
        os.mkdir(path)
        log = run_once(game, user, what)
        for line in ('Could not read %s (Is a directory): %s cannot be read or saved: a folder named '
                     'levelprogress.xml stands in its place in the save folder' % (path, path),
                     'The level progress could not be saved: Is a directory (%s could not be read; ' % path):
            if log.count(line) != 1:
                fail('%s: not one line "%s..."' % (what, line), log)
        if not os.path.isdir(path) or read(path + '.bak') != PROGRESS:
            fail('%s: the folder or the backup changed' % what, log)
    finally:
        shutil.rmtree(user, ignore_errors=True)
    print('ok: ' + what)


def make_socket(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    s.close()


def second_copies_beside_stray_locks(game):
    elsewhere = scratch()
    os.chmod(elsewhere, 0o755)
    target = os.path.join(elsewhere, 'not-a-lock.txt')
    write(elsewhere, {'not-a-lock.txt': b'not a lock'})
    nowhere = os.path.join(elsewhere, 'nowhere')

    def shut_file(path):
        write(os.path.dirname(path), {os.path.basename(path): b''})
        shut_from_player(path)
        os.chmod(path, 0)

    strays = [
        ('a pipe', os.mkfifo),
        ('a folder', os.mkdir),
        ('a socket', make_socket),
        ('a link to a file', lambda p: os.symlink(target, p)),
        ('a link to nothing', lambda p: os.symlink(nowhere, p)),
        ('a file the player cannot open', shut_file),
    ]
    try:
        for stray, make in strays:
            what = 'a second copy beside a running one, %s in the lock file\'s place' % stray
            outer, user = player_folder()
            try:
                write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS})
                give_to_player(user)
                lock = os.path.join(user, '.lock')
                make(lock)
                first = Game(game, user, prefix=AS_PLAYER)
                first.wait_started(what + ' (the first copy)', settle=0.5)
                second = Game(game, user, prefix=AS_PLAYER)
                status, log = second.wait(what, timeout=60)
                lines = [line for line in log.splitlines() if line.strip()]
                if status != 1 or lines != [LOCK_LINE % user]:
                    first.proc.kill()
                    first.wait(what)
                    fail('%s: status %s and not the one line naming the folder' % (what, status), log)
                first.quit(what + ' (the first copy)')
                if not os.path.lexists(lock) or read(target) != b'not a lock' or os.path.lexists(nowhere):
                    fail('%s: the stray or what a link leads to changed' % what)
                if not has_progress(read(os.path.join(user, 'levelprogress.xml'))):
                    fail('%s: the first copy lost the progress' % what)
            finally:
                shutil.rmtree(outer, ignore_errors=True)
            print('ok: ' + what)
    finally:
        shutil.rmtree(elsewhere, ignore_errors=True)


def a_folder_the_player_cannot_write(game):
    what = 'a save folder the player cannot write'
    outer = scratch()
    os.chmod(outer, 0o755)
    user = os.path.join(outer, 'saves')
    os.mkdir(user, 0o555)
    try:
        first = Game(game, user, prefix=AS_PLAYER)
        first.wait_started(what, settle=0.5)
        second = Game(game, user, prefix=AS_PLAYER)
        status, log = second.wait(what + ' (a second copy)', timeout=60)
        if status != 1 or [line for line in log.splitlines() if line.strip()] != [LOCK_LINE % user]:
            first.quit(what)
            fail('%s: a second copy: status %s and not the one line naming the folder' % (what, status), log)
        log = first.quit(what)
        if 'cannot be locked' in log:
            fail('%s: the lock was not taken' % what, log)
    finally:
        os.chmod(user, 0o755)
        shutil.rmtree(outer, ignore_errors=True)
    print('ok: ' + what + ': locked')

    what = 'a save folder the player cannot open, without a lock file'
    outer = scratch()
    os.chmod(outer, 0o755)
    user = os.path.join(outer, 'saves')
    os.mkdir(user, 0o111)
    try:
        run = Game(game, user, prefix=AS_PLAYER)
        run.wait_started(what, settle=0.5)
        log = run.quit(what)
        told = ('wombixomnivora: the save folder %s cannot be locked (%s: Permission denied; %s/.lock: Permission '
                'denied)' % (user, user, user))
        if log.count(told) != 1:
            fail('%s: not one line "%s..."' % (what, told), log)
    finally:
        os.chmod(user, 0o755)
        shutil.rmtree(outer, ignore_errors=True)
    print('ok: ' + what)


def descriptor_of(pid, path):
    """The number under which the process holds the file open, or None."""
    folder = '/proc/%d/fd' % pid
    try:
        for name in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, name)) == path:
                    return int(name)
            except OSError:
                pass
    except OSError:
        pass
    return None


def output_closed(game):
    """The game started as a launcher that closes its output and error starts it; the lock file a
    hard link to another user's file the player may write, then a pipe."""
    victim_text = b'the notes of another user, which the player may write\n'
    for stray in ('a hard link to another user\'s file', 'a pipe'):
        what = 'output and error closed, %s in the lock file\'s place' % stray
        outer, user = player_folder()
        try:
            write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS})
            give_to_player(user)
            lock = os.path.realpath(os.path.join(user, '.lock'))
            victim = os.path.join(outer, 'notes.txt')
            if stray == 'a pipe':
                os.mkfifo(lock)
                if AS_ROOT:
                    os.chown(lock, PLAYER, PLAYER)
                watched = os.path.realpath(user)  # the folder itself holds the lock then
            else:
                write(outer, {'notes.txt': victim_text})
                os.chmod(victim, 0o666)  # the test's own (root's, where it runs as root)
                os.link(victim, lock)
                watched = lock
            # The launcher: the game's standard output and error closed, its input as it was.
            proc = subprocess.Popen(AS_PLAYER + ['sh', '-c', 'exec "$0" >&- 2>&-', game], env=game_env(user))
            deadline = time.time() + 300
            number = None
            while time.time() < deadline and proc.poll() is None and number is None:
                number = descriptor_of(proc.pid, watched)
                time.sleep(0.02)
            if number is None:
                gamerun.kill(proc)
                fail('%s: the game did not come to hold its lock (status %s)' % (what, proc.returncode))
            # The quit, asked for once the lock is held, comes after the start's lines and the
            # read of the saved files, and writes the saves and their lines.
            proc.send_signal(signal.SIGTERM)
            try:
                status = proc.wait(timeout=300)
            except subprocess.TimeoutExpired:
                gamerun.kill(proc)
                fail('%s: the game did not quit on SIGTERM' % what)
            if number <= 2:
                fail('%s: the lock was opened as descriptor %d, a standard one' % (what, number))
            if status != 0:
                fail('%s: the game quit with status %s' % (what, status))
            if stray == 'a pipe':
                for name in ('options.xml', 'profiles.xml', 'levelprogress.xml', 'eatenentities.xml'):
                    data = read(os.path.join(user, name))
                    if gamerun.whole_xml(os.path.join(user, name)) is None or b'wombixomnivora' in data:
                        fail('%s: %s is not its own whole document: %r' % (what, name, data[:200]))
            elif read(victim) != victim_text or os.stat(victim).st_nlink != 2:
                fail('%s: the other user\'s file was written: %r' % (what, read(victim)[:300]))
        finally:
            shutil.rmtree(outer, ignore_errors=True)
        print('ok: ' + what)


def stage_for_player(game):
    """The game as the player can run it. From the build tree when every folder above it lets
    them in; otherwise (a checkout in root's home) from a copy of the program, its data and the
    leak checker's suppressions in a scratch folder. The folder the player's runs start in."""
    assets = os.path.join(os.path.dirname(game), '..', 'assets')
    reach = subprocess.run(AS_PLAYER + ['sh', '-c', 'test -x "$1" && test -d "$2" && test -r "$3"', 'reach', game,
                                        assets, gamerun.SUPPRESSIONS], cwd='/')
    if reach.returncode == 0:
        return game
    stage = scratch()
    atexit.register(shutil.rmtree, stage, True)
    os.chmod(stage, 0o755)
    os.mkdir(os.path.join(stage, 'bin'), 0o755)
    staged = os.path.join(stage, 'bin', os.path.basename(game))
    shutil.copy2(game, staged)
    shutil.copytree(assets, os.path.join(stage, 'assets'))
    suppressions = os.path.join(stage, 'lsan_gl.supp')
    shutil.copy2(gamerun.SUPPRESSIONS, suppressions)
    gamerun.SUPPRESSIONS = suppressions
    for top, folders, files in os.walk(stage):
        for name in folders:
            os.chmod(os.path.join(top, name), 0o755)
        for name in files:
            os.chmod(os.path.join(top, name), 0o755 if os.path.join(top, name) == staged else 0o644)
    answer = subprocess.run(AS_PLAYER + [staged, '--version'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            cwd='/')
    if answer.returncode != 0:
        fail('user %d cannot run the game, even copied to %s: %s' %
             (PLAYER, stage, answer.stdout.decode('utf-8', 'replace').strip()))
    return staged


def game_for_player(usage):
    """The game named on the command line, as the player can run it; None, with the usage
    printed, when not one game is named."""
    if len(sys.argv) != 2:
        print(usage)
        return None
    game = os.path.abspath(sys.argv[1])
    if AS_ROOT:
        if not shutil.which('setpriv'):
            fail('setpriv is needed to run the game as another user')
        game = stage_for_player(game)
    return game


def main():
    game = game_for_player(__doc__)
    if game is None:
        return 2
    files_another_user_owns(game)
    strays_beside_a_whole_backup(game)
    second_copies_beside_stray_locks(game)
    a_folder_the_player_cannot_write(game)
    output_closed(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
