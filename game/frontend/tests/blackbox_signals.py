#!/usr/bin/env python3
"""The real game, headless, ended by the signals a desktop sends it:

- SIGHUP (the terminal it was started from closed) while it runs on a first start's save folder:
  status 0 and the four files of the quit's save, as for SIGTERM; also when its output went to a
  reader that ended first (a pager or tee gone with the terminal);
- SIGTERM at the first moments of its start, wherever it is: in the data check, at the lock of
  the save folder, at the start of the platform, where it reads its saved state (each held there
  by strace, which sends the signal), and at a few times after its main function began (which
  it shows by its handler of the signal, seen in /proc): always status 0, never the signal's
  death, and the saved progress whole and kept, never half written;
- a signal it was started with set to be ignored (SIGHUP under nohup, SIGINT for a job started
  in the background) stays ignored: the game runs on, and SIGTERM then quits it with its saves.

Every moment is counted from what the game shows (its handler in place, its save folder's lock
held), never from the time it was started, which on a busy machine says nothing of where it is.

Usage: blackbox_signals.py <game executable>
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox_metadata import tool  # noqa: E402
from blackbox_saves import fail, game_data_folder  # noqa: E402
from gamerun import (PROFILES, PROGRESS, SAVED, broken_run, game_env, holds_open, kill, signals_caught,  # noqa: E402
                     wait_main, whole_xml)


def running(user):
    """A moment of a run: the game holds its save folder's lock, so it has started and a
    termination signal from now on gets the quit's saves."""
    lock = os.path.realpath(os.path.join(user, '.lock'))

    def wait(proc):
        deadline = time.time() + 300
        while time.time() < deadline and proc.poll() is None and not holds_open(proc.pid, lock):
            time.sleep(0.02)
        return proc.poll() is None
    return wait


def main_begun(proc):
    """A moment of a run: the game's main function began (its handler of SIGTERM is in place)."""
    return wait_main(proc)


def run_game(game, user, prefix=None, moment=None, after=0, sig=signal.SIGTERM, reader_gone=False, ignored=(),
             between=None):
    """Starts the game on the save folder (the signals given ignored, as its starter may leave
    them), sends the signal the time given after the moment (when given; a function that waits
    for it and says whether the game still runs) and returns its status and output. With
    reader_gone its output goes to a pipe nobody reads any more. between, when given, is called
    with the process after the moment, before the signal."""
    log_path = os.path.join(user, 'game.log')
    env = game_env(user, leaks=not prefix)

    def start_ignoring():
        for ignore in ignored:
            signal.signal(ignore, signal.SIG_IGN)

    with open(log_path, 'wb') as log:
        if reader_gone:
            read, write = os.pipe()
            os.close(read)
            proc = subprocess.Popen((prefix or []) + [game], env=env, stdout=write, stderr=write,
                                    preexec_fn=start_ignoring)
            os.close(write)
        else:
            proc = subprocess.Popen((prefix or []) + [game], env=env, stdout=log, stderr=subprocess.STDOUT,
                                    preexec_fn=start_ignoring)
        if moment is not None and moment(proc):
            time.sleep(after)
            if between:
                between(proc)
            proc.send_signal(sig)
        try:
            status = proc.wait(timeout=300)
        except subprocess.TimeoutExpired:
            kill(proc)
            status = None
    with open(log_path, 'rb') as f:
        text = f.read().decode('utf-8', 'replace')
    os.remove(log_path)
    return status, text


def check_run(what, status, log_text):
    if status != 0:
        print(log_text[-4000:])
        fail('%s: status %s, not 0' % (what, status))
    mark = broken_run(log_text)
    if mark:
        print(log_text[-8000:])
        fail('%s: "%s" in its output' % (what, mark))


def check_saved_whole(what, user, started, when=''):
    """Every saved file is in the folder, written since the run started, and a whole document."""
    for name in SAVED:
        path = os.path.join(user, name)
        if not os.path.isfile(path) or os.path.getmtime(path) < started - 1 or not whole_xml(path):
            fail('%s: %s was not saved whole%s' % (what, name, when))


def hangups(game):
    for what, reader_gone in (('SIGHUP while the game runs', False),
                              ('SIGHUP after the reader of its output ended', True)):
        user = tempfile.mkdtemp(prefix='wombix-signals-')
        try:
            started = time.time()
            status, log_text = run_game(game, user, moment=running(user), after=1, sig=signal.SIGHUP,
                                        reader_gone=reader_gone)
            check_run(what, status, log_text)
            check_saved_whole(what, user, started)
        finally:
            shutil.rmtree(user, ignore_errors=True)
        print('ok: ' + what)


def early_terminations(game):
    strace = tool('strace', 'strace')
    strings = os.path.join(game_data_folder(game), 'assets', 'strings.xml')

    def held_at(call, path=None):
        """strace sends SIGTERM at the first such call (on the path, when given)."""
        return [strace, '-f', '-qq', '-o', '/dev/null'] + (['-P', path] if path else []) + \
            ['-e', 'trace=' + call, '-e', 'inject=%s:signal=TERM:when=1' % call]

    moments = [
        ('in the data check', lambda user: held_at('openat', strings), None),
        ('at the lock of the save folder', lambda user: held_at('flock'), None),
        ('at the start of the platform', lambda user: held_at('chdir'), None),
        ('where it reads its saved state',
         lambda user: held_at('openat', os.path.join(user, 'options.xml')), None),
    ] + [('%.1f s after its main function began' % t, lambda user: None, t) for t in (0, 0.1, 0.3, 0.5)]
    for moment, prefix, after in moments:
        what = 'SIGTERM ' + moment
        user = tempfile.mkdtemp(prefix='wombix-signals-')
        try:
            for name, text in (('levelprogress.xml', PROGRESS), ('profiles.xml', PROFILES)):
                with open(os.path.join(user, name), 'w') as f:
                    f.write(text)
            status, log_text = run_game(game, user, prefix=prefix(user), moment=None if after is None else main_begun,
                                        after=after or 0)
            check_run(what, status, log_text)
            for name in SAVED:
                path = os.path.join(user, name)
                if os.path.exists(path) and not whole_xml(path):
                    fail('%s: %s is not a whole document' % (what, name))
            with open(os.path.join(user, 'levelprogress.xml')) as f:
                if 'time="41"' not in f.read():
                    fail('%s: the level progress lost its record' % what)
            with open(os.path.join(user, 'profiles.xml')) as f:
                if 'active="Ann"' not in f.read():
                    fail('%s: the active player is lost' % what)
        finally:
            shutil.rmtree(user, ignore_errors=True)
        print('ok: ' + what)


def ignored_signals(game):
    """A signal the game's starter set to be ignored stays so: the game does not take it over (its
    own handlers in place for the others, as /proc shows), runs on through it, and quits on
    SIGTERM with its saves."""
    for sig, starter in ((signal.SIGHUP, 'nohup'), (signal.SIGINT, 'a shell starting a job in the background')):
        what = '%s ignored by its starter (%s)' % (sig.name, starter)
        user = tempfile.mkdtemp(prefix='wombix-signals-')
        outcome = {}

        def ignored_then_still_running(proc):
            caught = signals_caught(proc.pid) or set()
            outcome['taken over'] = sig in caught
            proc.send_signal(sig)
            # A signal the game caught would start its quit; an ignored one leaves it running, and
            # it goes on to write its saves only on the SIGTERM that follows.
            time.sleep(2)
            outcome['ended by it'] = proc.poll() is not None
        try:
            started = time.time()
            status, log_text = run_game(game, user, moment=running(user), after=1, ignored=(sig,),
                                        between=ignored_then_still_running)
            if outcome.get('taken over'):
                fail('%s: the game put its own handler in place of the ignored %s' % (what, sig.name))
            if outcome.get('ended by it'):
                print(log_text[-4000:])
                fail('%s: the game ended on it (status %s)' % (what, status))
            check_run(what, status, log_text)
            check_saved_whole(what, user, started, ' on SIGTERM')
        finally:
            shutil.rmtree(user, ignore_errors=True)
        print('ok: ' + what)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    game = sys.argv[1]
    hangups(game)
    early_terminations(game)
    ignored_signals(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
