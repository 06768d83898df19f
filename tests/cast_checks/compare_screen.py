"""Compares a tmux pane (capture-pane -p -e) with the final screen of a headless replay
(its "screen" rows of glyphs and "attributes" rows of hex bytes), cell by cell.

The glyphs must be the same, except that a blinking cell may show a blank (the blink's
phase at the end). The colours are those of a 256-colour terminal: each of the PC's 16
colours as the nearest entry of xterm's colour cube or grey ramp (the table below, worked
out by hand). A foreground is compared where a glyph shows it (not a space), a background
where one shows (not a full block). A blank that tmux gives no colours is taken as the
black background.

Usage: python3 compare_screen.py PANE FINAL
"""
import re
import sys

# PC colour -> xterm-256 entry: 000000 16, 0000AA 19, 00AA00 34, 00AAAA 37, AA0000 124,
# AA00AA 127, AA5500 130, AAAAAA grey 248 (a8a8a8), 555555 grey 240 (585858), 5555FF 63,
# 55FF55 83, 55FFFF 87, FF5555 203, FF55FF 207, FFFF55 227, FFFFFF 231.
XTERM = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
ROWS, COLUMNS = 25, 80
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def pane_cells(text):
    """Each row's cells as (glyph, foreground, background), None where tmux gave none."""
    rows = []
    foreground = background = None
    for line in text.split("\n")[:ROWS]:
        cells = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                codes = [int(code) if code else 0 for code in match.group(1).split(";")]
                index = 0
                while index < len(codes):
                    code = codes[index]
                    if code == 0:
                        foreground = background = None
                    elif code in (38, 48) and index + 2 < len(codes) and codes[index + 1] == 5:
                        if code == 38:
                            foreground = codes[index + 2]
                        else:
                            background = codes[index + 2]
                        index += 2
                    elif code == 39:
                        foreground = None
                    elif code == 49:
                        background = None
                    index += 1
                position = match.end()
                continue
            cells.append((line[position], foreground, background))
            position += 1
        while len(cells) < COLUMNS:
            cells.append((" ", None, None))
        rows.append(cells)
    while len(rows) < ROWS:
        rows.append([(" ", None, None)] * COLUMNS)
    return rows


def final_screen(text):
    lines = text.split("\n")
    screen = lines[lines.index("screen") + 1:][:ROWS]
    attributes = lines[lines.index("attributes") + 1:][:ROWS]
    return screen, [[int(row[i:i + 2], 16) for i in range(0, 2 * COLUMNS, 2)] for row in attributes]


def main(pane_path, final_path):
    with open(pane_path, encoding="utf-8") as pane:
        cells = pane_cells(pane.read())
    with open(final_path, encoding="utf-8") as final:
        glyphs, attributes = final_screen(final.read())
    differences = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            glyph, foreground, background = cells[row][column]
            want = glyphs[row][column]
            attribute = attributes[row][column]
            blinking = attribute & 0x80
            want_foreground, want_background = XTERM[attribute & 0x0F], XTERM[(attribute >> 4) & 0x07]
            where = f"row {row + 1} column {column + 1}"
            if glyph != want and not (blinking and glyph == " "):
                differences.append(f"{where}: glyph {glyph!r}, not {want!r}")
            if glyph == " " and foreground is None and background is None:
                background = 16  # a blank tmux left out at the end of the line
            if glyph != " " and foreground != want_foreground:
                differences.append(f"{where}: foreground {foreground}, not {want_foreground}")
            if glyph != "\u2588" and background != want_background:
                differences.append(f"{where}: background {background}, not {want_background}")
    for difference in differences[:20]:
        print(difference)
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
