// The start-up check of the display: function keys emptied, key line hidden, colour display tested or switched on.
#pragma once

namespace leaper::screen {
class Machine;
}

namespace leaper::app {

bool checkDisplay(screen::Machine& m);

}  // namespace leaper::app
