#pragma once
// The windows' wait display (platform/inputblock.h): while input is dropped,
// every enabled button (push, tool, check and radio buttons, the toolbars'
// and the dialogs' among them) and every menu bar of the visible windows is
// shown disabled, since none of them takes a click until the wait ends. When
// input is taken again, exactly those are enabled again (one the program
// disabled before the wait stays disabled; one the program enabled during it
// stays enabled; one the program disables during the wait, while it is shown
// disabled, cannot be told apart and is enabled again, so code that runs
// during a wait leaves buttons alone) and each window's focus goes back to the widget that had it,
// unless the program moved it meanwhile. The focus moves of the switch itself
// are not announced to the widgets, so no editor finishes its editing because
// a wait began. Esc in a window with a control that takes clicks during the
// wait (the progress box's "Prekid") clicks that control, as do Space and
// Enter when it has the focus; no other key acts. A pointer's click reaches
// that control as it does outside a wait; a click anywhere else does nothing.
namespace korvan {

// Makes the display the one in force (at start-up, and in tests that check it).
void installWaitDisplay();

}  // namespace korvan
