"""What a screen reader meets in Ky's window: every control's role, name and description, and
the result of Ouvrir, Créer, Copier and Aide told as a notification while the focus stays on the
button. Usage: screen_reader_test.py KY SHEET32.bmp"""

import configparser
import os

import pyatspi

import ky_desktop
from ky_desktop import Ky, find, has_state, key, text_of, type_text, visible_ky_windows

AIDE = "Affiche l'aide du mode dans « Texte produit » (F1)"
# (role, name, description) of each object under the window, depth first, as Orca reads them.
CONTROLS = [
    ("progress bar", "Progression", "Avance d'un pas par pixel lu pendant la création"),
    ("panel", "Fichier", ""),
    ("push button", "Ouvrir", "Choisit l'image des sprites et la vérifie (Ctrl+O)"),
    ("scroll bar", "Sprite montré", "Numéro du sprite montré dans l'aperçu et choisi dans la liste"),
    ("filler", "Aperçu", "Le sprite choisi avec la barre de défilement, en taille réelle"),
    ("filler", "Fenêtre de l'aperçu", ""),
    ("filler", "Planche de sprites", ""),
    ("push button", "Créer", "Convertit les sprites en source assembleur dans « Texte produit »"),
    ("text", "Nombre de sprites", "Nombre de sprites de l'image ouverte"),
    ("text", "Nom du fichier", "Chemin de l'image ouverte"),
    ("radio button", "Sprite 32x32", "Sprites de 32 sur 32 pixels, pour Graphlib ou Genlib"),
    ("radio button", "Sprite 16x16", "Sprites de 16 sur 16 pixels, masqués ou non"),
    ("panel", "Description", ""),
    ("label", "Nom général:", ""),
    ("text", "Nom général", "Nom mis avant les données de chaque sprite, suivi de son numéro"),
    ("label", "Commentaire:", ""),
    ("text", "Commentaire", "Commentaire mis juste avant les données"),
    ("radio button", "Nommer par le nom général",
     "Chaque sprite prend le nom général suivi de son numéro"),
    ("radio button", "Nommer sprite par sprite",
     "Chaque sprite prend son nom dans la liste « Nom par sprite »"),
    ("label", "Nom par sprite:", ""),
    ("combo box", "Nom par sprite", "Nom du sprite montré; Entrée garde le nom tapé"),
    ("text", "Nom par sprite", ""),  # the combo box's own edit field
    ("panel", "Format", ""),
    ("radio button", "Graphlib", "Disposition du texte produit"),
    ("radio button", "Genlib", "Disposition du texte produit"),
    ("check box", "Taille", "Une ligne de taille avant chaque sprite 32x32"),
    ("panel", "Options", ""),
    ("push button", "Aide", AIDE),
    ("push button", "Quitter", "Ferme Ky (Ctrl+Q)"),
    ("push button", "Copier", "Copie « Texte produit » dans le presse-papiers"),
    ("panel", "Sprite", ""),
    ("text", "Texte produit", "Ce qu'Ouvrir, Créer et Aide donnent; Copier le copie"),
]


def named_objects(root):
    """(role, name, description) of every named object under root, depth first."""
    found = []
    for index in range(root.childCount):
        child = root.getChildAtIndex(index)
        if child is None:
            continue
        if child.name:
            found.append((child.getRoleName(), child.name, child.description))
        found.extend(named_objects(child))
    return found


class ScreenReaderTest(ky_desktop.KyTestCase):
    def notifications(self):
        return [name for kind, role, name, detail, _ in self.desktop.events
                if kind == "object:state-changed:showing" and role == "notification" and detail]

    def told(self, do, message, focus):
        """Runs do(); the screen reader receives message as a shown notification, and the focus
        is on focus afterwards, where the user left it."""
        before = len(self.desktop.events)
        do()
        heard = self.desktop.wait_for(lambda: self.notifications()[-1:] == [message], 10)
        received = self.desktop.events[before:]
        self.assertTrue(heard, f"not told {message!r}; received {received}")
        self.desktop.pump(0.3)
        self.assertEqual(self.ky.focused(), focus)
        if os.environ.get("KY_SHOW_EVENTS"):
            print(f"\n{message!r}:", *[event[:4] for event in received if event[1] != "?"],
                  sep="\n  ")

    def test_every_control_named_and_described(self):
        self.assertEqual(self.ky.window.getRoleName(), "frame")
        self.assertEqual(named_objects(self.ky.window), CONTROLS)

    def test_results_are_told(self):
        aide = ("push button", "Aide")
        self.assertEqual(self.ky.focused(), aide)
        self.told(lambda: key("F1"), "Aide affichée dans « Texte produit »", aide)

        ouvrir = ("push button", "Ouvrir")
        self.assertTrue(self.ky.tab_to(*ouvrir))

        def open_sheet():
            key("space")
            self.assertIsNotNone(self.ky.wait_active("Open"))
            self.desktop.wait_for(lambda: self.ky.focused() == ("text", "File name:"))
            type_text(self.sheet_path)
            self.desktop.wait_for(lambda: visible_ky_windows() == 3)
            key("Escape")
            self.desktop.wait_for(lambda: visible_ky_windows() == 2)
            key("Return")

        self.told(open_sheet, "Nombre de sprites: 3. Image valide.", ouvrir)

        creer = ("push button", "Créer")
        self.assertTrue(self.ky.tab_to(*creer))
        self.told(lambda: key("space"), "3 sprites créés", creer)

        copier = ("push button", "Copier")
        self.assertTrue(self.ky.tab_to(*copier))
        self.told(lambda: key("space"), "texte copié", copier)
        # Asked again, told again.
        self.told(lambda: key("space"), "texte copié", copier)

    # ky FILE opens it at start as "Ouvrir" would, in the 32×32 mode. (Said before a screen
    # reader knows the window, its notification may go unheard; the texts are there.)
    def test_file_on_the_command_line(self):
        self.ky.close()
        self.ky = Ky(self.desktop, self.program, self.folder, [self.sheet_path])
        self.addCleanup(self.ky.close)
        window = self.ky.window
        count = find(window, "text", "Nombre de sprites")
        self.assertTrue(self.desktop.wait_for(lambda: text_of(count) == "Nombre de sprites: 3"))
        self.assertEqual(text_of(find(window, "text", "Texte produit")), "Image valide.")
        self.assertEqual(text_of(find(window, "text", "Nom du fichier")), self.sheet_path)
        self.assertTrue(has_state(find(window, "radio button", "Sprite 32x32"), pyatspi.STATE_CHECKED))
        self.assertEqual(self.ky.focused(), ("push button", "Aide"))

    # "Open with Ky" in a file manager: the entry passes the file, names the picture types, and
    # its window class is the one the window has.
    def test_desktop_entry_fits_the_window(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(os.environ["KY_SOURCE_DIR"], "resources",
                                "io.github.kydevelopers.ky.desktop"), encoding="utf-8")
        fields = entry["Desktop Entry"]
        self.assertEqual(fields["Exec"], "ky %f")
        self.assertEqual(fields["MimeType"], "image/bmp;image/png;image/gif;")
        windows = ky_desktop.xdotool("search", "--onlyvisible", "--class",
                                     f"^{fields['StartupWMClass']}$").split()
        self.assertEqual(len(windows), 1)


if __name__ == "__main__":
    ScreenReaderTest.main()
