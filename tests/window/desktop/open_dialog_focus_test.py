"""After "Ouvrir"'s dialog, however it was closed, Ky's window is active again, the focus is back
on "Ouvrir", and Tab walks on from there. Usage: open_dialog_focus_test.py KY SHEET.bmp"""

import pyatspi

import ky_desktop
from ky_desktop import click, find, key, type_text, visible_ky_windows

OUVRIR = ("push button", "Ouvrir")
# The stops that follow "Ouvrir" in the window's tab order.
AFTER_OUVRIR = [("push button", "Créer"), ("text", "Nombre de sprites"),
                ("text", "Nom du fichier"), ("radio button", "Sprite 32x32")]


class OpenDialogFocusTest(ky_desktop.KyTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(self.ky.tab_to(*OUVRIR), "Tab never reached Ouvrir")
        key("space")
        self.dialog = self.ky.wait_active("Open")
        self.assertIsNotNone(self.dialog, "the open dialog did not come up")
        self.desktop.wait_for(lambda: self.ky.focused() == ("text", "File name:"))

    def type_path_with_list_open(self):
        type_text(self.sheet_path)
        self.assertTrue(self.desktop.wait_for(lambda: visible_ky_windows() == 3),
                        "the completion list did not open")
        # A user reads the list before pressing Return; pressed at once, Return can reach the
        # dialog before the list has the keyboard.
        self.desktop.pump(1.0)

    def dialog_button(self, name):
        button = find(self.dialog, "push button", name)
        self.assertIsNotNone(button, name)
        return button

    def check_back_in_window(self, opened):
        window = self.ky.wait_active(ky_desktop.WINDOW_TITLE)
        self.assertIsNotNone(window, "the window is not active after the dialog")
        self.assertTrue(self.desktop.wait_for(lambda: self.ky.focused() == OUVRIR, 5),
                        f"the focus is on {self.ky.focused()}, not on Ouvrir")
        count = find(window, "text", "Nombre de sprites")
        self.assertEqual(ky_desktop.text_of(count), "Nombre de sprites: 3" if opened else "")
        self.assertEqual(self.ky.tab_walk(len(AFTER_OUVRIR)), AFTER_OUVRIR)
        self.assertTrue(ky_desktop.has_state(find(window, *AFTER_OUVRIR[-1]),
                                             pyatspi.STATE_FOCUSED))

    def test_return_with_the_completion_list_open(self):
        self.type_path_with_list_open()
        key("Return")
        self.check_back_in_window(opened=True)

    def test_return_after_the_list_is_closed(self):
        self.type_path_with_list_open()
        key("Escape")
        self.assertTrue(self.desktop.wait_for(lambda: visible_ky_windows() == 2))
        key("Return")
        self.check_back_in_window(opened=True)

    def test_double_click_on_the_file(self):
        entry = self.desktop.wait_for(
            lambda: find(self.dialog, "table cell", "sheet32.bmp") or
            find(self.dialog, "list item", "sheet32.bmp"))
        self.assertIsNotNone(entry, "sheet32.bmp is not listed")
        click(entry, double=True)
        self.check_back_in_window(opened=True)

    def test_cancel_button(self):
        click(self.dialog_button("Cancel"))
        self.check_back_in_window(opened=False)

    def test_escape(self):
        key("Escape")
        self.check_back_in_window(opened=False)


if __name__ == "__main__":
    OpenDialogFocusTest.main()
