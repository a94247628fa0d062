"""kktreg.exe as a user gets it: the zip unpacked into a fresh folder, started under Wine in a fresh
prefix where only the test COM server is registered, under a ProgID of its own, and without KKTREG_PROGID:
the program finds it by the contract. On a virtual X display with a Russian locale. The
window is found by its title and driven with the mouse and keyboard from outside (xdotool), at the
positions the forms give; pictures of the three pages and of the RNM dialog are written on every run, and
the status report is read back from the picture by text recognition. A DLL or plugin missing from the zip
keeps the window from ever appearing, so the test fails. "Настройка свойств..." opens the control's own
settings dialog, a modal Win32 dialog, inside the call: the pointer's shape over it, read from the X server,
is its own and not the wait cursor; typed into and closed, it hands the main window back with its cursor.

With --no-driver, the machine of a user who has not installed the driver yet: nothing is registered in
the prefix, the program shows its error box naming the control and saying in Russian that the driver is
not installed, what to install and how to name another one, and after Enter its main window, with no
pages.

Usage: winapp.py [--no-driver] <zip> <test server dll> <work folder> <screenshots folder> <source folder>
"""

import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET
import zipfile

MAIN_TITLE = "Регистрация ККТ"
RNM_TITLE = "Сформировать РНМ"
# The test server's settings dialog, opened inside ShowProperties when the server is switched to it.
DRIVER_DIALOG_TITLE = "Свойства драйвера"
DRIVER_DIALOG_SWITCH = "ModalDialog=1"
TEST_PROGID = "KktReg.TestRegister"
# The control the zip creates when KKTREG_PROGID names none, and the error box's title: the program's
# file name.
BUILT_PROGID = "Quorvel.Driver"
ERROR_TITLE = "kktreg"
NO_DRIVER_WORDS = ("не установлен на", "разрядностью драйвера", "KKTREG_PROGID")
# The simulated register behind the test server, as a factory-fresh one answers.
MODEL = "Кедр-Ф 02 (симулятор ККТ)"
SERIAL = "00107700001234"
TIMEOUT = 60


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(args, **kwargs):
    kwargs.setdefault("timeout", TIMEOUT)
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)


def widget_rect(ui_file, name):
    """The geometry (x, y, width, height) the form gives a widget."""
    for widget in ET.parse(ui_file).iter("widget"):
        if widget.get("name") == name:
            rect = widget.find("property[@name='geometry']/rect")
            return tuple(int(rect.find(k).text) for k in ("x", "y", "width", "height"))
    raise Failure("%s has no widget %s" % (ui_file, name))


class Session:
    def __init__(self, source, work, shots):
        self.source = source
        self.work = work
        self.shots = shots
        self.env = dict(os.environ)
        self.processes = []

    # --- the machine the user has ------------------------------------------------------------------------

    def russian_locale(self):
        """A Russian locale of our own (the machine may have none generated): Wine takes the user's
        regional settings, dates and times included, from it."""
        locales = os.path.join(self.work, "locale")
        if not os.path.isdir(os.path.join(locales, "ru_RU.UTF-8")):
            os.makedirs(locales, exist_ok=True)
            # localedef exits 1 on mere warnings of the locale sources; the folder is what counts.
            subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locales, "ru_RU.UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        check(os.path.isdir(os.path.join(locales, "ru_RU.UTF-8")), "no Russian locale could be made")
        self.env.update(LOCPATH=locales, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")

    def unpack(self, archive):
        target = os.path.join(self.work, "unpacked")
        with zipfile.ZipFile(archive) as z:
            z.extractall(target)
        folders = [d for d in os.listdir(target) if os.path.isdir(os.path.join(target, d))]
        check(len(folders) == 1, "the zip holds one folder: %s" % folders)
        return os.path.join(target, folders[0])

    def prefix(self, server=None):
        """A fresh prefix with the given COM server registered, or none."""
        prefix = os.path.join(self.work, "prefix")
        self.env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("WINEPATH", None)
        self.env.pop("DISPLAY", None)
        run(["sh", os.path.join(self.source, "cmake", "wine-prefix.sh"), prefix] + ([server] if server else []),
            env=self.env, timeout=300)

    def display(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                                 "-screen", "0", "1024x768x24"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        # A window manager frames the windows as a desktop does.
        if shutil.which("openbox"):
            self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))

    def start(self, folder, progid=TEST_PROGID):
        """Starts kktreg.exe; progid None leaves KKTREG_PROGID unset, as a user does."""
        wine = ". %s/cmake/wine-env.sh && exec \"$KKT_WINE\" kktreg.exe" % self.source
        env = dict(self.env)
        env.pop("KKTREG_PROGID", None)
        if progid:
            env["KKTREG_PROGID"] = progid
        # Read by the test server inside this process: its process id, and so its switches' registry key,
        # is not known before it starts.
        env["KKT_TEST_REGISTER_SWITCHES"] = DRIVER_DIALOG_SWITCH
        self.program = subprocess.Popen(["sh", "-c", wine], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.processes.append(self.program)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        prefix = self.env.get("WINEPREFIX")
        if prefix:
            subprocess.run(["sh", "-c", ". %s/cmake/wine-env.sh; \"${WINESERVER:-wineserver}\" -k" % self.source],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)

    # --- the window from outside -------------------------------------------------------------------------

    def xdotool(self, *args):
        return run(["xdotool"] + list(args), env=self.env).stdout.decode().strip()

    def window(self, title):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            program = getattr(self, "program", None)
            if program is not None and program.poll() is not None:
                raise Failure("kktreg.exe ended with exit code %d before a window titled %r appeared"
                              % (program.returncode, title))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                                   env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
            ids = found.stdout.decode().split()
            if ids:
                time.sleep(1.0)  # painted
                return ids[-1]
            time.sleep(0.5)
        raise Failure("no window titled %r appeared within %d s" % (title, TIMEOUT))

    def gone(self, title):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                                   env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
            if not found.stdout.strip():
                return
            time.sleep(0.5)
        raise Failure("window %r did not close" % title)

    def key(self, window, name):
        """A key pressed in the window as the user presses it: the window focused first."""
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", name)
        time.sleep(0.5)

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, str(x), str(y))
        self.xdotool("click", "1")
        time.sleep(0.5)

    def press_button(self, window, site, ui_file, name):
        """Clicks the middle of a page's button, where the form puts it on the main window's site."""
        x, y, w, h = widget_rect(ui_file, name)
        self.click(window, site[0] + x + w // 2, site[1] + y + h // 2)

    def geometry(self, window):
        """The window's position and size on the screen."""
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window).splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def cursor_image(self):
        """The pointer's shape as the X server shows it now: its size, hot spot and pixels."""
        from Xlib import display as xdisplay
        d = xdisplay.Display(self.env["DISPLAY"])
        try:
            d.xfixes_query_version()
            image = d.xfixes_get_cursor_image(d.screen().root)
            return (image.width, image.height, image.xhot, image.yhot, tuple(image.cursor_image))
        finally:
            d.close()

    def cursor_at(self, x, y, what, shows=lambda image: True):
        """Moves the pointer to a point of the screen and waits until the cursor the X server shows is
        one that `shows` accepts: the window under the pointer sets its own once the pointer is there."""
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        deadline = time.time() + TIMEOUT / 3
        while True:
            image = self.cursor_image()
            if shows(image):
                return image
            if time.time() > deadline:
                raise Failure("not seen within %d s: %s (the cursor is %dx%d, hot spot %d,%d)"
                              % (TIMEOUT / 3, what, image[0], image[1], image[2], image[3]))
            time.sleep(0.3)

    def server_log(self):
        """The test server's hosting log, as it wrote it into the registry."""
        wine = ". %s/cmake/wine-env.sh && exec \"$KKT_WINE\" reg query 'HKCU\\Software\\kktreg\\TestRegister' /s" \
            % self.source
        return run(["sh", "-c", wine], env=self.env, timeout=120).stdout.decode(errors="replace")

    def picture(self, window, name):
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        time.sleep(0.7)
        run(["import", "-window", window, path], env=self.env)
        return path


def recognised_text(picture, work):
    """The text of a picture as tesseract reads it, the picture enlarged first: the report memo's small
    monospaced face is read far better at three times its size."""
    big = os.path.join(work, "ocr.png")
    run(["convert", picture, "-colorspace", "Gray", "-resize", "300%", big])
    return run(["tesseract", big, "stdout", "-l", "rus+eng", "--psm", "6"]).stdout.decode(errors="replace")


def loose(text):
    return re.sub(r"\s+", " ", text)


def scenario(session, zip_path, server):
    source = session.source
    connection_ui = os.path.join(source, "pages", "fmuConnection.ui")
    registration_ui = os.path.join(source, "pages", "fmuRegistration.ui")
    ofd_ui = os.path.join(source, "pages", "fmuOFDParams.ui")
    site = widget_rect(os.path.join(source, "app", "fmuMain.ui"), "pnlSite")[:2]
    tasks = widget_rect(os.path.join(source, "app", "fmuMain.ui"), "lvTasks")

    folder = session.unpack(zip_path)
    session.russian_locale()
    session.prefix(server)
    session.display()
    session.start(folder, progid=None)
    main = session.window(MAIN_TITLE)

    # "Настройка свойств...": the control's own dialog, open inside the call while the main window waits.
    mx, my, _, _ = session.geometry(main)
    x, y, w, h = widget_rect(connection_ui, "btnGetStatus")
    over_button = (mx + site[0] + x + w // 2, my + site[1] + y + h // 2)
    arrow = session.cursor_at(*over_button, what="the cursor over the main window's button")
    session.press_button(main, site, connection_ui, "btnSettings")
    dialog = session.window(DRIVER_DIALOG_TITLE)
    dx, dy, dw, dh = session.geometry(dialog)
    # Its OK button lies from 34 to 50 of its 60 dialog units of height.
    session.cursor_at(dx + dw // 2, dy + dh * 42 // 60,
                      what="the arrow over the dialog's button, not the wait cursor",
                      shows=lambda image: image == arrow)
    session.picture(dialog, "driver_dialog")
    subprocess.run(["xdotool", "windowactivate", "--sync", dialog], env=session.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10)
    session.xdotool("type", "--delay", "100", "12345")
    session.xdotool("key", "Return")
    session.gone(DRIVER_DIALOG_TITLE)
    check("Dialog text 12345" in session.server_log(),
          "the dialog did not take the typed text:\n%s" % session.server_log())
    session.cursor_at(*over_button, what="the main window's own cursor back", shows=lambda image: image == arrow)

    # The Connection page: the status report from the register behind COM, read back from the picture.
    session.press_button(main, site, connection_ui, "btnGetStatus")
    picture = session.picture(main, "connection")
    text = recognised_text(picture, session.work)
    with open(os.path.join(session.shots, "connection.txt"), "w") as f:
        f.write(text)
    lines = [loose(line) for line in text.splitlines()]
    check(any("Модель" in line and "Кедр-Ф 02" in line for line in lines),
          "the model line (%s) was not read from the picture:\n%s" % (MODEL, text))
    check(any("Заводской номер" in line and SERIAL in line.replace(" ", "") for line in lines),
          "the serial number line (%s) was not read from the picture:\n%s" % (SERIAL, text))

    # The OFD settings page, after reading the register: the task list from the keyboard.
    session.click(main, tasks[0] + 40, tasks[1] + 8)
    session.xdotool("key", "--window", main, "Down")
    time.sleep(0.5)
    session.press_button(main, site, ofd_ui, "btnRead")
    session.picture(main, "ofd_settings")

    # The Registration page, and its RNM dialog.
    session.click(main, tasks[0] + 40, tasks[1] + 8)
    session.xdotool("key", "--window", main, "Down", "Down")
    time.sleep(0.5)
    session.picture(main, "registration")
    session.press_button(main, site, registration_ui, "btnGetRNM")
    dialog = session.window(RNM_TITLE)
    session.picture(dialog, "rnm_dialog")
    # Escape closes nothing there: "Отмена" does.
    session.press_button(dialog, (0, 0), os.path.join(session.source, "pages", "fmuRNM.ui"), "btnCancel")
    session.gone(RNM_TITLE)


def no_driver_scenario(session, zip_path):
    """No control installed: the creation error in the default error display, then the main window."""
    folder = session.unpack(zip_path)
    session.russian_locale()
    session.prefix()
    session.display()
    session.start(folder, progid=None)
    box = session.window(ERROR_TITLE)
    picture = session.picture(box, "no_driver_error")
    text = recognised_text(picture, session.work)
    with open(os.path.join(session.shots, "no_driver_error.txt"), "w") as f:
        f.write(text)
    check(BUILT_PROGID.split(".")[0] in loose(text),
          "the error box does not name the control %s:\n%s" % (BUILT_PROGID, text))
    # Words of the message that text recognition reads reliably at the box's size (it reads "э" as "з"):
    # that the driver is not installed, that the bitness must match, and the setting that names another.
    for words in NO_DRIVER_WORDS:
        check(words in loose(text), "the error box does not say %r:\n%s" % (words, text))
    check("OLE error" not in text, "the error box shows the system's code instead of the message:\n%s" % text)
    session.key(box, "Return")
    session.gone(ERROR_TITLE)
    main_window = session.window(MAIN_TITLE)
    session.picture(main_window, "no_driver_main")
    check(session.program.poll() is None, "kktreg.exe ended after its main window appeared")


def main():
    arguments = sys.argv[1:]
    no_driver = arguments[:1] == ["--no-driver"]
    if no_driver:
        arguments = arguments[1:]
    zip_path, server, work, shots, source = arguments[:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    session = Session(source, work, shots)
    try:
        if no_driver:
            no_driver_scenario(session, zip_path)
        else:
            scenario(session, zip_path, server)
    except (Failure, subprocess.SubprocessError) as failure:
        print("FAILED:", failure)
        if "DISPLAY" in session.env:
            os.makedirs(shots, exist_ok=True)
            failure = "failure-no-driver.png" if no_driver else "failure.png"
            subprocess.run(["import", "-window", "root", os.path.join(shots, failure)], env=session.env)
        return 1
    finally:
        session.close()
    if no_driver:
        print("kktreg.exe from the unpacked zip with no driver: the error box, then the main window; pictures in",
              shots)
    else:
        print("kktreg.exe from the unpacked zip: status report read back; pictures in", shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
