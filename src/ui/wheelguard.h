#pragma once
// The mouse wheel and the choices in a form: a combo box or a spin box (the
// date editors among them) that does not have the keyboard focus is not
// turned by a wheel over it, nor given the focus by it; the wheel goes on to
// what lies around it, as if the control were not there, so a form in a
// scroll area scrolls. One that has the focus turns under the wheel as before.
namespace korvan {

// Puts the guard on the application object that exists now and on any made
// later (so a call before the application object is made is enough). Once
// per run; a later call does nothing.
void installWheelGuard();

}  // namespace korvan
