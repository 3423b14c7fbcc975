// The drawn-text log: with the host's text log on (VARNIX_TEXT_LOG=1), every line the text
// drawer draws is written to "debug.log" once per text and place, with the screen rectangle it
// covers, so a run can be searched for placeholders and for text off the screen.
#pragma once

// x0, y0 the top-left corner in screen pixels; x1, y1 the bottom-right.
void TraceDrawnText(const char* text, float x0, float y0, float x1, float y1);
