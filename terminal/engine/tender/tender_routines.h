// The tender screen and the routines that come with it, as the engine's seams reach them.
#pragma once

#include "terminal/engine/tender/count_sheets.h"
#include "terminal/engine/tender/gratuity_gift_card.h"
#include "terminal/engine/tender/tender_options.h"
#include "terminal/engine/tender/tender_screen.h"
