/*
 * Gets X server timestamps by changing a property on a hidden input-only window of its own. Each
 * ask writes a rising counter and queues its callback, and answers hands the time of each
 * PropertyNotify for that window and atom to the oldest waiting callback. The window and atom are
 * made on the first ask.
 */
#include "platform/ServerClock.h"

#include <cstdlib>
#include <cstring>

#include "platform/XcbConnection.h"

bool ServerClock::ask(Answer answer) {
  xcb_connection_t* c = xcbConnection();
  if (!c || !ready(c)) return false;
  const uint32_t n = ++m_asked;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &n);
  xcb_flush(c);
  m_answers.append(std::move(answer));
  return true;
}

bool ServerClock::answers(const xcb_generic_event_t* e) {
  // The top bit marks events sent by another client and is masked off, so such a notice is handled
  // too.
  if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || !m_window) return false;
  auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
  if (p->window != m_window || p->atom != m_atom) return false;
  if (!m_answers.isEmpty()) m_answers.takeFirst()(p->time);
  return true;
}

bool ServerClock::ready(xcb_connection_t* c) {
  if (m_window) return true;
  static const char kName[] = "_FRUMENTO_TYPEAHEAD";
  xcb_intern_atom_reply_t* a =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(kName)), kName), nullptr);
  if (!a) return false;
  m_atom = a->atom;
  free(a);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return false;
  m_window = xcb_generate_id(c);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  return true;
}
