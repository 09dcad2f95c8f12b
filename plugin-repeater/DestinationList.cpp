/*
 * Checks and keeps the address:port destinations of one line, stored as boolean keys (ticked or
 * not) in the IP settings file under each line's section. The free functions decide what counts as
 * a destination: a dotted IPv4 address of one host that is no local subnet's broadcast, plus a
 * port from 1 to 65535. accepted applies these checks to every key read back. DestinationList
 * holds the window's state and reloads it from the file after each insertion.
 */
#include "plugin-repeater/DestinationList.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <QStringList>

#include "plugin-repeater/ProgramLogs.h"

namespace destination {

QString listSection(int line) { return QStringLiteral("LISTAGEM_IP_LINHA_") + QString::number(line); }

bool validAddress(const QString& address) {
  const QStringList parts = address.split(u'.');
  if (parts.size() != 4) return false;
  for (const QString& p : parts) {
    if (p.isEmpty() || p.size() > 3) return false;
    for (const QChar c : p)
      if (c < u'0' || c > u'9') return false;
    if (p.toInt() > 255) return false;
  }
  // One computer only: no "this network" (0.x.x.x), no multicast (224-239)
  // and nothing reserved or broadcast (240-255).
  const int first = parts[0].toInt();
  return first != 0 && first < 224;
}

// Checks each IPv4 interface entry, both against the broadcast it reports and against the one its
// prefix implies.
bool localBroadcast(const QString& address) {
  QHostAddress a;
  if (!a.setAddress(address) || a.protocol() != QAbstractSocket::IPv4Protocol) return false;
  const quint32 v = a.toIPv4Address();
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
      if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      if (!e.broadcast().isNull() && e.broadcast().toIPv4Address() == v) return true;
      // The loopback network has no broadcast entry; /31 and /32 have no
      // broadcast at all (the address itself is the host).
      const int prefix = e.prefixLength();
      if (prefix < 0 || prefix > 30) continue;
      const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
      if ((e.ip().toIPv4Address() | ~mask) == v) return true;
    }
  return false;
}

bool insertable(const QString& address) { return validAddress(address) && !localBroadcast(address); }

bool validPort(const QString& port, int* value) {
  // At most five digits, so "00080" passes as 80, while "0" and "65536" fail.
  if (port.isEmpty() || port.size() > 5) return false;
  for (const QChar c : port)
    if (c < u'0' || c > u'9') return false;
  const int n = port.toInt();
  if (n < 1 || n > 65535) return false;
  if (value) *value = n;
  return true;
}

bool split(const QString& key, QString* address, int* port) {
  // The address is the trimmed text before the first ':'. A key with a second ':' fails, because
  // that colon ends up in the port.
  const qsizetype colon = key.indexOf(u':');
  if (colon < 0) return false;
  const QString a = key.left(colon).trimmed();
  int p = 0;
  if (!validAddress(a) || !validPort(key.mid(colon + 1).trimmed(), &p)) return false;
  if (address) *address = a;
  if (port) *port = p;
  return true;
}

bool accepted(int line, const QString& key, QString* address, int* port) {
  QString a;
  int p = 0;
  if (split(key, &a, &p) && !localBroadcast(a)) {
    if (address) *address = a;
    if (port) *port = p;
    return true;
  }
  // The set lasts for the program's run. Its id joins line and key, so the same refused key on two
  // lines is logged twice.
  static QSet<QString> logged;
  const QString id = QString::number(line) + u'\n' + key;
  if (!logged.contains(id)) {
    logged.insert(id);
    ProgramLogs::logException(
        QStringLiteral("Linha %1: destino recusado (não é o endereço e a porta de um computador): %2")
            .arg(line)
            .arg(key),
        QStringLiteral("DestinationList"));
  }
  return false;
}

}  // namespace destination

QString DestinationList::caption() const {
  return QStringLiteral("Configurações de IP's Linha ") + QString::number(line);
}

QString DestinationList::panelText() const { return QStringLiteral("Linha ") + QString::number(line); }

void DestinationList::open(int lineNumber) {
  line = lineNumber;
  lbExist.clear();
  LoadListagenIP();
}

// Rebuilds the in-memory list from the file, leaving out keys that accepted refuses and clearing
// the selection.
void DestinationList::LoadListagenIP() {
  entries.clear();
  selected = -1;
  removeEnabled = false;
  const QString section = destination::listSection(line);
  if (!m_ip.hasSection(section)) return;
  const QStringList keys = m_ip.keys(section);
  for (const QString& key : keys)
    if (destination::accepted(line, key)) entries.append({key, m_ip.readBool(section, key, false)});
  if (keys.isEmpty() && (line == 1 || line == 2) && firstDestination) {
    QString a, p;
    // Port "0" or a blank address means there is no first destination. The offered entry is listed
    // but not written to the file.
    if (firstDestination(line, &a, &p) && p.trimmed() != QLatin1String("0") && !a.trimmed().isEmpty()) {
      const QString first = a.trimmed() + u':' + p.trimmed();
      if (destination::accepted(line, first)) entries.prepend({first, false});
    }
  }
  // After a load the first entry is always ticked, whatever the file says.
  if (!entries.isEmpty()) entries.first().ticked = true;
}

DestinationList::InsertResult DestinationList::btInserirClick() {
  const QString a = address.trimmed(), p = port.trimmed();
  // Both fields are trimmed first. Apply becomes enabled whether the entry was inserted or already
  // existed.
  if (!destination::insertable(a) || !destination::validPort(p)) return InsertResult::Invalid;
  const bool inserted = InsereIp(a + u':' + p, false);
  applyEnabled = true;
  return inserted ? InsertResult::Inserted : InsertResult::Exists;
}

// The duplicate check ignores case. A new entry is written to the file at once, and then the whole
// list is reloaded from the file.
bool DestinationList::InsereIp(const QString& text, bool ticked) {
  bool exists = false;
  for (const Entry& e : std::as_const(entries))
    if (e.text.compare(text, Qt::CaseInsensitive) == 0) exists = true;
  if (!exists) {
    entries.append({text, ticked});
    selected = int(entries.size()) - 1;
    m_ip.writeBool(destination::listSection(line), text, ticked);
    lbExist = QStringLiteral("IP inserido");
  } else {
    lbExist = QStringLiteral("IP Já existe na listagem");
  }
  LoadListagenIP();
  return !exists;
}

// Splits the entry at its first ':' back into the two edit boxes and enables Remove.
void DestinationList::select(int index) {
  if (index < 0 || index >= entries.size()) return;
  selected = index;
  const QString& text = entries[index].text;
  const qsizetype colon = text.indexOf(u':');
  address = colon < 0 ? text : text.left(colon);
  port = colon < 0 ? QString() : text.mid(colon + 1);
  lbExist.clear();
  removeEnabled = true;
}

void DestinationList::setTicked(int index, bool ticked) {
  if (index < 0 || index >= entries.size()) return;
  entries[index].ticked = ticked;
  applyEnabled = true;
}

void DestinationList::btRemoverClick() {
  if (selected < 0 || selected >= entries.size()) return;
  // Removal deletes the key from the file at once; only ticks wait for Apply.
  m_ip.deleteKey(destination::listSection(line), entries[selected].text);
  entries.removeAt(selected);
  selected = -1;
  removeEnabled = false;
  applyEnabled = true;
}

void DestinationList::btAplicarClick() {
  const QString section = destination::listSection(line);
  for (const Entry& e : std::as_const(entries)) m_ip.writeBool(section, e.text, e.ticked);
  applyEnabled = false;
}

// Ok applies the ticks, then empties the address and sets the port back to "0".
void DestinationList::btOkClick() {
  btAplicarClick();
  address.clear();
  port = QStringLiteral("0");
}

// Forgets the list and selection; open reloads them from the file.
void DestinationList::hidden() {
  entries.clear();
  selected = -1;
  removeEnabled = false;
  applyEnabled = false;
}

void DestinationList::addressChanged(const QString& text) {
  address = text;
  lbExist.clear();
}
