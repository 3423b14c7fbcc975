// The engine's tests build their small models with the data kit's model writer.
#pragma once

#include "datakit/model_writer.h"
