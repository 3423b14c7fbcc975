// The mission lines of the language files, in every language.
#include "datakit/text_lines.h"

#include <iterator>

const TEXT_LINE MissionLines[] = {
    {0, {"Get to the marker before the time runs out.", "Atteignez la balise avant la fin du temps.",
     "Erreiche die Markierung, bevor die Zeit ablaeuft.", "Llega a la marca antes de que se acabe el tiempo.",
     "Raggiungi il segnale prima che scada il tempo."}},
};

const size_t MissionLineCount = std::size(MissionLines);
