// The start-up check of the display: function keys emptied, key line hidden, colour display tested or switched on.
#pragma once

namespace leaper::machine {
class Machine;
}

namespace leaper::app {

bool checkDisplay(machine::Machine& m);

}  // namespace leaper::app
