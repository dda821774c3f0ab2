#!/usr/bin/env python3
"""The real game on an X server of its own (Xvfb) that goes away under it, as when the player logs
out with the game open or the server restarts, and the window system's neighbouring doings:

- the server ended while the game runs, on a first start's save folder: the game ends with the
  status of a lost display, nothing aborts, and the four files that only the quit's save writes
  are there and whole, holding the session's window mode (windowed: nobody on that server
  carries full screen out);
- the server ended after the game connected to it but before its window is made (the game held
  by strace for a few seconds where it reads its options): the same status, and the saved files
  left as they were (their state was never all read, so none is written), which its line says;
- the game's window destroyed by another program: the game quits in order (status 0) with the
  quit's saves, and one line names the refused request;
- the game's graphics contexts freed by another program, its window still there: the next frame's
  drawing through them is refused for another reason (BadGC), and the game quits the same way.

Usage: blackbox_displaylost.py <game executable>
"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox_metadata import tool  # noqa: E402
from blackbox_saves import fail  # noqa: E402
from gamerun import (PROFILES, PROGRESS, SAVED, broken_run, children, game_env, kill, start_xvfb,  # noqa: E402
                     wait_output, whole_xml)

DISPLAY_LOST = 3  # the status --help and the manual page give
# What the game's line says it does, when its loop runs and before its saved files were all read.
SAVES_TOLD = 'was lost: the game saves what a quit saves and ends.'
NOTHING_TOLD = 'was lost before the game had read all its saved files: nothing is saved, the files stay as they were'
HOLD_US = 5000000  # how long strace holds the game, in microseconds
REFUSED = re.compile(r'The window system refused a request \(error (\d+), request (\d+)\): the game quits\.\n')
BAD_GC = 13  # the X error of a graphics context that does not exist


def window_of(display, pid):
    """The game's visible window (xdotool's number), or None."""
    found = subprocess.run([tool('xdotool', 'xdotool'), 'search', '--onlyvisible', '--pid', str(pid)],
                           env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=60).stdout.split()
    return found[0].decode() if found else None


def free_graphics_contexts(display, window):
    """Frees, as another client of the display, every graphics context among the first 2048
    resources of the client that made the window (any client may free any resource by its id):
    speaks the X protocol itself, FreeGC requests then a round trip. Returns how many were
    freed (the other ids are refused to this client, which counts the refusals)."""
    x = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    x.settimeout(60)
    x.connect('/tmp/.X11-unix/X' + display.lstrip(':'))
    x.sendall(struct.pack('<BxHHHHxx', ord('l'), 11, 0, 0, 0))  # little-endian, protocol 11, no auth

    def read(count):
        got = b''
        while len(got) < count:
            chunk = x.recv(count - len(got))
            if not chunk:
                fail('the X server closed the connection')
            got += chunk
        return got

    head = read(8)
    body = read(struct.unpack('<H', head[6:8])[0] * 4)
    if head[0] != 1:
        fail('the X server refused the connection: %r' % body)
    mask = struct.unpack('<I', body[8:12])[0]
    theirs = int(window) & ~mask
    ids = 2048
    x.sendall(b''.join(struct.pack('<BxHI', 60, 2, theirs + i) for i in range(ids)) + struct.pack('<BxH', 43, 1))
    refused = 0
    while True:
        message = read(32)
        if message[0] == 0:
            refused += 1
        elif message[0] == 1:  # GetInputFocus's reply: every FreeGC before it was answered
            x.close()
            return ids - refused


def held_at(trace, path):
    """Whether strace's log shows the call on the path begun."""
    try:
        with open(trace) as f:
            return path in f.read()
    except OSError:
        return False


class Run:
    """The game on a server of its own, its output in a log, its save folder a scratch one
    holding the files given. start() starts it, under the command given before it."""

    def __init__(self, what, files=None):
        self.what = what
        self.user = tempfile.mkdtemp(prefix='wombix-displaylost-')
        self.log_path = os.path.join(self.user, 'game.log')
        for name, text in (files or {}).items():
            with open(os.path.join(self.user, name), 'w') as f:
                f.write(text)
        self.proc = None
        self.xvfb, self.display = start_xvfb()

    def start(self, game, prefix=None):
        # LeakSanitizer cannot work under strace.
        env = game_env(self.user, self.display, leaks=not prefix)
        # Its frame-rate lines show when its loop draws (wait_loop).
        env['ZESTKIT_SHOWFPS'] = '1'
        with open(self.log_path, 'wb') as log:
            self.proc = subprocess.Popen((prefix or []) + [game], env=env, stdout=log, stderr=subprocess.STDOUT)

    def wait_window(self):
        deadline = time.time() + 120
        while time.time() < deadline:
            if self.proc.poll() is not None:
                self.failed('the game ended before its window showed (status %s)' % self.proc.returncode)
            window = window_of(self.display, self.proc.pid)
            if window:
                return window
            time.sleep(0.1)
        self.failed('no game window after two minutes')

    def wait_loop(self):
        """Until the game's loop runs: its first frame-rate line comes once it has drawn fifteen
        frames. The window shows seconds before that on a busy machine (it is made as the options
        are read, before the rest of the saved state and the screens)."""
        if not wait_output(self.proc, self.log_path, 'fps: '):
            self.failed('the game\'s loop did not draw (status %s)' % self.proc.poll())

    def end_server(self):
        self.xvfb.terminate()
        self.xvfb.wait()

    def status(self):
        try:
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.failed('the game did not end within a minute')

    def log(self):
        with open(self.log_path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def failed(self, message):
        text = self.log() if os.path.exists(self.log_path) else ''
        self.close()
        print(text[-4000:])
        fail('%s: %s' % (self.what, message))

    def check(self, status, wanted):
        if status != wanted:
            self.failed('status %s, not %d' % (status, wanted))
        mark = broken_run(self.log())
        if mark:
            self.failed('"%s" in its output' % mark)

    def told(self, line):
        """The game's output holds the line once, and no other line of a lost display."""
        text = self.log()
        if text.count(line) != 1 or text.count('The connection to the display') != 1:
            self.failed('its output does not tell the loss once as "... %s"' % line)

    def close(self):
        if self.proc and self.proc.poll() is None:
            kill(self.proc)
        if os.path.exists(self.user + '.strace'):
            os.remove(self.user + '.strace')
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.user, ignore_errors=True)


def quit_saves_written(run, since):
    """The four files of the quit's save are there, whole and written by this run; the options
    hold the session's window mode."""
    for name in SAVED:
        path = os.path.join(run.user, name)
        if not os.path.isfile(path) or os.path.getmtime(path) < since:
            run.failed('%s was not saved' % name)
        if not whole_xml(path):
            run.failed('%s is not a whole document' % name)
    displays = whole_xml(os.path.join(run.user, 'options.xml')).getElementsByTagName('display')
    if not displays or displays[0].getAttribute('windowed') != 'true':
        run.failed('options.xml does not hold the session\'s window mode (windowed)')


def server_ended_under_the_running_game(game):
    what = 'the X server ended under the running game'
    run = Run(what)
    run.start(game)
    run.wait_window()
    # The logo screens run: frames drawn and swapped, events pumped.
    run.wait_loop()
    time.sleep(1)
    run.end_server()
    run.check(run.status(), DISPLAY_LOST)
    quit_saves_written(run, 0)
    run.told(SAVES_TOLD)
    run.close()
    print('ok: ' + what)


def server_ended_before_the_window(game):
    what = 'the X server ended before the game\'s window was made'
    files = {'levelprogress.xml': PROGRESS, 'profiles.xml': PROFILES}
    run = Run(what, files)
    # strace holds the game for a few seconds where it first reads its options: connected to the
    # server (the video starts with the platform), its window not made yet (the options give its
    # size). It writes the call's start to its log as the hold begins.
    options = os.path.join(run.user, 'options.xml')
    trace = run.user + '.strace'
    run.start(game, [tool('strace', 'strace'), '-f', '-qq', '-o', trace, '-P', options, '-e', 'trace=openat',
                     '-e', 'inject=openat:delay_enter=%d:when=1' % HOLD_US])
    deadline = time.time() + 120
    while time.time() < deadline and not held_at(trace, options):
        if run.proc.poll() is not None:
            run.failed('the game ended before it read its options (status %s)' % run.proc.returncode)
        time.sleep(0.05)
    if not held_at(trace, options):
        run.failed('the game did not come to the read of its options')
    if window_of(run.display, run.proc.pid) or any(window_of(run.display, p) for p in children(run.proc.pid)):
        run.failed('the game\'s window was there before its options were read')
    run.end_server()
    run.check(run.status(), DISPLAY_LOST)
    for name, text in files.items():
        with open(os.path.join(run.user, name)) as f:
            if f.read() != text:
                run.failed('%s was changed' % name)
    for name in ('options.xml', 'eatenentities.xml'):
        if os.path.exists(os.path.join(run.user, name)):
            run.failed('%s was written though the saved state was not all read' % name)
    run.told(NOTHING_TOLD)
    run.close()
    print('ok: ' + what)


def refused_by_another_program(game, what, act, error=None):
    """The game, its loop running, and another program's act on its window (act(run, window)):
    the game quits in order (status 0) with the quit's saves and one line on its output naming
    the refused request, whose error is the one given (any, for None)."""
    run = Run(what)
    run.start(game)
    window = run.wait_window()
    run.wait_loop()
    since = time.time()
    act(run, window)
    run.check(run.status(), 0)
    quit_saves_written(run, since - 1)
    lines = REFUSED.findall(run.log())
    if len(lines) != 1:
        run.failed('its output names %d refused requests, not one' % len(lines))
    if error is not None and int(lines[0][0]) != error:
        run.failed('the refused request\'s error is %s, not %d' % (lines[0][0], error))
    run.close()
    print('ok: ' + what)


def window_destroyed_by_another_program(game):
    def destroy(run, window):
        subprocess.run([tool('xdotool', 'xdotool'), 'windowclose', window],
                       env=dict(os.environ, DISPLAY=run.display), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
    refused_by_another_program(game, 'the game\'s window destroyed by another program', destroy)


def graphics_contexts_freed_by_another_program(game):
    def free(run, window):
        if free_graphics_contexts(run.display, window) == 0:
            run.failed('the game\'s client holds no graphics context')
    refused_by_another_program(game, 'the game\'s graphics contexts freed by another program', free, BAD_GC)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    game = sys.argv[1]
    server_ended_under_the_running_game(game)
    server_ended_before_the_window(game)
    window_destroyed_by_another_program(game)
    graphics_contexts_freed_by_another_program(game)
    return 0


if __name__ == '__main__':
    sys.exit(main())
