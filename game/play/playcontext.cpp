// The gameplay's singleton in its context.
#include "playcontext.h"

#include "unitconverter.h"

namespace Game
{

PlayContext::PlayContext() : current(this, "gameplay context"), unitConverter("UnitConverter")
{
}

PlayContext::~PlayContext() = default;

}  // namespace Game
