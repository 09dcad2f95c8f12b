#pragma once

#include <xcb/xcb.h>

// The program's own connection to the X server, or none (no application, or
// another window system).
xcb_connection_t* xcbConnection();
