// The message table as the program carries it: three loaders, run in this order at every
// parameter load, that write messages 1-300, 301-493 and 495-898 and mark the protected ones.
// The first also gives every message the default code.
#pragma once

namespace pos::engine {

struct Engine;

void load_messages_1_300(Engine& e);
void load_messages_301_493(Engine& e);
void load_messages_495_898(Engine& e);

}  // namespace pos::engine
