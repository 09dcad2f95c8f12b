#pragma once

class QKeyEvent;

// The keyboard's own repeats of a key held down. The X server sends each as
// a release and a press of the key at the same time, and the keeper of the
// keys typed ahead dates the releases earlier (see TypeAheadKeeper::pass),
// so Qt takes every repeat for a new press: the server's keys are read
// here before the keeper sees them.
namespace KeyRepeat {

// Reads the server's keys from now on, before every filter installed until
// now (the keeper's among them).
void install();

// Whether the press (or its shortcut override) is the keyboard repeating a
// key held down; Qt's own mark counts too.
bool isRepeat(const QKeyEvent& e);

}  // namespace KeyRepeat
