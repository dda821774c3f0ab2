#!/usr/bin/env python3
"""The real program asked for --help, -h and --version, with no display at all (DISPLAY and
SDL_VIDEODRIVER unset) and scratch HOME and XDG folders: each answers on the standard output,
exits with status 0, writes nothing on the standard error and makes no file or folder anywhere
(so no save folder and no window). The help names every switch the program reads and every
environment variable its code reads (found in the sources: getenv and the folder look-ups).
As a control, the same environment without a switch does not start (there is no window
system to open a window on).

Usage: blackbox_cmdline.py <program> <source folder>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PRODUCTION = ['foundation', 'scriptengine/src', 'qflib/src', 'wgui', 'game']
SWITCHES = ['--help', '-h', '--version', '-url=', '--stringtest']


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def variables_read(source):
    """Every environment variable named in a getenv call (or the folder code's Env helper) of
    the production sources."""
    names = set()
    pattern = re.compile(r'\b(?:std::)?(?:secure_)?getenv\s*\(\s*"([A-Z_][A-Z0-9_]*)"|\bEnv\s*\(\s*"([A-Z_][A-Z0-9_]*)"')
    for top in PRODUCTION:
        for root, dirs, files in os.walk(os.path.join(source, top)):
            dirs[:] = [d for d in dirs if d not in ('tests', 'build')]
            for name in files:
                if not name.endswith(('.cpp', '.h', '.c')):
                    continue
                with open(os.path.join(root, name), encoding='utf-8', errors='replace') as f:
                    for match in pattern.finditer(f.read()):
                        names.add(match.group(1) or match.group(2))
    return names


def listing(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    scratch = tempfile.mkdtemp(prefix='wombix-cmdline-')
    try:
        return check(os.path.abspath(sys.argv[1]), sys.argv[2], scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check(program, source, scratch):
    home = os.path.join(scratch, 'home')
    os.mkdir(home)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(('ZESTKIT_', 'XDG_', 'SDL_')) and k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update({'HOME': home, 'XDG_DATA_HOME': os.path.join(home, 'data'),
                'XDG_CONFIG_HOME': os.path.join(home, 'config'), 'TMPDIR': scratch})
    env['ASAN_OPTIONS'] = (env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':')
    work = os.path.join(scratch, 'work')
    os.mkdir(work)

    answers = {}
    for args in (['--help'], ['-h'], ['--version'], ['--stringtest', '--version'], ['-url=x', '-h']):
        proc = subprocess.run([program] + args, env=env, cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        out = proc.stdout.decode('utf-8', 'replace')
        err = proc.stderr.decode('utf-8', 'replace')
        if proc.returncode != 0:
            fail('%s: status %d\n%s%s' % (' '.join(args), proc.returncode, out, err))
        if err:
            fail('%s wrote on the standard error:\n%s' % (' '.join(args), err))
        made = listing(home) + listing(work)
        if made:
            fail('%s made files: %s' % (' '.join(args), made))
        answers[' '.join(args)] = out
    print('ok: every answer is status 0, silent on the standard error, and makes nothing')

    if answers['--help'] != answers['-h'] or answers['-url=x -h'] != answers['-h']:
        fail('-h does not answer as --help does')
    version = answers['--version']
    if not re.fullmatch(r'wombixomnivora \d+\.\d+\.\d+\.\d+\n', version):
        fail('--version answers %r' % version)
    if answers['--stringtest --version'] != version:
        fail('--version after another switch answers differently')
    help_text = answers['--help']
    if not help_text.startswith('Usage: %s ' % os.path.basename(program)):
        fail('the help does not start with the usage line:\n' + help_text)
    for switch in SWITCHES:
        if switch not in help_text:
            fail('the help does not name the switch %s' % switch)
    names = variables_read(source)
    if len(names) < 5:
        fail('found only %s in the sources' % sorted(names))
    missing = sorted(name for name in names if name not in help_text)
    if missing:
        fail('the help does not name the environment variables %s' % missing)
    print('ok: the help names the switches and %s' % ', '.join(sorted(names)))

    # The control: without a switch the program really tries to start, and there is no display.
    proc = subprocess.run([program], env=env, cwd=work, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    if proc.returncode == 0:
        fail('without a display the game started (status 0)')
    print('ok: without a switch and a display the game does not start (status %d)' % proc.returncode)
    return 0


if __name__ == '__main__':
    sys.exit(main())
