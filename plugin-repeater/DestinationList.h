#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "plugin-repeater/SettingsFile.h"

// Destinations of a line ("ConfigIP.ini"): the section of each line's list,
// and the checks every destination passes before it is stored or used.
namespace destination {

// "LISTAGEM_IP_LINHA_" + line.
QString listSection(int line);
// Four decimal numbers 0..255 joined by '.', nothing else, naming one
// computer (not 0.x.x.x, multicast, reserved or broadcast): what the list
// window lets a user type, and the only kind of address sent to.
bool validAddress(const QString& address);
// The broadcast address of a network this computer is on (that of every
// local interface's subnet, 127.255.255.255 included): sending there is
// refused by the system, so it is never a destination.
bool localBroadcast(const QString& address);
// What a list takes in: a valid address that is not a local broadcast.
// Entries already listed are still sent to, and their failures logged.
bool insertable(const QString& address);
// A decimal port 1..65535.
bool validPort(const QString& port, int* value = nullptr);
// "address:port" split at the first ':'; false unless both parts are valid.
bool split(const QString& key, QString* address, int* port);
// A key of line `line`'s list as a destination: only what "Inserir" would
// take. A key written into the file by other means that it would refuse is
// left out wherever the list is read, and written down in the exception log
// once in the program's run.
bool accepted(int line, const QString& key, QString* address = nullptr, int* port = nullptr);

}  // namespace destination

// The logic of the destination list window of one line: the check list of
// its destinations, insertion, removal and "Aplicar". Insertions and
// removals reach the file at once; ticks only through "Aplicar" or "Ok".
class DestinationList {
 public:
  struct Entry {
    QString text;  // address, ':' and port
    bool ticked = false;
  };
  enum class InsertResult { Inserted, Exists, Invalid };

  explicit DestinationList(SettingsFile ip = SettingsFile()) : m_ip(std::move(ip)) {}
  void setFile(const SettingsFile& ip) { m_ip = ip; }

  // The first destination of lines 1 and 2 as their window's boxes hold it
  // (address, port text), offered when the line's list is empty.
  std::function<bool(int line, QString* address, QString* port)> firstDestination;

  int line = 1;
  QList<Entry> entries;  // ListBox1
  int selected = -1;
  QString address;                     // EditInsereIP
  QString port = QStringLiteral("0");  // EditPorta
  QString lbExist;
  bool applyEnabled = false;
  bool removeEnabled = false;
  bool insertEnabled() const { return !address.trimmed().isEmpty(); }

  // Opened for a line: caption and panel texts, then the list is loaded.
  QString caption() const;
  QString panelText() const;
  void open(int lineNumber);
  void LoadListagenIP();
  // "Inserir": Invalid when the address or the port is not a destination
  // (the window shows its error box); nothing is inserted then.
  InsertResult btInserirClick();
  // Adds one destination (case-insensitive duplicate check); false when it
  // was already listed.
  bool InsereIp(const QString& destination, bool ticked);
  void select(int index);
  void setTicked(int index, bool ticked);
  void btRemoverClick();
  void btAplicarClick();
  void btOkClick();
  // Hidden: the list is only held while the window is shown.
  void hidden();
  void addressChanged(const QString& text);

 private:
  SettingsFile m_ip;
};
