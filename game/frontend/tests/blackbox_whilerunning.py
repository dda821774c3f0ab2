#!/usr/bin/env python3
"""The real game while the player and the disk act under it, run as another user where the test
runs as root (user 65534, as blackbox_strayfiles.py runs it):

- the level progress left alone at start (root's, mode 0600; or its backup, beside a missing
  file) and mended by the player while the game runs, a readable copy put in its place as cp and
  mv put it: the exit saves nothing over it or its backup, and its line says so; the next start
  reads what the player put there, and every win is there after it;
- a damaged level progress whose bytes cannot be kept aside (another user's readable file, which
  the player may not link, on a disk with no room left for a copy: a small file system of its
  own, filled up): the start leaves it and its backup as they are and tells why and what mends
  it, and the exit does not replace it; nor does the exit's save replace a file damaged so while
  the game ran; with room made, the next start keeps the damaged bytes and brings back the
  backup;
- a second copy reaching a running copy's save folder through a read-only bind mount, a pipe in
  the lock file's place (and the other way round): it exits with status 1 and its one line.

The game is never given a number of seconds: each step waits for what the game prints (its
start, the line of the file it read) or for its end. Mounting needs root: where the test cannot
mount, those parts say so and are skipped.

Usage: blackbox_whilerunning.py <game executable>
"""
import os
import shutil
import subprocess
import sys
import time

# The shared helpers come from the other black-box tests, without a bytecode cache in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox_savefolder import (LOCK_LINE, OPTIONS, PROFILES, PROGRESS, STARTED, Game, fail,  # noqa: E402
                                 folder_state, has_progress, read, scratch, write)
from blackbox_strayfiles import AS_PLAYER, AS_ROOT, PLAYER, player_folder, shut_from_player  # noqa: E402
from blackbox_strayfiles import game_for_player, give_to_player  # noqa: E402

# What the game is waited for at most, for each thing it is to print: only a game that hangs
# comes near it, however busy the machine.
PATIENCE = 300

NOT_SAVED_CHANGED = ('The level progress could not be saved: Permission denied (%s could not be read at start and '
                     'has changed since; the file and its backup are left as they are for the next start to read)')
NOT_KEPT_START = ('Could not keep the damaged %s aside (No space left on device): %s could not be read, and the damaged '
                  'file levelprogress.xml could not be kept aside, so it and its backup are left as they are: this game '
                  'goes on with the last good copy from the backup, and saves over the damaged file only once it can be '
                  'kept. There is no room on the disk for the copy (No space left on device). To mend it, free some '
                  'space on the disk of the save folder %s (or move the damaged file to a safe place yourself), then '
                  'start the game again.')
NOT_KEPT_EXIT = ('The level progress could not be saved: No space left on device (the damaged %s could not be kept '
                 'aside; it is left as it is)')
# A damaged level progress larger than the room left on the disk: its copy cannot be made.
DAMAGED = PROGRESS[:len(PROGRESS) // 2] + b'x' * (1024 * 1024)
ROOM = 128 * 1024


def wait_for(run, text, what):
    """Until the game has printed the text; fails when it ends first (or hangs)."""
    deadline = time.time() + PATIENCE
    while text not in run.log():
        if run.proc.poll() is not None:
            fail('%s: the game ended (status %s) before it printed "%s"' % (what, run.proc.returncode, text),
                 run.finish())
        if time.time() > deadline:
            run.proc.kill()
            run.proc.wait()
            fail('%s: the game never printed "%s"' % (what, text), run.finish())
        time.sleep(0.05)


def put_as_copy(path, data):
    """A readable copy of the player's put under the name as cp and mv put it: a new file renamed
    over it. Its inode."""
    copy = path + '.copy'
    write(os.path.dirname(path), {os.path.basename(copy): data})
    if AS_ROOT:
        os.chown(copy, PLAYER, PLAYER)
    os.chmod(copy, 0o600)
    os.rename(copy, path)
    return os.stat(path).st_ino


def start_and_quit(game, user, what):
    """A start that reads the saved files, then SIGTERM (answered once they are read); the log."""
    run = Game(game, user, prefix=AS_PLAYER)
    wait_for(run, STARTED, what)
    return run.quit(what)


def mended_while_running(game):
    for shut in ('levelprogress.xml', 'levelprogress.xml.bak'):
        what = 'the level progress left alone at start (%s unreadable), mended while the game runs' % shut
        outer, user = player_folder()
        try:
            write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, shut: PROGRESS})
            give_to_player(user)
            path = os.path.join(user, shut)
            shut_from_player(path)
            run = Game(game, user, prefix=AS_PLAYER)
            wait_for(run, 'Could not read %s (Permission denied): ' % path, what)
            inode = put_as_copy(path, PROGRESS)
            before = {n: s for n, s in folder_state(user).items() if n != '.lock'}
            log = run.quit(what)
            after = {n: s for n, s in folder_state(user).items() if n != '.lock'}
            for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
                if after.get(name) != before.get(name):
                    fail('%s: %s was saved over' % (what, name), log)
            if os.stat(path).st_ino != inode or read(path) != PROGRESS:
                fail('%s: the mended copy is not what stands there' % what, log)
            line = NOT_SAVED_CHANGED % path
            if log.count(line) != 1:
                fail('%s: not one line "%s"' % (what, line), log)
            print('ok: ' + what + ': nothing saved over it or its backup, and the exit says so')

            # The next start reads what the player put there; its exit keeps every win.
            log = start_and_quit(game, user, what + ', the next start')
            if 'Could not read' in log or 'could not be saved' in log:
                fail('%s, the next start: the mended file is not read and saved' % what, log)
            for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
                if not has_progress(read(os.path.join(user, name))):
                    fail('%s, the next start: %s does not hold the wins' % (what, name), log)
            print('ok: ' + what + ': the next start reads it, every win there')
        finally:
            shutil.rmtree(outer, ignore_errors=True)


def can_mount():
    return AS_ROOT and shutil.which('mount') and shutil.which('umount')


def mount(*args):
    return subprocess.run(['mount'] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT).returncode == 0


def umount(path):
    subprocess.run(['umount', path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def small_disk():
    """A file system of 4 MB of its own, in a folder the player can reach, holding the player's
    save folder. (outer, mount point, save folder), or None where it cannot be mounted."""
    outer = scratch()
    os.chmod(outer, 0o755)
    disk = os.path.join(outer, 'disk')
    os.mkdir(disk)
    if not mount('-t', 'tmpfs', '-o', 'size=4m,mode=0755', 'tmpfs', disk):
        shutil.rmtree(outer, ignore_errors=True)
        return None
    user = os.path.join(disk, 'saves')
    os.mkdir(user, 0o700)
    os.chown(user, PLAYER, PLAYER)
    return outer, disk, user


def fill(disk):
    """Fills the disk, then leaves ROOM bytes free: room for the saves' small files, none for a
    copy of DAMAGED."""
    filler = os.path.join(disk, 'filler')
    # Unbuffered: the write that finds the disk full raises at once, and nothing is left to flush.
    with open(filler, 'wb', buffering=0) as f:
        try:
            while f.write(b'\0' * 65536):
                pass
        except OSError:
            pass
    os.truncate(filler, max(0, os.path.getsize(filler) - ROOM))
    return filler


def put_damaged(path):
    """The damaged level progress, root's and readable by the player (who may not link it)."""
    new = path + '.new'
    with open(new, 'wb') as f:
        f.write(DAMAGED)
    os.chmod(new, 0o644)
    os.rename(new, path)


def links_protected():
    try:
        with open('/proc/sys/fs/protected_hardlinks') as f:
            return f.read().strip() == '1'
    except OSError:
        return False


def on_a_small_disk(what, check):
    """check(disk, user, path) on a save folder of the player's on a small file system of its
    own, holding the options, the profiles and the level progress's whole backup; skipped with a
    line where that cannot be made, or where the player may link another user's file (then the
    damaged bytes are always kept)."""
    if not can_mount():
        print('skip: %s: mounting a small file system needs root' % what)
        return
    if not links_protected():
        print('skip: %s: the kernel lets the player link another user\'s file (fs.protected_hardlinks is not 1), '
              'so the damaged bytes are always kept' % what)
        return
    made = small_disk()
    if not made:
        print('skip: %s: no small file system could be mounted here' % what)
        return
    outer, disk, user = made
    try:
        write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml.bak': PROGRESS})
        give_to_player(user)
        check(disk, user, os.path.join(user, 'levelprogress.xml'))
    finally:
        umount(disk)
        shutil.rmtree(outer, ignore_errors=True)


def not_kept_at_start(game):
    what = 'a damaged level progress that cannot be kept aside on a full disk'

    def check(disk, user, path):
        put_damaged(path)
        filler = fill(disk)
        before = {n: s for n, s in folder_state(user).items() if n != '.lock'}
        run = Game(game, user, prefix=AS_PLAYER)
        wait_for(run, 'Could not keep the damaged %s aside (' % path, what)
        log = run.quit(what)
        after = {n: s for n, s in folder_state(user).items() if n != '.lock'}
        for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
            if after.get(name) != before.get(name):
                fail('%s: %s was replaced' % (what, name), log)
        if any('.damaged-' in n for n in after):
            fail('%s: a copy was left: %s' % (what, sorted(after)), log)
        told = NOT_KEPT_START % (path, path, user)
        # Told once: not again by the look at what would stop its saves.
        if log.count(told) != 1 or 'Restored %s' % path in log or 'Cannot save %s' % path in log:
            fail('%s: not one line "%s", or a restore, or a second line about it' % (what, told), log)
        if log.count(NOT_KEPT_EXIT % path) != 1:
            fail('%s: not one line "%s"' % (what, NOT_KEPT_EXIT % path), log)
        print('ok: ' + what + ': the file and its backup left as they are, told at start and at the exit')

        # Room made: the next start keeps the damaged bytes and brings back the backup.
        os.remove(filler)
        log = start_and_quit(game, user, what + ', room made')
        kept = [n for n in os.listdir(user) if n.startswith('levelprogress.xml.damaged-')]
        if 'Restored %s from its backup' % path not in log or len(kept) != 1:
            fail('%s, room made: not kept and restored (%s)' % (what, kept), log)
        if read(os.path.join(user, kept[0])) != DAMAGED:
            fail('%s, room made: the kept copy does not hold the damaged bytes' % what, log)
        for name in ('levelprogress.xml', 'levelprogress.xml.bak'):
            if not has_progress(read(os.path.join(user, name))):
                fail('%s, room made: %s does not hold the wins' % (what, name), log)
        print('ok: ' + what + ': with room made, kept and its backup brought back')

    on_a_small_disk(what, check)


def damaged_while_running(game):
    what = 'a level progress damaged while the game runs, on a full disk'

    def check(disk, user, path):
        write(user, {'levelprogress.xml': PROGRESS})
        # A file read after the level progress, restored at start, says that its read is done.
        eaten = os.path.join(user, 'eatenentities.xml')
        write(user, {'eatenentities.xml.bak': b'<eatenentities><profile name="Ann"></profile></eatenentities>\n'})
        give_to_player(user)
        run = Game(game, user, prefix=AS_PLAYER)
        wait_for(run, 'Restored %s from its backup (the file was missing)' % eaten, what)
        put_damaged(path)
        fill(disk)
        before = folder_state(user)['levelprogress.xml']
        log = run.quit(what)
        if folder_state(user)['levelprogress.xml'] != before or read(path) != DAMAGED:
            fail('%s: the damaged file was replaced' % what, log)
        if any('.damaged-' in n for n in os.listdir(user)):
            fail('%s: a copy was left' % what, log)
        if log.count(NOT_KEPT_EXIT % path) != 1:
            fail('%s: not one line "%s"' % (what, NOT_KEPT_EXIT % path), log)
        print('ok: ' + what + ': the exit leaves it as it is and says so')

    on_a_small_disk(what, check)


def read_only_spelling(game):
    what = 'a second copy through a read-only bind mount of the save folder, a pipe in the lock file\'s place'
    if not can_mount():
        print('skip: %s: a bind mount needs root' % what)
        return
    outer, user = player_folder()
    spelling = os.path.join(outer, 'readonly')
    os.mkdir(spelling, 0o755)
    try:
        if not mount('--bind', user, spelling) or not mount('-o', 'remount,ro,bind', spelling):
            print('skip: %s: no read-only bind mount could be made here' % what)
            return
        write(user, {'options.xml': OPTIONS, 'profiles.xml': PROFILES, 'levelprogress.xml': PROGRESS})
        give_to_player(user)
        os.mkfifo(os.path.join(user, '.lock'))
        for first_at, second_at in ((user, spelling), (spelling, user)):
            case = '%s (the first copy on %s)' % (what, 'the folder' if first_at == user else 'the read-only one')
            first = Game(game, first_at, prefix=AS_PLAYER)
            wait_for(first, STARTED, case + ', the first copy')
            if 'cannot be locked' in first.log():
                fail('%s: the first copy has no lock' % case, first.log())
            second = Game(game, second_at, prefix=AS_PLAYER)
            # It ends by itself, or shows that it got past the lock.
            deadline = time.time() + PATIENCE
            while second.proc.poll() is None and STARTED not in second.log() and time.time() < deadline:
                time.sleep(0.05)
            if second.proc.poll() is None:
                second.proc.kill()
                second.proc.wait()
                first.quit(case)
                fail('%s: the second copy runs beside the first' % case, second.finish())
            status, log = second.wait(case)
            lines = [line for line in log.splitlines() if line.strip()]
            if status != 1 or lines != [LOCK_LINE % second_at]:
                first.quit(case)
                fail('%s: status %s and not the one line naming the folder' % (case, status), log)
            first.quit(case)
            if not has_progress(read(os.path.join(user, 'levelprogress.xml'))):
                fail('%s: the first copy lost the progress' % case)
            print('ok: ' + case)
    finally:
        umount(spelling)
        shutil.rmtree(outer, ignore_errors=True)


def main():
    game = game_for_player(__doc__)
    if game is None:
        return 2
    mended_while_running(game)
    not_kept_at_start(game)
    damaged_while_running(game)
    read_only_spelling(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
