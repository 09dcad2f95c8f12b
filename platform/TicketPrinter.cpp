#include "platform/TicketPrinter.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/OwnerOnly.h"

namespace {

// Set from the screen thread, read by the one that prints.
std::atomic<int> g_deviceTimeoutMs{10000};

using Result = TicketPrinter::Result;

Result failure(TicketPrinter::Code code, const QString& message) { return {code, message}; }

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Written aside and renamed: the file always holds one whole ticket.
Result toFile(const QString& file, const QByteArray& bytes) {
  QSaveFile f(file);
  // A ticket holds the client's name, address and telephone.
  if (f.open(QIODevice::WriteOnly) && OwnerOnly::restrict(f) && f.write(bytes) == bytes.size() && f.commit()) return {};
  return failure(
      TicketPrinter::AccessError,
      QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
}

// Typed names come in capitals; device files have lower-case names.
QString existingDevice(const QString& name, struct stat* st) {
  for (const QString& candidate : {name, name.toLower()})
    if (::stat(QFile::encodeName(candidate).constData(), st) == 0) return candidate;
  return {};
}

Result toDevice(const QString& name, const QByteArray& bytes) {
  struct stat st {};
  const QString path = existingDevice(name, &st);
  if (path.isEmpty())
    return failure(TicketPrinter::Unavailable, QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(name));
  if (!S_ISCHR(st.st_mode))
    return failure(TicketPrinter::Unavailable,
                   QStringLiteral("\"%1\" não é o dispositivo de uma impressora.").arg(path));
  // Never O_CREAT: a name that is not a device must not become a file.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return failure(TicketPrinter::AccessError,
                   QStringLiteral("Não foi possível abrir a impressora \"%1\": %2").arg(path, systemError(errno)));
  // What was opened is what counts (the name may have changed meanwhile).
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return failure(TicketPrinter::Unavailable,
                   QStringLiteral("\"%1\" não é o dispositivo de uma impressora.").arg(path));
  }
  // A serial port would turn LF into CR LF and spoil the control codes.
  termios tio{};
  if (::isatty(fd) && ::tcgetattr(fd, &tio) == 0 && (tio.c_oflag & OPOST)) {
    tio.c_oflag &= ~tcflag_t(OPOST);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  QElapsedTimer clock;
  clock.start();
  qsizetype done = 0;
  Result r;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      r = failure(TicketPrinter::DeviceIoError,
                  QStringLiteral("Falha ao enviar o cupom para a impressora \"%1\": %2").arg(path, systemError(errno)));
      break;
    }
    const qint64 left = g_deviceTimeoutMs.load() - clock.elapsed();
    pollfd p{fd, POLLOUT, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) == 0) {
      r = failure(
          TicketPrinter::DeviceIoError,
          QStringLiteral("A impressora \"%1\" não recebeu o cupom: verifique se está ligada e com papel.").arg(path));
      break;
    }
  }
  ::close(fd);
  return r;
}

Result toCups(const QString& name, const QByteArray& bytes) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http)
    return failure(TicketPrinter::Unavailable,
                   QStringLiteral("A impressora \"%1\" não foi encontrada: o serviço de impressão não respondeu (%2).")
                       .arg(name, QString::fromUtf8(cupsLastErrorString())));
  const auto done = qScopeGuard([http] { httpClose(http); });
  const QByteArray queue = name.toUtf8();
  cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
  if (!dest)
    return failure(TicketPrinter::Unavailable, QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(name));
  const QByteArray destName(dest->name);
  cupsFreeDests(1, dest);
  auto refused = [&] {
    return failure(
        TicketPrinter::DeviceIoError,
        QStringLiteral("A impressora \"%1\" recusou o cupom: %2").arg(name, QString::fromUtf8(cupsLastErrorString())));
  };
  const int job = cupsCreateJob(http, destName.constData(), "Cupom", 0, nullptr);
  if (job <= 0) return refused();
  if (cupsStartDocument(http, destName.constData(), job, "Cupom", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE ||
      cupsFinishDocument(http, destName.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const Result r = refused();
    cupsCancelJob2(http, destName.constData(), job, 0);
    return r;
  }
  return {};
}

}  // namespace

void TicketPrinter::setDeviceTimeout(int ms) { g_deviceTimeoutMs = ms; }

TicketPrinter::Result TicketPrinter::print(const QString& printer, const QByteArray& bytes, const QString& folder) {
  if (printer.toUpper() == QStringLiteral("CUPOM")) return toFile(folder + QStringLiteral("/Cupom.txt"), bytes);
  if (printer.trimmed().isEmpty())
    return failure(BadName, QStringLiteral("Nenhuma impressora de cupom foi configurada."));
  if (printer.contains(u'/')) return toDevice(printer, bytes);
  return toCups(printer, bytes);
}
