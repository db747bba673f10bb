#!/usr/bin/env python3
"""End-to-end runs of NightjarFolderPicker with its real GTK dialog.

The dialog is shown on a private Xvfb display and driven with xdotool, as a
user would drive it with the keyboard and mouse.
Usage: picker_e2e.py PATH_TO_PICKER [TEST ...]
"""

import ctypes
import itertools
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PICKER = ""
TITLE = "Choose Music Folder"
WAIT = 30  # seconds; an upper bound for slow machines, not a pause


def die_with_parent():
    """Runs in each child before exec: if this script is killed (a test
    timeout), the kernel ends Xvfb and the picker too instead of leaving them
    behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class VirtualDisplay:
    """An Xvfb server on a display number it picks itself (-displayfd)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), preexec_fn=die_with_parent, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.name = f":{number}"

    def _read_display_number(self, fd):
        text = b""
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], WAIT)
            chunk = os.read(fd, 64) if ready else b""
            if not chunk:
                raise RuntimeError("Xvfb did not report a display number")
            text += chunk
        return int(text)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


DISPLAY = None


def setUpModule():
    global DISPLAY
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            raise RuntimeError(f"{tool} is missing; run scripts/install-deps.sh")
    DISPLAY = VirtualDisplay()


def tearDownModule():
    if DISPLAY is not None:
        DISPLAY.stop()


class PickerRun:
    """One run of the picker with a home of its own, so that no desktop
    settings, recent files or Music folder of the machine leak in."""

    def __init__(self, home, display):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME")}
        env.update(HOME=home, LC_ALL="C.UTF-8")
        # In sanitizer builds: fontconfig and D-Bus keep caches to the end of
        # the process, which LeakSanitizer reports as leaks; memory errors are
        # still caught.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        if display is not None:
            env.update(DISPLAY=display, GDK_BACKEND="x11")
        self.env = env
        self.process = subprocess.Popen([PICKER], env=env, preexec_fn=die_with_parent, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def finish(self):
        """Waits for the exit; returns (exit status, stdout, stderr)."""
        try:
            out, err = self.process.communicate(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise AssertionError("the picker did not exit")
        return self.process.returncode, out.decode(), err.decode()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def focus_dialog(self):
        """Waits until the dialog is on screen and gives it the keyboard."""
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name", f"^{TITLE}$")
        window = found.split()[0]
        # With no window manager on the display, focus is set directly.
        self.xdotool("windowfocus", "--sync", window)

    def type_location(self, path):
        """Opens the location field, types `path` and presses Return."""
        self.xdotool("key", "ctrl+l")
        self.xdotool("type", "--delay", "20", path)
        self.xdotool("key", "Return")

    def retype_location(self, path):
        """Replaces the text of the location field, still open and focused
        after a name it did not take, with `path`, and presses Return.
        (Ctrl+L there would close the field again.)"""
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", "20", path)
        self.xdotool("key", "Return")

    def cancel_from_location(self):
        """Cancels from the open location field: one Escape closes the
        field's list of completions when it is shown, one the field, one the
        dialog. A key left over once the dialog is gone reaches no window."""
        self.xdotool("key", "Escape", "Escape", "Escape")

    def dialog_window(self):
        return self.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$").split()[0]

    def click(self, x_from_left, y_from_top):
        """Clicks in the dialog; negative offsets count from the right or
        bottom edge. With no window manager the dialog sits at the top left
        of the screen, in its default size."""
        geometry = self.xdotool("getwindowgeometry", "--shell", self.dialog_window())
        size = dict(line.split("=") for line in geometry.split())
        x = x_from_left if x_from_left >= 0 else int(size["WIDTH"]) + x_from_left
        y = y_from_top if y_from_top >= 0 else int(size["HEIGHT"]) + y_from_top
        self.xdotool("mousemove", "--sync", str(int(size["X"]) + x), str(int(size["Y"]) + y), "click", "1")

    def click_confirm(self):
        """The confirm button, the last one at the bottom right."""
        self.click(-50, -23)

    def click_first_row(self):
        """The first row of the file list, right of the places sidebar."""
        self.click(400, 95)


class PickerTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="picker-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)

    def start(self, display=True):
        run = PickerRun(self.home, DISPLAY.name if display else None)
        self.addCleanup(run.kill)
        return run

    def assert_record(self, result, expected_status, expected_record):
        status, out, err = result
        # Standard error is reserved for the encoding-failure text; toolkit
        # warnings (no accessibility bus, no settings daemon here) must not leak.
        self.assertEqual(err, "")
        self.assertTrue(out.endswith("\n") and out.count("\n") == 1, f"one line: {out!r}")
        record = json.loads(out)
        self.assertTrue(all(isinstance(v, str) for v in record.values()), out)
        self.assertEqual(record, expected_record)
        self.assertEqual(status, expected_status)

    def test_user_cancel(self):
        # Escape, and the Cancel button through its mnemonic.
        for keys in ("Escape", "alt+c"):
            with self.subTest(keys=keys):
                run = self.start()
                run.focus_dialog()
                run.xdotool("key", keys)
                self.assert_record(run.finish(), 2, {"status": "cancelled"})

    def test_typed_folder_is_selected(self):
        folder = os.path.join(self.root, "Music Library")
        os.mkdir(folder)
        run = self.start()
        run.focus_dialog()
        run.type_location(folder)
        self.assert_record(run.finish(), 0, {"status": "selected", "path": os.path.realpath(folder)})

    def test_link_to_folder_reports_the_folder(self):
        real = os.path.join(self.root, "disks", "Collection")
        os.makedirs(real)
        link = os.path.join(self.root, "shortcut")
        os.symlink(real, link)
        run = self.start()
        run.focus_dialog()
        run.type_location(link)
        self.assert_record(run.finish(), 0, {"status": "selected", "path": os.path.realpath(real)})

    def test_relative_name_is_taken_from_the_start_folder(self):
        # The chooser starts in the user's Music folder (here under a name of
        # the user's choosing) and falls back to home when there is none.
        for music_dir in ("Sounds", None):
            with self.subTest(music_dir=music_dir):
                shutil.rmtree(self.home)
                os.mkdir(self.home)
                start = self.home
                if music_dir is not None:
                    start = os.path.join(self.home, music_dir)
                    os.makedirs(os.path.join(self.home, ".config"))
                    with open(os.path.join(self.home, ".config", "user-dirs.dirs"), "w") as f:
                        f.write(f'XDG_MUSIC_DIR="$HOME/{music_dir}"\n')
                os.makedirs(os.path.join(start, "Jazz"))
                run = self.start()
                run.focus_dialog()
                run.type_location("Jazz")
                self.assert_record(run.finish(), 0,
                                   {"status": "selected", "path": os.path.realpath(os.path.join(start, "Jazz"))})

    def use_music_folder(self, name="Music"):
        """Makes `name` in the home the user's Music folder, where the dialog
        opens; returns its path as bytes."""
        os.makedirs(os.path.join(self.home, ".config"), exist_ok=True)
        with open(os.path.join(self.home, ".config", "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_MUSIC_DIR="$HOME/{name}"\n')
        music = os.path.join(self.home, name).encode()
        os.makedirs(music, exist_ok=True)
        return music

    def test_typed_name_that_is_not_a_folder_is_not_taken(self):
        # Neither a missing folder (the dialog must not make it) nor a file
        # counts as a choice: the dialog stays open, reports nothing, and
        # what comes next decides.
        existing = os.path.join(self.root, "Existing")
        os.mkdir(existing)
        a_file = os.path.join(self.root, "notes.txt")
        open(a_file, "w").close()
        missing = os.path.join(self.root, "x", "brandnew")
        os.mkdir(os.path.dirname(missing))
        for typed in (missing, a_file):
            for then, expected_status, expected in (
                    ("Escape", 2, {"status": "cancelled"}),
                    (existing, 0, {"status": "selected", "path": os.path.realpath(existing)})):
                with self.subTest(typed=typed, then=then):
                    run = self.start()
                    run.focus_dialog()
                    run.type_location(typed)
                    if then == "Escape":
                        run.cancel_from_location()
                    else:
                        run.retype_location(then)
                    self.assert_record(run.finish(), expected_status, expected)
                    self.assertFalse(os.path.exists(missing))
                    self.assertTrue(os.path.isfile(a_file))

    def test_confirm_takes_the_name_as_it_was_when_return_went_down(self):
        # Return in the location field presses the confirm button, which
        # answers only when a key comes up or a moment later. A fast typist's
        # next key lands in between: it must not change what Return
        # confirmed, here a name that is no folder, so nothing is taken.
        existing = os.path.join(self.root, "Existing")
        os.mkdir(existing)
        os.mkdir(os.path.join(self.root, "x"))
        cases = (
            # Closes the field, which left the folder shown as the answer.
            (os.path.join(self.root, "x", "brandnew"), "Escape"),
            # Leaves "Existing/" in the field, an existing folder.
            (os.path.join(existing, "y"), "BackSpace"))
        # At once (on a busy machine the dialog then handles both together),
        # and after a pause inside the quarter second the button stays
        # pressed for (on a quiet one, keys sent at once arrive before the
        # press has taken).
        for (typed, key_in_between), pause in itertools.product(cases, (0, 0.2)):
            with self.subTest(key_in_between=key_in_between, pause=pause):
                run = self.start()
                run.focus_dialog()
                run.xdotool("key", "ctrl+l")
                run.xdotool("type", "--delay", "20", typed)
                run.xdotool("keydown", "Return")
                time.sleep(pause)
                run.xdotool("key", key_in_between)
                run.xdotool("keyup", "Return")
                # The dialog is still open.
                run.cancel_from_location()
                self.assert_record(run.finish(), 2, {"status": "cancelled"})

    def test_folder_whose_name_is_not_utf8(self):
        # Its path has no JSON form: the encoding failure, on standard error
        # alone. The dialog shows the name with a replacement character;
        # that display name must never be reported as the path.
        music = self.use_music_folder()
        latin1 = os.path.join(music, b"lat\xe9dir")
        os.mkdir(latin1)
        link = os.path.join(self.root, "latin-link")
        os.symlink(latin1, link.encode())
        failure = (1, "", "Unable to encode folder picker result.\n")
        with self.subTest("clicked in the list"):
            run = self.start()
            run.focus_dialog()
            run.click_first_row()
            run.click_confirm()
            self.assertEqual(run.finish(), failure)
        with self.subTest("typed through a link"):
            run = self.start()
            run.focus_dialog()
            run.type_location(link)
            self.assertEqual(run.finish(), failure)
        with self.subTest("typed: completed to its display name"):
            # Typing the start lets the location field complete the display
            # name, which names no folder: not taken. Where the completion
            # has already resolved to the folder itself, its own path is
            # chosen, and that ends with the encoding failure; either way no
            # display name is ever reported.
            run = self.start()
            run.focus_dialog()
            run.type_location(os.path.join(music.decode(), "lat"))
            run.cancel_from_location()
            result = run.finish()
            if result != failure:
                self.assert_record(result, 2, {"status": "cancelled"})
            self.assertEqual(os.listdir(music), [b"lat\xe9dir"])

    def test_clicked_folder_is_selected(self):
        music = self.use_music_folder()
        os.mkdir(os.path.join(music, b"Albums"))
        with self.subTest("a folder in the list"):
            run = self.start()
            run.focus_dialog()
            run.click_first_row()
            run.click_confirm()
            self.assert_record(run.finish(), 0, {"status": "selected", "path": os.path.join(music, b"Albums").decode()})
        with self.subTest("nothing chosen in the list: the folder shown"):
            run = self.start()
            run.focus_dialog()
            run.click_confirm()
            self.assert_record(run.finish(), 0, {"status": "selected", "path": music.decode()})

    def test_display_going_away_is_reported(self):
        # The X connection breaks while the dialog is open: the window is
        # killed, or the X server itself ends. The host still gets its line.
        closed = {"status": "error", "message": "The folder picker closed unexpectedly."}
        for how in ("windowkill", "server ends"):
            with self.subTest(how=how):
                display = VirtualDisplay()
                self.addCleanup(display.stop)
                run = PickerRun(self.home, display.name)
                self.addCleanup(run.kill)
                run.focus_dialog()
                if how == "windowkill":
                    run.xdotool("windowkill", run.dialog_window())
                else:
                    display.stop()
                self.assert_record(run.finish(), 1, closed)

    def test_no_display_is_an_error(self):
        result = self.start(display=False).finish()
        self.assert_record(result, 1, {"status": "error", "message": "The folder picker closed unexpectedly."})


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PICKER = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
