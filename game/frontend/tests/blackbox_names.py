#!/usr/bin/env python3
"""Starts the real game on an X server of its own (Xvfb) with three players whose names are a
megabyte long each and a remembered hiscore account whose name is a megabyte too, and drives it
with xdotool, as a player would, through every screen that shows or edits a name: the main
menu's welcome line, the options and the medal dialog's account box, the change-player list,
the name box of a rename, the delete question, the change-player screen's OK, and a level played
to its victory dialog with the first player (the endurance menu's first level, grown with the
"bigger" cheat word). Each step must take effect while the test waits (the saves the screens
make show it: the options, the three files of the change-player OK, the win), so the game
stayed responsive; the saved profiles must hold the first player, active and whole after a
rename left as the box showed it, and the second renamed by a backspace in the box to a short
start of its name, the third deleted. Then
SIGTERM must end the game with status 0, every saved file whole and (in the sanitizer build)
nothing reported.

Usage: blackbox_names.py <game executable>
"""
import base64
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings
import xml.dom.minidom

warnings.filterwarnings('ignore')
try:
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
except ImportError:
    print('FAIL: the Python module cryptography is missing: run tools/install-deps.sh')
    sys.exit(1)

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox_metadata import tool  # noqa: E402
from blackbox_saves import fail  # noqa: E402
from gamerun import game_env, start_xvfb, wait_output  # noqa: E402

MEGABYTE = 1 << 20
# The game's data key (main.cpp) as the hiscore file's cipher takes it: Base64 of its first nine
# characters and "AAA".
DATA_KEY = 'W0mb1xOmn1v0'

# Where the buttons are in the game's 800 x 600 window (the screens' layouts).
MENU_ENDURANCE = (150, 465)
MENU_OPTIONS = (185, 510)
MENU_CHANGE_PLAYER = (717, 562)
OPTIONS_MEDALS = (340, 369)
OPTIONS_OK = (459, 409)
MEDALS_CANCEL = (494, 439)
ENDURANCE_FIRST = (252, 264)
CHANGE_RENAME = (335, 405)
CHANGE_DELETE = (465, 405)
CHANGE_OK = (465, 455)
NAME_OK = (340, 335)
DELETE_YES = (410, 330)
TIP_CONTINUE = (523, 369)  # the Continue button of the first endurance level's tip


def change_row(i):
    return (400, 145 + 30 * i)


def long_name(prefix, seed):
    r = random.Random(seed)
    letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'
    return prefix + ''.join(r.choice(letters) for _ in range(MEGABYTE))


def cipher(data):
    """Blowfish in ECB mode over the data filled to whole blocks as PKCS #5 does."""
    key = base64.b64decode(DATA_KEY[:9] + 'AAA')
    pad = 8 - len(data) % 8
    encryptor = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    return encryptor.update(data + bytes([pad]) * pad) + encryptor.finalize()


def write_saves(user, names, account):
    """The players (the first active, with the three endurance levels won so that the medal
    dialog opens) and the hiscore file remembering an account."""
    with open(os.path.join(user, 'profiles.xml'), 'w') as f:
        f.write('<profiles active="%s">' % names[0] +
                ''.join('<profile name="%s"></profile>' % n for n in names) + '</profiles>\n')
    won = ''.join('<level name="e%d.xml" completed="true" time="60"></level>' % i for i in range(3))
    record = '<profile name="%s"><normal></normal><timeattack></timeattack><endurance>%s</endurance></profile>'
    with open(os.path.join(user, 'levelprogress.xml'), 'w') as f:
        f.write('<levelprogress>' + ''.join(record % (n, won if i == 0 else '') for i, n in enumerate(names)) +
                '</levelprogress>\n')
    # The hiscore file: the enciphered document with its NUL, then the enciphered XOR fold of
    # the cipher text in four bytes.
    document = ('<?xml version="1.0"?>\n<user player="" name="%s" pass="pw"/>' % account).encode() + b'\0'
    body = cipher(document)
    fold = bytearray(4)
    for i, b in enumerate(body):
        fold[i % 4] ^= b
    with open(os.path.join(user, 'hiscore.dat'), 'wb') as f:
        f.write(body + cipher(bytes(fold)))


class Game:
    def __init__(self, game, user, log_path):
        self.user = user
        self.display = None
        self.xvfb = None
        self.proc = None
        self.window = None
        self.log_path = log_path
        self.xvfb, self.display = start_xvfb()
        env = game_env(user, self.display)
        # Its frame-rate lines show when its loop draws (wait_loop).
        env['ZESTKIT_SHOWFPS'] = '1'
        self.env = env
        self.log = open(log_path, 'wb')
        self.proc = subprocess.Popen([game], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 120
        while time.time() < deadline and not self.window:
            self.alive('showing its window')
            found = self.xdotool(['search', '--onlyvisible', '--pid', str(self.proc.pid)])
            self.window = found.split()[0] if found.split() else None
            time.sleep(0.1)
        if not self.window:
            fail('no game window after two minutes')

    def wait_loop(self):
        """Until the game's loop runs: its first frame-rate line comes once it has drawn fifteen
        frames. Its window shows seconds before that on a busy machine, while it still reads its
        saved state and makes its screens."""
        if not wait_output(self.proc, self.log_path, 'fps: '):
            self.alive('starting its loop')
            fail('the game\'s loop did not draw within five minutes')

    def xdotool(self, args):
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run([tool('xdotool', 'xdotool')] + args, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=60)
        return done.stdout.decode()

    def alive(self, doing):
        if self.proc.poll() is not None:
            fail('the game ended while %s (status %s)' % (doing, self.proc.returncode))

    def click(self, where, wait=2.5):
        self.alive('clicking at %s' % (where,))
        self.xdotool(['mousemove', '--window', self.window, str(where[0]), str(where[1])])
        time.sleep(0.3)
        self.xdotool(['click', '1'])
        time.sleep(wait)

    def clicks(self, steps):
        """Each (place, seconds to wait after) in turn."""
        for where, wait in steps:
            self.click(where, wait)

    def type(self, text):
        self.alive('typing')
        self.xdotool(['type', '--delay', '80', text])

    def key(self, name, wait=1):
        self.alive('pressing %s' % name)
        self.xdotool(['key', name])
        time.sleep(wait)

    def saved(self, name):
        path = os.path.join(self.user, name)
        return os.path.getmtime(path) if os.path.isfile(path) else 0

    def wait_saved(self, name, after, what, seconds=90, nudge=None):
        """Waits for the file to be saved after the time given (nudge, when given, is called
        every few seconds meanwhile); the game must do it while it is waited for."""
        deadline = time.time() + seconds
        last = 0
        while time.time() < deadline:
            self.alive(what)
            if self.saved(name) > after:
                return
            if nudge and time.time() - last > 4:
                nudge()
                last = time.time()
            time.sleep(0.2)
        fail('%s: %s was not saved within %d s (the game stopped answering)' % (what, name, seconds))

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        self.log.close()


def whole_xml(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        return xml.dom.minidom.parseString(data)
    except Exception:
        return None


def profiles_saved(user):
    document = whole_xml(os.path.join(user, 'profiles.xml'))
    if not document:
        fail('profiles.xml is not a whole document')
    root = document.documentElement
    return root.getAttribute('active'), [p.getAttribute('name') for p in root.getElementsByTagName('profile')]


def drive(game, names):
    start = time.time()
    # The logo, then the main menu with its welcome line, counted from the loop's first frames.
    game.wait_loop()
    time.sleep(15)
    game.alive('on the main menu')

    # The options, the medal dialog with the remembered account, back; the options' OK saves.
    game.clicks([(MENU_OPTIONS, 2.5), (OPTIONS_MEDALS, 4), (MEDALS_CANCEL, 2.5), (OPTIONS_OK, 0)])
    game.wait_saved('options.xml', start, 'leaving the options after the medal dialog', 60)
    time.sleep(4)  # the main menu comes in
    print('ok: the medal dialog took the remembered account of a megabyte')

    # The change-player list: the first player's rename confirmed as the name box shows it (the
    # start of the name that fits it), which leaves the name whole; the second renamed with one
    # character taken off in the box; the third deleted after the question that names it; the
    # first chosen again, and OK, which saves the three files.
    changed_from = time.time()
    game.clicks([(MENU_CHANGE_PLAYER, 4), (change_row(0), 2), (CHANGE_RENAME, 4), (NAME_OK, 4),
                 (change_row(1), 2), (CHANGE_RENAME, 4)])
    game.key('BackSpace')
    game.clicks([(NAME_OK, 4), (change_row(2), 2), (CHANGE_DELETE, 4), (DELETE_YES, 4), (change_row(0), 2),
                 (CHANGE_OK, 0)])
    game.wait_saved('profiles.xml', changed_from, 'choosing the player', 60)
    time.sleep(4)  # the main menu comes in
    active, saved = profiles_saved(game.user)
    if active != names[0] or len(saved) != 2 or saved[0] != names[0]:
        fail('after the rename and the delete the profiles are %s, active %r' % (
            [n[:40] for n in saved], active[:40]))
    renamed = saved[1]
    if not renamed or len(renamed) >= 64 or not names[1].startswith(renamed):
        fail('the renamed player is %r, not a short start of its name' % renamed[:80])
    print('ok: a rename left as shown kept the whole name; one renamed to %s, one deleted' % renamed)

    # The first endurance level with the first player (its tip, which explains the mode, let go
    # first), the goo grown by the cheat word until the level is won: the win saves the eaten
    # totals as the victory dialog comes in.
    won_from = time.time()
    game.clicks([(MENU_ENDURANCE, 4), (ENDURANCE_FIRST, 4), (TIP_CONTINUE, 2)])
    game.wait_saved('eatenentities.xml', won_from, 'playing the level to its victory', 120,
                    nudge=lambda: game.type('bigger'))
    time.sleep(6)
    game.alive('on the victory dialog')
    print('ok: a level was won by a player of a megabyte')
    return active, saved


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    executable = sys.argv[1]
    tool('Xvfb', 'xvfb')
    tool('xdotool', 'xdotool')
    user = tempfile.mkdtemp(prefix='wombix-names-')
    log_path = os.path.join(user, 'game.log')
    game = None
    try:
        names = [long_name('Zed', 1), long_name('Quo', 2), long_name('Vex', 3)]
        write_saves(user, names, long_name('Acct', 4))
        game = Game(executable, user, log_path)
        chosen = drive(game, names)
        game.proc.send_signal(signal.SIGTERM)
        try:
            status = game.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail('the game did not quit on SIGTERM')
        with open(log_path, 'rb') as f:
            log_text = f.read().decode('utf-8', 'replace')
        if status != 0:
            print(log_text[-4000:])
            fail('the game quit with status %d' % status)
        if ('ERROR: AddressSanitizer' in log_text or 'ERROR: LeakSanitizer' in log_text or
                'runtime error:' in log_text):
            print(log_text[-8000:])
            fail('sanitizer report')
        for path in glob.glob(os.path.join(user, '*.xml')):
            if not whole_xml(path):
                fail('%s is not a whole document after the exit' % os.path.basename(path))
        if profiles_saved(user) != chosen:
            fail('the exit save changed the profiles')
        print('ok: SIGTERM ended the game with every file saved whole')
        return 0
    finally:
        if game:
            game.close()
        shutil.rmtree(user, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
