#pragma once

// The program of the list-key scenarios under a window manager: a program
// folder with its database open and no box shown, the user logged in, a
// search dialog with more rows than its list keeps, and another counter
// that holds the database while the keys are typed through the X server.

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>

#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/ListKeysX.h"
#include "tests/common/OtherCounterLock.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/JanelaWm.h"
#include "ui/ListaView.h"

class ListKeysWmProgram {
 public:
  // Every wait: the display and the database answer late on a busy machine.
  static constexpr int kWaitMs = 30000;
  // More rows than a list keeps around the ones on screen.
  static constexpr int kRows = ListaSql::kJanela + 3 * ListaSql::kPagina;

  ListKeysWmProgram() {
    MessageBox::clear();
    m_program = std::make_unique<TestProgram>();
    if (!m_program->runMain()) return;
    m_program->openDatabase();
    m_started = true;
  }
  ~ListKeysWmProgram() {
    m_lock.reset();
    LoginTeste::descarregaJanelas();
    m_program.reset();
  }
  ListKeysWmProgram(const ListKeysWmProgram&) = delete;
  ListKeysWmProgram& operator=(const ListKeysWmProgram&) = delete;

  bool started() const { return m_started; }

  // Ana logged in: the main window once it is active, else nullptr.
  static MdiPrincipal* logIn() { return JanelaWm::entraComoAna(kWaitMs); }

  // The search dialog called name once it is the active window (whatever
  // opened it), else nullptr.
  template <typename Dialog>
  static Dialog* activeDialog(WindowName name) {
    const bool active = QTest::qWaitFor(
        [name] {
          QWidget* w = FormRegistry::find(name);
          return w && w->isActiveWindow();
        },
        kWaitMs);
    return active ? qobject_cast<Dialog*>(FormRegistry::find(name)) : nullptr;
  }

  // A click on option (at its round button) as the operator does; true once
  // it is checked, focus has the keyboard and the list has its first rows.
  static bool choose(QAbstractButton* option, QWidget* focus, const ListaView* l) {
    JanelaWm::clicaNo(option, QPoint(6, option->height() / 2));
    return QTest::qWaitFor([&] { return option->isChecked() && QApplication::focusWidget() == focus; }, kWaitMs) &&
           QTest::qWaitFor([l] { return !l->lista()->readingFirst(); }, kWaitMs);
  }

  // Whole rows in a page, as drawn: a page down moves by that many.
  static int pageRows(const ListaView* l) {
    return l->viewport()->height() / l->verticalHeader()->defaultSectionSize();
  }

  // Another counter holds the database, and the keys are typed at 20 ms per
  // key until the program has read the last Return. Empty when every key
  // was read while the list still waits for its rows, else what went wrong.
  // The database stays held until letGo().
  QString typeWhileHeld(const QStringList& keys, const ListaView* l) {
    m_lock.emplace();
    if (!m_lock->lock()) return QStringLiteral("the database was not held: ") + m_lock->error();
    const QString typed = typeUntilReturnRead(keys, kWaitMs);
    if (!typed.isEmpty()) return typed;
    if (!l->lista()->readingFirst()) return QStringLiteral("the list did not wait for the database");
    return {};
  }
  bool letGo() { return m_lock && m_lock->release(); }

 private:
  std::unique_ptr<TestProgram> m_program;
  bool m_started = false;
  std::optional<OtherCounterLock> m_lock;
};
