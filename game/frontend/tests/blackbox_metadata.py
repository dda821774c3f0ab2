#!/usr/bin/env python3
"""Installs the game into a scratch prefix and checks what a distribution ships beside it: the
desktop entry passes desktop-file-validate and the AppStream metadata passes
`appstreamcli validate --no-net` (both tools are required: tools/install-deps.sh installs them);
the metadata launches the installed desktop entry, names the game as the entry and the window
title do, and its release is the version the installed program reports; the manual page is a
section-6 page that groff formats without a warning, with the sections a player looks for, every
environment variable the code reads and, in its KEYS section, every key the game and its GUI
library handle (as the README's table of keys does); the program's --help and the manual page
give the same exit statuses, each with the same causes; the licences are installed, the fonts'
own beside the fonts.

Usage: blackbox_metadata.py <cmake> <build folder> <source folder>
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox_cmdline import variables_read  # noqa: E402

MAN_SECTIONS = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'KEYS', 'OPTIONS', 'ENVIRONMENT', 'FILES', 'EXIT STATUS']

# The name a player reads for each key the code handles, by the code's name of it (the GUI
# library's logical keys, "A + 15" being the letter P; "Alt+" the platform's left Alt key).
KEY_NAMES = {
    'Escape': 'Escape', 'A + 15': 'P', 'Space': 'Space', 'Enter': 'Enter', 'Tab': 'Tab',
    'Left': 'Arrow keys', 'Right': 'Arrow keys', 'Up': 'Arrow keys', 'Down': 'Arrow keys',
    'F2': 'F2', 'Backspace': 'Backspace', 'Alt+Enter': 'Alt+Enter', 'Alt+F1': 'Alt+F1',
}


def keys_handled(source):
    """The keys the game and its GUI library act on, by the code's names: the logical keys their
    event handlers compare or poll, backspace where a text box takes character 8, and the keys
    the platform layer takes with the Alt modifier."""
    keys = set()
    handled = re.compile(r'(?:\.key\s*==\s*|isDown\s*\(\s*)(?:WGUI::)?Input::k(\w+(?:\s*\+\s*\d+)?)')
    for top in ('game', 'wgui'):
        for root, dirs, files in os.walk(os.path.join(source, top)):
            dirs[:] = [d for d in dirs if d not in ('tests', 'build')]
            for name in files:
                if not name.endswith('.cpp'):
                    continue
                with open(os.path.join(root, name), encoding='utf-8', errors='replace') as f:
                    code = f.read()
                keys.update(re.sub(r'\s+', ' ', k) for k in handled.findall(code))
                if re.search(r'\bc == 8\b', code):
                    keys.add('Backspace')
    with open(os.path.join(source, 'qflib', 'src', 'core', 'app', 'translate.cpp'), encoding='utf-8') as f:
        for k in re.findall(r'k\.code == TEvent::k(\w+) && \(mods & TEvent::kOption\)', f.read()):
            keys.add('Alt+' + k)
    return keys


# What each exit status is given for, as --help and the manual page both must say it (regular
# expressions, matched regardless of case in each one's entry for the status, its words joined by
# single spaces).
EXIT_CAUSES = {
    '0': ['was quit', 'SIGINT', 'SIGTERM', 'SIGHUP', 'after a request the window system refused',
          r'--help or --version answered'],
    '1': ['data cannot be read', 'same save folder', r'--help or --version (cannot|could not) be written',
          r'closed standard input, output or error (cannot|could not) be opened'],
    '3': [r'display went away', 'what a quit saves was saved first'],
    '254': [r'no window (can|could) be opened'],
}


def status_entries(text):
    """The entries of an exit-status list, by status: a line that starts with the status (after
    blanks) and the lines up to the next such line, their words joined by single spaces."""
    entries = {}
    status = None
    for line in text.splitlines():
        found = re.match(r'\s+(\d+)\s+(.*)', line)
        if found:
            status = found.group(1)
            entries[status] = found.group(2)
        elif status and line.strip():
            entries[status] += ' ' + line.strip()
    return {k: re.sub(r'\s+', ' ', v) for k, v in entries.items()}


def check_exit_statuses(help_text, page, groff):
    """--help's exit statuses are the manual page's, each given for the same causes."""
    listed = re.search(r'^Exit status:\n(.*?)^See ', help_text, re.M | re.S)
    formatted = run([groff, '-man', '-Tascii', '-rHY=0', '-rLL=2000n', '-P-c', '-P-b', '-P-u', page])
    section = re.search(r'^EXIT STATUS\n(.*?)^\S', formatted.stdout.decode('utf-8', 'replace'), re.M | re.S)
    lists = {'--help': status_entries(listed.group(1) if listed else ''),
             'the manual page': status_entries(section.group(1) if section else '')}
    for where, entries in lists.items():
        if sorted(entries) != sorted(EXIT_CAUSES):
            fail('%s gives the exit statuses %s, not %s' % (where, sorted(entries), sorted(EXIT_CAUSES)))
        for status, causes in EXIT_CAUSES.items():
            for cause in causes:
                if not re.search(cause, entries[status], re.I):
                    fail('%s does not give status %s for "%s": %s' % (where, status, cause, entries[status]))
    print('ok: --help and the manual page give the same exit statuses for the same causes')


def check_keys(page_text, readme_text, source):
    """Every key handled is named in the manual page's KEYS section and in the README's table."""
    keys = keys_handled(source)
    unknown = sorted(k for k in keys if k not in KEY_NAMES)
    if unknown:
        fail('the code handles keys this test does not know: %s (document them and add them to '
             'KEY_NAMES)' % unknown)
    section = re.search(r'^\.SH "?KEYS"?$(.*?)^\.SH ', page_text, re.M | re.S)
    shown = section.group(1) if section else ''
    for key in sorted(keys):
        words = KEY_NAMES[key]
        if not re.search(r'\b%s\b' % re.escape(words), shown):
            fail('the manual page\'s KEYS section does not name %s (%s)' % (words, key))
        if not re.search(r'^\|[^|\n]*\b%s\b' % re.escape(words), readme_text, re.M | re.I):
            fail('the README\'s table of keys does not name %s (%s)' % (words, key))
    print('ok: the manual page and the README name every key handled (%s)' % ', '.join(sorted(keys)))


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def tool(name, package):
    path = shutil.which(name)
    if not path:
        fail('%s is missing: install the package %s (tools/install-deps.sh does)' % (name, package))
    return path


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120, **kwargs)


def window_title(strings_xml):
    """The text of the string-table key "windowtitle" (a spreadsheet row: key cell, text cell;
    the table uses a namespace prefix it never declares, so it is read as text)."""
    with open(strings_xml, encoding='utf-8') as f:
        table = f.read()
    found = re.search(r'<Data[^>]*>windowtitle</Data>\s*</Cell>\s*<Cell[^>]*>\s*<Data[^>]*>([^<]*)</Data>',
                      table)
    if not found:
        fail('no windowtitle in %s' % strings_xml)
    return html.unescape(found.group(1))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    scratch = tempfile.mkdtemp(prefix='wombix-metadata-')
    try:
        return check(*sys.argv[1:], scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check(cmake, build, source, scratch):
    desktop_validate = tool('desktop-file-validate', 'desktop-file-utils')
    appstreamcli = tool('appstreamcli', 'appstream')
    groff = tool('groff', 'groff-base')

    prefix = os.path.join(scratch, 'prefix')
    installed = run([cmake, '--install', build, '--prefix', prefix])
    if installed.returncode != 0:
        print(installed.stdout.decode('utf-8', 'replace'))
        fail('cmake --install failed')
    share = os.path.join(prefix, 'share')

    desktop = os.path.join(share, 'applications', 'wombixomnivora.desktop')
    checked = run([desktop_validate, desktop])
    if checked.returncode != 0 or checked.stdout.strip():
        fail('desktop-file-validate:\n' + checked.stdout.decode('utf-8', 'replace'))
    with open(desktop, encoding='utf-8') as f:
        entry = dict(line.split('=', 1) for line in f.read().splitlines() if '=' in line)
    print('ok: the desktop entry is valid')

    folder = os.path.join(share, 'metainfo')
    metainfos = os.listdir(folder) if os.path.isdir(folder) else []
    if len(metainfos) != 1 or not metainfos[0].endswith('.metainfo.xml'):
        fail('not one metainfo file: %s' % metainfos)
    metainfo = os.path.join(share, 'metainfo', metainfos[0])
    checked = run([appstreamcli, 'validate', '--no-net', '--pedantic', metainfo])
    if checked.returncode != 0:
        fail('appstreamcli validate:\n' + checked.stdout.decode('utf-8', 'replace'))
    component = ET.parse(metainfo).getroot()
    cid = component.findtext('id')
    if metainfos[0] != cid + '.metainfo.xml' or not re.fullmatch(r'[a-z]+(\.[a-z0-9_]+){2,}', cid or ''):
        fail('the metainfo file %s does not carry its reverse-DNS id %s' % (metainfos[0], cid))
    launchable = component.findtext('launchable')
    if not os.path.isfile(os.path.join(share, 'applications', launchable or '-')):
        fail('the metainfo launches %s, which is not installed' % launchable)
    print('ok: the AppStream metadata is valid and launches the desktop entry')

    title = window_title(os.path.join(share, 'wombixomnivora', 'assets', 'strings.xml'))
    names = {'window title': title, 'desktop entry': entry.get('Name'),
             'metainfo': component.findtext('name')}
    if len(set(names.values())) != 1:
        fail('the game has more than one name: %s' % names)
    program = os.path.join(prefix, 'bin', 'wombixomnivora')
    version = run([program, '--version'], env=dict(os.environ, ASAN_OPTIONS='detect_leaks=0'))
    releases = [r.get('version') for r in component.iter('release')]
    if version.returncode != 0 or version.stdout.decode() != 'wombixomnivora %s\n' % releases[0]:
        fail('the newest release %s is not the program\'s version %r' % (releases, version.stdout))
    print('ok: one name (%s) and one version (%s)' % (title, releases[0]))

    page = os.path.join(share, 'man', 'man6', 'wombixomnivora.6')
    with open(page, encoding='utf-8') as f:
        text = f.read()
    if not re.search(r'^\.TH WOMBIXOMNIVORA 6 ', text, re.M):
        fail('the manual page is no section-6 page of wombixomnivora')
    for section in MAN_SECTIONS:
        if not re.search(r'^\.SH "?%s"?$' % section, text, re.M):
            fail('the manual page has no %s section' % section)
    missing = sorted(name for name in variables_read(source) if name not in text)
    if missing:
        fail('the manual page does not name %s' % missing)
    formatted = run([groff, '-man', '-Tutf8', '-ww', '-z', page])
    if formatted.returncode != 0 or formatted.stdout.strip():
        fail('groff:\n' + formatted.stdout.decode('utf-8', 'replace'))
    print('ok: the manual page')
    shown = run([program, '--help'], env=dict(os.environ, ASAN_OPTIONS='detect_leaks=0'))
    check_exit_statuses(shown.stdout.decode('utf-8', 'replace'), page, groff)
    with open(os.path.join(source, 'README.md'), encoding='utf-8') as f:
        check_keys(text, f.read(), source)

    doc = os.path.join(share, 'doc', 'wombixomnivora')
    with open(os.path.join(doc, 'LICENSE'), encoding='utf-8') as f:
        licence = f.read()
    for needed in ('SPDX-License-Identifier: Zlib AND CC-BY-4.0', 'This notice may not be removed',
                   'Creative Commons Attribution 4.0 International Public License', 'FONT-LICENSE'):
        if needed not in licence:
            fail('the installed LICENSE lacks "%s"' % needed)
    with open(os.path.join(doc, 'FONT-LICENSE'), 'rb') as f:
        font_licence = f.read()
    with open(os.path.join(share, 'wombixomnivora', 'assets', 'fonts', 'FONT-LICENSE'), 'rb') as f:
        if f.read() != font_licence or b'Bitstream' not in font_licence:
            fail('the fonts\' licence beside the fonts is not the one in the documents')
    print('ok: the licences')
    see_also = text[text.index('.SH SEE ALSO'):]
    named = re.findall(r'^\.I share/(\S+)$', see_also, re.M)
    if not named:
        fail('the manual page\'s SEE ALSO names no installed document')
    for name in named:
        path = os.path.join(share, name)
        if not os.path.isfile(path) or not os.path.getsize(path):
            fail('the manual page points at share/%s, which is not installed' % name)
    print('ok: the manual page points at installed documents (%s)' % ', '.join(named))
    return 0


if __name__ == '__main__':
    sys.exit(main())
