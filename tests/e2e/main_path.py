"""The main path of the installed application, driven as a user drives it.

Usage (inside run-e2e.sh's session): main_path.py <program folder> <scratch folder>
Each step works by accessible role and name only, then checks what the
application wrote and that it is still running; every window met on the way
must name every control a user can reach.
"""
import csv
import os
import re
import subprocess
import sys
import traceback
import zipfile
import xml.etree.ElementTree as ElementTree

import atspi
from atspi import Failure

FirstPassword = "NUMMOTECA"
NewPassword = "Banconote-1946"
ArchiveName = "Europa"

# Cards as a collector types them: field caption -> text.
Cards = [
    {"Denominazione banconota": "500 Lire Aretusa", "Tipologia": "Biglietto di Stato",
     "Paese di emissione": "Italia", "Serie": "A 123456 B", "Anno di emissione": "1967",
     "Valore stimato": "25,00", "Stato di conservazione": "BB", "Note": "Firma Carli"},
    {"Denominazione banconota": "100 Francs Delacroix", "Tipologia": "Biglietto di banca",
     "Paese di emissione": "Francia", "Serie": "X.001", "Anno di emissione": "1979",
     "Valore stimato": "12,50", "Stato di conservazione": "FDS"},
]
ForSale = 2  # the number of the card marked for sale
# Entered with photos after the backup, and gone again with the restore.
LaterCard = {"Denominazione banconota": "10 Mark Gauss", "Tipologia": "Biglietto di banca",
             "Paese di emissione": "Germania", "Serie": "AA 1234567 A", "Anno di emissione": "1991",
             "Valore stimato": "9,00", "Stato di conservazione": "SPL"}
# Rows of the spreadsheet file to import, under the editor's captions.
Imported = [
    {"Denominazione banconota": "1000 Lire Verdi", "Tipologia": "Biglietto di banca",
     "Paese di emissione": "Italia", "Anno di emissione": "1969", "Valore stimato": "8,00",
     "Stato di conservazione": "MB", "Note": "Serie sostitutiva, rara"},
    {"Denominazione banconota": "5 Pesetas Alfonso XIII", "Tipologia": "Biglietto di banca",
     "Paese di emissione": "Spagna", "Anno di emissione": "1935", "Valore stimato": "40,00",
     "Stato di conservazione": "BB"},
]
# The pictures loaded as the first card's photos, and their colours.
Photos = {"fronte": ("steelblue", (70, 130, 180)), "retro": ("darkkhaki", (189, 183, 107))}


def plain(text):
    """A message's text as written: without the breaks the box adds to wrap paths."""
    return (text or "").replace("\u200b", "").replace("\r\n", "\n")


def words(text):
    return " ".join(text.split())


class Run:
    def __init__(self, program_folder, scratch):
        self.folder = program_folder
        self.scratch = scratch
        os.makedirs(scratch, exist_ok=True)
        self.app = atspi.Application(program_folder, os.path.join(scratch, "stderr.txt"))
        self.backup = None  # (date, time) of the backup made
        self.backed_up = None  # the archive's bytes in that backup

    def path(self, name):
        return os.path.join(self.scratch, name)

    @property
    def archive(self):
        return os.path.join(self.folder, ArchiveName + ".nmt")

    # Every window met gets its names checked, as it is at the time.
    def met(self, window):
        unnamed = self.app.unnamed(window)
        if unnamed:
            raise Failure(f"window \"{window.name.strip()}\" has controls without a name: {', '.join(unnamed)}")
        return window

    def window(self, title):
        return self.met(self.app.window(title))

    def dialog(self, holding):
        """The dialog on screen that holds a field named holding: one of Qt's own, whose title varies."""
        return self.met(self.app.wait(lambda: next((w for w in self.app.windows() if w.getRoleName() == "dialog"
                                                    and self.app.has(w, "text", holding)), None),
                                      f"dialog with the field \"{holding}\""))

    def button(self, window, name):
        self.app.press(self.app.find(window, "push button", name))

    def field(self, window, name, text, role="text"):
        self.app.type_into(self.app.find(window, role, name), text)

    def message(self, text, answer="OK"):
        """Answers the message box on screen, which must say text, with the button answer."""
        box = self.met(self.app.wait(lambda: next((w for w in self.app.windows() if w.getRoleName() == "alert"),
                                                  None), f"message \"{text}\""))
        said = [plain(n.name) for n in atspi.descendants(box) if n.getRoleName() == "label" and n.name]
        if text not in said:
            raise Failure(f"the message says {said} instead of \"{text}\"")
        self.button(box, answer)
        self.app.closed(box)

    def choose_file(self, path, field="Nome del file"):
        """Answers the file dialog on screen with path, typed into its field."""
        dialog = self.dialog(field)
        # The dialog cuts a path into the folder it shows to the file's name, as it selects the file there.
        self.app.type_into(self.app.find(dialog, "text", field), path, also=[os.path.basename(path)])
        # The list of completions the typing opens may take a Return for itself.
        for _ in range(3):
            self.app.key("Return")
            if self.app.poll(lambda: not atspi.showing(dialog), 10):
                return
        self.app.closed(dialog)

    def print_to_pdf(self, path):
        """Answers the print dialog on screen by printing into the PDF file path; gives the PDF's text."""
        dialog = self.dialog("File di output")
        self.app.find(dialog, "combo box", "Stampa su file (PDF)")
        self.field(dialog, "File di output", path)
        self.button(dialog, "Stampa")
        self.app.closed(dialog)
        self.app.wait(lambda: os.path.isfile(path), f"PDF file {path}")
        out = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True)
        return out.stdout

    def cli(self, *arguments):
        """What the command-line companion says, with the password given as a script does."""
        password_file = self.path("password")
        with open(password_file, "w") as f:
            f.write(NewPassword + "\n")
        os.chmod(password_file, 0o600)
        out = subprocess.run([os.path.join(self.folder, "nummoteca-cli"), "--folder", self.folder,
                              "--password-file", password_file, *arguments],
                             capture_output=True, text=True, env=dict(os.environ, LANG="C.UTF-8"))
        if out.returncode != 0:
            raise Failure(f"nummoteca-cli {' '.join(arguments)}: exit {out.returncode}\n{out.stdout}{out.stderr}")
        return out.stdout

    def check_cards(self, cards, first=1):
        """The archive holds cards from number first on, and is sound."""
        for number, card in enumerate(cards, start=first):
            shown = self.cli("show", ArchiveName, str(number))
            fields = dict(line.split(": ", 1) for line in shown.splitlines())
            for caption, text in card.items():
                # The value's caption ends with the euro sign.
                if fields.get(caption, "").removeprefix("€ ") != text:
                    raise Failure(f"card {number} does not hold {caption} \"{text}\":\n{shown}")
            if fields["In vendita"] != ("Sì" if number == ForSale else "No"):
                raise Failure(f"card {number} is wrongly marked for sale or not:\n{shown}")
        self.cli("check", ArchiveName)

    def check_count(self, count):
        size = os.path.getsize(self.archive)
        if size != count * 3555:
            raise Failure(f"the archive has {size} bytes, not the {count} cards expected")

    def check_photo(self, side, number):
        letter = "A" if side == "fronte" else "B"
        path = os.path.join(self.folder, "Foto_Banconote", f"{ArchiveName}_Foto_{letter}_{number}.jpg")
        if not os.path.isfile(path):
            raise Failure(f"no photo file {path}")
        # The mean colour of the picture, which JPEG keeps within a few steps.
        mean = subprocess.run(["convert", path, "-scale", "1x1!", "-format", "%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],"
                               "%[fx:int(255*b+.5)]", "info:"], capture_output=True, text=True, check=True).stdout
        colour = tuple(int(c) for c in mean.split(","))
        wanted = Photos[side][1]
        if any(abs(a - b) > 8 for a, b in zip(colour, wanted)):
            raise Failure(f"the photo {path} has the colour {colour}, not {wanted}")

    def shown_card(self, editor):
        return self.app.text(self.app.find(editor, "text", "Denominazione banconota"))

    def showing_card(self, editor, card):
        self.app.wait(lambda: self.shown_card(editor) == card["Denominazione banconota"],
                      f"card \"{card['Denominazione banconota']}\" in the editor")

    # The steps.
    def log_in(self, password):
        login = self.window("Autenticazione")
        self.field(login, "Password", password, role="password text")
        self.button(login, "OK")
        # Only the right password, as typed, leads on to the launcher.
        self.window("Nummoteca")

    def change_password(self):
        login = self.window("Autenticazione")
        self.button(login, "Cambia password")
        change = self.window("Cambia password")
        self.field(change, "Vecchia password", FirstPassword, role="password text")
        self.field(change, "Nuova password", NewPassword, role="password text")
        self.field(change, "Conferma nuova password", NewPassword, role="password text")
        self.button(change, "OK")
        # Said only when the old password typed was the right one and both new ones match.
        self.message("Modifica della password completata con successo.")
        self.app.closed(change)

    def create_archive(self):
        launcher = self.window("Nummoteca")
        self.button(launcher, "Crea nuovo archivio")
        create = self.window("Creazione archivio banconote")
        self.field(create, "Nome dell'archivio", ArchiveName)
        self.button(create, "Applica e chiudi")
        self.message("Il file relativo al nuovo archivio di banconote è stato creato con successo.\n\n"
                     "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti.")
        self.app.gone("Creazione archivio banconote")
        if not os.path.isfile(self.archive) or os.path.getsize(self.archive) != 0:
            raise Failure(f"no empty archive file {self.archive}")

    def choose_archive(self):
        """The archive chooser, opened from the launcher, with the archive selected."""
        launcher = self.window("Nummoteca")
        self.button(launcher, "Apri archivio esistente")
        chooser = self.window("Apertura archivio banconote")
        self.app.select(self.app.find(chooser, "list", "Archivi di banconote"), ArchiveName)
        return chooser

    def open_archive(self):
        self.button(self.choose_archive(), "Apri archivio")
        self.window("Archivio Banconote")

    def close_archive(self):
        self.button(self.window("Archivio Banconote"), "Esci")
        self.window("Nummoteca")

    def photo(self, side):
        path = self.path(f"{side}.jpg")
        subprocess.run(["convert", "-size", "1600x800", f"xc:{Photos[side][0]}", path], check=True)
        return path

    def enter_card(self, card, for_sale=False, photos=()):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Nuova scheda")
        for caption, text in card.items():
            self.field(editor, caption, text)
        if for_sale:
            self.app.toggle(self.app.find(editor, "check box", "In vendita"))
        for side in photos:
            self.button(editor, f"Carica foto del {side}")
            self.choose_file(self.photo(side))
        self.button(editor, "Salva scheda")
        self.message("La scheda corrente è stata inserita in archivio.")

    def read_back(self):
        self.check_count(2)
        self.check_cards(Cards)
        for side in Photos:
            self.check_photo(side, 1)

    def browse(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Prima scheda")
        self.showing_card(editor, Cards[0])
        self.button(editor, "Scheda successiva")
        self.showing_card(editor, Cards[1])

    def recall(self, window, line_start, card):
        """Recalls the listed card whose line starts with line_start into the editor, from the keyboard."""
        listing = self.app.find(window, "list", "Elenco delle schede")
        self.app.select(listing, line_start)
        self.app.focus(listing)
        self.app.key("Return")
        self.app.closed(window)
        self.showing_card(self.window("Archivio Banconote"), card)

    def search(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Trova schede")
        finder = self.window("Trova banconote in archivio")
        self.field(finder, "Paese di emissione", "ital")
        self.button(finder, "Cerca")
        self.recall(finder, Cards[0]["Denominazione banconota"], Cards[0])

    def for_sale(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Banconote in vendita")
        card = Cards[ForSale - 1]
        self.recall(self.window("Riepilogo banconote in vendita"), card["Denominazione banconota"], card)

    def print_card(self):
        editor = self.window("Archivio Banconote")
        card = Cards[ForSale - 1]
        self.showing_card(editor, card)
        self.button(editor, "Stampa scheda")
        printing = self.window("Stampa documento")
        self.button(printing, "Stampa")
        text = words(self.print_to_pdf(self.path("scheda.pdf")))
        self.app.closed(printing)
        for caption, value in card.items():
            if words(value) not in text:
                raise Failure(f"the printed card lacks {caption} \"{value}\":\n{text}")

    def print_list(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Banconote in vendita")
        summary = self.window("Riepilogo banconote in vendita")
        lines = [item.name for item in atspi.children(self.app.find(summary, "list", "Elenco delle schede"))]
        if len(lines) != 1 or not lines[0].startswith(Cards[ForSale - 1]["Denominazione banconota"]):
            raise Failure(f"the for-sale list shows {lines}")
        self.button(summary, "Stampa")
        text = words(self.print_to_pdf(self.path("in-vendita.pdf")))
        for line in ["Riepilogo banconote in vendita"] + lines:
            if words(line) not in text:
                raise Failure(f"the printed list lacks \"{line}\":\n{text}")
        self.button(summary, "Chiudi")
        self.app.closed(summary)

    def gallery(self):
        """The gallery's cells, its filter, a catalogue of what it shows and a recall from it."""
        editor = self.window("Archivio Banconote")
        self.button(editor, "Galleria")
        gallery = self.window("Galleria delle banconote")
        grid = self.app.find(gallery, "list", "Foto delle schede")
        cells = [" · ".join([str(number), card["Denominazione banconota"], card["Anno di emissione"],
                             card["Paese di emissione"]]) for number, card in enumerate(Cards, start=1)]
        shown = lambda: [item.name for item in atspi.children(grid)]
        self.app.wait(lambda: shown() == cells, lambda: f"the cells {cells} in the gallery, which shows {shown()}")
        self.field(gallery, "Filtro", "fran")
        self.app.wait(lambda: shown() == cells[1:], lambda: f"the filtered cell in the gallery, which shows {shown()}")

        self.button(gallery, "Stampa catalogo")
        options = self.window("Stampa catalogo")
        self.button(options, "Stampa")
        text = words(self.print_to_pdf(self.path("catalogo.pdf")))
        self.app.closed(options)
        card = Cards[1]
        for line in ["Numero di schede: 1", "Valore stimato complessivo: € 12,50", "Pagina 1 di 2",
                     card["Denominazione banconota"], card["Serie"], "In vendita: Sì", "Pagina 2 di 2"]:
            if words(line) not in text:
                raise Failure(f"the catalogue lacks \"{line}\":\n{text}")

        self.field(gallery, "Filtro", "")
        self.app.select(grid, cells[0])
        self.app.focus(grid)
        self.app.key("Return")
        self.showing_card(editor, Cards[0])
        self.button(gallery, "Chiudi")
        self.app.closed(gallery)

    def export(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Esporta archivio")
        window = self.window("Esporta archivio banconote in Excel")
        self.button(window, "Esporta in Microsoft Excel")
        self.message("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di schede "
                     "presenti in archivio.\n\nSi vuole esportare i dati adesso?", "Sì")
        self.message("Le schede in archivio sono state esportate con successo.\n\nSi vuole aprire il file di Excel?",
                     "No")
        for command, kind, name, opened in [("Esporta CSV", "in formato CSV", "schede.csv", "il file CSV"),
                                            ("Esporta Excel", "in Excel", "schede.xlsx", "il file di Excel")]:
            self.button(window, command)
            self.message(f"L'esportazione dei dati {kind} può richiedere diversi minuti a seconda del numero di "
                         "schede presenti in archivio.\n\nSi vuole esportare i dati adesso?", "Sì")
            self.choose_file(self.path(name))
            self.message(f"Le schede in archivio sono state esportate con successo.\n\nSi vuole aprire {opened}?",
                         "No")
        self.button(window, "Esci")
        self.app.closed(window)

        with open(self.path("schede.csv"), encoding="utf-8-sig", newline="") as f:
            self.check_rows("CSV", list(csv.reader(f)))
        self.check_rows("xlsx", xlsx_rows(self.path("schede.xlsx")))
        with open(os.path.join(self.folder, "Archivio_Banconote.xls"), encoding="cp1252") as f:
            xls = f.read()
        for card in Cards:
            for value in card.values():
                if f">{value}<" not in xls:
                    raise Failure(f"Archivio_Banconote.xls lacks \"{value}\"")
        # The companion writes the same bytes as the window.
        for name, kind in [(os.path.join(self.folder, "Archivio_Banconote.xls"), "xls"),
                           (self.path("schede.csv"), "csv")]:
            again = self.path("again." + kind)
            self.cli("export", ArchiveName, "--format", kind, "--out", again)
            if read_bytes(again) != read_bytes(name):
                raise Failure(f"{name} differs from the companion's export")

    def check_rows(self, kind, rows):
        """A header row, then one row per card with all of its texts."""
        if len(rows) != 1 + len(Cards) or rows[0][0] != "Denominazione banconota":
            raise Failure(f"the {kind} file holds {rows}")
        for card, row in zip(Cards, rows[1:]):
            missing = [value for value in card.values() if value not in row]
            if missing:
                raise Failure(f"the {kind} row {row} lacks {missing}")

    def statistics(self):
        editor = self.window("Archivio Banconote")
        self.button(editor, "Statistiche")
        window = self.window(f"Statistiche - {ArchiveName}")
        for caption, figure in [("Schede in archivio", "2"), ("Schede in vendita", "1"),
                                ("Valore stimato totale", "€ 37,50"), ("Valore stimato in vendita", "€ 12,50")]:
            shown = self.app.wait(lambda: self.figure(window, caption), f"figure \"{caption}\"")
            if shown != figure:
                raise Failure(f"the statistics show {caption} {shown}, not {figure}")
        # A screen reader reads each chart's bars in its description.
        chart = "Schede per decennio di emissione"
        read = [n.description for n in atspi.descendants(window) if n.name == chart and n.description]
        if not read or read[0] != "1960-1969: 1 scheda; 1970-1979: 1 scheda":
            raise Failure(f"the chart \"{chart}\" reads {read}")
        self.button(window, "Chiudi")
        self.app.closed(window)

    def figure(self, window, caption):
        """The text of the label after the caption, once it is filled."""
        labels = [n.name for n in atspi.descendants(window) if n.getRoleName() == "label"]
        if caption in labels:
            following = labels[labels.index(caption) + 1:]
            return following[0] if following and following[0] else None
        return None

    def back_up(self):
        launcher = self.window("Nummoteca")
        self.button(launcher, "Copie di sicurezza")
        window = self.window("Copie di sicurezza")
        self.button(window, "Crea copia ora")
        self.message("La copia di sicurezza è stata creata con successo.")
        # The new copy comes selected: date, time, archives, banknotes, size, and no note.
        row = self.app.selected(self.app.find(window, "table", "Elenco delle copie di sicurezza"))
        if len(row) != 6 or row[2:4] != ["1", str(len(Cards + Imported))] or row[5]:
            raise Failure(f"the new backup reads {row}")
        self.backup = row[0], row[1]
        self.backed_up = read_bytes(self.archive)
        self.save_copy_elsewhere(window)
        self.button(window, "Chiudi")
        self.app.closed(window)

    def enter_later_card(self):
        self.open_archive()
        self.enter_card(LaterCard, photos=Photos)
        self.check_count(len(Cards + Imported) + 1)
        self.check_cards([LaterCard], first=len(Cards + Imported) + 1)
        self.close_archive()

    def save_copy_elsewhere(self, window):
        """Saves the selected backup into another folder, as onto an external disk."""
        elsewhere = self.path("disco esterno")
        os.makedirs(elsewhere)
        self.button(window, "Salva la copia scelta in un'altra cartella")
        self.choose_file(elsewhere, field="Cartella")
        saved = os.path.join(elsewhere, os.listdir(elsewhere)[0]) if os.listdir(elsewhere) else elsewhere
        self.message(f"La copia di sicurezza è stata salvata e verificata in \"{saved}\".")
        original = os.path.join(self.folder, "Backup", os.path.basename(saved))
        if os.listdir(elsewhere) != [os.path.basename(saved)] or read_bytes(saved) != read_bytes(original):
            raise Failure(f"{elsewhere} holds {os.listdir(elsewhere)}, not a copy of the backup")

    def restore(self):
        launcher = self.window("Nummoteca")
        self.button(launcher, "Copie di sicurezza")
        window = self.window("Copie di sicurezza")
        date, hour = self.backup
        self.app.select(self.app.find(window, "table", "Elenco delle copie di sicurezza"), hour)
        self.button(window, "Ripristina")
        self.message(f"Si sta per riportare la collezione allo stato della copia di sicurezza del {date} alle {hour}: "
                     "archivi, foto, allegati e password di accesso torneranno come erano in quel momento.\n\n"
                     "Prima del ripristino verrà creata una copia di sicurezza dello stato attuale, con la quale "
                     "sarà possibile tornare indietro.\n\nSi conferma il ripristino?", "Sì")
        self.message("Il ripristino è stato completato con successo.\n\nLo stato precedente della collezione è "
                     "stato salvato in una nuova copia di sicurezza, la prima dell'elenco.")
        # The backup the restore made first is the only one with a note.
        cells = [c.name for c in atspi.children(self.app.find(window, "table", "Elenco delle copie di sicurezza"))]
        if cells.count("Prima del ripristino") != 1:
            raise Failure(f"the list reads {cells}")
        self.button(window, "Chiudi")
        self.app.closed(window)
        if read_bytes(self.archive) != self.backed_up:
            raise Failure("the restored archive differs from the one backed up")
        # The check also finds no photo left of the card entered since: the next card of its number would show it.
        self.check_cards(Cards + Imported)

    def import_cards(self):
        source = self.path("importa.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            captions = list(dict.fromkeys(caption for card in Imported for caption in card))
            writer = csv.DictWriter(f, captions)
            writer.writeheader()
            writer.writerows(Imported)
        self.close_archive()
        chooser = self.choose_archive()
        self.button(chooser, "Importa schede")
        window = self.window("Importa schede")
        self.import_file(window, source)
        # Taken back, the archive is as before; imported again, the rows are no repeats of cards in it.
        self.button(window, "Annulla importazione")
        self.message(f"Le 2 schede importate saranno tolte dall'archivio «{ArchiveName}».\n\n"
                     "Si conferma l'annullamento dell'importazione?", "Sì")
        self.message(f"Importazione annullata: le 2 schede importate sono state tolte dall'archivio «{ArchiveName}».")
        self.check_count(len(Cards))
        self.import_file(window, source)
        self.button(window, "Chiudi")
        self.app.closed(window)
        self.button(chooser, "Annulla")
        self.window("Nummoteca")
        self.check_count(len(Cards + Imported))
        self.check_cards(Imported, first=len(Cards) + 1)

    def import_file(self, window, source):
        self.button(window, "Scegli file…")
        self.choose_file(source)
        self.app.wait(lambda: self.app.text(self.app.find(window, "text", "File")) == source, "the file chosen")
        # A choice of field for each of the file's columns has come with it.
        self.met(window)
        self.button(window, "Importa")
        self.message(f"Le schede del file saranno aggiunte in fondo all'archivio «{ArchiveName}»; subito dopo "
                     "l'importazione si potranno togliere con \"Annulla importazione\".\n\nSi conferma l'importazione?",
                     "Sì")
        self.message(f"Importazione completata: 2 schede aggiunte all'archivio «{ArchiveName}».")

    def quit(self):
        self.button(self.window("Nummoteca"), "Esci da Nummoteca")
        status = self.app.ended()
        if status != 0:
            raise Failure(f"the application ended with status {status}")

    def steps(self):
        return [
            ("start", self.app.start),
            ("change the password", self.change_password),
            ("log in with the new password", lambda: self.log_in(NewPassword)),
            ("create an archive", self.create_archive),
            ("open the archive", self.open_archive),
            ("enter a card with both photos", lambda: self.enter_card(Cards[0], photos=Photos)),
            ("enter a second card, for sale", lambda: self.enter_card(Cards[1], for_sale=True)),
            ("read the cards back", self.read_back),
            ("browse", self.browse),
            ("search and recall", self.search),
            ("list the cards for sale and recall", self.for_sale),
            ("print the card", self.print_card),
            ("print the for-sale list", self.print_list),
            ("look at the gallery and print its catalogue", self.gallery),
            ("export the spreadsheet files", self.export),
            ("show the statistics", self.statistics),
            ("import cards from a CSV file", self.import_cards),
            ("make a backup", self.back_up),
            ("enter one more card", self.enter_later_card),
            ("restore the backup", self.restore),
        ]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def xlsx_rows(path):
    """The first sheet's rows of texts."""
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as book:
        shared = []
        if "xl/sharedStrings.xml" in book.namelist():
            strings = ElementTree.fromstring(book.read("xl/sharedStrings.xml"))
            shared = ["".join(t.text or "" for t in si.iter(f"{{{ns['m']}}}t")) for si in strings.findall("m:si", ns)]
        sheet = ElementTree.fromstring(book.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.iterfind("m:sheetData/m:row", ns):
        cells = {}
        for cell in row.findall("m:c", ns):
            column = re.match(r"[A-Z]+", cell.get("r")).group()
            value = cell.find("m:v", ns)
            if cell.get("t") == "s":
                cells[column] = shared[int(value.text)]
            elif cell.get("t") == "inlineStr":
                cells[column] = "".join(t.text or "" for t in cell.iter(f"{{{ns['m']}}}t"))
            else:
                cells[column] = value.text if value is not None else ""
        # Columns in sheet order, gaps kept empty.
        width = max((column_index(c) for c in cells), default=-1) + 1
        rows.append([cells.get(column_name(i), "") for i in range(width)])
    return rows


def column_index(name):
    index = 0
    for letter in name:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def attempt(run, name, step, stays=True):
    """Runs a step; stays says whether the application must still be running after it."""
    print(f"step: {name}", flush=True)
    try:
        step()
        if stays:
            run.app.check_alive()
        return True
    except Exception as error:
        print(f"FAILED at \"{name}\": {error}")
        if not isinstance(error, Failure):
            traceback.print_exc()
        if run.app.process and run.app.process.poll() is None:
            run.app.process.kill()
            run.app.process.wait()
        print(f"the application's standard error:\n{run.app.errors()}")
        return False


def main():
    run = Run(sys.argv[1], sys.argv[2])
    if all(attempt(run, name, step) for name, step in run.steps()) and attempt(run, "quit", run.quit, stays=False):
        print("the main path passed")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
