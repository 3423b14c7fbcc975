// The secret mission: a ride through Newcastle, the city only the secret options reach.
#pragma once

#include <string>

// The script, built on Newcastle's plan (its start lane); the plan of the style current before is
// built again afterwards.
std::string NewcastleRideScript();
