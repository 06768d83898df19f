/*
 * Turns key and pad presses into moves and changes in the pause menu, and draws the menu as a box
 * over the console. The d-pad and A are first turned into keys, so both ways in share one key
 * handler, which moves the chosen item, steps its value or hands back an answer for the caller to
 * act on. Drawing reads the chosen item and the choices but changes neither, so a press shows only
 * when the box is drawn again.
 */
#include "platform/live/pause_menu.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/volume.h"
#include "platform/live/pad_keys.h"
#include "platform/live/screen_keys.h"

namespace nova {

namespace {

constexpr std::uint8_t kEnter = 13, kEscape = 27;

// The box: rows and columns of its frame, and its colours (a PC's blue dialog).
constexpr int kTop = 4, kBottom = 21, kLeft = 11, kRight = 70;
// Columns 12 to 69, between the two frame columns: 70 - 11 - 1 = 58.
constexpr int kInnerWidth = kRight - kLeft - 1;
constexpr int kItemsRow = kTop + 2;
// The card moves down with the number of items, one blank row after them. With five items it
// starts on row 12 and the pad's row is 18, just above the two help rows, 19 and 20. One item more
// would put the pad's row under the first help row, so a longer menu needs a lower kBottom or
// fewer card lines.
constexpr int kCardRow = kItemsRow + static_cast<int>(kMenuItems.size()) + 1;
constexpr int kCardLines = 5;
constexpr int kPadRow = kCardRow + 1 + kCardLines;
constexpr int kHelpRow = kBottom - 1;
constexpr int kFrameColour = 15, kBoxColour = 1, kTitleColour = 14, kTextColour = 7, kChosenText = 0,
              kChosenColour = 3, kKeysColour = 11;

// The ends of the range, as the steps must stand in ascending order for the searches in
// steppedPace().
constexpr int kFirstPace = kMenuPaces.front(), kLastPace = kMenuPaces.back();

constexpr std::string_view kTopLeft = "╔"_cp;
constexpr std::string_view kTopRight = "╗"_cp;
constexpr std::string_view kBottomLeft = "╚"_cp;
constexpr std::string_view kBottomRight = "╝"_cp;
constexpr std::string_view kAcross = "═"_cp;
constexpr std::string_view kDown = "║"_cp;

// The next pace of the menu's steps from `pace` (which may lie between two of them).
int steppedPace(int pace, int direction) {
    // Up takes the first step above the pace, down the last one below it, so a pace between two
    // steps lands on a neighbour. With steps at 100 and 150, say, 120 goes up to 150 and down to
    // 100. Past either end the pace stays at that end's step.
    if (direction > 0) {
        const auto next = std::upper_bound(kMenuPaces.begin(), kMenuPaces.end(), pace);
        return next == kMenuPaces.end() ? kLastPace : *next;
    }
    const auto next = std::lower_bound(kMenuPaces.begin(), kMenuPaces.end(), pace);
    return next == kMenuPaces.begin() ? kFirstPace : *std::prev(next);
}

std::string padded(std::string text, std::size_t width) {
    // Cuts a longer text as well as filling a shorter one, so a row never runs over the right side
    // of the frame.
    text.resize(width, ' ');
    return text;
}

void put(Console& console, int row, int column, int foreground, int background, const std::string& text) {
    console.setForeground(foreground);
    console.setBackground(background);
    console.locate(row, column);
    console.printText(text);
}

// One row inside the frame, its text starting two columns in.
void boxRow(Console& console, int row, int foreground, const std::string& text) {
    put(console, row, kLeft, kFrameColour, kBoxColour, std::string(kDown));
    put(console, row, kLeft + 1, foreground, kBoxColour, padded("  " + text, kInnerWidth));
    put(console, row, kRight, kFrameColour, kBoxColour, std::string(kDown));
}

void frame(Console& console) {
    std::string top(kTopLeft);
    std::string bottom(kBottomLeft);
    for (int column = kLeft + 1; column < kRight; ++column) {
        top += kAcross;
        bottom += kAcross;
    }
    top += kTopRight;
    bottom += kBottomRight;
    put(console, kTop, kLeft, kFrameColour, kBoxColour, top);
    put(console, kBottom, kLeft, kFrameColour, kBoxColour, bottom);
    const std::string title = " PAUSED ";
    // Centred over the whole box, frame columns included: 60 columns less the title's 8 leave 26
    // on each side, so it starts at column 37.
    put(console, kTop, kLeft + (kRight - kLeft + 1 - static_cast<int>(title.size())) / 2, kTitleColour, kBoxColour, title);
    // Blanks the inside, so rows that get no text later don't show the game's picture through the
    // box.
    for (int row = kTop + 1; row < kBottom; ++row) boxRow(console, row, kTextColour, "");
}

std::string itemText(MenuItem item, const MenuChoices& choices) {
    switch (item) {
        case MenuItem::resume: return "Go on with the game";
        case MenuItem::sound: return std::string("Sound              ") + (choices.mute ? "off" : "on");
        case MenuItem::volume: return "Volume             < " + std::to_string(choices.volumePercent) + " % >";
        case MenuItem::pace:
            return "Pace               < " + std::to_string(choices.pacePercent) + " % >   (100: the game's own)";
        case MenuItem::quit: return "Quit";
    }
    return "";
}

// The pad's buttons on this screen in one row: "Pad: d-pad 8 2 4 6, A space, X 5".
std::string padRow(Phase phase) {
    std::string row = "Pad:";
    bool directions = false;
    for (const PadCardLine& line : padCard(phase)) {
        if (line.key.empty()) continue;  // Start: this menu
        const bool direction = isDirection(line.button);
        // The four directions share one entry, written when the first of them comes up; its fixed
        // text holds only while the pad's tables give them 8, 2, 4 and 6.
        if (direction && directions) continue;
        row += row.size() > 4 ? ", " : " ";
        row += direction ? "d-pad 8 2 4 6" : std::string(padButtonName(line.button)) + " " + std::string(line.key);
        directions = directions || direction;
    }
    // Still the bare four letters of "Pad:" when no button types a key here, as in Phase::end.
    return row.size() > 4 ? row : "Pad: Start opens this menu";
}

void keyCardRows(Console& console, const MenuCard& card) {
    const auto lines = card.watching ? watcherKeyCard() : keyCard(card.phase);
    const std::string heading = card.watching ? "Keys while watching a demo" : "Keys here, on " + std::string(screenName(card.phase));
    boxRow(console, kCardRow, kTitleColour, heading);
    int row = kCardRow + 1;
    for (const KeyCardLine& line : lines) {
        // Further lines are dropped, as the next row belongs to the pad.
        if (row >= kCardRow + 1 + kCardLines) break;
        boxRow(console, row++, kKeysColour, padded("  " + std::string(line.keys), 12) + std::string(line.meaning));
    }
    // Takes a row only if the screen's own keys left one free.
    if (card.arrowsSteer && !card.watching && row < kCardRow + 1 + kCardLines)
        boxRow(console, row, kKeysColour, padded("  arrows", 12) + "steer as 8 2 4 6 do");
    // The text has 56 columns after boxRow's indent. The title screen's nine buttons make the
    // longest row, 55 characters.
    if (!card.watching) boxRow(console, kPadRow, kKeysColour, padRow(card.phase).substr(0, kInnerWidth - 2));
}

}  // namespace

// B goes back to the game whatever item is chosen; buttons without a part here, Start among them,
// answer none.
MenuAnswer PauseMenu::obey(PadButton button) {
    switch (button) {
        case PadButton::up: return obey(KeyPress::extended(scan::up));
        case PadButton::down: return obey(KeyPress::extended(scan::down));
        case PadButton::left: return obey(KeyPress::extended(scan::left));
        case PadButton::right: return obey(KeyPress::extended(scan::right));
        case PadButton::a: return obey(KeyPress::character(kEnter));
        case PadButton::b: return MenuAnswer::resume;
        default: return MenuAnswer::none;
    }
}

MenuAnswer PauseMenu::obey(const KeyPress& key) {
    // Only keys with neither a character nor a function key number are told apart by scan code. A
    // function key falls through to the characters below, where its code of 0 matches nothing.
    if (key.code == 0 && key.functionKey == 0) {
        switch (key.scanCode) {
            // Adding the size before taking 1 keeps the unsigned index from going below zero: with
            // five items, 0 goes to (0 + 5 - 1) % 5 = 4, the last one.
            case scan::up: chosen_ = (chosen_ + kMenuItems.size() - 1) % kMenuItems.size(); return MenuAnswer::none;
            case scan::down: chosen_ = (chosen_ + 1) % kMenuItems.size(); return MenuAnswer::none;
            case scan::left: return change(-1);
            case scan::right: return change(+1);
            default: return MenuAnswer::none;
        }
    }
    switch (key.code) {
        case '8': return obey(KeyPress::extended(scan::up));
        case '2': return obey(KeyPress::extended(scan::down));
        case '4':
        case '-': return change(-1);
        case '6':
        case '+': return change(+1);
        case kEnter:
        case ' ': return doChosen();
        case kEscape:
        case 'r':
        case 'R': return MenuAnswer::resume;
        case 's':
        case 'S': choices_.mute = !choices_.mute; return MenuAnswer::changed;
        case 'q':
        case 'Q': return MenuAnswer::quit;
        default: return MenuAnswer::none;
    }
}

// Left turns the sound off and right turns it on, rather than toggling it, so a repeated press
// settles. On the items without a value nothing happens.
MenuAnswer PauseMenu::change(int direction) {
    const MenuChoices before = choices_;
    switch (chosen()) {
        case MenuItem::sound: choices_.mute = direction < 0; break;
        case MenuItem::volume:
            choices_.volumePercent = std::clamp(choices_.volumePercent + direction * kVolumeStep, 0, kFullVolume);
            break;
        case MenuItem::pace: choices_.pacePercent = steppedPace(choices_.pacePercent, direction); break;
        default: break;
    }
    // A press that leaves the value where it was, such as right at full volume, is not reported as
    // a change.
    return choices_ == before ? MenuAnswer::none : MenuAnswer::changed;
}

// Volume and pace answer none here, as they only change by left and right.
MenuAnswer PauseMenu::doChosen() {
    switch (chosen()) {
        case MenuItem::resume: return MenuAnswer::resume;
        case MenuItem::sound: choices_.mute = !choices_.mute; return MenuAnswer::changed;
        case MenuItem::quit: return MenuAnswer::quit;
        default: return MenuAnswer::none;
    }
}

void PauseMenu::drawOver(Console& console, const MenuCard& card) const {
    // From here the order matters: the frame blanks the whole inside, so the items, the card and
    // the help must be drawn after it.
    console.stopWatching();
    frame(console);
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        const int row = kItemsRow + static_cast<int>(i);
        const std::string text = itemText(kMenuItems[i], choices_);
        if (i == chosen_) {
            // The bar covers columns 13 to 68, leaving a column of the box's blue at each end. It
            // starts one column further in than boxRow's fill, so its single leading space puts
            // the text in the same column as on the other rows, and the words don't shift as the
            // choice moves.
            put(console, row, kLeft + 2, kChosenText, kChosenColour, padded(" " + text, kInnerWidth - 2));
        } else {
            boxRow(console, row, kTextColour, text);
        }
    }
    keyCardRows(console, card);
    boxRow(console, kHelpRow - 1, kTextColour, "Up/Down: choose   Left/Right: change   Enter: do it");
    boxRow(console, kHelpRow, kTextColour, "Esc, F1 or the pause key: back to the game");
}

}  // namespace nova
