#!/usr/bin/env python3
"""ky-convert in a build, run with the real tools: a make project through @ files and depfiles whose
texts GNU as (m68k, --mri) assembles into the planes' bytes, a CMake project using the installed
module, and --watch seeing an editor's saves.

    build_tools_test.py KY_CONVERT BUILD_DIR TEST_CLASS
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

KY_CONVERT = ""
BUILD_DIR = ""

BLACK, WHITE, LIGHT, DARK, RED = 0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFF0000
# mask, dark, light of each shade; anything else is transparent
PLANES = {BLACK: (1, 1, 1), WHITE: (1, 0, 0), LIGHT: (1, 0, 1), DARK: (1, 1, 0)}


def sheet(seed, sprites, edge=16):
    """Rows of 0xRRGGBB, every shade and transparent somewhere, different per seed."""
    colours = [BLACK, WHITE, LIGHT, DARK, RED]
    return [[colours[(x * 7 + y * 3 + seed * 5 + (x ^ y)) % 5] for x in range(edge)]
            for y in range(sprites * edge)]


def bmp(rows):
    """A 24-bit bottom-up Windows bitmap."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("<BBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16) for c in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def masked16_bytes(rows):
    """What the 16×16 masked layout holds: per row the mask, dark and light words, big-endian."""
    out = b""
    for row in rows:
        for plane in range(3):
            word = 0
            for colour in row:
                word = word << 1 | PLANES.get(colour, (0, 0, 0))[plane]
            out += struct.pack(">H", word)
    return out


def run(args, cwd, check=True):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"{args} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


def assembled(source_path, cwd):
    """The .text bytes m68k GNU as in MRI mode makes of a source."""
    run(["m68k-linux-gnu-as", "--mri", "-o", "t.o", source_path], cwd)
    run(["m68k-linux-gnu-objcopy", "-O", "binary", "-j", ".text", "t.o", "t.bin"], cwd)
    with open(os.path.join(cwd, "t.bin"), "rb") as f:
        return f.read()


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ky-build-test-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def age(self, *names):
        """Puts the files an hour back, so that make sees what is written afterwards as newer."""
        past = time.time() - 3600
        for name in names:
            os.utime(self.path(name), (past, past))


# Three sheets, each with its flags beside it; "hero" is two pictures stacked.
SHEETS = {"ships": [("ships.bmp", 0, 3)], "hero": [("hero.bmp", 1, 2), ("hero_run.bmp", 2, 1)],
          "tiles": [("tiles.bmp", 3, 2)]}
MAKEFILE = """KY_CONVERT ?= ky-convert
SHEETS := ships hero tiles
all: $(SHEETS:=.s)
%.s: %.flags
\t$(KY_CONVERT) @$< -o $@ -M $*.d -MP
clean:
\trm -f $(SHEETS:=.s) $(SHEETS:=.d)
-include $(SHEETS:=.d)
"""


class MakeProject(Folder):
    def setUp(self):
        super().setUp()
        self.rows = {}
        for text, pictures in SHEETS.items():
            flags = "# " + text + "\n--size 16\n  --masked\n--name-from-file\n\n"
            for name, seed, sprites in pictures:
                self.rows[name] = sheet(seed, sprites)
                self.write(name, bmp(self.rows[name]))
                flags += name + "\n"
            self.write(text + ".flags", flags)
        self.write("Makefile", MAKEFILE)

    def make(self, check=True):
        return run(["make", "-j4", "KY_CONVERT=" + KY_CONVERT], self.dir, check)

    def test_builds_rebuilds_one_text_and_assembles_to_the_planes(self):
        self.make()
        # The @file is read too: editing it reruns the text.
        self.assertEqual(self.read("ships.d"),
                         b"ships.s: ships.bmp ships.flags\n\nships.bmp:\n\nships.flags:\n")
        self.assertEqual(self.read("hero.d"),
                         b"hero.s: hero.bmp hero_run.bmp hero.flags\n\nhero.bmp:\n\n"
                         b"hero_run.bmp:\n\nhero.flags:\n")
        for text, pictures in SHEETS.items():
            expected = b"".join(masked16_bytes(self.rows[name]) for name, _, _ in pictures)
            self.assertEqual(assembled(text + ".s", self.dir), expected, text)
        labels = [line for line in self.read("hero.s").decode().split("\r\n") if line.endswith(":")]
        self.assertEqual(labels, ["hero1:", "hero2:", "hero_run1:"])
        self.assertIn("Nothing to be done", self.make().stdout)

        names = [n for n in os.listdir(self.dir) if n.endswith((".s", ".d", ".bmp", ".flags"))]
        self.age(*names)
        os.utime(self.path("hero_run.bmp"))
        said = self.make().stdout
        self.assertIn("hero.s", said)
        self.assertNotIn("ships.s", said)
        self.assertNotIn("tiles.s", said)
        self.assertGreater(os.path.getmtime(self.path("hero.s")),
                           os.path.getmtime(self.path("ships.s")) + 1000)

    def test_a_picture_gone_from_its_flags_and_its_folder_rebuilds_the_text(self):
        self.make()
        # What -MP is for: the old depfile names a picture no longer there.
        self.write("hero.flags", "--size 16\n--masked\nhero.bmp\n")
        os.remove(self.path("hero_run.bmp"))
        self.make()
        self.assertEqual(self.read("hero.d"),
                         b"hero.s: hero.bmp hero.flags\n\nhero.bmp:\n\nhero.flags:\n")

    def test_a_deleted_sheet_fails_the_text_not_the_depfile(self):
        self.make()
        os.remove(self.path("ships.bmp"))
        result = self.make(check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn("No rule to make target", result.stderr)
        self.assertIn("ky-convert: ships.bmp:", result.stderr)
        self.assertIn("ships.s] Error 1", result.stderr)
        # The old text stays as it was: the failed run wrote nothing.
        self.assertTrue(os.path.exists(self.path("ships.s")))

    def test_names_make_cannot_otherwise_read_are_escaped(self):
        self.write("a b$#.bmp", bmp(sheet(0, 1)))
        self.write("Makefile", "all: out.s\nout.s:\n\t" + KY_CONVERT +
                   " --size 16 'a b$$#.bmp' -o out.s -M out.d -MP\n-include out.d\n")
        run(["make"], self.dir)
        self.assertEqual(self.read("out.d"), b"out.s: a\\ b$$\\#.bmp\n\na\\ b$$\\#.bmp:\n")
        self.assertIn("up to date", run(["make", "out.s"], self.dir).stdout)
        self.age("out.s", "out.d")
        self.assertIn("ky-convert", run(["make", "out.s"], self.dir).stdout)

    def test_each_name_is_one_prerequisite_or_refused_naming_its_character(self):
        # What make reads back of each name: the recipe writes $^ as make holds it.
        readable = ["a b", "#", "$", "%", "a]b", "a:b", "a|b", "x\\ y",
                    "x\\#", "a(b).png", "a~b", "fonc\u00e9", "a\\b", "a'b\"c`d"]
        refused = {"art.bmp;touch${IFS}PWNED": "« ; »", "a=b.png": "« = »", "x\\": "« \\ »",
                   "x ": "une espace", "~x": "« ~ »", "a(b)": "« ) »", "a\nb": "saut de ligne",
                   "a\tb": "tabulation", "?": "« ? »", "a*b": "« * »", "a[x]b": "« [ »"}
        makefile = "out:\n\t$(file >got,$^)@touch out\ninclude dep.d\n"
        for number, name in enumerate(readable + list(refused)):
            with self.subTest(name=name):
                folder = "case%d" % number
                self.write(folder + "/" + name, bmp(sheet(0, 1)))
                self.write(folder + "/axb", b"")  # what a glob would also take
                self.write(folder + "/Makefile", makefile)
                here = self.path(folder)
                result = run([KY_CONVERT, "--size", "16", "-o", "o.s", "-M", "dep.d", "-MT", "out",
                              "-MP", "--", name], here, check=False)
                if name in refused:
                    self.assertEqual(result.returncode, 2)
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertIn(refused[name], lines[0])
                    self.assertFalse(os.path.exists(os.path.join(here, "dep.d")))
                    continue
                self.assertEqual(result.returncode, 0, result.stderr)
                run(["make"], here)
                with open(os.path.join(here, "got"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), name + "\n")
                self.assertIn("up to date", run(["make"], here).stdout)
                os.remove(os.path.join(here, name))
                gone = run(["make"], here, check=False)
                self.assertEqual(gone.returncode, 0, gone.stderr)  # the -MP rule names it too
                self.assertEqual(sorted(os.listdir(here)),
                                 sorted(["Makefile", "axb", "dep.d", "got", "o.s", "out"]))


CMAKELISTS = """cmake_minimum_required(VERSION 3.16)
project(game NONE)
find_package(KyConvert REQUIRED)
ky_add_sprites(sprites OUTPUT ships.s SHEETS art/ships.bmp OPTIONS --size 16 --masked)
ky_add_sprites(sprites OUTPUT hero.s SHEETS art/hero.bmp art/hero_run.bmp
               OPTIONS --size 16 --masked --name-from-file)
"""


class CMakeProject(Folder):
    def test_configure_build_touch_rebuilds_only_that_text(self):
        root = self.path("root")
        env = dict(os.environ, DESTDIR=root)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr", "--component",
                        "ky-convert"], env=env, check=True, capture_output=True)
        for name, seed, sprites in [("ships.bmp", 0, 3), ("hero.bmp", 1, 2),
                                    ("hero_run.bmp", 2, 1)]:
            self.write("game/art/" + name, bmp(sheet(seed, sprites)))
        self.write("game/CMakeLists.txt", CMAKELISTS)
        generators = ["Unix Makefiles"] + (["Ninja"] if shutil.which("ninja") else [])
        for generator in generators:
            with self.subTest(generator=generator):
                build = self.path("build-" + generator.replace(" ", ""))
                run(["cmake", "-S", self.path("game"), "-B", build, "-G", generator,
                     "-DCMAKE_PREFIX_PATH=" + root + "/usr"], self.dir)
                run(["cmake", "--build", build], self.dir)
                expected = run([root + "/usr/bin/ky-convert", "--size", "16", "--masked",
                                "--name-from-file", "art/hero.bmp", "art/hero_run.bmp"],
                               self.path("game")).stdout
                with open(os.path.join(build, "hero.s")) as f:
                    self.assertEqual(f.read(), expected)
                ships = os.path.getmtime(os.path.join(build, "ships.s"))
                time.sleep(0.05)
                os.utime(self.path("game/art/hero_run.bmp"))
                said = run(["cmake", "--build", build, "--verbose"], self.dir).stdout
                self.assertIn("hero.s", said)
                self.assertNotIn("ky-convert: ships.s", said)
                self.assertEqual(os.path.getmtime(os.path.join(build, "ships.s")), ships)
                said = run(["cmake", "--build", build, "--verbose"], self.dir).stdout
                self.assertNotIn("ky-convert", said.replace("KyConvert", ""))

    def install(self):
        root = self.path("root")
        env = dict(os.environ, DESTDIR=root)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr", "--component",
                        "ky-convert"], env=env, check=True, capture_output=True)
        return root + "/usr"

    def generators(self):
        return ["Unix Makefiles"] + (["Ninja"] if shutil.which("ninja") else [])

    def test_folders_flags_palettes_and_a_dropped_sheet_settle(self):
        prefix = self.install()
        for name, seed, sprites in [("ships.bmp", 0, 3), ("hero.bmp", 1, 2),
                                    ("hero_run.bmp", 2, 1)]:
            self.write("game/art/" + name, bmp(sheet(seed, sprites)))
        self.write("game/ships.flags", "--size 16\n--masked\n")
        self.write("game/hero.flags", "--size 16\n--name-from-file\n")
        self.write("game/art/grays.hex", "ffffff\nc0c0c0\n808080\n000000\n")
        self.write("game/CMakeLists.txt", """cmake_minimum_required(VERSION 3.16)
project(game NONE)
find_package(KyConvert REQUIRED)
set(HERO art/hero.bmp art/hero_run.bmp CACHE STRING "")
ky_add_sprites(sprites OUTPUT gen/ships.s SHEETS art/ships.bmp OPTIONS @ships.flags)
ky_add_sprites(sprites OUTPUT gen/deep/hero.s SHEETS ${HERO}
               OPTIONS @hero.flags --shades art/grays.hex)
""")
        for generator in self.generators():
            self.write("game/art/hero_run.bmp", bmp(sheet(2, 1)))
            with self.subTest(generator=generator):
                build = self.path("build-" + generator.replace(" ", ""))
                configure = ["cmake", "-S", self.path("game"), "-B", build, "-G", generator,
                             "-DCMAKE_PREFIX_PATH=" + prefix]
                run(configure, self.dir)

                def made():
                    """The texts the build made again."""
                    said = run(["cmake", "--build", build], self.dir).stdout
                    return sorted(set(w for w in ("ships.s", "hero.s") if "ky-convert: " + w in said))

                self.assertEqual(made(), ["hero.s", "ships.s"])  # gen/deep made for it
                self.assertEqual(made(), [])
                for changed, text in [("ships.flags", "ships.s"), ("art/grays.hex", "hero.s"),
                                      ("art/hero_run.bmp", "hero.s")]:
                    time.sleep(0.05)
                    os.utime(self.path("game/" + changed))
                    self.assertEqual(made(), [text], changed)
                    self.assertEqual(made(), [], changed)
                # A sheet dropped from the list and from the folder: made once, then settled,
                # also after a clean.
                run(configure + ["-DHERO=art/hero.bmp"], self.dir)
                os.rename(self.path("game/art/hero_run.bmp"), self.path("hero_run.bmp"))
                self.assertEqual(made(), ["hero.s"])
                self.assertEqual(made(), [])
                run(["cmake", "--build", build, "--target", "clean"], self.dir)
                self.assertEqual(made(), ["hero.s", "ships.s"])
                self.assertEqual(made(), [])

    def test_odd_sheet_names_settle_or_are_refused_at_configure_time(self):
        prefix = self.install()
        names = ["a b.bmp", "a#b.bmp", "a$b.bmp", "a%b.bmp", "a:b.bmp", "a|b.bmp", "a(b).bmp",
                 "a=b.bmp", "a*b.bmp", "a'b.bmp", 'a"b.bmp', "a&b.bmp", "a~b.bmp", "a,b.bmp"]
        for name in names:
            self.write("game/art/" + name, bmp(sheet(0, 1)))
        self.write("game/size.flags", "--size 16\n")
        cases = [(name, generator, version, options) for name in names
                 for generator in self.generators() for version in ("3.16", "3.20")
                 for options in ("--size 16", "@../game/size.flags")]
        for number, (name, generator, version, options) in enumerate(cases):
            with self.subTest(name=name, generator=generator, version=version, options=options):
                folder = "game-%d" % number
                self.write(folder + "/CMakeLists.txt",
                           "cmake_minimum_required(VERSION %s)\nproject(game NONE)\n"
                           "find_package(KyConvert REQUIRED)\n"
                           "ky_add_sprites(sprites OUTPUT s.s SHEETS [[../game/art/%s]] "
                           "OPTIONS %s)\n" % (version, name, options))
                build = self.path("build-" + folder)
                configured = run(["cmake", "-S", self.path(folder), "-B", build, "-G",
                                  generator, "-DCMAKE_PREFIX_PATH=" + prefix], self.dir,
                                 check=False)
                # Only what CMake's rules, or (with an @ file) the dependency file, cannot hold.
                refusable = ":|" + ("#$%'\"&=*" if options.startswith("@") else "")
                if configured.returncode != 0:
                    self.assertTrue(any(c in name for c in refusable), configured.stderr)
                    self.assertIn("ky_add_sprites(sprites): ", configured.stderr)
                    self.assertIn(name, configured.stderr)
                    continue
                said = run(["cmake", "--build", build], self.dir).stdout
                self.assertIn("ky-convert: s.s", said)
                said = run(["cmake", "--build", build], self.dir).stdout
                self.assertNotIn("ky-convert: s.s", said)
                time.sleep(0.05)
                os.utime(self.path("game/art/" + name))
                self.assertIn("ky-convert: s.s", run(["cmake", "--build", build],
                                                     self.dir).stdout)


def big_bmp(sprites):
    """A top-down 16-pixel-wide bitmap of many sprites, made from one sprite's rows."""
    one = bmp(sheet(5, 1))[54:]
    rows = b"".join(one[(15 - y) * 48:(16 - y) * 48] for y in range(16)) * sprites
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 16, -16 * sprites, 1, 24, 0, len(rows), 2835, 2835, 0,
                       0)
    return header + info + rows


class Watch(Folder):
    def start(self, *options, pictures=("a.bmp", "b.bmp"), output="out.s", ignored=()):
        self.err = open(self.path("err.txt"), "w")

        def ignore():
            for number in ignored:
                signal.signal(number, signal.SIG_IGN)
        self.child = subprocess.Popen([KY_CONVERT, "--watch", "--size", "16", *options, *pictures,
                                       "-o", output], cwd=self.dir, stderr=self.err,
                                      stdout=subprocess.DEVNULL, preexec_fn=ignore)

    def said(self):
        with open(self.path("err.txt")) as f:
            return f.read()

    def ends_within_a_second(self, number):
        sent = time.monotonic()
        self.child.send_signal(number)
        status = self.child.wait(timeout=5)
        self.assertLess(time.monotonic() - sent, 1.0)
        return status

    def tearDown(self):
        if self.child.poll() is None:
            self.child.kill()
            self.child.wait()
        self.err.close()
        super().tearDown()

    def results(self):
        with open(self.path("err.txt")) as f:
            return [line for line in f.read().splitlines() if "out.s:" in line]

    def await_results(self, count):
        deadline = time.time() + 10
        while len(self.results()) < count and time.time() < deadline:
            time.sleep(0.02)
        self.assertEqual(len(self.results()), count, self.results())
        return self.results()[-1]

    def test_a_palette_saved_is_read_again(self):
        self.write("a.bmp", bmp(sheet(0, 1)))
        self.write("b.bmp", bmp(sheet(1, 2)))
        grays = "GIMP Palette\n#\n255 255 255\n192 192 192\n128 128 128\n0 0 0\n"
        self.write("shades.gpl", grays)
        self.start("--shades", "shades.gpl")
        self.assertIn("out.s: 3 sprites, 0 avertissement", self.await_results(1))
        self.assert_text(0)
        # Greens: the gray pictures read as nothing visible.
        greens = "GIMP Palette\n#\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n"
        self.write("shades.gpl", greens)
        self.assertRegex(self.await_results(2), r"out\.s: 3 sprites, [1-9]\d* avertissements?$")

    def test_three_saves_three_texts_a_damaged_one_keeps_the_last(self):
        self.write("a.bmp", bmp(sheet(0, 1)))
        self.write("b.bmp", bmp(sheet(1, 2)))
        self.start()
        self.assertRegex(self.await_results(1),
                         r"^ky-convert: \d\d:\d\d:\d\d: out\.s: 3 sprites, 0 avertissement$")
        # Rewritten in place.
        self.write("a.bmp", bmp(sheet(2, 1)))
        self.assertIn("out.s: 3 sprites", self.await_results(2))
        self.assert_text(2)
        # Saved by rename over it, as editors do.
        self.write("new.tmp", bmp(sheet(3, 2)))
        os.rename(self.path("new.tmp"), self.path("b.bmp"))
        self.await_results(3)
        self.assert_text(2, 3)
        # A burst of writes is one run.
        data = bmp(sheet(4, 1))
        with open(self.path("a.bmp"), "wb") as f:
            for i in range(0, len(data), 64):
                f.write(data[i:i + 64])
                f.flush()
                os.fsync(f.fileno())
        for _ in range(3):
            os.utime(self.path("a.bmp"))
            with open(self.path("a.bmp"), "ab"):
                pass
        self.await_results(4)
        time.sleep(0.4)
        self.assertEqual(len(self.results()), 4, self.results())
        self.assert_text(4, 3)
        good = self.read("out.s")
        # A damaged save: told, and the text stays.
        self.write("a.bmp", b"BM\x10\x00")
        line = self.await_results(5)
        self.assertIn("échec", line)
        self.assertEqual(self.read("out.s"), good)
        with open(self.path("err.txt")) as f:
            self.assertIn("ky-convert: a.bmp:", f.read())
        # Ctrl+C ends it cleanly.
        self.child.send_signal(signal.SIGINT)
        self.assertEqual(self.child.wait(timeout=5), 0)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.bmp", "b.bmp", "err.txt", "out.s"])

    def test_a_fifo_renamed_over_the_picture_is_refused_and_the_watch_goes_on(self):
        self.write("a.bmp", bmp(sheet(0, 1)))
        self.write("b.bmp", bmp(sheet(1, 2)))
        self.start()
        self.await_results(1)
        os.mkfifo(self.path("fifo"))
        os.rename(self.path("fifo"), self.path("a.bmp"))
        # Nothing blocks: no writer ever opens the pipe.
        self.assertIn("échec", self.await_results(2))
        self.assertIn("ky-convert: a.bmp: c'est un tube nommé, pas un fichier", self.said())
        self.write("new.tmp", bmp(sheet(2, 1)))
        os.rename(self.path("new.tmp"), self.path("a.bmp"))
        self.assertIn("out.s: 3 sprites", self.await_results(3))
        self.assert_text(2)

    def test_each_ending_signal_ends_it_mid_run_at_once_leaving_nothing_half_written(self):
        # A run of about a second at -j 1: the preview of many sprites.
        self.write("a.bmp", big_bmp(8192))
        self.write("b.bmp", bmp(sheet(1, 1)))
        start = time.monotonic()
        run([KY_CONVERT, "--size", "16", "-j", "1", "--preview", "view.png", "a.bmp", "b.bmp",
             "-o", "timed.s"], self.dir)
        took = time.monotonic() - start
        for name in ("timed.s", "view.png"):
            os.remove(self.path(name))
        for number, step in ((signal.SIGTERM, 0.3), (signal.SIGINT, 0.5), (signal.SIGHUP, 0.7)):
            with self.subTest(signal.Signals(number).name):
                self.start("-j", "1", "--preview", "view.png")
                time.sleep(took * step)
                self.assertEqual(self.ends_within_a_second(number), 0)
                self.err.close()
                self.assertEqual(self.results(), [])
                self.assertEqual(sorted(os.listdir(self.dir)), ["a.bmp", "b.bmp", "err.txt"])

    def test_signals_ignored_at_start_stay_ignored(self):
        # A first run of about a second at -j 1, the preview of many sprites: a signal mid-run.
        self.write("a.bmp", big_bmp(8192))
        for number in (signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                self.write("b.bmp", bmp(sheet(1, 2)))
                self.start("-j", "1", "--preview", "view.png", ignored=(number,))
                time.sleep(0.3)
                self.child.send_signal(number)
                self.assertIn("out.s: 8194 sprites", self.await_results(1))
                self.child.send_signal(number)
                self.write("b.bmp", bmp(sheet(2, 1)))
                self.assertIn("out.s: 8193 sprites", self.await_results(2))
                self.assertIsNone(self.child.poll())
                self.assertEqual(self.ends_within_a_second(signal.SIGTERM), 0)
                self.err.close()

    def test_saves_through_a_replaced_folder_are_seen(self):
        self.write("art/a.bmp", bmp(sheet(0, 1)))
        self.write("b.bmp", bmp(sheet(1, 2)))
        self.start(pictures=("art/a.bmp", "b.bmp"))
        self.await_results(1)
        # Replaced at once, as a checkout or an unpacked archive does it.
        shutil.rmtree(self.path("art"))
        self.write("art/a.bmp", bmp(sheet(2, 1)))
        self.await_results(2)
        self.assert_text(2)
        # Gone for a while: said, then seen again when it is back.
        shutil.rmtree(self.path("art"))
        deadline = time.time() + 5
        while "art/a.bmp: son dossier a disparu" not in self.said() and time.time() < deadline:
            time.sleep(0.02)
        self.assertIn("ky-convert: art/a.bmp: son dossier a disparu, ses enregistrements ne sont "
                      "plus vus; recréez le dossier et la surveillance reprendra", self.said())
        self.write("art/a.bmp", bmp(sheet(3, 1)))
        self.assertIn("out.s: 3 sprites", self.await_results(3))
        self.assert_text(3)
        self.write("art/a.bmp", bmp(sheet(4, 1)))
        self.await_results(4)
        self.assert_text(4)

    def test_saves_through_a_symbolic_link_into_another_folder_are_seen(self):
        self.write("other/real.bmp", bmp(sheet(0, 1)))
        os.symlink("other/real.bmp", self.path("a.bmp"))
        self.write("b.bmp", bmp(sheet(1, 2)))
        self.start()
        self.await_results(1)
        # The editor saves the file the link names, by rename in its own folder.
        self.write("other/new.tmp", bmp(sheet(2, 1)))
        os.rename(self.path("other/new.tmp"), self.path("other/real.bmp"))
        self.await_results(2)
        self.assert_text(2)
        # The link turned to another folder's file: that one's saves count from then on.
        self.write("third/real.bmp", bmp(sheet(3, 1)))
        os.symlink("third/real.bmp", self.path("link.tmp"))
        os.rename(self.path("link.tmp"), self.path("a.bmp"))
        self.await_results(3)
        self.assert_text(3)
        self.write("third/real.bmp", bmp(sheet(4, 1)))
        self.await_results(4)
        self.assert_text(4)

    def test_a_failed_run_names_what_failed(self):
        self.write("a.bmp", bmp(sheet(0, 1)))
        self.write("b.bmp", bmp(sheet(1, 2)))
        grays = "GIMP Palette\n#\n255 255 255\n192 192 192\n128 128 128\n0 0 0\n"
        self.write("shades.gpl", grays)
        os.mkdir(self.path("gen"))
        os.mkdir(self.path("deps"))
        self.start("--shades", "shades.gpl", "-M", "deps/out.d", output="gen/out.s")
        self.await_results(1)
        head = r"^ky-convert: \d\d:\d\d:\d\d: gen/out\.s: échec, "
        for what, spoil, line, mend in (
                ("-o's folder", lambda: shutil.rmtree(self.path("gen")),
                 head + r"le fichier de -o n'a pas pu être écrit et le texte n'a pas changé; "
                 r"réglez ce que dit la ligne précédente, puis enregistrez l'image à nouveau$",
                 lambda: os.mkdir(self.path("gen"))),
                ("-M's folder", lambda: shutil.rmtree(self.path("deps")),
                 head + r"le fichier de -M n'a pas pu être écrit",
                 lambda: os.mkdir(self.path("deps"))),
                ("the palette", lambda: self.write("shades.gpl", "GIMP Palette\n"),
                 head + r"le texte n'a pas changé; corrigez la palette et enregistrez-la à "
                 r"nouveau$", lambda: self.write("shades.gpl", grays)),
                ("the picture", lambda: self.write("a.bmp", b"BM\x10\x00"),
                 head + r"le texte n'a pas changé; corrigez l'image et enregistrez-la à nouveau$",
                 lambda: self.write("a.bmp", bmp(sheet(0, 1))))):
            with self.subTest(what):
                count = len(self.results())
                spoil()
                time.sleep(0.05)
                self.write("b.bmp", bmp(sheet(1, 2)))
                self.assertRegex(self.await_results(count + 1), line)
                mend()
                self.write("b.bmp", bmp(sheet(1, 2)))
                self.assertIn("gen/out.s: 3 sprites", self.await_results(count + 2))

    def assert_text(self, seed_a, seed_b=1):
        """out.s holds the text of a.bmp's sprite drawn from seed_a above b.bmp's two."""
        self.assertEqual(self.read("out.s").replace(b"\r\n", b"\n"),
                         self.read_expected(seed_a, seed_b, 2))

    def read_expected(self, seed_a, seed_b, sprites_b):
        self.write("xa.bmp", bmp(sheet(seed_a, 1)))
        self.write("xb.bmp", bmp(sheet(seed_b, sprites_b)))
        text = run([KY_CONVERT, "--size", "16", "xa.bmp", "xb.bmp"], self.dir).stdout
        os.remove(self.path("xa.bmp"))
        os.remove(self.path("xb.bmp"))
        return text.encode()


if __name__ == "__main__":
    KY_CONVERT, BUILD_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], sys.argv[3]], verbosity=1)
