// The front end's main loop.
#pragma once

void RunFrontEnd();
