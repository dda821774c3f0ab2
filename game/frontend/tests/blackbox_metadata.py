#!/usr/bin/env python3
"""Installs the game into a scratch prefix and checks what a distribution ships beside it: the
desktop entry passes desktop-file-validate and the AppStream metadata passes
`appstreamcli validate --no-net` (both tools are required: tools/install-deps.sh installs them);
the metadata launches the installed desktop entry, names the game as the entry and the window
title do, and its release is the version the installed program reports; the manual page is a
section-6 page that groff formats without a warning, with the sections a player looks for and
every environment variable the code reads; the licences are installed, the fonts' own beside
the fonts.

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

MAN_SECTIONS = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'ENVIRONMENT', 'FILES', 'EXIT STATUS']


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
    return 0


if __name__ == '__main__':
    sys.exit(main())
