#!/usr/bin/env python3
"""The layer check's own cases (cmake/layers.py), on small source trees in a scratch folder.

A tree that keeps every rule gives no fault; each case adds or changes one file and names the
one fault it must give, or none.

    python3 cmake/test_layers.py
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


# A tree that keeps the rules: the navigation seam names a screen, every listed user of the
# operating system uses it, and a few files of the layers the cases reach.
def clean_tree(root):
    write(root, layers.SCREEN_NAMES, 'switch (s) { case Screen::kMenu: return "mainmenu"; }\n')
    for path in list(layers.OS_EXCEPTIONS) + list(layers.TEST_SUPPORT_OS):
        write(root, path, "#include <unistd.h>\n")
    write(root, "qflib/src/core/render/renderer.h", "#pragma once\n")
    write(root, "qflib/src/core/app/backend.h", "#pragma once\n")
    write(root, "qflib/src/platform/sdlbackend.h", '#include "app/backend.h"\n')
    write(root, "qflib/src/platform/sdlbackend.cpp", "#include <SDL.h>\n#include <X11/Xlib.h>\n")
    write(root, "wgui/src/wgui_window.h", "#pragma once\n")
    write(root, "qflib/testsupport/fakebackend.h", '#include "app/backend.h"\n')
    write(root, "qflib/testsupport/render/glcontext.cpp",
          '#include "app/backend.h"\n#include "fakebackend.h"\n#include "render/renderer.h"\n')
    write(root, "wgui/tests/support/testgui.h", '#include "wgui_window.h"\n#include "fakebackend.h"\n')
    write(root, "game/play/tests/support/playstart.cpp", '#include "testgui.h"\n')


class LayerCheck(unittest.TestCase):
    def faults(self, change=None):
        with tempfile.TemporaryDirectory(prefix="layers-") as root:
            clean_tree(root)
            if change:
                write(root, change[0], change[1])
            files, support, faults = layers.check(root)
            self.assertTrue(files)
            self.assertTrue(support)
            return faults

    # Each case changes one file of the clean tree: (what, file, its text, the one fault it gives
    # or None).
    def check_cases(self, cases):
        for what, path, text, fault in cases:
            with self.subTest(what):
                found = self.faults((path, text))
                if fault is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(fault), found[0])

    def test_a_clean_tree_has_no_fault(self):
        self.assertEqual(self.faults(), [])

    def test_test_support_is_a_layer_of_its_own(self):
        glcontext = "qflib/testsupport/render/glcontext.cpp"
        glpin = "qflib/testsupport/glpin.cpp"
        cases = [
            # (what, file changed, its text, the fault it gives or None)
            ("SDL in test support", glcontext, "#include <SDL.h>\n",
             glcontext + ":1: <SDL.h>: test support reaches the window system only through the backend"),
            ("X11 even in a file listed for POSIX", glpin, "#include <unistd.h>\n#include <X11/Xlib.h>\n",
             glpin + ":2: <X11/Xlib.h>: test support reaches the window system only through the backend"),
            ("POSIX in a test support file not listed", glcontext, "#include <dlfcn.h>\n",
             glcontext + ":1: <dlfcn.h> talks to the operating system"),
            ("a listed file that no longer uses POSIX", glpin, "#include <string>\n",
             glpin + " is listed as talking to the operating system but does not"),
            ("the platform's header from test support", glcontext, '#include "sdlbackend.h"\n',
             glcontext + ':1: "sdlbackend.h" runs up from testsupport to platform'),
            ("the GUI library from test support", glcontext, '#include "wgui_window.h"\n',
             glcontext + ':1: "wgui_window.h" runs up from testsupport to wgui'),
            ("the core and its own files from test support", glcontext,
             '#include "render/renderer.h"\n#include "fakebackend.h"\n#include <vector>\n', None),
            ("test support from the platform", "qflib/src/platform/heaptrim.cpp", '#include "fakebackend.h"\n',
             'qflib/src/platform/heaptrim.cpp:1: "fakebackend.h" is test support, which production code never'),
            ("test support from the core", "qflib/src/core/render/texture.cpp", '#include "fakebackend.h"\n',
             'qflib/src/core/render/texture.cpp:1: "fakebackend.h" is test support, which production code never'),
        ]
        self.check_cases(cases)

    def test_a_modules_own_test_support_keeps_its_layer(self):
        testgui = "wgui/tests/support/testgui.h"
        fixture = "qflib/src/core/window/tests/support/window_fixture.h"
        cases = [
            # (what, file changed, its text, the fault it gives or None)
            ("its own layer, a layer below, the shared test support", testgui,
             '#include "wgui_window.h"\n#include "render/renderer.h"\n#include "fakebackend.h"\n', None),
            ("the shared test support from the framework core's own", fixture,
             '#include "fakebackend.h"\n#include "render/renderer.h"\n', None),
            ("the test support of a layer below", "game/play/tests/support/playstart.h",
             '#include "testgui.h"\n', None),
            ("SDL in a module's test support", testgui, "#include <SDL.h>\n",
             testgui + ":1: <SDL.h>: test support reaches the window system only through the backend"),
            ("POSIX in a module's test support", testgui, "#include <unistd.h>\n",
             testgui + ":1: <unistd.h> talks to the operating system"),
            ("a layer above", fixture, '#include "wgui_window.h"\n',
             fixture + ':1: "wgui_window.h" runs up from window to wgui'),
            ("the test support of a layer above", fixture, '#include "testgui.h"\n',
             fixture + ':1: "testgui.h" runs up from window to wgui'),
            ("a module's test support from production code", "wgui/src/wgui_manager.cpp",
             '#include "testgui.h"\n',
             'wgui/src/wgui_manager.cpp:1: "testgui.h" is test support, which production code never'),
            ("a module's test support from the shared test support", "qflib/testsupport/render/glcontext.cpp",
             '#include "testgui.h"\n',
             'qflib/testsupport/render/glcontext.cpp:1: "testgui.h" is a module\'s own test support'),
            ("a module's tests, which are not checked", "wgui/tests/test_core_window.cpp",
             "#include <SDL.h>\n#include <unistd.h>\n", None),
        ]
        self.check_cases(cases)

    def test_production_code_asks_no_singleton_whether_it_exists(self):
        asks = "if (Manager::hasInstance())\n    draw();\n"
        renderer = "qflib/src/core/render/renderer"
        cases = [
            ("the GUI library", "wgui/src/wgui_window.cpp", asks,
             "wgui/src/wgui_window.cpp:1: asks a singleton whether it exists"),
            ("a game service, unqualified", "game/services/soundeffects.cpp",
             "double v()\n{\n    return hasInstance () ? 1.0 : 0.0;\n}\n",
             "game/services/soundeffects.cpp:3: asks a singleton whether it exists"),
            ("a screen's header", "game/frontend/mainmenu.h", "bool b = Cheats::hasInstance();\n",
             "game/frontend/mainmenu.h:1: asks a singleton whether it exists"),
            ("a test of the game", "game/play/tests/test_engine.cpp", asks, None),
            ("the GUI's test support", "wgui/tests/support/testgui.cpp", asks, None),
            ("the singleton mechanism, which makes the accessor", "foundation/singletons.h",
             "static bool hasInstance() { return false; }\n", None),
            ("the GUI library asking the framework", "wgui/src/wgui_shapes.cpp",
             "if (!TRenderer::HasInstance())\n    return;\n",
             "wgui/src/wgui_shapes.cpp:1: asks a singleton whether it exists"),
            ("the framework core itself", "qflib/src/core/window/window.cpp",
             "bool drawn = TRenderer::HasInstance() && Draw();\n",
             "qflib/src/core/window/window.cpp:1: asks a singleton whether it exists"),
            ("the accessor's declaration", renderer + ".h", "    static bool HasInstance();\n", None),
            ("the accessor's definition", renderer + ".cpp",
             "bool TRenderer::HasInstance()\n{\n    return qfHasHeld(&TCoreContext::renderer);\n}\n", None),
            ("a test of the framework", "qflib/src/core/render/tests/test_renderer_state.cpp",
             "ASSERT_TRUE(TRenderer::HasInstance());\n", None),
            ("a comment", "game/play/entitymotion.cpp", "// once asked hasInstance() here\n", None),
        ]
        self.check_cases(cases)

    def test_test_support_is_not_counted_as_production(self):
        with tempfile.TemporaryDirectory(prefix="layers-") as root:
            clean_tree(root)
            _, folders = layers.layer_table()
            production = layers.production_files(root, folders)
            support = layers.test_support_files(root, folders)
            self.assertFalse([f for f in production if f.startswith("qflib/testsupport/") or "/tests/" in f])
            self.assertEqual(len(support), len(layers.TEST_SUPPORT_OS) + 4)
            self.assertIn("wgui/tests/support/testgui.h", support)


if __name__ == "__main__":
    unittest.main()
