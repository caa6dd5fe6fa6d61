#pragma once

namespace fennick {

// Whether this session has a D-Bus session bus to talk to: an address in
// DBUS_SESSION_BUS_ADDRESS (other than "disabled:", which the program sets
// when there is none), or the per-user bus socket in XDG_RUNTIME_DIR.
// Without either, opening the session bus would autolaunch a dbus-daemon
// that outlives the program, so the keyring and the desktop portal are
// then simply absent.
bool sessionBusAvailable();

} // namespace fennick
