// Settings of the host itself, read from the environment (the game reads none), and the hooks
// the harness uses: VARNIX_HEADLESS, VARNIX_WINDOWED, VARNIX_EXIT_AFTER, VARNIX_CDROM, VARNIX_TEXT_LOG.
#pragma once

// 1 when VARNIX_HEADLESS=1: no display, no sound device, nothing waits for a person.
int IsHostHeadless();
// 1 when VARNIX_DEBUG_KEYS=1: the game's debug keys work.
int IsHostDebugKeysRequested();
// 1 when VARNIX_TEXT_LOG=1: the game logs every line of text it draws.
int IsTextTraceRequested();

// Called once for every frame put on the screen. After VARNIX_EXIT_AFTER frames the host
// posts WM_CLOSE to the window, as if the player closed it.
void CountPresentedFrame();
int GetPresentedFrameCount();
// Test control: the count starts again at 0 and WM_CLOSE follows after frames frames, as
// VARNIX_EXIT_AFTER would ask (0: never).
void SetExitAfterFrames(int frames);

// Test controls: the next count timer creations are refused; resolution requests refused.
void SetTimerRefusals(int count);
void SetTimerPeriodRefused(int refused);
