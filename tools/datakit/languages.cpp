// The language files: 350 lines each, LF line ends, the last line ended too so that no text loses
// its final character. Lines that no screen shows yet carry a visible placeholder.
#include "datakit/languages.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/text.h"

namespace {

struct TEXT_LINE {
    int line;
    const char* english;
    const char* french;
};

const TEXT_LINE InterfaceLines[] = {
    {0, "This save cannot be loaded.", "Cette sauvegarde ne peut pas etre chargee."},
    {1, "On", "Oui"},
    {2, "Off", "Non"},
    {3, "Stay", "Rester"},
    {4, "Quit", "Quitter"},
    {5, "Simple", "Simple"},
    {6, "Plain", "Simples"},
    {7, "Full", "Complet"},
    {8, "None", "Aucun"},
    {10, "Medium", "Moyen"},
    {13, "Empty", "Libre"},
    {14, "Career", "Carriere"},
    {15, "Records", "Records"},
    {16, "Options", "Options"},
    {17, "Take a ride", "Balade"},
    {18, "Driving games", "Jeux de conduite"},
    {19, "Secret options", "Options secretes"},
    {20, "Training", "Entrainement"},
    {21, "Replays", "Ralentis"},
    {22, "Career", "Carriere"},
    {23, "New career", "Nouvelle carriere"},
    {24, "Load a career", "Charger une carriere"},
    {26, "Next lesson", "Lecon suivante"},
    {37, "Options", "Options"},
    {38, "Graphics", "Graphismes"},
    {39, "Sound", "Son"},
    {40, "Controls", "Commandes"},
    {41, "Game options", "Options de jeu"},
    {43, "Shadows", "Ombres"},
    {44, "Smoke", "Fumee"},
    {45, "Debris", "Debris"},
    {46, "Mirror", "Retroviseur"},
    {47, "Skid marks", "Traces de pneus"},
    {48, "Car shine", "Reflets"},
    {49, "Lens flare", "Eblouissement"},
    {50, "Translucency", "Transparence"},
    {51, "Radar", "Radar"},
    {52, "Lamp lights", "Eclairage"},
    {54, "Draw distance", "Distance de vue"},
    {55, "Fog", "Brouillard"},
    {56, "Mirror distance", "Distance retro"},
    {57, "Traffic colours", "Couleurs du trafic"},
    {80, "Sound effects", "Bruitages"},
    {81, "CD music", "Musique CD"},
    {82, "Effects volume", "Volume bruitages"},
    {83, "Music volume", "Volume musique"},
    {87, "Frame rate", "Images par seconde"},
    {89, "Driving games", "Jeux de conduite"},
    {90, "Getaway", "Fuite"},
    {91, "Cross town", "Traversee"},
    {92, "Checkpoint run", "Points de passage"},
    {93, "Trail blazer", "Eclaireur"},
    {94, "Survival", "Survie"},
    {95, "Lap games", "Circuits"},
    {96, "No damage", "Sans degats"},
    {97, "First route", "Premier trajet"},
    {98, "Second route", "Second trajet"},
    {101, "Training", "Entrainement"},
    {102, "Garage", "Garage"},
    {103, "Desert", "Desert"},
    {104, "Replays", "Ralentis"},
    {105, "Load a replay", "Charger un ralenti"},
    {106, "Demo 1", "Demo 1"},
    {107, "Demo 2", "Demo 2"},
    {108, "Demo 3", "Demo 3"},
    {109, "Demo 4", "Demo 4"},
    {110, "Take a ride", "Balade"},
    {111, "Choose a level", "Choisir un niveau"},
    {112, "Miami", "Miami"},
    {113, "San Francisco", "San Francisco"},
    {114, "Los Angeles", "Los Angeles"},
    {115, "New York", "New York"},
    {116, "Lap race", "Course"},
    {117, "Best lap", "Meilleur tour"},
    {118, "Load a career", "Charger une carriere"},
    {119, "Load a replay", "Charger un ralenti"},
    {121, "Lap games", "Circuits"},
    {122, "Miami 1", "Miami 1"},
    {123, "Miami 2", "Miami 2"},
    {124, "San Francisco 1", "San Francisco 1"},
    {125, "San Francisco 2", "San Francisco 2"},
    {126, "Los Angeles 1", "Los Angeles 1"},
    {127, "Los Angeles 2", "Los Angeles 2"},
    {128, "New York 1", "New York 1"},
    {129, "New York 2", "New York 2"},
    {130, "Miami", "Miami"},
    {131, "San Francisco", "San Francisco"},
    {132, "Los Angeles", "Los Angeles"},
    {133, "New York", "New York"},
    {134, "Miami", "Miami"},
    {135, "San Francisco", "San Francisco"},
    {136, "Los Angeles", "Los Angeles"},
    {137, "New York", "New York"},
    {149, "Choose a car", "Choisir une voiture"},
    {150, "Paused", "Pause"},
    {151, "Mission passed", "Mission reussie"},
    {152, "Mission failed", "Mission ratee"},
    {153, "Game over", "Partie terminee"},
    {156, "Sound options", "Options du son"},
    {157, "Display options", "Options d'affichage"},
    {158, "Save the replay", "Sauver le ralenti"},
    {159, "Demonstration over", "Demonstration finie"},
    {160, "Lesson over", "Lecon finie"},
    {161, "Continue", "Continuer"},
    {162, "Restart", "Recommencer"},
    {163, "Quit", "Quitter"},
    {164, "Save replay", "Sauver le ralenti"},
    {165, "View replay", "Voir le ralenti"},
    {166, "Director", "Realisateur"},
    {167, "Map", "Carte"},
    {168, "Sound options", "Options du son"},
    {169, "Display options", "Options d'affichage"},
    {170, "Are you sure?", "Vous etes sur ?"},
    {171, "Yes", "Oui"},
    {172, "No", "Non"},
    {173, "Next lesson", "Lecon suivante"},
    {174, "Try it", "A vous"},
    {210, "Doppler", "Doppler"},
    {213, "Synchronised", "Synchronise"},
    {214, "Records", "Records"},
    {215, "Trail", "Piste"},
    {216, "Score", "Score"},
    {217, "Best", "Meilleur"},
    {218, "Time", "Temps"},
    {219, "Last lap", "Dernier tour"},
    {220, "Lap", "Tour"},
    {221, "Race", "Course"},
    {222, "Checkpoints", "Points"},
    {223, "Laps", "Tours"},
    {225, "Damage", "Degats"},
    {226, "High", "Eleve"},
    {227, "Custom", "Personnalise"},
    {228, "Detail", "Details"},
    {229, "Street lamps", "Reverberes"},
    {232, "Maximum", "Maximum"},
    {233, "Sample size", "Taille d'echantillon"},
    {234, "Sample rate", "Frequence"},
    {235, "Speakers", "Haut-parleurs"},
    {236, "Headphones", "Casque"},
    {237, "Mono", "Mono"},
    {238, "Four speakers", "Quatre"},
    {239, "Stereo", "Stereo"},
    {240, "Surround", "Surround"},
    {246, "Quit to the records", "Quitter vers les records"},
    {249, "Stop", "Arret"},
    {250, "Play", "Lecture"},
    {251, "Auto director", "Realisation auto"},
    {252, "Play to next camera", "Jusqu'a la camera suivante"},
    {253, "Step one frame", "Image par image"},
    {254, "Start again", "Recommencer"},
    {255, "New camera", "Nouvelle camera"},
    {256, "Change camera", "Modifier la camera"},
    {257, "Done", "Termine"},
    {258, "Inside a car", "Dans une voiture"},
    {259, "Following", "Poursuite"},
    {260, "Standing", "Fixe"},
    {261, "Keep it", "Garder"},
    {262, "Start time", "Debut"},
    {263, "Remove camera", "Supprimer la camera"},
    {264, "Keep changes", "Garder les changements"},
    {265, "Place camera", "Placer la camera"},
    {266, "Watch the car", "Suivre la voiture"},
    {267, "Aim camera", "Orienter la camera"},
    {268, "Zoom", "Zoom"},
    {269, "Pick a car", "Choisir une voiture"},
    {270, "DEMO", "DEMO"},
    {295, "Saved replay", "Ralenti sauve"},
    {299, "mph", "mph"},
    {TEXT_CANT_START,
     "Varnix could not start: config.dat is missing or damaged, or the graphics could not be opened.",
     "Varnix ne peut pas demarrer : config.dat manque ou est abime, ou l'affichage n'a pas pu etre ouvert."},
};

const TEXT_LINE MissionLines[] = {
    {0, "Get to the marker before the time runs out.", "Atteignez la balise avant la fin du temps."},
};

std::string FindLine(const TEXT_LINE* lines, size_t count, const char* code, int line, const char* kind) {
    for (size_t i = 0; i < count; i++)
        if (lines[i].line == line) return std::strcmp(code, "FRE") == 0 ? lines[i].french : lines[i].english;
    char placeholder[32];
    std::snprintf(placeholder, sizeof placeholder, "%s %03d", kind, line);
    return placeholder;
}

int WriteTextFile(const std::string& path, std::string (*getLine)(const char*, int), const char* code) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int line = 0; line < TEXT_LINE_COUNT; line++) out << getLine(code, line) << '\n';
    return out.good() ? 1 : 0;
}

}  // namespace

std::string GetInterfaceLine(const char* code, int line) {
    return FindLine(InterfaceLines, std::size(InterfaceLines), code, line, "TEXT");
}

std::string GetMissionLine(const char* code, int line) {
    return FindLine(MissionLines, std::size(MissionLines), code, line, "MISSION TEXT");
}

int WriteLanguageFiles(const char* outDir) {
    int ok = 1;
    for (const char* code : LanguageCodes) {
        ok &= WriteTextFile(std::string(outDir) + "/LANG." + code, GetInterfaceLine, code);
        ok &= WriteTextFile(std::string(outDir) + "/MISSION." + code, GetMissionLine, code);
    }
    return ok;
}
