#!/usr/bin/env python3
"""ky-convert.exe under Wine against the Linux ky-convert: one table of cases run by both, whose
standard output, standard error, exit status and files written must be the same bytes; then what
only Windows has (Unicode names, "\\" in paths, -o over a read-only file or one another program
holds, Ctrl+C, --watch) and the DLLs the .exe needs.

    wine_test.py LINUX_KY_CONVERT KY_CONVERT_EXE WORK_DIR

WORK_DIR holds the Wine prefix (made on the first run, some seconds).
"""
import fcntl
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import zipfile
import zlib

LINUX = ""
WINDOWS = ""
WORK = ""

BLACK, WHITE, LIGHT, DARK, RED = 0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFF0000
COLOURS = [BLACK, WHITE, LIGHT, DARK, RED]
# What cmd.exe shows for a program Ctrl+C ended (STATUS_CONTROL_C_EXIT), as Wine passes it on.
CONTROL_C_EXIT = 0xC000013A & 0xFF


def sheet(seed, sprites, edge=16, width=None):
    """Rows of 0xRRGGBB, every shade and transparent somewhere, different per seed."""
    return [[COLOURS[(x * 7 + y * 3 + seed * 5 + (x ^ y)) % 5] for x in range(width or edge)]
            for y in range(sprites * edge)]


def bmp(rows, repeat=1):
    """A 24-bit top-down Windows bitmap, its rows repeated."""
    height, width = len(rows) * repeat, len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b"".join(
        b"".join(struct.pack("<BBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16) for c in row).ljust(
            stride, b"\0") for row in rows) * repeat
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def png(rows):
    """An 8-bit RGB PNG."""
    def chunk(kind, data):
        crc = struct.pack(">I", zlib.crc32(kind + data))
        return struct.pack(">I", len(data)) + kind + data + crc
    raw = b"".join(b"\0" + b"".join(struct.pack(">I", c)[1:] for c in row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def gif(rows):
    """A GIF whose LZW codes are all literals: 8-bit codes, the table cleared before it grows."""
    palette = COLOURS + [0] * (128 - len(COLOURS))
    indices = [COLOURS.index(c) for row in rows for c in row]
    clear, end = 128, 129
    codes = []
    for at in range(0, len(indices), 100):
        codes += [clear] + indices[at:at + 100]
    codes.append(end)
    data = bytes(codes)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    screen = struct.pack("<6sHHBBB", b"GIF89a", len(rows[0]), len(rows), 0xF6, 0, 0)
    table = b"".join(struct.pack(">I", c)[1:] for c in palette)
    image = struct.pack("<BHHHHB", 0x2C, 0, 0, len(rows[0]), len(rows), 0)
    return screen + table + image + b"\x07" + blocks + b"\0;"


def wine_environment():
    env = dict(os.environ, WINEDEBUG="-all", WINEARCH="win64",
               WINEPREFIX=os.path.join(WORK, "wineprefix"))
    env.pop("DISPLAY", None)
    return env


def windows(args):
    return ["wine", WINDOWS] + args


def linux(args):
    return [LINUX] + args


def run(command, cwd, stdin=None):
    if stdin is None:
        return subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                              env=wine_environment(), timeout=120)
    with open(os.path.join(cwd, stdin), "rb") as given:
        return subprocess.run(command, cwd=cwd, stdin=given, capture_output=True,
                              env=wine_environment(), timeout=120)


def files(folder):
    """Every file under folder and its bytes."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def fixtures(folder):
    def write(name, data):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)
    write("sheet16.bmp", bmp(sheet(0, 4)))
    write("sheet32.bmp", bmp(sheet(1, 3, 32)))
    write("sheet16.png", png(sheet(2, 2)))
    write("sheet16.gif", gif(sheet(3, 3)))
    write("ships.gif", gif(sheet(11, 2)))
    write("grid.bmp", bmp(sheet(4, 2, 16, 48)))
    write("gray.bmp", bmp([[[0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF][(x + y) % 4]
                            for x in range(16)] for y in range(16)]))
    write("short.bmp", bmp(sheet(5, 1)[:12]))
    write("not-a-picture.bmp", "bonjour\n")
    write("sub/pic.bmp", bmp(sheet(6, 1)))
    write("flags.txt", "--size 16\n--masked\n")
    write("gray.hex", "000000\n555555\nAAAAAA\nFFFFFF\n")
    # What the way back reads: the Linux program's own texts and bytes.
    for name, args in [("ship.s", ["--size", "16", "--masked"]),
                       ("ship.bin", ["--size", "16", "--masked", "--binary", "-o", "-"])]:
        write(name, subprocess.run(linux(args + ["sheet16.bmp"]), cwd=folder, check=True,
                                   capture_output=True).stdout)


# name, arguments, standard input
CASES = [
    ("16×16 unmasked", ["--size", "16", "sheet16.bmp"], None),
    ("16×16 masked, names, comment", ["--size", "16", "--masked", "--name", "ship", "--comment",
                                      "vaisseau é", "sheet16.bmp"], None),
    ("32×32 Graphlib", ["sheet32.bmp"], None),
    ("32×32 Genlib, size lines", ["--format", "genlib", "--size-lines", "sheet32.bmp"], None),
    ("PNG", ["--size", "16", "sheet16.png"], None),
    ("GIF", ["--size", "16", "--masked", "sheet16.gif"], None),
    ("hexadecimal", ["--size", "16", "--radix", "hex", "sheet16.bmp"], None),
    ("decimal", ["--radix", "dec", "sheet32.bmp"], None),
    ("GNU syntax", ["--syntax", "gnu", "--size", "16", "--masked", "sheet16.bmp"], None),
    ("C and header", ["--lang", "c", "--header", "out.h", "-o", "out.c", "--size", "16",
                      "sheet16.bmp"], None),
    ("raw binary to standard output", ["--binary", "-o", "-", "--size", "16", "--masked",
                                       "sheet16.bmp"], None),
    ("raw binary to a file", ["--binary", "-o", "out.bin", "--format", "genlib", "sheet32.bmp"],
     None),
    ("standard input", ["--size", "16", "-"], "sheet16.bmp"),
    ("argument file", ["@flags.txt", "sheet16.bmp"], None),
    ("reverse of a text", ["--reverse", "ship.s", "-o", "back.bmp"], None),
    ("reverse to standard output", ["--reverse", "--columns", "2", "-o", "-", "ship.s"], None),
    ("reverse of raw bytes", ["--reverse", "--binary", "--size", "16", "--masked", "ship.bin",
                              "-o", "back.bmp"], None),
    ("grid", ["--grid", "--size", "16", "--order", "columns", "grid.bmp"], None),
    ("shades", ["--size", "16", "--shades", "#000000,#555555,#AAAAAA,#FFFFFF", "gray.bmp"], None),
    ("several pictures", ["--size", "16", "sheet16.bmp", "sheet16.png", "sheet16.gif"], None),
    ("several pictures named after their files", ["--size", "16", "--name-from-file",
                                                  "sheet16.bmp", "ships.gif"], None),
    ("colours", ["--colours", "--size", "16", "sheet16.gif"], None),
    ("preview and depfile", ["--size", "16", "--preview", "view.png", "-M", "sub/out.d", "-MP",
                             "-o", "sub/out.s", "sub/pic.bmp"], None),
    ("depfile naming an argument file and a palette", ["@flags.txt", "--shades", "gray.hex", "-M",
                                                       "out.d", "-MP", "-o", "out.s", "gray.bmp",
                                                       "sub/pic.bmp"], None),
    ("two pictures with --grid", ["--grid", "--size", "16", "--skip-empty", "grid.bmp",
                                  "sheet16.bmp"], None),
    ("two pictures with --grid, --preview and --colours", ["--grid", "--size", "16", "--preview",
                                                          "view.png", "--colours", "grid.bmp",
                                                          "sheet16.png"], None),
    ("C header in a folder", ["--lang", "c", "--header", "sub/ships.h", "-o", "sub/ships.c",
                              "--size", "16", "--masked", "sheet16.bmp"], None),
    ("refused: -o on the picture", ["--size", "16", "-o", "./sheet16.bmp", "sheet16.bmp"], None),
    ("refused: -M on the argument file", ["@flags.txt", "-o", "x.s", "-M", "flags.txt",
                                          "sheet16.bmp"], None),
    ("refused: two outputs on one file", ["--size", "16", "-o", "x.s", "-M", "sub/../x.s",
                                          "sheet16.bmp"], None),
    ("help", ["--help"], None),
    ("version", ["--version"], None),
    ("refused: no such picture", ["--size", "16", "absent.bmp"], None),
    ("refused: a folder", ["--size", "16", "sub"], None),
    ("refused: not a picture", ["--size", "16", "not-a-picture.bmp"], None),
    ("warning: height not a multiple", ["--size", "16", "short.bmp"], None),
    ("refused: two pictures' names meet", ["--size", "16", "--name-from-file", "sheet16.bmp",
                                           "sheet16.png"], None),
    ("refused: bad option", ["--size", "17", "sheet16.bmp"], None),
    ("refused: a warning under --strict", ["--strict", "--size", "16", "short.bmp"], None),
    ("refused: -o in a missing folder", ["--size", "16", "-o", "nowhere/out.s", "sheet16.bmp"],
     None),
]


def setUpModule():
    # Wine makes its prefix on the first run and says so on standard error: made here, before the
    # runs whose messages count.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=wine_environment(), capture_output=True,
                   check=True, timeout=300)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ky-wine-test-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)


class SameAsLinux(Scratch):
    def test_every_case_gives_the_same_bytes_status_and_messages(self):
        fixtures(self.path("fixtures"))
        for name, args, stdin in CASES:
            with self.subTest(name):
                results = {}
                for system, command in (("linux", linux), ("windows", windows)):
                    folder = self.path(system, str(CASES.index((name, args, stdin))))
                    shutil.copytree(self.path("fixtures"), folder)
                    before = files(folder)
                    result = run(command(args), folder, stdin)
                    written = {k: v for k, v in files(folder).items() if before.get(k) != v}
                    results[system] = (result.returncode, result.stdout,
                                       result.stderr.decode().splitlines(), written)
                self.assertEqual(results["windows"], results["linux"])
                self.assertNotIn(b"\r\r\n", results["windows"][1])


class OnlyWindows(Scratch):
    def setUp(self):
        super().setUp()
        self.rows = sheet(7, 4)
        with open(self.path("sheet.bmp"), "wb") as f:
            f.write(bmp(self.rows))
        self.expected = subprocess.run(linux(["--size", "16", "sheet.bmp"]), cwd=self.dir,
                                       check=True, capture_output=True).stdout

    def read(self, *names):
        with open(self.path(*names), "rb") as f:
            return f.read()

    def test_unicode_names_in_a_cyrillic_folder(self):
        os.mkdir(self.path("Папка"))
        shutil.copy(self.path("sheet.bmp"), self.path("Папка", "planche é ü.bmp"))
        result = run(windows(["--size", "16", "-o", "Папка/sortie é.s", "--name-from-file",
                              "Папка/planche é ü.bmp"]), self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        linux_text = run(linux(["--size", "16", "--name-from-file", "Папка/planche é ü.bmp"]),
                         self.dir).stdout
        self.assertEqual(self.read("Папка", "sortie é.s"), linux_text)
        missing = ["--size", "16", "Папка/absent ü.bmp"]
        self.assertEqual(run(windows(missing), self.dir).stderr,
                         run(linux(missing), self.dir).stderr)

    def test_a_console_shows_the_messages_and_gets_no_raw_bytes(self):
        # Wine's console on a terminal: what the program writes there goes through the console,
        # which shows it in the terminal's UTF-8.
        def on_terminal(command):
            master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
            process = subprocess.Popen(command, cwd=self.dir, stdin=slave, stdout=slave,
                                       stderr=slave, env=wine_environment())
            os.close(slave)
            shown = b""
            while True:
                try:
                    piece = os.read(master, 65536)
                except OSError:
                    break
                if not piece:
                    break
                shown += piece
            os.close(master)
            text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\r", b"", shown).decode()
            return process.wait(timeout=30), [line for line in text.split("\n") if line]
        for args in (["--size", "16", "absent é ü.bmp"],
                     ["--binary", "--size", "16", "sheet.bmp"]):
            self.assertEqual(on_terminal(windows(args)), on_terminal(linux(args)), args)

    def test_backslashes_read_and_make_rules_with_slashes(self):
        os.mkdir(self.path("sub"))
        shutil.copy(self.path("sheet.bmp"), self.path("sub", "pic.bmp"))
        result = run(windows(["--size", "16", "-M", "sub\\out.d", "-o", "sub\\out.s",
                              "sub\\pic.bmp"]), self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("sub", "out.s"), self.expected)
        self.assertEqual(self.read("sub", "out.d"), b"sub/out.s: sub/pic.bmp\n")
        # Wine's Z: is the root of the Linux tree: a whole Windows path, drive and all.
        absolute = "Z:" + self.path("sub", "abs.s").replace("/", "\\")
        result = run(windows(["--size", "16", "-o", absolute, "sub\\pic.bmp"]), self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("sub", "abs.s"), self.expected)
        self.assertEqual(sorted(os.listdir(self.path("sub"))),
                         ["abs.s", "out.d", "out.s", "pic.bmp"])

    def test_an_output_on_an_input_is_refused_however_it_is_spelled(self):
        # NTFS and Wine find a name whatever its case: "SHEET.BMP" is the picture itself there,
        # as is "sub\\..\\sheet.bmp".
        with open(self.path("flags.txt"), "w") as f:
            f.write("--size 16\n")
        os.mkdir(self.path("sub"))
        before = files(self.dir)
        for args, output, refused in (
                (["-o", ".\\sheet.bmp"], ".\\sheet.bmp", "l'image « sheet.bmp »"),
                (["-o", "SHEET.BMP"], "SHEET.BMP", "l'image « sheet.bmp »"),
                (["-o", "sub\\..\\Sheet.bmp"], "sub\\..\\Sheet.bmp", "l'image « sheet.bmp »"),
                (["-o", "y.s", "-M", "FLAGS.TXT"], "FLAGS.TXT", "le fichier d'arguments « flags.txt »"),
                (["-o", "out.s", "-M", "OUT.S"], "OUT.S", "le fichier de -o « out.s »")):
            with self.subTest(args):
                result = run(windows(["@flags.txt"] + args + ["sheet.bmp"]), self.dir)
                self.assertEqual(result.returncode, 2)
                option = args[-2]
                verb = "écrirait dans" if refused.startswith("le fichier de") else "écrirait sur"
                self.assertEqual(result.stderr.decode().splitlines(), [
                    "ky-convert: %s: %s %s %s: indiquez un autre fichier à %s (voir ky-convert "
                    "--help)" % (output, option, verb, refused, option)])
                self.assertEqual(files(self.dir), before)

    def test_make_rules_name_every_file_read_with_slashes(self):
        os.mkdir(self.path("sub"))
        shutil.copy(self.path("sheet.bmp"), self.path("sub", "pic.bmp"))
        with open(self.path("sub", "flags.txt"), "w") as f:
            f.write("--size 16\nsub\\pic.bmp\n")
        with open(self.path("sub", "gray.hex"), "w") as f:
            f.write("FFFFFF\nC0C0C0\n808080\n000000\n")
        # Wine's Z: is the root of the Linux tree: a drive's colon is escaped as make reads it.
        absolute = "Z:" + self.path("sub", "gray.hex").replace("/", "\\")
        result = run(windows(["@sub\\flags.txt", "--shades", absolute, "-M", "sub\\out.d", "-MP",
                              "-o", "sub\\out.s"]), self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        palette = "Z\\:" + self.path("sub", "gray.hex")
        self.assertEqual(self.read("sub", "out.d").decode(),
                         "sub/out.s: sub/pic.bmp sub/flags.txt %s\n\n"
                         "sub/pic.bmp:\n\nsub/flags.txt:\n\n%s:\n" % (palette, palette))

    def test_a_c_header_in_a_folder_given_with_backslashes(self):
        os.mkdir(self.path("sub"))
        args = ["--lang", "c", "--size", "16", "--header", "sub/ships.h", "-o", "sub/ships.c",
                "sheet.bmp"]
        self.assertEqual(run(linux(args), self.dir).returncode, 0)
        expected = {name: self.read("sub", name) for name in ("ships.h", "ships.c")}
        self.assertIn(b'#include "ships.h"', expected["ships.c"])
        shutil.rmtree(self.path("sub"))
        os.mkdir(self.path("sub"))
        result = run(windows([arg.replace("/", "\\") for arg in args]), self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual({name: self.read("sub", name) for name in ("ships.h", "ships.c")},
                         expected)

    def test_o_replaces_an_existing_file_and_a_read_only_one(self):
        for name, mode in (("plain.s", 0o644), ("locked.s", 0o444)):
            with open(self.path(name), "w") as f:
                f.write("ancien\n")
            os.chmod(self.path(name), mode)
            result = run(windows(["--size", "16", "-o", name, "sheet.bmp"]), self.dir)
            self.assertEqual((result.returncode, result.stderr), (0, b""), name)
            self.assertEqual(self.read(name), self.expected, name)
            self.assertEqual(os.stat(self.path(name)).st_mode & 0o222 == 0, mode == 0o444, name)
        self.assertEqual(sorted(os.listdir(self.dir)), ["locked.s", "plain.s", "sheet.bmp"])

    def test_o_nul_is_written_to_never_replaced(self):
        result = run(windows(["--size", "16", "-o", "NUL", "sheet.bmp"]), self.dir)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(os.listdir(self.dir), ["sheet.bmp"])

    def test_a_target_another_program_holds_is_left_whole(self):
        holder_source = self.path("holder.c")
        with open(holder_source, "w") as f:
            f.write('#include <windows.h>\n#include <stdio.h>\n'
                    'int main(void) {\n'
                    '  HANDLE h = CreateFileA("held.s", GENERIC_READ, 0, NULL, OPEN_EXISTING,\n'
                    '                         0, NULL);\n'
                    '  if (h == INVALID_HANDLE_VALUE) return 1;\n'
                    '  puts("ready"); fflush(stdout); getchar(); return 0;\n}\n')
        subprocess.run(["x86_64-w64-mingw32-gcc", "-o", self.path("holder.exe"), holder_source],
                       check=True)
        with open(self.path("held.s"), "w") as f:
            f.write("ancien\n")
        holder = subprocess.Popen(["wine", self.path("holder.exe")], cwd=self.dir,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  env=wine_environment())
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"ready")
            result = run(windows(["--size", "16", "-o", "held.s", "sheet.bmp"]), self.dir)
        finally:
            holder.communicate(b"\n", timeout=30)
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, "ky-convert: held.s: ouvert dans un autre programme, il n'a pas "
                             "changé; fermez-le là puis relancez la commande\n"))
        self.assertEqual(self.read("held.s"), b"ancien\n")
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if "held" in n), ["held.s"])

    def test_nothing_is_left_beside_o_after_ctrl_c(self):
        # Wine turns SIGINT into the console's Ctrl+C event, as GenerateConsoleCtrlEvent would.
        with open(self.path("large.bmp"), "wb") as f:
            f.write(bmp(sheet(8, 1), 65536))
        full = subprocess.run(linux(["--size", "16", "large.bmp"]), cwd=self.dir, check=True,
                              capture_output=True).stdout
        start = time.monotonic()
        run(windows(["--size", "16", "-o", "timed.s", "large.bmp"]), self.dir)
        took = time.monotonic() - start
        interrupted = 0
        for step in range(1, 11):
            folder = self.path("run%d" % step)
            os.mkdir(folder)
            process = subprocess.Popen(windows(["--size", "16", "-o", "out.s", "../large.bmp"]),
                                       cwd=folder, env=wine_environment(),
                                       stderr=subprocess.DEVNULL)
            time.sleep(took * step / 11)
            process.send_signal(signal.SIGINT)
            status = process.wait(timeout=60)
            interrupted += status == CONTROL_C_EXIT
            left = files(folder)
            self.assertIn(left, ({}, {"out.s": full}), "status %d" % status)
        self.assertGreater(interrupted, 0, "no run was interrupted while writing")

    def test_watch_sees_a_save_and_a_burst_counts_once(self):
        err_path = self.path("watch.err")
        with open(err_path, "wb") as err:
            process = subprocess.Popen(windows(["--size", "16", "--watch", "-o", "out.s",
                                                "sheet.bmp"]), cwd=self.dir,
                                       env=wine_environment(), stderr=err)

        def results(count):
            deadline = time.time() + 20
            while time.time() < deadline:
                with open(err_path, encoding="utf-8") as f:
                    lines = [line for line in f.read().splitlines() if "out.s:" in line]
                if len(lines) >= count:
                    return lines
                time.sleep(0.1)
            return lines
        try:
            self.assertRegex(results(1)[0], r"out\.s: 4 sprites")
            # An editor's save: a new file renamed over the picture.
            with open(self.path("new.bmp"), "wb") as f:
                f.write(bmp(sheet(9, 5)))
            os.replace(self.path("new.bmp"), self.path("sheet.bmp"))
            self.assertRegex(results(2)[-1], r"out\.s: 5 sprites")
            # A script's burst of writes to the picture itself.
            data = bmp(sheet(10, 6))
            with open(self.path("sheet.bmp"), "wb") as f:
                for at in range(0, len(data), 1024):
                    f.write(data[at:at + 1024])
                    f.flush()
            self.assertRegex(results(3)[-1], r"out\.s: 6 sprites")
            time.sleep(1)
            self.assertEqual(len(results(3)), 3)
        finally:
            process.send_signal(signal.SIGINT)
            status = process.wait(timeout=30)
        self.assertEqual(status, 0)

    def watch(self, args):
        err = open(self.path("watch.err"), "wb")
        self.addCleanup(err.close)
        return subprocess.Popen(windows(["--size", "16", "--watch"] + args), cwd=self.dir,
                                env=wine_environment(), stderr=err)

    def watch_results(self, count):
        deadline = time.time() + 20
        while time.time() < deadline:
            with open(self.path("watch.err"), encoding="utf-8") as f:
                lines = [line for line in f.read().splitlines() if "out.s:" in line]
            if len(lines) >= count:
                return lines
            time.sleep(0.1)
        return lines

    def test_ctrl_c_ends_a_watch_mid_run_leaving_nothing_half_written(self):
        with open(self.path("large.bmp"), "wb") as f:
            f.write(bmp(sheet(8, 1), 8192))
        for delay in (0, 0.2, 0.4):
            with self.subTest(delay):
                process = self.watch(["-j", "1", "--preview", "view.png", "-o", "out.s",
                                      "large.bmp"])
                # The temporaries are named on Windows: the preview's is there through most of
                # the run.
                deadline = time.time() + 20
                while not any(n.startswith(".view.png.ky-") for n in os.listdir(self.dir)):
                    self.assertLess(time.time(), deadline)
                    time.sleep(0.01)
                time.sleep(delay)
                sent = time.monotonic()
                process.send_signal(signal.SIGINT)
                self.assertEqual(process.wait(timeout=30), 0)
                self.assertLess(time.monotonic() - sent, 1.0)
                self.assertEqual(sorted(n for n in os.listdir(self.dir) if n != "watch.err"),
                                 ["large.bmp", "sheet.bmp"])

    def test_a_watch_sees_saves_through_a_replaced_folder(self):
        os.mkdir(self.path("art"))
        shutil.copy(self.path("sheet.bmp"), self.path("art", "a.bmp"))
        process = self.watch(["-o", "out.s", "art\\a.bmp"])
        try:
            self.assertRegex(self.watch_results(1)[0], r"out\.s: 4 sprites")
            shutil.rmtree(self.path("art"))
            os.mkdir(self.path("art"))
            with open(self.path("art", "a.bmp"), "wb") as f:
                f.write(bmp(sheet(9, 5)))
            self.assertRegex(self.watch_results(2)[-1], r"out\.s: 5 sprites")
            with open(self.path("art", "a.bmp"), "wb") as f:
                f.write(bmp(sheet(10, 6)))
            self.assertRegex(self.watch_results(3)[-1], r"out\.s: 6 sprites")
        finally:
            process.send_signal(signal.SIGINT)
            status = process.wait(timeout=30)
        self.assertEqual(status, 0)


    def test_a_watch_names_the_output_whose_folder_vanished(self):
        os.mkdir(self.path("gen"))
        process = self.watch(["-o", "gen\\out.s", "sheet.bmp"])
        try:
            self.assertRegex(self.watch_results(1)[0], r"out\.s: 4 sprites")
            shutil.rmtree(self.path("gen"))
            with open(self.path("sheet.bmp"), "wb") as f:
                f.write(bmp(sheet(9, 5)))
            self.assertRegex(self.watch_results(2)[-1],
                             r"gen\\out\.s: échec, le fichier de -o n'a pas pu être écrit et le "
                             r"texte n'a pas changé; réglez ce que dit la ligne précédente, puis "
                             r"enregistrez l'image à nouveau$")
        finally:
            process.send_signal(signal.SIGINT)
            status = process.wait(timeout=30)
        self.assertEqual(status, 0)


class Package(unittest.TestCase):
    def test_the_zip_is_a_prefix_cmake_finds_the_program_in(self):
        folder = os.path.dirname(WINDOWS)
        zips = [name for name in os.listdir(folder) if name.endswith("-windows-x86_64.zip")]
        self.assertEqual(len(zips), 1, zips)
        with zipfile.ZipFile(os.path.join(folder, zips[0])) as archive:
            top = zips[0][:-len(".zip")] + "/"
            names = {name[len(top):] for name in archive.namelist() if not name.endswith("/")}
            module = "share/cmake/KyConvert/"
            self.assertEqual(names, {"bin/ky-convert.exe", "README.txt", "LICENSE.txt",
                                     "ky-convert.txt", module + "KyConvertConfig.cmake",
                                     module + "KyConvertConfigVersion.cmake"})
            with open(WINDOWS, "rb") as f:
                self.assertEqual(archive.read(top + "bin/ky-convert.exe"), f.read())
            config = archive.read(top + "share/cmake/KyConvert/KyConvertConfig.cmake").decode()
            self.assertIn('"${_ky_convert_prefix}/bin/ky-convert.exe"', config)
            manual = archive.read(top + "ky-convert.txt").decode()
            self.assertIn("--reverse", manual)
            # Text for Notepad: CR LF, no terminal's bold or underlining.
            for name in ("README.txt", "LICENSE.txt", "ky-convert.txt"):
                text = archive.read(top + name)
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
                self.assertNotRegex(text, rb"[\x08\x1b]", name)

    def test_only_windows_own_dlls(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", WINDOWS], check=True,
                              capture_output=True, text=True).stdout
        dlls = {line.split(":")[1].strip().lower() for line in dump.splitlines()
                if "DLL Name:" in line}
        self.assertTrue(dlls)
        self.assertLessEqual(dlls, {"kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll",
                                    "advapi32.dll", "ntdll.dll"})


if __name__ == "__main__":
    LINUX, WINDOWS, WORK = (os.path.abspath(arg) for arg in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
