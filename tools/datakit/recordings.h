// The kit's recorded replays: the attract demos "DEMO0".."DEMO3" and the credits' replay
// "CREDITS" in "ReplayData\Demo", and the chase mission's recorded chases in
// "ReplayData\Chase", each a game the kit plays through the game's own start, ticks and
// replay writer. Runs last: the games read everything the other steps write.
#pragma once

int WriteKitRecordings(const char* outDir);
