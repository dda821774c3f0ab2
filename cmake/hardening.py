#!/usr/bin/env python3
"""The player's build's hardening (cmake/QfHardening.cmake), applied to a small program as the
release configuration applies it, under compilers and builder's flags of several kinds. For
each: the _FORTIFY_SOURCE level the program was compiled at (a level the compiler defines on its
own is kept when it is 2 or more, and never lowered; a builder's choice stands), whether it was
compiled with stack clash probes (the switches GCC records in the debug information), and what
the linked program carries as readelf shows it: full RELRO (a GNU_RELRO segment and BIND_NOW),
the stack protector and the checked calls.

Usage: hardening.py <source folder>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROBE = r'''
#include <cstdio>
#include <cstring>

// A large frame (probed page by page under stack clash protection), an array the canary guards,
// and a copy whose size the compiler knows (a checked call when fortified).
int main(int argc, char** argv)
{
    char big[1 << 16];
    std::memset(big, argc, sizeof big);
    char name[64];
    std::strncpy(name, argv[0], sizeof name - 1);
    name[sizeof name - 1] = 0;
#ifdef _FORTIFY_SOURCE
    std::printf("%d %d %d\n", _FORTIFY_SOURCE, big[argc * 100], name[0] != 0);
#else
    std::printf("0 %d %d\n", big[argc * 100], name[0] != 0);
#endif
    return 0;
}
'''

LISTS = '''cmake_minimum_required(VERSION 3.25)
project(hardening_probe CXX)
set(QF_CONFIG release)
include({source}/cmake/QfHardening.cmake)
add_executable(probe probe.cpp)
'''

# A stand-in for a compiler that defines a _FORTIFY_SOURCE level of its own whenever it
# optimises, as some distributions' compilers do.
WRAPPER = '''#!/bin/sh
level=
for arg in "$@"; do
    case "$arg" in
        -O0) level= ;;
        -O*) level={level} ;;
    esac
done
if [ -n "$level" ]; then
    exec {compiler} -D_FORTIFY_SOURCE=$level "$@"
fi
exec {compiler} "$@"
'''

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print('FAIL: ' + message)


def run(command, cwd, env=None):
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True)
    if result.returncode != 0:
        print(result.stdout)
        raise RuntimeError('%s failed with status %d' % (' '.join(command), result.returncode))
    return result.stdout


def build(source, scratch, compiler, cxxflags):
    """Configures and builds the probe; its folder."""
    folder = tempfile.mkdtemp(dir=scratch)
    with open(os.path.join(folder, 'CMakeLists.txt'), 'w') as f:
        f.write(LISTS.format(source=source))
    with open(os.path.join(folder, 'probe.cpp'), 'w') as f:
        f.write(PROBE)
    env = dict(os.environ)
    for name in ('CFLAGS', 'CXXFLAGS', 'LDFLAGS', 'CPPFLAGS'):
        env.pop(name, None)
    if cxxflags:
        env['CXXFLAGS'] = cxxflags
    build_dir = os.path.join(folder, 'build')
    run(['cmake', '-S', folder, '-B', build_dir, '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
         '-DCMAKE_CXX_COMPILER=' + compiler], folder, env)
    run(['cmake', '--build', build_dir], folder, env)
    return build_dir


def carried(program):
    """What readelf shows the program carries."""
    dynamic = run(['readelf', '-dW', program], '.')
    segments = run(['readelf', '-lW', program], '.')
    symbols = run(['readelf', '-sW', '--dyn-syms', program], '.')
    info = run(['readelf', '--debug-dump=info', program], '.')
    producers = ' '.join(re.findall(r'DW_AT_producer.*', info))
    return {
        'relro': 'GNU_RELRO' in segments,
        'now': re.search(r'\(FLAGS\).*BIND_NOW', dynamic) is not None,
        'canary': '__stack_chk_fail' in symbols,
        'checked': re.search(r'__\w+_chk\b', symbols) is not None,
        'clash': re.search(r'-fstack-clash-protection\b', producers) is not None,
    }


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    source = os.path.abspath(sys.argv[1])
    compiler = shutil.which('g++')
    if not compiler:
        print('no g++ here: the player\'s compiler is needed')
        return 1
    scratch = tempfile.mkdtemp(prefix='qf-hardening-')
    try:
        wrappers = {}
        for level in (1, 3):
            path = os.path.join(scratch, 'g++-fortify%d' % level)
            with open(path, 'w') as f:
                f.write(WRAPPER.format(level=level, compiler=compiler))
            os.chmod(path, 0o755)
            wrappers[level] = path
        # what, compiler, CXXFLAGS, the level expected, stack clash probes expected
        cases = [
            ('the compiler as it is', compiler, '', 2, True),
            ('a compiler that defines level 3 itself', wrappers[3], '', 3, True),
            ('a compiler that defines level 1 itself', wrappers[1], '', 2, True),
            ('the builder\'s CXXFLAGS choose level 1', compiler, '-D_FORTIFY_SOURCE=1', 1, True),
            ('the builder turns the probes off', compiler, '-fno-stack-clash-protection', 2, False),
        ]
        for what, cxx, flags, level, clash in cases:
            before = len(failures)
            build_dir = build(source, scratch, cxx, flags)
            program = os.path.join(build_dir, 'probe')
            output = run([program], build_dir).split()
            check(output and output[0] == str(level),
                  '%s: compiled at _FORTIFY_SOURCE %s, not %d' % (what, output[0] if output else '?', level))
            marks = carried(program)
            check(marks['clash'] == clash, '%s: stack clash probes %s' % (what, marks['clash']))
            for mark in ('relro', 'now', 'canary') + (('checked',) if level >= 2 else ()):
                check(marks[mark], '%s: the program does not carry %s' % (what, mark))
            if len(failures) == before:
                print('ok: ' + what)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
