// ContentRules: the game's refusals of content that reads well file by file but does not hold
// together: a reference from one file to another that leads nowhere (a car's dashboard, the
// garage's race scenes), an id that keys stored state used twice, a garage without cars, a price or
// reward below 0 or beyond what the save's 32 bits hold. All of
// them live in one table in ContentRules.cpp; a new refusal is one function and one line there.
// Pictures, sounds, record assets and templates named in a field are looked up by the content
// loader itself (ContentLoader::Refers), which refuses a missing one at its field.
// Includes the engine's content check; called once at start-up by RegisterGameTypes.
#pragma once

namespace Korvane::Velotrix {

// Adds every rule of the table to the content check (once).
void RegisterContentRules();

} // namespace Korvane::Velotrix
