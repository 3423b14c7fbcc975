// The kit's key names, one file per language, each name at most 15 characters.
#include "datakit/keynames.h"

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "platform/text.h"

// By LanguageCodes: ENG, FRE, GER, SPA, ITA, USA; the slots in the key-name block's order.
const char* const KitKeyNames[LANGUAGE_COUNT][KEY_NAME_SLOTS] = {
    {"Enter", "Left Ctrl", "Left Shift", "Right Shift", "Pad *", "Left Alt", "Space bar", "Num Lock", "Pad 7", "Pad 8",
     "Pad 9", "Pad -", "Pad 4", "Pad 5", "Pad 6", "Pad +", "Pad 1", "Pad 2", "Pad 3", "Pad 0", "Pad .", "Pad =",
     "Pad Enter", "Right Ctrl", "Pad ,", "Pad /", "Right Alt", "Up", "Left", "Right", "Down", "Error", "None"},
    {"Entree", "Ctrl gauche", "Maj gauche", "Maj droite", "Pave *", "Alt", "Espace", "Verr Num", "Pave 7", "Pave 8",
     "Pave 9", "Pave -", "Pave 4", "Pave 5", "Pave 6", "Pave +", "Pave 1", "Pave 2", "Pave 3", "Pave 0", "Pave .",
     "Pave =", "Pave Entree", "Ctrl droite", "Pave ,", "Pave /", "Alt Gr", "Haut", "Gauche", "Droite", "Bas", "Erreur",
     "Aucune"},
    {"Eingabe", "Strg links", "Umschalt links", "Umschalt rechts", "Block *", "Alt", "Leertaste", "Num", "Block 7",
     "Block 8", "Block 9", "Block -", "Block 4", "Block 5", "Block 6", "Block +", "Block 1", "Block 2", "Block 3",
     "Block 0", "Block .", "Block =", "Block Eingabe", "Strg rechts", "Block ,", "Block /", "Alt Gr", "Oben", "Links",
     "Rechts", "Unten", "Fehler", "Keine"},
    {"Intro", "Ctrl izq.", "Mayus izq.", "Mayus der.", "Tecl. num. *", "Alt", "Espacio", "Bloq Num", "Num 7", "Num 8",
     "Num 9", "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3", "Num 0", "Num .", "Num =",
     "Num Intro", "Ctrl der.", "Num ,", "Num /", "Alt Gr", "Arriba", "Izquierda", "Derecha", "Abajo", "Error",
     "Ninguna"},
    {"Invio", "Ctrl sin.", "Maiusc sin.", "Maiusc des.", "Tast. num. *", "Alt", "Spazio", "Bloc Num", "Num 7", "Num 8",
     "Num 9", "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3", "Num 0", "Num .", "Num =",
     "Num Invio", "Ctrl des.", "Num ,", "Num /", "Alt Gr", "Su", "Sinistra", "Destra", "Giu", "Errore", "Nessuno"},
    {"Enter", "Left Ctrl", "Left Shift", "Right Shift", "Keypad *", "Left Alt", "Spacebar", "Num Lock", "Keypad 7",
     "Keypad 8", "Keypad 9", "Keypad -", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad +", "Keypad 1", "Keypad 2",
     "Keypad 3", "Keypad 0", "Keypad .", "Keypad =", "Keypad Enter", "Right Ctrl", "Keypad ,", "Keypad /", "Right Alt",
     "Up", "Left", "Right", "Down", "Error", "None"},
};

// Builds each language's file whole in memory and saves it with one call, taking the names in slot
// order from its row of KitKeyNames. The first save that fails ends the run with 0; files saved
// before it are not removed.
int WriteKeyNameFiles(const char* outDir) {
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        std::string text;
        // Each name ends in a line feed, the last one too, so the line number gives the slot: in
        // KEYS.ENG the first line is "Enter" and the second "Left Ctrl". A row has to fill all
        // KEY_NAME_SLOTS entries, since a shorter one would end in null pointers and a std::string
        // must not be built from null.
        for (const char* name : KitKeyNames[language]) text += std::string(name) + "\n";
        // One index picks both the row and the extension, so row 1, the French names, goes to
        // KEYS.FRE. A language moved in one table has to move in the other.
        const std::string file = std::string("KEYS.") + LanguageCodes[language];
        const std::string path = (std::filesystem::path(outDir) / file).string();
        // The length passed leaves out the string's closing zero, so that zero is not part of the
        // data to save.
        if (!SaveFile(path.c_str(), text.data(), int32_t(text.size()))) return 0;
    }
    return 1;
}
