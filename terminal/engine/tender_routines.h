// The tender screen and the routines that come with it, as the engine's seams reach them.
#pragma once

#include "terminal/engine/count_sheets.h"
#include "terminal/engine/gratuity_gift_card.h"
#include "terminal/engine/tender_options.h"
#include "terminal/engine/tender_screen.h"
