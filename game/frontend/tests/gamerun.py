"""What the black-box tests of the real game share: an X server of their own, the environment the
game runs in (its save folder, sound and OpenGL without devices, the sanitizers' settings), and
the look at its output for a sanitizer's report or an abort."""
import os
import signal
import subprocess
import time
import xml.dom.minidom

from blackbox_metadata import tool
from blackbox_saves import GOOD_PROFILES as PROFILES, SAVED, SUPPRESSIONS, fail, gl_driver_libraries

# SAVED: the four files the quit's save writes, in its order. A player's progress (one level
# won) and the list of players that makes it hers (PROFILES).
PROGRESS = ('<levelprogress><profile name="Ann"><normal>'
            '<level name="level01.xml" completed="true" time="41"></level>'
            '</normal><timeattack></timeattack><endurance></endurance></profile></levelprogress>\n')


def whole_xml(path):
    """The document the file holds, or None when it is not a whole one."""
    try:
        with open(path, 'rb') as f:
            return xml.dom.minidom.parseString(f.read())
    except Exception:
        return None


def saved_at(user, name):
    """When the file of the save folder was last written (0: it is not there)."""
    try:
        return os.stat(os.path.join(user, name)).st_mtime_ns
    except OSError:
        return 0


def start_xvfb():
    """An X server on a display it chooses itself (free of every other test's), which it names on
    a pipe once it takes connections. Returns the process and the display's name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen([tool('Xvfb', 'xvfb'), '-displayfd', str(write), '-noreset', '-screen', '0',
                             '1024x768x24'], pass_fds=[write], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    number = b''
    deadline = time.time() + 30
    while time.time() < deadline and not number.endswith(b'\n'):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        fail('Xvfb did not start')
    return xvfb, ':' + number.strip().decode()


def game_env(user, display=None, leaks=True):
    """The game's environment: the save folder given, on the display given (else headless), no
    sound device, software OpenGL, a fixed random sequence; in the sanitizer build leaks are
    looked for (unless leaks is false: LeakSanitizer cannot work under strace), with Mesa's
    driver libraries preloaded so that the suppressions name theirs."""
    env = dict(os.environ)
    env.update({'LIBGL_ALWAYS_SOFTWARE': '1', 'ALSOFT_DRIVERS': 'null', 'ZESTKIT_USER_DIR': user,
                'ZESTKIT_COMMON_DIR': os.path.join(user, 'common'), 'WOMBIX_RANDOM_SEED': '1'})
    if display:
        env['DISPLAY'] = display
        env.pop('SDL_VIDEODRIVER', None)
    else:
        env['SDL_VIDEODRIVER'] = 'offscreen'
    env['ASAN_OPTIONS'] = (env.get('ASAN_OPTIONS', '') + ':detect_leaks=%d' % leaks).lstrip(':')
    env['LSAN_OPTIONS'] = (env.get('LSAN_OPTIONS', '') + ':suppressions=' + SUPPRESSIONS).lstrip(':')
    preload = gl_driver_libraries()
    if preload:
        env['LD_PRELOAD'] = ':'.join(preload + [p for p in env.get('LD_PRELOAD', '').split(':') if p])
    return env


def children(pid):
    """The process ids of the process's children (the game, when it runs under strace)."""
    try:
        with open('/proc/%d/task/%d/children' % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def kill(proc):
    """Kills the game started as proc and waits for it; where proc is strace, the game under it
    first (it would outlive its tracer)."""
    for pid in children(proc.pid):
        os.kill(pid, signal.SIGKILL)
    proc.kill()
    proc.wait()


def signals_caught(pid):
    """The signals the process has a handler of its own for (/proc/<pid>/status, SigCgt), or None
    once it is gone."""
    try:
        with open('/proc/%d/status' % pid) as f:
            for line in f:
                if line.startswith('SigCgt:'):
                    mask = int(line.split()[1], 16)
                    return {n for n in range(1, 65) if mask & (1 << (n - 1))}
    except OSError:
        pass
    return None


def wait_main(proc, wrapped=False, timeout=300):
    """Waits until the game shows it runs its main function: the first thing main does is put its
    handler of SIGTERM in place, which /proc shows, and from then on a termination signal asks for
    the orderly quit. Before that (the loader, the sanitizers' set-up, the static constructors,
    which take seconds on a busy machine) the signal ends the process as it ends any program.
    wrapped: proc is a tool that runs the game as its child (strace, which has handlers of its
    own). True once there; false when the game ended first or the time ran out (a backstop for a
    machine that is stuck)."""
    deadline = time.time() + timeout
    while time.time() < deadline and proc.poll() is None:
        for candidate in children(proc.pid) if wrapped else [proc.pid]:
            caught = signals_caught(candidate)
            if caught and signal.SIGTERM in caught:
                return True
        time.sleep(0.01)
    return False


def holds_open(pid, path):
    """Whether the process has the file open (one of its descriptors leads to it)."""
    folder = '/proc/%d/fd' % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            if os.readlink(os.path.join(folder, name)) == path:
                return True
        except OSError:
            pass
    return False


def wait_output(proc, log_path, text, timeout=300):
    """Waits until the game's output (the file it goes to) holds the text. True once it does;
    false when the game ended first or the time ran out."""
    deadline = time.time() + timeout
    while time.time() < deadline and proc.poll() is None:
        with open(log_path, 'rb') as f:
            if text.encode() in f.read():
                return True
        time.sleep(0.1)
    return False


def broken_run(log_text):
    """What in the game's output says a run went wrong whatever its status: a sanitizer's report,
    a failed assertion or an abort (of the game or of a library at its exit). None when clean."""
    for mark in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:', 'Assertion', 'Aborted'):
        if mark in log_text:
            return mark
    return None
