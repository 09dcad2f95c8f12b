#pragma once

// For the tests that type real keys under a window manager, with the real
// message boxes.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

// Another client of the X server, as another program on the desktop is: it
// reads the server's clock, types keys that the server itself times, and
// tries to take the keyboard.
class ClienteX {
 public:
  ClienteX() : m_c(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_c)) return;
    const xcb_setup_t* setup = xcb_get_setup(m_c);
    m_raiz = xcb_setup_roots_iterator(setup).data->root;
    static const char kNome[] = "_FRUMENTO_TESTE_HORA";
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof kNome - 1, kNome), nullptr);
    m_atomo = a ? a->atom : XCB_NONE;
    free(a);
    m_janela = xcb_generate_id(m_c);
    const uint32_t mascara = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_janela, m_raiz, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mascara);
    m_primeiro = setup->min_keycode;
    xcb_get_keyboard_mapping_reply_t* m = xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (m) {
      const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(m);
      for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(m); ++i) m_mapa << s[i];
      m_porTecla = m->keysyms_per_keycode;
      free(m);
    }
  }
  // The server plays this client's keys each at its time and drops those
  // still to come when the connection goes: a release dropped so would
  // leave its key held on the display, and the next test's press of it
  // would be no press (a Return that answers nothing), an Alt held would
  // turn every key typed after into a command. So every key is played
  // before the connection goes, and none is left down.
  ~ClienteX() {
    if (!xcb_connection_has_error(m_c)) {
      free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
      for (xcb_keycode_t k : baixas())
        if (m_tocadas.contains(k)) xcb_test_fake_input(m_c, XCB_KEY_RELEASE, k, 0, m_raiz, 0, 0, 0);
      free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    xcb_disconnect(m_c);
  }
  bool ok() const { return !xcb_connection_has_error(m_c) && m_atomo != XCB_NONE && m_porTecla > 0; }

  // The server's time now, read in its order of events.
  xcb_timestamp_t agora() {
    const uint32_t n = ++m_perguntas;
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_janela, m_atomo, XCB_ATOM_CARDINAL, 32, 1, &n);
    xcb_flush(m_c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(m_c)) {
      const bool hora = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      const xcb_timestamp_t t = hora ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
      free(e);
      if (hora) return t;
    }
    return 0;
  }

  // The keys (X key symbols: letters, space, Return), the first pressed
  // primeiroMs after the server reads the request and each next one
  // intervaloMs after the one before, as the server counts time.
  void digita(int primeiroMs, const QList<xcb_keysym_t>& teclas, int intervaloMs) {
    constexpr int kSolta = 30;
    int espera = primeiroMs;
    for (xcb_keysym_t t : teclas) {
      const xcb_keycode_t k = codigo(t);
      m_tocadas.insert(k);
      xcb_test_fake_input(m_c, XCB_KEY_PRESS, k, uint32_t(espera), m_raiz, 0, 0, 0);
      xcb_test_fake_input(m_c, XCB_KEY_RELEASE, k, kSolta, m_raiz, 0, 0, 0);
      espera = intervaloMs - kSolta;
    }
    xcb_flush(m_c);
  }

  // A key going down or coming up, ms after the first of a series.
  struct Toque {
    int ms;
    bool desce;
    xcb_keysym_t simbolo;
  };

  // The series, its start primeiroMs after the server reads the request,
  // each key at its own time as the server counts it: keys held together
  // overlap, as they do under fast fingers.
  void toca(int primeiroMs, QList<Toque> toques) {
    std::stable_sort(toques.begin(), toques.end(), [](const Toque& a, const Toque& b) { return a.ms < b.ms; });
    int antes = -primeiroMs;
    for (const Toque& t : toques) {
      m_tocadas.insert(codigo(t.simbolo));
      xcb_test_fake_input(m_c, t.desce ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codigo(t.simbolo), uint32_t(t.ms - antes),
                          m_raiz, 0, 0, 0);
      antes = t.ms;
    }
    xcb_flush(m_c);
  }

  // The keys down on the display now, as the server has them after every
  // key this client gave it until now.
  QList<xcb_keycode_t> baixas() {
    QList<xcb_keycode_t> out;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(m_c, xcb_query_keymap(m_c), nullptr);
    if (!r) return out;
    for (int k = m_primeiro; k < 256; ++k)
      if (r->keys[k / 8] & (1 << (k % 8))) out << xcb_keycode_t(k);
    free(r);
    return out;
  }

  // The server's time when this client got the keyboard, or 0 when another
  // client holds it.
  xcb_timestamp_t pegaTeclado() {
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
        m_c, xcb_grab_keyboard(m_c, 0, m_raiz, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool pegou = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    free(r);
    if (!pegou) return 0;
    const xcb_timestamp_t t = agora();
    xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
    xcb_flush(m_c);
    return t;
  }

 private:
  xcb_keycode_t codigo(xcb_keysym_t simbolo) const {
    for (qsizetype i = 0; i < m_mapa.size(); i += m_porTecla)
      if (m_mapa[i] == simbolo) return xcb_keycode_t(m_primeiro + i / m_porTecla);
    return 0;
  }

  xcb_connection_t* m_c;
  xcb_window_t m_raiz = XCB_NONE;
  xcb_window_t m_janela = XCB_NONE;
  xcb_atom_t m_atomo = XCB_NONE;
  uint32_t m_perguntas = 0;
  xcb_keycode_t m_primeiro = 0;
  int m_porTecla = 0;
  QList<xcb_keysym_t> m_mapa;
  QSet<xcb_keycode_t> m_tocadas;  // keys this client pressed
};

// The question on the screen with the keyboard, when there is one.
inline QMessageBox* caixaAtiva() {
  auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return b && b->isActiveWindow() ? b : nullptr;
}

// The server time of the first key typed on the keyboard from now on (not
// one a program sent), as this program reads it, and how many were.
class PrimeiraTecla : public QAbstractNativeEventFilter {
 public:
  PrimeiraTecla() { qApp->installNativeEventFilter(this); }
  ~PrimeiraTecla() override { qApp->removeNativeEventFilter(this); }
  std::optional<xcb_timestamp_t> hora;
  qsizetype teclas = 0;  // presses read so far
  bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
    if (tipo != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(mensagem);
    if ((e->response_type & 0x80) || e->response_type != XCB_KEY_PRESS) return false;
    ++teclas;
    if (!hora) hora = reinterpret_cast<xcb_key_press_event_t*>(e)->time;
    return false;
  }
};

// Runs the action once, as soon as the condition holds, from whatever event
// loop runs then (a box's own, while it waits for its answer).
inline void quando(QObject* dono, std::function<bool()> condicao, std::function<void()> acao) {
  auto* t = new QTimer(dono);
  QObject::connect(t, &QTimer::timeout, t, [t, condicao, acao] {
    if (!condicao()) return;
    t->stop();
    t->deleteLater();
    acao();
  });
  t->start(20);
}

// The texts of the boxes shown, in order, and the menus that opened.
class Caixas : public QObject {
 public:
  Caixas() { qApp->installEventFilter(this); }
  QStringList textos;
  QStringList menus;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    if (auto* b = qobject_cast<QMessageBox*>(o)) textos << b->text().left(40);
    if (auto* m = qobject_cast<QMenu*>(o)) menus << m->objectName();
    return false;
  }
};

// Closes the windows and boxes still open after the time given, one after
// the other: keys lost leave one waiting, and the test then fails instead
// of waiting for ever.
class Desbloqueio : public QObject {
 public:
  explicit Desbloqueio(int ms) : m_prazo(ms) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      if (!m_prazo.hasExpired()) return;
      if (QWidget* m = QApplication::activeModalWidget()) {
        fechadas << m->objectName() + QStringLiteral(": ") +
                        (qobject_cast<QMessageBox*>(m) ? qobject_cast<QMessageBox*>(m)->text() : QString());
        m->close();
      }
    });
    m_timer.start(100);
  }
  QStringList fechadas;

 private:
  QDeadlineTimer m_prazo;
  QTimer m_timer;
};
