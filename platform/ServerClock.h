#pragma once

#include <xcb/xcb.h>

#include <QList>
#include <functional>

// The X server's own clock, read in its order of events: a property changed
// on a window of ours comes back as a notice stamped with the server time,
// behind every event the server had for the program when it made the change
// (the keys typed until then, the keys sent back before it).
class ServerClock {
 public:
  using Answer = std::function<void(xcb_timestamp_t)>;

  bool ask(Answer answer);

  // True for the notice of a question, which it answers.
  bool answers(const xcb_generic_event_t* e);

 private:
  bool ready(xcb_connection_t* c);

  xcb_window_t m_window = 0;
  xcb_atom_t m_atom = 0;
  uint32_t m_asked = 0;
  QList<Answer> m_answers;
};
